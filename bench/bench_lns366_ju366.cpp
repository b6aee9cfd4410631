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
#include "SimulatedAcquisitionRig.h"
#include "ToolkitMain.h"

#include <string>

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
        const SimulatedRecording recording{
            .entry = std::string(run.family) + ":serial=BENCH2024N" + std::to_string(++repetition % 10) + "F5",
            .rate = run.rate,
            .inputs = run.analog,
            .outputs = run.output ? 1 : 0,
            .digitalInputs = run.digital ? 1 : 0};
        CSimulatedAcquisitionRig rig(recording);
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
        rig.module->Stop(false);
        const int64_t stored = rig.SamplesPerChannel();
        if (recorded != target || stored != target)
        {
            state.SkipWithError(MissingText("frames", recorded, stored, target).c_str());
            return;
        }
        state.counters["x_real_time"] = CHUNKS * CHUNK_MS / 1000.0 / times.stepCpu;
        state.counters["channels"] = recording.Channels();
        state.counters["minor_faults"] = static_cast<double>(times.minorFaults);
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
    AddCounterGoal("", "x_real_time", ">=", 100.0);
    return RunBenchmarksWithToolkit(argc, argv);
}
