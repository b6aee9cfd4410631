// The KYM9xx family driver against its simulated recorder: the inter-sample
// delay word, the models' tables, the golden requests of identification,
// set-up, sweeps and stop, the output block byte by byte with its store, the
// faults (inputs above 16, a rate of 0, a recording of the digital input
// alone, a stop that must turn the output off, reads bounded and after the run
// flag clears) and a recording through discovery checked against the words
// the recorder sent.
#include "acquisition/AcquisitionModule.h"
#include "channels/DacChannelSettings.h"
#include "devices/kym9xx/Kym9xxDevice.h"
#include "platform/usb/SimulatedKym9xxRecorder.h"

#include "support/RecorderDriverFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace Kym9xxDeviceTestFile
{

namespace {

// Volts of an input word: -10 V at 0, +10 V at 65535.
double Kym9xxInputVolts(uint16_t raw)
{
    return raw * 20.0 / 65535.0 - 10.0;
}

uint16_t Word16(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
}

class CRateKym9xx : public CKym9xxDevice
{
public:
    using CKym9xxDevice::CKym9xxDevice;
    void ForceRate(float rate) { m_rate = rate; }
};

class Kym9xxDeviceTest : public CRecorderDriverTest
{
protected:
    void SetUp() override { Plug("kym9xx:serial=2022B07N0101F2,clock=manual"); }
    CSimulatedKym9xxRecorder& Recorder() { return RecorderAt<CSimulatedKym9xxRecorder>(0); }

    void Setup(CDevice& device, double speed, uint64_t inputs, uint32_t outputs, uint32_t digital,
               int framesPerRead = 4096)
    {
        device.SetFirstDevice(true);
        device.SetLastDevice(true);
        ASSERT_EQ(0, device.GetDeviceAcquisitionSettings(m_settings));
        m_settings.SetAnalogChannelBits(inputs);
        m_settings.SetOutputChannelBits(outputs);
        m_settings.SetDigitalInputChannelBits(digital);
        m_settings.SetSpeed(speed);
        ASSERT_EQ(0, device.DeviceSetup(m_settings, framesPerRead, 1));
    }
};

} // namespace

TEST(Kym9xxWordsTest, InterSampleDelayWords)
{
    const struct
    {
        int inputs;
        int rate;
        uint16_t word;
    } cases[] = {
        {4, 1000, 0xFF3C},  // 4 - 200
        {8, 2000, 0xFFA4},  // 8 - 100
        {1, 100000, 0xFFFF}, // 1 - 2
        {16, 6250, 0xFFF0}, // 16 - 32
        {0, 1000, 0xFF38},  // no input: -200
        {2, 1, 0xF2C2},     // 2 - 200000 = -199998, its low 16 bits
    };
    for (const auto& c : cases)
    {
        uint16_t word = 0;
        ASSERT_TRUE(CKym9xxDevice::InterSampleDelay(c.inputs, c.rate, word));
        EXPECT_EQ(c.word, word) << c.inputs << " " << c.rate;
    }
    uint16_t word = 7;
    EXPECT_FALSE(CKym9xxDevice::InterSampleDelay(4, 0, word));
    EXPECT_FALSE(CKym9xxDevice::InterSampleDelay(4, -1, word));
    EXPECT_FALSE(CKym9xxDevice::InterSampleDelay(4, 200001, word)); // no tick between conversions
    EXPECT_EQ(7, word);
}

TEST(Kym9xxTablesTest, ModelsAndTheirChannels)
{
    const struct
    {
        int model;
        const char* name;
        size_t inputs;
    } cases[] = {{12, "KYM961", 8},  {13, "KYM938", 16}, {14, "KYM975", 32},
                 {15, "KYM926", 50}, {52, "KYM261", 8},  {53, "KYM238", 16}};
    for (const auto& c : cases)
    {
        CKym9xxDevice device(-1, c.model);
        EXPECT_EQ(c.model, device.GetModel());
        EXPECT_EQ(wxString::FromUTF8(c.name), device.GetDeviceName());
        EXPECT_EQ(c.inputs, device.GetAnalogChannels().size()) << c.model;
        ASSERT_EQ(1u, device.GetOutputChannels().size());
        EXPECT_EQ(1u, device.GetDigitalInputChannels().size());
        EXPECT_EQ(100000.0f, device.GetMaxRate());
        EXPECT_FALSE(device.AreDacParametersSent());
        const CAnalogInChannel& input = device.GetAnalogChannels().back();
        EXPECT_NEAR(-10.0, input.RawToUnits(0), 1e-4);
        EXPECT_NEAR(10.0, input.RawToUnits(65535), 1e-4);
        EXPECT_NEAR(0.0, device.GetOutputChannels().front().RawToUnits(32767), 1e-3);
        const DacOutputCapabilities& cap = device.GetOutputChannels().front().GetOutputCapabilities();
        EXPECT_EQ(1.2f, cap.maxInterTrain);
        EXPECT_EQ(-256, cap.segmentMemory);
        EXPECT_EQ(0x7F6Fu, cap.flags);
        EXPECT_EQ(-10.0f, cap.minAmplitude);
        EXPECT_EQ(10.0f, cap.maxAmplitude);
    }
    CKym9xxDevice other(-1, 7);
    EXPECT_EQ(-1, other.GetModel());
    EXPECT_TRUE(other.GetAnalogChannels().empty());
}

TEST_F(Kym9xxDeviceTest, IdentificationAndRequestLengths)
{
    CKym9xxDevice device(0);
    EXPECT_EQ(12, device.GetModel());
    EXPECT_EQ(wxS("KYM961"), device.GetDeviceName());
    EXPECT_EQ(wxS("2022B07N0101F"), device.GetSerial()); // 13 characters: no firmware number
    EXPECT_EQ(0, device.GetReplyLength());
    EXPECT_EQ(0xFFu, device.GetAnalogMask());
    EXPECT_EQ(0u, device.GetOutputMask());
    EXPECT_FALSE(device.GetUsb().IsOpen());
    ExpectRequests(Recorder().GetRequestLog(), {{0, 0x0BF0, 0, 64}, {6, 0x7FFF, 0, 0}});

    const struct
    {
        const char* serial;
        int firmware;
        uint16_t length;
    } cases[] = {{"22B07N0101F1", 1, 0}, {"22B07N0101F2", 2, 8}, {"22B07N0101F9", 9, 8}};
    for (const auto& c : cases)
    {
        Plug(std::string("kym9xx:model=15,clock=manual,serial=") + c.serial);
        CKym9xxDevice d(0);
        EXPECT_EQ(15, d.GetModel());
        EXPECT_EQ(c.firmware, d.GetFirmwareVersion());
        EXPECT_EQ(c.length, d.GetReplyLength());
        ExpectRequests(Recorder().GetRequestLog(), {{0, 0x0BF0, 0, 64}, {6, 0x7FFF, 0, c.length}});
    }

    Plug("kym769:clock=manual");
    CKym9xxDevice other(0);
    EXPECT_EQ(-1, other.GetModel());
    EXPECT_EQ(wxS("None"), other.GetDeviceName());
    Plug("kym9xx:model=53,clock=manual");
    Recorder().FailNextRequests(1, 0);
    CKym9xxDevice silent(0);
    EXPECT_EQ(-1, silent.GetModel());
    Recorder().FailNextRequests(1, 0);
    EXPECT_EQ(13, silent.InitializeDevice());
    EXPECT_EQ(0, silent.InitializeDevice());
    EXPECT_EQ(53, silent.GetModel());
}

TEST_F(Kym9xxDeviceTest, SetUpSweepsAndStop)
{
    Plug("kym9xx:model=13,serial=2022B07N01F2,clock=manual");
    CKym9xxDevice device(0);
    Setup(device, 2000, 0xFF, 0x1, 0x1);
    ASSERT_EQ(1, device.GetOversampling());
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    EXPECT_EQ(0xFFA4, device.GetInterSampleDelay());
    EXPECT_EQ(32000, device.GetBytesPerSecond()); // 8 x 2 x 2000
    EXPECT_EQ(3, device.GetStartValue());
    EXPECT_EQ(0xFF, device.GetStartIndex());
    // The output is Off: request 6, then its block (the first set-up only).
    ExpectRequests(Recorder().GetRequestLog(),
                   {{6, 0x7FFF, 0, 8}, {1, 3, 0xFF, 8}, {2, 0, 0xFFA4, 8}, {4, 0, 0, 8}});
    ASSERT_EQ(1u, Recorder().GetBulkWrites().size());
    const std::vector<uint8_t> off = Recorder().GetOutputBlock();
    for (size_t at : {14u, 22u, 24u, 32u})
        EXPECT_EQ(0x7FFF, Word16(off, at)) << at;
    EXPECT_EQ(1, off[37]);
    EXPECT_EQ(2000.0, CSimulatedKym9xxRecorder::RateFromDelay(Recorder().GetDelayWord(), 8));

    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    ExpectRequests(Recorder().GetRequestLog(), {{1, 3, 0xFF, 8}, {2, 0, 0xFFA4, 8}, {4, 0, 0, 8}});
    EXPECT_TRUE(Recorder().GetBulkWrites().empty());

    ASSERT_EQ(0, device.StartDevice(0));
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.StopSweep());
    EXPECT_FALSE(Recorder().IsSampling());
    EXPECT_EQ(0, device.RestartSweep(0));
    EXPECT_TRUE(Recorder().IsSampling());
    EXPECT_FALSE(device.ProbeSync(1, 1, 0));
    EXPECT_EQ(0, device.Stop());
    ExpectRequests(Recorder().GetRequestLog(), {{3, 0x7FFF, 0, 8}, {1, 3, 0xFF, 8}, {3, 0x7FFF, 0, 8}});
    EXPECT_FALSE(Recorder().IsStreaming());
    EXPECT_FALSE(device.AreDacParametersSent());
    EXPECT_EQ(0u, device.GetReadBufferBytes());

    // After Stop the next recording sends the block again.
    Setup(device, 2000, 0xFF, 0, 0);
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    EXPECT_EQ(1u, Recorder().GetBulkWrites().size());
    Recorder().FailNextRequests(1, 3);
    EXPECT_EQ(9, device.Stop());
    EXPECT_TRUE(device.AreDacParametersSent()); // left as it was
}

