// The KYM366 driver against the simulated recorder plugged in through the
// environment variable: identification, the request sequences of set-up,
// start and stop, frames converted to samples on a stepped clock, a
// disconnect in the middle of a stream and reads that bring less than asked.
#include "acquisition/AcquisitionSettings.h"
#include "channels/DacChannelSettings.h"
#include "devices/kym366/Kym366Device.h"
#include "platform/usb/SimulatedClassicRecorder.h"
#include "platform/usb/SimulatedUsbRegistry.h"

#include "support/RecorderDriverFixture.h"
#include "support/WaitingReadStepper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>

namespace Kym366DeviceTestFile
{

namespace {

constexpr const char* SERIAL = "2021B55N123F5";
constexpr int EMG_MODE = 2; // "EMG 5-10kHz 10mV": no narrowing low-pass at 10000/s

// Units of a raw code in a mode of +-range over 0..65535.
double Units(uint16_t raw, double range)
{
    return -range + raw * (2.0 * range / 65535.0);
}

class Kym366DeviceTest : public CRecorderDriverTest
{
protected:
    void SetUp() override { Plug(std::string("kym366:serial=") + SERIAL + ",clock=manual"); }
    CSimulatedClassicRecorder& Recorder() { return RecorderAt<CSimulatedClassicRecorder>(0); }
};

} // namespace

TEST_F(Kym366DeviceTest, InitialisationIdentifiesTheRecorder)
{
    CKym366Device device(0);
    EXPECT_EQ(17, device.GetModel());
    EXPECT_EQ(wxS("KYM366"), device.GetDeviceName());
    EXPECT_EQ(wxS("2021B55N123F5"), device.GetSerial());
    EXPECT_EQ(55, device.GetBoardNumber());
    EXPECT_EQ(2021, device.GetYear());
    EXPECT_EQ(5, device.GetFirmwareVersion());
    EXPECT_EQ(8, device.GetReplyLength());
    EXPECT_FALSE(device.IsFilterStep());
    EXPECT_FALSE(device.GetUsb().IsOpen());
    ASSERT_EQ(1u, device.GetAnalogChannels().size());
    EXPECT_EQ(1u, device.GetOutputChannels().size());
    EXPECT_EQ(1u, device.GetDigitalInputChannels().size());
    ExpectRequests(Recorder().GetRequestLog(), {
                                                   {0, 0x0BF0, 0, 64},  // identification
                                                   {3, 0x7FFF, 0, 8},   // quiet
                                                   {6, 0x7FFF, 0, 8},   // output off
                                                   {11, 3, 0x34, 8},    // ECG1 filters and gain
                                                   {11, 12, 0x3C, 8},   // the known start-up setting
                                               });
    EXPECT_EQ(12, Recorder().GetLowPassIndex());
    EXPECT_EQ(0x3C, Recorder().GetGainHighPassWord());
}

TEST_F(Kym366DeviceTest, FirmwareDecidesReplyLengthAndFilterStep)
{
    const struct
    {
        const char* serial;
        uint16_t length;
        bool filterStep;
    } cases[] = {{"2021B55N1F2", 0, true}, {"2021B55N1F3", 8, true}, {"2021B55N1F5", 8, false}};
    for (const auto& c : cases)
    {
        Plug(std::string("kym366:serial=") + c.serial + ",clock=manual");
        CKym366Device device(0);
        EXPECT_EQ(c.length, device.GetReplyLength()) << c.serial;
        EXPECT_EQ(c.filterStep, device.IsFilterStep()) << c.serial;
        const auto log = Recorder().GetRequestLog();
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(c.length, log[1].length) << c.serial;
    }
}

TEST_F(Kym366DeviceTest, MissingOrSilentRecorder)
{
    // Nothing at the index: 7, model -1, name "None".
    CKym366Device absent(3);
    EXPECT_EQ(-1, absent.GetModel());
    EXPECT_EQ(wxS("None"), absent.GetDeviceName());

    // No identification: 13 after a stop and a close.
    Recorder().FailNextRequests(1, 0);
    CKym366Device silent(0, 17);
    EXPECT_EQ(-1, silent.GetModel());
    EXPECT_FALSE(silent.GetUsb().IsOpen());
    Recorder().FailNextRequests(1, 0);
    EXPECT_EQ(13, silent.InitializeDevice());

    // A simulated device builds its tables and never touches USB.
    Recorder().ClearRequestLog();
    CKym366Device simulated(-1, 17);
    EXPECT_EQ(17, simulated.GetModel());
    EXPECT_EQ(1u, simulated.GetAnalogChannels().size());
    EXPECT_TRUE(Recorder().GetRequestLog().empty());
    // Without channels set up there is no frame to read.
    float values[4];
    int frames = 0;
    EXPECT_EQ(14, simulated.ReadData(values, 4, frames, nullptr, nullptr));
}

TEST_F(Kym366DeviceTest, InputModesSendTheirFiltersAndScaleTheChannel)
{
    CKym366Device device(0);
    const struct
    {
        int mode;
        uint16_t lowPass;
        uint16_t word;
        float range;
    } cases[] = {{0, 3, 0x34, 12.5f}, {1, 11, 0x14, 12.5f}, {2, 29, 0x74, 12.5f}, {3, 3, 0x38, 5.0f},
                 {4, 21, 0x3C, 2.5f}};
    for (const auto& c : cases)
    {
        CAnalogInChannel* input = device.GetAnalogChannel(0);
        ASSERT_EQ(0, input->SetMode(c.mode));
        ASSERT_EQ(0, device.SetInputMode());
        EXPECT_EQ(c.lowPass, Recorder().GetLowPassIndex()) << c.mode;
        EXPECT_EQ(c.word, Recorder().GetGainHighPassWord()) << c.mode;
        EXPECT_NEAR(c.range, input->RawToUnits(65535), 1e-4) << c.mode;
        EXPECT_NEAR(-c.range, input->RawToUnits(0), 1e-4) << c.mode;
    }
    Recorder().FailNextRequests(1, 11);
    EXPECT_EQ(9, device.SetInputMode());
}

TEST_F(Kym366DeviceTest, SetupStartAndStopSendTheirRequests)
{
    CKym366Device device(0);
    Configure(device, 10000, EMG_MODE, true, true);
    Recorder().ClearRequestLog();
    StartRecording(device);
    ExpectRequests(Recorder().GetRequestLog(), {
                                                   {3, 0x8000, 0x8000, 8}, // stop before set-up
                                                   {6, 0x7FFF, 0, 8},      // the output's settings: off
                                                   {11, 29, 0x74, 8},      // EMG filters and gain
                                                   {1, 3, 1, 8},           // output and digital input, analog 0
                                                   {2, 0, 0xFFED, 8},      // 1 - 200000 / 10000
                                                   {4, 0, 0, 8},           // stand-alone
                                               });
    EXPECT_EQ(20000, device.GetBytesPerSecond());
    EXPECT_TRUE(Recorder().IsStreaming());
    EXPECT_TRUE(device.GetUsb().IsRunning());

    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.Stop());
    ExpectRequests(Recorder().GetRequestLog(), {
                                                   {3, 0x8000, 0x8000, 8}, // stop recording
                                                   {14, 0, 0, 8},          // release the sync line
                                                   {13, 0, 0, 8},
                                               });
    EXPECT_FALSE(Recorder().IsStreaming());
    EXPECT_EQ(0u, device.GetReadBufferBytes());
}

