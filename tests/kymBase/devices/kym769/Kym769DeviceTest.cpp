// The KYM769 family driver against its simulated recorder: the rate words, the
// models' tables, the golden requests of identification, set-up, start and
// stop, the 64-byte output blocks byte by byte, the block store, triggers,
// the digital outputs and sync line, the faults (a rate of 0, the extra
// oversampling of slow rates against the read buffer, reads bounded by the
// buffer, a read after the run flag clears) and a recording through discovery
// checked against the words the recorder sent.
#include "acquisition/AcquisitionModule.h"
#include "channels/DacChannelSettings.h"
#include "devices/kym769/Kym769Device.h"
#include "devices/kym769/TenVoltOutputCodes.h"
#include "platform/usb/SimulatedKym769Recorder.h"

#include "support/RecorderDriverFixture.h"

#include <gtest/gtest.h>

#include <numeric>
#include <set>

namespace Kym769DeviceTestFile
{

namespace {

// Volts of an input word, from the calibration points +10 V at 805306368 and
// -10 V at 268435456.
double InputVolts(uint32_t raw)
{
    return (static_cast<double>(raw) - 268435456.0) * 20.0 / (805306368.0 - 268435456.0) - 10.0;
}

uint32_t Word32(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint32_t>(bytes.at(at)) | (static_cast<uint32_t>(bytes.at(at + 1)) << 8) |
           (static_cast<uint32_t>(bytes.at(at + 2)) << 16) | (static_cast<uint32_t>(bytes.at(at + 3)) << 24);
}

// Gives a test the rate a set-up works with, as a slow recording of several
// recorders would leave it.
class CRateKym769 : public CKym769Device
{
public:
    using CKym769Device::CKym769Device;
    void ForceRate(float rate, int oversampling)
    {
        m_rate = rate;
        m_oversampling = oversampling;
    }
};

class Kym769DeviceTest : public CRecorderDriverTest
{
protected:
    void SetUp() override { Plug("kym769:serial=2022B01N0042F3,clock=manual"); }
    CSimulatedKym769Recorder& Recorder() { return RecorderAt<CSimulatedKym769Recorder>(0); }

