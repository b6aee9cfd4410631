// The KYM331 driver against its simulated recorder: the channel list, timer
// divisor, counts and level words; identification, start and stop request
// sequences; the 64-byte output block; a recording found through discovery
// whose values are checked against the words the recorder sent; the trigger
// mark; outputs switched off without ending the recording; reads once the
// run flag is cleared; and a start without a rate.
#include "acquisition/AcquisitionModule.h"
#include "channels/DacChannelSettings.h"
#include "devices/kym331/Kym331Device.h"
#include "devices/kym331/LetterProtocol.h"
#include "platform/usb/SimulatedLetterRecorder.h"

#include "support/RecorderDriverFixture.h"
#include "kymBase/devices/kym331/LetterRequests.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace Kym331DeviceTestFile
{

namespace
{

class Kym331DeviceTest : public CRecorderDriverTest
{
protected:
    void SetUp() override { Plug("kym331:serial=2021-55-7,clock=manual"); }
    CSimulatedLetterRecorder& Recorder() { return RecorderAt<CSimulatedLetterRecorder>(0); }
};

DacOutputCapabilities Kym331Capabilities()
{
    DacOutputCapabilities c;
    c.maxDelay = 1500.0f;
    c.minAmplitude = -10.0f;
    c.maxAmplitude = 10.0f;
    c.amplitudeResolution = 0.01f;
    c.segmentLimit = 250;
    c.timeBase = 0.0001f;
    c.maxWidth = 6.0f;
    c.maxWidthMode1 = 6.0f;
    c.maxRepetitions = 250;
    c.maxInterTrain = 1500.0f;
    c.offeredModes = 31;
    return c;
}

std::array<uint8_t, 3> Count(int64_t v)
{
    std::array<uint8_t, 3> out{};
    CLetterProtocol::Count24(v, out.data());
    return out;
}

} // namespace

TEST(Kym331WordsTest, ChannelListTimerCountsAndLevels)
{
    // Only inputs 2 and 3: their codes move to the front, the rest keep theirs.
    std::array<uint8_t, 8> list{};
    EXPECT_EQ(2, CLetterProtocol::CompactChannelList(CKym331Device::CHANNEL_CODES, 0b110, list));
    EXPECT_EQ((std::array<uint8_t, 8>{0xC7, 0x97, 0x97, 0xD7, 0xA7, 0xE7, 0xB7, 0xF7}), list);
    EXPECT_EQ(0x97C7, CLetterProtocol::Word(list[0], list[1]));
    EXPECT_EQ(0xD797, CLetterProtocol::Word(list[2], list[3]));
    EXPECT_EQ(0xE7A7, CLetterProtocol::Word(list[4], list[5]));
    EXPECT_EQ(0xF7B7, CLetterProtocol::Word(list[6], list[7]));

    const struct
    {
        int oversampling;
        float rate;
        int channels;
        uint16_t divisor;
    } timers[] = {
        {10, 1000.0f, 8, 3},  // c = 10000: 100000 / 10000 - 8 + 1
        {1, 12500.0f, 8, 1},  // 8 - 8 + 1
        {10, 100.0f, 1, 100}, // c = 1000
        {1, 3.0f, 1, 33333},  // 100000 / 3
    };
    for (const auto& t : timers)
    {
        uint16_t word = 0;
        ASSERT_TRUE(
            CLetterProtocol::TimerDivisor(CLetterProtocol::ConversionRate(t.oversampling, t.rate), t.channels, word));
        EXPECT_EQ(t.divisor, word) << t.rate;
    }
    // No conversion rate: no divisor (nothing divided by zero).
    uint16_t word = 77;
    EXPECT_FALSE(CLetterProtocol::TimerDivisor(CLetterProtocol::ConversionRate(1, 0.5f), 1, word));
    EXPECT_EQ(77, word);

    const struct
    {
        int64_t value;
        std::array<uint8_t, 3> bytes;
    } counts[] = {
        {256, {1, 2, 1}}, // a low byte of 0 goes out as 1
        {0, {1, 1, 1}},           {0x010203, {3, 3, 2}},
        {10000, {0x10, 0x28, 1}}, {0xFFFF, {0xFF, 0x00, 1}}, // bits 8-15 plus 1 wrap
        {-5, {1, 1, 1}},
    };
    for (const auto& c : counts)
        EXPECT_EQ(c.bytes, Count(c.value)) << c.value;

    const struct
    {
        float volts;
        uint16_t code;
    } levels[] = {
        {0.0f, 0x800}, {-10.0f, 0},   {5.0f, 3072},
        {2.0f, 2457},  {-2.0f, 1638}, {10.0f, 4095}, // (20 x 4096 / 20) = 4096 would be 0 in 12 bits: held at the top
        {25.0f, 4095}, {-25.0f, 0},
    };
    for (const auto& l : levels)
        EXPECT_EQ(l.code, CLetterProtocol::LevelCode331(l.volts)) << l.volts;
}

TEST(Kym331BlockTest, OutputBlockFields)
{
    CDacChannelSettings pulse;
    pulse.m_capabilities = Kym331Capabilities();
    pulse.m_mode = CDacChannelSettings::MODE_PULSE;
    pulse.m_amplitude = 2.0f;
    pulse.m_holding_level = 0.0f;
    pulse.m_delay = 0.15f;        // (0.15 + 0.1) x 20000 = 5000
    pulse.m_pulse_width = 0.001f; // 10 counts of 0.1 ms
    pulse.m_off_time = 0.002f;    // 40 counts of 50 us
    pulse.m_pulse_count = 1;
    pulse.m_train_count = 1;
    CDacChannelSettings constant;
    constant.m_capabilities = Kym331Capabilities();
    constant.m_mode = CDacChannelSettings::MODE_CONSTANT;
    constant.m_amplitude = 3.0f;
    constant.m_holding_level = 3.0f;

    std::array<uint8_t, 64> block{};
    CKym331Device::BuildOutputBlock(pulse, constant, 1, block.data());
    const std::array<uint8_t, 21> first = {0x88, 0x14, 1,    40,   1,    1,    10,   1, 1, 40, 1,
                                           1,    0x00, 0x08, 0x99, 0x09, 0x99, 0x09, 1, 1, 9};
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], block[i]) << "byte " << i;
    // Output 2 is not fired: its amplitude words are 0 V, its holding level stays.
    EXPECT_EQ(0x00, block[35]);
    EXPECT_EQ(0x08, block[36]);
    EXPECT_EQ(2662, block[33] | (block[34] << 8)); // (3 + 10) x 204.8 = 2662.4
    EXPECT_EQ(3.0f, constant.m_amplitude);
    EXPECT_EQ(9, block[41]);
    EXPECT_EQ(3, block[42]);
    for (size_t i = 43; i < 64; ++i)
        EXPECT_EQ(0, block[i]) << i;

    // Bipolar: the second phase is the negative amplitude.
    pulse.m_bipolar = true;
    CKym331Device::BuildOutputBlock(pulse, constant, 3, block.data());
    EXPECT_EQ(1638, block[16] | (block[17] << 8));

    // A Step of 0.5 s: output 1 sends the width doubled (10000), output 2 not (5000).
    CDacChannelSettings step;
    step.m_capabilities = Kym331Capabilities();
    step.m_mode = CDacChannelSettings::MODE_STEP;
    step.m_pulse_width = 0.5f;
    step.m_off_time = 0.0f;
    step.m_pulse_count = 4;
    step.m_step_increment = 1.0f;
    CKym331Device::BuildOutputBlock(step, step, 3, block.data());
    EXPECT_EQ(Count(10000), (std::array<uint8_t, 3>{block[6], block[7], block[8]}));
    EXPECT_EQ(Count(5000), (std::array<uint8_t, 3>{block[27], block[28], block[29]}));
    EXPECT_EQ(6, block[18]);  // 4 pulses + 1, + 1 more without time off
    EXPECT_EQ(12, block[20]); // a Step without time off
    EXPECT_EQ(CLetterProtocol::LevelCode331(1.0f - 10.0f), block[16] | (block[17] << 8));
    step.m_off_time = 0.01f;
    step.m_step_increment = -1.0f;
    CKym331Device::BuildOutputBlock(step, step, 3, block.data());
    EXPECT_EQ(5, block[18]);
    EXPECT_EQ(10, block[20]);
    EXPECT_EQ(CLetterProtocol::LevelCode331(-1.0f + 10.01f), block[16] | (block[17] << 8));

    // Levels beyond the output's range never wrap to the other rail.
    CDacChannelSettings high = constant;
    high.m_amplitude = 25.0f;
    high.m_holding_level = 10.0f;
    CDacChannelSettings low = constant;
    low.m_amplitude = -25.0f;
    low.m_holding_level = -30.0f;
    CKym331Device::BuildOutputBlock(high, low, 3, block.data());
    EXPECT_EQ(4095, block[12] | (block[13] << 8));
    EXPECT_EQ(4095, block[14] | (block[15] << 8));
    EXPECT_EQ(0, block[33] | (block[34] << 8));
    EXPECT_EQ(0, block[35] | (block[36] << 8));
    // A delay beyond the 24 bits of a count is held at the longest count.
    high.m_delay = 1500.0f;
    CKym331Device::BuildOutputBlock(high, low, 3, block.data());
    EXPECT_EQ((std::array<uint8_t, 3>{0xFF, 0x00, 0x00}), (std::array<uint8_t, 3>{block[0], block[1], block[2]}));
}

