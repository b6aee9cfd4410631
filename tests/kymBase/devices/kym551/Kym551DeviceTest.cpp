// The KYM551 recorder driver against its simulated recorder: the level,
// increment, filter and gain codes, the offset step, the stimulator blocks of
// both outputs (with the output limits and the block caches), identification,
// set-up and stop requests, a recording checked against the words the
// recorder sent, the status word of the current stimulator, and reads after
// the run flag clears.
#include "acquisition/AcquisitionModule.h"
#include "devices/kym551/Kym551Device.h"
#include "channels/DacChannelSettings.h"
#include "platform/usb/SimulatedKym551Recorder.h"

#include "support/RecorderDriverFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Kym551DeviceTestFile
{

namespace {

uint16_t Field16(const uint8_t* block, size_t at)
{
    return static_cast<uint16_t>(block[at] | (block[at + 1] << 8));
}

uint32_t Field24(const uint8_t* block, size_t at)
{
    return static_cast<uint32_t>(block[at] | (block[at + 1] << 8) | (block[at + 2] << 16));
}

// Settings of output 1 (±10 V, 40 us) or output 2 (0..20 mA, 20 us), derived.
CDacChannelSettings OutputSettings(int output, int32_t mode)
{
    CKym551Device device(-1, CKym551Device::MODEL_KYM551);
    CDacChannelSettings settings = device.GetOutputChannels().at(static_cast<size_t>(output)).GetSettings();
    settings.m_mode = mode;
    return settings;
}

class Kym551DeviceTest : public CRecorderDriverTest
{
protected:
    void SetUp() override { Plug("kym551:serial=2021B55N123F5,clock=manual"); }
    CSimulatedKym551Recorder& Recorder() { return RecorderAt<CSimulatedKym551Recorder>(0); }

    // Inputs 1 and 3, output 1, output 2 and the digital inputs recorded at 1000 scans/s.
    void ConfigureAll(CKym551Device& device, bool output1, bool output2, bool digital, int switchedOn = 0)
    {
        device.SetFirstDevice(true);
        device.SetLastDevice(true);
        ASSERT_EQ(0, device.GetDeviceAcquisitionSettings(m_settings));
        for (size_t i = 0; i < m_settings.m_ain_settings.size(); ++i)
            m_settings.m_ain_settings[i].SetModeIndex(i == 0 || i == 2 ? 0 : -1);
        m_settings.m_dac_settings.at(0).SetModeIndex(output1 ? 0 : -1);
        m_settings.m_dac_settings.at(1).SetModeIndex(output2 ? 0 : -1);
        m_settings.m_din_settings.at(0).SetModeIndex(digital ? 0 : -1);
        m_settings.UpdateChannelMasks(false);
        m_settings.m_speed = 1000;
        m_settings.m_start_outputs = switchedOn;
        ASSERT_EQ(0, device.DeviceSetup(m_settings, 4096, 1));
    }
};

} // namespace

TEST(Kym551CodesTest, LevelsAreCodedOverTenVoltsAndNeverWrap)
{
    const struct
    {
        float volts;
        uint16_t code;
    } cases[] = {
        {0.0f, 32767},  {2.5f, 40959},  {5.0f, 49151}, {-10.0f, 0}, {10.0f, 65535}, {-5.0f, 16383},
        {12.0f, 65535}, // beyond the top rail: held there, not wrapped to the bottom
        {-15.0f, 0},    // and below the bottom rail held at the bottom
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.code, CKym551Device::LevelCode(c.volts)) << c.volts;
    // An increment of 1 V: 256 x 65535 / 20 = 838848; a fall is its 24-bit complement.
    EXPECT_EQ(838848u, CKym551Device::IncrementCode(1.0f));
    EXPECT_EQ((0x1000000u - 838848u) & 0xFFFFFFu, CKym551Device::IncrementCode(-1.0f));
    EXPECT_EQ(0xE1, CKym551Device::SwapNibbles(0x1E));
    EXPECT_EQ(0x10, CKym551Device::SwapNibbles(1));
}

TEST(Kym551CodesTest, BioModesGiveTheirFilterAndGainWords)
{
    const struct
    {
        int highPass;
        int lowPass;
        int gain;
        uint16_t value;
        uint16_t code;
        uint8_t stage;
        float range;
    } cases[] = {
        {0, 10000, 0, 958, 9, 133, 1000.0f},   // "DC"
        {300, 30, 6, 629, 1, 121, 5.0f},       // "0.3-30Hz 5mV"
        {30, 150, 6, 913, 3, 57, 5.0f},        // "0.03-150Hz  5mV"
        {3000, 10000, 6, 958, 9, 185, 5.0f},   // "3-10KHz  5mV"
        {300, 30, 7, 629, 1, 125, 2.5f},       // "0.3-30Hz  2.5mV"
        {300, 30, 0, 629, 1, 5 | 64, 1000.0f}, // gain code 0 at 300 mHz: g = 2
    };
    for (const auto& c : cases)
    {
        uint16_t value = 0;
        uint16_t code = 0;
        ASSERT_TRUE(CKym551Device::LowPassRequest(c.lowPass, value, code));
        EXPECT_EQ(c.value, value) << c.lowPass;
        EXPECT_EQ(c.code, code) << c.lowPass;
        float range = 0;
        EXPECT_EQ(c.stage, CKym551Device::GainStageValue(c.highPass, c.gain, false, range)) << c.highPass;
        EXPECT_FLOAT_EQ(c.range, range);
    }
    float range = 0;
    // A recorded channel whose mode has c set clears bit 0.
    EXPECT_EQ(132, CKym551Device::GainStageValue(0, 0, true, range));
    uint16_t value = 7;
    uint16_t code = 7;
    EXPECT_FALSE(CKym551Device::LowPassRequest(0, value, code)); // no corner: no division by zero
}

TEST(Kym551CodesTest, OffsetStepMovesTowardsMidScale)
{
    const struct
    {
        double mean1;
        double mean2;
        int old1;
        int old2;
        int new1;
        int new2;
        int step1;
        int step2;
    } cases[] = {
        {32768, 33000, 46, 46, 46, 46, 0, 0},   // both within 1 %
        {32768, 33500, 46, 46, 46, 45, 0, -1},  // 1.117 %: -732 / 450
        {20000, 2000, 46, 46, 58, 76, 12, 30},  // -19.48 %: 12; 30.768 -> 30
        {100, 32768, 46, 46, 78, 46, 32, 0},    // 32.668 -> 32
        {65535, 65535, 0, 0, 255, 0, 255, -32}, // channel 1 stuck at the top restarts from 255
        {100, 32768, 250, 46, 255, 46, 32, 0},  // clamped to 255
        {0, 32768, 46, 46, 78, 46, 32, 0},
    };
    for (const auto& c : cases)
    {
        const auto step = CKym551Device::AdjustOffsets(c.mean1, c.mean2, c.old1, c.old2);
        EXPECT_EQ(c.new1, step.offset1) << c.mean1;
        EXPECT_EQ(c.new2, step.offset2) << c.mean2;
        EXPECT_EQ(c.step1, step.step1) << c.mean1;
        EXPECT_EQ(c.step2, step.step2) << c.mean2;
    }
    const auto step = CKym551Device::AdjustOffsets(32768, 33500, 46, 46);
    EXPECT_NEAR(0.0, step.percent1, 1e-6);
    EXPECT_NEAR(1.117, step.percent2, 1e-3);
    // Large steps are limited to 40 counts.
    EXPECT_EQ(40, CKym551Device::AdjustOffsets(-20000.0, 32768, 46, 46).step1);
}

TEST(Kym551BlocksTest, VoltageBlockFields)
{
    // Pulse, 40 us tick: width 1 ms = 25 ticks; 5 V starts at 49151; 0 V holds at 32767.
    CDacChannelSettings pulse = OutputSettings(0, CDacChannelSettings::MODE_PULSE);
    pulse.m_amplitude = 5.0f;
    pulse.m_pulse_width = 0.001f;
    pulse.m_off_time = 0.002f;
    pulse.m_pulse_count = 3;
    pulse.Update();
    uint8_t block[64];
    ASSERT_TRUE(CKym551Device::BuildVoltageBlock(pulse, 5, 1, block));
    EXPECT_EQ(25, Field16(block, 1));
    EXPECT_EQ(50, Field16(block, 3));
    EXPECT_EQ(49151, Field16(block, 12));
    EXPECT_EQ(32767, Field16(block, 23));
    EXPECT_EQ(32767, Field16(block, 25));
    EXPECT_EQ(3, Field16(block, 27)); // pulses: the train count
    EXPECT_EQ(1, Field16(block, 29));
    EXPECT_EQ(0, Field16(block, 31));
    EXPECT_EQ(8, Field16(block, 35)); // ceil(40 us x 200000)
    EXPECT_EQ(0, block[37]);
    EXPECT_EQ(1, block[38]);
    EXPECT_GE(Field16(block, 9), 1);

    // Train on firmware 3: the two intervals in ticks, no increments.
    CDacChannelSettings train = OutputSettings(0, CDacChannelSettings::MODE_TRAIN);
    train.m_amplitude = 2.0f;
    train.m_pulse_count = 4;
    train.m_pulse_width = 0.001f;
    train.m_off_time = 0.001f;
    train.m_extra_interval1 = 10.0f;
    train.m_extra_interval2 = 20.0f;
    train.Update();
    ASSERT_TRUE(CKym551Device::BuildVoltageBlock(train, 3, 0, block));
    EXPECT_EQ(250, Field16(block, 5));
    EXPECT_EQ(500, Field16(block, 7));
    EXPECT_EQ(0u, Field24(block, 17));
    EXPECT_EQ(0u, Field24(block, 20));
    EXPECT_EQ(4, Field16(block, 27));
    EXPECT_EQ(0, block[38]);
    // An interval beyond 16 bits of ticks is held at the longest, not cut to its low bits.
    train.m_extra_interval1 = 3000.0f; // 75000 ticks
    ASSERT_TRUE(CKym551Device::BuildVoltageBlock(train, 3, 0, block));
    EXPECT_EQ(65535, Field16(block, 5));
    ASSERT_TRUE(CKym551Device::BuildVoltageBlock(train, 2, 0, block));
    EXPECT_EQ(0, Field16(block, 5));
    EXPECT_EQ(0, Field16(block, 7));

    // Step from -10 V up to +10 V: the lowered start (-10 V less one increment)
    // is held at the bottom rail instead of wrapping to the top.
    CDacChannelSettings step = OutputSettings(0, CDacChannelSettings::MODE_STEP);
    step.m_amplitude = -10.0f;
    step.m_stop_amplitude = 10.0f;
    step.m_pulse_count = 5;
    step.m_pulse_width = 0.001f;
    step.m_off_time = 0.001f;
    step.Update();
    ASSERT_TRUE(CKym551Device::BuildVoltageBlock(step, 5, 1, block));
    EXPECT_FLOAT_EQ(5.0f, step.m_step_increment);
    EXPECT_EQ(0, Field16(block, 12));
    EXPECT_EQ(1, Field16(block, 31)); // one tick of delay while the increment is added
    EXPECT_EQ(CKym551Device::IncrementCode(5.0f), Field24(block, 17));
    // From 0 V the lowered start is 10 - 5 = 5 V above the bottom: 16383.
    step.m_amplitude = 0.0f;
    step.m_stop_amplitude = 10.0f;
    step.Update();
    ASSERT_TRUE(CKym551Device::BuildVoltageBlock(step, 5, 1, block));
    EXPECT_FLOAT_EQ(2.5f, step.m_step_increment);
    EXPECT_EQ(static_cast<uint16_t>(7.5 * 65535 / 20), Field16(block, 12));

    // Triangle: byte 37 is 8 and the second increment falls.
    CDacChannelSettings triangle = OutputSettings(0, 6);
    triangle.m_amplitude = 0.0f;
    triangle.m_stop_amplitude = 2.0f;
    triangle.m_duration = 0.01f;
    triangle.Update();
    ASSERT_TRUE(CKym551Device::BuildVoltageBlock(triangle, 5, 1, block));
    EXPECT_EQ(8, block[37]);
    EXPECT_EQ(CKym551Device::IncrementCode(-triangle.m_step_increment), Field24(block, 20));
    EXPECT_EQ(CKym551Device::IncrementCode(triangle.m_step_increment), Field24(block, 17));
}

TEST(Kym551BlocksTest, CustomWaveforms)
{
    CDacChannelSettings voltage = OutputSettings(0, CDacChannelSettings::MODE_CUSTOM_VOLTAGE);
    voltage.m_custom_points = {0.0f, 5.0f};
    CKym551Device::CustomWaveform w;
    ASSERT_TRUE(CKym551Device::BuildCustomWaveform(voltage, 2, w));
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0x7F, 0xFF, 0xBF}), w.entries);
    EXPECT_EQ(2, w.announceValue);
    EXPECT_EQ(8, w.announceIndex); // ceil(0.04 ms x 200)
    EXPECT_EQ(49151, w.finalLevel);
    // More values than the segment table holds are cut to its 256 entries.
    voltage.m_custom_points.assign(400, 1.0f);
    ASSERT_TRUE(CKym551Device::BuildCustomWaveform(voltage, 400, w));
    EXPECT_EQ(256, w.announceValue);
    EXPECT_EQ(512u, w.entries.size());

    CDacChannelSettings timed = OutputSettings(0, CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE);
    timed.m_custom_points = {1.0f, 5.0f, -3.0f, 0.0f, 7.0f};
    ASSERT_TRUE(CKym551Device::BuildCustomWaveform(timed, 5, w));
    EXPECT_EQ((std::vector<uint8_t>{25, 0, 0xFF, 0xBF, 0, 0, 0xFF, 0x7F}), w.entries); // a negative time codes 0
    EXPECT_EQ(0x8002, w.announceValue);
    EXPECT_EQ(32767, w.finalLevel);

    CDacChannelSettings s123 = OutputSettings(0, CDacChannelSettings::MODE_S1_S2_S3);
    s123.m_pulse_count = 3;
    s123.m_amplitude = 5.0f;
    s123.m_pulse_width = 0.001f;
    s123.m_off_time = 0.002f;
    s123.m_holding_level = 0.0f;
    ASSERT_TRUE(CKym551Device::BuildCustomWaveform(s123, 0, w));
    EXPECT_EQ(0x8005, w.announceValue);
    const std::vector<uint8_t> pulseEntry{25, 0, 0xFF, 0xBF};
    const std::vector<uint8_t> offEntry{50, 0, 0xFF, 0x7F};
    std::vector<uint8_t> expected;
    for (const auto* e : {&pulseEntry, &offEntry, &pulseEntry, &offEntry, &pulseEntry})
        expected.insert(expected.end(), e->begin(), e->end());
    EXPECT_EQ(expected, w.entries);
    EXPECT_EQ(32767, w.finalLevel);
    // Intervals: an S1-S2 beyond the time code is held at 65535 ticks, not cut to its low 16 bits.
    s123.m_extra_interval1 = 3000.0f; // 75000 ticks
    s123.m_extra_interval2 = 2.0f;    // 50 ticks
    ASSERT_TRUE(CKym551Device::BuildCustomWaveform(s123, 0, w));
    EXPECT_EQ(0x8009, w.announceValue);
    EXPECT_EQ(65535, Field16(w.entries.data(), 20));
    EXPECT_EQ(50, Field16(w.entries.data(), 28));
    s123.m_extra_interval1 = s123.m_extra_interval2 = 0.0f;
    s123.m_pulse_count = 200; // only 125 pulses are coded
    ASSERT_TRUE(CKym551Device::BuildCustomWaveform(s123, 0, w));
    EXPECT_EQ(0x8000 | 249, w.announceValue);
}