TEST_F(Kym9xxDeviceTest, OutputBlocksByteByByte)
{
    CKym9xxDevice device(0);
    Setup(device, 1000, 0x1, 0, 0);
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    CDacChannelSettings& s = device.GetOutputChannels().front().GetSettings();
    // A train: 3 pulses of 2 ms with 6 ms off, 4 trains 100 ms apart, 3 V from
    // a holding level of -2 V, 1 ms delay at 0.5 V. T = 40 us.
    s.m_mode = CDacChannelSettings::MODE_TRAIN;
    s.m_amplitude = 3.0f;
    s.m_holding_level = -2.0f;
    s.m_time_off_level = -2.0f;
    s.m_delay_level = 0.5f;
    s.m_pulse_width = 0.002f;
    s.m_off_time = 0.006f;
    s.m_pulse_count = 3;
    s.m_train_count = 4;
    s.m_inter_train = 0.1f;
    s.m_delay = 0.001f;
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.StartDacs(1, true, false));
    ASSERT_EQ(1u, Recorder().GetBulkWrites().size());
    const std::vector<uint8_t> b = Recorder().GetOutputBlock();
    ASSERT_EQ(64u, b.size());
    EXPECT_EQ(50, Word16(b, 0));    // 2 ms / 40 us
    EXPECT_EQ(150, Word16(b, 2));   // 6 ms
    EXPECT_EQ(2500, Word16(b, 8));  // 100 ms
    EXPECT_EQ(0, b[10]);
    // With a delay: x = 3 + 10 - 0 = 13, 13 x 65535 / 20 = 42597.75.
    EXPECT_EQ(42597, Word16(b, 11));
    EXPECT_EQ(26214, Word16(b, 14)); // -2 V: 8 x 65535 / 20
    EXPECT_EQ(26214, Word16(b, 22));
    EXPECT_EQ(26214, Word16(b, 24));
    EXPECT_EQ(3, Word16(b, 26));     // pulses per train
    EXPECT_EQ(4, Word16(b, 28));     // trains
    EXPECT_EQ(25, Word16(b, 30));    // 1 ms
    EXPECT_EQ(34405, Word16(b, 32)); // 0.5 V: 10.5 x 65535 / 20 = 34405.875
    EXPECT_EQ(8, Word16(b, 34));     // ceil(40 us x 200000)
    EXPECT_EQ(0, b[36]);
    EXPECT_EQ(1, b[37]);
    EXPECT_TRUE(std::all_of(b.begin() + 38, b.end(), [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(Recorder().IsOutputOn());

    // Unchanged: request 7 with the fire value, no block.
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.StartDacs(1, true, false));
    EXPECT_TRUE(Recorder().GetBulkWrites().empty());
    ExpectRequests(Recorder().GetRequestLog(), {{7, 1, 0, 0}}); // firmware 0: length 0
    // After StopOutputs the same block is written again.
    EXPECT_EQ(1, device.StopOutputs());
    ASSERT_EQ(0, device.StartDacs(1, true, false));
    EXPECT_EQ(1u, Recorder().GetBulkWrites().size());

    // A single pulse shorter than T: width 1; inter-train raised to 1.
    s = device.GetOutputChannels().front().GetSettings();
    CDacChannelSettings& p = device.GetOutputChannels().front().GetSettings();
    p.m_mode = CDacChannelSettings::MODE_PULSE;
    p.m_pulse_width = 0.00001f;
    p.m_pulse_count = 1;
    p.m_delay = 0.0f;
    p.m_amplitude = 40.0f; // beyond the output: held to +10 V
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.SendDacParameters(0, 1, false));
    const std::vector<uint8_t> single = Recorder().GetOutputBlock();
    EXPECT_GE(Word16(single, 0), 1);
    EXPECT_EQ(65535, Word16(single, 11)); // never wrapped to the opposite rail
    EXPECT_EQ(1, Word16(single, 28));

    // Custom waveforms: with the custom flag nothing, without it a refire.
    device.GetOutputChannels().front().GetSettings().m_mode = CKym9xxDevice::MODE_CUSTOM;
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.SendDacParameters(0, 1, true));
    EXPECT_TRUE(Recorder().GetRequestLog().empty());
    EXPECT_EQ(0, device.SendDacParameters(0, 5, false));
    ExpectRequests(Recorder().GetRequestLog(), {{7, 5, 0, 0}});
    EXPECT_EQ(43, device.SendDacParameters(1, 1, false));

    // A failed bulk write: 31, and the next call sends the block again.
    device.GetOutputChannels().front().GetSettings().m_mode = CDacChannelSettings::MODE_TRAIN;
    Recorder().ClearRequestLog();
    Recorder().FailNextBulkWrites(1);
    EXPECT_EQ(31, device.SendDacParameters(0, 1, false));
    EXPECT_EQ(0, device.SendDacParameters(0, 1, false));
    EXPECT_EQ(1u, Recorder().GetBulkWrites().size()); // the refused one never arrived

    // A stop of the output (the step command's stop bit) turns it off.
    Recorder().ClearRequestLog();
    ASSERT_TRUE(Recorder().IsOutputOn());
    CSequenceMessage::Command command;
    command.parameters[0] = 2; // stop
    command.outputValue = 0x3;
    command.keptBits = -1;
    EXPECT_EQ(0, device.ChangeOutputCommand(command));
    EXPECT_FALSE(Recorder().IsOutputOn());
    EXPECT_EQ(3, Recorder().GetDigitalOutputs());
    ExpectRequests(Recorder().GetRequestLog(), {{6, 0x7FFF, 0, 0}, {5, 3, 0, 0}});
    EXPECT_EQ(0, device.Stop());
}