TEST_F(Kym331DeviceTest, IdentificationAndItsFailures)
{
    CKym331Device device(0);
    EXPECT_EQ(4, device.GetModel());
    EXPECT_EQ(wxS("KYM331"), device.GetDeviceName());
    EXPECT_EQ(wxS("2021-55-7"), device.GetSerial());
    EXPECT_EQ(5, device.GetFirmwareVersion());
    EXPECT_FALSE(device.GetUsb().IsOpen());
    EXPECT_EQ(8u, device.GetAnalogChannels().size());
    EXPECT_EQ(2u, device.GetOutputChannels().size());
    EXPECT_EQ(1u, device.GetDigitalInputChannels().size());
    EXPECT_EQ(wxS("Volts"), device.GetAnalogChannel(0)->GetModeUnits());
    EXPECT_EQ(wxS("Record"), device.GetAnalogChannel(0)->GetModeName());
    EXPECT_FLOAT_EQ(10.0f, device.GetAnalogChannel(7)->RawToUnits(65535));
    EXPECT_FLOAT_EQ(-10.0f, device.GetAnalogChannel(7)->RawToUnits(0));
    EXPECT_FLOAT_EQ(0.0f, device.GetOutputChannels()[1].RawToUnits(2048));
    const DacOutputCapabilities& cap = device.GetOutputChannels()[0].GetOutputCapabilities();
    EXPECT_EQ(1500.0f, cap.maxDelay);
    EXPECT_EQ(-10.0f, cap.minAmplitude);
    EXPECT_EQ(250, cap.segmentLimit);
    EXPECT_EQ(31, cap.offeredModes);
    // A stop sequence first (timer words of 1 and 1, both outputs to 0 V, digital outputs 0), then 'H'.
    ExpectLetterRequests(
        Recorder().GetRequestLog(),
        {{'r', 'M', 1, 1}, {'w', 'O', 0x800, 0}, {'w', 'Q', 0x800, 0}, {'w', 'T', 0, 0}, {'r', 'H', 0x0BF0, 0}});

    // Another model at the index: 7 and "None"; 'H' refused: 13.
    Plug("kym539:clock=manual");
    CKym331Device other(0);
    EXPECT_EQ(-1, other.GetModel());
    EXPECT_EQ(wxS("None"), other.GetDeviceName());
    EXPECT_EQ(7, other.InitializeDevice());
    Plug("kym331:clock=manual");
    Recorder().FailNextRequests(1, 'H');
    CKym331Device silent(0);
    EXPECT_EQ(-1, silent.GetModel());
    EXPECT_FALSE(silent.GetUsb().IsOpen());
    Recorder().FailNextRequests(1, 'H');
    EXPECT_EQ(13, silent.InitializeDevice());
    // The default serial of the simulator: 20, board 60, recorder 1, firmware 5.
    EXPECT_EQ(0, silent.InitializeDevice());
    EXPECT_EQ(wxS("2020-60-1"), silent.GetSerial());

    // The simulated form builds the tables without USB.
    CKym331Device simulated(-1, 200);
    EXPECT_EQ(200, simulated.GetModel());
    EXPECT_EQ(8u, simulated.GetAnalogChannels().size());
    CKym331Device none(-1, 17);
    EXPECT_EQ(-1, none.GetModel());
    EXPECT_TRUE(none.GetAnalogChannels().empty());
}