TEST(Kym551BlocksTest, CurrentBlockAndItsLimits)
{
    CDacChannelSettings current = OutputSettings(1, CDacChannelSettings::MODE_HV_TRAIN);
    current.m_amplitude = 10.0f;
    current.m_pulse_width = 0.001f;
    current.m_off_time = 0.002f;
    current.m_pulse_count = 4;
    current.m_train_count = 2;
    uint8_t block[64];
    ASSERT_TRUE(CKym551Device::BuildCurrentBlock(current, false, block));
    EXPECT_EQ(1, block[0]);
    EXPECT_EQ(4, Field16(block, 1));
    EXPECT_EQ(2, Field16(block, 3));
    EXPECT_EQ(2047, Field16(block, 5)); // 10 x 4095 / 20
    EXPECT_EQ(50u, Field24(block, 13)); // 1 ms / 20 us
    EXPECT_EQ(100u, Field24(block, 16));
    ASSERT_TRUE(CKym551Device::BuildCurrentBlock(current, true, block));
    EXPECT_EQ(1, Field16(block, 1));
    EXPECT_EQ(1, Field16(block, 3));
    EXPECT_EQ(0, Field16(block, 5));
    EXPECT_EQ(1u, Field24(block, 13));

    // A current outside 0..20 mA is refused: it is never sent as full current.
    for (float bad : {-1.0f, -0.01f, 20.5f, 1000.0f, std::nanf("")})
    {
        current.m_amplitude = bad;
        std::fill(std::begin(block), std::end(block), uint8_t{0xAA});
        EXPECT_FALSE(CKym551Device::BuildCurrentBlock(current, false, block)) << bad;
        EXPECT_EQ(0xAA, block[5]) << bad;
    }
    current.m_amplitude = 20.0f;
    ASSERT_TRUE(CKym551Device::BuildCurrentBlock(current, false, block));
    EXPECT_EQ(4095, Field16(block, 5));
}

