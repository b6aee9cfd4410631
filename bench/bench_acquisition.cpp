// The acquisition road end to end: a simulated KYM366 at its highest rate
// (200000 samples per second) with every channel on (analog input, recorded
// output, digital input) streams through the USB reader thread into the
// receive ring; the data module's chart step reads the frames through the
// driver (conversion), hands them to the recording block and the buffer files.
// The recorder's clock is stepped, so no benchmark waits for real time.
//
// BM_AcquisitionThroughput: the step is called back to back; "frames" is
//   frames per second of process CPU (reader, simulator and step together),
//   "x_real_time" that rate over the recorder's 200000 frames per second
//   (goal: at least 100).
// BM_SixtySecondsWithWorkerPacing: the worker runs with its own pause slices;
//   each slice moves the recorder's clock by its length instead of sleeping,
//   so 60 s of recording pass in the time the work takes. "lost_frames" counts
//   frames the recorder produced that did not reach the block (must be 0);
//   "wall_s" is the wall time of the run.
#include <benchmark/benchmark.h>

#include "acquisition/AcquisitionModule.h"
#include "datamodule/DataModule.h"
#include "platform/usb/SimulatedUsbRegistry.h"
#include "../tests/support/TempDir.h"

#include <wx/init.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr double RATE = 200000.0;

// One data module recording a fresh simulated KYM366 with a stepped clock.
struct CRecordingRig
{
    explicit CRecordingRig(const std::string& serial)
    {
        setenv(SIMULATED_USB_VARIABLE, ("kym366:serial=" + serial + ",clock=manual").c_str(), 1);
        recorder = CSimulatedUsbRegistry::Instance().CurrentBackend()->GetRecorders().front();
        module = std::make_unique<CDataModule>();
        module->SetWorkingFolder(wxString::FromUTF8(folder.Str()));
        ok = module->FindDevices(0) == 0 && module->GetAcquisitionModule().GetDeviceCount() == 1;
        CAcquisitionSettings& settings = module->GetAcquisitionSettings();
        settings.m_speed = RATE;
        settings.m_acquisition_mode = CDataModule::MODE_CHART;
        settings.m_stop_mode = 0;
        settings.SetChannelOption(0, 1);
        settings.SetChannelOption(CAcquisitionSettings::FIRST_OUTPUT_CHANNEL, 1);
        settings.SetChannelOption(CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL, 1);
        settings.UpdateChannelMasks(false);
        // A modest display ring: the benchmark measures recording, not display memory.
        module->GetDisplaySettings().m_max_online_display_length = 100000;
    }
    ~CRecordingRig()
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
    // Waits (sleeping, not spinning) until the reader has taken every byte sampled so far.
    void WaitForReader() const
    {
        const uint64_t want = recorder->GetSubFramesSampled() * recorder->GetSubFrameBytes();
        while (device->GetUsb().GetReceived() < want && !device->GetUsb().IsOverrun() &&
               device->GetUsb().GetError() == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }

    CTempDir folder;
    std::shared_ptr<CSimulatedUsbRecorder> recorder;
    std::unique_ptr<CDataModule> module;
    CDevice* device = nullptr;
    bool ok = false;
};

void BM_AcquisitionThroughput(benchmark::State& state)
{
    CRecordingRig rig("2021B55BNCH1F5");
    // The worker idles; the benchmark's thread runs the chart step itself.
    rig.module->SetStepOverrideForTesting([](CDataModule&) { return -3; });
    if (!rig.ok || rig.Start() != 0)
    {
        state.SkipWithError("the simulated recorder could not be started");
        return;
    }
    const int chunkMs = 250;
    const int chunkFrames = static_cast<int>(RATE * chunkMs / 1000);
    int target = 0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        rig.recorder->AdvanceClock(chunkMs * 1000);
        rig.WaitForReader();
        state.ResumeTiming();
        target += chunkFrames;
        while (rig.module->GetRecordedPointCount() < target)
            if (rig.module->ChartStep() > 0)
            {
                state.SkipWithError("the chart step failed");
                return;
            }
        frames += chunkFrames;
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(frames) / RATE, benchmark::Counter::kIsRate);
}
// 40 chunks of 250 ms: 10 s of recording at 200000 frames per second.
BENCHMARK(BM_AcquisitionThroughput)->Iterations(40)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_SixtySecondsWithWorkerPacing(benchmark::State& state)
{
    constexpr uint64_t RUN_US = 60'000'000;
    const int64_t expected = static_cast<int64_t>(RATE * 60);
    for (auto _ : state)
    {
        CRecordingRig rig("2021B55BNCH2F5");
        std::atomic<uint64_t> clock{0};
        // Each pause slice of the worker advances the recorder's clock by its
        // length and lets the reader (a thread of the highest priority in the
        // program) take what was sampled, instead of sleeping in real time.
        rig.module->SetWorkerSleepForTesting([&](int ms) {
            const uint64_t now = clock.load();
            if (now >= RUN_US)
            {
                wxMilliSleep(1);
                return;
            }
            const uint64_t step = std::min<uint64_t>(static_cast<uint64_t>(ms) * 1000, RUN_US - now);
            rig.recorder->AdvanceClock(step);
            clock.store(now + step);
            rig.WaitForReader();
        });
        if (!rig.ok || rig.Start() != 0)
        {
            state.SkipWithError("the simulated recorder could not be started");
            return;
        }
        wxStopWatch wall;
        while ((clock.load() < RUN_US || rig.module->GetRecordedPointCount() < expected) &&
               rig.module->GetThread() != nullptr &&
               !(rig.module->GetThread()->HasStarted() && !rig.module->GetThread()->IsRunning()) &&
               wall.Time() < 900000)
            wxMilliSleep(5);
        const double wallSeconds = wall.Time() / 1000.0;
        rig.module->Stop(false);
        const int64_t recorded = rig.module->GetBlockList().back().GetPointCount();
        const int64_t lost = expected - recorded;
        state.counters["lost_frames"] = static_cast<double>(lost);
        state.counters["dropped_by_recorder"] = static_cast<double>(rig.recorder->GetDroppedSubFrames());
        state.counters["overrun"] = rig.device->GetUsb().IsOverrun() ? 1 : 0;
        state.counters["recorded_frames"] = static_cast<double>(recorded);
        state.counters["worker_steps"] = static_cast<double>(rig.module->GetStepCount());
        state.counters["last_error"] = rig.module->GetLastError();
        state.counters["wall_s"] = wallSeconds;
    }
}
BENCHMARK(BM_SixtySecondsWithWorkerPacing)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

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
