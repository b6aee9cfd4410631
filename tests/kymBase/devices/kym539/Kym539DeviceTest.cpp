// The KYM539 / KYM339 driver against its simulated recorder: mode tables and
// the input-mode word, the channel list and timer words, the segment tables
// and their 128 bytes, identification, start and stop sequences, a recording
// found through discovery checked against the words the recorder sent (the
// first two sub-frames dropped), a start whose first sub-frames never come,
// and the output switched off without ending the recording.
#include "acquisition/AcquisitionModule.h"
#include "channels/DacChannelSettings.h"
#include "devices/kym331/LetterProtocol.h"
#include "devices/kym539/Kym539Device.h"
#include "platform/usb/SimulatedLetterRecorder.h"

#include "support/RecorderDriverFixture.h"
#include "kymBase/devices/kym331/LetterRequests.h"

#include <gtest/gtest.h>

namespace Kym539DeviceTestFile
{

namespace
{

constexpr float FULL = 0.65535f;

class Kym539DeviceTest : public CRecorderDriverTest
{
protected:
    void SetUp() override { Plug("kym539:serial=2022-3-44,clock=manual"); }
    CSimulatedLetterRecorder& Recorder() { return RecorderAt<CSimulatedLetterRecorder>(0); }
};

CDacChannelSettings Kym539Settings(int32_t mode)
{
    CDacChannelSettings s;
    s.m_capabilities.minAmplitude = -5.0f;
    s.m_capabilities.maxAmplitude = 5.0f;
    s.m_mode = mode;
    s.m_holding_level = 0.0f;
    s.m_time_off_level = 0.0f;
    return s;
}

} // namespace

TEST(Kym539WordsTest, LevelAndDurationCodes)
{
    const struct
    {
        float volts;
        uint16_t code;
    } levels[] = {{1.0f, 2457}, {0.0f, 2047}, {-5.0f, 0}, {5.0f, 4095}, {7.0f, 4095}, {-9.0f, 0}};
    for (const auto& l : levels)
        EXPECT_EQ(l.code, CLetterProtocol::LevelCode539(l.volts)) << l.volts;
    const struct
    {
        float seconds;
        uint16_t code;
    } durations[] = {
        {FULL, 0},   {0.1f, 10257},   {0.2f, 20257},
        {0.0f, 257}, {0.654f, 65535}, // 65657 would not fit: held at the longest code
    };
    for (const auto& d : durations)
        EXPECT_EQ(d.code, CKym539Device::DurationCode(d.seconds)) << d.seconds;

    std::array<uint8_t, 4> list{};
    EXPECT_EQ(2, CLetterProtocol::CompactChannelList(CKym539Device::CHANNEL_CODES, 0b101, list));
    EXPECT_EQ((std::array<uint8_t, 4>{0x97, 0xA7, 0xA7, 0xE7}), list);
}

TEST(Kym539SegmentsTest, WaveformsBecomeSegmentTables)
{
    std::array<CKym539Device::Segment, 32> table{};
    int count = 0;

    // A unipolar pulse: 1 V for 0.1 s, then 0 V for 0.2 s; the rest stays at the holding level.
    CDacChannelSettings pulse = Kym539Settings(CDacChannelSettings::MODE_PULSE);
    pulse.m_amplitude = 1.0f;
    pulse.m_pulse_width = 0.1f;
    pulse.m_off_time = 0.2f;
    ASSERT_TRUE(CKym539Device::BuildSegments(pulse, table, count));
    EXPECT_EQ(2, count);
    std::array<uint8_t, 128> bytes{};
    CKym539Device::EncodeTable(table, bytes.data());
    const std::vector<uint8_t> v(bytes.begin(), bytes.end());
    EXPECT_EQ(2457, WordAt(v, 0));
    EXPECT_EQ(10257, WordAt(v, 1));
    EXPECT_EQ(2047, WordAt(v, 2));
    EXPECT_EQ(20257, WordAt(v, 3));
    for (size_t k = 2; k < 32; ++k)
    {
        EXPECT_EQ(2047, WordAt(v, 2 * k)) << k;
        EXPECT_EQ(0, WordAt(v, 2 * k + 1)) << k;
    }

    // Bipolar, 1.5 s wide: a whole segment and 0.09465 s of each phase.
    pulse.m_bipolar = true;
    pulse.m_pulse_width = 1.5f;
    ASSERT_TRUE(CKym539Device::BuildSegments(pulse, table, count));
    ASSERT_EQ(5, count);
    const float expected[5][2] = {{1, FULL}, {1, 0.09465f}, {-1, FULL}, {-1, 0.09465f}, {0, 0.2f}};
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_FLOAT_EQ(expected[k][0], table[static_cast<size_t>(k)].level) << k;
        EXPECT_NEAR(expected[k][1], table[static_cast<size_t>(k)].duration, 1e-6) << k;
    }
    // A pulse longer than the table holds: nothing to send.
    pulse.m_bipolar = false;
    pulse.m_pulse_width = 30 * FULL;
    EXPECT_FALSE(CKym539Device::BuildSegments(pulse, table, count));

