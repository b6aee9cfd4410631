// The JZ-366 flow and voltage recorder against its simulated recorder: the
// clock table, level and tick codes, the segment programs of each protocol,
// identification, the requests of set-up, output loading, sweeps and stop, the
// loading of a changed delay or repeat count, levels beyond the output's range,
// failed writes and stop requests, a table loaded while recording (it reaches
// the recorder before its end request), a read after the run flag cleared, and
// a recording through discovery whose values are checked against the words the
// recorder sent.
#include "acquisition/AcquisitionModule.h"
#include "channels/DacChannelSettings.h"
#include "devices/lns366/KymLNS366Device.h"
#include "devices/lns366/Lns366Protocol.h"
#include "platform/usb/SimulatedLns366Recorder.h"

#include "support/RecorderDriverFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace KymLNS366DeviceTestFile
{

namespace {

uint16_t TableWord(const std::vector<uint8_t>& table, size_t at)
{
    return static_cast<uint16_t>(table.at(at) | (table.at(at + 1) << 8));
}

class KymLNS366DeviceTest : public CRecorderDriverTest
{
protected:
    void SetUp() override { Plug("lns366:serial=2022B12N345F7,clock=manual"); }
    CSimulatedLns366Recorder& Recorder() { return RecorderAt<CSimulatedLns366Recorder>(0); }

    // Inputs by bit, the output and the digital input recorded or not.
    void Setup(CDevice& device, double speed, uint32_t inputs, bool output, bool digital)
    {
        device.SetFirstDevice(true);
        device.SetLastDevice(true);
        ASSERT_EQ(0, device.GetDeviceAcquisitionSettings(m_settings));
        for (size_t i = 0; i < m_settings.m_ain_settings.size(); ++i)
            m_settings.m_ain_settings[i].SetModeIndex((inputs >> i) & 1u ? 0 : -1);
        m_settings.m_dac_settings.at(0).SetModeIndex(output ? 0 : -1);
        m_settings.m_din_settings.at(0).SetModeIndex(digital ? 0 : -1);
        m_settings.UpdateChannelMasks(false);
        m_settings.m_speed = speed;
        ASSERT_EQ(0, device.DeviceSetup(m_settings, 4096, 1));
    }

    CDacChannelSettings& Output(CKymLNS366Device& device) { return device.GetOutputChannels().at(0).GetSettings(); }
};

} // namespace

TEST(Lns366ProtocolTest, ClockLevelTickAndRefireWords)
{
    const struct
    {
        int rate;
        bool known;
        uint16_t code;
        uint16_t divider;
    } clocks[] = {
        {1000, true, 6, 200}, {2000, true, 6, 100}, {5000, true, 5, 40},  {10000, true, 4, 20},
        {20000, true, 3, 10}, {50000, true, 2, 4},  {100000, true, 1, 2}, {200000, true, 1, 1},
        {4000, false, 6, 200}, {0, false, 6, 200},
    };
    for (const auto& c : clocks)
    {
        uint16_t code = 0;
        uint16_t divider = 0;
        EXPECT_EQ(c.known, CLns366Protocol::Clock(c.rate, code, divider)) << c.rate;
        EXPECT_EQ(c.code, code) << c.rate;
        EXPECT_EQ(c.divider, divider) << c.rate;
    }

    // (level + 5) x 4095 / 10, integer part; beyond the range the nearer end.
    const struct
    {
        float volts;
        uint16_t code;
    } levels[] = {{2.5f, 0xBFF}, {0.0f, 0x7FF}, {-5.0f, 0}, {5.0f, 4095}, {-2.5f, 1023},
                  {-5.5f, 0},    {-7.0f, 0},    {-10.0f, 0}, {6.0f, 4095}, {100.0f, 4095}};
    for (const auto& l : levels)
        EXPECT_EQ(l.code, CLns366Protocol::LevelCode(l.volts)) << l.volts;

    const struct
    {
        float seconds;
        float tickMs;
        uint16_t ticks;
    } ticks[] = {{0.001f, 0.1f, 9},  {0.002f, 0.1f, 19}, {0.5f, 0.1f, 4999}, {1.0f, 0.1f, 9999},
                 {0.001f, 1.0f, 1},  {0.002f, 1.0f, 2},  {100.0f, 1.0f, 65535}, {-0.001f, 1.0f, 65535},
                 {6.5535f, 0.1f, 65534}, {0.3f, 100.0f, 3}};
    for (const auto& t : ticks)
        EXPECT_EQ(t.ticks, CLns366Protocol::Ticks(t.seconds, t.tickMs)) << t.seconds << " " << t.tickMs;

    const struct
    {
        int code;
        float tickMs;
        uint16_t refire;
    } units[] = {{0, 0.1f, 0xFE70}, {4, 1.0f, 0xF060}, {5, 10.0f, static_cast<uint16_t>(-40000)},
                 {6, 100.0f, 0xE580}, {7, 2.0f, static_cast<uint16_t>(-8000)}, {8, 5.0f, static_cast<uint16_t>(-20000)},
                 {3, 0.1f, 0xFE70}};
    for (const auto& u : units)
    {
        EXPECT_FLOAT_EQ(u.tickMs, CLns366Protocol::TickMs(u.code)) << u.code;
        EXPECT_EQ(u.refire, CLns366Protocol::RefireValue(CLns366Protocol::TickMs(u.code))) << u.code;
    }

    EXPECT_EQ(0x39, CLns366Protocol::StartIndexWord(0x9, 1, 1)); // inputs 1 and 4, output, digital input
    EXPECT_EQ(0x0F, CLns366Protocol::StartIndexWord(0x1000F, 0, 0));
    EXPECT_EQ(0x12, CLns366Protocol::StartIndexWord(0x2, 1, 2));
}

TEST(Lns366ProtocolTest, SegmentProgramsOfEachProtocol)
{
    struct Expect
    {
        float level;
        uint16_t ticks;
    };
    auto check = [](const Lns366Program& p, float tickMs, const std::vector<Expect>& expected, const char* what) {
        ASSERT_EQ(expected.size(), p.segments.size()) << what;
        for (size_t k = 0; k < expected.size(); ++k)
        {
            EXPECT_FLOAT_EQ(expected[k].level, p.segments[k].level) << what << " " << k;
            EXPECT_EQ(expected[k].ticks, CLns366Protocol::Ticks(p.segments[k].duration, tickMs)) << what << " " << k;
        }
    };

    CDacChannelSettings constant;
    constant.m_mode = CDacChannelSettings::MODE_CONSTANT;
    constant.m_amplitude = 2.5f;
    Lns366Program p = CLns366Protocol::BuildProgram(constant, 0.1f);
    check(p, 0.1f, {{2.5f, 4999}}, "constant");
    EXPECT_EQ(1, p.repeat);

    CDacChannelSettings pulse;
    pulse.m_mode = CDacChannelSettings::MODE_PULSE;
    pulse.m_pulse_count = 3;
    pulse.m_train_count = 1;
    pulse.m_amplitude = 1.0f;
    pulse.m_pulse_width = 0.001f;
    pulse.m_off_time = 0.002f;
    pulse.m_time_off_level = -0.5f;
    pulse.m_holding_level = 0.25f;
    p = CLns366Protocol::BuildProgram(pulse, 1.0f);
    check(p, 1.0f, {{1, 1}, {-0.5f, 2}, {1, 1}, {-0.5f, 2}, {1, 1}, {-0.5f, 2}, {0.25f, 65535}}, "pulse");
    EXPECT_EQ(1, p.repeat);

    // No pulse count: one pulse, no final segment, counts written back.
    pulse.m_pulse_count = 0;
    p = CLns366Protocol::BuildProgram(pulse, 1.0f);
    check(p, 1.0f, {{1, 1}, {-0.5f, 2}}, "single pulse");
    EXPECT_EQ(0, p.repeat);
    EXPECT_EQ(1, pulse.m_pulse_count);
    EXPECT_EQ(0, pulse.m_train_count);

    CDacChannelSettings step;
    step.m_mode = CDacChannelSettings::MODE_STEP;
    step.m_bipolar = true;
    step.m_pulse_count = 80;
    step.m_amplitude = 0.0f;
    step.m_stop_amplitude = 4.9f;
    step.m_pulse_width = 0.001f;
    step.m_off_time = 0.001f;
    step.m_inter_train = 0.1f;
    step.m_train_count = 3;
    p = CLns366Protocol::BuildProgram(step, 0.1f);
    EXPECT_EQ(50, step.m_pulse_count);
    ASSERT_EQ(151u, p.segments.size());
    EXPECT_FLOAT_EQ(0.1f, p.segments[3].level);   // second step: 4.9 / 49
    EXPECT_FLOAT_EQ(-0.1f, p.segments[4].level);  // and its mirror
    EXPECT_NEAR(4.9f, p.segments[147].level, 1e-5);
    EXPECT_EQ(3, p.repeat);

    CDacChannelSettings train;
    train.m_mode = CDacChannelSettings::MODE_TRAIN;
    train.m_pulse_count = 1;
    train.m_amplitude = 1.0f;
    train.m_stop_amplitude = 1.0f;
    train.m_train_count = 400; // the repeat byte holds at most 255
    p = CLns366Protocol::BuildProgram(train, 0.1f);
    EXPECT_EQ(2, train.m_pulse_count);
    EXPECT_EQ(3u, p.segments.size()); // two pulses without time off, then the final segment
    EXPECT_EQ(255, p.repeat);

    CDacChannelSettings custom;
    custom.m_mode = CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE;
    custom.m_custom_points = {10.0f, 1.0f, 20.0f, -1.0f, 5.0f}; // milliseconds, volts; the odd one is no pair
    custom.m_train_count = 2;
    p = CLns366Protocol::BuildProgram(custom, 1.0f);
    check(p, 1.0f, {{1.0f, 10}, {-1.0f, 20}}, "custom");
    EXPECT_EQ(2, p.repeat);

    CDacChannelSettings off;
    EXPECT_TRUE(CLns366Protocol::BuildProgram(off, 0.1f).segments.empty());
}

TEST(Lns366ProtocolTest, LongProgramsAreCutToWhatTheRecorderCanAnnounce)
{
    // 200 pulses with a time off are 401 segments; the end request can count
    // 255 (count x 256 + repeat in 16 bits): the first 254 and the final one.
    CDacChannelSettings pulse;
    pulse.m_mode = CDacChannelSettings::MODE_PULSE;
    pulse.m_pulse_count = 200;
    pulse.m_train_count = 1;
    pulse.m_amplitude = 2.0f;
    pulse.m_pulse_width = 0.001f;
    pulse.m_off_time = 0.001f;
    pulse.m_holding_level = -1.0f;
    Lns366Program p = CLns366Protocol::BuildProgram(pulse, 0.1f);
    EXPECT_TRUE(p.shortened);
    ASSERT_EQ(255u, p.segments.size());
    EXPECT_FLOAT_EQ(2.0f, p.segments[252].level);
    EXPECT_FLOAT_EQ(-1.0f, p.segments[254].level);

    CDacChannelSettings custom;
    custom.m_mode = CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE;
    for (int i = 0; i < 300; ++i)
        custom.m_custom_points.insert(custom.m_custom_points.end(), {1.0f, static_cast<float>(i % 5)});
    p = CLns366Protocol::BuildProgram(custom, 0.1f);
    EXPECT_TRUE(p.shortened);
    EXPECT_EQ(255u, p.segments.size());

    // A table of 255 segments and the default rest: all 256 always encoded.
    const CLns366Protocol::Table table = CLns366Protocol::EncodeTable(p.segments, 0.1f);
    EXPECT_EQ(0x3000 | 2047, table[255 * 4] | (table[255 * 4 + 1] << 8));
    EXPECT_EQ(9999, table[255 * 4 + 2] | (table[255 * 4 + 3] << 8));
}

TEST_F(KymLNS366DeviceTest, IdentificationAndTables)
{
    CKymLNS366Device device(0);
    EXPECT_EQ(23, device.GetModel());
    EXPECT_EQ(wxS("JZ-366"), device.GetDeviceName());
    EXPECT_EQ(wxS("2022B12N345F7"), device.GetSerial());
    EXPECT_EQ(7, device.GetFirmwareVersion());
    EXPECT_FALSE(device.GetUsb().IsOpen());
    ExpectRequests(Recorder().GetRequestLog(), {{0, 0x0BF0, 0, 64}, {6, 0x3800, 0, 8}});

    ASSERT_EQ(4u, device.GetAnalogChannels().size());
    ASSERT_EQ(1u, device.GetOutputChannels().size());
    ASSERT_EQ(1u, device.GetDigitalInputChannels().size());
    EXPECT_EQ(wxS("Flow"), device.GetAnalogChannel(3)->GetName());
    EXPECT_EQ(wxS("L/s"), device.GetAnalogChannel(3)->GetModeUnits());
    EXPECT_EQ(wxS("Volts"), device.GetAnalogChannel(0)->GetModeUnits());
    const DacOutputCapabilities& caps = device.GetOutputChannels().at(0).GetSettings().m_capabilities;
    EXPECT_FLOAT_EQ(-5.0f, caps.minAmplitude);
    EXPECT_FLOAT_EQ(5.0f, caps.maxAmplitude);
    EXPECT_EQ(100, caps.segmentLimit);
    EXPECT_EQ(256, caps.segmentMemory);
    EXPECT_EQ(0x21F, caps.offeredModes);
    EXPECT_EQ(0x6E03u, caps.flags);
    EXPECT_FLOAT_EQ(20000.0f, device.GetMaxRate());

    // A simulated device has the tables without any request.
    Recorder().ClearRequestLog();
    CKymLNS366Device simulated(-1, 23);
    EXPECT_EQ(23, simulated.GetModel());
    EXPECT_EQ(4u, simulated.GetAnalogChannels().size());
    EXPECT_TRUE(Recorder().GetRequestLog().empty());

    // Another model: 7 and "None"; a silent recorder: 13.
    Plug("kym366:clock=manual");
    CKymLNS366Device other(0);
    EXPECT_EQ(-1, other.GetModel());
    EXPECT_EQ(wxS("None"), other.GetDeviceName());
    EXPECT_EQ(7, other.InitializeDevice());
    Plug("lns366:clock=manual");
    Recorder().FailNextRequests(2, 0);
    CKymLNS366Device silent(0);
    EXPECT_EQ(-1, silent.GetModel());
    EXPECT_EQ(13, silent.InitializeDevice());
}

TEST_F(KymLNS366DeviceTest, SetupRequestsFollowTheClockTable)
{
    CKymLNS366Device device(0);
    const struct
    {
        double speed;
        uint32_t inputs;
        bool output;
        bool digital;
        uint16_t index;
        uint16_t clockValue;
        uint16_t clockCode;
        int bytesPerSecond;
    } cases[] = {
        {1000, 0x9, true, true, 0x39, 0x88C8, 6, 4000}, // two enabled inputs x 2 bytes x 1000
        {20000, 0xF, false, false, 0x0F, 0x880A, 3, 160000},
        {100, 0x1, false, false, 0x01, 0x88C8, 6, 2000}, // ten sub-frames per sample
        {5000, 0x2, true, false, 0x12, 0x8828, 5, 10000},
    };
    for (const auto& c : cases)
    {
        Setup(device, c.speed, c.inputs, c.output, c.digital);
        Recorder().ClearRequestLog();
        ASSERT_EQ(0, device.PreStartSetup(nullptr));
        // The output is off: it is set to 0 V before the start words.
        ExpectRequests(Recorder().GetRequestLog(),
                       {{6, 0x3800, 0, 8}, {1, 0, c.index, 8}, {2, c.clockValue, c.clockCode, 8}, {4, 0, 0, 8}});
        EXPECT_EQ(c.bytesPerSecond, device.GetBytesPerSecond()) << c.speed;
        EXPECT_EQ(c.index, Recorder().GetStartIndex());
        EXPECT_EQ(c.clockCode, Recorder().GetClockCode());
        EXPECT_EQ(0, device.Stop());
    }
    // 1000 per second with two inputs: 2 - 200000 / 1000 in 16 bits (kept, not sent).
    Setup(device, 1000, 0x9, false, false);
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    EXPECT_EQ(static_cast<uint16_t>(2 - 200), device.GetTimerWord());

    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.StopSweep());
    EXPECT_EQ(0, device.RestartSweep(0));
    EXPECT_EQ(0, device.Stop());
    ExpectRequests(Recorder().GetRequestLog(), {{3, 0x3800, 0, 8}, {1, 0, 0x09, 8}, {3, 0x3800, 0, 8}});
}

