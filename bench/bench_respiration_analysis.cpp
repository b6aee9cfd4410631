// Respiration analysis of one hour of volume at 100 Hz (360 000 samples, 1200 breaths
// of 3 s) with a pressure channel: the flow the window previews on a channel change,
// then the breaths of the whole selection (spikes looked for, the breath detector,
// the flow of the cleaned volume) with their 17 values each, as "Calculate" runs
// them, against the hour the recording took. Goal: at least 1000 times real time.
//
// Reported: wall and CPU seconds (best of the runs), the real-time factor of each
// and the load average. The run checks its own work and fails when it is wrong:
// 1199 breaths (the recording ends in the last one's expiration), each of 300 samples with
// the rate, tidal volume, peak flows, times and compliance of the wave, worked out
// by hand from its shape (below). VGF_BENCH_SPOIL=1 changes one breath's tidal
// volume before that comparison.
#include "BestTimes.h"
#include "LoadAverage.h"
#include "OutputCheck.h"
#include "analysis/OfflineCalcData.h"
#include "analysis/RespirationAnalysis.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace
{
constexpr float RATE = 100.0f;
constexpr int PERIOD = 300; // samples a breath: 3 s, 20 bpm
constexpr int SAMPLES = 3600 * 100;
constexpr double SECONDS = SAMPLES / 100.0;
constexpr int RUNS = 5;

// A pause of 30 samples, a rise to 0.5 L over 110, a fall over 160; the recording
// starts in mid-expiration so that the first trough lies inside it.
float Volume(int i)
{
    const int phase = (i + 200) % PERIOD;
    if (phase < 30)
        return 0.0f;
    if (phase <= 140)
        return static_cast<float>(0.5 * (phase - 30) / 110.0);
    return static_cast<float>(0.5 * (1.0 - (phase - 140) / 160.0));
}

int Fail(const char* what)
{
    std::fprintf(stderr, "bench_respiration_analysis: WRONG: %s\n", what);
    return 1;
}

bool Near(double a, double b, double tolerance)
{
    return std::fabs(a - b) <= tolerance;
}
} // namespace

int main()
{
    // Said first: a run whose work is wrong ends before its figures.
    bench::PrintAnchor("bench_respiration_analysis",
                       "every breath's start, rate, tidal volume, peak flows, times and compliance against the "
                       "values the wave's shape gives, worked out by hand");
    CAutoMarkQueue volume(SAMPLES), pressure(SAMPLES);
    for (int i = 0; i < SAMPLES; ++i)
    {
        volume[static_cast<size_t>(i)] = Volume(i);
        pressure[static_cast<size_t>(i)] = 4.0f * Volume(i) + 2.0f;
    }
    COfflineCalcData record;
    record.m_analysis_type = 9;
    record.m_parameters = {1, 70, 5};

    SBestTimes prepare, calculate;
    SRespirationSignals signals;
    SBreathCycles found;
    for (int run = 0; run < RUNS; ++run)
    {
        double w = WallSeconds(), c = ProcessCpuSeconds();
        signals = RespirationSignals(volume, RATE, record.GetParameter(2));
        prepare.Keep(WallSeconds() - w, ProcessCpuSeconds() - c);
        w = WallSeconds();
        c = ProcessCpuSeconds();
        found = FindBreathCycles(record, volume, pressure, RATE, 0, SAMPLES);
        calculate.Keep(WallSeconds() - w, ProcessCpuSeconds() - c);
    }

    // The wave's breaths: troughs at the pause starts 100, 400, ...; every whole breath
    // 300 samples (20 bpm), 0.5 L, flows 0.5 / 110 x 100 and -0.5 / 160 x 100 L/s,
    // inspiration 140 samples (pause and rise), expiration 160, compliance 1 / 4.
    // Troughs at 100 + 300 k up to 359 800 (1200 of them); the recording ends in the
    // expiration after the last, before its trough.
    const size_t expected = 1199;
    if (found.rows.size() != expected)
    {
        std::fprintf(stderr, "breaths: %zu, expected %zu\n", found.rows.size(), expected);
        return Fail("the number of breaths");
    }
    if (bench::SpoilRequested())
        found.rows[found.rows.size() / 3][RSP_TIDAL_VOLUME] *= 1.01;
    for (size_t k = 0; k < found.rows.size(); ++k)
    {
        const std::vector<double>& v = found.rows[k];
        const bool ok = found.starts[k] == static_cast<int32_t>(100 + PERIOD * k) && Near(v[RSP_RATE], 20.0, 1e-9) &&
                        Near(v[RSP_TIDAL_VOLUME], 0.5, 1e-6) &&
                        Near(v[RSP_PEAK_EXPIRATORY_FLOW], 50.0 / 110.0, 1e-4) &&
                        Near(v[RSP_PEAK_INSPIRATORY_FLOW], -50.0 / 160.0, 1e-4) &&
                        Near(v[RSP_INSPIRATION_TIME], 1.4, 1e-5) && Near(v[RSP_EXPIRATION_TIME], 1.6, 1e-5) &&
                        Near(v[RSP_COMPLIANCE], 0.25, 1e-5) && std::isfinite(v[RSP_APNEIC_TIME]);
        if (!ok)
        {
            std::fprintf(stderr, "breath %zu at %d: rate %g VT %g PEF %g PIF %g Ti %g Te %g C %g apnea %g\n", k,
                         found.starts[k], v[RSP_RATE], v[RSP_TIDAL_VOLUME], v[RSP_PEAK_EXPIRATORY_FLOW],
                         v[RSP_PEAK_INSPIRATORY_FLOW], v[RSP_INSPIRATION_TIME], v[RSP_EXPIRATION_TIME],
                         v[RSP_COMPLIANCE], v[RSP_APNEIC_TIME]);
            return Fail("a breath's parameters");
        }
    }

    const double total_wall = prepare.wall + calculate.wall, total_cpu = prepare.cpu + calculate.cpu;
    std::printf("recording: %d samples at %.0f Hz = %.0f s, %zu breaths\n", SAMPLES, RATE, SECONDS, found.rows.size());
    std::printf("flow and thresholds (channel change): %.4f s wall, %.4f s CPU (best of %d)\n", prepare.wall,
                prepare.cpu, RUNS);
    std::printf("breaths and parameters (Calculate):   %.4f s wall, %.4f s CPU\n", calculate.wall, calculate.cpu);
    std::printf("both: %.0f x real time by wall, %.0f x by CPU (goal >= 1000 x)\n", SECONDS / total_wall,
                SECONDS / total_cpu);
    std::printf("load average: %.2f\n", LoadAverage());
    bench::PrintGoal("bench_respiration_analysis", "x real time (wall)", SECONDS / total_wall, ">=", 1000.0);
    if (SECONDS / total_wall < 1000.0)
    {
        std::fprintf(stderr, "bench_respiration_analysis: below 1000 x real time\n");
        return 2;
    }
    return 0;
}