    // Trains hold at most 15 pulses (7 bipolar); the count is written back.
    CDacChannelSettings train = Kym539Settings(CDacChannelSettings::MODE_TRAIN);
    train.m_amplitude = 2.0f;
    train.m_stop_amplitude = 2.0f;
    train.m_pulse_width = 0.001f;
    train.m_off_time = 0.0f;
    train.m_inter_train = 0.5f;
    train.m_pulse_count = 20;
    ASSERT_TRUE(CKym539Device::BuildSegments(train, table, count));
    EXPECT_EQ(15, train.m_pulse_count);
    EXPECT_EQ(16, count); // 15 pulses and one interval segment
    EXPECT_FLOAT_EQ(2.0f, table[14].level);
    EXPECT_NEAR(0.5f, table[15].duration, 1e-6);
    train.m_pulse_count = 20;
    train.m_bipolar = true;
    ASSERT_TRUE(CKym539Device::BuildSegments(train, table, count));
    EXPECT_EQ(7, train.m_pulse_count);
    EXPECT_EQ(15, count);
    EXPECT_FLOAT_EQ(-2.0f, table[1].level);
    // A pulse count of 0 divides nothing: only the interval.
    train.m_pulse_count = 0;
    ASSERT_TRUE(CKym539Device::BuildSegments(train, table, count));
    EXPECT_EQ(1, count);

    // A Step rises from the amplitude towards the stop amplitude.
    CDacChannelSettings step = Kym539Settings(CDacChannelSettings::MODE_STEP);
    step.m_amplitude = 1.0f;
    step.m_stop_amplitude = 3.0f;
    step.m_pulse_width = 0.01f;
    step.m_off_time = 0.01f;
    step.m_pulse_count = 4;
    step.m_inter_train = 0.0f;
    ASSERT_TRUE(CKym539Device::BuildSegments(step, table, count));
    EXPECT_EQ(9, count); // 4 steps each with its time off, the (empty) interval
    EXPECT_FLOAT_EQ(1.5f, table[2].level);
    EXPECT_FLOAT_EQ(2.5f, table[6].level);
    EXPECT_FLOAT_EQ(0.0f, table[1].level); // the time off at the off level
    EXPECT_NEAR(0.01f, table[1].duration, 1e-6);

    // A custom waveform of 40 pairs: 32 segments, levels and durations cut to the output.
    CDacChannelSettings custom = Kym539Settings(CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE);
    for (int k = 0; k < 40; ++k)
    {
        custom.m_custom_points.push_back(k == 0 ? 900.0f : 10.0f); // ms
        custom.m_custom_points.push_back(k == 1 ? 9.0f : 0.5f * static_cast<float>(k % 3));
    }
    ASSERT_TRUE(CKym539Device::BuildSegments(custom, table, count));
    EXPECT_EQ(32, count);
    EXPECT_FLOAT_EQ(FULL, table[0].duration);
    EXPECT_FLOAT_EQ(5.0f, table[1].level);
    EXPECT_NEAR(0.01f, table[2].duration, 1e-7);
    EXPECT_FLOAT_EQ(1.0f, table[2].level);
}