TEST_F(KymLNS366DeviceTest, OutputTablesAreLoadedFiredAndReloadedWhenAnyWordChanges)
{
    CKymLNS366Device device(0);
    Setup(device, 1000, 0x1, true, false);
    CDacChannelSettings& s = Output(device);
    s.m_mode = CDacChannelSettings::MODE_CONSTANT;
    s.m_amplitude = 2.5f;
    s.m_time_resolution = 0;
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    // A constant output holds its level at the end as well.
    ExpectRequests(Recorder().GetRequestLog(), {{8, 0x37FF, 0, 8},
                                                {9, 0x3BFF, 0x0101, 8},
                                                {7, 0xFE70, 1, 8},
                                                {1, 0, 0x11, 8},
                                                {2, 0x88C8, 6, 8},
                                                {4, 0, 0, 8}});
    const std::vector<uint8_t> table = Recorder().GetTable();
    ASSERT_EQ(1024u, table.size());
    EXPECT_EQ(0x3BFF, TableWord(table, 0));
    EXPECT_EQ(4999, TableWord(table, 2));
    for (size_t k = 1; k < 256; ++k)
    {
        ASSERT_EQ(0x37FF, TableWord(table, 4 * k)) << k;
        ASSERT_EQ(9999, TableWord(table, 4 * k + 2)) << k;
    }
    EXPECT_TRUE(Recorder().IsOutputPlaying());

    // Unchanged: fired again only.
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.SendDacParameters(0, 1, false));
    ExpectRequests(Recorder().GetRequestLog(), {{7, 0xFE70, 1, 8}});
    EXPECT_TRUE(Recorder().GetBulkWrites().empty());

    // A new delay and delay level alone change no segment, but are a new load.
    s.m_delay = 0.01f;
    s.m_delay_level = -2.5f;
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.SendDacParameters(0, 1, false));
    ExpectRequests(Recorder().GetRequestLog(), {{8, 0x3000 | 1023, 99, 8}, {9, 0x3BFF, 0x0101, 8}, {7, 0xFE70, 1, 8}});
    EXPECT_EQ(1u, Recorder().GetBulkWrites().size());
    EXPECT_EQ(0x3000 | 1023, Recorder().GetTableWords()[0]);

    // So is a new repeat count of a train whose segments stay the same.
    s.m_mode = CDacChannelSettings::MODE_TRAIN;
    s.m_pulse_count = 2;
    s.m_amplitude = 1.0f;
    s.m_stop_amplitude = 1.0f;
    s.m_pulse_width = 0.001f;
    s.m_train_count = 2;
    EXPECT_EQ(0, device.SendDacParameters(0, 0, false));
    Recorder().ClearRequestLog();
    s.m_train_count = 5;
    EXPECT_EQ(0, device.SendDacParameters(0, 0, false));
    ExpectRequests(Recorder().GetRequestLog(), {{8, 0x3000 | 1023, 99, 8}, {9, 0x3BFF, 3 * 256 + 5, 8}});

    // Time unit 6 (100 ms ticks).
    s.m_time_resolution = 6;
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.SendDacParameters(0, 1, false));
    ASSERT_FALSE(Recorder().GetRequestLog().empty());
    EXPECT_TRUE(Recorder().GetRequestLog().back() == Req({7, 0xE580, 1, 8}));

    // Stopping the outputs clears the cache: the next send writes the table again.
    EXPECT_EQ(1, device.StopOutputs());
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.SendDacParameters(0, 1, false));
    EXPECT_EQ(1u, Recorder().GetBulkWrites().size());

    // Digital outputs are sent as they are.
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.SetDigitalOutputs(0x1E));
    ExpectRequests(Recorder().GetRequestLog(), {{5, 0x1E, 0, 8}});
    EXPECT_EQ(0x1E, Recorder().GetDigitalOutputs());
    EXPECT_EQ(0, device.Stop());
}