TEST_F(Kym366DeviceTest, ReplacedRecorderIsRefusedAtSetup)
{
    CKym366Device device(0);
    Configure(device, 1000, EMG_MODE, false, false);
    Plug("kym366p:clock=manual");
    EXPECT_EQ(7, device.PreStartSetup(nullptr));
    EXPECT_FALSE(device.GetUsb().IsOpen());
}

TEST_F(Kym366DeviceTest, FramesBecomeSamplesOfTheRecordedSignal)
{
    CKym366Device device(0);
    Configure(device, 10000, EMG_MODE, true, true);
    StartRecording(device);
    // 10 ms at 10000 sub-frames/s: 100 samples of 3 words.
    Deliver(device, 10000, 600);

    std::vector<float> values(300, -999.0f);
    int frames = 0; // whatever is there
    std::atomic<bool> run{true};
    ASSERT_EQ(0, device.ReadData(values.data(), static_cast<int>(values.size()), frames, nullptr, &run));
    ASSERT_EQ(100, frames);
    for (int i = 0; i < 100; ++i)
    {
        const uint16_t raw = CSimulatedClassicRecorder::AnalogWord(static_cast<uint64_t>(i), 10000.0);
        EXPECT_NEAR(Units(raw, 12.5), values[static_cast<size_t>(3 * i)], 1e-4) << i;
        EXPECT_NEAR(Units(32767, 5.0), values[static_cast<size_t>(3 * i + 1)], 1e-4) << i; // output at 0 V
        EXPECT_EQ(1.0f, values[static_cast<size_t>(3 * i + 2)]) << i; // first half second: line high
    }
    // The sine's quarter period lies at sample 2500: the peak.
    Deliver(device, 240000, 2400 * 6);
    values.assign(3 * 2400, 0.0f);
    frames = 2400;
    ASSERT_EQ(0, device.ReadData(values.data(), static_cast<int>(values.size()), frames, nullptr, &run));
    ASSERT_EQ(2400, frames);
    EXPECT_NEAR(Units(32768 + 8000, 12.5), values[3 * 2399], 1e-4);
    EXPECT_EQ(0, device.Stop());
}

