// The acquisition road end to end: a simulated KYM366 at its highest rate
// (200000 samples per second) with every channel on (analog input, recorded
// output, digital input) streams through the USB reader thread into the
// receive ring; the data module's chart step reads the frames through the
// driver (conversion), hands them to the recording block and the buffer files.
// The recorder's clock is stepped, so no benchmark waits for real time.
//
// BM_AcquisitionFirstRecording: one recording of 10 s in a fresh data module
//   (each repetition is a new module, so every run is a first run: fresh sample
//   stores, fresh buffer files). The recorder's clock moves 250 ms at a time;
//   the reader takes those bytes (untimed), then the step is called back to back
//   until the block holds them (timed: CPU of the whole process while the step
//   runs). "x_real_time" is 10 s over that CPU time (goal: at least 100);
//   "first_chunk_x" the same for the first 250 ms alone, "steady_x" for the
//   second half of the recording. "user_ms" and "sys_ms" split the step
//   thread's CPU time; "reader_x" counts the untimed reader and simulator too.
//   The run is refused when a frame or a sample is missing.
// BM_SixtySecondsWithWorkerPacing: the worker runs with its own pause slices;
//   each slice moves the recorder's clock by its length instead of sleeping,
//   so 60 s of recording pass in the time the work takes. "lost_frames" counts
//   frames the recorder produced that did not reach the block (must be 0);
//   "wall_s" is the wall time of the run.
#include <benchmark/benchmark.h>

#include "CpuTime.h"

#include "acquisition/AcquisitionModule.h"
#include "datamodule/DataModule.h"
#include "platform/usb/SimulatedUsbRegistry.h"
#include "../tests/support/TempDir.h"

#include <wx/init.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr double RATE = 200000.0;
// Analog input, recorded output and digital input.
constexpr int CHANNELS = 3;

// User and system CPU seconds of the calling thread.
std::pair<double, double> ThreadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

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
        // Published only now: the worker's hooks may run before Start returns and
        // must not see a device that is still being set up.
        device.store(module->GetAcquisitionModule().GetPrimaryDevice(), std::memory_order_release);
        return result;
    }
    // Waits (sleeping, not spinning) until the reader has taken every byte sampled so
    // far. False while the device is not published yet.
    bool WaitForReader() const
    {
        CDevice* d = device.load(std::memory_order_acquire);
        if (d == nullptr)
            return false;
        const uint64_t want = recorder->GetSubFramesSampled() * recorder->GetSubFrameBytes();
        while (d->GetUsb().GetReceived() < want && !d->GetUsb().IsOverrun() && d->GetUsb().GetError() == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        return true;
    }
    // After Stop: the frames every channel of the last block holds, -1 when they differ
    // or a channel is missing.
    int64_t SamplesPerChannel() const
    {
        const COnlineBlock& block = module->GetBlockList().back();
        if (static_cast<int>(block.GetChannels().size()) != CHANNELS)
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
    std::atomic<CDevice*> device{nullptr};
    bool ok = false;
};

void BM_AcquisitionFirstRecording(benchmark::State& state)
{
    constexpr int CHUNK_MS = 250;
    constexpr int CHUNKS = 40; // 10 s of recording
    const int chunkFrames = static_cast<int>(RATE * CHUNK_MS / 1000);
    int repetition = 0;
    for (auto _ : state)
    {
        CRecordingRig rig("2021B55BNCH1F" + std::to_string(++repetition % 10));
        // The worker idles; the benchmark's thread runs the chart step itself.
        rig.module->SetStepOverrideForTesting([](CDataModule&) { return -3; });
        if (!rig.ok || rig.Start() != 0)
        {
            state.SkipWithError("the simulated recorder could not be started");
            return;
        }
        int target = 0;
        double stepCpu = 0.0, firstChunkCpu = 0.0, secondHalfCpu = 0.0, allCpu = 0.0;
        const auto [user0, sys0] = ThreadCpuSeconds();
        const double all0 = ProcessCpuSeconds();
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
            if (chunk == 0)
                firstChunkCpu = spent;
            if (chunk >= CHUNKS / 2)
                secondHalfCpu += spent;
        }
        allCpu = ProcessCpuSeconds() - all0;
        const auto [user1, sys1] = ThreadCpuSeconds();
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
        const double seconds = CHUNKS * CHUNK_MS / 1000.0;
        state.counters["x_real_time"] = seconds / stepCpu;
        state.counters["first_chunk_x"] = CHUNK_MS / 1000.0 / firstChunkCpu;
        state.counters["steady_x"] = seconds / 2 / secondHalfCpu;
        state.counters["reader_x"] = seconds / allCpu;
        state.counters["user_ms"] = (user1 - user0) * 1000.0;
        state.counters["sys_ms"] = (sys1 - sys0) * 1000.0;
        state.counters["frames"] = static_cast<double>(recorded);
        state.counters["samples_per_channel"] = static_cast<double>(stored);
    }
}
BENCHMARK(BM_AcquisitionFirstRecording)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
        // Until the rig has published the device, a slice is a real short sleep.
        rig.module->SetWorkerSleepForTesting([&](int ms) {
            const uint64_t now = clock.load();
            if (now >= RUN_US || rig.device.load(std::memory_order_acquire) == nullptr)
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
        if (lost != 0 || rig.SamplesPerChannel() != recorded)
            state.SkipWithError(("frames missing: " + std::to_string(recorded) + " of " + std::to_string(expected))
                                    .c_str());
        state.counters["lost_frames"] = static_cast<double>(lost);
        state.counters["dropped_by_recorder"] = static_cast<double>(rig.recorder->GetDroppedSubFrames());
        state.counters["overrun"] = rig.device.load()->GetUsb().IsOverrun() ? 1 : 0;
        state.counters["recorded_frames"] = static_cast<double>(recorded);
        state.counters["samples_per_channel"] = static_cast<double>(rig.SamplesPerChannel());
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