TEST_F(KymLNS366DeviceTest, LevelsBeyondTheRangeStayAtTheNearerRail)
{
    CKymLNS366Device device(0);
    Setup(device, 1000, 0x1, true, false);
    CDacChannelSettings& s = Output(device);
    s.m_mode = CDacChannelSettings::MODE_PULSE;
    s.m_pulse_count = 1;
    s.m_train_count = 1;
    s.m_pulse_width = 0.01f;
    const struct
    {
        float amplitude;
        float holding;
        uint16_t pulseWord;
        uint16_t holdingWord;
    } cases[] = {
        {-7.0f, -5.5f, 0x3000, 0x3000},     // below -5 V: -5 V, never +5 V
        {-5.001f, 5.0f, 0x3000, 0x3FFF},
        {8.0f, 12.0f, 0x3FFF, 0x3FFF},
        {-1e9f, 1e9f, 0x3000, 0x3FFF},
    };
    for (const auto& c : cases)
    {
        s.m_amplitude = c.amplitude;
        s.m_holding_level = c.holding;
        ASSERT_EQ(0, device.PreStartSetup(nullptr));
        const std::vector<uint8_t> table = Recorder().GetTable();
        ASSERT_EQ(1024u, table.size());
        EXPECT_EQ(c.pulseWord, TableWord(table, 0)) << c.amplitude;
        EXPECT_EQ(c.holdingWord, TableWord(table, 4)) << c.holding;
        EXPECT_EQ(c.holdingWord, Recorder().GetTableWords()[2]) << c.holding;
        EXPECT_EQ(0, device.Stop());
    }
}