    void Setup(CDevice& device, double speed, uint64_t inputs, uint32_t outputs, int framesPerRead = 4096)
    {
        device.SetFirstDevice(true);
        device.SetLastDevice(true);
        ASSERT_EQ(0, device.GetDeviceAcquisitionSettings(m_settings));
        m_settings.SetAnalogChannelBits(inputs);
        m_settings.SetOutputChannelBits(outputs);
        m_settings.SetSpeed(speed);
        ASSERT_EQ(0, device.DeviceSetup(m_settings, framesPerRead, 1));
    }
};

} // namespace

TEST(Kym769WordsTest, RateWordsOfConversionRates)
{
    const struct
    {
        int c;
        uint16_t divisor, reload, rateCode;
        int extra;
    } cases[] = {
        {5, 20000, 39999, 120, 1}, // below 10
        {10, 10000, 999, 40, 20},  // 19999 / 20: the recorder converts at 200 per second
        {20, 5000, 999, 40, 10},   {50, 2000, 999, 40, 4},  {100, 1000, 1999, 40, 1}, {200, 500, 999, 40, 1},
        {300, 333, 665, 8, 1},     {500, 200, 399, 32, 1},  {1000, 100, 199, 24, 1},  {2000, 50, 99, 16, 1},
        {5000, 20, 39, 8, 1},
    };
    for (const auto& c : cases)
    {
        CKym769Device::RateWords w;
        ASSERT_TRUE(CKym769Device::ComputeRateWords(c.c, w)) << c.c;
        EXPECT_EQ(c.divisor, w.divisor) << c.c;
        EXPECT_EQ(c.reload, w.reload) << c.c;
        EXPECT_EQ(c.rateCode, w.rateCode) << c.c;
        EXPECT_EQ(c.extra, w.extraOversampling) << c.c;
    }
    CKym769Device::RateWords w;
    EXPECT_FALSE(CKym769Device::ComputeRateWords(0, w));
    EXPECT_FALSE(CKym769Device::ComputeRateWords(-5, w));
    EXPECT_FALSE(CKym769Device::ComputeRateWords(100001, w)); // a divisor of 0
    ASSERT_TRUE(CKym769Device::ComputeRateWords(100000, w));
    EXPECT_EQ(1, w.divisor);
    EXPECT_EQ(1, w.reload);
}

TEST(Kym769WordsTest, LevelAndStepCodesStayInsideTheirFields)
{
    const struct
    {
        float volts;
        uint16_t level;
    } levels[] = {
        {0.0f, 32767}, {10.0f, 65535}, {-10.0f, 0}, {5.0f, 49151}, {-5.0f, 16383},
        // Beyond a rail: that rail, never the opposite one.
        {10.5f, 65535}, {25.0f, 65535}, {-12.0f, 0}, {-1000.0f, 0},
    };
    for (const auto& l : levels)
        EXPECT_EQ(l.level, CTenVoltOutputCodes::Level(l.volts)) << l.volts;
    EXPECT_EQ(838848, CTenVoltOutputCodes::Step(1.0f)); // 256 x 65535 / 20
    EXPECT_EQ(-838848, CTenVoltOutputCodes::Step(-1.0f));
    EXPECT_EQ(0x7FFFFF, CTenVoltOutputCodes::Step(20.0f)); // more than 24 bits hold
    EXPECT_EQ(65535, CTenVoltOutputCodes::Count(70000.0));
    EXPECT_EQ(0, CTenVoltOutputCodes::Count(-3.0));
}

TEST(Kym769TablesTest, ModelsAndTheirChannels)
{
    const struct
    {
        int model;
        const char* name;
        size_t channels;
        int modes;
    } cases[] = {
        {7, "KYM769", 4, 1},           {8, "KYM761", 8, 1},          {9, "KYM738", 16, 1},
        {202, "Quorbel9_59M", 4, 1},   {203, "Quorbel1_59M", 8, 1},  {204, "Quorbel38_59M", 16, 1},
        {206, "HALVEK 9366", 4, 7},
    };
    for (const auto& c : cases)
    {
        CKym769Device device(-1, c.model);
        EXPECT_EQ(c.model, device.GetModel());
        EXPECT_EQ(wxString::FromUTF8(c.name), device.GetDeviceName());
        ASSERT_EQ(c.channels, device.GetAnalogChannels().size()) << c.model;
        EXPECT_EQ(c.channels, device.GetOutputChannels().size()) << c.model;
        EXPECT_TRUE(device.GetDigitalInputChannels().empty());
        int modes = 0;
        device.GetAnalogChannel(0)->GetModeCount(modes);
        EXPECT_EQ(c.modes, modes) << c.model;
        EXPECT_EQ(5000.0f, device.GetMaxRate());
        // -10 V at 268435456, 0 V at 536870912, +10 V at 805306368.
        const CAnalogInChannel& input = device.GetAnalogChannels().back();
        EXPECT_NEAR(-10.0, input.RawToUnits(268435456u), 1e-4);
        EXPECT_NEAR(0.0, input.RawToUnits(536870912u), 1e-4);
        EXPECT_NEAR(10.0, input.RawToUnits(805306368u), 1e-4);
        EXPECT_NEAR(0.0, device.GetOutputChannels().front().RawToUnits(32767u), 1e-3);
        EXPECT_NEAR(10.0, device.GetOutputChannels().front().RawToUnits(65535u), 1e-3);
        const DacOutputCapabilities& cap = device.GetOutputChannels().front().GetOutputCapabilities();
        EXPECT_EQ(-10.0f, cap.minAmplitude);
        EXPECT_EQ(10.0f, cap.maxAmplitude);
        EXPECT_EQ(0.00004f, cap.timeBase);
        EXPECT_EQ(0x6D7Fu, cap.flags);
        EXPECT_EQ(127, cap.offeredModes);
    }
    // The gain modes of the HALVEK 9366, in order, with their hardware codes.
    CKym769Device halvek(-1, 206);
    CAnalogInChannel* input = halvek.GetAnalogChannel(0);
    const struct
    {
        const char* name;
        int code;
    } gains[] = {{"Gain x1", 0x60},    {"Gain x10", 0xA0},  {"Gain x100", 0xE0}, {"Gain x1000", 0xC0},
                 {"Bit2 x100", 0xE2}, {"Bit3 x100", 0xE4}, {"Bit4 x100", 0xE8}};
    EXPECT_EQ(0, input->GetMode());
    for (int i = 0; i < 7; ++i)
    {
        ASSERT_EQ(0, input->SetMode(i));
        EXPECT_EQ(wxString::FromUTF8(gains[i].name), input->GetModeName());
        int code = 0;
        input->GetModeHardwareCode(code);
        EXPECT_EQ(gains[i].code, code);
    }
    CKym769Device other(-1, 17);
    EXPECT_EQ(-1, other.GetModel());
    EXPECT_TRUE(other.GetAnalogChannels().empty());
}

TEST_F(Kym769DeviceTest, IdentificationRequestsAndBlocks)
{
    CKym769Device device(0);
    EXPECT_EQ(7, device.GetModel());
    EXPECT_EQ(wxS("KYM769"), device.GetDeviceName());
    EXPECT_EQ(wxS("2022B01N0042F"), device.GetSerial()); // 13 characters
    EXPECT_EQ(0, device.GetFirmwareVersion());
    EXPECT_EQ(0x000F, device.GetAvailabilityMask());
    EXPECT_EQ(0x0Fu, device.GetAnalogMask());
    EXPECT_EQ(0x0Fu, device.GetOutputMask());
    EXPECT_TRUE(device.GetInputModeFlag());
    EXPECT_FALSE(device.GetUsb().IsOpen());
    ExpectRequests(Recorder().GetRequestLog(), {
                                                   {7, 0, 0, 8},  // Stop: digital outputs off,
                                                   {10, 0, 0, 8}, // sampling off,
                                                   {3, 0, 0, 8},  // every output off,
                                                   {13, 0, 0, 8}, // sync line released
                                                   {12, 0, 0, 8},
                                                   {0, 0x0BF0, 0, 64},
                                                   {1, 0x0BF0, 0, 8},
                                                   {12, 0x0BF0, 0, 8},
                                               });
    // One live block per output, with the channel code.
    const auto writes = Recorder().GetBulkWrites();
    ASSERT_EQ(4u, writes.size());
    for (size_t i = 0; i < 4; ++i)
    {
        ASSERT_EQ(64u, writes[i].size());
        EXPECT_EQ(16 + i, writes[i][0]);
        EXPECT_EQ(0x2E, writes[i][1]);
        EXPECT_EQ(0x29, writes[i][41]);
        EXPECT_EQ(248, writes[i][45]); // 0 - (4 inputs + 4 outputs)
        EXPECT_EQ(255 - i, writes[i][43]);
        EXPECT_EQ(255 - 4 - i, writes[i][44]);
    }

    // A recorder missing channels: the masks follow what it reports.
    Plug("kym769:model=9,clock=manual");
    Recorder().SetAvailability(0x00FF);
    Recorder().SetSyncLine(1);
    CKym769Device partial(0);
    EXPECT_EQ(9, partial.GetModel());
    EXPECT_EQ(wxS("KYM738"), partial.GetDeviceName());
    EXPECT_EQ(0xFFu, partial.GetAnalogMask());
    EXPECT_FALSE(partial.GetInputModeFlag()); // request 12 answered 1

    // Another family at the index: 7 and "None"; a silent recorder: 13.
    Plug("kym366:clock=manual");
    CKym769Device other(0);
    EXPECT_EQ(-1, other.GetModel());
    EXPECT_EQ(wxS("None"), other.GetDeviceName());
    EXPECT_EQ(7, other.InitializeDevice());
    Plug("kym769:model=206,clock=manual");
    Recorder().FailNextRequests(1, 0);
    CKym769Device silent(0);
    EXPECT_EQ(-1, silent.GetModel());
    EXPECT_FALSE(silent.GetUsb().IsOpen());
    Recorder().FailNextRequests(1, 0);
    EXPECT_EQ(13, silent.InitializeDevice());
    EXPECT_EQ(0, silent.InitializeDevice());
    EXPECT_EQ(206, silent.GetModel());
}

TEST_F(Kym769DeviceTest, SetUpParksEveryOutputAndStartsTheTimer)
{
    CKym769Device device(0);
    // Inputs 1 and 3 (bits 0 and 2), output 2 recorded (bit 1); 1000 per second.
    Setup(device, 1000, 0x5, 0x2);
    ASSERT_EQ(1, device.GetOversampling());
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    EXPECT_EQ(0xFFF8, device.GetChannelOffMask());
    EXPECT_EQ(100, device.GetTimerDivisor());
    EXPECT_EQ(199, device.GetTimerReload());
    EXPECT_EQ(24, device.GetRateCode());
    EXPECT_EQ(3 * 4 * 1000, device.GetBytesPerSecond());
    ExpectRequests(Recorder().GetRequestLog(), {{11, 0, 3, 8}, {9, 199, 0xFFF8, 8}});
    const auto writes = Recorder().GetBulkWrites();
    ASSERT_EQ(4u, writes.size()); // every parked block differs from the live one

    // The parked block of output 3 (index 2), byte by byte.
    const std::vector<uint8_t> parked = Recorder().GetOutputBlock(2);
    ASSERT_EQ(64u, parked.size());
    EXPECT_EQ(18, parked[0]);
    EXPECT_EQ(0x2E, parked[1]);
    EXPECT_EQ(0, parked[3]); // type Off, nothing else
    EXPECT_EQ(std::vector<uint8_t>({2, 0, 2, 0}), std::vector<uint8_t>(parked.begin() + 5, parked.begin() + 9));
    EXPECT_EQ(std::vector<uint8_t>({2, 0}), std::vector<uint8_t>(parked.begin() + 13, parked.begin() + 15));
    for (size_t at : {15u, 18u, 26u, 28u, 30u})
    {
        EXPECT_EQ(0xFF, parked[at]) << at;
        EXPECT_EQ(0x7F, parked[at + 1]) << at;
    }
    EXPECT_EQ(std::vector<uint8_t>({0, 0, 0}), std::vector<uint8_t>(parked.begin() + 20, parked.begin() + 23));
    EXPECT_EQ(std::vector<uint8_t>({1, 0, 1, 0}), std::vector<uint8_t>(parked.begin() + 32, parked.begin() + 36));
    EXPECT_EQ(100, parked[39]); // timer divisor
    EXPECT_EQ(0, parked[40]);
    EXPECT_EQ(24, parked[42]);
    EXPECT_EQ(254, parked[43]); // one enabled input below it
    EXPECT_EQ(0, parked[44]);
    EXPECT_EQ(253, parked[45]); // 0 - 3
    EXPECT_EQ(253, Recorder().GetOutputBlock(1)[44]); // 255 - 2 inputs
    EXPECT_EQ(255, Recorder().GetOutputBlock(0)[43]);
    EXPECT_TRUE(std::all_of(parked.begin() + 46, parked.end(), [](uint8_t b) { return b == 0; }));

    // The same set-up again: the store keeps the parked blocks off the bus.
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    EXPECT_EQ(4u, Recorder().GetBulkWrites().size());

    // Start without outputs: no block, request 5 with none of them.
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.StartDevice(0));
    ExpectRequests(Recorder().GetRequestLog(), {{5, 1, 0xFFFF, 8}});
    EXPECT_TRUE(Recorder().GetBulkWrites().empty()); // the log of blocks was cleared with the requests

    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.StopSweep());
    EXPECT_FALSE(Recorder().IsSampling());
    EXPECT_EQ(0, device.RestartSweep(0));
    EXPECT_TRUE(Recorder().IsSampling());
    EXPECT_EQ(0, device.Stop());
    ExpectRequests(Recorder().GetRequestLog(), {{10, 0, 0, 8},
                                                {3, 0, 0, 8},
                                                {9, 199, 0xFFF8, 8},
                                                {7, 0, 0, 8},
                                                {10, 0, 0, 8},
                                                {3, 0, 0, 8},
                                                {13, 0, 0, 8},
                                                {12, 0, 0, 8}});
    EXPECT_FALSE(Recorder().IsStreaming());
    EXPECT_EQ(0u, device.GetReadBufferBytes());
}

