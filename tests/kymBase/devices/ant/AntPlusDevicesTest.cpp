// The ANT+ sensor devices on a simulated ANT stick: the pages' fields worked
// out by hand from the ANT+ page layouts, the samples a recording gets, the
// shared stick, and what happens without a key, without a stick and when the
// stick does not take a command (at the stop and at a sweep's restart).
#include "acquisition/AcquisitionModule.h"
#include "acquisition/AcquisitionSettings.h"
#include "devices/ant/AntPlusNetworkKey.h"
#include "devices/ant/AntPlusSession.h"
#include "devices/ant/kymAntPlusBikePowerDevice.h"
#include "devices/ant/kymAntPlusHRDevice.h"
#include "devices/ant/kymAntPlusMuscleOxygenDevice.h"
#include "platform/AntSerialLibrary.h"
#include "platform/AntSimulatedStick.h"

#include "kymBase/datamodule/RecordingOracle.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

namespace AntPlusDevicesTestFile
{
namespace
{
using recording_oracle::WaitFor;

// Answers from its public fields, so a test steers the devices by setting a field before the call
// it cares about. A field changed in the middle of a test counts from the next call on.
class CTestHost : public IAntPlusHost
{
public:
    bool has_key = true;
    int edits = 0;
    int answer_port = 0;
    bool answer_enabled = false;
    bool confirm = true;
    wxString shown_label;
    bool GetNetworkKey(AntNetworkKey& key) override
    {
        // Without a key the caller's buffer stays as it was and only the return value tells. The
        // tests here ask the stick whether it has a key, not which bytes it holds.
        if (has_key)
            key = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
        return has_key;
    }
    bool EditDevice(const wxString& label, int& port, bool& enabled) override
    {
        // Counted and labelled before the answer is looked at, so a cancelled dialog leaves its
        // label behind too.
        ++edits;
        shown_label = label;
        // Leaving before the two writes keeps port and enabled as the caller passed them, which is
        // what a cancelled set-up has to look like.
        if (!confirm)
            return false;
        port = answer_port;
        enabled = answer_enabled;
        return true;
    }
};

// Keeps the text of each message in order and answers No to questions, so a test can tell how
// often the user was told of a failure and in which words.
class CTestUi : public IDeviceUserInterface
{
public:
    std::vector<wxString> messages;
    bool AskYesNo(const wxString&, const wxString&) override { return false; }
    void ShowMessage(const wxString& text, const wxString&) override { messages.push_back(text); }
    bool ShowHtmlMessage(const wxString&, const wxString&) override { return false; }
};

// Puts a simulated stick, a host and a user interface in place of the real ones for one test. The
// session, the host pointer and the interface pointer are shared by the whole process, so they are
// set in the constructor and taken out again in the destructor.
class AntPlusDevicesTest : public ::testing::Test
{
protected:
    explicit AntPlusDevicesTest(const std::string& sticks = "stick:sensors=none")
        : m_stick(sticks), m_library(m_stick)
    {
        m_stick.SetInstantNaps(true);
        CAntPlusSession::Instance().UseLibrary(&m_library);
        CkymAntPlusDevice::SetHost(&m_host);
        CDevice::SetUserInterface(&m_ui);
    }
    // The body runs before the members are destroyed, so the shared pointers are cleared while
    // their targets still exist. Devices are locals of the test bodies and are gone by then, so
    // their own clean-up still finds the library.
    ~AntPlusDevicesTest() override
    {
        CDevice::SetUserInterface(nullptr);
        CkymAntPlusDevice::SetHost(nullptr);
        CAntPlusSession::Instance().UseLibrary(nullptr);
    }

    // Sets the device up alone for a recording at 1 kHz of the channels in mask.
    static void SetUpRecording(CDevice& device, uint64_t mask)
    {
        // A failed ASSERT in this helper leaves only the helper: the calling test goes on with a
        // device that is not set up.
        device.SetFirstDevice(true);
        device.SetLastDevice(true);
        CAcquisitionSettings settings;
        ASSERT_EQ(0, device.GetDeviceAcquisitionSettings(settings));
        settings.SetSpeed(1000);
        // Every input gets mode 0, recorded or not. Each ANT+ channel has exactly one mode, so
        // index 0 always exists.
        for (auto& input : settings.m_ain_settings)
            input.SetModeIndex(0);
        // Bit n stands for channel n: 0x3 records both channels of a two-channel sensor, 0x2 only
        // the second.
        settings.SetAnalogChannelBits(mask);
        // Behind a recorder, as the acquisition module orders them.
        device.SetFirstDevice(false);
        ASSERT_EQ(0, device.DeviceSetup(settings, 10, 2));
    }

