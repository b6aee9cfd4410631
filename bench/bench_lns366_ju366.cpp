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
#include "RecordedSignal.h"
#include "SimulatedAcquisitionRig.h"
#include "ToolkitMain.h"

#include "platform/usb/SimulatedLns366Recorder.h"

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
    const CRepetitionGuard guard(state, std::string(__func__) + "/" + std::to_string(state.range(0)));
    if (guard.Skipped())
        return;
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
        // The gas analysers' subject and sensor noise have no word of their own: their
        // stream as the simulator renders it, taken before the stop ends it.
        const bool lns = std::string(run.family) == "lns366";
        // The JU566 (a Pro) filters its flow head's pressure; the JU366's spirometer mode is linear.
        const bool pro = std::string(run.family) == "ju566";
        const uint32_t stride = rig.recorder->GetSubFrameBytes();
        auto rendered = std::make_shared<std::vector<uint8_t>>();
        if (!lns)
        {
            rendered->resize(static_cast<size_t>(recorded) * stride);
            rig.recorder->RenderSubFrames(0, static_cast<uint64_t>(recorded), rendered->data());
        }
        rig.module->Stop(false);
        const int64_t stored = rig.StoredPerChannel();
        if (recorded != target || stored != target)
        {
            state.SkipWithError(MissingText("frames", recorded, stored, target).c_str());
            return;
        }
        // The JZ-366: its inputs' sines, input 3 wired to the output at rest, the flow
        // of a subject still quiet (SimulatedBreathing.h: the first ten seconds), the
        // output's segment word at rest, the digital count. The gas analysers: the
        // O2 and CO2 sensors (and the JU566's flow head's pressure) through the
        // driver's low-pass (restated), the JU366's flow head's pressure as the stream
        // holds it, the probe, barometer and inside temperature constant, the 1 Hz
        // square as the stream holds it.
        std::vector<ExpectedSignal> expected;
        for (int k = 0; k < run.analog; ++k)
            if (!lns && (k == 1 || k == 2 || (k == 0 && pro)))
                // The filtered modes: the channel's Bessel low-pass at their 10 Hz (the
                // flow head's pressure, on the Pro) and 1 Hz (the O2 and CO2 sensors), a
                // fraction of bandwidth / (2 x rate) of the rate.
                expected.push_back(FilteredImage(RenderedWords(rendered, stride, k).word,
                                                 restated::Bessel((k == 0 ? 10 : 1) / (2.0 * static_cast<float>(run.rate)),
                                                                  run.rate, 0, false)));
            else if (!lns && k <= 3)
                expected.push_back(RenderedWords(rendered, stride, k));
            else if (!lns || k == CSimulatedLns366Recorder::LOOPBACK_INPUT || k == CSimulatedLns366Recorder::FLOW_INPUT)
                expected.push_back(ExpectedSignal::Constant());
            else
                expected.push_back(ExpectedSignal::Words(
                    [k, rate = run.rate](uint64_t i) { return CSimulatedLns366Recorder::AnalogWord(k, i, rate); }));
        if (run.output)
            expected.push_back(ExpectedSignal::Constant());
        if (run.digital)
            expected.push_back(ExpectedSignal::Words(
                [rate = run.rate](uint64_t i) { return CSimulatedLns366Recorder::DigitalWord(i, rate); }));
        if (!CheckSamplesOrSkip(state, rig, expected))
            return;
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
    bench::PrintAnchor("bench_lns366_ju366",
                       "every sample of every channel against the simulator's documented words (bench/RecordedSignal.h), "
                       "a frame missing refused; no timing anchor: the figure is recorded seconds over CPU seconds, "
                       "against real time");
    AddCounterGoal("", "x_real_time", ">=", 100.0);
    return RunBenchmarksWithToolkit(argc, argv);
}
