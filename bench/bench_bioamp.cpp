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
#include "RecordedSignal.h"
#include "SimulatedAcquisitionRig.h"
#include "ToolkitMain.h"

#include "platform/usb/SimulatedBioAmpRecorder.h"

#include <iterator>
#include <string>

namespace {

struct BioAmpBenchFamily
{
    const char* family;
    int channels;
    double rate; // the highest the driver allows with every input on
};

// The EEG's GSR channel (0-based), which its default mode filters.
constexpr int EEG_GSR_CHANNEL = 22;

const BioAmpBenchFamily BIOAMP_BENCH_FAMILIES[] = {
    {"k7w", 4, 10000},  {"bio1v2", 8, 10000},         {"ecg35", 8, 12500},
    {"eeg", 24, 500},   {"durvanelpleck", 4, 1000},   {"brenvik", 4, 1000},
};

void BM_BioAmpRecording(benchmark::State& state)
{
    const CRepetitionGuard guard(state, std::string(__func__) + "/" + std::to_string(state.range(0)));
    if (guard.Skipped())
        return;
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
        const auto amplifier = std::dynamic_pointer_cast<CSimulatedBioAmpRecorder>(rig.recorder);
        const bool eeg = amplifier && amplifier->GetVariant().dialect == CSimulatedBioAmpRecorder::Dialect::EEG;
        // Where no sample is compared with its signal, VGF_BENCH_SPOIL=1 spoils the count.
        const int64_t perChannel = eeg ? rig.StoredPerChannel() : rig.SamplesPerChannel();
        if (perChannel < 0 || recorded < target || perChannel != recorded)
        {
            state.SkipWithError(MissingText("frames", recorded, perChannel, target).c_str());
            return;
        }
        // Every input carries its sine (the front end's set-up chose it); the EEG's
        // words are signed. The driver averages its oversampled sub-frames. The other
        // families' default modes filter (high-pass, sensor converters, the mode's
        // low-pass), and so does the EEG's GSR channel: those are compared with their
        // mode's path restated (converter and filters from the mode's documented
        // rules and its parameters), the EEG's voltage inputs, unfiltered, as one
        // affine image of their words.
        const int oversampling = std::max(rig.Device()->GetOversampling(), 1);
        std::vector<ExpectedSignal> expected;
        for (int c = 0; c < family.channels && amplifier; ++c)
        {
            const auto word = [amplifier, c, eeg](uint64_t i) {
                const uint32_t w = amplifier->InputWord(c, i);
                return eeg ? static_cast<double>(static_cast<int32_t>(w)) : static_cast<double>(w);
            };
            if (eeg && c != EEG_GSR_CHANNEL)
            {
                expected.push_back(ExpectedSignal::Words(word));
                continue;
            }
            const restated::ChannelPath path =
                PathOfMode(rig.Device()->GetAnalogChannels()[static_cast<size_t>(c)], oversampling);
            expected.push_back(path.Supported()
                                   ? RestatedPathWords(word, path, "its words through its mode's path, restated")
                                   : ExpectedSignal::Unchecked("its mode's converter is not restated here"));
        }
        if (!CheckSamplesOrSkip(state, rig, expected, 0, oversampling))
            return;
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
    bench::PrintAnchor("bench_bioamp",
                       "every sample of every channel against the simulator's documented words through each input's mode "
                       "restated (bench/RecordedSignal.h), a frame or channel missing refused; no timing anchor: the "
                       "figure is recorded seconds over CPU seconds, against real time");
    AddCounterGoal("", "x_real_time", ">=", 100.0);
    return RunBenchmarksWithToolkit(argc, argv);
}