// Inputs above 16 go to the recorder in groups of 16 by request 8, every group of
// the model before the start request (an empty group too, so that none stays
// selected from an earlier recording). Request words worked by hand from the masks.
TEST_F(Kym9xxDeviceTest, InputsAboveSixteenAreSelectedByGroups)
{
    struct Case
    {
        int model;
        uint64_t inputs;
        std::vector<std::array<uint16_t, 3>> requests; // code, value, index
    };
    const Case cases[] = {
        // Inputs 1, 2 and 18 of 32: group 1 holds bit 1 (input 18).
        {14, (uint64_t{1} << 17) | 0x3, {{8, 1, 0x0002}, {1, 0, 0x0003}}},
        // Inputs 17 to 50 of 50: groups 1 and 2 whole, group 3 inputs 49 and 50.
        {15, ((uint64_t{1} << 50) - 1) & ~uint64_t{0xFFFF},
         {{8, 1, 0xFFFF}, {8, 2, 0xFFFF}, {8, 3, 0x0003}, {1, 0, 0x0000}}},
        // Inputs 1 to 16 only: the groups are sent empty.
        {15, 0xFFFF, {{8, 1, 0}, {8, 2, 0}, {8, 3, 0}, {1, 0, 0xFFFF}}},
        // A 16-input model knows no request 8.
        {13, 0xFFFF, {{1, 0, 0xFFFF}}},
    };
    for (const Case& c : cases)
    {
        Plug("kym9xx:model=" + std::to_string(c.model) + ",clock=manual");
        CKym9xxDevice device(0);
        Setup(device, 1000, c.inputs, 0, 0);
        Recorder().ClearRequestLog();
        ASSERT_EQ(0, device.PreStartSetup(nullptr)) << c.model;
        std::vector<std::array<uint16_t, 3>> selecting;
        for (const auto& r : Recorder().GetRequestLog())
            if (r.request == 8 || r.request == 1)
                selecting.push_back({r.request, r.value, r.index});
        EXPECT_EQ(selecting, c.requests) << c.model;
        EXPECT_EQ(c.inputs, Recorder().GetInputSelection()) << c.model;
        EXPECT_TRUE(Recorder().IsSampling());
        EXPECT_EQ(0, device.Stop());
    }
}