TEST_F(Kym551DeviceTest, IdentificationTablesAndRequests)
{
    CKym551Device device(0);
    EXPECT_EQ(16, device.GetModel());
    EXPECT_EQ(wxS("KYM551"), device.GetDeviceName());
    EXPECT_EQ(wxS("2021B55N123F5"), device.GetSerial());
    EXPECT_EQ(5, device.GetFirmwareVersion());
    EXPECT_EQ(8, device.GetRequestLength());
    EXPECT_FALSE(device.GetUsb().IsOpen());
    ASSERT_EQ(10u, device.GetAnalogChannels().size());
    ASSERT_EQ(2u, device.GetOutputChannels().size());
    ASSERT_EQ(1u, device.GetDigitalInputChannels().size());
    int modes = 0;
    device.GetAnalogChannel(0)->GetModeCount(modes);
    EXPECT_EQ(5, modes);
    EXPECT_EQ(wxS("DC"), device.GetAnalogChannel(0)->GetModeName());
    EXPECT_EQ(wxS("Volts"), device.GetAnalogChannel(5)->GetModeUnits());
    EXPECT_EQ(wxS("mA"), device.GetOutputChannels()[1].GetModeUnits());
    EXPECT_EQ(0x6FF, device.GetOutputChannels()[0].GetOutputCapabilities().offeredModes);
    EXPECT_EQ(0x101, device.GetOutputChannels()[1].GetOutputCapabilities().offeredModes);
    ExpectRequests(Recorder().GetRequestLog(), {
                                                   {0, 0x0BF0, 0, 64},
                                                   {6, 0x7FFF, 0, 8},
                                                   {6, 0, 1, 8},
                                                   {11, 958, 9, 8},
                                                   {12, 133, 0, 8},
                                                   {11, 958, 0x109, 8},
                                                   {12, 133, 0x100, 8},
                                               });
    // Firmware 2 and later: the DC mode reads 1111.1 mV at 65535 and 0 at 32768.
    EXPECT_NEAR(1000.0 * 10 / 9, device.GetAnalogChannel(1)->RawToUnits(65535), 0.01);
    EXPECT_NEAR(0.0, device.GetAnalogChannel(1)->RawToUnits(32768), 0.01);

    // Firmware 3: requests without reply bytes.
    Plug("kym551:serial=2021B55N123F3,clock=manual");
    CKym551Device old(0);
    EXPECT_EQ(0, old.GetRequestLength());
    EXPECT_EQ(0, Recorder().GetRequestLog().at(1).length);

    // Another model: 7 and "None"; a silent recorder: 13 with the transport closed.
    Plug("kym366:clock=manual");
    CKym551Device other(0);
    EXPECT_EQ(-1, other.GetModel());
    EXPECT_EQ(wxS("None"), other.GetDeviceName());
    Plug("kym551:clock=manual");
    Recorder().FailNextRequests(1, 0);
    CKym551Device silent(0);
    EXPECT_EQ(-1, silent.GetModel());
    EXPECT_FALSE(silent.GetUsb().IsOpen());
}

