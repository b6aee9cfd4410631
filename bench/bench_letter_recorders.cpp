// The letter-request recorders (KYM331, KYM539) and the OJU966 and PO2-366,
// each simulated at its highest rate with every input on, through the whole
// acquisition road: the USB reader thread and its receive ring, the driver's
// conversion, the data module's chart step, the recording block and the
// buffer files. The recorder's clock is stepped, so nothing waits for real
// time.
//
// BM_LetterRecorder/<family>: one recording of 10 s in a fresh data module
//   per repetition. The clock moves 250 ms at a time; the reader takes those
//   bytes (untimed), then the chart step runs back to back until the block
//   holds them (timed: CPU of the whole process while the step runs).
//   "x_real_time" is 10 s over that CPU time (goal: at least 100);
//   "reader_x" counts the untimed reader and simulator too. The run is
//   refused when a sample is missing or a channel holds another count.
#include "RecordedSignal.h"
#include "SimulatedAcquisitionRig.h"
#include "ToolkitMain.h"

#include "platform/usb/SimulatedLetterRecorder.h"
#include "platform/usb/SimulatedOju966Recorder.h"

#include <algorithm>
#include <string>

namespace {

struct LetterBenchFamily
{
    const char* family;
    double rate;     // per channel, the highest with every input on
    int inputs;      // analog inputs
    int outputs;     // recorded outputs
    int digital;     // recorded digital-input channels
    int dropped;     // sub-frames the driver throws away at the start

    SimulatedRecording Recording() const
    {
        // Identification and start need a few sub-frames before the timed part begins.
        return {.entry = family,
                .rate = rate,
                .inputs = inputs,
                .outputs = outputs,
                .digitalInputs = digital,
                .stepClockWhileFinding = true,
                .stepClockWhileStarting = true};
    }
};

const LetterBenchFamily LETTER_BENCH_FAMILIES[] = {
    {"kym331", 12500.0, 8, 2, 1, 0}, // 100000 conversions per second shared by eight inputs
    {"kym539", 25000.0, 4, 1, 0, 2},
    {"oju966", 10000.0, 4, 0, 1, 0},
    {"po2366", 1000.0, 2, 0, 0, 0},
};

// What each channel holds, in the block's order, at `rate` sub-frames a second:
// the inputs' sines (the KYM331's last input and the KYM539's fourth read output 1
// at rest), the outputs' monitors at rest, the digital word (sub-frame / 10) mod
// 16; the oximeter's saturation input its percent.
std::vector<ExpectedSignal> LetterSignals(const LetterBenchFamily& family, double rate)
{
    const std::string name = family.family;
    const bool letter = name == "kym331" || name == "kym539";
    std::vector<ExpectedSignal> expected;
    for (int k = 0; k < family.inputs; ++k)
    {
        if (letter && k == family.inputs - 1)
            expected.push_back(ExpectedSignal::Constant());
        else if (letter)
            expected.push_back(ExpectedSignal::Words(
                [k, rate](uint64_t i) { return CSimulatedLetterRecorder::AnalogWord(k, i, rate); }));
        else if (name == "po2366" && k == 1)
            expected.push_back(ExpectedSignal::Words(
                [rate](uint64_t i) { return CSimulatedOju966Recorder::SaturationWord(i, rate); }));
        else
            expected.push_back(ExpectedSignal::Words(
                [k, rate](uint64_t i) { return CSimulatedOju966Recorder::SignalWord(k, i, rate); }));
    }
    for (int o = 0; o < family.outputs; ++o)
        expected.push_back(ExpectedSignal::Constant());
    for (int d = 0; d < family.digital; ++d)
        expected.push_back(ExpectedSignal::Words([](uint64_t i) { return static_cast<double>((i / 10) % 16); }));
    return expected;
}

void BM_LetterRecorder(benchmark::State& state)
{
    const CRepetitionGuard guard(state, std::string(__func__) + "/" + std::to_string(state.range(0)));
    if (guard.Skipped())
        return;
    const LetterBenchFamily& family = LETTER_BENCH_FAMILIES[state.range(0)];
    state.SetLabel(family.family);
    constexpr int CHUNK_MS = 250;
    constexpr int CHUNKS = 40; // 10 s of recording
    const SimulatedRecording recording = family.Recording();
    for (auto _ : state)
    {
        CSimulatedAcquisitionRig rig(recording);
        if (rig.Start() != 0)
        {
            state.SkipWithError("the simulated recorder could not be started");
            return;
        }
        // Samples the recording will hold once the reader took what was sampled.
        auto expected = [&](int64_t) {
            const int oversampling = std::max(rig.Device()->GetOversampling(), 1);
            return (static_cast<int64_t>(rig.recorder->GetSubFramesSampled()) - family.dropped) / oversampling;
        };
        const int64_t before = expected(0);
        int64_t target = before;
        ChunkTimes times;
        if (!rig.RecordChunks(state, CHUNK_MS, CHUNKS, target, expected, times))
            return;
        const int64_t recorded = rig.module->GetRecordedPointCount();
        const double subFrameRate = rig.recorder->GetSubFrameRate();
        const int oversampling = std::max(rig.Device()->GetOversampling(), 1);
        rig.module->Stop(false);
        const int64_t stored = rig.StoredPerChannel();
        const int64_t tenSeconds = static_cast<int64_t>(family.rate * CHUNKS * CHUNK_MS / 1000);
        if (recorded != target || stored != target || target - before < tenSeconds - 1)
        {
            state.SkipWithError(MissingText("samples", recorded, stored, target).c_str());
            return;
        }
        if (!CheckSamplesOrSkip(state, rig, LetterSignals(family, subFrameRate), family.dropped, oversampling))
            return;
        const double seconds = CHUNKS * CHUNK_MS / 1000.0;
        state.counters["x_real_time"] = seconds / times.stepCpu;
        state.counters["reader_x"] = seconds / times.allCpu;
        state.counters["minor_faults"] = static_cast<double>(times.minorFaults);
        state.counters["samples_per_channel"] = static_cast<double>(stored);
        state.counters["channels"] = recording.Channels();
    }
}
BENCHMARK(BM_LetterRecorder)
    ->DenseRange(0, 3)
    ->Iterations(1)
    ->Repetitions(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_letter_recorders",
                       "every sample of every channel against the simulator's documented words (bench/RecordedSignal.h), "
                       "a sample missing refused; no timing anchor: the figure is recorded seconds over CPU seconds, "
                       "against real time");
    AddCounterGoal("", "x_real_time", ">=", 100.0);
    return RunBenchmarksWithToolkit(argc, argv);
}