TEST_F(Kym9xxDeviceTest, ZeroRatesAreRefused)
{
    Plug("kym9xx:model=14,clock=manual");
    CRateKym9xx device(0);
    // No rate: nothing is sent.
    Setup(device, 1000, 0x1, 0, 0);
    device.ForceRate(0.0f);
    Recorder().ClearRequestLog();
    EXPECT_EQ(1, device.PreStartSetup(nullptr));
    EXPECT_TRUE(Recorder().GetRequestLog().empty());
}

TEST_F(Kym9xxDeviceTest, TheDigitalInputAloneIsRecorded)
{
    CKym9xxDevice device(0);
    Setup(device, 1000, 0, 0, 0x1);
    EXPECT_EQ(1, device.GetActiveTotal());
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    EXPECT_GT(device.GetBytesPerSecond(), 0);
    ASSERT_EQ(0, device.StartDevice(0));
    const int sent = static_cast<int>(CSimulatedKym9xxRecorder::RateFromDelay(Recorder().GetDelayWord(), 0));
    ASSERT_EQ(1000, sent);
    Deliver(device, 500000, 500 * 2); // 500 sub-frames of one word
    std::atomic<bool> run{true};
    std::vector<float> values(500);
    int frames = 500;
    ASSERT_EQ(0, device.ReadData(values.data(), 500, frames, nullptr, &run));
    ASSERT_EQ(500, frames);
    for (int f = 0; f < 500; ++f)
        ASSERT_EQ(static_cast<float>(Word16(Recorder().GetSubFrame(static_cast<uint64_t>(f)), 0)),
                  values[static_cast<size_t>(f)])
            << f;
    EXPECT_EQ(4.0f, values[450]); // sub-frame 450: (450 / 100) mod 16

    // The run flag cleared while too little waits: nothing new, nothing again.
    run = false;
    frames = 10;
    EXPECT_NE(0, device.ReadData(values.data(), 500, frames, nullptr, &run));
    EXPECT_EQ(0, frames);
    EXPECT_EQ(0, device.Stop());
}

