// Heart-rate variability over one hour of beats (about 4500 R-R intervals of 700 to
// 900 ms): the interval series from the beat records, the moving-average detrending,
// the time-domain values, the 4 Hz resampling and the averaged 1600-point spectra.
// Goal, with the ECG analysis around it: at least 1000 times real time, one hour in
// 3.6 s or less; the HRV part should be a small share of that.
//
// Each run checks its work: the intervals are the ones placed, the mean is theirs,
// and eight whole segments were averaged (the ninth of the hour falls a few samples
// short: every interval's held length is truncated to whole ms) into a spectrum whose
// power lies where the series' 0.1 Hz modulation puts it (bin 40).
#include "analysis/HeartRateVariability.h"
#include "RealTimeRuns.h"
#include "ToolkitMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
struct CFixture
{
    std::vector<HRVBeat> m_beats;
    std::vector<double> m_placed;
    double m_duration = 0.0;
    CFixture()
    {
        // 800 ms with a 0.1 Hz modulation of 50 ms and a fixed jitter of up to 50 ms.
        uint32_t seed = 12345;
        double t = 0.5;
        while (t < 3600.0)
        {
            m_beats.push_back({true, t});
            seed = seed * 1664525u + 1013904223u;
            const double rr = 800.0 + 50.0 * std::sin(2.0 * std::numbers::pi * 0.1 * t) +
                              static_cast<double>((seed >> 16) % 101) - 50.0;
            m_placed.push_back(rr);
            t += rr / 1000.0;
        }
        m_placed.pop_back(); // the last beat closes no interval
        m_duration = m_beats.back().rTime - m_beats.front().rTime;
    }
};

void BM_HRVOneHour(benchmark::State& state)
{
    static CFixture f;
    CHeartRateVariability hrv;
    std::vector<double> rr;
    RunTimedPasses(state, static_cast<int64_t>(f.m_duration * 1000.0), 1000.0,
                   [&]
                   {
                       rr = CHeartRateVariability::BuildRRIntervals(f.m_beats);
                       hrv.Calculate(rr, 5);
                       benchmark::DoNotOptimize(hrv.GetSpectrum().data());
                   });
    bool same = rr.size() == f.m_placed.size();
    for (size_t j = 0; same && j < rr.size(); ++j)
        same = std::fabs(rr[j] - f.m_placed[j]) < 1e-6;
    const std::vector<double>& s = hrv.GetSpectrum();
    const size_t peak = static_cast<size_t>(std::max_element(s.begin(), s.end()) - s.begin());
    const size_t held = CHeartRateVariability::Resample(hrv.GetDetrended(), hrv.m_mean_rr).size();
    if (!same || held / 1600 != 8 || std::fabs(hrv.m_mean_rr - 800.0) > 5.0 || peak < 36 || peak > 44 ||
        !hrv.LFHFRatio())
        state.SkipWithError("the HRV of the placed intervals is wrong");
    state.counters["intervals"] = static_cast<double>(rr.size());
    state.counters["segments"] = static_cast<double>(held / 1600);
}
BENCHMARK(BM_HRVOneHour)->Unit(benchmark::kMillisecond)->Iterations(6);
} // namespace

int main(int argc, char** argv) { return RunBenchmarksWithToolkit(argc, argv); }
