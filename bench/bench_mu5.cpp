// The MU5 family end to end: a simulated QV-MU-NIVO at its highest rate
// (100000 samples per second) with every channel on (18 analog inputs, the six
// outputs recorded, the digital input: 25 words a frame) streams through the
// USB reader thread into the receive ring; the data module's chart step reads
// the frames through the driver, hands them to the recording block and the
// buffer files. The recorder's clock is stepped 100 ms at a time; the reader
// takes those bytes (untimed), then the step runs until the block holds them
// (timed: CPU of the whole process while the step runs).
//
// "x_real_time" is the recorded seconds over that CPU time (goal: at least
// 100); argument 1 records every channel but the pulse sensor's and SpO2 inputs; "steady_x" the same for the second half. The run is refused when a
// frame is missing or a channel holds another number of samples (the block
// leaves out the frames its filters settle in: those are counted apart).
#include <benchmark/benchmark.h>

#include "CpuTime.h"

#include "acquisition/AcquisitionModule.h"
#include "datamodule/DataModule.h"
#include "devices/mu5/kymMU5Device.h"
#include "platform/usb/SimulatedUsbRegistry.h"
#include "../tests/support/TempDir.h"

#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr double MU5_RATE = 100000.0;
constexpr int MU5_INPUTS = 18;
constexpr int MU5_OUTPUTS = 6;
constexpr int MU5_CHANNELS = MU5_INPUTS + MU5_OUTPUTS + 1;
// The pulse sensor's and the SpO2 inputs: their converters scan a window of
// one second's samples for every sample.
constexpr int MU5_PULSE_INPUT = 7;
constexpr int MU5_SPO2_INPUT = 8;

struct CMu5Rig
{
    explicit CMu5Rig(bool withPulse) : channels(withPulse ? MU5_CHANNELS : MU5_CHANNELS - 2)
    {
        setenv(SIMULATED_USB_VARIABLE, "mu5:serial=2021B55MU5BENCH,clock=manual", 1);
        recorder = CSimulatedUsbRegistry::Instance().CurrentBackend()->GetRecorders().front();
        module = std::make_unique<CDataModule>();
        module->SetWorkingFolder(wxString::FromUTF8(folder.Str()));
        ok = module->FindDevices(0) == 0 && module->GetAcquisitionModule().GetDeviceCount() == 1;
        CAcquisitionSettings& settings = module->GetAcquisitionSettings();
        settings.m_speed = MU5_RATE;
        settings.m_acquisition_mode = CDataModule::MODE_CHART;
        settings.m_stop_mode = 0;
        for (int i = 0; i < MU5_INPUTS; ++i)
            settings.SetChannelOption(i, (i == MU5_PULSE_INPUT || i == MU5_SPO2_INPUT) && !withPulse ? 0 : 1);
        for (int o = 0; o < MU5_OUTPUTS; ++o)
            settings.SetChannelOption(CAcquisitionSettings::FIRST_OUTPUT_CHANNEL + o, 1);
        settings.SetChannelOption(CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL, 1);
        settings.UpdateChannelMasks(false);
        module->GetDisplaySettings().m_max_online_display_length = 100000;
    }
    ~CMu5Rig()
    {
        module->Stop(false);
        module.reset();
        unsetenv(SIMULATED_USB_VARIABLE);
    }

    int Start()
    {
        double width = 10.0;
        const int result = module->Start(RECORD_TO_FILE, width, false, wxString());
        device = module->GetAcquisitionModule().GetPrimaryDevice();
        return result;
    }
    void WaitForReader() const
    {
        const uint64_t want = recorder->GetSubFramesSampled() * recorder->GetSubFrameBytes();
        while (device->GetUsb().GetReceived() < want && !device->GetUsb().IsOverrun() &&
               device->GetUsb().GetError() == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    int64_t SamplesPerChannel() const
    {
        const COnlineBlock& block = module->GetBlockList().back();
        if (static_cast<int>(block.GetChannels().size()) != channels)
            return -1;
        int64_t samples = -1;
        for (const CDataChannel* channel : block.GetChannels())
        {
            if (samples >= 0 && channel->GetSampleCount() != samples)
                return -1;
            samples = channel->GetSampleCount();
        }
        return samples;
    }

    CTempDir folder;
    std::shared_ptr<CSimulatedUsbRecorder> recorder;
    std::unique_ptr<CDataModule> module;
    CDevice* device = nullptr;
    bool ok = false;
    const int channels;
};

void BM_Mu5AllChannelsHighestRate(benchmark::State& state)
{
    // 100 ms of 25 words a frame at 100 kHz is 500 kB: within the recorder's 1 MiB FIFO.
    constexpr int CHUNK_MS = 100;
    constexpr int CHUNKS = 40; // 4 s of recording
    const int chunkFrames = static_cast<int>(MU5_RATE * CHUNK_MS / 1000);
    for (auto _ : state)
    {
        CMu5Rig rig(state.range(0) == 0);
        rig.module->SetStepOverrideForTesting([](CDataModule&) { return -3; });
        if (!rig.ok || rig.Start() != 0 || rig.device == nullptr)
        {
            state.SkipWithError("the simulated MU5 could not be started");
            return;
        }
        // The channels leave out the frames their filters need to settle (the
        // longest settling of the recording's channels).
        int64_t settling = 0;
        for (const CDataChannel* channel : rig.module->GetBlockList().back().GetChannels())
            settling = std::max<int64_t>(settling, channel->GetSettlingCount());
        int target = 0;
        double stepCpu = 0.0, secondHalfCpu = 0.0;
        for (int chunk = 0; chunk < CHUNKS; ++chunk)
        {
            rig.recorder->AdvanceClock(CHUNK_MS * 1000);
            rig.WaitForReader();
            target += chunkFrames;
            const double t0 = ProcessCpuSeconds();
            while (rig.module->GetRecordedPointCount() < target)
                if (rig.module->ChartStep() > 0)
                {
                    state.SkipWithError("the chart step failed");
                    return;
                }
            const double spent = ProcessCpuSeconds() - t0;
            stepCpu += spent;
            if (chunk >= CHUNKS / 2)
                secondHalfCpu += spent;
        }
        state.SetIterationTime(stepCpu);
        const int64_t recorded = rig.module->GetRecordedPointCount();
        const uint32_t words = static_cast<uint32_t>(rig.recorder->GetSubFrameBytes() / 2);
        rig.module->Stop(false);
        const int64_t stored = rig.SamplesPerChannel();
        if (recorded != target || stored + settling != target || words != static_cast<uint32_t>(rig.channels))
        {
            state.SkipWithError(("frames missing: " + std::to_string(recorded) + " recorded, " +
                                 std::to_string(stored) + " per channel after " + std::to_string(settling) +
                                 " settling, " + std::to_string(words) +
                                 " words a frame")
                                    .c_str());
            return;
        }
        const double seconds = CHUNKS * CHUNK_MS / 1000.0;
        state.counters["x_real_time"] = seconds / stepCpu;
        state.counters["steady_x"] = seconds / 2 / secondHalfCpu;
        state.counters["frames"] = static_cast<double>(recorded);
        state.counters["channels"] = rig.channels;
        state.counters["samples_per_channel"] = static_cast<double>(stored);
        state.counters["settling_frames"] = static_cast<double>(settling);
    }
}
// Argument 0: every channel; 1: every channel but the pulse and SpO2 inputs.
BENCHMARK(BM_Mu5AllChannelsHighestRate)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    if (!init.IsOk())
        return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
