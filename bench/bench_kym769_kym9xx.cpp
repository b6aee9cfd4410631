// The KYM769 and KYM9xx families end to end at their highest rates with every
// input on: a simulated recorder streams through the USB reader thread into
// the receive ring; the data module's chart step reads the frames through the
// driver and hands them to the recording block and the buffer files. The
// recorder's clock is stepped, so nothing waits for real time.
//
// BM_Kym738AllChannels: the 16-channel KYM738 (model 9) at 5000 samples per
//   second per channel, 16 inputs and 16 recorded outputs (32-bit words).
// BM_Kym938AllChannels: the 16-input KYM938 (model 13) at 6250 per second
//   (100000 shared by 16 inputs), the output and the digital input recorded.
// Each runs 10 s of recording in 200 ms chunks: the reader takes each chunk
// (untimed), then the step is called until the block holds it (timed: CPU of
// the whole process). "x_real_time" is 10 s over that time (goal: at least
// 100); "reader_x" counts the reader and the simulator too. A run with a
// frame or a sample missing, or with another channel count, is refused.
#include "RecordedSignal.h"
#include "SimulatedAcquisitionRig.h"
#include "ToolkitMain.h"

#include "platform/usb/SimulatedKym769Recorder.h"
#include "platform/usb/SimulatedKym9xxRecorder.h"

namespace {

const SimulatedRecording KYM738_RUN{.entry = "kym769:model=9", .rate = 5000.0, .inputs = 16, .outputs = 16};
const SimulatedRecording KYM938_RUN{
    .entry = "kym9xx:model=13", .rate = 6250.0, .inputs = 16, .outputs = 1, .digitalInputs = 1};

// What each channel holds, in the block's order: the inputs' sines (the input
// wired to output 1 reads it at rest), the outputs' monitors at rest, and the
// KYM9xx's digital word, (sub-frame / 100) mod 16.
std::vector<ExpectedSignal> Kym769Signals(const SimulatedRecording& recording)
{
    std::vector<ExpectedSignal> expected;
    for (int c = 0; c < recording.inputs; ++c)
        expected.push_back(c == recording.inputs - 1 ? ExpectedSignal::Constant()
                                                     : ExpectedSignal::Words([c, rate = recording.rate](uint64_t i) {
                                                           // Bit 0 marks trigger sub-frames.
                                                           return CSimulatedKym769Recorder::AnalogWord(c, i, rate) & ~1u;
                                                       }));
    for (int o = 0; o < recording.outputs; ++o)
        expected.push_back(ExpectedSignal::Constant());
    return expected;
}
std::vector<ExpectedSignal> Kym9xxSignals(const SimulatedRecording& recording)
{
    std::vector<ExpectedSignal> expected;
    for (int c = 0; c < recording.inputs; ++c)
        expected.push_back(c == CSimulatedKym9xxRecorder::LOOPBACK_INPUT
                               ? ExpectedSignal::Constant()
                               : ExpectedSignal::Words([c, rate = recording.rate](uint64_t i) {
                                     return CSimulatedKym9xxRecorder::AnalogWord(c, i, rate);
                                 }));
    for (int o = 0; o < recording.outputs; ++o)
        expected.push_back(ExpectedSignal::Constant());
    for (int d = 0; d < recording.digitalInputs; ++d)
        expected.push_back(ExpectedSignal::Words([](uint64_t i) { return static_cast<double>((i / 100) % 16); }));
    return expected;
}

void RunFamily(benchmark::State& state, const SimulatedRecording& recording,
               std::vector<ExpectedSignal> (*signals)(const SimulatedRecording&))
{
    // Chunks of 200 ms hold whole frames at both rates.
    constexpr int CHUNK_MS = 200;
    constexpr int CHUNKS = 50;
    const int chunkFrames = static_cast<int>(recording.rate * CHUNK_MS / 1000);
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
        if (!CheckSamplesOrSkip(state, rig, signals(rig.recording)))
            return;
        const double seconds = CHUNKS * CHUNK_MS / 1000.0;
        state.counters["x_real_time"] = seconds / times.stepCpu;
        state.counters["reader_x"] = seconds / times.allCpu;
        state.counters["minor_faults"] = static_cast<double>(times.minorFaults);
        state.counters["frames"] = static_cast<double>(recorded);
        state.counters["channels"] = recording.Channels();
        state.counters["samples_per_channel"] = static_cast<double>(stored);
    }
}

void BM_Kym738AllChannels(benchmark::State& state)
{
    const CRepetitionGuard guard(state, __func__);
    if (guard.Skipped())
        return;
    RunFamily(state, KYM738_RUN, Kym769Signals);
}
void BM_Kym938AllChannels(benchmark::State& state)
{
    const CRepetitionGuard guard(state, __func__);
    if (guard.Skipped())
        return;
    RunFamily(state, KYM938_RUN, Kym9xxSignals);
}
BENCHMARK(BM_Kym738AllChannels)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kym938AllChannels)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_kym769_kym9xx",
                       "every sample of every channel against the simulator's documented words (bench/RecordedSignal.h: "
                       "the inputs' sines, the outputs at rest, the digital word), a frame or sample missing refused; no "
                       "timing anchor: the figure is recorded seconds over CPU seconds, against real time");
    AddCounterGoal("", "x_real_time", ">=", 100.0);
    return RunBenchmarksWithToolkit(argc, argv);
}