TEST_F(Kym769DeviceTest, LiveBlocksFireAndStopOutputs)
{
    CKym769Device device(0);
    Setup(device, 1000, 0x1, 0);
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    // A train on output 1: 2 pulses of 1 ms, 4 ms apart, 2.5 V from -1 V holding.
    CDacChannelSettings& s = device.GetOutputChannels()[0].GetSettings();
    s.m_mode = CDacChannelSettings::MODE_TRAIN;
    s.m_amplitude = 2.5f;
    s.m_holding_level = -1.0f;
    s.m_pulse_width = 0.001f;
    s.m_off_time = 0.003f;
    s.m_pulse_count = 2;
    s.m_train_count = 3;
    s.m_delay = 0.0005f;
    s.m_bipolar = true;
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.StartDacs(1, true, false));
    ExpectRequests(Recorder().GetRequestLog(), {{5, 1, 0xFFFE, 8}});
    ASSERT_EQ(1u, Recorder().GetBulkWrites().size());
    const std::vector<uint8_t> b = Recorder().GetOutputBlock(0);
    // u = 0.00004 s x 0.25 = 10 us; width 1 ms x 0.5 / u = 50, time off 150,
    // delay 50; levels (x + 10) x 65535 / 20.
    EXPECT_EQ(16, b[0]);
    EXPECT_EQ(0x08 | 0x02, b[3]);
    EXPECT_EQ(1, b[4]);
    EXPECT_EQ(50, b[5] | (b[6] << 8));
    EXPECT_EQ(150, b[7] | (b[8] << 8));
    EXPECT_EQ(40959, b[18] | (b[19] << 8)); // 2.5 V: 12.5 x 65535 / 20 = 40959.375
    EXPECT_EQ(29490, b[28] | (b[29] << 8)); // -1 V: 9 x 65535 / 20 = 29490.75
    EXPECT_EQ(29490, b[30] | (b[31] << 8));
    EXPECT_EQ(2, b[32] | (b[33] << 8)); // pulses per train
    EXPECT_EQ(3, b[34] | (b[35] << 8)); // trains
    EXPECT_EQ(50, b[36] | (b[37] << 8));

    // Fired again unchanged: only request 5.
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.StartDacs(1, true, false));
    EXPECT_TRUE(Recorder().GetBulkWrites().empty());
    ExpectRequests(Recorder().GetRequestLog(), {{5, 1, 0xFFFE, 8}});

    // An amplitude beyond the output's range is held to +10 V by the device
    // layer, never wrapped to the opposite rail.
    s = device.GetOutputChannels()[0].GetSettings();
    device.GetOutputChannels()[0].GetSettings().m_amplitude = 14.0f;
    ASSERT_EQ(0, device.StartDacs(1, true, false));
    const std::vector<uint8_t> high = Recorder().GetOutputBlock(0);
    EXPECT_EQ(65535, high[18] | (high[19] << 8));

    // A failed bulk write: 31, and the block is sent again next time.
    device.GetOutputChannels()[0].GetSettings().m_amplitude = 1.0f;
    Recorder().FailNextBulkWrites(1);
    EXPECT_EQ(31, device.SendDacParameters(0, true, false));
    const size_t afterFailure = Recorder().GetBulkWrites().size();
    EXPECT_EQ(0, device.SendDacParameters(0, true, false));
    EXPECT_EQ(afterFailure + 1, Recorder().GetBulkWrites().size());
    EXPECT_EQ(43, device.SendDacParameters(4, true, false));
    EXPECT_EQ(43, device.SendDacParameters(-1, true, false));

    // Stopping outputs 1 and 3: the complement in value and index.
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.StopDacs(0x5));
    EXPECT_EQ(1, device.StopOutputs());
    ExpectRequests(Recorder().GetRequestLog(), {{3, 0xFFFA, 0xFFFA, 8}, {10, 0, 0, 8}});
    Recorder().FailNextRequests(1, 10);
    EXPECT_EQ(0, device.StopOutputs());

    // The output command: a step of output 1 refires it; digital bits set and kept.
    Recorder().ClearRequestLog();
    CSequenceMessage::Command command;
    command.parameters[0] = 1; // restart with unchanged values
    command.outputValue = 0x1A5;
    command.keptBits = -1;
    EXPECT_EQ(0, device.ChangeOutputCommand(command));
    EXPECT_EQ(0xA5, Recorder().GetDigitalOutputs());
    EXPECT_EQ(1, CountRequests(Recorder().GetRequestLog(), {5, 1, 0xFFFE, 8}));
    EXPECT_EQ(1, CountRequests(Recorder().GetRequestLog(), {7, 0xA5, 0, 8}));

    // The sync line: driven high and read back.
    Recorder().SetSyncLine(1);
    Recorder().ClearRequestLog();
    EXPECT_TRUE(device.ProbeSync(1, 1, 0));
    EXPECT_TRUE(device.ProbeSync(0, 0, 1));
    ExpectRequests(Recorder().GetRequestLog(), {{13, 3, 0, 8}, {12, 3, 0, 8}, {12, 0, 0, 8}});

    EXPECT_EQ(0, device.Stop());
    device.GetUsb().CloseUsbDev();
    EXPECT_EQ(8, device.SetDigitalOutputs(1));
    EXPECT_EQ(0, device.StopOutputs());
}