TEST_F(KymLNS366DeviceTest, FailedWritesAndStopsAreReportedAndRetried)
{
    CKymLNS366Device device(0);
    Setup(device, 1000, 0x1, true, false);
    CDacChannelSettings& s = Output(device);
    s.m_mode = CDacChannelSettings::MODE_CONSTANT;
    s.m_amplitude = 1.0f;
    ASSERT_EQ(23, device.GetUsb().OpenDevice(KYM_USB_VENDOR_ID, 0));
    Recorder().FailNextBulkWrites(1);
    EXPECT_EQ(31, device.SendDacParameters(0, 1, true));
    // The failed table is not taken for loaded: the next send writes it.
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.SendDacParameters(0, 1, true));
    EXPECT_EQ(1u, Recorder().GetBulkWrites().size());

    Recorder().FailNextRequests(1, 3);
    EXPECT_EQ(9, device.Stop());
    EXPECT_EQ(0, device.Stop());
    EXPECT_FALSE(Recorder().IsSampling());
    device.GetUsb().CloseUsbDev();
    EXPECT_EQ(8, device.SetDigitalOutputs(1));
    EXPECT_EQ(0, device.StopOutputs());

    // 400 per second samples two sub-frames each, 800 per second, which the
    // clock table lacks: refused before anything starts, not sampled at 1000.
    Setup(device, 400, 0x1, false, false);
    ASSERT_EQ(2, device.GetOversampling());
    Recorder().ClearRequestLog();
    EXPECT_EQ(40, device.PreStartSetup(nullptr));
    EXPECT_TRUE(Recorder().GetRequestLog().empty());
    EXPECT_FALSE(Recorder().IsSampling());
}

