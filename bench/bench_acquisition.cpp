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
#include "RecordedSignal.h"
#include "SimulatedAcquisitionRig.h"
#include "ToolkitMain.h"

#include "platform/usb/SimulatedClassicRecorder.h"

#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <string>

namespace {

constexpr double RATE = 200000.0;

// Analog input, recorded output and digital input of a fresh KYM366.
SimulatedRecording Kym366(const std::string& serial)
{
    return {.entry = "kym366:serial=" + serial, .rate = RATE, .inputs = 1, .outputs = 1, .digitalInputs = 1};
}

// The input's 1 Hz sine through its default mode (ECG1: 0 .. 65535 for -12.5 ..
// 12.5 mV, the channel's Bessel low-pass at five times the mode's 30 Hz, a fraction
// 150 / (2 x rate) of the sub-frame rate), the output's start level (constant), the
// digital square, at `rate` sub-frames a second.
std::vector<ExpectedSignal> Kym366Signals(double rate)
{
    const float slope = (12.5f - -12.5f) / (65535.0f - 0.0f);
    return {FilteredWords([rate](uint64_t i) { return CSimulatedClassicRecorder::AnalogWord(i, rate); }, slope,
                          12.5f - slope * 65535.0f, restated::Bessel(5.0 * 30 / (2.0 * static_cast<float>(rate)),
                                                                     rate, 0, false),
                          65535.0, "its words through the mode's 150 Hz low-pass, restated"),
            ExpectedSignal::Constant(),
            ExpectedSignal::Words([rate](uint64_t i) { return CSimulatedClassicRecorder::DigitalWord(i, rate); })};
}

void BM_AcquisitionFirstRecording(benchmark::State& state)
{
    const CRepetitionGuard guard(state, __func__);
    if (guard.Skipped())
        return;
    constexpr int CHUNK_MS = 250;
    constexpr int CHUNKS = 40; // 10 s of recording
    const int chunkFrames = static_cast<int>(RATE * CHUNK_MS / 1000);
    int repetition = 0;
    for (auto _ : state)
    {
        CSimulatedAcquisitionRig rig(Kym366("2021B55BNCH1F" + std::to_string(++repetition % 10)));
        if (rig.Start() != 0)
        {
            state.SkipWithError("the simulated recorder could not be started");
            return;
        }
        int64_t target = 0;
        ChunkTimes times;
        if (!rig.RecordChunks(state, CHUNK_MS, CHUNKS, target, [&](int64_t t) { return t + chunkFrames; }, times))
            return;

        const int64_t recorded = rig.module->GetRecordedPointCount();
        const double subFrameRate = rig.recorder->GetSubFrameRate();
        rig.module->Stop(false);
        const int64_t stored = rig.StoredPerChannel();
        if (recorded != target || stored != target)
        {
            state.SkipWithError(MissingText("frames", recorded, stored, target).c_str());
            return;
        }
        if (!CheckSamplesOrSkip(state, rig, Kym366Signals(subFrameRate)))
            return;
        const double seconds = CHUNKS * CHUNK_MS / 1000.0;
        state.counters["x_real_time"] = seconds / times.stepCpu;
        state.counters["first_chunk_x"] = CHUNK_MS / 1000.0 / times.chunkCpu.front();
        state.counters["steady_x"] = seconds / 2 / times.SecondHalf();
        state.counters["reader_x"] = seconds / times.allCpu;
        state.counters["minor_faults"] = static_cast<double>(times.minorFaults);
        state.counters["user_ms"] = times.userSeconds * 1000.0;
        state.counters["sys_ms"] = times.systemSeconds * 1000.0;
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
        CSimulatedAcquisitionRig rig(Kym366("2021B55BNCH2F5"));
        std::atomic<uint64_t> clock{0};
        // Each pause slice of the worker advances the recorder's clock by its
        // length and lets the reader (a thread of the highest priority in the
        // program) take what was sampled, instead of sleeping in real time.
        // Until the rig has published the device, a slice is a real short sleep.
        rig.module->SetWorkerSleepForTesting([&](int ms) {
            const uint64_t now = clock.load();
            if (now >= RUN_US || rig.Device() == nullptr)
            {
                wxMilliSleep(1);
                return;
            }
            const uint64_t step = std::min<uint64_t>(static_cast<uint64_t>(ms) * 1000, RUN_US - now);
            rig.recorder->AdvanceClock(step);
            clock.store(now + step);
            rig.WaitForReader();
        });
        if (rig.Start(CSimulatedAcquisitionRig::StepBy::Worker) != 0)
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
        const double subFrameRate = rig.recorder->GetSubFrameRate();
        rig.module->Stop(false);
        const int64_t recorded = rig.module->GetBlockList().back().GetPointCount();
        const int64_t lost = expected - recorded;
        if (lost != 0 || rig.StoredPerChannel() != recorded)
            state.SkipWithError(("frames missing: " + std::to_string(recorded) + " of " + std::to_string(expected))
                                    .c_str());
        else
            CheckSamplesOrSkip(state, rig, Kym366Signals(subFrameRate));
        state.counters["lost_frames"] = static_cast<double>(lost);
        state.counters["dropped_by_recorder"] = static_cast<double>(rig.recorder->GetDroppedSubFrames());
        state.counters["overrun"] = rig.Device()->GetUsb().IsOverrun() ? 1 : 0;
        state.counters["recorded_frames"] = static_cast<double>(recorded);
        state.counters["samples_per_channel"] = static_cast<double>(rig.StoredPerChannel());
        state.counters["worker_steps"] = static_cast<double>(rig.module->GetStepCount());
        state.counters["last_error"] = rig.module->GetLastError();
        state.counters["wall_s"] = wallSeconds;
    }
}
BENCHMARK(BM_SixtySecondsWithWorkerPacing)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_acquisition",
                       "every sample of every channel against the simulator's documented words (bench/RecordedSignal.h: "
                       "an affine image of the word sequence, the filtered input through its mode's filter restated), a "
                       "frame or sample missing refused; no timing anchor: the figure is recorded seconds over CPU "
                       "seconds, against real time");
    AddCounterGoal("", "x_real_time", ">=", 100.0);
    return RunBenchmarksWithToolkit(argc, argv);
}