TEST_F(Kym769DeviceTest, ARateOfZeroIsRefusedBeforeAnyRequest)
{
    CRateKym769 device(0);
    Setup(device, 1000, 0x1, 0);
    device.ForceRate(0.0f, 1);
    Recorder().ClearRequestLog();
    const size_t blocks = Recorder().GetBulkWrites().size();
    EXPECT_EQ(1, device.PreStartSetup(nullptr));
    EXPECT_TRUE(Recorder().GetRequestLog().empty());
    EXPECT_EQ(blocks, Recorder().GetBulkWrites().size());
    EXPECT_FALSE(Recorder().IsSampling());
}

TEST_F(Kym769DeviceTest, SlowRatesOversampleWithinTheReadBuffer)
{
    CRateKym769 device(0);
    Setup(device, 1000, 0x3, 0, 50); // a buffer for 50 frames of 2 words
    device.ForceRate(10.0f, 1);
    // Constant inputs (+2.5 V and -7.5 V, a little noise of the low bits) so that
    // the anti-aliasing filter, once settled, passes the mean of the sub-frames.
    Recorder().SetAnalogSource([](int channel, uint64_t i) {
        return static_cast<uint32_t>((channel == 0 ? 603979776u : 335544320u) + 2 * (i % 7));
    });
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    EXPECT_EQ(20, device.GetOversampling());
    EXPECT_EQ(999, Recorder().GetTimerReload());
    EXPECT_EQ(10 * 2 * 4, device.GetBytesPerSecond()); // counted with 10
    EXPECT_EQ(20 * 2 * 4, device.GetReadFrameBytes());
    EXPECT_GE(device.GetReadBufferBytes(), 50u * 20 * 2 * 4);
    ASSERT_EQ(0, device.StartDevice(0));

    // 200 frames wait (200 x 20 sub-frames at 200 per second = 20 s); the
    // values would hold them all, the buffer 50: 50 are taken at a time.
    Deliver(device, 20000000, 200 * 160);
    std::atomic<bool> run{true};
    std::vector<float> values(2 * 200);
    int frames = 200;
    ASSERT_EQ(0, device.ReadData(values.data(), static_cast<int>(values.size()), frames, nullptr, &run));
    ASSERT_EQ(50, frames);
    EXPECT_NEAR(2.5, InputVolts(603979776u), 1e-9);
    EXPECT_NEAR(-7.5, InputVolts(335544320u), 1e-9);
    for (int f = 10; f < 50; ++f)
        for (int ch = 0; ch < 2; ++ch)
        {
            double sum = 0;
            for (int s = 0; s < 20; ++s)
                sum += InputVolts(Word32(Recorder().GetSubFrame(static_cast<uint64_t>(f * 20 + s)), 4 * ch));
            ASSERT_NEAR(sum / 20.0, values[static_cast<size_t>(2 * f + ch)], 1e-4) << f << " " << ch;
        }

    // The value capacity bounds a read as well: room for 3 frames.
    frames = 100;
    ASSERT_EQ(0, device.ReadData(values.data(), 7, frames, nullptr, &run));
    EXPECT_EQ(3, frames);
    EXPECT_EQ(0, device.Stop());
}