TEST_F(Kym539DeviceTest, IdentificationModesAndInputModeWord)
{
    CKym539Device device(0);
    EXPECT_EQ(3, device.GetModel());
    EXPECT_EQ(wxS("KYM539"), device.GetDeviceName());
    EXPECT_EQ(wxS("2022-3-44"), device.GetSerial());
    EXPECT_TRUE(device.GetUsb().IsOpen()); // stays open after identification
    ExpectLetterRequests(Recorder().GetRequestLog(), {{'r', 'M', 100, 1}, {'w', 'O', 0x800, 0}, {'r', 'H', 0x0BF0, 0}});
    ASSERT_EQ(4u, device.GetAnalogChannels().size());
    ASSERT_EQ(1u, device.GetOutputChannels().size());
    EXPECT_TRUE(device.GetDigitalInputChannels().empty());
    const char* names[] = {"BNC", "0.3-35Hz", "0.03-150Hz", "3-10KHz"};
    const int codes[] = {3, 2, 1, 0};
    for (int ch = 0; ch < 2; ++ch)
    {
        int modes = 0;
        device.GetAnalogChannel(ch)->GetModeCount(modes);
        ASSERT_EQ(4, modes);
        for (int m = 0; m < 4; ++m)
        {
            ASSERT_EQ(0, device.GetAnalogChannel(ch)->SetMode(m));
            EXPECT_EQ(wxString(names[m]), device.GetAnalogChannel(ch)->GetModeName());
            int code = -1;
            device.GetAnalogChannel(ch)->GetModeHardwareCode(code);
            EXPECT_EQ(codes[m], code);
        }
    }
    EXPECT_EQ(wxS("mV"), device.GetAnalogChannel(0)->GetModeUnits());
    EXPECT_FLOAT_EQ(0.005f, device.GetAnalogChannel(0)->RawToUnits(65535));
    EXPECT_EQ(wxS("QXH1"), device.GetAnalogChannel(3)->GetModeName());
    EXPECT_FLOAT_EQ(-5.0f, device.GetAnalogChannel(3)->RawToUnits(0));
    const DacOutputCapabilities& cap = device.GetOutputChannels()[0].GetOutputCapabilities();
    EXPECT_EQ(543, cap.offeredModes);
    EXPECT_EQ(32, cap.segmentMemory);
    EXPECT_EQ(6u, cap.flags);

    // input 1 "0.03-150Hz" (1), input 2 "3-10KHz" (0): index 0 x 4 + 1.
    device.GetAnalogChannel(0)->SetMode(2);
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.SetInputMode());
    EXPECT_EQ(1, Recorder().GetInputModeIndex());
    Recorder().FailNextRequests(1, 'N');
    EXPECT_EQ(9, device.SetInputMode());
    EXPECT_EQ(11, device.SetDigitalOutputs(1));
    // There is no hardware test: none is reported as passed.
    EXPECT_EQ(11, device.TestHardware(0, 0, 0));
    EXPECT_FALSE(device.GetTestReport().empty());

    // The KYM339: input 2 has BNC only; input 1 in "0.03-150Hz" gives 3 x 4 + 1 = 13.
    Plug("kym339:clock=manual");
    CKym539Device small(0);
    EXPECT_EQ(5, small.GetModel());
    EXPECT_EQ(wxS("KYM339"), small.GetDeviceName());
    int modes = 0;
    small.GetAnalogChannel(1)->GetModeCount(modes);
    EXPECT_EQ(1, modes);
    small.GetAnalogChannel(0)->SetMode(2);
    EXPECT_EQ(0, small.SetInputMode());
    EXPECT_EQ(13, Recorder().GetInputModeIndex());

    // Another model: 7; 'H' refused: 13.
    Plug("kym331:clock=manual");
    CKym539Device other(0);
    EXPECT_EQ(-1, other.GetModel());
    EXPECT_EQ(wxS("None"), other.GetDeviceName());
    Plug("kym539:clock=manual");
    Recorder().FailNextRequests(1, 'H');
    CKym539Device silent(0);
    EXPECT_EQ(-1, silent.GetModel());
    EXPECT_FALSE(silent.GetUsb().IsOpen());
}