TEST_F(KymLNS366DeviceTest, ReadAfterTheRunFlagClearsDeliversNothingOld)
{
    CKymLNS366Device device(0);
    Setup(device, 1000, 0x1, false, false);
    StartRecording(device);
    Deliver(device, 100000, 200); // 100 samples of one word
    std::atomic<bool> run{true};
    std::vector<float> values(1000, -99.0f);
    int frames = 100;
    ASSERT_EQ(0, device.ReadData(values.data(), 1000, frames, nullptr, &run));
    ASSERT_EQ(100, frames);
    // The run flag clears while nothing new has come: nothing, and the reason.
    run = false;
    std::fill(values.begin(), values.end(), -99.0f);
    frames = 50;
    const int result = device.ReadData(values.data(), 1000, frames, nullptr, &run);
    EXPECT_EQ(0, frames);
    EXPECT_EQ(-3, result);
    EXPECT_FLOAT_EQ(-99.0f, values[0]);
    // Fewer than asked have arrived: only those are delivered.
    Deliver(device, 10000, 20);
    frames = 50;
    ASSERT_EQ(0, device.ReadData(values.data(), 1000, frames, nullptr, &run));
    EXPECT_EQ(10, frames);
    EXPECT_FLOAT_EQ(-99.0f, values[10]);
    EXPECT_EQ(0, device.Stop());
}