TEST_F(Kym769DeviceTest, TriggersAndAReadAfterTheRunFlagClears)
{
    CKym769Device device(0);
    Setup(device, 2000, 0x1, 0);
    ASSERT_EQ(1, device.GetOversampling());
    Recorder().SetTriggerSubFrames({3, 5});
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    ASSERT_EQ(0, device.StartDevice(0));
    Deliver(device, 5000, 10 * 4); // 10 sub-frames at 2000 per second

    std::atomic<bool> run{true};
    std::vector<float> values(10);
    int frames = 10;
    CDeviceMark mark;
    ASSERT_EQ(0, device.ReadData(values.data(), 10, frames, &mark, &run));
    ASSERT_EQ(10, frames);
    EXPECT_EQ(3, mark.GetPosition());
    EXPECT_EQ(wxS("Trigger"), mark.GetText());

    // The run flag is cleared while fewer frames wait than wanted: nothing is
    // delivered, and certainly not the frames already taken once more.
    run = false;
    frames = 5;
    const int result = device.ReadData(values.data(), 10, frames, nullptr, &run);
    EXPECT_NE(0, result);
    EXPECT_EQ(0, frames);
    // What did arrive is delivered whole, once.
    Recorder().AdvanceClock(1000); // 2 more sub-frames
    ASSERT_TRUE(WaitUntil([&] { return device.GetUsb().GetBytesAvailable() >= 8; }));
    frames = 5;
    ASSERT_EQ(0, device.ReadData(values.data(), 10, frames, nullptr, &run));
    EXPECT_EQ(2, frames);
    EXPECT_NEAR(InputVolts(Word32(Recorder().GetSubFrame(10), 0)), values[0], 2e-5);
    EXPECT_EQ(0, device.Stop());
}

