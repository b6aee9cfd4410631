// The flow and gas-analyser recorders end to end at their highest rates with
// every input on: a simulated JZ-366 (lns366: 20000 samples per second, four
// analog inputs, the recorded output and the digital input) and simulated gas
// analysers (ju366, ju566: 1000 samples per second, seven inputs) stream
// through the USB reader thread into the receive ring; the data module's chart
// step reads the frames through the driver, hands them to the recording block
// and the buffer files. The recorder's clock is stepped, so nothing waits for
// real time.
//
// BM_RecorderFirstRecording/<family>: one recording of 10 s in a fresh data
//   module per repetition; the clock moves 250 ms at a time, the reader takes
//   those bytes (untimed), then the step runs until the block holds them
//   (timed: CPU of the whole process while the step runs). "x_real_time" is
//   10 s over that CPU time (goal: at least 100). The run is refused when a
//   frame is missing or a channel holds another sample count; "channels" and
//   "samples_per_channel" show the work that was done.
#include <benchmark/benchmark.h>

#include "CpuTime.h"

#include "acquisition/AcquisitionModule.h"
#include "datamodule/DataModule.h"
#include "platform/usb/SimulatedUsbRegistry.h"
#include "../tests/support/TempDir.h"

#include <wx/init.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

struct FamilyRun
{
    const char* family;
    double rate;
    int analog;
    bool output;
    bool digital;
};

const FamilyRun RUNS[] = {
    {"lns366", 20000.0, 4, true, true},
    {"ju366", 1000.0, 7, false, false},
    {"ju566", 1000.0, 7, false, false},
};

struct CFamilyRig
{
    CFamilyRig(const FamilyRun& run, int repetition) : channels(run.analog + run.output + run.digital)
    {
        setenv(SIMULATED_USB_VARIABLE,
               (std::string(run.family) + ":serial=BENCH2024N" + std::to_string(repetition) + "F5,clock=manual")
                   .c_str(),
               1);
        recorder = CSimulatedUsbRegistry::Instance().CurrentBackend()->GetRecorders().front();
        module = std::make_unique<CDataModule>();
        module->SetWorkingFolder(wxString::FromUTF8(folder.Str()));
        ok = module->FindDevices(0) == 0 && module->GetAcquisitionModule().GetDeviceCount() == 1;
        CAcquisitionSettings& settings = module->GetAcquisitionSettings();
        settings.m_speed = run.rate;
        settings.m_acquisition_mode = CDataModule::MODE_CHART;
        settings.m_stop_mode = 0;
        for (int i = 0; i < run.analog; ++i)
            settings.SetChannelOption(i, 1);
        if (run.output)
            settings.SetChannelOption(CAcquisitionSettings::FIRST_OUTPUT_CHANNEL, 1);
        if (run.digital)
            settings.SetChannelOption(CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL, 1);
        settings.UpdateChannelMasks(false);
        module->GetDisplaySettings().m_max_online_display_length = 100000;
    }
    ~CFamilyRig()
    {
        module->Stop(false);
        module.reset();
        unsetenv(SIMULATED_USB_VARIABLE);
    }
    int Start()
    {
        double width = 10.0;
        const int result = module->Start(RECORD_TO_FILE, width, false, wxString());
        device.store(module->GetAcquisitionModule().GetPrimaryDevice(), std::memory_order_release);
        return result;
    }
    void WaitForReader() const
    {
        CDevice* d = device.load(std::memory_order_acquire);
        if (d == nullptr)
            return;
        const uint64_t want = recorder->GetSubFramesSampled() * recorder->GetSubFrameBytes();
        while (d->GetUsb().GetReceived() < want && !d->GetUsb().IsOverrun() && d->GetUsb().GetError() == 0)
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

    int channels;
    CTempDir folder;
    std::shared_ptr<CSimulatedUsbRecorder> recorder;
    std::unique_ptr<CDataModule> module;
    std::atomic<CDevice*> device{nullptr};
    bool ok = false;
};

void BM_RecorderFirstRecording(benchmark::State& state)
{
    const FamilyRun& run = RUNS[state.range(0)];
    state.SetLabel(run.family);
    constexpr int CHUNK_MS = 250;
    constexpr int CHUNKS = 40;
    const int chunkFrames = static_cast<int>(run.rate * CHUNK_MS / 1000);
    int repetition = 0;
    for (auto _ : state)
    {
        CFamilyRig rig(run, ++repetition % 10);
        rig.module->SetStepOverrideForTesting([](CDataModule&) { return -3; });
        if (!rig.ok || rig.Start() != 0)
        {
            state.SkipWithError("the simulated recorder could not be started");
            return;
        }
        int64_t target = 0;
        double stepCpu = 0.0;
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
            stepCpu += ProcessCpuSeconds() - t0;
        }
        state.SetIterationTime(stepCpu);
        const int64_t recorded = rig.module->GetRecordedPointCount();
        rig.module->Stop(false);
        const int64_t stored = rig.SamplesPerChannel();
        if (recorded != target || stored != target)
        {
            state.SkipWithError(("frames missing: " + std::to_string(recorded) + " recorded, " +
                                 std::to_string(stored) + " per channel, " + std::to_string(target) + " expected")
                                    .c_str());
            return;
        }
        state.counters["x_real_time"] = CHUNKS * CHUNK_MS / 1000.0 / stepCpu;
        state.counters["channels"] = rig.channels;
        state.counters["samples_per_channel"] = static_cast<double>(stored);
    }
}
BENCHMARK(BM_RecorderFirstRecording)
    ->DenseRange(0, 2)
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
