// Beat detection of the ECG analysis.
//
// On one hour of a 1 kHz synthetic ECG (3.6 million samples, about 4500 beats at 700
// to 900 samples apart), the beat pass as specified, with the classic detector and
// fixed thresholds: BM_RWaveCyclesOneHour, the whole beat pass of one block (the
// detector, the peak search around each detection, and the screening parameters
// and window of every beat); BM_FindBeatsOneHour, the detector and peak search
// alone. Each run checks that the beats found are exactly the beats placed.
//
// On a real ECG (the five-minute arrhythmia record Debian's python3-scipy ships,
// tests/fixtures/analysis/real_ecg.py), with the QRS detector at the ECG window's
// settings: BM_QrsBeatsRealDay, the record at 1 kHz played 288 times over (24 hours,
// 86.4 million samples, about 145 000 beats); BM_RWaveCyclesReal/<rate>, the whole
// beat pass over the record at each rate. Each run scores its beats against the
// record's reference beats (found by SciPy, checked against MNE; within 50 ms) and
// fails below a sensitivity and positive predictivity of 0.97 or with a mean heart
// rate more than 2 beats/min from the reference's. The anchor of the day's pass is
// a plain loop over the same samples, written here and sharing no code with the
// detector, of the front end any energy detector runs on every sample: a 5 to 15 Hz
// band-pass, the first difference squared and summed over 150 ms, the largest sum
// (anchor_cpu_ms, the least of three runs; x_anchor_cpu, the pass's steady CPU over
// it). Goals: at least 200 times real time on one core, that is one hour in 18 s or
// less; and the day's pass within 7.5 times its anchor's CPU. On the machine this
// was written on the pass took 6.0 times the anchor before its interval median was
// worked out at every sample, 8.5 times with it (1.42 times slower), 6.4 to 6.5 times
// now (with the spike filter): 1.45 times the earlier pass (8.7) misses the goal.
//
// Reported: the wall time of the first pass apart from the steady ones (first_ms,
// steady_ms), the steady pass as a multiple of real time (x_real_time), the same by
// the thread's CPU time (steady_cpu_ms, x_real_time_cpu: what one core does when the
// machine is shared), and the beats found.
#include "analysis/AutoMarkCalculation.h"
#include "analysis/ECGBeatRecord.h"
#include "analysis/ECGSettings.h"
#include "analysis/QrsDetector.h"
#include "CpuTime.h"
#include "support/RealEcg.h"
#include "RealTimeRuns.h"
#include "ToolkitMain.h"
#include "SyntheticEcg.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace
{
constexpr double RATE = 1000.0;
constexpr int64_t SAMPLES = 3600 * 1000;

struct CFixture
{
    std::vector<int64_t> m_placed;
    CAutoMarkQueue m_ecg;
    std::vector<double> m_parameters = std::vector<double>(ECGSetting::ECG_SETTING_COUNT, 0.0);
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
        m_parameters[ECGSetting::FixedThreshold] = 1;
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
    // Every placed beat gets its record, the last one too (its window lies inside).
    // VGF_BENCH_SPOIL=1 moves one beat first (the check must catch it).
    if (!records.empty())
        bench::SpoilIfRequested(records[records.size() / 2].m_r_index);
    bool same = records.size() == f.m_placed.size() + 2;
    for (size_t k = 0; same && k < f.m_placed.size(); ++k)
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
    bench::SpoilIfRequested(beats);
    if (!std::equal(beats.begin(), beats.end(), f.m_placed.begin(), f.m_placed.end()))
        state.SkipWithError("the beats found are not the beats placed");
    state.counters["beats"] = static_cast<double>(beats.size());
}
BENCHMARK(BM_FindBeatsOneHour)->Unit(benchmark::kMillisecond)->Iterations(6);
// ---- The real ECG

// The ECG window's settings as it opens.
std::vector<double> WindowParameters()
{
    std::vector<double> p(ECGSetting::ECG_SETTING_COUNT, 0.0);
    p[ECGSetting::ThresholdSensitivity] = 2;
    p[ECGSetting::RateMin] = 10;
    p[ECGSetting::RateMax] = 1000;
    p[ECGSetting::QRSWidth] = 35;
    p[ECGSetting::PrePBaseline] = 20;
    p[ECGSetting::MaxPR] = 100;
    p[ECGSetting::MaxRT] = 200;
    p[ECGSetting::IsoelectricLine] = 1;
    p[ECGSetting::CycleDuration] = 1000;
    return p;
}

// Scores `found` (s) against the reference beats played `copies` times over; false
// (with the reason) below the goal.
bool MeetsTheGoal(benchmark::State& state, const std::vector<double>& found, int copies)
{
    std::vector<double> reference;
    for (int c = 0; c < copies; ++c)
        for (double t : real_ecg::ReferenceBeats())
            reference.push_back(t + c * real_ecg::RECORD_SECONDS);
    const real_ecg::CScore score = real_ecg::Score(reference, found);
    const double rate = real_ecg::MeanRate(found), expected = real_ecg::MeanRate(reference);
    state.counters["sensitivity"] = score.Sensitivity();
    state.counters["predictivity"] = score.Predictivity();
    state.counters["mean_bpm"] = rate;
    state.counters["reference_bpm"] = expected;
    if (score.Sensitivity() < 0.97 || score.Predictivity() < 0.97 || std::fabs(rate - expected) > 2.0)
    {
        state.SkipWithError("the beats found miss the goal: sensitivity and predictivity 0.97, rate within 2 bpm");
        return false;
    }
    return true;
}

// The anchor of the day's pass: the front end any energy detector runs on every
// sample, in a plain loop of its own that shares no code with the detector (so that a
// slower detector cannot slow it too): a band-pass of 5 to 15 Hz (two second-order
// Butterworth sections by the bilinear transform), the first difference squared and
// summed over 150 ms, and the largest sum.
double PlainEnergyFrontEnd(const CAutoMarkQueue& ecg, double rate)
{
    struct CSection
    {
        double b0, b1, b2, a1, a2, z1 = 0.0, z2 = 0.0;
    };
    const auto design = [rate](bool highPass, double cutoff)
    {
        const double w = 2.0 * std::numbers::pi * cutoff / rate;
        const double c = std::cos(w), alpha = std::sin(w) / std::numbers::sqrt2, a0 = 1.0 + alpha;
        const double k = (highPass ? 1.0 + c : 1.0 - c) / 2.0 / a0;
        return CSection{k, highPass ? -2.0 * k : 2.0 * k, k, -2.0 * c / a0, (1.0 - alpha) / a0};
    };
    CSection sections[2] = {design(true, 5.0), design(false, 15.0)};
    std::vector<double> ring(static_cast<size_t>(0.15 * rate), 0.0);
    size_t next = 0;
    double previous = 0.0, sum = 0.0, largest = 0.0;
    for (float sample : ecg)
    {
        double v = sample;
        for (CSection& s : sections)
        {
            const double y = s.b0 * v + s.z1;
            s.z1 = s.b1 * v - s.a1 * y + s.z2;
            s.z2 = s.b2 * v - s.a2 * y;
            v = y;
        }
        const double d = (v - previous) * rate;
        previous = v;
        sum += d * d - ring[next];
        ring[next] = d * d;
        if (++next == ring.size())
            next = 0;
        largest = std::max(largest, sum);
    }
    return largest;
}

struct CRealDay
{
    static constexpr int COPIES = 288;
    static constexpr double RATE = 1000.0;
    std::string error;
    CAutoMarkQueue ecg;
    CRealDay()
    {
        const std::vector<float>& record = real_ecg::Samples(static_cast<int>(RATE), error);
        ecg.reserve(record.size() * COPIES);
        for (int c = 0; c < COPIES && !record.empty(); ++c)
            ecg.insert(ecg.end(), record.begin(), record.end());
    }
};

CRealDay& RealDay()
{
    static CRealDay day;
    return day;
}

void BM_QrsBeatsRealDay(benchmark::State& state)
{
    CRealDay& day = RealDay();
    if (day.ecg.empty())
    {
        state.SkipWithError(day.error.c_str());
        return;
    }
    const std::vector<double> p = WindowParameters();
    const int32_t spacing = static_cast<int32_t>(60.0 * CRealDay::RATE / p[ECGSetting::RateMax]) / 2 * 2 + 1;
    CAutoMarkCalculation calc;
    CAutoMarkIndices beats;
    RunTimedPasses(state, static_cast<int64_t>(day.ecg.size()), CRealDay::RATE,
                   [&]
                   {
                       calc.FindQrsBeats(day.ecg, beats, EcgQrsDetectorSettings(p, CRealDay::RATE), 0, -1, spacing,
                                         nullptr, false);
                       benchmark::DoNotOptimize(beats.data());
                   });
    // The anchor, the least of three runs over the day.
    double anchor = HUGE_VAL;
    for (int run = 0; run < 3; ++run)
    {
        const double c0 = ThreadCpuSeconds();
        benchmark::DoNotOptimize(PlainEnergyFrontEnd(day.ecg, CRealDay::RATE));
        anchor = std::min(anchor, ThreadCpuSeconds() - c0);
    }
    state.counters["anchor_cpu_ms"] = anchor * 1e3;
    state.counters["x_anchor_cpu"] = state.counters["steady_cpu_ms"] / (anchor * 1e3);
    std::vector<double> found;
    found.reserve(beats.size());
    for (int32_t b : beats)
        found.push_back(b / CRealDay::RATE);
    MeetsTheGoal(state, found, CRealDay::COPIES);
    state.counters["beats"] = static_cast<double>(beats.size());
}
BENCHMARK(BM_QrsBeatsRealDay)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RWaveCyclesReal(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    std::string error;
    const std::vector<float>& record = real_ecg::Samples(rate, error);
    if (record.empty())
    {
        state.SkipWithError(error.c_str());
        return;
    }
    CAutoMarkQueue ecg(record.begin(), record.end());
    const std::vector<double> p = WindowParameters();
    CAutoMarkCalculation calc;
    std::vector<ECGBeatRecord> records;
    std::vector<CAutoMarkQueue> windows;
    RunTimedPasses(state, static_cast<int64_t>(ecg.size()), rate,
                   [&]
                   {
                       records.clear();
                       windows.clear();
                       calc.FindRWaveCycles(ecg, records, windows, static_cast<float>(rate), 0, -1, p, 0.0, 1,
                                            nullptr, 0.0);
                       benchmark::DoNotOptimize(records.data());
                   });
    // Every beat but the first (no whole window before it) has a record, the last
    // one too: the reference beats before the first found are not asked for.
    std::vector<double> found;
    for (size_t k = 0; k + 2 < records.size(); ++k)
        found.push_back(records[k].m_time);
    std::vector<double> reference;
    const std::vector<double>& all = real_ecg::ReferenceBeats();
    const double from = found.empty() ? 0.0 : found.front() - 0.05;
    for (double t : all)
        if (t >= from)
            reference.push_back(t);
    const real_ecg::CScore score = real_ecg::Score(reference, found);
    state.counters["sensitivity"] = score.Sensitivity();
    state.counters["predictivity"] = score.Predictivity();
    if (score.Sensitivity() < 0.97 || score.Predictivity() < 0.97)
        state.SkipWithError("the beats found miss the goal: sensitivity and predictivity 0.97");
    state.counters["beats"] = static_cast<double>(found.size());
}
BENCHMARK(BM_RWaveCyclesReal)->Arg(250)->Arg(360)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_beats", "every beat's R index against the places the synthetic ECG put them; the real "
                                      "record's beats against its reference beats (SciPy, checked against MNE) within "
                                      "50 ms; the beats' screening parameters only for their window's length (no rule "
                                      "short enough to restate); the day's pass beside a plain loop of this file over "
                                      "the same samples that shares no code with the detector (5-15 Hz band-pass, "
                                      "squared difference summed over 150 ms: x_anchor_cpu), the other passes as "
                                      "multiples of real time");
    AddCounterGoal("", "x_real_time_cpu", ">=", 200.0, "x real time on one core");
    AddCounterGoal("BM_QrsBeatsRealDay", "x_anchor_cpu", "<=", 7.5, "day's pass CPU / plain front-end loop CPU");
    return RunBenchmarksWithToolkit(argc, argv);
}