TEST_F(KymLNS366DeviceTest, RecordingThroughDiscoveryMatchesTheSentWords)
{
    CAcquisitionModule module;
    ASSERT_EQ(0, module.FindDevices(0));
    ASSERT_EQ(1, module.GetDeviceCount());
    ASSERT_EQ(23, module.GetPrimaryModel());
    CAcquisitionSettings settings;
    ASSERT_EQ(0, module.GetDeviceAcquisitionSettings(settings));
    ASSERT_FALSE(settings.m_output_settings.empty());
    CDacChannelSettings& out = settings.m_output_settings.at(0);
    out.m_mode = CDacChannelSettings::MODE_CONSTANT;
    out.m_amplitude = -2.5f;
    settings.SetSpeed(2000);
    for (auto& input : settings.m_ain_settings)
        input.SetModeIndex(0);
    settings.m_dac_settings.at(0).SetModeIndex(0);
    settings.m_din_settings.at(0).SetModeIndex(0);
    settings.UpdateChannelMasks(false);
    ASSERT_EQ(0, module.DeviceSetup(settings, 10));
    int pressure = 0;
    ASSERT_EQ(0, module.StartAcquisition(0, nullptr, pressure, 0));
    auto& recorder = Recorder();
    ASSERT_TRUE(recorder.IsStreaming());
    EXPECT_DOUBLE_EQ(2000.0, recorder.GetSubFrameRate());
    EXPECT_EQ(0x3F, recorder.GetStartIndex());

    constexpr int words = 6;
    std::vector<float> all;
    ASSERT_NO_FATAL_FAILURE(ReadThroughModule(module, words, 4000, all, 6000));
    // The sent words are taken while the output still plays.

    for (size_t i = 0; i < 4000; ++i)
    {
        const std::vector<uint8_t> bytes = recorder.GetSubFrame(i);
        ASSERT_EQ(12u, bytes.size());
        for (int w = 0; w < 4; ++w)
        {
            const int raw = bytes[2 * w] | (bytes[2 * w + 1] << 8);
            ASSERT_NEAR(-5.0 + 10.0 * raw / 65535.0, all[i * words + w], 1e-4) << i << " " << w;
        }
        // The output word's 12-bit code: -2.5 V loaded as 1023, read back as such.
        const int code = (bytes[8] | (bytes[9] << 8)) & 0x0FFF;
        ASSERT_EQ(1023, code);
        ASSERT_NEAR(-5.0 + 10.0 * code / 4095.0, all[i * words + 4], 1e-4) << i;
        ASSERT_EQ(static_cast<float>(bytes[10] | (bytes[11] << 8)), all[i * words + 5]) << i;
    }
    EXPECT_NEAR(-2.5, -5.0 + 10.0 * 1023 / 4095.0, 0.003);
    EXPECT_EQ(0, module.Stop());
    EXPECT_FALSE(recorder.IsStreaming());
}