TEST_F(Kym769DeviceTest, RecordingThroughDiscoveryMatchesTheSentWords)
{
    Plug("kym769:model=8,serial=2022B01N0043F3,clock=manual");
    CAcquisitionModule module;
    ASSERT_EQ(0, module.FindDevices(0));
    ASSERT_EQ(1, module.GetDeviceCount());
    EXPECT_EQ(8, module.GetPrimaryModel());
    EXPECT_EQ(wxS("KYM761"), module.GetPrimaryDevice()->GetDeviceName());
    CAcquisitionSettings settings;
    ASSERT_EQ(0, module.GetDeviceAcquisitionSettings(settings));
    settings.SetSpeed(2000);
    settings.SetAnalogChannelBits(0x65); // inputs 1, 3, 6 and 7 (8 is wired to output 1)
    settings.SetOutputChannelBits(0x04); // output 3 recorded
    ASSERT_EQ(0, module.DeviceSetup(settings, 100));
    int pressure = 0;
    ASSERT_EQ(0, module.StartAcquisition(0, nullptr, pressure, 0));
    ASSERT_TRUE(Recorder().IsStreaming());

    std::vector<float> all;
    ASSERT_NO_FATAL_FAILURE(ReadThroughModule(module, 5, 2000, all));
    // Each frame: the four inputs in order, then the output (parked at 0 V).
    const int inputs[] = {0, 2, 5, 6};
    for (size_t f = 0; f < 2000; ++f)
    {
        const std::vector<uint8_t> sent = Recorder().GetSubFrame(f);
        ASSERT_EQ(20u, sent.size());
        for (size_t k = 0; k < 4; ++k)
        {
            // Independent of the recorder's own sine: the word it sent, decoded here.
            ASSERT_NEAR(InputVolts(Word32(sent, 4 * k)), all[5 * f + k], 2e-5) << f << " " << k;
            const double t = static_cast<double>(f) / 2000.0;
            const double expected = (8.0 - 0.4 * inputs[k]) * std::sin(2.0 * M_PI * (1 + inputs[k]) * t);
            ASSERT_NEAR(expected, all[5 * f + k], 1e-4);
        }
        ASSERT_EQ(32767u, Word32(sent, 16));
        ASSERT_NEAR(0.0, all[5 * f + 4], 1e-3);
    }
    EXPECT_EQ(0, module.Stop());
    EXPECT_FALSE(Recorder().IsStreaming());
}

