// A simulated KYM551 at its highest rate with every input recorded: ten
// analog inputs sharing 200000 conversions per second (20000 scans per
// second each), output 1, output 2 with the status word and the digital
// inputs. The recording runs through the USB reader thread, the receive ring,
// the driver's conversion in the data module's chart step, the recording
// block and the buffer files. The recorder's clock is stepped, so nothing
// waits for real time.
//
// BM_Kym551Recording: 10 s of recording in a fresh data module, the clock
// moved 250 ms at a time; the reader takes those bytes (untimed), then the
// step runs until the block holds them (timed: CPU of the whole process).
// "x_real_time" is 10 s over that CPU time (goal: at least 100); the run is
// refused when a scan or a channel is missing.
#include "RecordedSignal.h"
#include "SimulatedAcquisitionRig.h"
#include "ToolkitMain.h"

#include "platform/usb/SimulatedKym551Recorder.h"

#include <string>

namespace {

constexpr double KYM551_BENCH_RATE = 20000.0;
// Ten analog inputs, two outputs and the digital inputs.
constexpr int KYM551_BENCH_CHANNELS = 13;

SimulatedRecording Kym551(const std::string& serial)
{
    return {.entry = "kym551:serial=" + serial,
            .rate = KYM551_BENCH_RATE,
            .inputs = 10,
            .outputs = 2,
            .digitalInputs = 1};
}

void BM_Kym551Recording(benchmark::State& state)
{
    const CRepetitionGuard guard(state, __func__);
    if (guard.Skipped())
        return;
    constexpr int CHUNK_MS = 250;
    constexpr int CHUNKS = 40;
    const int chunkScans = static_cast<int>(KYM551_BENCH_RATE * CHUNK_MS / 1000);
    int repetition = 0;
    for (auto _ : state)
    {
        CSimulatedAcquisitionRig rig(Kym551("2021B55N55" + std::to_string(++repetition % 10) + "F5"));
        if (rig.Start() != 0)
        {
            state.SkipWithError("the simulated KYM551 could not be started");
            return;
        }
        if (rig.Device()->GetActiveTotal() != KYM551_BENCH_CHANNELS || rig.Device()->GetRate() != KYM551_BENCH_RATE)
        {
            state.SkipWithError("not every input is recorded at the highest rate");
            return;
        }
        int64_t target = 0;
        ChunkTimes times;
        // The transport skips the sub-frame the recorder sends ahead of the
        // stream, which is no sampled one: every sampled sub-frame is a scan.
        auto sampled = [&](int64_t) { return static_cast<int64_t>(rig.recorder->GetSubFramesSampled()); };
        if (!rig.RecordChunks(state, CHUNK_MS, CHUNKS, target, sampled, times))
            return;
        const int64_t recorded = rig.module->GetRecordedPointCount();
        rig.module->Stop(false);
        const int64_t stored = rig.StoredPerChannel();
        if (recorded < static_cast<int64_t>(chunkScans) * CHUNKS || stored != recorded)
        {
            state.SkipWithError(("scans missing: " + std::to_string(recorded) + " recorded, " +
                                 std::to_string(stored) + " per channel")
                                    .c_str());
            return;
        }
        // The inputs' signals, input 10 wired to output 1 at rest, output 1's level at
        // rest, output 2 (the status word's pulse bits) idle, the digital inputs
        // counting seconds; sample k is the stream's sub-frame k, sampled at k / rate.
        std::vector<ExpectedSignal> expected;
        for (int k = 0; k < 10; ++k)
            expected.push_back(k == CSimulatedKym551Recorder::LOOPBACK_INPUT
                                   ? ExpectedSignal::Constant()
                                   : ExpectedSignal::Words([k](uint64_t i) {
                                         return CSimulatedKym551Recorder::SignalWord(k, i, KYM551_BENCH_RATE);
                                     }));
        expected.push_back(ExpectedSignal::Constant());
        expected.push_back(ExpectedSignal::Constant());
        expected.push_back(ExpectedSignal::Words(
            [](uint64_t i) { return CSimulatedKym551Recorder::SignalDigital(i, KYM551_BENCH_RATE); }));
        if (!CheckSamplesOrSkip(state, rig, expected))
            return;
        state.counters["x_real_time"] = CHUNKS * CHUNK_MS / 1000.0 / times.stepCpu;
        state.counters["scans"] = static_cast<double>(recorded);
        state.counters["minor_faults"] = static_cast<double>(times.minorFaults);
        state.counters["channels"] = KYM551_BENCH_CHANNELS;
    }
}
BENCHMARK(BM_Kym551Recording)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_kym551",
                       "every sample of every channel against the simulator's documented words (bench/RecordedSignal.h), "
                       "a scan or channel missing refused; no timing anchor: the figure is recorded seconds over CPU "
                       "seconds, against real time");
    AddCounterGoal("", "x_real_time", ">=", 100.0);
    return RunBenchmarksWithToolkit(argc, argv);
}
