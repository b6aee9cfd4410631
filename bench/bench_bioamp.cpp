// The bio-amplifier recorders end to end: each simulated family at its highest
// rate with every input on streams through the USB reader thread into the
// receive ring; the data module's chart step reads the frames through the
// driver (16- or 32-bit words, oversampling, conversion), hands them to the
// recording block and the buffer files. The recorder's clock is stepped, so
// nothing waits for real time.
//
// BM_BioAmpRecording/<family>: 10 s of recording in a fresh data module, the
// clock moved 250 ms at a time; the reader takes those bytes (untimed), then
// the step runs back to back until the block holds them (timed: CPU of the
// whole process while the step runs). "x_real_time" is 10 s over that CPU
// time (goal: at least 100); "frames" and "samples_per_channel" prove the work
// (the run is refused when a frame or a channel is missing); "channels" and
// "rate" say what was recorded.
#include "SimulatedAcquisitionRig.h"
#include "ToolkitMain.h"

#include <iterator>
#include <string>

namespace {

struct BioAmpBenchFamily
{
    const char* family;
    int channels;
    double rate; // the highest the driver allows with every input on
};

const BioAmpBenchFamily BIOAMP_BENCH_FAMILIES[] = {
    {"k7w", 4, 10000},  {"bio1v2", 8, 10000},         {"ecg35", 8, 12500},
    {"eeg", 24, 500},   {"durvanelpleck", 4, 1000},   {"brenvik", 4, 1000},
};

void BM_BioAmpRecording(benchmark::State& state)
{
    const BioAmpBenchFamily& family = BIOAMP_BENCH_FAMILIES[state.range(0)];
    state.SetLabel(family.family);
    constexpr int CHUNK_MS = 250;
    constexpr int CHUNKS = 40;
    // Set-up sleeps and drops its 128 bytes while the clock stands.
    const SimulatedRecording recording{.entry = std::string(family.family) + ":serial=BENCH1F1",
                                       .rate = family.rate,
                                       .inputs = family.channels,
                                       .stepClockWhileStarting = true};
    for (auto _ : state)
    {
        CSimulatedAcquisitionRig rig(recording);
        if (!rig.ok)
        {
            state.SkipWithError("the simulated recorder was not found");
            return;
        }
        if (rig.Start() != 0)
        {
            state.SkipWithError("the recording could not be started");
            return;
        }
        const double rate = rig.Device()->GetRate();
        const int64_t chunkFrames = static_cast<int64_t>(rate * CHUNK_MS / 1000);
        int64_t target = rig.module->GetRecordedPointCount();
        ChunkTimes times;
        if (!rig.RecordChunks(state, CHUNK_MS, CHUNKS, target, [&](int64_t t) { return t + chunkFrames; }, times))
            return;
        const int64_t recorded = rig.module->GetRecordedPointCount();
        rig.module->Stop(false);
        const int64_t perChannel = rig.SamplesPerChannel();
        if (perChannel < 0 || recorded < target || perChannel != recorded)
        {
            state.SkipWithError(MissingText("frames", recorded, perChannel, target).c_str());
            return;
        }
        state.counters["x_real_time"] = CHUNKS * CHUNK_MS / 1000.0 / times.stepCpu;
        state.counters["frames"] = static_cast<double>(recorded);
        state.counters["minor_faults"] = static_cast<double>(times.minorFaults);
        state.counters["samples_per_channel"] = static_cast<double>(perChannel);
        state.counters["channels"] = family.channels;
        state.counters["rate"] = rate;
        state.counters["oversampling"] = rig.Device()->GetOversampling();
    }
}
BENCHMARK(BM_BioAmpRecording)
    ->DenseRange(0, static_cast<int>(std::size(BIOAMP_BENCH_FAMILIES)) - 1)
    ->Iterations(1)
    ->Repetitions(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    AddCounterGoal("", "x_real_time", ">=", 100.0);
    return RunBenchmarksWithToolkit(argc, argv);
}