TEST_F(Kym551DeviceTest, FirmwareOneSetsItsOffsetsAtIdentification)
{
    // Never set (46, 47); the recorder's ideal offsets are 40 and 52. Two
    // steps: 46 -> 42 -> 41 (means +4200 then +1400 counts) and 47 -> 50 -> 51.
    Plug("kym551:serial=2021B55N123F1,clock=manual");
    Recorder().SetInputs(CSimulatedKym551Recorder::Inputs::Grounded);
    CClockStepper stepper(Recorder(), 100000);
    CKym551Device device(0);
    ASSERT_EQ(16, device.GetModel());
    EXPECT_EQ(41, Recorder().GetStoredOffset(0)) << device.GetTestReport();
    EXPECT_EQ(51, Recorder().GetStoredOffset(1));
    EXPECT_EQ(2u, CountRequests(Recorder().GetRequestLog(), {12, 253, 0, 0}));
    // Firmware 1: the DC mode reads ±1000 mV over the whole scale.
    EXPECT_NEAR(1000.0, device.GetAnalogChannel(0)->RawToUnits(65535), 0.01);
    EXPECT_NEAR(-1000.0, device.GetAnalogChannel(0)->RawToUnits(0), 0.01);
}

TEST_F(Kym551DeviceTest, SetUpStartAndStopRequests)
{
    CKym551Device device(0);
    ConfigureAll(device, true, false, true);
    EXPECT_EQ(0x5u, device.GetAnalogMask());
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    EXPECT_EQ(3, device.GetStartValueWord()); // output 1 and the digital word
    EXPECT_EQ(5, device.GetStartIndexWord());
    EXPECT_EQ(static_cast<uint16_t>(2 - 200), device.GetDelayWord());
    EXPECT_EQ(1000 * 2 * 2, device.GetBytesPerSecond());
    ExpectRequests(Recorder().GetRequestLog(), {
                                                   {6, 0x7FFF, 0, 8}, // output 1 off (not switched on)
                                                   {6, 0, 1, 8},      // output 2 "Off"
                                                   {11, 958, 9, 8},
                                                   {12, 133, 0, 8},
                                                   {11, 958, 0x109, 8},
                                                   {12, 133, 0x100, 8},
                                                   {1, 3, 5, 8},
                                                   {2, 0, 0xFF3A, 8},
                                                   {4, 0, 0, 8},
                                               });
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.StartDevice(0));
    EXPECT_EQ(0, device.StopSweep());
    EXPECT_EQ(0, device.RestartSweep(0));
    EXPECT_EQ(0, device.Stop());
    ExpectRequests(Recorder().GetRequestLog(), {
                                                   {3, 0x7FFF, 0, 8},
                                                   {1, 3, 5, 8},
                                                   {6, 0x7FFF, 0, 8},
                                                   {6, 0, 1, 8},
                                                   {3, 0x7FFF, 0, 8},
                                                   {0, 0x0BF0, 0, 64},
                                               });
    EXPECT_FALSE(device.GetUsb().IsOpen());
    EXPECT_EQ(0u, device.GetReadBufferBytes());

    // A rate below one conversion per second is refused before any request.
    ConfigureAll(device, false, false, false);
    m_settings.m_speed = 0;
    ASSERT_EQ(0, device.DeviceSetup(m_settings, 4096, 1));
    Recorder().ClearRequestLog();
    EXPECT_EQ(1, device.PreStartSetup(nullptr));
    for (const auto& r : Recorder().GetRequestLog())
        EXPECT_NE(1, r.request);
}