TEST_F(Kym9xxDeviceTest, RecordingThroughDiscoveryMatchesTheSentWords)
{
    Plug("kym9xx:model=13,serial=2022B07N0102F2,clock=manual");
    CAcquisitionModule module;
    ASSERT_EQ(0, module.FindDevices(0));
    ASSERT_EQ(1, module.GetDeviceCount());
    EXPECT_EQ(13, module.GetPrimaryModel());
    EXPECT_EQ(wxS("KYM938"), module.GetPrimaryDevice()->GetDeviceName());
    CAcquisitionSettings settings;
    ASSERT_EQ(0, module.GetDeviceAcquisitionSettings(settings));
    settings.SetSpeed(2000);
    settings.SetAnalogChannelBits(0x8421); // inputs 1, 6, 11 and 16
    settings.SetOutputChannelBits(0x1);
    settings.SetDigitalInputChannelBits(0x1);
    ASSERT_EQ(0, module.DeviceSetup(settings, 100));
    int pressure = 0;
    ASSERT_EQ(0, module.StartAcquisition(0, nullptr, pressure, 0));
    ASSERT_TRUE(Recorder().IsStreaming());

    std::vector<float> all;
    ASSERT_NO_FATAL_FAILURE(ReadThroughModule(module, 6, 2000, all));
    const int inputs[] = {0, 5, 10, 15};
    for (size_t f = 0; f < 2000; ++f)
    {
        const std::vector<uint8_t> sent = Recorder().GetSubFrame(f);
        ASSERT_EQ(12u, sent.size());
        for (size_t k = 0; k < 4; ++k)
        {
            ASSERT_NEAR(Kym9xxInputVolts(Word16(sent, 2 * k)), all[6 * f + k], 1e-5) << f << " " << k;
            const double t = static_cast<double>(f) / 2000.0;
            const double expected = (8.0 - 0.1 * inputs[k]) * std::sin(2.0 * M_PI * (1 + inputs[k] / 4.0) * t);
            ASSERT_NEAR(expected, all[6 * f + k], 2e-4);
        }
        ASSERT_NEAR((Word16(sent, 8) - 32767.0) * 10.0 / 32768.0, all[6 * f + 4], 1e-3);
        ASSERT_EQ(static_cast<float>((f / 100) % 16), all[6 * f + 5]) << f;
    }
    EXPECT_EQ(0, module.Stop());
    EXPECT_FALSE(Recorder().IsStreaming());
}