TEST_F(Kym366DeviceTest, OversampledFramesAreAveraged)
{
    CKym366Device device(0);
    Configure(device, 1000, 0, false, false); // ECG1 at 1000/s: oversampling 10
    ASSERT_EQ(10, device.GetOversampling());
    StartRecording(device);
    EXPECT_EQ(0xFFED, Recorder().GetTimerWord());
    Deliver(device, 20000, 200 * 2); // 200 sub-frames, 20 samples

    // The same words through a channel prepared the same way.
    CAnalogInChannel reference(*device.GetAnalogChannel(0));
    reference.SetSampling(10.0f, 1000.0f, 0);
    std::vector<float> values(20);
    int frames = 20;
    ASSERT_EQ(0, device.ReadData(values.data(), 20, frames, nullptr, nullptr));
    ASSERT_EQ(20, frames);
    for (int s = 0; s < 20; ++s)
    {
        for (int k = 0; k < 10; ++k)
            reference.AddSample(CSimulatedClassicRecorder::AnalogWord(static_cast<uint64_t>(10 * s + k), 10000.0));
        EXPECT_FLOAT_EQ(static_cast<float>(reference.TakeAverage()), values[static_cast<size_t>(s)]) << s;
    }
    device.Stop();
}

TEST_F(Kym366DeviceTest, ReadsDeliverOnlyWholeFramesThatArrived)
{
    CKym366Device device(0);
    Configure(device, 10000, EMG_MODE, true, true);
    StartRecording(device);
    std::vector<float> values(60, -999.0f);
    int frames = 0;
    std::atomic<bool> stopped{false};

    // Nothing there yet: -3 and no value written.
    EXPECT_EQ(-3, device.ReadData(values.data(), 60, frames, nullptr, &stopped));
    EXPECT_EQ(0, frames);
    EXPECT_EQ(-999.0f, values[0]);

    // A bulk read that brings 9 of 60 bytes splits a frame: the parser takes
    // whole frames only, so every sample stays aligned with the signal.
    Recorder().ShortenNextRead(9);
    Recorder().AdvanceClock(1000);
    ASSERT_TRUE(WaitUntil([&] { return device.GetUsb().GetReceived() >= 9; }));
    int delivered = 0;
    std::vector<float> all;
    ASSERT_TRUE(WaitUntil([&] {
        int got = 0;
        const int result = device.ReadData(values.data(), 60, got, nullptr, &stopped);
        EXPECT_TRUE(result == 0 || result == -3) << result;
        all.insert(all.end(), values.begin(), values.begin() + 3 * got);
        delivered += got;
        return delivered >= 10;
    }));
    ASSERT_EQ(10, delivered);
    for (int i = 0; i < 10; ++i)
    {
        const uint16_t raw = CSimulatedClassicRecorder::AnalogWord(static_cast<uint64_t>(i), 10000.0);
        EXPECT_NEAR(Units(raw, 12.5), all[static_cast<size_t>(3 * i)], 1e-4) << i;
        EXPECT_EQ(1.0f, all[static_cast<size_t>(3 * i + 2)]) << i;
    }

    // Asking for more than has arrived while the run flag is clear delivers
    // what is there, never stale buffer contents in place of the rest.
    Deliver(device, 500, 30);
    values.assign(60, -999.0f);
    frames = 20;
    ASSERT_EQ(0, device.ReadData(values.data(), 60, frames, nullptr, &stopped));
    EXPECT_EQ(5, frames);
    EXPECT_EQ(-999.0f, values[15]);
    frames = 20;
    EXPECT_EQ(-3, device.ReadData(values.data(), 60, frames, nullptr, &stopped));
    EXPECT_EQ(0, frames);

    // Capacity bounds the frames: room for two values is no whole frame.
    Deliver(device, 1000, 60);
    frames = 0;
    EXPECT_EQ(19, device.ReadData(values.data(), 2, frames, nullptr, &stopped));
    EXPECT_EQ(0, frames);
    frames = 0;
    ASSERT_EQ(0, device.ReadData(values.data(), 7, frames, nullptr, &stopped));
    EXPECT_EQ(2, frames);
    device.Stop();
}