TEST_F(Kym331DeviceTest, StartSweepAndStopSequences)
{
    CKym331Device device(0);
    // Inputs 2 and 3, output 1 and the digital input recorded, 1000/s: 10 sub-frames per sample.
    ConfigureLetterDevice(device, m_settings, 1000, 0b110, 0b01, true);
    ASSERT_EQ(10, device.GetOversampling());
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.StartDevice(0));
    // c = 10000: divisor 100000 / 10000 - 2 + 1 = 9; 256 + 2 inputs.
    ExpectLetterRequests(Recorder().GetRequestLog(), {{'r', 'K', 0x97C7, 0xD797},
                                                      {'r', 'L', 0xE7A7, 0xF7B7},
                                                      {'r', 'U', 0x401, 0},
                                                      {'r', 'M', 9, 258},
                                                      {'w', 'T', 0, 0},
                                                      {'w', 'J', 21, 1}});
    EXPECT_EQ(1u, Recorder().GetBulkWrites().size());
    EXPECT_EQ(64u, Recorder().GetBulkWrites().front().size());
    EXPECT_TRUE(Recorder().IsStreaming());
    EXPECT_EQ(258, device.GetChannelCountWord());
    EXPECT_EQ(9, device.GetTimerDivisorWord());

    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.StopSweep());
    EXPECT_EQ(0, device.RestartSweep(0));
    EXPECT_EQ(0, device.Stop());
    ExpectLetterRequests(Recorder().GetRequestLog(), {{'r', 'M', 9, 258},
                                                      {'r', 'M', 9, 258},
                                                      {'r', 'M', 9, 258},
                                                      {'w', 'O', 0x800, 0},
                                                      {'w', 'Q', 0x800, 0},
                                                      {'w', 'T', 0, 0}});
    EXPECT_EQ(0u, device.GetReadBufferBytes());

    // All eight inputs at 1000/s with ten sub-frames: divisor 3, nothing recorded besides.
    ConfigureLetterDevice(device, m_settings, 1000, 0xFF, 0, false);
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.StartDevice(0));
    ExpectLetterRequests(Recorder().GetRequestLog(), {{'r', 'K', 0xC787, 0xD797},
                                                      {'r', 'L', 0xE7A7, 0xF7B7},
                                                      {'r', 'U', 0, 0},
                                                      {'r', 'M', 3, 8},
                                                      {'w', 'T', 0, 0},
                                                      {'w', 'J', 21, 1}});
    EXPECT_EQ(0, device.Stop());

    // A failed 'K' or 'J' ends the start with 9.
    Recorder().FailNextRequests(1, 'K');
    EXPECT_EQ(9, device.StartDevice(0));
    Recorder().FailNextRequests(1, 'J');
    EXPECT_EQ(9, device.StartDevice(0));
    EXPECT_EQ(0, device.Stop());

    // No rate: refused before anything is sent, nothing divided by zero.
    ConfigureLetterDevice(device, m_settings, 0, 0x1, 0, false);
    Recorder().ClearRequestLog();
    EXPECT_EQ(1, device.StartDevice(0));
    EXPECT_TRUE(Recorder().GetRequestLog().empty());
}