TEST_F(KymLNS366DeviceTest, OutputChangesAndCommandsReachTheRecorder)
{
    CKymLNS366Device device(0);
    Setup(device, 1000, 0x1, true, false);
    CDacChannelSettings& s = Output(device);
    s.m_mode = CDacChannelSettings::MODE_CONSTANT;
    s.m_amplitude = 1.0f;
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    Recorder().ClearRequestLog();

    // A new amplitude of this device's output: a new table, fired.
    OutputParamChange amplitude;
    amplitude.output = device.GetFirstOutput();
    amplitude.kind = 3;
    amplitude.value = -4.0;
    EXPECT_EQ(0, device.ChangeOutputSetting(amplitude));
    ASSERT_EQ(1u, Recorder().GetBulkWrites().size());
    EXPECT_EQ(0x3000 | 409, TableWord(Recorder().GetTable(), 0)); // (-4 + 5) x 4095 / 10
    EXPECT_TRUE(Recorder().GetRequestLog().back() == Req({7, 0xFE70, 1, 8}));
    EXPECT_TRUE(Recorder().IsOutputPlaying());

    // Another device's output: nothing sent.
    Recorder().ClearRequestLog();
    amplitude.output = device.GetFirstOutput() + 1;
    EXPECT_EQ(0, device.ChangeOutputSetting(amplitude));
    EXPECT_TRUE(Recorder().GetRequestLog().empty());

    // A stop puts the output to 0 V at once (it does not keep playing).
    OutputParamChange stop;
    stop.output = device.GetFirstOutput();
    stop.kind = 1;
    EXPECT_EQ(0, device.ChangeOutputSetting(stop));
    ExpectRequests(Recorder().GetRequestLog(), {{6, 0x3800, 0, 8}});
    EXPECT_FALSE(Recorder().IsOutputPlaying());

    // Digital outputs of a command: set bits moved down by the device's first bit, kept bits.
    Recorder().ClearRequestLog();
    CSequenceMessage::Command command;
    command.outputValue = 0x0B;
    command.keptBits = -1;
    EXPECT_EQ(0, device.ChangeOutputCommand(command));
    EXPECT_EQ(0x0B, Recorder().GetDigitalOutputs());
    command.outputValue = 0;
    command.keptBits = 0x08;
    EXPECT_EQ(0, device.ChangeOutputCommand(command));
    EXPECT_EQ(0x08, Recorder().GetDigitalOutputs());
    ExpectRequests(Recorder().GetRequestLog(), {{5, 0x0B, 0, 8}, {5, 0x08, 0, 8}});
    EXPECT_EQ(0, device.Stop());
}

