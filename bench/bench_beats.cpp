// Beat detection of the ECG analysis over one hour of a 1 kHz synthetic ECG (3.6
// million samples, about 4500 beats at 700 to 900 samples apart). Goal: at least
// 200 times real time on one core, that is one hour in 18 s or less.
//
// BM_RWaveCyclesOneHour: the whole beat pass of one block (the adaptive detector,
// the peak search around each detection, and the screening parameters and window of
// every beat). BM_FindBeatsOneHour: the detector and peak search alone.
//
// Reported: the wall time of the first pass apart from the steady ones (first_ms,
// steady_ms), the steady pass as a multiple of real time (x_real_time), the same by
// the thread's CPU time (steady_cpu_ms, x_real_time_cpu: what one core does when the
// machine is shared), and the beats found; each run checks that the beats found are
// exactly the beats placed.
#include "analysis/AutoMarkCalculation.h"
#include "analysis/ECGBeatRecord.h"
#include "RealTimeRuns.h"
#include "ToolkitMain.h"
#include "SyntheticEcg.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
constexpr double RATE = 1000.0;
constexpr int64_t SAMPLES = 3600 * 1000;

struct CFixture
{
    std::vector<int64_t> m_placed;
    CAutoMarkQueue m_ecg;
    std::vector<double> m_parameters = std::vector<double>(49, 0.0);
    CFixture()
    {
        // Intervals of 700 to 900 samples from a fixed linear congruential sequence.
        uint32_t seed = 12345;
        for (int64_t r = 400; r < SAMPLES - 500; )
        {
            m_placed.push_back(r);
            seed = seed * 1664525u + 1013904223u;
            r += 700 + static_cast<int64_t>(seed >> 16) % 201;
        }
        m_ecg = SyntheticEcg<CAutoMarkQueue>(SAMPLES, m_placed);
        // At most 200 beats/min, QRS 40 ms, pre-P 100 ms, P-R 200 ms, R-T 450 ms,
        // cycle 700 ms, baseline from the pre-P samples, detector thresholds.
        m_parameters[4] = 200;
        m_parameters[5] = 40;
        m_parameters[6] = 100;
        m_parameters[7] = 200;
        m_parameters[8] = 450;
        m_parameters[17] = 1e8;
        m_parameters[18] = 1e6;
        m_parameters[19] = 1;
        m_parameters[36] = 700;
    }
};

CFixture& Fixture()
{
    static CFixture fixture;
    return fixture;
}

void BM_RWaveCyclesOneHour(benchmark::State& state)
{
    CFixture& f = Fixture();
    CAutoMarkCalculation calc;
    std::vector<ECGBeatRecord> records;
    std::vector<CAutoMarkQueue> windows;
    RunTimedPasses(state, SAMPLES, RATE,
             [&]
             {
                 records.clear();
                 windows.clear();
                 calc.FindRWaveCycles(f.m_ecg, records, windows, static_cast<float>(RATE), 0, -1, f.m_parameters,
                                      0.0, 1, nullptr, 0.0);
                 benchmark::DoNotOptimize(records.data());
             });
    // Every placed beat but the last (which closes no cycle) gets its record.
    bool same = records.size() == f.m_placed.size() - 1 + 2;
    for (size_t k = 0; same && k + 1 < f.m_placed.size(); ++k)
        same = records[k].m_r_index == f.m_placed[k] && windows[k].size() == 700;
    if (!same)
        state.SkipWithError("the beats found are not the beats placed");
    state.counters["beats"] = static_cast<double>(records.size() - 2);
}
BENCHMARK(BM_RWaveCyclesOneHour)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_FindBeatsOneHour(benchmark::State& state)
{
    CFixture& f = Fixture();
    CAutoMarkCalculation calc;
    CAutoMarkIndices beats;
    RunTimedPasses(state, SAMPLES, RATE,
             [&]
             {
                 calc.FindBeats(f.m_ecg, beats, 1e8f, 1e6f, 151, -1, 301, nullptr, 0, 40);
                 benchmark::DoNotOptimize(beats.data());
             });
    if (!std::equal(beats.begin(), beats.end(), f.m_placed.begin(), f.m_placed.end()))
        state.SkipWithError("the beats found are not the beats placed");
    state.counters["beats"] = static_cast<double>(beats.size());
}
BENCHMARK(BM_FindBeatsOneHour)->Unit(benchmark::kMillisecond)->Iterations(6);
} // namespace

int main(int argc, char** argv) { return RunBenchmarksWithToolkit(argc, argv); }
