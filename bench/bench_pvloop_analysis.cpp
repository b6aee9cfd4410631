// Pressure-volume loop analysis of 2 000 beats (400 s at 1 kHz, 300 beats a
// minute, every beat shrunk by 0 to 36 % as in a run of occlusions): the beats
// found and measured between the cursors, then every fit the window runs on
// them (linear and quadratic ESPVR, the exponential EDPVR and the EDPVR with a
// constant by Levenberg-Marquardt), the energetics through the compiled relation
// texts and E(t). Goal: at least 500 times real time.
//
// Reported: wall and CPU seconds of the whole pass and of its parts (best of the
// runs), the real-time factor against the recording's 400 s, and the load
// average. The run checks its own work and fails when it is wrong: 2 000 beats at
// 300 beats a minute, EDV and Pmax of every beat as the wave made them, the
// relations through the beats' points, PVA and efficiency finite in every row.
#include "BestTimes.h"
#include "LoadAverage.h"
#include "OutputCheck.h"
#include "analysis/PVLoopAnalysis.h"
#include "computed/ExprParser.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int RATE = 1000;
constexpr int PERIOD = 200;
constexpr int BEATS = 2000;
constexpr int LEAD = 160; // the block starts in a filling, the first trough at 160
constexpr int SAMPLES = (BEATS + 1) * PERIOD + LEAD;
constexpr int RUNS = 3;

double Shrink(int beat)
{
    return 1.0 - 0.04 * (beat % 10);
}

// Beat sample k of 200 of a beat shrunk by f, from its trough (k = 110 of the
// previous beat): filling from 5 mmHg to EDP = 1.5 exp(2 f) at EDV = 150 f (the
// end-diastolic points lie on P = 1.5 exp(V / 75)), isovolumic contraction at
// EDV, ejection over a hump, isovolumic relaxation at ESV = 100 f.
void Loop(int k, double f, double& p, double& v)
{
    const double edv = 150.0 * f, esv = 100.0 * f, edp = 1.5 * std::exp(2.0 * f);
    if (k >= 110)
    {
        v = esv + (edv - esv) * (k - 110) / 90.0;
        p = 5.0 + (edp - 5.0) * (k - 110) / 90.0;
    }
    else if (k < 20)
    {
        v = edv;
        p = edp + (80.0 * f - edp) * k / 20.0;
    }
    else if (k < 80)
    {
        v = edv - (edv - esv) * (k - 20) / 59.0;
        p = f * (k <= 50 ? 80.0 + 30.0 * (k - 20) / 30.0 : 110.0 - 20.0 * (k - 50) / 29.0);
    }
    else
    {
        v = esv;
        p = 5.0 + 85.0 * f * std::exp(-(k - 80) / 6.0);
    }
}

int Fail(const char* what)
{
    std::fprintf(stderr, "bench_pvloop_analysis: WRONG: %s\n", what);
    return 1;
}

struct SRelation
{
    ExprParser parser{};
    SRelation() { ExprParserInit(&parser); }
    ~SRelation() { ExprParserFree(&parser); }
    bool Compile(const wxString& text) { return ExprParserCompile(&parser, text.wc_str(), 1, 'V') == -1; }
    double operator()(double v) { return ExprParserEvaluate(&parser, v); }
};
} // namespace