TEST_F(Kym539DeviceTest, RecordingThroughDiscoveryDropsTwoSubFramesAndMatchesTheSentWords)
{
    CAcquisitionModule module;
    ASSERT_EQ(0, module.FindDevices(0));
    auto* device = dynamic_cast<CKym539Device*>(module.GetPrimaryDevice());
    ASSERT_NE(nullptr, device);
    // Inputs 1 (biopotential 0.3-35Hz) and 3, the output recorded, 1000/s.
    ConfigureLetterDevice(*device, m_settings, 1000, 0b101, 1, false);
    ASSERT_EQ(1, device->GetOversampling());
    device->GetAnalogChannel(0)->SetMode(1);
    CDacChannelSettings& output = device->GetOutputChannels()[0].GetSettings();
    output.m_mode = CDacChannelSettings::MODE_CONSTANT;
    output.m_amplitude = 1.0f;
    Recorder().SetTriggerSubFrame(5);
    Recorder().ClearRequestLog();
    const int words = 3;
    const size_t samples = 3000;
    std::vector<float> all;
    CDeviceMark mark;
    {
        CClockStepper stepper(Recorder(), 100000);
        ASSERT_EQ(0, device->PreStartSetup(nullptr));
        ASSERT_EQ(0, device->StartDevice(1));
        // 'N' with (3 x 4) | 2; 'K' 0xA797 / 0xE7A7; 'M' 100 - 2 + 1 = 99 and 256 + 2; 'O' (the constant); 'J'.
        ExpectLetterRequests(Recorder().GetRequestLog(), {{'w', 'N', 0, 14},
                                                          {'r', 'K', 0xA797, 0xE7A7},
                                                          {'r', 'M', 99, 258},
                                                          {'w', 'O', 2457, 0},
                                                          {'w', 'J', 21, 1}});
        std::atomic<bool> run{true};
        std::vector<float> values(1000 * words);
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                int n = 1000;
                const int result = device->ReadData(values.data(), 1000 * words, n, &mark, &run);
                EXPECT_TRUE(result == 0 || result == -3) << result;
                all.insert(all.end(), values.begin(), values.begin() + n * words);
                return all.size() >= samples * words;
            }));
    }
    EXPECT_FALSE(mark.IsSet()); // this recorder never marks
    // The first two sub-frames were thrown away: sample s is sub-frame s + 2.
    for (size_t s = 0; s < samples; ++s)
    {
        const std::vector<uint8_t> frame = Recorder().GetSubFrame(s + 2);
        ASSERT_EQ(6u, frame.size());
        const float* v = &all[s * words];
        ASSERT_NEAR(-0.005 + 0.01 * WordAt(frame, 0) / 65535.0, v[0], 1e-7) << s;
        ASSERT_NEAR(-5.0 + 10.0 * WordAt(frame, 1) / 65535.0, v[1], 1e-4) << s;
        ASSERT_NEAR(-5.0 + 10.0 * (WordAt(frame, 2) & 0x7FFF) / 4096.0, v[2], 1e-4) << s;
    }
    EXPECT_EQ(0x8000 | 2457, WordAt(Recorder().GetSubFrame(5), 2));
    EXPECT_NEAR(0.99854, all[3 * 3 + 2], 1e-4); // sample 3 is the flagged sub-frame 5

    // The output off: 'O' at 0 V only, and the recording goes on.
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device->StopOutputs());
    ExpectLetterRequests(Recorder().GetRequestLog(), {{'w', 'O', 0x800, 0}});
    EXPECT_TRUE(device->GetUsb().IsRunning());
    EXPECT_TRUE(Recorder().IsStreaming());

    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device->StopSweep());
    {
        CClockStepper stepper(Recorder(), 100000);
        EXPECT_EQ(0, device->RestartSweep(0));
    }
    EXPECT_EQ(0, device->Stop());
    // The sweep's restart sends the output again (its start value is not looked at).
    ExpectLetterRequests(Recorder().GetRequestLog(), {{'r', 'M', 99, 258},
                                                      {'w', 'O', 2457, 0},
                                                      {'r', 'K', 0xA797, 0xE7A7},
                                                      {'r', 'M', 99, 258},
                                                      {'w', 'J', 21, 1},
                                                      {'r', 'M', 100, 1},
                                                      {'w', 'O', 0x800, 0}});
    EXPECT_FALSE(Recorder().IsStreaming());
    EXPECT_EQ(0u, device->GetReadBufferBytes());
}