TEST_F(Kym769DeviceTest, WordsBeforeAnySetUpAreTheDocumentedStartValues)
{
    // A sweep restarted before any set-up sends the words every recorder of the
    // family starts with, never whatever memory held.
    CKym769Device device(0);
    ASSERT_EQ(0, device.CheckDevice());
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.RestartSweep(0));
    ExpectRequests(Recorder().GetRequestLog(), {{9, 2, 10, 8}});
    EXPECT_EQ(1, device.GetTimerDivisor());
    EXPECT_EQ(8, device.GetRateCode());
    EXPECT_EQ(100, device.GetBytesPerSecond());
    EXPECT_EQ(0, device.Stop());
}

TEST_F(Kym769DeviceTest, ShortReadsDisconnectsAndAnotherModel)
{
    CKym769Device device(0);
    Setup(device, 2000, 0x3, 0);
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    ASSERT_EQ(0, device.StartDevice(0));
    // A read cut inside a word: the next read brings the rest, frames stay whole.
    Recorder().ShortenNextRead(5);
    Deliver(device, 50000, 100 * 8); // 100 sub-frames of two words
    std::atomic<bool> run{true};
    std::vector<float> values(200);
    int frames = 100;
    ASSERT_EQ(0, device.ReadData(values.data(), 200, frames, nullptr, &run));
    ASSERT_EQ(100, frames);
    for (int f = 0; f < 100; ++f)
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_NEAR(InputVolts(Word32(Recorder().GetSubFrame(static_cast<uint64_t>(f)), 4 * ch)),
                        values[static_cast<size_t>(2 * f + ch)], 2e-5)
                << f;

    // Unplugged while recording: the read ends with a failure, delivering nothing.
    ASSERT_NO_FATAL_FAILURE(ExpectUnplugEndsTheReads(device, values, run));
    // Another model at the index: the set-up refuses it before any request.
    ExpectAnotherModelRefused(device, "kym769:model=8,clock=manual");
}