TEST_F(Kym331DeviceTest, RecordingThroughDiscoveryMatchesTheSentWords)
{
    CAcquisitionModule module;
    ASSERT_EQ(0, module.FindDevices(0));
    auto* device = dynamic_cast<CKym331Device*>(module.GetPrimaryDevice());
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(4, device->GetModel());

    // Inputs 1 and 8, both outputs and the digital input, 10000/s, one sub-frame per sample.
    ConfigureLetterDevice(*device, m_settings, 10000, 0x81, 0b11, true);
    ASSERT_EQ(1, device->GetOversampling());
    CDacChannelSettings& output = device->GetOutputChannels()[0].GetSettings();
    output.m_mode = CDacChannelSettings::MODE_CONSTANT;
    output.m_amplitude = 2.5f;
    Recorder().SetTriggerSubFrame(3);
    const int words = 5;
    const size_t samples = 20000;
    std::vector<float> all;
    CDeviceMark mark;
    {
        CClockStepper stepper(Recorder(), 100000);
        ASSERT_EQ(0, device->PreStartSetup(nullptr));
        ASSERT_EQ(0, device->StartDevice(1));
        std::atomic<bool> run{true};
        std::vector<float> values(5000 * words);
        int frames = 100;
        ASSERT_EQ(0, device->ReadData(values.data(), 5000 * words, frames, &mark, &run));
        all.insert(all.end(), values.begin(), values.begin() + frames * words);
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                int n = 5000;
                const int result = device->ReadData(values.data(), 5000 * words, n, &mark, &run);
                EXPECT_TRUE(result == 0 || result == -3) << result;
                all.insert(all.end(), values.begin(), values.begin() + n * words);
                return all.size() >= samples * words;
            }));
    }
    EXPECT_EQ(2560, Recorder().GetOutputLevel(0)); // (2.5 + 10) x 4096 / 20
    EXPECT_EQ(3, mark.GetPosition());
    EXPECT_EQ(wxS("Trigger"), mark.GetText());

    // Independently: analog -10 + 20 w / 65535, outputs -10 + 20 w / 4096
    // with bit 15 dropped, the digital word as it came.
    for (size_t s = 0; s < samples; ++s)
    {
        const std::vector<uint8_t> frame = Recorder().GetSubFrame(s);
        ASSERT_EQ(10u, frame.size());
        const float* v = &all[s * words];
        ASSERT_NEAR(-10.0 + 20.0 * WordAt(frame, 0) / 65535.0, v[0], 1e-4) << s;
        ASSERT_NEAR(-10.0 + 20.0 * WordAt(frame, 1) / 65535.0, v[1], 1e-4) << s;
        ASSERT_NEAR(-10.0 + 20.0 * (WordAt(frame, 2) & 0x7FFF) / 4096.0, v[2], 1e-4) << s;
        ASSERT_NEAR(-10.0 + 20.0 * (WordAt(frame, 3) & 0x7FFF) / 4096.0, v[3], 1e-4) << s;
        ASSERT_EQ(static_cast<float>(WordAt(frame, 4)), v[4]) << s;
    }
    EXPECT_NEAR(2.5, all[2], 1e-4);
    EXPECT_NEAR(0.0, all[3], 1e-4);
    EXPECT_EQ(0x8000 | 2560, WordAt(Recorder().GetSubFrame(3), 2)); // the flagged word itself
    // Input 8 is wired to output 1: it reads the 2.5 V output 1 holds, within a
    // code of the input (20 V / 65535).
    for (size_t s = 0; s < samples; ++s)
        ASSERT_NEAR(2.5, all[s * words + 1], 1e-3) << s;
    // Input 1 is a sine of 1 Hz: both halves were seen.
    double lowest = 1e9;
    double highest = -1e9;
    for (size_t s = 0; s < samples; ++s)
    {
        lowest = std::min<double>(lowest, all[s * words]);
        highest = std::max<double>(highest, all[s * words]);
    }
    EXPECT_LT(lowest, -3.0);
    EXPECT_GT(highest, 3.0);

    // Outputs off: both at 0 V, and the recording goes on.
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device->StopOutputs());
    ExpectLetterRequests(Recorder().GetRequestLog(), {{'w', 'O', 0x800, 0}, {'w', 'Q', 0x800, 0}});
    EXPECT_EQ(0x800, Recorder().GetOutputLevel(0));
    EXPECT_EQ(0x800, Recorder().GetOutputLevel(1));
    EXPECT_TRUE(device->GetUsb().IsRunning());
    Recorder().AdvanceClock(1000000);
    std::vector<float> values(100 * words);
    std::atomic<bool> run{true};
    int frames = 100;
    EXPECT_EQ(0, device->ReadData(values.data(), 100 * words, frames, nullptr, &run));
    EXPECT_EQ(100, frames);
    EXPECT_EQ(0, device->Stop());
}