TEST_F(Kym551DeviceTest, RecordingMatchesTheWordsSentAndTheStatusWord)
{
    CKym551Device device(0);
    ConfigureAll(device, true, true, true, 2);
    ASSERT_EQ(1, device.GetOversampling());
    // Output 2 plays a pulse of 10 mA 1 ms after the start, in scan 1 (the
    // scan at 1 ms); it reports leaving its compliance.
    CDacChannelSettings& current = device.GetOutputChannels()[1].GetSettings();
    current.m_mode = CDacChannelSettings::MODE_HV_TRAIN;
    current.m_amplitude = 10.0f;
    current.m_delay = 0.001f;
    current.m_pulse_width = 0.001f;
    current.m_off_time = 0.002f;
    Recorder().SetCurrentInCompliance(false);
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    ASSERT_EQ(0, device.StartDevice(0));
    ASSERT_TRUE(Recorder().IsOutput2Delivering());
    EXPECT_NEAR(10.05f, device.GetOutput2TraceAmplitude(), 1e-4);

    Deliver(device, 1000000, 1000 * 8); // the sub-frame sent ahead of the stream is skipped
    // Values per scan: inputs 1 and 3, output 1, output 2, digital; the frame
    // shares one status word for output 2 and the digital inputs.
    std::vector<float> values(5 * 1000, -999.0f);
    std::atomic<bool> run{true};
    int frames = 900;
    CDeviceMark mark;
    ASSERT_EQ(0, device.ReadData(values.data(), static_cast<int>(values.size()), frames, &mark, &run));
    ASSERT_EQ(900, frames);
    EXPECT_TRUE(mark.IsSet());
    EXPECT_EQ(1, mark.GetPosition());
    EXPECT_EQ(wxS("Out of Compliance"), mark.GetText());
    // The transport skipped the sub-frame sent ahead (four words): scan k is
    // the stream's sub-frame k, sampled at k ms.
    for (int k = 0; k < 900; ++k)
    {
        const std::vector<uint8_t> f = Recorder().GetSubFrame(static_cast<uint64_t>(k));
        ASSERT_EQ(8u, f.size());
        const double bio = (Field16(f.data(), 0) - 32768.0) * (1000.0 * 10 / 9) / (65535 - 32768);
        const double volts = Field16(f.data(), 2) * 20.0 / 65535 - 10.0;
        const double out1 = Field16(f.data(), 4) * 20.0 / 65535 - 10.0;
        const uint16_t status = Field16(f.data(), 6);
        ASSERT_NEAR(bio, values[5 * k + 0], 0.02) << k;
        ASSERT_NEAR(volts, values[5 * k + 1], 1e-3) << k;
        ASSERT_NEAR(out1, values[5 * k + 2], 1e-3) << k;
        ASSERT_NEAR((status & 0x200) ? 10.05 : 0.0, values[5 * k + 3], 1e-4) << k;
        ASSERT_EQ(status & 0xFF, values[5 * k + 4]) << k;
    }
    // The digital inputs counted half seconds: scan 499 reads 0, scan 500 reads 1.
    EXPECT_EQ(0.0f, values[5 * 499 + 4]);
    EXPECT_EQ(1.0f, values[5 * 500 + 4]);

    // A read after the run flag clears takes only what has arrived, never old
    // values again: 100 scans wait, 500 are asked for.
    run = false;
    std::fill(values.begin(), values.end(), -999.0f);
    frames = 500;
    ASSERT_EQ(0, device.ReadData(values.data(), static_cast<int>(values.size()), frames, nullptr, &run));
    EXPECT_EQ(100, frames);
    EXPECT_EQ(-999.0f, values[5 * 100]);
    frames = 500;
    EXPECT_EQ(-3, device.ReadData(values.data(), static_cast<int>(values.size()), frames, nullptr, &run));
    EXPECT_EQ(0, frames);
    // Room for two scans only: two are taken.
    Deliver(device, 100000, 100 * 8);
    frames = 0;
    ASSERT_EQ(0, device.ReadData(values.data(), 12, frames, nullptr, &run));
    EXPECT_EQ(2, frames);
    EXPECT_EQ(0, device.Stop());
    EXPECT_FALSE(Recorder().IsOutput2Delivering());
}