    // Asks for count frames and returns just the values that were delivered. The buffer holds 64
    // values, so a two-channel device can give at most 32 frames in one call.
    static std::vector<float> Read(CDevice& device, int count)
    {
        // The filler is a value no sensor here produces, so a slot that ReadData counted but did
        // not write fails the comparison.
        std::vector<float> values(64, -12345.0f);
        int frames = count;
        EXPECT_EQ(0, device.ReadData(values.data(), static_cast<int>(values.size()), frames, nullptr, nullptr));
        // ReadData has replaced frames by the number it delivered. With two active channels 5
        // frames leave 10 values, and 0 frames leave an empty vector.
        values.resize(static_cast<size_t>(frames * device.GetActiveAnalogCount()));
        return values;
    }

    // Declared before the library, which is constructed on it: members are built in this order and
    // destroyed in reverse, so the stick outlives the library.
    CAntSimulatedStick m_stick;
    CAntSerialLibrary m_library;
    CTestHost m_host;
    CTestUi m_ui;
};

// The stick sits at port 1 while a new device asks for port 0, so opening works only if the search
// goes on to the next number.
class AntPlusTwoSticksTest : public AntPlusDevicesTest
{
protected:
    AntPlusTwoSticksTest() : AntPlusDevicesTest("stick:port=1,sensors=none") {}
};

// The library's buffer for a page: channel number, then the eight payload bytes.
std::array<uint8_t, 9> Message(uint8_t channel, const std::array<uint8_t, 8>& page)
{
    // The initialiser sets element 0 and zeroes the rest, then the copy fills 1 to 8. Payload byte
    // n is therefore element n + 1: the heart rate in payload byte 7 is read from element 8.
    std::array<uint8_t, 9> m{channel};
    std::copy(page.begin(), page.end(), m.begin() + 1);
    return m;
}
} // namespace

// Decode is called directly, with no stick opened and no recording set up, so a wrong value here
// comes from the field arithmetic alone.
TEST_F(AntPlusDevicesTest, PagesAreDecodedFromTheFieldsOfTheLayouts)
{
    CkymAntPlusHRDevice hr;
    CkymAntPlusBikePowerDevice power;
    CkymAntPlusMuscleOxygenDevice moxy;
    // -1 means that no page has come yet. It has to differ from 0, which a sensor can really send.
    EXPECT_EQ(hr.GetHeartRate(), -1);
    EXPECT_EQ(power.GetPower(), -1.0f);
    EXPECT_EQ(power.GetCadence(), -1.0f);
    EXPECT_EQ(moxy.GetSmO2(), -1);
    EXPECT_EQ(moxy.GetTotalHb(), -1);

    // Heart rate: payload byte 7 on any page. The event time (bytes 4, 5) and
    // the beat count (byte 6) rolling over from 0xFFFF and 255 to small values
    // change nothing but the rate.
    struct HrCase
    {
        std::array<uint8_t, 8> page;
        int32_t expected;
    };
    // The order matters, as one device decodes all rows: from the first to the second the event
    // time goes from 0xFFF0 to 0x0003 and the beat count from 255 to 0. In the last row a signed
    // byte would turn 255 into -1, the mark for nothing received.
    const HrCase hrCases[] = {
        {{0x00, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 72}, 72},
        {{0x84, 0x01, 0x02, 0x03, 0x03, 0x00, 0x00, 72}, 72},   // rolled over, page 4, toggle bit
        {{0x02, 0x00, 0x00, 0x00, 0x10, 0x01, 0x01, 180}, 180},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 255}, 255}, // unsigned
    };
    for (const HrCase& c : hrCases)
    {
        hr.Decode(Message(0, c.page).data());
        EXPECT_EQ(hr.GetHeartRate(), c.expected);
    }

    // Bike power, page 0x10: cadence payload byte 3, power bytes 6 and 7
    // little-endian; the accumulated power (bytes 4 and 5) is not the power.
    // 0x012C = 300 W; 0xFFFE = 65534 W; another page changes nothing.
    power.Decode(Message(1, {0x10, 0x07, 0xFF, 90, 0x34, 0x12, 0x2C, 0x01}).data());
    // 0x2C + 256 x 0x01 = 44 + 256 = 300. Reading the accumulated power by mistake would give
    // 0x1234 = 4660.
    EXPECT_EQ(power.GetPower(), 300.0f);
    EXPECT_EQ(power.GetCadence(), 90.0f);
    // Bytes 3 and 6 would read as 60 rpm and 153 W if the page number were ignored, so both held
    // values must survive.
    power.Decode(Message(1, {0x12, 0x08, 0xFF, 60, 0x00, 0x00, 0x99, 0x00}).data());
    EXPECT_EQ(power.GetPower(), 300.0f);
    EXPECT_EQ(power.GetCadence(), 90.0f);
    power.Decode(Message(1, {0x10, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF}).data());
    // 0xFE + 256 x 0xFF = 65534. A float holds whole numbers of this size exactly, so the
    // comparison needs no tolerance.
    EXPECT_EQ(power.GetPower(), 65534.0f);
    EXPECT_EQ(power.GetCadence(), 255.0f);

    // Muscle oxygen, page 0x01: total haemoglobin = byte 4 + 256 x (byte 5 &
    // 0x0F) = 0x2C + 256 = 300; SmO2 = (byte 6 >> 6) + 4 x byte 7 = 2 + 700 =
    // 702. The previous SmO2 (high nibble of byte 5, low six bits of byte 6)
    // does not matter.
    struct MoxyCase
    {
        std::array<uint8_t, 8> page;
        int32_t smo2, totalHb;
    };
    // The second row differs from the first only in the previous SmO2 bits and the event count:
    // 0xF1 & 0x0F is still 1 and 0xBF >> 6 is still 2. The third gives 255 + 256 x 15 = 4095 and 3
    // + 4 x 255 = 1023. The fourth must come after it, since it expects those values to be held;
    // decoded as page 0x01 it would give 64 and 273.
    const MoxyCase moxyCases[] = {
        {{0x01, 0x05, 0x00, 0x00, 0x2C, 0x41, 0x80, 0xAF}, 702, 300},
        {{0x01, 0x06, 0x00, 0x00, 0x2C, 0xF1, 0xBF, 0xAF}, 702, 300},
        {{0x01, 0x07, 0x00, 0x00, 0xFF, 0x0F, 0xC0, 0xFF}, 1023, 4095}, // invalid codes pass as numbers
        {{0x02, 0x07, 0x00, 0x00, 0x11, 0x01, 0x00, 0x10}, 1023, 4095}, // another page: unchanged
    };
    for (const MoxyCase& c : moxyCases)
    {
        moxy.Decode(Message(2, c.page).data());
        EXPECT_EQ(moxy.GetSmO2(), c.smo2);
        EXPECT_EQ(moxy.GetTotalHb(), c.totalHb);
    }

    // Only broadcast data changes a value.
    EXPECT_FALSE(CkymAntPlusHRDevice::OnAntEvent(0, 0x07));
    EXPECT_TRUE(CkymAntPlusHRDevice::OnAntEvent(0, ANT_EVENT_RX_BROADCAST));
}