TEST_F(Kym331DeviceTest, OversampledScansTakeTheLargestOutputAndTheOredBits)
{
    CKym331Device device(0);
    // Input 1, output 2 and the digital input at 1000/s: ten sub-frames per sample.
    ConfigureLetterDevice(device, m_settings, 1000, 0x1, 0b10, true);
    ASSERT_EQ(10, device.GetOversampling());
    CDacChannelSettings& output = device.GetOutputChannels()[1].GetSettings();
    output.m_mode = CDacChannelSettings::MODE_CONSTANT;
    output.m_amplitude = -4.0f;
    Recorder().SetTriggerSubFrame(57);
    ASSERT_EQ(0, device.StartDevice(2));
    Deliver(device, 200000, 200 * 10 * 6); // 200 samples of ten sub-frames of three words
    std::atomic<bool> run{true};
    std::vector<float> values(600);
    int frames = 200;
    CDeviceMark mark;
    ASSERT_EQ(0, device.ReadData(values.data(), 600, frames, &mark, &run));
    ASSERT_EQ(200, frames);
    EXPECT_EQ(5, mark.GetPosition());
    for (size_t s = 0; s < 200; ++s)
    {
        double largest = -1e9;
        double sum = 0;
        uint32_t bits = 0;
        for (uint64_t k = 0; k < 10; ++k)
        {
            const std::vector<uint8_t> frame = Recorder().GetSubFrame(s * 10 + k);
            sum += -10.0 + 20.0 * WordAt(frame, 0) / 65535.0;
            largest = std::max(largest, -10.0 + 20.0 * (WordAt(frame, 1) & 0x7FFF) / 4096.0);
            bits |= WordAt(frame, 2);
        }
        // The mean passes the channel's anti-aliasing low-pass: close, not equal.
        if (s >= 20)
            EXPECT_NEAR(sum / 10, values[3 * s], 0.05) << s;
        EXPECT_NEAR(largest, values[3 * s + 1], 1e-4) << s;
        EXPECT_EQ(static_cast<float>(bits), values[3 * s + 2]) << s;
    }
    EXPECT_NEAR(-4.0, values[1], 1e-2); // (-4 + 10) x 204.8 = 1228.8: 1228 is -4.0039 V
    EXPECT_EQ(0, device.Stop());
}