TEST_F(Kym551DeviceTest, DiscoveryOpensTheRecorderAndRecordsThroughTheModule)
{
    CAcquisitionModule module;
    ASSERT_EQ(0, module.FindDevices(0));
    ASSERT_EQ(1, module.GetDeviceCount());
    EXPECT_EQ(16, module.GetPrimaryModel());
    ASSERT_NE(nullptr, dynamic_cast<CKym551Device*>(module.GetPrimaryDevice()));
    EXPECT_EQ(wxS("KYM551"), module.GetPrimaryDevice()->GetDeviceName());
    CAcquisitionSettings settings;
    ASSERT_EQ(0, module.GetDeviceAcquisitionSettings(settings));
    settings.SetSpeed(1000);
    settings.SetAnalogChannelBits(0x6); // bio input 2 and input 3
    ASSERT_EQ(0, module.DeviceSetup(settings, 10));
    int pressure = 0;
    ASSERT_EQ(0, module.StartAcquisition(0, nullptr, pressure, 0));
    ASSERT_TRUE(Recorder().IsStreaming());
    ASSERT_EQ(0x6, Recorder().GetStartIndex());

    std::vector<float> all;
    ASSERT_NO_FATAL_FAILURE(ReadThroughModule(module, 2, 1500, all));
    // The recorder's words, read independently: bio input 2 in the DC mode of
    // firmware 5 (1111.1 mV at 65535, 0 at 32768), input 3 over ±10 V. The
    // transport skipped the sub-frame sent ahead of the stream.
    for (size_t k = 0; k < 1500; ++k)
    {
        const std::vector<uint8_t> f = Recorder().GetSubFrame(k);
        ASSERT_EQ(4u, f.size());
        ASSERT_NEAR((Field16(f.data(), 0) - 32768.0) * (10000.0 / 9) / 32767, all[2 * k], 0.02) << k;
        ASSERT_NEAR(Field16(f.data(), 2) * 20.0 / 65535 - 10.0, all[2 * k + 1], 1e-3) << k;
    }
    EXPECT_EQ(0, module.Stop());
    EXPECT_FALSE(Recorder().IsStreaming());
}