TEST_F(AntPlusDevicesTest, ChannelsAreBuiltAsTheRecordingShowsThem)
{
    CkymAntPlusHRDevice hr;
    CkymAntPlusBikePowerDevice power;
    CkymAntPlusMuscleOxygenDevice moxy;
    struct Row
    {
        // Borrowed from the locals above, which outlive the rows.
        CDevice* device;
        int index, model;
        wxString name;
        // The lists run in parallel: entry i of each describes channel i. Only the number of
        // channels is checked before the loop, so a new row needs all four lists of the same
        // length.
        std::vector<wxString> channels, modes, units;
        // The range a chart opens on: it holds what a resting or exercising
        // person shows (heart rate 40 to 190, power up to a few hundred watts,
        // cadence 60 to 120, saturation 0 to 100 %, haemoglobin 10 to 15 g/dl).
        std::vector<std::pair<float, float>> ranges;
    };
    // The index is 10000 and the model 20000 plus the sensor's number: 0, 1 and 10. The same
    // numbers are the bits by which the acquisition module selects the sensors.
    const Row rows[] = {
        {&hr, 10000, 20000, wxS("ANT+HR"), {wxS("HR")}, {wxS("ANT+HR")}, {wxS("bpm")}, {{200.0f, 0.0f}}},
        {&power, 10001, 20001, wxS("ANT+ Bike Power"), {wxS("Pwr"), wxS("Cd")}, {wxS("ANT+ Power"), wxS("ANT+ Cadence")},
         {wxS("Watts"), wxS("rpm")}, {{500.0f, 0.0f}, {150.0f, 0.0f}}},
        {&moxy, 10010, 20010, wxS("ANT+ Muscle Oxygen"), {wxS("SmO2"), wxS("THg")}, {wxS("ANT+ SmO2"), wxS("ANT+ THg")},
         {wxS("%"), wxS("g/dl")}, {{100.0f, 0.0f}, {20.0f, 0.0f}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name.ToStdString());
        EXPECT_EQ(row.device->GetDeviceIndex(), row.index);
        EXPECT_EQ(row.device->GetModel(), row.model) << "apart from the recorders' model codes";
        EXPECT_EQ(row.device->GetDeviceName(), row.name);
        // Must stop the test when it fails, because the loop below indexes the device's channels
        // by the row's length.
        ASSERT_EQ(row.device->GetAnalogChannels().size(), row.channels.size());
        EXPECT_TRUE(row.device->GetOutputChannels().empty());
        EXPECT_TRUE(row.device->GetDigitalInputChannels().empty());
        for (size_t i = 0; i < row.channels.size(); ++i)
        {
            CAnalogInChannel& channel = row.device->GetAnalogChannels()[i];
            EXPECT_EQ(channel.GetName(), row.channels[i]);
            EXPECT_EQ(channel.GetModeName(), row.modes[i]);
            EXPECT_EQ(channel.GetModeUnits(), row.units[i]);
            // The top comes first, in the call as in the row's pairs.
            float top = 0.0f, bottom = 0.0f;
            ASSERT_EQ(channel.GetModeRange(top, bottom), 0);
            EXPECT_EQ(top, row.ranges[i].first);
            EXPECT_EQ(bottom, row.ranges[i].second);
            int modes = 0;
            channel.GetModeCount(modes);
            EXPECT_EQ(modes, 1);
        }
    }
    EXPECT_EQ(CkymAntPlusHRDevice().InitializeDevice(), 7);
}

// The devices hold whole raw steps, and the channel's scale is applied when frames are read: 0.1 %
// a step for SmO2, 0.01 g/dl for the haemoglobin, and 1 for the cadence.
TEST_F(AntPlusDevicesTest, RecordedSamplesFollowTheHeldValuesScaledByTheirChannels)
{
    CkymAntPlusMuscleOxygenDevice moxy;
    SetUpRecording(moxy, 0x3);
    ASSERT_EQ(moxy.GetActiveAnalogCount(), 2);
    // With one sample per channel in a frame, the number of values is simply frames x active
    // channels, which the sizes below rely on.
    ASSERT_EQ(moxy.GetOversampling(), 1);

    // Nothing received: -1 in raw steps, -0.1 % and -0.01 g/dl.
    std::vector<float> values = Read(moxy, 2);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_NEAR(values[0], -0.1f, 1e-6);
    EXPECT_NEAR(values[1], -0.01f, 1e-6);

    // A count of 0 writes nothing; 5 writes 10 values, alternating.
    EXPECT_TRUE(Read(moxy, 0).empty());
    moxy.Decode(Message(2, {0x01, 0x05, 0x00, 0x00, 0x2C, 0x41, 0x80, 0xAF}).data());
    values = Read(moxy, 5);
    ASSERT_EQ(values.size(), 10u);
    for (int s = 0; s < 5; ++s)
    {
        // 702 raw steps x 0.1 = 70.2 and 300 x 0.01 = 3.00. Neither factor is exact in binary,
        // hence the tolerance.
        EXPECT_NEAR(values[2 * s], 70.2f, 1e-4) << s;
        EXPECT_NEAR(values[2 * s + 1], 3.00f, 1e-5) << s;
    }

    // Never more than the caller's buffer holds.
    std::vector<float> small(7, -1.0f);
    // 100 frames are asked for, but the call is told of 5 values: 5 / 2 channels leaves 2 whole
    // frames. The fifth value must stay untouched, as half a frame is not written.
    int frames = 100;
    ASSERT_EQ(0, moxy.ReadData(small.data(), 5, frames, nullptr, nullptr));
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(small[4], -1.0f);

    // Only channel 1 recorded: it gets the total haemoglobin.
    SetUpRecording(moxy, 0x2);
    values = Read(moxy, 3);
    // Channels that are not recorded take no place in a frame, so 3 frames are 3 values, all
    // haemoglobin. The page decoded earlier still counts: setting the device up again does not
    // clear the held values.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_NEAR(values[2], 3.00f, 1e-5);

    CkymAntPlusBikePowerDevice power;
    SetUpRecording(power, 0x2);
    power.Decode(Message(1, {0x10, 0x07, 0xFF, 90, 0x34, 0x12, 0x2C, 0x01}).data());
    values = Read(power, 1);
    ASSERT_EQ(values.size(), 1u);
    // With the channels mixed up this would be the power, 300.
    EXPECT_EQ(values[0], 90.0f) << "cadence";
}

TEST_F(AntPlusDevicesTest, APageFromTheStickSettlesTheChannelAtItsValue)
{
    CkymAntPlusHRDevice hr;
    SetUpRecording(hr, 0x1);
    // This step opens the stick and the channel and takes the device's hold on the session, so
    // from here on a Stop is owed even if StartDevice never runs.
    ASSERT_EQ(0, hr.PreStartSetup(nullptr));
    ASSERT_EQ(0, hr.StartDevice(0));
    const CAntSimulatedStick::Channel channel = m_stick.GetChannel(0);
    EXPECT_TRUE(channel.open);
    EXPECT_EQ(channel.device_type, 120);
    EXPECT_EQ(channel.frequency, 57);
    EXPECT_EQ(channel.search_timeout, 232);
    EXPECT_TRUE(m_stick.HasNetworkKey());
    EXPECT_EQ(m_stick.GetResetCount(), 1) << "the first open of the run resets the stick";
    EXPECT_EQ(Read(hr, 1), std::vector<float>{-1.0f});

    ASSERT_TRUE(m_stick.InjectPage(0, {0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x04, 0x10, 72}));
    // Polled, because the page need not have been decoded yet when InjectPage returns.
    ASSERT_TRUE(WaitFor([&] { return hr.GetHeartRate() == 72; }));
    // One page is enough for any number of frames: each repeats the held value until another page
    // replaces it.
    EXPECT_EQ(Read(hr, 4), std::vector<float>(4, 72.0f));
    EXPECT_EQ(0, hr.Stop());
    EXPECT_FALSE(m_stick.GetChannel(0).open);
    EXPECT_FALSE(m_stick.IsOpen()) << "the last hold closes the stick";
    EXPECT_EQ(hr.GetHeartRate(), 72) << "the held value stays after a stop";

    // A new start forgets the heart rate; the bike power keeps its values.
    ASSERT_EQ(0, hr.PreStartSetup(nullptr));
    // Checked before any new page, so the -1 can only come from PreStartSetup.
    EXPECT_EQ(hr.GetHeartRate(), -1);
    // The stick was closed by the stop and has been opened again, yet the count has not moved.
    EXPECT_EQ(m_stick.GetResetCount(), 1) << "only the first open resets";
    EXPECT_EQ(0, hr.Stop());
    CkymAntPlusBikePowerDevice power;
    power.Decode(Message(1, {0x10, 0x07, 0xFF, 90, 0x34, 0x12, 0x2C, 0x01}).data());
    ASSERT_EQ(0, power.PreStartSetup(nullptr));
    EXPECT_EQ(power.GetPower(), 300.0f);
    EXPECT_EQ(0, power.Stop());
    EXPECT_TRUE(m_ui.messages.empty());
}

// Each started device owns one channel and one hold on the session: heart rate uses channel 0,
// bike power channel 1. The stick stays open until the last hold is gone.
TEST_F(AntPlusDevicesTest, TwoDevicesShareOneStickAndOneStopSilencesNoOther)
{
    CkymAntPlusHRDevice hr;
    CkymAntPlusBikePowerDevice power;
    ASSERT_EQ(0, hr.PreStartSetup(nullptr));
    ASSERT_EQ(0, power.PreStartSetup(nullptr));
    EXPECT_EQ(m_stick.GetOpenCount(), 1) << "the second device shares the open stick";
    EXPECT_EQ(CAntPlusSession::Instance().GetHolds(), 2);
    ASSERT_TRUE(m_stick.GetChannel(0).open && m_stick.GetChannel(1).open);

    // Between sweeps the heart-rate channel opens again: the power channel goes on.
    EXPECT_EQ(0, hr.RestartSweep(0));
    // A restart closes and opens only the device's own channel; opening the stick anew would raise
    // this count and cut off the other device.
    EXPECT_EQ(m_stick.GetOpenCount(), 1);
    ASSERT_TRUE(m_stick.InjectPage(1, {0x10, 0x01, 0xFF, 88, 0x00, 0x00, 0xC8, 0x00}));
    ASSERT_TRUE(WaitFor([&] { return power.GetPower() == 200.0f; }));

    EXPECT_EQ(0, hr.Stop());
    EXPECT_TRUE(m_stick.IsOpen());
    EXPECT_FALSE(m_stick.GetChannel(0).open);
    // 0x00FA = 250 W differs from the 200 W already held, so the wait can only end through a page
    // received after the other device stopped.
    ASSERT_TRUE(m_stick.InjectPage(1, {0x10, 0x02, 0xFF, 91, 0x00, 0x00, 0xFA, 0x00}));
    ASSERT_TRUE(WaitFor([&] { return power.GetPower() == 250.0f; })) << "still receiving after the other's stop";
    EXPECT_EQ(power.GetCadence(), 91.0f);
    EXPECT_EQ(0, power.Stop());
    EXPECT_FALSE(m_stick.IsOpen());
    EXPECT_EQ(CAntPlusSession::Instance().GetHolds(), 0);
}

TEST_F(AntPlusDevicesTest, WithoutAKeyThereIsNoAntPlusDevice)
{
    m_host.has_key = false;
    CkymAntPlusHRDevice hr;
    // 7 stands for the missing key, apart from the 17 of a stick that cannot be reached.
    EXPECT_EQ(7, hr.PreStartSetup(nullptr));
    EXPECT_EQ(m_stick.GetOpenCount(), 0) << "the stick is not even opened";
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_TRUE(m_ui.messages[0].Contains(wxS("no ANT+ network key"))) << m_ui.messages[0];

    // The acquisition module offers no enabled sensor without the key, and all three with it.
    CAcquisitionModule module;
    // Bits 0, 1 and 10, the sensor numbers behind the device indices 10000, 10001 and 10010.
    const int allThree = (1 << 0) | (1 << 1) | (1 << 10);
    module.RemoveInternalDevices(allThree);
    EXPECT_TRUE(module.GetDevices().empty());
    m_host.has_key = true;
    // The key is asked for again in this call, so the same module now lists the sensors it left
    // out before. They come in the order of their bits.
    module.RemoveInternalDevices(allThree);
    ASSERT_EQ(module.GetDevices().size(), 3u);
    EXPECT_EQ(module.GetDevices()[0]->GetDeviceName(), wxS("ANT+HR"));
    EXPECT_EQ(module.GetDevices()[1]->GetDeviceName(), wxS("ANT+ Bike Power"));
    EXPECT_EQ(module.GetDevices()[2]->GetDeviceName(), wxS("ANT+ Muscle Oxygen"));
    // The mask replaces the list rather than adding to it: three devices become the one selected.
    module.RemoveInternalDevices(1 << 10);
    ASSERT_EQ(module.GetDevices().size(), 1u);
    EXPECT_EQ(module.GetDevices()[0]->GetDeviceIndex(), 10010);
}

TEST_F(AntPlusDevicesTest, AFailedConnectionIsReportedAndRecordsNothing)
{
    // The key is there, so the start gets as far as looking for the stick and fails only then.
    m_stick.Sticks()[0].attached = false;
    CkymAntPlusHRDevice hr;
    CkymAntPlusMuscleOxygenDevice moxy;
    SetUpRecording(hr, 0x1);
    EXPECT_EQ(17, hr.PreStartSetup(nullptr));
    EXPECT_EQ(17, moxy.PreStartSetup(nullptr));
    ASSERT_EQ(m_ui.messages.size(), 2u);
    EXPECT_EQ(m_ui.messages[0], wxS("Unable to connect to Ant+ HeartRate Device. Please check Connections."));
    EXPECT_EQ(m_ui.messages[1], wxS("Unable to connect to Ant+ Muscle Oxygen Device. Please check Connections."));
    // A start that fails gives back its hold itself. Otherwise a later device could not close the
    // stick by its own stop.
    EXPECT_EQ(CAntPlusSession::Instance().GetHolds(), 0);
    EXPECT_EQ(0, hr.Stop()) << "nothing to stop";
    EXPECT_EQ(17, hr.RestartSweep(0)) << "a sweep's restart fails as the start did";

}

// Between sweeps each device opens its channel again; when the stick does not
// take the open, the restart fails (the channel receives nothing), and a later
// restart the stick takes opens it again.
TEST_F(AntPlusDevicesTest, ARestartWhoseChannelDoesNotOpenFails)
{
    const struct
    {
        const char* name;
        // A factory, so that each case begins with a fresh device, which is destroyed before the
        // next case starts.
        std::function<std::unique_ptr<CkymAntPlusDevice>()> make;
        uint8_t channel;
    } cases[] = {
        {"heart rate", [] { return std::make_unique<CkymAntPlusHRDevice>(); }, 0},
        {"bike power", [] { return std::make_unique<CkymAntPlusBikePowerDevice>(); }, 1},
        {"muscle oxygen", [] { return std::make_unique<CkymAntPlusMuscleOxygenDevice>(); }, 2},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<CkymAntPlusDevice> device = c.make();
        ASSERT_EQ(0, device->PreStartSetup(nullptr)) << c.name;
        ASSERT_TRUE(m_stick.GetChannel(c.channel).open) << c.name;
        // Switched on only after a good start, so that the restart alone meets the failure.
        m_stick.SetWritesFail(true);
        EXPECT_EQ(17, device->RestartSweep(0)) << c.name;
        m_stick.SetWritesFail(false);
        // The channel must really be closed, not left open from before, or the failure code would
        // contradict what the stick does.
        EXPECT_FALSE(m_stick.GetChannel(c.channel).open) << c.name;
        EXPECT_EQ(0, device->RestartSweep(0)) << c.name;
        EXPECT_TRUE(m_stick.GetChannel(c.channel).open) << c.name;
        // One stop brings the holds back to 0, so neither the failed restart nor the repeated one
        // took or dropped a hold.
        EXPECT_EQ(0, device->Stop()) << c.name;
        EXPECT_EQ(CAntPlusSession::Instance().GetHolds(), 0) << c.name;
    }
}

TEST_F(AntPlusTwoSticksTest, TheStickOneNumberUpIsTakenAndThePortStays)
{
    CkymAntPlusHRDevice hr;
    ASSERT_EQ(hr.GetUsbPort(), 0);
    ASSERT_EQ(0, hr.PreStartSetup(nullptr));
    EXPECT_TRUE(m_stick.IsOpen());
    // The session knows where the stick was found, while the device keeps the port the user chose.
    // The next start therefore searches from the chosen port again.
    EXPECT_EQ(CAntPlusSession::Instance().GetOpenPort(), 1);
    EXPECT_EQ(hr.GetUsbPort(), 0);
    // Starts at -1 so that a call that writes nothing cannot pass for port 0.
    int code = -1;
    hr.GetAnalogChannels()[0].GetModeHardwareCode(code);
    EXPECT_EQ(code, 0) << "the port as the mode's hardware code";
    EXPECT_EQ(0, hr.Stop());

    // A stick two numbers up is not found.
    hr.SetUsbPort(3);
    EXPECT_EQ(17, hr.PreStartSetup(nullptr));
}

TEST_F(AntPlusDevicesTest, AStopTheStickDoesNotTakeIsAFailure)
{
    CkymAntPlusHRDevice hr;
    ASSERT_EQ(0, hr.PreStartSetup(nullptr));
    // The channel is open by now, so it is the commands of the stop that the stick refuses.
    m_stick.SetWritesFail(true);
    EXPECT_EQ(17, hr.Stop());
    // If the error kept the hold, the count would never reach 0 again and the stick would stay
    // open for the rest of the run.
    EXPECT_EQ(CAntPlusSession::Instance().GetHolds(), 0) << "the stick is let go all the same";
    EXPECT_FALSE(m_library.IsOpen());
    m_stick.SetWritesFail(false);
}

TEST_F(AntPlusDevicesTest, TheSetUpChangesPortAndSwitchOnlyWhenConfirmed)
{
    CAcquisitionModule module;
    m_host.answer_port = 2;
    m_host.answer_enabled = true;
    bool enabled = false;
    // The sensor number picks the device, and port and switch come back from the host's answer. A
    // cancelled dialog also returns 0; only a number without a sensor is an error.
    EXPECT_EQ(0, module.SetupExternalDevice(0, enabled));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(m_host.shown_label, wxS("Ant+ Heart Rate Monitor"));
    m_host.confirm = false;
    EXPECT_EQ(0, module.SetupExternalDevice(10, enabled));
    // Still true from the first call. The host's answer was dropped, and the module did not write
    // a value of its own.
    EXPECT_TRUE(enabled) << "cancelled";
    EXPECT_EQ(m_host.shown_label, wxS("Ant+ Muscle Oxygen Monitor"));
    EXPECT_EQ(11, module.SetupExternalDevice(3, enabled)) << "not an ANT+ device";
    module.RemoveInternalDevices(1);
    ASSERT_EQ(module.GetDevices().size(), 1u);
    // The cast holds because the mask selected only the heart-rate sensor. Port 2 shows that the
    // confirmed set-up reached the device that is then listed.
    EXPECT_EQ(static_cast<CkymAntPlusDevice*>(module.GetDevices()[0])->GetUsbPort(), 2);
}

TEST(AntPlusNetworkKeyTest, KeysAreReadAsSixteenHexDigitsAndKeptInTheirFile)
{
    struct Case
    {
        const char* text;
        bool valid;
    };
    // Spaces, colons and dashes may stand between pairs of digits and spaces around the whole, but
    // not inside a pair: "0 123..." is refused although it has sixteen digits. Fifteen or eighteen
    // digits and a letter beyond F are refused too.
    const Case cases[] = {
        {"0123456789ABCDEF", true},  {"01 23 45 67 89 ab cd ef", true}, {"01:23:45:67:89:AB:CD:EF", true},
        {" 01-23-45-67-89-AB-CD-EF ", true}, {"0123456789ABCDE", false}, {"0123456789ABCDEF00", false},
        {"0123456789ABCDEG", false}, {"0 123456789ABCDEF", false}, {"", false},
    };
    for (const Case& c : cases)
    {
        // Filled with nines, so that a parse that reports success without writing the key is
        // caught.
        AntNetworkKey key{9, 9, 9, 9, 9, 9, 9, 9};
        wxString error;
        EXPECT_EQ(ParseAntNetworkKey(wxString::FromUTF8(c.text), key, error), c.valid) << c.text;
        if (c.valid)
            EXPECT_EQ(key, (AntNetworkKey{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF})) << c.text;
        else
            EXPECT_FALSE(error.empty()) << c.text;
    }

    // The call creates a file to reserve a unique name. The file has to go before a folder can
    // take that name.
    const wxString folder = wxFileName::CreateTempFileName(wxS("antkey"));
    wxRemoveFile(folder);
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    AntNetworkKey key{};
    EXPECT_FALSE(LoadAntNetworkKey(folder, key));
    EXPECT_EQ(0, SaveAntNetworkKey(folder, wxS("0123456789abcdef")));
    ASSERT_TRUE(LoadAntNetworkKey(folder, key));
    // Saved in lower case without gaps, shown in upper case as spaced pairs: the form typed in is
    // not kept, only the eight bytes.
    EXPECT_EQ(FormatAntNetworkKey(key), wxS("01 23 45 67 89 AB CD EF"));
    const wxString path = folder + wxS("/") + ANT_NETWORK_KEY_FILE;
    wxStructStat stat{};
    ASSERT_EQ(wxStat(path, &stat), 0);
    // The mask drops the file type bits and keeps the permissions; 0600 is reading and writing for
    // the owner and nothing for others.
    EXPECT_EQ(stat.st_mode & 0777, 0600u) << "readable by the user only";
    EXPECT_EQ(15, SaveAntNetworkKey(folder, wxS("not a key")));
    EXPECT_TRUE(LoadAntNetworkKey(folder, key)) << "a refused key leaves the stored one";
    // An empty text removes the stored key and counts as success, although ParseAntNetworkKey
    // refuses it: this is how a user takes the key out.
    EXPECT_EQ(0, SaveAntNetworkKey(folder, wxString()));
    EXPECT_FALSE(LoadAntNetworkKey(folder, key));
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}
} // namespace AntPlusDevicesTestFile