TEST_F(Kym331DeviceTest, ReadsAfterTheRunFlagClearsDeliverOnlyNewScans)
{
    CKym331Device device(0);
    ConfigureLetterDevice(device, m_settings, 10000, 0x1, 0, false);
    ASSERT_EQ(1, device.GetOversampling());
    ASSERT_EQ(0, device.StartDevice(0));
    Deliver(device, 1000, 20); // ten sub-frames of one word
    std::atomic<bool> run{false};
    std::vector<float> values(100, -99.0f);
    int frames = 50;
    ASSERT_EQ(0, device.ReadData(values.data(), 100, frames, nullptr, &run));
    EXPECT_EQ(10, frames); // what arrived, not the 50 asked for
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(-10.0 + 20.0 * WordAt(Recorder().GetSubFrame(static_cast<uint64_t>(i)), 0) / 65535.0, values[i],
                    1e-4);
    EXPECT_EQ(-99.0f, values[10]);
    // Nothing more has arrived: nothing is delivered and the reason is given.
    std::fill(values.begin(), values.end(), -99.0f);
    frames = 50;
    EXPECT_EQ(-3, device.ReadData(values.data(), 100, frames, nullptr, &run));
    EXPECT_EQ(0, frames);
    EXPECT_EQ(-99.0f, values[0]);
    frames = 0;
    EXPECT_EQ(-3, device.ReadData(values.data(), 100, frames, nullptr, &run));
    EXPECT_EQ(0, device.Stop());
    frames = 5;
    EXPECT_NE(0, device.ReadData(values.data(), 100, frames, nullptr, &run));
    EXPECT_EQ(0, frames);
}