int main()
{
    // Said first: a run whose work is wrong ends before its figures.
    bench::PrintAnchor("bench_pvloop_analysis",
                       "every beat's heart rate, Pmax, Vmax, Vmin and EDV against the wave's formula (a plain "
                       "loop over each beat); the fitted relations against every beat's points; end systole (a "
                       "landmark), PVA and efficiency only for being finite (no rule short enough to restate)");
    // The block as the window prepares it.
    CAutoMarkQueue pressure, volume;
    std::vector<float> normalised, dpdt;
    double dpdtMax = 0.0, dpdtMin = 0.0;
    {
        double z1 = 0.0, z2 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        for (int i = 0; i < SAMPLES; ++i)
        {
            const int t = i + PERIOD - LEAD + 110;
            double p = 0.0, v = 0.0;
            Loop(t % PERIOD, Shrink((t - 110) / PERIOD), p, v);
            pressure.push_back(static_cast<float>(p));
            volume.push_back(static_cast<float>(v));
            const float n = static_cast<float>(p / 120.0);
            normalised.push_back(n);
            const double z = 120.0 * n, s = z + z1 + z2, d = (s - s3) * RATE / 9.0;
            dpdt.push_back(static_cast<float>(d));
            if (i > 9)
            {
                dpdtMax = std::max(dpdtMax, d);
                dpdtMin = std::min(dpdtMin, d);
            }
            s3 = s2;
            s2 = s1;
            s1 = s;
            z2 = z1;
            z1 = z;
        }
    }
    CPVLoopAnalysis::SRecalcInputs in;
    in.normalised_pressure = normalised.data();
    in.dpdt = dpdt.data();
    in.count = SAMPLES;
    in.pressure = &pressure;
    in.volume = &volume;
    in.rate = RATE;
    in.dpdt_max = dpdtMax;
    in.dpdt_min = dpdtMin;

    SBestTimes total, recalc, fits, energetics;
    CPVLoopAnalysis analysis;
    CPVLoopAnalysis::SElastance elastance;
    std::vector<wxString> texts;
    for (int run = 0; run < RUNS; ++run)
    {
        analysis = CPVLoopAnalysis();
        const double w0 = WallSeconds(), c0 = ProcessCpuSeconds();
        if (!analysis.Recalculate(in, {}, -1, -1))
            return Fail("no beats found");
        const double w1 = WallSeconds(), c1 = ProcessCpuSeconds();

        CPVLoopAnalysis::SFitInputs fit;
        std::vector<bool> checked(analysis.m_cycle_results.size(), true);
        fit.min_pmin = analysis.m_cycle_results[0][CPVLoopAnalysis::PMIN];
        for (const auto& r : analysis.m_cycle_results)
        {
            fit.esp.push_back(r[CPVLoopAnalysis::ESP]);
            fit.esv.push_back(r[CPVLoopAnalysis::ESV]);
            fit.edp.push_back(r[CPVLoopAnalysis::EDP]);
            fit.edv.push_back(r[CPVLoopAnalysis::EDV]);
            fit.min_pmin = std::min(fit.min_pmin, r[CPVLoopAnalysis::PMIN]);
            fit.esv_max = std::max(fit.esv_max, r[CPVLoopAnalysis::ESV]);
        }
        fit.x_min = 60;
        fit.x_max = 160;
        fit.y_min = 0;
        fit.y_max = 120;
        texts.clear();
        // Every fit kind, the linear ESPVR and the fit with a constant last (in force).
        for (int espvr : {1, 0})
            for (int edpvr : {0, 1})
            {
                fit.espvr_kind = espvr;
                fit.edpvr_kind = edpvr;
                analysis.FitPressureVolumeRelations(fit);
                texts.push_back(analysis.m_espvr_text + wxS(" | ") + analysis.m_edpvr_text);
            }
        const double w2 = WallSeconds(), c2 = ProcessCpuSeconds();

        SRelation espvr, edpvr;
        if (!espvr.Compile(analysis.m_espvr_text) || !edpvr.Compile(analysis.m_edpvr_text))
            return Fail("a relation text does not compile");
        CPVLoopAnalysis::CalculateEnergetics(
            analysis.m_cycle_results, RATE, [&](double v) { return espvr(v); }, [&](double v) { return edpvr(v); });
        elastance = CPVLoopAnalysis::CalculateElastance(analysis.m_cycle_results, checked, pressure, volume, RATE,
                                                        analysis.m_v0_intercept);
        const double w3 = WallSeconds(), c3 = ProcessCpuSeconds();
        recalc.Keep(w1 - w0, c1 - c0);
        fits.Keep(w2 - w1, c2 - c1);
        energetics.Keep(w3 - w2, c3 - c2);
        total.Keep(w3 - w0, c3 - c0);
    }

    // ---- the work checked
    const auto& rows = analysis.m_cycle_results;
    if (static_cast<int>(rows.size()) != BEATS)
    {
        std::fprintf(stderr, "beats: %zu\n", rows.size());
        return Fail("not 2000 beats");
    }
    std::vector<std::vector<double>> spoilt;
    if (bench::SpoilRequested())
    {
        spoilt.assign(rows.begin(), rows.end());
        spoilt[spoilt.size() / 3][CPVLoopAnalysis::EDV] *= 1.01;
    }
    for (size_t j = 0; j < rows.size(); ++j)
    {
        // Row j starts at the trough of recording beat j + 1.
        const double f = Shrink(static_cast<int>(j) + 1);
        const auto& r = spoilt.empty() ? rows[j] : spoilt[j];
        // The beat's extremes by a plain loop over its 200 samples.
        double pmax = -1e9, vmax = -1e9, vmin = 1e9;
        for (int k = 0; k < PERIOD; ++k)
        {
            double p = 0.0, v = 0.0;
            Loop(k, f, p, v);
            pmax = std::max(pmax, p);
            vmax = std::max(vmax, v);
            vmin = std::min(vmin, v);
        }
        const std::string wrong = bench::CompareColumns("beat " + std::to_string(j), r,
                                                        {{CPVLoopAnalysis::PMAX, pmax},
                                                         {CPVLoopAnalysis::VMAX, vmax},
                                                         {CPVLoopAnalysis::VMIN, vmin},
                                                         {CPVLoopAnalysis::EDV, vmax}},
                                                        1e-3, 1e-5);
        if (!wrong.empty())
            return Fail(wrong.c_str());
        if (j > 0 && std::fabs(r[CPVLoopAnalysis::HEART_RATE] - 300.0) > 1e-9)
            return Fail("heart rate from the pressure peaks is not 300");
        if (std::fabs(r[CPVLoopAnalysis::PMAX] - 110.0 * f) > 1e-3)
            return Fail("Pmax is not the wave's");
        if (std::fabs(r[CPVLoopAnalysis::EDV] - 150.0 * f) > 1e-3)
            return Fail("EDV is not the wave's");
        if (!std::isfinite(r[CPVLoopAnalysis::PVA]) || r[CPVLoopAnalysis::PVA] <= 0.0 ||
            !std::isfinite(r[CPVLoopAnalysis::EFFICIENCY]))
            return Fail("PVA or efficiency has no value");
    }
    // The relations pass through the beats' points: the ESPVR within 10 % of ESP,
    // the EDPVR within 0.5 mmHg of EDP, at every beat.
    double worstEs = 0.0, worstEd = 0.0;
    for (const auto& r : rows)
    {
        worstEs = std::max(worstEs, std::fabs(analysis.EvaluateEspvr(r[CPVLoopAnalysis::ESV]) - r[CPVLoopAnalysis::ESP]) /
                                        r[CPVLoopAnalysis::ESP]);
        worstEd = std::max(worstEd, std::fabs(analysis.EvaluateEdpvr(r[CPVLoopAnalysis::EDV]) - r[CPVLoopAnalysis::EDP]));
    }
    if (!(worstEs < 0.1) || !(worstEd < 0.5))
    {
        std::fprintf(stderr, "worst ESPVR error %.3f, EDPVR %.3f mmHg\n", worstEs, worstEd);
        for (size_t j = 0; j < 12; ++j)
            std::fprintf(stderr, "EDV %g EDP %g ESV %g ESP %g\n", rows[j][12], rows[j][4], rows[j][11], rows[j][3]);
        for (const wxString& t : texts)
            std::fprintf(stderr, "%s\n", static_cast<const char*>(t.utf8_str()));
        return Fail("a relation misses the beats' points");
    }
    if (texts.size() != 4 || analysis.m_edpvr_text.Find(wxS("exp(")) == wxNOT_FOUND)
        return Fail("the fits wrote no relations");
    if (elastance.slopes.empty() || !(elastance.emax > 0.0))
        return Fail("E(t) has no maximum");

    const double seconds = static_cast<double>(SAMPLES) / RATE;
    std::printf("beats: %zu over %.0f s of recording (%d samples at %d/s)\n", rows.size(), seconds, SAMPLES, RATE);
    for (const wxString& t : texts)
        std::printf("relations: %s\n", static_cast<const char*>(t.utf8_str()));
    std::printf("worst ESPVR error %.4f (fraction of ESP), EDPVR %.4f mmHg; Emax %.3f\n", worstEs, worstEd,
                elastance.emax);
    std::printf("beats found and measured: %.4f s wall, %.4f s CPU\n", recalc.wall, recalc.cpu);
    std::printf("four relation fits:       %.4f s wall, %.4f s CPU\n", fits.wall, fits.cpu);
    std::printf("energetics and E(t):      %.4f s wall, %.4f s CPU\n", energetics.wall, energetics.cpu);
    std::printf("whole pass:               %.4f s wall, %.4f s CPU (best of %d)\n", total.wall, total.cpu, RUNS);
    std::printf("real time: %.0f x by wall, %.0f x by CPU (goal >= 500)\n", seconds / total.wall, seconds / total.cpu);
    std::printf("load average: %.2f\n", LoadAverage());
    bench::PrintGoal("bench_pvloop_analysis", "x real time (wall)", seconds / total.wall, ">=", 500.0);
    return 0;
}