TEST_F(Kym769DeviceTest, DiscoveryOpensEveryRecorderOfBothFamilies)
{
    Plug("kym769:model=206,clock=manual;kym9xx:model=53,clock=manual;kym769:model=204,clock=manual");
    CAcquisitionModule module;
    ASSERT_EQ(0, module.FindDevices(0));
    ASSERT_EQ(3, module.GetDeviceCount());
    std::multiset<int> models;
    for (int i = 0; i < 3; ++i)
        models.insert(module.GetFoundDevice(i)->GetModel());
    EXPECT_EQ(std::multiset<int>({53, 204, 206}), models);
    for (int code : {7, 8, 9, 202, 203, 204, 206, 12, 13, 14, 15, 52, 53})
    {
        const DeviceFactoryRow* row = CAcquisitionModule::LookUpModel(code);
        ASSERT_NE(nullptr, row) << code;
        EXPECT_TRUE(CAcquisitionModule::IsDriverAvailable(row->driver)) << code;
    }
    // Their simulated forms build the tables without any USB.
    CAcquisitionModule simulated;
    wxString playback;
    ASSERT_EQ(0, simulated.CreateDummyDevice({206, 15}, playback));
    ASSERT_EQ(2, simulated.GetDeviceCount());
    EXPECT_EQ(wxS("HALVEK 9366"), simulated.GetFoundDevice(0)->GetDeviceName());
    EXPECT_EQ(wxS("KYM926"), simulated.GetFoundDevice(1)->GetDeviceName());
    EXPECT_EQ(50u, simulated.GetFoundDevice(1)->GetAnalogChannels().size());
}

}  // namespace Kym769DeviceTestFile
