// Heart-rate variability over one hour of beats (about 4500 R-R intervals of 700 to
// 900 ms): the interval series from the beat records, the moving-average detrending,
// the time-domain values, the 4 Hz resampling and the averaged 1600-point spectra.
// Goal, with the ECG analysis around it: at least 1000 times real time, one hour in
// 3.6 s or less; the HRV part should be a small share of that.
//
// Each run checks its work: the intervals are the ones placed, the mean is theirs,
// and eight whole segments were averaged (the ninth of the hour falls a few samples
// short: every interval's held length is truncated to whole ms) into a spectrum whose
// power lies where the series' 0.1 Hz modulation puts it (bin 40). Then, untimed,
// every value against the rule worked out here in plain loops: every interval,
// every detrended value (less the centred mean of 11), the time-domain values (mean,
// SDNN of the detrended intervals, RMSSD, NN50, pNN50, extremes), every held 4 Hz
// value of the detrended intervals and every bin of the spectrum (a plain DFT of
// each tapered 1600-point segment, powers averaged).
// VGF_BENCH_SPOIL=1 changes one bin of the spectrum before that comparison.
#include "analysis/HeartRateVariability.h"
#include "OutputCheck.h"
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
    // Every value of `hrv` (half width `h`) against the rule worked out here from
    // the placed intervals; empty when all agree.
    std::string Compare(const CHeartRateVariability& hrv, int h) const
    {
        const std::vector<double>& rr = m_placed;
        const size_t n = rr.size();
        std::string wrong = bench::CompareArrays("intervals", hrv.GetRRIntervals(), rr, 1e-6);
        std::vector<double> d(n, 0.0);
        for (size_t j = static_cast<size_t>(h); j + static_cast<size_t>(h) < n; ++j)
        {
            double sum = 0.0;
            for (size_t i = j - static_cast<size_t>(h); i <= j + static_cast<size_t>(h); ++i)
                sum += rr[i];
            d[j] = rr[j] - sum / (2 * h + 1);
        }
        if (wrong.empty())
            wrong = bench::CompareArrays("detrended", hrv.GetDetrended(), d, 1e-6);
        // SDNN over the detrended intervals only (h to n - h - 1), about their mean:
        // the first and last h have no whole window to lose a trend in.
        const size_t first = static_cast<size_t>(h), end = n > 2 * first ? n - first : first;
        const double count = static_cast<double>(end - first);
        double detrendedMean = 0.0, deviations = 0.0;
        for (size_t j = first; j < end; ++j)
            detrendedMean += d[j] / count;
        for (size_t j = first; j < end; ++j)
            deviations += (d[j] - detrendedMean) * (d[j] - detrendedMean);
        double mean = 0.0, steps = 0.0, low = rr[0], high = rr[0];
        int nn50 = 0;
        for (size_t j = 0; j < n; ++j)
        {
            mean += rr[j] / static_cast<double>(n);
            low = std::min(low, rr[j]);
            high = std::max(high, rr[j]);
            if (j > 0)
            {
                steps += (rr[j] - rr[j - 1]) * (rr[j] - rr[j - 1]);
                nn50 += std::fabs(rr[j] - rr[j - 1]) > 50.0 ? 1 : 0;
            }
        }
        const std::pair<const char*, std::pair<double, double>> values[] = {
            {"mean RR", {hrv.m_mean_rr, mean}},
            {"SDNN", {hrv.m_sdnn, std::sqrt(deviations / (count - 1.0))}},
            {"RMSSD", {hrv.m_rmssd, std::sqrt(steps / static_cast<double>(n - 1))}},
            {"NN50", {static_cast<double>(hrv.m_nn50), nn50}},
            {"pNN50", {hrv.m_pnn50, nn50 * 100.0 / static_cast<double>(n - 1)}},
            {"min RR", {hrv.m_min_rr, low}},
            {"max RR", {hrv.m_max_rr, high}}};
        for (const auto& [name, pair] : values)
            if (wrong.empty() && !bench::Close(pair.first, pair.second, 1e-9, 1e-5))
                wrong = std::string(name) + ": " + std::to_string(pair.first) + " instead of " +
                        std::to_string(pair.second);
        // Held at 4 Hz, the detrended intervals only: interval j lasts
        // trunc(mean + d(j)) ms, the series starts with d(h).
        std::vector<double> held{static_cast<float>(d[first])};
        int64_t elapsed = 0, emitted = 0;
        for (size_t j = first; j < end; ++j)
        {
            elapsed += static_cast<int64_t>(std::trunc(static_cast<double>(hrv.m_mean_rr) + d[j]));
            for (; (emitted + 1) * 250 <= elapsed; ++emitted)
                held.push_back(static_cast<float>(d[j]));
        }
        const std::vector<double> stretch(hrv.GetDetrended().begin() + h, hrv.GetDetrended().end() - h);
        if (wrong.empty())
            wrong = bench::CompareArrays("held at 4 Hz", CHeartRateVariability::Resample(stretch, hrv.m_mean_rr), held,
                                         1e-6);
        // The spectrum: |2 DFT / L|^2 of each whole tapered segment, averaged.
        constexpr size_t L = 1600, BINS = 800;
        std::vector<double> taper(L, 1.0), cosine(L), sine(L), power(BINS, 0.0);
        for (size_t k = 0; k < 10; ++k)
            taper[k] = taper[L - 1 - k] = (1.0 - std::cos(static_cast<double>(k) * std::numbers::pi / 10.0)) / 2.0;
        for (size_t m = 0; m < L; ++m)
        {
            cosine[m] = std::cos(2.0 * std::numbers::pi * static_cast<double>(m) / L);
            sine[m] = std::sin(2.0 * std::numbers::pi * static_cast<double>(m) / L);
        }
        const size_t segments = held.size() / L;
        for (size_t s = 0; s < segments; ++s)
            for (size_t k = 0; k < BINS; ++k)
            {
                double re = 0.0, im = 0.0;
                for (size_t i = 0; i < L; ++i)
                {
                    const double x = taper[i] * held[s * L + i];
                    re += x * cosine[(k * i) % L];
                    im -= x * sine[(k * i) % L];
                }
                // The bins scaled by 2 / L, as the program's forward transforms are.
                re *= 2.0 / L;
                im *= 2.0 / L;
                power[k] += (re * re + im * im) / static_cast<double>(segments);
            }
        const double top = *std::max_element(power.begin(), power.end());
        std::vector<double> got = hrv.GetSpectrum();
        bench::SpoilIfRequested(got);
        if (wrong.empty())
            wrong = bench::CompareArrays("spectrum", got, power, 1e-6 * top, 1e-6);
        return wrong;
    }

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
    // The spectrum holds the detrended intervals only: the first and last 5 have none.
    const std::vector<double> stretch(hrv.GetDetrended().begin() + 5, hrv.GetDetrended().end() - 5);
    const size_t held = CHeartRateVariability::Resample(stretch, hrv.m_mean_rr).size();
    if (!same || held / 1600 != 8 || std::fabs(hrv.m_mean_rr - 800.0) > 5.0 || peak < 36 || peak > 44 ||
        !hrv.LFHFRatio())
        state.SkipWithError("the HRV of the placed intervals is wrong");
    else if (const std::string wrong = f.Compare(hrv, 5); !wrong.empty())
        state.SkipWithError(("the HRV differs from its rule: " + wrong).c_str());
    state.counters["intervals"] = static_cast<double>(rr.size());
    state.counters["segments"] = static_cast<double>(held / 1600);
}
BENCHMARK(BM_HRVOneHour)->Unit(benchmark::kMillisecond)->Iterations(6);
} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_hrv", "every interval, detrended and held value, the time-domain values and every "
                                    "spectrum bin against the rule worked out in plain loops (a plain DFT)");
    // The goal of the ECG analysis around it (1000 times real time), which the HRV
    // part alone must then meet too.
    AddCounterGoal("BM_HRVOneHour", "x_real_time", ">=", 1000.0);
    return RunBenchmarksWithToolkit(argc, argv);
}