TEST_F(Kym551DeviceTest, OversampledScansTakeTenSubFramesEach)
{
    // 100 scans/s from 1000 conversions/s: each scan is ten sub-frames.
    CAcquisitionModule module;
    ASSERT_EQ(0, module.FindDevices(0));
    CAcquisitionSettings settings;
    ASSERT_EQ(0, module.GetDeviceAcquisitionSettings(settings));
    settings.SetSpeed(100);
    settings.SetAnalogChannelBits(0xF);
    ASSERT_EQ(0, module.DeviceSetup(settings, 10));
    ASSERT_EQ(10, module.GetPrimaryDevice()->GetOversampling());
    int pressure = 0;
    ASSERT_EQ(0, module.StartAcquisition(0, nullptr, pressure, 0));
    EXPECT_NEAR(1000.0, Recorder().GetSubFrameRate(), 1e-9);
    Recorder().AdvanceClock(1500000);
    // 1500 sub-frames after the one sent ahead, which is skipped: 150 whole scans.
    ASSERT_TRUE(WaitUntil([&] { return module.GetPrimaryDevice()->GetUsb().GetBytesAvailable() >= 1500 * 8; }));
    std::vector<float> values;
    std::vector<float> batch(4096);
    for (int read = 0; read < 1000; ++read)
    {
        int got = 0;
        if (module.ReadData(batch.data(), static_cast<int>(batch.size()), got, nullptr, nullptr) != 0)
            break;
        values.insert(values.end(), batch.begin(), batch.begin() + 4 * got);
    }
    const int frames = static_cast<int>(values.size() / 4);
    EXPECT_EQ(150, frames);
    // Input 3 (3 Hz) follows the mean of its ten words once the channel's
    // decimation filter has settled (its lag at 3 Hz stays below 0.25 V).
    for (int k = 20; k < frames; ++k)
    {
        double sum = 0;
        for (int s = 0; s < 10; ++s)
        {
            const std::vector<uint8_t> f = Recorder().GetSubFrame(static_cast<uint64_t>(10 * k + s));
            sum += Field16(f.data(), 4) * 20.0 / 65535 - 10.0;
        }
        ASSERT_NEAR(sum / 10, values[static_cast<size_t>(4 * k + 2)], 0.25) << k;
    }
    EXPECT_EQ(0, module.Stop());
}