TEST_F(Kym331DeviceTest, ADisconnectEndsTheReadsWithTheTransportError)
{
    CKym331Device device(0);
    ConfigureLetterDevice(device, m_settings, 10000, 0x1, 0, false);
    ASSERT_EQ(0, device.StartDevice(0));
    Deliver(device, 1000, 20);
    Recorder().Disconnect();
    std::atomic<bool> run{true};
    std::vector<float> values(100, -99.0f);
    // What arrived before is delivered; then the reader's failure, nothing old as new.
    int frames = 10;
    ASSERT_EQ(0, device.ReadData(values.data(), 100, frames, nullptr, &run));
    EXPECT_EQ(10, frames);
    ASSERT_TRUE(WaitUntil([&] { return device.GetUsb().GetError() != 0 || !device.GetUsb().IsRunning(); }));
    std::fill(values.begin(), values.end(), -99.0f);
    frames = 10;
    const int result = device.ReadData(values.data(), 100, frames, nullptr, &run);
    EXPECT_TRUE(result == 17 || result == 49) << result;
    EXPECT_EQ(0, frames);
    EXPECT_EQ(-99.0f, values[0]);
    EXPECT_EQ(0, device.Stop());
}

TEST_F(Kym331DeviceTest, OutputCommandsAndDigitalOutputs)
{
    CKym331Device device(0);
    ConfigureLetterDevice(device, m_settings, 1000, 0x1, 0, false);
    ASSERT_EQ(0, device.StartDevice(0));
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.SetDigitalOutputs(0x1A5));
    EXPECT_EQ(0x1A5, Recorder().GetDigitalOutputs());
    EXPECT_EQ(0, Recorder().GetDigitalOutputFlag());

    CSequenceMessage::Command command;
    command.outputValue = 0;
    command.keptBits = -1; // nothing to set, every bit kept: nothing sent
    EXPECT_EQ(0, device.ChangeOutputCommand(command));
    command.keptBits = ~1; // bit 0 cleared
    EXPECT_EQ(0, device.ChangeOutputCommand(command));
    EXPECT_EQ(0x1A4, Recorder().GetDigitalOutputs());
    ExpectLetterRequests(Recorder().GetRequestLog(), {{'w', 'T', 0x1A5, 0}, {'w', 'T', 0x1A4, 0}});

    // Step commands: output 2 one amplitude step up and fired (a block with
    // only output 2 fired), output 1 stopped (0 V).
    CDacChannelSettings& second = device.GetOutputChannels()[1].GetSettings();
    second.m_mode = CDacChannelSettings::MODE_CONSTANT;
    second.m_amplitude = 3.0f;
    device.GetOutputChannels()[0].GetSettings().m_mode = CDacChannelSettings::MODE_CONSTANT;
    Recorder().ClearRequestLog();
    const size_t blocks = Recorder().GetBulkWrites().size();
    CSequenceMessage::Command step;
    step.keptBits = -1;
    step.parameters[static_cast<size_t>(device.GetFirstOutput())] = 0x2;
    step.parameters[static_cast<size_t>(device.GetFirstOutput() + 1)] = 0x5;
    EXPECT_EQ(0, device.ChangeOutputCommand(step));
    // The reader writes the queued block between two reads; on the manual clock a
    // read ends only once the clock moves, or the block would wait for ever.
    ASSERT_TRUE(WaitUntil([&] {
        Recorder().AdvanceClock(1000);
        return Recorder().GetBulkWrites().size() > blocks;
    }));
    const std::vector<uint8_t> block = Recorder().GetBulkWrites().back();
    const float stepped = 3.0f + CDacChannelSettings::GetAmplitudeStep();
    EXPECT_EQ(static_cast<int>((stepped + 10.0f) * 4096.0f / 20.0f), block[35] | (block[36] << 8));
    EXPECT_EQ(0x800, block[14] | (block[15] << 8)); // output 1 not fired
    ExpectLetterRequests(Recorder().GetRequestLog(), {{'w', 'O', 0x800, 0}});

    // Stopping the outputs by mask.
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.StopDacs(2));
    EXPECT_EQ(0, device.StopDacs(3));
    ExpectLetterRequests(Recorder().GetRequestLog(),
                         {{'w', 'Q', 0x800, 0}, {'w', 'O', 0x800, 0}, {'w', 'Q', 0x800, 0}});
    // A failed bulk write of the block (the reader stopped, written at once): 31.
    EXPECT_EQ(0, device.Stop());
    Recorder().FailNextBulkWrites(1);
    EXPECT_EQ(31, device.StartDacs(1, true, false));
    device.GetUsb().CloseUsbDev();
    EXPECT_EQ(8, device.SetDigitalOutputs(1));
    EXPECT_EQ(0, device.StartDacs(1, true, false)); // closed: nothing sent
}

}  // namespace Kym331DeviceTestFile