TEST_F(Kym539DeviceTest, OutputSegmentsAndFailedStarts)
{
    CKym539Device device(0);
    CDacChannelSettings& s = device.GetOutputChannels()[0].GetSettings();
    SetShortPulse(s);
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.StartDacs(1, true, false));
    ASSERT_EQ(1u, Recorder().GetBulkWrites().size());
    const std::vector<uint8_t> block = Recorder().GetBulkWrites().front();
    ASSERT_EQ(128u, block.size());
    EXPECT_EQ(2457, WordAt(block, 0));
    EXPECT_EQ(10257, WordAt(block, 1));
    const UsbSetupPacket p = Recorder().GetSegmentRequest();
    EXPECT_EQ('P', p.request);
    EXPECT_EQ(device.GetOutputChannels()[0].GetSettings().m_train_count * 256 + 2, p.value);
    EXPECT_EQ(10257, p.index); // 0.1 s x 100000 + 257

    // The same table again is not written again, only started ('P'); a table
    // that differs in its last byte is written; after a stop the table is written anew.
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.StartDacs(1, true, false));
    EXPECT_TRUE(Recorder().GetBulkWrites().empty()); // (the log was cleared)
    ExpectLetterRequests(Recorder().GetRequestLog(), {{'w', 'P', p.value, p.index}});
    CDacChannelSettings& again = device.GetOutputChannels()[0].GetSettings();
    again.m_mode = CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE;
    again.m_custom_points.clear();
    for (int k = 0; k < 32; ++k)
    {
        again.m_custom_points.push_back(1.0f);
        again.m_custom_points.push_back(0.0f);
    }
    EXPECT_EQ(0, device.StartDacs(1, true, false));
    ASSERT_EQ(1u, Recorder().GetBulkWrites().size());
    again.m_custom_points.back() = 1.0f; // segment 32's level: the table's last bytes
    EXPECT_EQ(0, device.StartDacs(1, true, false));
    ASSERT_EQ(2u, Recorder().GetBulkWrites().size());
    EXPECT_EQ(2457, WordAt(Recorder().GetBulkWrites().back(), 62));
    EXPECT_EQ(0, device.StartDacs(1, true, false));
    EXPECT_EQ(2u, Recorder().GetBulkWrites().size());
    EXPECT_EQ(0, device.StopDacs(1));
    EXPECT_EQ(0, device.StartDacs(1, true, false));
    EXPECT_EQ(3u, Recorder().GetBulkWrites().size());

    // Off and Constant go out as a level; StopDacs sends 0 V whatever the mask.
    s.m_mode = CDacChannelSettings::MODE_CONSTANT;
    s.m_amplitude = -2.0f;
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.StartDacs(1, true, false));
    EXPECT_EQ(0, device.StopDacs(0));
    ExpectLetterRequests(Recorder().GetRequestLog(), {{'w', 'O', 1228, 0}, {'w', 'O', 0x800, 0}});

    // Step commands on the output: fire (bit 0) sends the level, stop (bit 1) 0 V.
    Recorder().ClearRequestLog();
    CSequenceMessage::Command command;
    command.keptBits = -1;
    command.parameters[static_cast<size_t>(device.GetFirstOutput())] = 0x1;
    EXPECT_EQ(0, device.ChangeOutputCommand(command));
    command.parameters[static_cast<size_t>(device.GetFirstOutput())] = 0x2;
    EXPECT_EQ(0, device.ChangeOutputCommand(command));
    ExpectLetterRequests(Recorder().GetRequestLog(), {{'w', 'O', 1228, 0}, {'w', 'O', 0x800, 0}});

    // No sample arrives: after 99 tries of 10 ms the start gives 20, stopped.
    ConfigureLetterDevice(device, m_settings, 1000, 0b1, 0, false);
    EXPECT_EQ(20, device.StartDevice(0));
    EXPECT_FALSE(device.GetUsb().IsRunning());
    // No rate: refused before anything is sent.
    ConfigureLetterDevice(device, m_settings, 0, 0b1, 0, false);
    Recorder().ClearRequestLog();
    EXPECT_EQ(1, device.StartDevice(0));
    EXPECT_TRUE(Recorder().GetRequestLog().empty());
    // A failed 'K' or 'J' (the recorder did not start sampling): 9.
    ConfigureLetterDevice(device, m_settings, 1000, 0b1, 0, false);
    Recorder().FailNextRequests(1, 'K');
    EXPECT_EQ(9, device.StartDevice(0));
    Recorder().FailNextRequests(1, 'J');
    EXPECT_EQ(9, device.StartDevice(0));
    EXPECT_FALSE(device.GetUsb().IsRunning());
    EXPECT_EQ(0, device.Stop());
}

}  // namespace Kym539DeviceTestFile
