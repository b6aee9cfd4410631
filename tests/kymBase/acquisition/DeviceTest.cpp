// The device base without hardware: the defaults of the operation table, the
// identity texts, the per-recording set-up from the acquisition settings and
// the device's half of filling the settings.
#include "acquisition/AcquisitionSettings.h"
#include "acquisition/Device.h"
#include "channels/DacChannelSettings.h"
#include "channels/OutputParamChange.h"
#include "foundation/ResultCodes.h"
#include "DeviceTestDoubles.h"

#include <gtest/gtest.h>

#include <cmath>

#include <limits>

namespace DeviceTestFile
{

namespace {

// A device whose tables and rate limits a test sets directly.
class CTestDevice : public CDevice
{
public:
    // The rates set here are the numbers the expected values below are worked from: 200000 shared
    // among the analog inputs, a single base rate of 10000 and a minimum of 100. Changing one
    // changes the expected oversampling and speed limits.
    CTestDevice(int analogInputs, int outputs, int digitalInputs)
    {
        m_analog_channels.resize(static_cast<size_t>(analogInputs));
        m_output_channels.resize(static_cast<size_t>(outputs));
        m_din_channels.resize(static_cast<size_t>(digitalInputs));
        // The digital input count is a field of its own beside the table, so both have to be given
        // the same number.
        m_num_digital_inputs = digitalInputs;
        m_bytes_per_sample = 2;
        m_max_rate = 200000.0f;
        m_max_rate_is_aggregate = true;
        m_single_base_rate = 10000.0f;
        m_min_hw_rate = 100.0f;
    }
    // Replaces the constructor's rates. Call it before the device fills any settings, because the
    // maximum rate and its shared flag are passed on to the settings at that moment.
    void SetRates(float maxRate, bool aggregate, float singleBase, float minHw)
    {
        m_max_rate = maxRate;
        m_max_rate_is_aggregate = aggregate;
        m_single_base_rate = singleBase;
        m_min_hw_rate = minHw;
    }
    // Stores the value unchecked, so that a test can put one outside the valid range in place.
    void SetPressure(int mmHg) { m_barometric_pressure = mmHg; }
    void SetUpdateBase(int base) { m_update_base = base; }
};

// Settings filled by one device and with the given channels switched on
// (option index 0).
CAcquisitionSettings SettingsFor(CTestDevice& device, std::initializer_list<int> analogOn, bool outputOn = false,
                                 bool dinOn = false)
{
    CAcquisitionSettings settings;
    // Being first and last at once makes the device a chain of one, so a single call fills the
    // settings from start to end. A test that needs another role has to set it after this function
    // has returned.
    device.SetFirstDevice(true);
    device.SetLastDevice(true);
    EXPECT_EQ(0, device.GetDeviceAcquisitionSettings(settings));
    // All inputs are switched off first (-1), so that the ones in use are exactly those listed,
    // whatever the filling switched on by itself.
    for (auto& entry : settings.m_ain_settings)
        entry.SetModeIndex(-1);
    // The checked access throws on an index beyond the device's table, so a wrong channel in a
    // test fails at once instead of writing outside the list.
    for (int k : analogOn)
        settings.m_ain_settings.at(static_cast<size_t>(k)).SetModeIndex(0);
    if (outputOn)
        settings.m_dac_settings.at(0).SetModeIndex(0);
    if (dinOn)
        settings.m_din_settings.at(0).SetModeIndex(0);
    // The masks are worked out from the mode indexes, so this has to follow the last change of a
    // mode.
    settings.UpdateChannelMasks(false);
    return settings;
}

} // namespace

// The plain base class is used, so these are the results a driver inherits for an operation it
// does not override. Changing a default here changes what such a driver reports.
TEST(DeviceTest, OperationsNotProvidedGiveTheirFixedResults)
{
    CDevice device;
    float values[4] = {};
    // Starts at a value other than 0 so that the check after the read shows that a refused read
    // also resets the frame count.
    int frames = 5;
    wxString text;
    EXPECT_EQ(0, device.UpdateFirmware());
    EXPECT_EQ(0, device.ReadStimulatorControls());
    EXPECT_EQ(-1, device.GetPumpSpeed());
    EXPECT_EQ(11, device.GetStimulatorCalibration(0));
    EXPECT_EQ(11, device.UpdatePeripheralFirmware());
    EXPECT_EQ(11, device.UpdateHostFirmware());
    EXPECT_EQ(11, device.ResetWirelessConnection());
    EXPECT_EQ(11, device.SetColour(0));
    EXPECT_EQ(0, device.CalibrateGasAnalyzer());
    EXPECT_EQ(0, device.CalibrateSensor());
    EXPECT_FALSE(device.WaitForWarmup());
    EXPECT_EQ(0, device.SetPumpState(1));
    EXPECT_EQ(0, device.SetPumpSpeed(1.0, 0));
    EXPECT_EQ(0, device.ChangeOutputSetting(OutputParamChange{}));
    EXPECT_EQ(6, device.SetDigitalOutputs(1));
    EXPECT_EQ(6, device.Stop());
    EXPECT_EQ(6, device.StopOutputs());
    EXPECT_EQ(0, device.StartDacs(1, true, false));
    EXPECT_EQ(0, device.StopDacs(1));
    EXPECT_EQ(6, device.RestartSweep(0));
    EXPECT_EQ(6, device.StopSweep());
    EXPECT_FALSE(device.ProbeSync(0, 0, 1));
    EXPECT_EQ(0, device.PreStartSetup(nullptr));
    EXPECT_EQ(6, device.ReadData(values, 4, frames, nullptr, nullptr));
    EXPECT_EQ(0, frames);
    EXPECT_TRUE(device.GetFileName().empty());
    EXPECT_EQ(0, device.TestHardware(0, 0, 0));
    EXPECT_EQ(0, device.PollDevice());
    EXPECT_EQ(0, device.GetDeviceReport(text));
    EXPECT_EQ(0, device.SetCalibrationValues(1, 2, 3, 0));
    EXPECT_EQ(6, device.StartAcquisition(0));
    EXPECT_EQ(7, device.InitializeDevice());
    // Not enabled before a set-up: the start does nothing.
    EXPECT_EQ(0, device.StartDevice(0));
}

TEST(DeviceTest, IdentityTexts)
{
    CTestDevice device(1, 0, 0);
    device.SetDeviceName(wxS("KYM366"));
    device.SetSerial(wxS("2021B55N123F5"));
    // The name and the serial number are joined by a colon. The id is the serial number alone
    // until sync mode 2 adds a suffix to it.
    wxString nameSerial;
    EXPECT_EQ(0, device.GetDeviceNameSN(nameSerial));
    EXPECT_EQ(wxS("KYM366:2021B55N123F5"), nameSerial);
    EXPECT_EQ(wxS("2021B55N123F5"), device.GetDeviceID());
    device.SetSyncMode(2);
    EXPECT_EQ(wxS("2021B55N123F5_-1"), device.GetDeviceID());

    // Without a serial number there is no identity to give: the joined text is refused with 10,
    // and the id in sync mode 1 is empty.
    CTestDevice bare(1, 0, 0);
    bare.SetSerial(wxString());
    EXPECT_EQ(10, bare.GetDeviceNameSN(nameSerial));
    bare.SetSyncMode(1);
    EXPECT_TRUE(bare.GetDeviceID().empty());
}

TEST(DeviceTest, BarometricPressureOutsideItsRangeReadsAsStandard)
{
    // The valid range is 400 to 1000 with both ends included. The cases lie on each limit and one
    // step outside it, and whatever falls outside is read as 760 with the flag false.
    const struct
    {
        int stored;
        int expected;
        bool valid;
    } cases[] = {{-1, 760, false}, {399, 760, false}, {1001, 760, false}, {400, 400, true}, {1000, 1000, true}};
    for (const auto& c : cases)
    {
        CTestDevice device(0, 0, 0);
        device.SetPressure(c.stored);
        // Starts as the opposite of the expected flag, so the check passes only if the getter
        // writes it in the valid and the invalid case alike.
        bool valid = !c.valid;
        EXPECT_EQ(c.expected, device.GetBarometricPressure(valid)) << c.stored;
        EXPECT_EQ(c.valid, valid) << c.stored;
    }
}

TEST(DeviceTest, DeviceMarkTextCannotBreakALineOrField)
{
    CDeviceMark mark;
    EXPECT_FALSE(mark.IsSet());
    // The literal is split after the escape because a hexadecimal escape takes every hex digit
    // that follows: written in one piece, the 7 would become part of the character code.
    mark.Set(3, wxString::FromUTF8("beat\x1D" "7\r\nNEXT LINE"));
    EXPECT_TRUE(mark.IsSet());
    EXPECT_EQ(3, mark.GetPosition());
    EXPECT_EQ(wxNOT_FOUND, mark.GetText().Find(wxUniChar(0x1D)));
    EXPECT_EQ(wxNOT_FOUND, mark.GetText().Find('\r'));
    EXPECT_EQ(wxNOT_FOUND, mark.GetText().Find('\n'));
    // Only the text before the first separator is fixed here; whether a separator is replaced or
    // removed is left open.
    EXPECT_TRUE(mark.GetText().StartsWith(wxS("beat")));
    mark.Clear();
    EXPECT_FALSE(mark.IsSet());
}

TEST(DeviceTest, OversamplingFromTheReferenceRates)
{
    const struct
    {
        bool first, last;
        double speed;
        int expected;
    } cases[] = {
        {true, true, 1000, 10},  // single base rate 10000 / 1000
        {true, true, 1, 100},    // 10000 / 1, then the minimum rate gives 100
        {true, true, 10000, 1},  // no reference rate above the speed
        {true, false, 1000, 1},  // in a chain only the minimum rate counts
        {true, false, 10, 10},   // 100 / 10
    };
    for (const auto& c : cases)
    {
        CTestDevice device(1, 0, 0);
        CAcquisitionSettings settings = SettingsFor(device, {0});
        // The roles are set after the settings have been filled, since the filling helper makes
        // the device both first and last. They must be in place before the set-up, which chooses
        // the reference rates by them.
        device.SetFirstDevice(c.first);
        device.SetLastDevice(c.last);
        settings.m_speed = c.speed;
        // The device count has to agree with the roles: 1 when the device is both ends of the
        // chain, otherwise 2.
        ASSERT_EQ(0, device.DeviceSetup(settings, 10, c.last && c.first ? 1 : 2));
        EXPECT_EQ(c.expected, device.GetOversampling()) << c.speed;
    }
}

// Inputs the recorder names (the leads of an EEG recorder) keep their names
// when a recording sets the device up; unnamed ones are numbered within it.
TEST(DeviceTest, SetupKeepsTheNamesTheRecorderGivesItsInputs)
{
    struct Case
    {
        const char* name;
        const char* title;
    };
    // A name of "-" counts as no name and gives the numbered title; any other name becomes the
    // title as it stands.
    const Case cases[] = {{"-", "Raw Ch 1"}, {"FP2", "FP2"}, {"GSR", "GSR"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTestDevice device(1, 0, 0);
        // The name has to be there before the settings are filled, because the title is first
        // taken from it then. The set-up handles the title again, so it is checked a second time
        // afterwards.
        device.GetAnalogChannel(0)->SetName(c.name);
        CAcquisitionSettings settings = SettingsFor(device, {0});
        EXPECT_EQ(settings.m_ain_settings[0].GetTitle(), c.title) << "when found";
        settings.m_speed = 100;
        ASSERT_EQ(0, device.DeviceSetup(settings, 10, 1));
        EXPECT_EQ(settings.m_ain_settings[0].GetTitle(), c.title) << "when recording";
    }
}

TEST(DeviceTest, SetupCountsChannelsAndSizesTheReadFrame)
{
    // One channel of each kind is in use, and the analog one is the second of two. This tells a
    // channel's place in the table apart from its place among the active ones.
    CTestDevice device(2, 1, 1);
    CAcquisitionSettings settings = SettingsFor(device, {1}, true, true);
    settings.m_speed = 10000;
    ASSERT_EQ(0, device.DeviceSetup(settings, 50, 1));
    EXPECT_TRUE(device.IsEnabled());
    EXPECT_EQ(3, device.GetActiveTotal());
    EXPECT_EQ(1, device.GetActiveAnalogCount());
    // A mask bit stands at the channel's index in the table, so input 1 gives 0x2 even though it
    // is the only analog input switched on.
    EXPECT_EQ(0x2u, device.GetAnalogMask());
    EXPECT_EQ(0x1u, device.GetOutputMask());
    EXPECT_EQ(0x1u, device.GetDinMask());
    // Bytes per sample times oversampling times active channels. The oversampling is 1 because the
    // speed equals the single base rate, so a frame takes 2 * 1 * 3 = 6 bytes.
    EXPECT_EQ(2 * 1 * 3, device.GetReadFrameBytes());
    EXPECT_EQ(6, device.GetUsb().GetFrameBytes());
    // The buffer holds the 50 frames asked for and 128 bytes more: 6 * 50 + 128 = 428.
    EXPECT_EQ(static_cast<size_t>(6 * 50 + 128), device.GetReadBufferBytes());
    // The number in the title is the position in the table, not a count of the active inputs.
    EXPECT_EQ(wxS("Raw Ch 2"), settings.m_ain_settings[1].GetDefaultTitle());
    EXPECT_FLOAT_EQ(10000.0f, device.GetRate());
}

TEST(DeviceTest, RateLimits)
{
    // Aggregate 200000 with one channel: raised to 400000, then back to the
    // standard 200000; the per-channel maximum lowers a faster speed.
    {
        CTestDevice device(2, 0, 0);
        CAcquisitionSettings settings = SettingsFor(device, {0});
        settings.m_speed = 500000;
        ASSERT_EQ(0, device.DeviceSetup(settings, 10, 1));
        EXPECT_FLOAT_EQ(200000.0f, device.GetMaxRate());
        EXPECT_DOUBLE_EQ(200000.0, settings.m_speed);
    }
    // Two channels share it: 100000 each.
    {
        // The maximum rate stays the total for the whole device; only the speed is divided, 200000
        // / 2 = 100000 for each input.
        CTestDevice device(2, 0, 0);
        CAcquisitionSettings settings = SettingsFor(device, {0, 1});
        settings.m_speed = 500000;
        ASSERT_EQ(0, device.DeviceSetup(settings, 10, 1));
        EXPECT_FLOAT_EQ(200000.0f, device.GetMaxRate());
        EXPECT_DOUBLE_EQ(100000.0, settings.m_speed);
        EXPECT_FLOAT_EQ(100000.0f, device.GetRate());
    }
    // Only a digital input active on a shared-rate device: no analog channel
    // to share the rate among, and no division by zero.
    {
        CTestDevice device(1, 0, 1);
        CAcquisitionSettings settings = SettingsFor(device, {}, false, true);
        settings.m_speed = 1000;
        ASSERT_EQ(0, device.DeviceSetup(settings, 10, 1));
        EXPECT_EQ(1, device.GetActiveTotal());
        EXPECT_DOUBLE_EQ(1000.0, settings.m_speed);
    }
    EXPECT_FLOAT_EQ(200000.0f, CDevice::StandardRateAtOrBelow(400000.0f));
    // The lowest result is 1: a rate below it still gives 1, so the result is never 0 here and can
    // be divided by.
    EXPECT_FLOAT_EQ(1.0f, CDevice::StandardRateAtOrBelow(0.5f));
}

// The highest speed the settings say the recorder takes with the inputs in use
// (the preferences offer no faster one) is the speed the device samples at when
// asked for more, and a speed at it is not lowered.
TEST(DeviceTest, TheSettingsHighestSpeedIsTheOneTheDeviceSamplesAt)
{
    // A shared maximum is divided by the analog inputs in use, and the digital input takes no
    // share: 100000 with four inputs and the digital one gives 100000 / 4 = 25000. With no analog
    // input in use the whole maximum applies.
    const struct
    {
        const char* name;
        float maximum;
        bool shared;
        std::initializer_list<int> analogOn;
        bool dinOn;
        double highest;   // worked out by hand
    } cases[] = {
        {"shared, one input", 200000.0f, true, {0}, false, 200000.0},
        {"shared, three inputs", 200000.0f, true, {0, 1, 2}, false, 200000.0 / 3.0},
        {"shared, four inputs and the digital input", 100000.0f, true, {0, 1, 2, 3}, true, 25000.0},
        {"not shared, four inputs", 100000.0f, false, {0, 1, 2, 3}, true, 100000.0},
        {"shared, only the digital input", 100000.0f, true, {}, true, 100000.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Factor 1 asks for a speed at the limit, which has to stay as it is; factor 2 asks for
        // one above it, which has to come down to the limit.
        for (const double factor : {1.0, 2.0})
        {
            CTestDevice device(4, 0, 1);
            device.SetRates(c.maximum, c.shared, 10000.0f, 100.0f);
            CAcquisitionSettings settings = SettingsFor(device, c.analogOn, false, c.dinOn);
            const int inUse = static_cast<int>(c.analogOn.size());
            EXPECT_NEAR(settings.GetHighestSpeed(inUse), c.highest, 0.01);
            // Rounded down so that factor 1 never exceeds the limit: with three inputs the limit
            // is 66666.67 and the speed asked for is 66666. Factor 2 asks for 133332 and ends at
            // 66666.67, not at the rounded value.
            settings.m_speed = std::floor(c.highest) * factor;
            ASSERT_EQ(0, device.DeviceSetup(settings, 10, 1));
            EXPECT_NEAR(settings.m_speed, factor == 1.0 ? std::floor(c.highest) : c.highest, 0.01) << factor;
        }
    }
    // A maximum of 0 means that none is known. The answer is then 0, which a caller has to tell
    // apart from a real limit.
    CAcquisitionSettings unknown;
    unknown.m_max_rate = 0.0f;
    EXPECT_EQ(unknown.GetHighestSpeed(3), 0.0) << "no maximum known";
}

TEST(DeviceTest, NoActiveChannel)
{
    // Alone: refused with 14 and disabled.
    {
        CTestDevice device(1, 0, 0);
        CAcquisitionSettings settings = SettingsFor(device, {});
        EXPECT_EQ(14, device.DeviceSetup(settings, 10, 1));
        EXPECT_FALSE(device.IsEnabled());
        float values[4];
        int frames = 0;
        EXPECT_EQ(0, device.StartDevice(0)); // a disabled device does not start
        EXPECT_EQ(6, device.ReadData(values, 4, frames, nullptr, nullptr));
    }
    // One of several: sits out with a frame size of 0.
    {
        CTestDevice device(1, 0, 0);
        CAcquisitionSettings settings = SettingsFor(device, {});
        // The device is still marked first and last here, so it is the device count of 2 alone
        // that turns the refusal into sitting out.
        EXPECT_EQ(0, device.DeviceSetup(settings, 10, 2));
        EXPECT_FALSE(device.IsEnabled());
        EXPECT_EQ(0, device.GetReadFrameBytes());
    }
}

TEST(DeviceTest, SetupAppendsNamesAndIds)
{
    CTestDevice device(1, 0, 0);
    device.SetDeviceName(wxS("KYM366"));
    device.SetSerial(wxS("SN1"));
    CAcquisitionSettings settings = SettingsFor(device, {0});
    // Emptied so that the texts compared below hold only what the set-up appends. Each entry ends
    // with a colon, which lets several devices add theirs one after another.
    settings.m_device_names.clear();
    settings.m_device_ids.clear();
    ASSERT_EQ(0, device.DeviceSetup(settings, 10, 2));
    EXPECT_EQ(wxS("KYM366:"), settings.m_device_names);
    EXPECT_EQ(wxS("SN1:"), settings.m_device_ids);
}

// Channels switched on beyond what the recorder offers are switched off; the
// user is warned only when the settings were made for another recorder, not
// for the program's defaults, which name none, nor for this recorder's own
// settings after a file with more signals was imported into them.
TEST(DeviceTest, ChannelsBeyondTheRecorderAreDroppedWithAWarningOnlyForAnotherRecordersSettings)
{
    CMessageRecorder messages;
    // The interface belongs to the class, not to one device, so every device made in the loop
    // reports to this recorder. It is a local object and has to be taken out again before it goes
    // out of scope.
    CDevice::SetUserInterface(&messages);
    struct SCase
    {
        const char* names;
        size_t warnings;
    };
    // The last case names this recorder together with a second one. Settings made for the pair
    // count as another recorder's, so the user is warned.
    for (const SCase& c : {SCase{"", 0}, SCase{"KYM769 ", 1}, SCase{"TESTDEV", 0}, SCase{"TESTDEV:KYM769", 1}})
    {
        SCOPED_TRACE(c.names);
        messages.m_messages.clear();
        CTestDevice device(1, 0, 0);
        device.SetDeviceName(wxS("TESTDEV"));
        device.SetFirstDevice(true);
        device.SetLastDevice(true);
        CAcquisitionSettings settings;
        // Five inputs are switched on while the device has one, so bits 1 to 4 have to go and 0x1
        // remains.
        settings.SetAnalogChannelBits(0x1F);
        settings.m_device_names = wxString::FromUTF8(c.names);
        ASSERT_EQ(0, device.GetDeviceAcquisitionSettings(settings));
        EXPECT_EQ(settings.GetAnalogChannelBits(), 0x1u);
        EXPECT_EQ(messages.m_messages.size(), c.warnings);
    }
    CDevice::SetUserInterface(nullptr);
}

TEST(DeviceTest, TwoDevicesFillTheSettingsInTurn)
{
    // The two devices differ in every channel count, so a mix-up of their tables shows in the
    // sums: 2 + 3 analog inputs, 1 + 2 outputs, 1 + 0 digital inputs.
    CTestDevice first(2, 1, 1);
    CTestDevice second(3, 2, 0);
    first.SetRates(100000.0f, false, 0, 0);
    second.SetRates(200000.0f, true, 0, 0);
    first.SetFirstDevice(true);
    first.SetLastDevice(false);
    second.SetFirstDevice(false);
    second.SetLastDevice(true);
    CAcquisitionSettings settings;
    // The order of the two calls matters: each device's channels are placed after those already in
    // the settings, so the second one starts at analog input 2 and output 1.
    ASSERT_EQ(0, first.GetDeviceAcquisitionSettings(settings));
    ASSERT_EQ(0, second.GetDeviceAcquisitionSettings(settings));
    EXPECT_EQ(5, settings.m_num_analog_inputs);
    EXPECT_EQ(3, settings.m_num_outputs);
    EXPECT_EQ(1, settings.m_num_digital_inputs);
    EXPECT_EQ(2, second.GetFirstAnalog());
    EXPECT_EQ(1, second.GetFirstOutput());
    EXPECT_FLOAT_EQ(200000.0f, settings.m_max_rate);
    EXPECT_TRUE(settings.m_rate_is_aggregate);
    // An end bit marks the place just after a device's last channel: 2 for the first device, 2 + 3
    // = 5 for the second. The outputs follow the same rule with bits 1 and 1 + 2 = 3.
    EXPECT_TRUE(settings.m_analog_device_ends.test(2));
    EXPECT_TRUE(settings.m_analog_device_ends.test(5));
    EXPECT_EQ((uint64_t{1} << 1) | (uint64_t{1} << 3), settings.m_dac_device_ends);
    EXPECT_EQ(2u, settings.m_device_flags);
    ASSERT_EQ(5u, settings.m_ain_settings.size());
    EXPECT_EQ(wxS("Raw Ch 4"), settings.m_ain_settings[3].GetDefaultTitle());
    EXPECT_EQ(wxS("A4"), settings.m_ain_settings[3].GetLabel());
    // Entry 3 of the joined list is the second device's input 3 - 2 = 1. The settings point at the
    // channel object in the device's own table, while titles and labels count from 1 over the
    // whole chain.
    EXPECT_EQ(second.GetAnalogChannel(1), settings.m_ain_settings[3].GetHardwareChannel());
    EXPECT_EQ(wxS("S3"), settings.m_dac_settings[2].GetLabel());
    // The output count is kept for the class as a whole and covers both devices, 1 + 2 = 3.
    EXPECT_EQ(3, CDevice::GetOutputChannelCount());
    // An index equal to the table's size gives a null pointer instead of reaching past the end.
    EXPECT_EQ(nullptr, second.GetAnalogChannel(3));
}

TEST(DeviceTest, SmallHelpers)
{
    CTestDevice device(0, 0, 0);
    // A base of 0 has no period to divide: the divisor stays 1.
    device.SetUpdateBase(0);
    EXPECT_EQ(0, device.SetUpdateRate(10));
    EXPECT_EQ(1, device.GetUpdateDivisor());
    device.SetUpdateBase(10); // 100 ms base period
    device.SetUpdateRate(25);
    // The base period of 100 divided by 25 gives 4. A rate of 0 cannot be divided by and puts the
    // divisor back to 1.
    EXPECT_EQ(4, device.GetUpdateDivisor());
    device.SetUpdateRate(0);
    EXPECT_EQ(1, device.GetUpdateDivisor());

    // Chain roles.
    CTestDevice a(0, 0, 0);
    // The role calls set the sync mode: 1 for the first of a chain, 0 for a device that is also
    // the last and so alone, 3 for the last of several. The first role is set before the last one,
    // as the result of the second call depends on it.
    a.SetFirstDevice(true);
    EXPECT_EQ(1, a.GetSyncMode());
    a.SetLastDevice(true);
    EXPECT_EQ(0, a.GetSyncMode());
    CTestDevice b(0, 0, 0);
    b.SetFirstDevice(false);
    b.SetSyncMode(2);
    b.SetLastDevice(true);
    EXPECT_EQ(3, b.GetSyncMode());
}

TEST(DeviceTest, CopyTakesIdentityButNoTables)
{
    CTestDevice device(2, 1, 1);
    device.SetDeviceName(wxS("X"));
    device.SetSerial(wxS("S"));
    // The copy has the name and serial number but no channels, so its tables have to be filled
    // before it can be used as a device.
    CDevice copy(device);
    EXPECT_EQ(wxS("X"), copy.GetDeviceName());
    EXPECT_EQ(wxS("S"), copy.GetSerial());
    EXPECT_TRUE(copy.GetAnalogChannels().empty());
    EXPECT_EQ(0u, copy.GetReadBufferBytes());
}

TEST(DeviceTest, QueuedParameterChangesGoIntoTheOutputsSettings)
{
    CTestDevice device(0, 2, 0);
    std::vector<CDacChannelSettings> list(2);
    list[0].m_mode = CDacChannelSettings::MODE_TRAIN;
    list[1].m_mode = CDacChannelSettings::MODE_TRAIN;
    list[1].m_pulse_count = 3;
    device.SetDacSettings(list);

    // The four values of a change are the output, the parameter, the value and the operation: 0
    // sets, 1 adds, 2 subtracts. In these cases parameters 3 and 4 both reach the amplitude and 9
    // the pulse count.
    struct Case
    {
        const char* what;
        OutputParamChange change;
        float amplitude0;
        float amplitude1;
        int32_t pulses1;
    };
    // Applied one after the other.
    const Case cases[] = {
        {"set the second output's amplitude", {1, 3, 2.5, 0}, 0.0f, 2.5f, 3},
        {"add to the first output's amplitude", {0, 4, 1.0, 1}, 1.0f, 2.5f, 3},
        {"subtract pulses, the result truncated", {1, 9, 1.5, 2}, 1.0f, 2.5f, 1},
        {"beyond the output's range: limited", {1, 3, 9.0, 0}, 1.0f, 5.0f, 1},
        {"another device's output changes nothing here", {2, 3, 4.0, 0}, 1.0f, 5.0f, 1},
    };
    // One device serves the whole loop, so each row's expected values include the effect of the
    // rows before it and the rows cannot be reordered. In the third, 3 - 1.5 = 1.5 pulses becomes
    // 1.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The result is 0 even for output 2, which this device does not have, so a change meant
        // for another device is passed over without an error.
        EXPECT_EQ(device.ApplyOutputChanges({c.change}), 0);
        std::vector<CDacChannelSettings> back;
        device.GetDacSettings(back);
        ASSERT_EQ(back.size(), 2u);
        EXPECT_FLOAT_EQ(back[0].m_amplitude, c.amplitude0);
        EXPECT_FLOAT_EQ(back[1].m_amplitude, c.amplitude1);
        EXPECT_EQ(back[1].m_pulse_count, c.pulses1);
    }
}

namespace {

// The drivers' shared steps, reached through a device that records what its
// driver-side calls asked for.
class CStepsDevice : public CTestDevice
{
public:
    CStepsDevice() : CTestDevice(1, 0, 0) {}
    int Stop() override
    {
        ++stops;
        return vgf::RESULT_OK;
    }
    int StopSweep() override
    {
        // The shared step receives the sending part as a function and decides whether to call it.
        // The counter therefore shows whether anything would have gone to the hardware.
        return StopSweepWith([this] { ++sent; });
    }
    int RestartSweep(int) override
    {
        return RestartSweepWith([this] {
            ++sent;
            return true;
        });
    }
    int SetDigitalOutputs(int bits) override
    {
        // The last state is handed to the shared step together with the 0xFF mask, so the step,
        // not this class, decides when the state changes.
        return SendDigitalOutputsWith(bits, 0xFF, state, [this](uint16_t) {
            ++sent;
            return true;
        });
    }
    int Refuse()
    {
        // A model other than -1 is set first, so that the -1 found afterwards proves that the step
        // reset it.
        m_model = 5;
        return RefuseModel();
    }
    int Abandon()
    {
        m_model = 5;
        return AbandonIdentification();
    }
    int sent = 0;
    int stops = 0;
    uint16_t state = 0x12;
};

} // namespace

TEST(DeviceTest, SharedDriverStepsSendNothingWhileTheTransportIsClosed)
{
    CStepsDevice device;
    // Everything below rests on the transport being closed, so the test ends here if it is not.
    ASSERT_FALSE(device.GetUsb().IsOpen());
    // With nothing to talk to, stopping and restarting a sweep count as done, whereas setting the
    // digital outputs is reported as an error.
    EXPECT_EQ(device.StopSweep(), 0);
    EXPECT_EQ(device.RestartSweep(0), 0);
    EXPECT_EQ(device.SetDigitalOutputs(0x1FF), 8); // not opened
    EXPECT_EQ(device.sent, 0);
    EXPECT_EQ(device.state, 0x12) << "a refused write keeps the last state";

    EXPECT_EQ(device.Refuse(), 7); // no device
    EXPECT_EQ(device.GetModel(), -1);
    EXPECT_EQ(device.GetDeviceName(), wxS("None"));

    EXPECT_EQ(device.Abandon(), 13); // restart the hardware
    EXPECT_EQ(device.GetModel(), -1);
    // Giving up the identification goes through the device's own stop exactly once.
    EXPECT_EQ(device.stops, 1);
    EXPECT_FALSE(device.GetUsb().IsOpen());
}

// A stepped protocol that the recorder refused is a failure of the step, and a
// stop still goes out when a start failed.
class CRefusingOutputsDevice : public CTestDevice
{
public:
    CRefusingOutputsDevice() : CTestDevice(1, 2, 0) {}
    int StartDacs(uint32_t mask, bool, bool) override
    {
        // The mask is recorded before the answer is given, so a refused start still shows as sent.
        started |= mask;
        return startResult;
    }
    int StopDacs(uint32_t mask) override
    {
        stopped |= mask;
        return stopResult;
    }
    int ChangeOutputCommand(const CSequenceMessage::Command& command) override
    {
        // The shared step works out which outputs to fire and which to stop, then calls the two
        // overrides above with their masks.
        return StepOutputs(command, 2);
    }
    int startResult = vgf::RESULT_OK;
    int stopResult = vgf::RESULT_OK;
    uint32_t started = 0;
    uint32_t stopped = 0;
};

TEST(DeviceTest, StepReportsTheRecordersRefusal)
{
    struct SCase
    {
        const char* what;
        int32_t first, second; // step flags of the two outputs
        int start, stop;       // what the recorder answers
        int result;
        uint32_t started, stopped;
    };
    // Flags 0x9: amplitude down with bit 0 (fire); 0x6: refused with bit 1 (stop).
    const SCase cases[] = {
        {"both accepted", 0x9, 0x6, vgf::RESULT_OK, vgf::RESULT_OK, vgf::RESULT_OK, 1u, 2u},
        {"start refused", 0x9, 0, vgf::ERR_STIM_BLOCK_WRITE, vgf::RESULT_OK, vgf::ERR_STIM_BLOCK_WRITE, 1u, 0u},
        {"start refused, the stop still sent", 0x9, 0x6, vgf::ERR_STIM_BLOCK_WRITE, vgf::RESULT_OK,
         vgf::ERR_STIM_BLOCK_WRITE, 1u, 2u},
        {"stop refused", 0, 0x6, vgf::RESULT_OK, vgf::ERR_NO_DEVICE, vgf::ERR_NO_DEVICE, 0u, 2u},
        {"nothing to step", 0, 0, vgf::ERR_NO_DEVICE, vgf::ERR_NO_DEVICE, vgf::RESULT_OK, 0u, 0u},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CRefusingOutputsDevice device;
        // Each row starts with a new device and both outputs on the same settings, so its result
        // depends only on the flags and the two answers. The amplitude of 1 leaves the first
        // output something to step down from.
        for (CDacChannel& output : device.GetOutputChannels())
        {
            CDacChannelSettings settings;
            settings.m_mode = CDacChannelSettings::MODE_TRAIN;
            settings.m_amplitude = 1.0f;
            settings.m_pulse_count = 3;
            output.SetSettings(settings, false);
        }
        device.startResult = c.start;
        device.stopResult = c.stop;
        CSequenceMessage::Command command;
        // The position in the parameters is the index of the output that the flags apply to.
        command.parameters[0] = c.first;
        command.parameters[1] = c.second;
        EXPECT_EQ(device.ChangeOutputCommand(command), c.result);
        EXPECT_EQ(device.started, c.started);
        EXPECT_EQ(device.stopped, c.stopped);
    }
}

}  // namespace DeviceTestFile
