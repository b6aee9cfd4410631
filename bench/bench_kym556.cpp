// The stimulator recorders end to end: a simulated 556 and a simulated 553 at
// their highest rate (100000 samples per second) with every channel on (ten
// analog inputs, four outputs, the digital input: fifteen words a frame)
// stream through the USB reader thread into the receive ring; the data
// module's chart step reads the frames through the driver, hands them to the
// recording block and the buffer files. The recorder's clock is stepped 250 ms
// at a time, so nothing waits for real time.
//
// "x_real_time": 10 s of recording over the CPU time of the whole process
// while the chart step runs (goal: at least 100). "reader_x" counts the
// untimed reader and simulator too. "frames" and "samples_per_channel" show
// that the work happened: the run is refused when a frame or a sample is
// missing or a channel is absent.
#include "RecordedSignal.h"
#include "SimulatedAcquisitionRig.h"
#include "ToolkitMain.h"

#include "platform/usb/SimulatedKym55xRecorder.h"

#include <string>

namespace {

constexpr double K55_RATE = 100000.0;
constexpr int K55_ANALOG = 10;
constexpr int K55_OUTPUTS = 4;
constexpr int K55_CHANNELS = K55_ANALOG + K55_OUTPUTS + 1;

void RunKym55xRecording(benchmark::State& state, const std::string& family)
{
    constexpr int CHUNK_MS = 250;
    constexpr int CHUNKS = 40;
    const int chunkFrames = static_cast<int>(K55_RATE * CHUNK_MS / 1000);
    const SimulatedRecording recording{.entry = family + ":serial=2021B55N1F12",
                                       .rate = K55_RATE,
                                       .inputs = K55_ANALOG,
                                       .outputs = K55_OUTPUTS,
                                       .digitalInputs = 1};
    for (auto _ : state)
    {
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
        const int64_t stored = rig.StoredPerChannel();
        if (recorded != target || stored != target)
        {
            state.SkipWithError(MissingText("frames", recorded, stored, target).c_str());
            return;
        }
        // Every word position of the sub-frame is a channel, in the block's order.
        std::vector<ExpectedSignal> expected;
        for (int w = 0; w < K55_CHANNELS; ++w)
            if (w == CSimulatedKym55xRecorder::LOOPBACK_INPUT || (w >= K55_ANALOG && w < K55_ANALOG + K55_OUTPUTS))
                expected.push_back(ExpectedSignal::Constant()); // S1 at rest, and the outputs' monitors at rest
            else
                expected.push_back(ExpectedSignal::Words([w](uint64_t i) {
                    return CSimulatedKym55xRecorder::Word(i, w, K55_ANALOG, K55_OUTPUTS);
                }));
        if (!CheckSamplesOrSkip(state, rig, expected))
            return;
        const double seconds = CHUNKS * CHUNK_MS / 1000.0;
        state.counters["x_real_time"] = seconds / times.stepCpu;
        state.counters["reader_x"] = seconds / times.allCpu;
        state.counters["minor_faults"] = static_cast<double>(times.minorFaults);
        state.counters["frames"] = static_cast<double>(recorded);
        state.counters["samples_per_channel"] = static_cast<double>(stored);
        state.counters["channels"] = K55_CHANNELS;
    }
}

void BM_Kym556HighestRateAllChannels(benchmark::State& state)
{
    const CRepetitionGuard guard(state, __func__);
    if (guard.Skipped())
        return;
    RunKym55xRecording(state, "kym556");
}
void BM_Kym553HighestRateAllChannels(benchmark::State& state)
{
    const CRepetitionGuard guard(state, __func__);
    if (guard.Skipped())
        return;
    RunKym55xRecording(state, "kym553");
}

} // namespace

BENCHMARK(BM_Kym556HighestRateAllChannels)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kym553HighestRateAllChannels)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_kym556",
                       "every sample of every channel against the simulator's documented words (bench/RecordedSignal.h), "
                       "a frame, sample or channel missing refused; no timing anchor: the figure is recorded seconds "
                       "over CPU seconds, against real time");
    AddCounterGoal("", "x_real_time", ">=", 100.0);
    return RunBenchmarksWithToolkit(argc, argv);
}