TEST_F(Kym366DeviceTest, DisconnectMidStreamKeepsWhatArrivedThenReportsTheError)
{
    CKym366Device device(0);
    Configure(device, 10000, EMG_MODE, false, false);
    StartRecording(device);
    Deliver(device, 5000, 100); // 50 samples of one word

    Recorder().Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return device.GetUsb().GetError() != 0; }));
    EXPECT_EQ(17, device.GetUsb().GetError());

    std::vector<float> values(200);
    int frames = 0;
    std::atomic<bool> run{true};
    ASSERT_EQ(0, device.ReadData(values.data(), 200, frames, nullptr, &run));
    EXPECT_EQ(50, frames);
    EXPECT_NEAR(Units(CSimulatedClassicRecorder::AnalogWord(49, 10000.0), 12.5), values[49], 1e-4);
    // Then nothing more comes, even for a caller that would wait.
    frames = 10;
    EXPECT_EQ(17, device.ReadData(values.data(), 200, frames, nullptr, &run));
    EXPECT_EQ(0, frames);
    // Stop cannot reach the recorder: 9.
    EXPECT_EQ(9, device.Stop());
}

TEST_F(Kym366DeviceTest, SweepsDigitalOutputsAndSync)
{
    CKym366Device device(0);
    Configure(device, 10000, EMG_MODE, false, false);
    StartRecording(device);

    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.StopSweep());
    EXPECT_EQ(0, device.RestartSweep(0));
    ExpectRequests(Recorder().GetRequestLog(), {{3, 0x7FFF, 0, 8}, {1, 0, 1, 8}});
    EXPECT_TRUE(Recorder().IsStreaming());

    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.SetDigitalOutputs(0x1A5));
    EXPECT_EQ(0xA5, Recorder().GetDigitalOutputs());
    EXPECT_EQ(0, device.StopDacs(2)); // not this device's output: nothing sent
    EXPECT_EQ(0, device.StopDacs(1));
    ExpectRequests(Recorder().GetRequestLog(), {{5, 0xA5, 0, 8}, {6, 0x7FFF, 0, 8}});

    Recorder().SetSyncInput(true);
    EXPECT_TRUE(device.ProbeSync(0, 0, 1));
    Recorder().SetSyncInput(false);
    EXPECT_FALSE(device.ProbeSync(0, 0, 1));
    // Sync Out and Sync In are separate lines: driving the output high is not read back
    // unless a cable brings it to the input.
    EXPECT_FALSE(device.ProbeSync(1, 1, 0));
    EXPECT_EQ(1, Recorder().GetSyncOutputLevel());
    EXPECT_EQ(0, device.Stop());

    // Closed transport: the digital outputs answer 8.
    device.GetUsb().CloseUsbDev();
    EXPECT_EQ(8, device.SetDigitalOutputs(1));
}