TEST_F(KymLNS366DeviceTest, TablesLoadedWhileRecordingGoOutBeforeTheirEndRequest)
{
    struct Case
    {
        const char* name;
        float level;
        bool writeFails;
        int result;
        std::vector<Req> requests;
        uint16_t keptFirstWord; // first segment of the table the recorder holds afterwards
    };
    // +1 V codes as 2457 (0x3999), -2 V as 1228 (0x34CC); both held at the end.
    const Case cases[] = {
        {"sent", 1.0f, false, 0, {{8, 0x37FF, 0, 8}, {9, 0x3999, 0x0101, 8}, {7, 0xFE70, 1, 8}}, 0x3999},
        {"write refused", -2.0f, true, 31, {{8, 0x37FF, 0, 8}}, 0x3999},
    };
    CKymLNS366Device device(0);
    Setup(device, 1000, 0x1, true, false);
    StartRecording(device);
    Deliver(device, 10000, 20);
    CDacChannelSettings& s = Output(device);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s.m_mode = CDacChannelSettings::MODE_CONSTANT;
        s.m_amplitude = c.level;
        s.m_holding_level = c.level;
        s.m_time_resolution = 0;
        Recorder().ClearRequestLog();
        if (c.writeFails)
            Recorder().FailNextBulkWrites(1);
        // As the acquisition worker does while the reader streams; the reader
        // sends the queued table between two reads, which the clock paces.
        std::atomic<int> result{-1};
        std::thread worker([&] { result = device.SendDacParameters(0, 1, false); });
        const bool done = WaitUntil([&] {
            Recorder().AdvanceClock(1000);
            return result.load() != -1;
        });
        worker.join();
        ASSERT_TRUE(done);
        EXPECT_EQ(c.result, result.load());
        ExpectRequests(Recorder().GetRequestLog(), c.requests);
        const std::vector<uint8_t> table = Recorder().GetTable();
        ASSERT_EQ(1024u, table.size());
        EXPECT_EQ(c.keptFirstWord, TableWord(table, 0));
        EXPECT_EQ(4999, TableWord(table, 2));
    }
    EXPECT_EQ(0, device.Stop());
}

}  // namespace KymLNS366DeviceTestFile
