// The MU5 family end to end: a simulated QV-MU-NIVO at its highest rate
// (100000 samples per second) with every channel on (18 analog inputs, the six
// outputs recorded, the digital input: 25 words a frame) streams through the
// USB reader thread into the receive ring; the data module's chart step reads
// the frames through the driver, hands them to the recording block and the
// buffer files. The recorder's clock is stepped 100 ms at a time; the reader
// takes those bytes (untimed), then the step runs until the block holds them
// (timed: CPU of the whole process while the step runs).
//
// "x_real_time" is the recorded seconds over that CPU time (goal: at least
// 100); argument 1 records every channel but the pulse sensor's and SpO2 inputs; "steady_x" the same for the second half. The run is refused when a
// frame is missing or a channel holds another number of samples (the block
// leaves out the frames its filters settle in: those are counted apart).
#include "RecordedSignal.h"
#include "SimulatedAcquisitionRig.h"
#include "ToolkitMain.h"

#include "platform/usb/SimulatedMu5Recorder.h"

#include <algorithm>
#include <string>

namespace {

constexpr double MU5_RATE = 100000.0;
constexpr int MU5_INPUTS = 18;
constexpr int MU5_OUTPUTS = 6;
// The pulse sensor's and the SpO2 inputs: their converters scan a window of
// one second's samples for every sample.
constexpr int MU5_PULSE_INPUT = 7;
constexpr int MU5_SPO2_INPUT = 8;
// The second BNC input, wired to S1.
constexpr int MU5_S1_INPUT = 3;
// Inputs whose default modes filter.
constexpr int MU5_SPIROMETER_INPUT = 0;
constexpr int MU5_RESISTANCE_INPUT = 6;
// The front ends' inputs, filtered.
constexpr int MU5_R1_INPUT = 10;
constexpr int MU5_R2_INPUT = 11;

SimulatedRecording Mu5(bool withPulse)
{
    return {.entry = "mu5:serial=2021B55MU5BENCH",
            .rate = MU5_RATE,
            .inputs = MU5_INPUTS,
            .outputs = MU5_OUTPUTS,
            .digitalInputs = 1,
            .inputsOff = withPulse ? std::vector<int>{} : std::vector<int>{MU5_PULSE_INPUT, MU5_SPO2_INPUT}};
}

// What each recorded channel holds, in the block's order: the analog inputs that
// are on, the outputs' monitors, the digital input. The spirometer and resistance
// inputs (their modes' 10 Hz low-pass) and the front ends (dropout hold, the
// low-pass at a quarter of the rate) through their mode's path restated.
std::vector<ExpectedSignal> Mu5Signals(const CSimulatedAcquisitionRig& rig)
{
    const SimulatedRecording& recording = rig.recording;
    std::vector<ExpectedSignal> expected;
    for (int c = 0; c < recording.inputs; ++c)
    {
        if (std::find(recording.inputsOff.begin(), recording.inputsOff.end(), c) != recording.inputsOff.end())
            continue;
        const auto word = [c](uint64_t i) { return CSimulatedMu5Recorder::AnalogWord(c, i); };
        if (c == MU5_S1_INPUT)
            expected.push_back(ExpectedSignal::Constant()); // wired to S1, at rest
        else if (c == MU5_PULSE_INPUT || c == MU5_SPO2_INPUT)
            expected.push_back(ExpectedSignal::Unchecked("a converter of a second's window, not restated here"));
        else if (c == MU5_R1_INPUT || c == MU5_R2_INPUT || c == MU5_SPIROMETER_INPUT || c == MU5_RESISTANCE_INPUT)
        {
            const restated::ChannelPath path = PathOfMode(
                rig.Device()->GetAnalogChannels()[static_cast<size_t>(c)], std::max(rig.Device()->GetOversampling(), 1));
            expected.push_back(path.Supported()
                                   ? RestatedPathWords(word, path, "its words through its mode's path, restated")
                                   : ExpectedSignal::Unchecked("its mode's converter is not restated here"));
        }
        else
            expected.push_back(ExpectedSignal::Words([c](uint64_t i) { return CSimulatedMu5Recorder::AnalogWord(c, i); }));
    }
    for (int o = 0; o < recording.outputs; ++o)
        expected.push_back(ExpectedSignal::Constant()); // every output at rest
    for (int d = 0; d < recording.digitalInputs; ++d)
        expected.push_back(ExpectedSignal::Words([](uint64_t i) { return CSimulatedMu5Recorder::DigitalWord(i); }));
    return expected;
}

void BM_Mu5AllChannelsHighestRate(benchmark::State& state)
{
    // 100 ms of 25 words a frame at 100 kHz is 500 kB: within the recorder's 1 MiB FIFO.
    constexpr int CHUNK_MS = 100;
    constexpr int CHUNKS = 40; // 4 s of recording
    const int chunkFrames = static_cast<int>(MU5_RATE * CHUNK_MS / 1000);
    for (auto _ : state)
    {
        CSimulatedAcquisitionRig rig(Mu5(state.range(0) == 0));
        if (rig.Start() != 0)
        {
            state.SkipWithError("the simulated MU5 could not be started");
            return;
        }
        // The channels leave out the frames their filters need to settle (the
        // longest settling of the recording's channels).
        int64_t settling = 0;
        for (const CDataChannel* channel : rig.module->GetBlockList().back().GetChannels())
            settling = std::max<int64_t>(settling, channel->GetSettlingCount());
        int64_t target = 0;
        ChunkTimes times;
        if (!rig.RecordChunks(state, CHUNK_MS, CHUNKS, target, [&](int64_t t) { return t + chunkFrames; }, times))
            return;
        const int64_t recorded = rig.module->GetRecordedPointCount();
        const uint32_t words = static_cast<uint32_t>(rig.recorder->GetSubFrameBytes() / 2);
        rig.module->Stop(false);
        const int64_t stored = rig.StoredPerChannel();
        const int channels = rig.recording.Channels();
        if (recorded != target || stored + settling != target || words != static_cast<uint32_t>(channels))
        {
            state.SkipWithError(("frames missing: " + std::to_string(recorded) + " recorded, " +
                                 std::to_string(stored) + " per channel after " + std::to_string(settling) +
                                 " settling, " + std::to_string(words) +
                                 " words a frame")
                                    .c_str());
            return;
        }
        if (!CheckSamplesOrSkip(state, rig, Mu5Signals(rig), 0, std::max(rig.Device()->GetOversampling(), 1)))
            return;
        const double seconds = CHUNKS * CHUNK_MS / 1000.0;
        state.counters["x_real_time"] = seconds / times.stepCpu;
        state.counters["steady_x"] = seconds / 2 / times.SecondHalf();
        state.counters["frames"] = static_cast<double>(recorded);
        state.counters["minor_faults"] = static_cast<double>(times.minorFaults);
        state.counters["channels"] = channels;
        state.counters["samples_per_channel"] = static_cast<double>(stored);
        state.counters["settling_frames"] = static_cast<double>(settling);
    }
}
// Argument 0: every channel; 1: every channel but the pulse and SpO2 inputs.
BENCHMARK(BM_Mu5AllChannelsHighestRate)
    ->Arg(0)
    ->Arg(1)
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