TEST_F(Kym9xxDeviceTest, WordsBeforeAnySetUpAreTheDocumentedStartValues)
{
    CKym9xxDevice device(0);
    ASSERT_EQ(0, device.CheckDevice());
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.RestartSweep(0));
    ExpectRequests(Recorder().GetRequestLog(), {{1, 0, 10, 0}});
    EXPECT_EQ(1, device.GetInterSampleDelay());
    EXPECT_EQ(100, device.GetBytesPerSecond());
    EXPECT_EQ(0, device.Stop());
}

TEST_F(Kym9xxDeviceTest, ShortReadsDisconnectsAndAnotherModel)
{
    CKym9xxDevice device(0);
    Setup(device, 2000, 0x7, 0, 0);
    ASSERT_EQ(1, device.GetOversampling());
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    ASSERT_EQ(0, device.StartDevice(0));
    // A read cut inside a word: the next read brings the rest, frames stay whole.
    Recorder().ShortenNextRead(3);
    Deliver(device, 50000, 100 * 6); // 100 sub-frames of three words
    std::atomic<bool> run{true};
    std::vector<float> values(300);
    int frames = 100;
    ASSERT_EQ(0, device.ReadData(values.data(), 300, frames, nullptr, &run));
    ASSERT_EQ(100, frames);
    for (int f = 0; f < 100; ++f)
        for (int ch = 0; ch < 3; ++ch)
            ASSERT_NEAR(Kym9xxInputVolts(Word16(Recorder().GetSubFrame(static_cast<uint64_t>(f)), 2 * ch)),
                        values[static_cast<size_t>(3 * f + ch)], 1e-5)
                << f;

    // Unplugged while recording: the read ends with a failure, delivering nothing.
    ASSERT_NO_FATAL_FAILURE(ExpectUnplugEndsTheReads(device, values, run));
    // Another model at the index: the set-up refuses it before any request.
    ExpectAnotherModelRefused(device, "kym9xx:model=13,clock=manual");
}

}  // namespace Kym9xxDeviceTestFile