TEST_F(Kym366DeviceTest, StimulatorBlockIsWrittenOnlyWhenItChanges)
{
    CKym366Device device(0);
    CDacChannelSettings& settings = device.GetOutputChannels().at(0).GetSettings();
    settings.m_mode = CDacChannelSettings::MODE_PULSE;
    settings.m_pulse_width = 0.002f;
    settings.m_off_time = 0.01f;
    settings.m_amplitude = 2.5f;
    ASSERT_EQ(17, device.GetUsb().OpenDevice(KYM_USB_VENDOR_ID, 0));
    Recorder().ClearRequestLog();

    EXPECT_EQ(0, device.StartDacs(1, true, false));
    EXPECT_EQ(0, device.StartDacs(1, true, false)); // unchanged: refired
    EXPECT_EQ(0, device.StartDacs(1, false, false)); // the fire flag alone: resent
    EXPECT_EQ(0, device.StartDacs(2, true, false)); // not this device's output
    const auto writes = Recorder().GetBulkWrites();
    ASSERT_EQ(2u, writes.size());
    EXPECT_EQ(64u, writes[0].size());
    EXPECT_EQ(1, writes[0][38]);
    EXPECT_EQ(0, writes[1][38]);
    ExpectRequests(Recorder().GetRequestLog(), {{7, 1, 0, 8}});

    // A failed write reports 31 and keeps the cache, so the next send retries.
    settings.m_amplitude = 1.0f;
    Recorder().FailNextBulkWrites(1);
    EXPECT_EQ(31, device.SendDacParameters(0, 1, false));
    EXPECT_EQ(0, device.SendDacParameters(0, 1, false));
    EXPECT_EQ(3u, Recorder().GetBulkWrites().size());

    // A custom list of one value turns the output off.
    settings.m_mode = CDacChannelSettings::MODE_CUSTOM_VOLTAGE;
    settings.m_custom_points = {1.0f};
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.SendDacParameters(0, 1, true));
    ExpectRequests(Recorder().GetRequestLog(), {{6, 0x7FFF, 0, 8}});
    // Two values: announced, written, ended with the last level.
    settings.m_custom_points = {0.0f, 2.5f};
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.SendDacParameters(0, 1, true));
    ExpectRequests(Recorder().GetRequestLog(), {{8, 2, 8, 8}, {9, 1, 49151, 8}});
    EXPECT_EQ(1024u, Recorder().GetBulkWrites().back().size());
}