TEST_F(Kym551DeviceTest, DigitalOnlyRecording)
{
    // No analog input: the status word alone is streamed; nothing divides by
    // the missing inputs.
    CKym551Device device(0);
    device.SetFirstDevice(true);
    device.SetLastDevice(true);
    ASSERT_EQ(0, device.GetDeviceAcquisitionSettings(m_settings));
    for (auto& entry : m_settings.m_ain_settings)
        entry.SetModeIndex(-1);
    for (auto& entry : m_settings.m_dac_settings)
        entry.SetModeIndex(-1);
    m_settings.m_din_settings.at(0).SetModeIndex(0);
    m_settings.UpdateChannelMasks(false);
    m_settings.m_speed = 1000;
    m_settings.m_start_outputs = 0;
    ASSERT_EQ(0, device.DeviceSetup(m_settings, 4096, 1));
    ASSERT_EQ(0u, device.GetAnalogMask());
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    EXPECT_EQ(2, device.GetStartValueWord());
    EXPECT_EQ(0, device.GetStartIndexWord());
    EXPECT_EQ(static_cast<uint16_t>(-200), device.GetDelayWord());
    EXPECT_EQ(2000, device.GetBytesPerSecond());
    ASSERT_EQ(0, device.StartDevice(0));
    Deliver(device, 1000000, 1000 * 2);
    std::vector<float> values(1000, -1.0f);
    std::atomic<bool> run{true};
    int frames = 999;
    ASSERT_EQ(0, device.ReadData(values.data(), 1000, frames, nullptr, &run));
    ASSERT_EQ(999, frames);
    // Half seconds counted on the lines: scan 499 (0.499 s) reads 0, scan 500 (0.5 s) 1.
    EXPECT_EQ(0.0f, values[499]);
    EXPECT_EQ(1.0f, values[500]);
    EXPECT_EQ(0, device.Stop());
}

}  // namespace Kym551DeviceTestFile