TEST_F(Kym366DeviceTest, OutputChangesAndCommandsReachTheRecorderAtOnce)
{
    CKym366Device device(0);
    Configure(device, 10000, EMG_MODE, true, false);
    StartRecording(device);
    // A change that sends a block waits until the reader has written it between
    // two reads: the reads must end while the test's clock stands.
    CWaitingReadStepper stepper(Recorder());
    CDacChannelSettings& settings = device.GetOutputChannels().at(0).GetSettings();
    settings.m_mode = CDacChannelSettings::MODE_PULSE;
    settings.m_pulse_width = 0.002f;
    settings.m_off_time = 0.01f;
    settings.m_amplitude = 1.0f;
    const size_t writesBefore = Recorder().GetBulkWrites().size();

    // A new amplitude of 2 V on this device's output: a block with the start
    // level (2 + 5) x 65535 / 10 = 45874, fired.
    OutputParamChange amplitude;
    amplitude.output = device.GetFirstOutput();
    amplitude.kind = 3;
    amplitude.value = 2.0;
    EXPECT_EQ(0, device.ChangeOutputSetting(amplitude));
    // While the reader runs, the transport hands the block to it to write
    // between two reads (the stepped clock lets the reads end).
    ASSERT_TRUE(WaitUntil([&] {
        Recorder().AdvanceClock(1000);
        return Recorder().GetBulkWrites().size() > writesBefore;
    }));
    auto writes = Recorder().GetBulkWrites();
    ASSERT_EQ(writesBefore + 1, writes.size());
    EXPECT_EQ(45874, writes.back()[12] | (writes.back()[13] << 8));
    EXPECT_EQ(1, writes.back()[38]);
    EXPECT_TRUE(Recorder().IsOutputRunning());

    // Another device's output: nothing sent.
    Recorder().ClearRequestLog();
    amplitude.output = device.GetFirstOutput() + 1;
    EXPECT_EQ(0, device.ChangeOutputSetting(amplitude));
    EXPECT_TRUE(Recorder().GetRequestLog().empty());
    EXPECT_TRUE(Recorder().GetBulkWrites().empty());

    // A stop of this output turns it off.
    OutputParamChange stop;
    stop.output = device.GetFirstOutput();
    stop.kind = 1;
    EXPECT_EQ(0, device.ChangeOutputSetting(stop));
    ExpectRequests(Recorder().GetRequestLog(), {{6, 0x7FFF, 0, 8}});
    EXPECT_FALSE(Recorder().IsOutputRunning());

    // The command: nothing to set and every bit kept sends nothing.
    CSequenceMessage::Command command;
    command.keptBits = -1;
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.ChangeOutputCommand(command));
    EXPECT_TRUE(Recorder().GetRequestLog().empty());
    // Bits 0 and 2 set, all kept: request 5 with 0x05; then bit 0 no longer kept.
    command.outputValue = 0x05;
    EXPECT_EQ(0, device.ChangeOutputCommand(command));
    EXPECT_EQ(0x05, Recorder().GetDigitalOutputs());
    command.outputValue = 0;
    command.keptBits = ~1;
    EXPECT_EQ(0, device.ChangeOutputCommand(command));
    EXPECT_EQ(0x04, Recorder().GetDigitalOutputs());
    ExpectRequests(Recorder().GetRequestLog(), {{5, 0x05, 0, 8}, {5, 0x04, 0, 8}});

    // A step command for this output with the fire bit: the amplitude goes up by
    // its step and the new block is fired; the stop bit turns the output off.
    const float step = settings.GetAmplitudeStep();
    const float before = settings.m_amplitude;
    command = CSequenceMessage::Command();
    command.keptBits = -1;
    command.parameters[static_cast<size_t>(device.GetFirstOutput())] = 0x4 | 0x1;
    EXPECT_EQ(0, device.ChangeOutputCommand(command));
    EXPECT_FLOAT_EQ(before + step, settings.m_amplitude);
    ASSERT_TRUE(WaitUntil([&] {
        Recorder().AdvanceClock(1000);
        return !Recorder().GetBulkWrites().empty();
    }));
    EXPECT_EQ(1, Recorder().GetBulkWrites().back()[38]);
    EXPECT_TRUE(Recorder().IsOutputRunning());
    Recorder().ClearRequestLog();
    command.parameters[static_cast<size_t>(device.GetFirstOutput())] = 0x2;
    EXPECT_EQ(0, device.ChangeOutputCommand(command));
    ExpectRequests(Recorder().GetRequestLog(), {{6, 0x7FFF, 0, 8}});
    EXPECT_EQ(0, device.Stop());
}

}  // namespace Kym366DeviceTestFile
