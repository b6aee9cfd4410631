// The pressure-volume loop analysis of a block: beats between the cursors on a
// synthetic loop whose corners are known, the relation fits against numpy and
// scipy (values in the comments), the energetics and E(t) worked by hand, and
// the refusals (too few points, no checked beat, an exponent that would overflow).
#include <gtest/gtest.h>

#include <wx/mstream.h>

#include "analysis/PVLoopAnalysis.h"
#include "analysis/TextLineReader.h"
#include "computed/ExprParser.h"
#include "foundation/ResultCodes.h"

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

namespace PVLoopAnalysisTestFile
{
namespace
{
constexpr float RATE = 1000.0f;
constexpr int PERIOD = 200; // 300 beats per minute at 1 kHz

// One beat of a rectangular-ish loop, sample k of 200: isovolumic contraction at
// 150 uL (10 -> 80 mmHg), ejection to 100 uL over a hump peaking at 110 mmHg,
// isovolumic relaxation at 100 uL down to 5 mmHg, filling back to 150 uL.
void Sample(int k, double& p, double& v)
{
    if (k < 20)
    {
        v = 150.0;
        p = 10.0 + 70.0 * k / 20.0;
    }
    else if (k < 80)
    {
        v = 150.0 - 50.0 * (k - 20) / 59.0;
        p = k <= 50 ? 80.0 + 30.0 * (k - 20) / 30.0 : 110.0 - 20.0 * (k - 50) / 29.0;
    }
    else if (k < 110)
    {
        v = 100.0;
        p = 5.0 + 85.0 * std::exp(-(k - 80) / 6.0);
    }
    else
    {
        v = 100.0 + 50.0 * (k - 110) / 90.0;
        p = 5.0 + 5.0 * (k - 110) / 90.0;
    }
}

// The block as the window prepares it: samples, normalised pressure over the
// displayed range 0..120 mmHg and the smoothed derivative (3-sample sums, rate / 9).
struct SBlock
{
    CAutoMarkQueue pressure, volume;
    std::vector<float> normalised, dpdt;
    double dpdt_max = 0.0, dpdt_min = 0.0;

    explicit SBlock(int beats, int lead = 160)
    {
        const int n = beats * PERIOD + lead;
        double z1 = 0.0, z2 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        for (int i = 0; i < n; ++i)
        {
            double p = 0.0, v = 0.0;
            Sample((i + PERIOD - lead + 110) % PERIOD, p, v);
            pressure.push_back(static_cast<float>(p));
            volume.push_back(static_cast<float>(v));
            const float norm = static_cast<float>(p / 120.0);
            normalised.push_back(norm);
            const double z = 120.0 * norm;
            const double s = z + z1 + z2;
            const double d = (s - s3) * RATE / 9.0;
            dpdt.push_back(static_cast<float>(d));
            if (i > 9)
            {
                dpdt_max = std::max(dpdt_max, d);
                dpdt_min = std::min(dpdt_min, d);
            }
            s3 = s2;
            s2 = s1;
            s1 = s;
            z2 = z1;
            z1 = z;
        }
    }
    CPVLoopAnalysis::SRecalcInputs Inputs() const
    {
        CPVLoopAnalysis::SRecalcInputs in;
        in.normalised_pressure = normalised.data();
        in.dpdt = dpdt.data();
        in.count = static_cast<int32_t>(normalised.size());
        in.pressure = &pressure;
        in.volume = &volume;
        in.rate = RATE;
        in.dpdt_max = dpdt_max;
        in.dpdt_min = dpdt_min;
        return in;
    }
};
} // namespace

// Sample 0 of the block is beat sample 150 (lead 160, in the filling): the pressure
// minimum of each beat (5 mmHg, beat sample 110) lies at block samples 160, 360, ...
TEST(PVLoopAnalysisTest, BeatsBetweenTheCursors)
{
    const SBlock block(6);
    struct Row
    {
        const char* what;
        int32_t c1, c2;
        std::vector<int32_t> starts; // empty: refused, nothing changed
    };
    const Row rows[] = {
        {"whole block by cursors before it", -5, -10, {160, 360, 560, 760, 960, 1160}},
        {"cursors reversed", 1000, 100, {160, 360, 560, 760, 960}},
        {"a trough on a cursor is not a boundary", 360, 960, {560, 760}},
        {"both cursors on one sample", 400, 400, {}},
        {"one boundary only", 300, 400, {}},
    };
    for (const Row& row : rows)
    {
        CPVLoopAnalysis analysis;
        analysis.m_cycle_starts = {1, 2, 3};
        const bool ok = analysis.Recalculate(block.Inputs(), {}, row.c1, row.c2);
        EXPECT_EQ(ok, !row.starts.empty()) << row.what;
        if (row.starts.empty())
        {
            EXPECT_EQ(analysis.m_cycle_starts, (std::vector<int32_t>{1, 2, 3})) << row.what;
            continue;
        }
        EXPECT_EQ(analysis.m_cycle_starts, row.starts) << row.what;
        ASSERT_EQ(analysis.m_cycle_results.size(), row.starts.size() - 1) << row.what;
        for (const auto& r : analysis.m_cycle_results)
        {
            ASSERT_EQ(r.size(), 43u);
            EXPECT_DOUBLE_EQ(r[CPVLoopAnalysis::HEART_RATE], 300.0) << row.what;
            EXPECT_NEAR(r[CPVLoopAnalysis::PMAX], 110.0, 1e-4);
            EXPECT_NEAR(r[CPVLoopAnalysis::PMIN], 5.0, 1e-4);
            EXPECT_NEAR(r[CPVLoopAnalysis::VMAX], 150.0, 1e-4);
            EXPECT_NEAR(r[CPVLoopAnalysis::VMIN], 100.0, 1e-4);
            // End systole at the top-left corner, end diastole at the bottom right.
            EXPECT_NEAR(r[CPVLoopAnalysis::ESV], 100.0, 1.0);
            EXPECT_NEAR(r[CPVLoopAnalysis::EDV], 150.0, 1.0);
        }
    }
}

TEST(PVLoopAnalysisTest, SensitivityAndOffsetsStayInsideTheBlock)
{
    const SBlock block(3);
    CPVLoopAnalysis analysis;
    CPVLoopAnalysis::SRecalcSettings settings;
    // An ES offset of 100 and an ED offset of -100 push the points of the first and
    // last beat beyond the block: the indices are those of the samples read.
    settings.es_offset = 100;
    settings.ed_offset = -100;
    ASSERT_TRUE(analysis.Recalculate(block.Inputs(), settings, -1, -1));
    const double last = static_cast<double>(block.pressure.size() - 1);
    for (const auto& r : analysis.m_cycle_results)
        for (size_t k = CPVLoopAnalysis::FIRST_INDEX_SLOT; k <= CPVLoopAnalysis::LAST_INDEX_SLOT; ++k)
        {
            EXPECT_GE(r[k], 0.0) << k;
            EXPECT_LE(r[k], last) << k;
        }
    // Thresholds: the peak derivatives over the sensitivity.
    for (int s : {2, 10})
    {
        settings.sensitivity = s;
        ASSERT_TRUE(analysis.Recalculate(block.Inputs(), settings, -1, -1));
        EXPECT_FLOAT_EQ(analysis.m_upper_threshold, static_cast<float>(block.dpdt_max / s));
        EXPECT_FLOAT_EQ(analysis.m_lower_threshold, static_cast<float>(block.dpdt_min / s));
    }
}

// Oracles (numpy 1.24): np.polyfit(esv, esp, 1) = 2.48, -39.0; V0 = 15.725806;
// r = 0.998572; SSE = 4.4. Exponential through ln EDP: a = 0.815213, b = 0.013392.
TEST(PVLoopAnalysisTest, RelationFitsAgainstNumpy)
{
    CPVLoopAnalysis::SFitInputs in;
    in.esv = {40, 45, 50, 55, 60};
    in.esp = {61, 72, 85, 96, 111};
    in.edv = {100, 110, 120, 130, 140};
    in.edp = {3.1, 3.6, 4.0, 4.7, 5.3};
    in.min_pmin = 1.0;
    in.esv_max = 60;
    in.x_min = 0;
    in.x_max = 200;
    in.y_min = 0;
    in.y_max = 150;
    CPVLoopAnalysis analysis;
    analysis.FitPressureVolumeRelations(in);
    EXPECT_EQ(analysis.m_espvr_text, wxS("2.480000*V + -39.000000"));
    EXPECT_NEAR(analysis.m_v0_intercept, 15.725806451612915, 1e-9);
    EXPECT_EQ(analysis.m_edpvr_text, wxS("0.815213*exp(0.013392*V)"));
    const wxString& s = analysis.m_fit_summary_text;
    EXPECT_NE(s.Find(wxS("Equation: \tP = 2.480000*V + -39.000000\n")), wxNOT_FOUND) << s;
    EXPECT_NE(s.Find(wxS("R Value = \t0.999\n")), wxNOT_FOUND) << s;
    EXPECT_NE(s.Find(wxS("SSE Value = \t4.400\n")), wxNOT_FOUND) << s;
    EXPECT_NE(s.Find(wxS("Intercept(V0) = \t15.726\n")), wxNOT_FOUND) << s;
    EXPECT_NE(s.Find(wxS("Stiffness = \t0.013\n")), wxNOT_FOUND) << s;
    EXPECT_EQ(s.Find(wxS("Negative Pressures")), wxNOT_FOUND) << s;
    EXPECT_TRUE(s.EndsWith(wxS("requires ventricular wall volume\n"))) << s;
    // Curve: the line sampled at V = 2 j on 0..150 mmHg; the first point inside is
    // j = 8 (V 16: P 0.68).
    ASSERT_FALSE(analysis.m_espvr_curve.empty());
    EXPECT_DOUBLE_EQ(analysis.m_espvr_curve.front().first, 0.08);
    EXPECT_NEAR(analysis.m_espvr_curve.front().second, (2.48 * 16 - 39) / 150.0, 1e-12);

    // The worked example: a line through (20, 50) and (30, 100) has V0 = 10; a wall
    // volume of 2 gives the index 2 b.
    in.esv = {20, 30};
    in.esp = {50, 100};
    in.wall_volume = 2.0;
    analysis.FitPressureVolumeRelations(in);
    EXPECT_EQ(analysis.m_espvr_text, wxS("5.000000*V + -50.000000"));
    EXPECT_DOUBLE_EQ(analysis.m_v0_intercept, 10.0);
    EXPECT_NE(analysis.m_fit_summary_text.Find(wxS("dimensionless chamber stiffness index = \t0.027\n")),
              wxNOT_FOUND)
        << analysis.m_fit_summary_text;

    // The texts compile and evaluate as the relations do ("+ -" included).
    for (const wxString& text : {analysis.m_espvr_text, analysis.m_edpvr_text})
    {
        ExprParser parser;
        ExprParserInit(&parser);
        ASSERT_EQ(ExprParserCompile(&parser, text.wc_str(), 1, 'V'), -1) << text;
        const double v = 123.0;
        const double expected = text == analysis.m_espvr_text ? analysis.EvaluateEspvr(v) : analysis.EvaluateEdpvr(v);
        EXPECT_NEAR(ExprParserEvaluate(&parser, v), expected, 1e-9) << text;
        ExprParserFree(&parser);
    }
}

TEST(PVLoopAnalysisTest, QuadraticEspvr)
{
    CPVLoopAnalysis::SFitInputs in;
    in.x_max = 100;
    in.y_max = 200;
    // P = 0.02 V^2 + 1 V - 30 exactly: roots (-1 -+ sqrt(3.4)) / 0.04, V0 the smaller.
    for (double v : {30.0, 40.0, 50.0, 60.0})
    {
        in.esv.push_back(v);
        in.esp.push_back(0.02 * v * v + v - 30.0);
    }
    in.esv_max = 60;
    in.espvr_kind = CPVLoopAnalysis::ESPVR_QUADRATIC;
    CPVLoopAnalysis analysis;
    analysis.FitPressureVolumeRelations(in);
    EXPECT_EQ(analysis.m_espvr_text, wxS("0.020000*V*V + 1.000000*V + -30.000000"));
    EXPECT_NEAR(analysis.m_v0_intercept, (-1.0 - std::sqrt(3.4)) / 0.04, 1e-6);
    // Points only up to the largest ESV.
    for (const auto& p : analysis.m_espvr_curve)
        EXPECT_LE(p.first, 0.6);
    // No real root: only the equation and SSE lines.
    in.esp.clear();
    for (double v : in.esv)
        in.esp.push_back(0.02 * v * v + v + 30.0);
    analysis.FitPressureVolumeRelations(in);
    EXPECT_EQ(analysis.m_fit_summary_text.Find(wxS("Intercept")), wxNOT_FOUND) << analysis.m_fit_summary_text;
    EXPECT_NE(analysis.m_fit_summary_text.Find(wxS("SSE Value")), wxNOT_FOUND);
}

// scipy.optimize.curve_fit(A e^(B V) + C) on these six points: A = 0.907391,
// B = 0.012915, C = 0.295627 (SSE 0.003012); MINPACK lmdif is what both run.
TEST(PVLoopAnalysisTest, EdpvrWithConstantAgainstScipy)
{
    CPVLoopAnalysis::SFitInputs in;
    in.edv = {100, 110, 120, 130, 140, 150};
    in.edp = {3.6, 4.05, 4.55, 5.2, 5.8, 6.6};
    in.esv = {50, 60};
    in.esp = {100, 120};
    in.min_pmin = 2.0;
    in.x_max = 200;
    in.y_max = 150;
    in.edpvr_kind = CPVLoopAnalysis::EDPVR_EXPONENTIAL_WITH_CONSTANT;
    CPVLoopAnalysis analysis; // starts from (1, 1, 0): exp(150) at the points
    analysis.FitPressureVolumeRelations(in);
    EXPECT_NEAR(analysis.m_edpvr_coef[0], 0.907391028004882, 1e-4);
    EXPECT_NEAR(analysis.m_edpvr_coef[1], 0.012914904588696749, 1e-6);
    EXPECT_NEAR(analysis.m_edpvr_coef[2], 0.2956273698018098, 1e-3);
    EXPECT_TRUE(analysis.m_edpvr_text.StartsWith(wxS("0.907"))) << analysis.m_edpvr_text;
    EXPECT_NE(analysis.m_fit_summary_text.Find(wxS("EDPVR:\n    Equation: \tP = 0.907")), wxNOT_FOUND)
        << analysis.m_fit_summary_text;

    // Fewer points than parameters: refused, the relation in force stays.
    const wxString before = analysis.m_edpvr_text;
    const auto coef = analysis.m_edpvr_coef;
    EXPECT_EQ(analysis.FitEdpvrWithConstant({100, 110}, {3, 4}, 0.0), vgf::ERR_INSUFFICIENT_DATA);
    // Nine identical beats are one point: refused, not fitted by an arbitrary curve.
    EXPECT_EQ(analysis.FitEdpvrWithConstant(std::vector<double>(9, 0.704), std::vector<double>(9, -0.499), 1.5),
              vgf::ERR_INSUFFICIENT_DATA);
    EXPECT_EQ(analysis.FitEdpvrWithConstant({100, 100, 110, 110}, {3, 3, 4, 4}, 0.0), vgf::ERR_INSUFFICIENT_DATA);
    EXPECT_EQ(analysis.m_edpvr_coef, coef);
    in.edv = {100, 110};
    in.edp = {3.6, 4.05};
    analysis.FitPressureVolumeRelations(in);
    EXPECT_EQ(analysis.m_edpvr_text, before);
    EXPECT_EQ(analysis.m_edpvr_coef, coef);
    EXPECT_FALSE(analysis.m_edpvr_changed);

    // Volumes in the thousands: exp(B V) from B = 1 would overflow; the fit still
    // finds the curve (P = 2 e^(0.001 V) + 1, exactly).
    CPVLoopAnalysis big;
    std::vector<double> v, p;
    for (double x = 1000; x <= 1500; x += 100)
    {
        v.push_back(x);
        p.push_back(2.0 * std::exp(0.001 * x) + 1.0);
    }
    ASSERT_EQ(big.FitEdpvrWithConstant(v, p, 0.0), 0);
    EXPECT_NEAR(big.m_edpvr_coef[0], 2.0, 1e-5);
    EXPECT_NEAR(big.m_edpvr_coef[1], 0.001, 1e-8);
    EXPECT_NEAR(big.m_edpvr_coef[2], 1.0, 1e-5);
}

TEST(PVLoopAnalysisTest, NegativePressuresSwitchToTheShiftedFit)
{
    CPVLoopAnalysis::SFitInputs in;
    in.edv = {100, 110, 120, 130};
    in.edp = {-2.0, 1.0, 2.0, 3.0}; // one non-positive EDP: no log-linear fit
    in.min_pmin = -4.0;             // shift 5
    in.x_max = 200;
    in.y_max = 150;
    CPVLoopAnalysis analysis;
    analysis.FitPressureVolumeRelations(in);
    const wxString& s = analysis.m_fit_summary_text;
    EXPECT_NE(s.Find(wxS("Negative Pressures: Switching to Exponential Fit with constant.\n")), wxNOT_FOUND) << s;
    // ln(EDP + 5) on EDV (numpy polyfit): slope 0.030966384, ln a = -1.832203343.
    EXPECT_TRUE(analysis.m_edpvr_text.EndsWith(wxS("*V)-5"))) << analysis.m_edpvr_text;
    EXPECT_NE(s.Find(wxS(") - 5\n")), wxNOT_FOUND) << s;
    EXPECT_NEAR(analysis.EvaluateEdpvr(100.0) + 5.0, std::exp(-1.8322033425339752 + 0.030966384388624372 * 100.0), 2e-4);
}

TEST(PVLoopAnalysisTest, EnergeticsWorkedByHand)
{
    // ESPVR P = 2 V, EDPVR P = 0: the closest meeting of the search is its first
    // volume, ESV / 1000 = 0.05, from where both integrals run.
    const CPVLoopAnalysis::Relation espvr = [](double v) { return 2.0 * v; };
    const CPVLoopAnalysis::Relation edpvr = [](double) { return 0.0; };
    std::vector<std::vector<double>> rows(2, std::vector<double>(43, 0.0));
    for (auto& r : rows)
    {
        r[CPVLoopAnalysis::ESP] = 100;
        r[CPVLoopAnalysis::ESV] = 50;
        r[CPVLoopAnalysis::EDV] = 120;
        r[CPVLoopAnalysis::FILLING_AREA] = 400;
        r[CPVLoopAnalysis::LOOP_AREA] = 5000;
        r[CPVLoopAnalysis::HEART_RATE] = 123;
    }
    rows[0][CPVLoopAnalysis::PMAX_INDEX] = 150;
    rows[1][CPVLoopAnalysis::PMAX_INDEX] = 350;
    CPVLoopAnalysis::CalculateEnergetics(rows, 1000.0, espvr, edpvr);
    // Trapezoids of a line are exact: the integral of 2 V from 0.05 to 50.
    const double pva = (50.0 * 50.0 - 0.05 * 0.05) + 400.0;
    for (const auto& r : rows)
    {
        EXPECT_NEAR(r[CPVLoopAnalysis::PVA], pva * 0.000133, 1e-9);
        EXPECT_NEAR(r[CPVLoopAnalysis::STROKE_WORK], 5000 * 0.000133, 1e-12);
        EXPECT_NEAR(r[CPVLoopAnalysis::POTENTIAL_ENERGY], (pva - 5000) * 0.000133, 1e-9);
        EXPECT_NEAR(r[CPVLoopAnalysis::EFFICIENCY], 5000 * 100.0 / pva, 1e-9);
    }
    EXPECT_EQ(rows[0][CPVLoopAnalysis::HEART_RATE], 123); // the first keeps its own
    EXPECT_DOUBLE_EQ(rows[1][CPVLoopAnalysis::HEART_RATE], 1000.0 * 60.0 / 200.0);

    // No area at all: efficiency has no value (a blank), nothing divides by zero.
    std::vector<std::vector<double>> flat(1, std::vector<double>(43, 0.0));
    CPVLoopAnalysis::CalculateEnergetics(flat, 1000.0, edpvr, edpvr);
    EXPECT_TRUE(std::isnan(flat[0][CPVLoopAnalysis::EFFICIENCY]));
    EXPECT_EQ(flat[0][CPVLoopAnalysis::PVA], 0.0);
}

TEST(PVLoopAnalysisTest, ElastanceWorkedByHand)
{
    // Two beats with ED at 0 and 10; at step t the points (V - V0, P) are
    // (10 + t, 2 (10 + t)) and (20 + t, 3 (20 + t) - 10 (t + 10)).
    CAutoMarkQueue p, v;
    for (int i = 0; i < 40; ++i)
    {
        const int t = i < 10 ? i : i - 10;
        v.push_back(static_cast<float>((i < 10 ? 10 : 20) + t + 5));
        p.push_back(static_cast<float>(i < 10 ? 2 * (10 + t) : 3 * (20 + t) - 10 * (t + 10)));
    }
    std::vector<std::vector<double>> rows(2, std::vector<double>(43, 0.0));
    rows[0][CPVLoopAnalysis::ED_INDEX] = 0;
    rows[1][CPVLoopAnalysis::ED_INDEX] = 10;
    rows[0][CPVLoopAnalysis::HEART_RATE] = 6000.0; // one cycle of 10 samples at 1 kHz
    const auto e = CPVLoopAnalysis::CalculateElastance(rows, {true, true}, p, v, 1000.0, 5.0);
    EXPECT_EQ(e.points, 10);
    // Steps 0 .. 9 have both beats (slope from two points); step 10 reads sample 10
    // for the first beat and 20 for the second.
    ASSERT_EQ(e.slopes.size(), 11u);
    for (int t = 0; t < 10; ++t)
    {
        const double x1 = 10 + t, y1 = 2 * (10 + t), x2 = 20 + t, y2 = 3 * (20 + t) - 10 * (t + 10);
        EXPECT_NEAR(e.slopes[static_cast<size_t>(t)], (y2 - y1) / (x2 - x1), 1e-9) << t;
    }
    // With one checked beat every slope is 0 / 0: none becomes Emax or Emin.
    const auto one = CPVLoopAnalysis::CalculateElastance(rows, {true, false}, p, v, 1000.0, 5.0);
    for (double s : one.slopes)
        EXPECT_TRUE(std::isnan(s));
    EXPECT_EQ(one.emax, 0.0);
    EXPECT_EQ(one.emin, 1000000.0);
    // No checked beat: no step at all.
    EXPECT_TRUE(CPVLoopAnalysis::CalculateElastance(rows, {false, false}, p, v, 1000.0, 5.0).slopes.empty());
    EXPECT_EQ(CPVLoopAnalysis::ElastanceLine(e, 1000.0),
              wxString::Format(wxS("Emax = \t%.3f\t at \t%g\t msec after ED\n"), e.emax, e.tmax * 1.0));
}
} // namespace PVLoopAnalysisTestFile

namespace PVLoopAnalysisTestFile
{
TEST(PVLoopAnalysisTest, ExportTexts)
{
    const std::vector<std::pair<double, double>> loop{{100.5, 150.25}, {0.000001234, 1e7}};
    struct Row
    {
        int kind;
        bool comma;
        const char* expected;
    };
    const Row rows[] = {
        {CPVLoopAnalysis::EXPORT_AVERAGE_LOOP, false,
         "Average PV Loop Export \nSampling Speed: 1000\nPressure \t Volume\n100.5\t150.25\n1.234e-06\t1e+07\n\n"},
        {CPVLoopAnalysis::EXPORT_SELECTED_LOOPS, true,
         "Selected PV Loops Export \nSampling Speed: 1000\nPressure , Volume\n100.5,150.25\n1.234e-06,1e+07\n\n"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CPVLoopAnalysis::ExportText(r.kind, 1000, loop, r.comma), wxString(r.expected)) << r.kind;

    // E(t): the time of step i is i x 1000 / S ms; the column line's blank begins
    // the first data line.
    CPVLoopAnalysis::SElastance e;
    e.slopes = {0.5, 1.25, 2.0};
    const auto et = CPVLoopAnalysis::ElastanceRows(e, 1000);
    EXPECT_EQ(CPVLoopAnalysis::ExportText(CPVLoopAnalysis::EXPORT_ELASTANCE, 1000, et, true),
              wxString("E(t) Vs Time Export \nSampling Speed: 1000\nTime(ms) , E(t)\n 0,0.5\n1,1.25\n2,2\n\n"));
    EXPECT_EQ(CPVLoopAnalysis::ElastanceRows(e, 250)[1].first, 4.0);
    // Below one sample a second no step has a time: the rows are left out.
    EXPECT_TRUE(CPVLoopAnalysis::ElastanceRows(e, 0).empty());
    // Nothing checked: the header lines and the empty line only.
    EXPECT_EQ(CPVLoopAnalysis::ExportText(CPVLoopAnalysis::EXPORT_SELECTED_LOOPS, 100, {}, false),
              wxString("Selected PV Loops Export \nSampling Speed: 100\nPressure \t Volume\n\n"));
}

// Numbers and formula texts in the C locale whatever the user's locale.
TEST(PVLoopAnalysisTest, TextsUnderACommaLocale)
{
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = before ? before : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    CPVLoopAnalysis::SFitInputs in;
    in.esv = {20, 30};
    in.esp = {50, 100};
    in.edv = {100, 110, 120};
    in.edp = {3, 4, 5};
    in.x_max = 200;
    in.y_max = 150;
    CPVLoopAnalysis analysis;
    analysis.FitPressureVolumeRelations(in);
    const wxString text = analysis.m_espvr_text;
    const wxString exported = CPVLoopAnalysis::ExportText(CPVLoopAnalysis::EXPORT_AVERAGE_LOOP, 1000, {{1.5, 2.5}}, false);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, wxS("5.000000*V + -50.000000"));
    EXPECT_NE(exported.Find(wxS("1.5\t2.5\n")), wxNOT_FOUND) << exported;
}
} // namespace PVLoopAnalysisTestFile

namespace PVLoopAnalysisTestFile
{
// The occlusion file written and read back by the existing reader: every number to
// its last written digit, the summary's line breaks through "^", pressures first.
TEST(PVLoopAnalysisTest, OcclusionFileRoundTrip)
{
    COcclusionData run;
    run.m_espvr_text = wxS("2.500000*V + -25.000000");
    run.m_edpvr_text = wxS("2.500000*exp(0.010000*V) + 3.000000");
    run.m_display_text = wxS("ESPVR:\n  Equation: \tP = 2.5\nEDPVR:\n");
    run.m_raw_x = {100.125, -0.5};
    run.m_raw_y = {150.0625, 1e-7};
    run.m_average_x = {1.0 / 3.0};
    run.m_average_y = {2.0 / 3.0};
    run.m_v0_intercept = 10.0;
    run.m_esv_maximum = 99.5;
    run.m_edv_maximum = COcclusionData::UNSET_VALUE;
    run.m_prsw = {2.0, -100.0};
    run.m_dpedv = {3.0, 4.0};
    run.m_pvaedv = {5.0, 6.0};
    run.m_pvaesp = {7.0, 8.0};
    const wxString text = CPVLoopAnalysis::OcclusionFileText(run);
    EXPECT_TRUE(text.StartsWith(wxS("BEGIN_PVLOOP_OCCULUSION_SETTING\n  ESPVR: 2.500000*V + -25.000000: \n")));
    EXPECT_NE(text.Find(wxS("  V0_intercept: 10.0000000000000000: \n")), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find(wxS("  PVAEDV_SLOPE_OFFSET: 5.0000000000000000:6.0000000000000000: \n  PVAESP")), wxNOT_FOUND);
    EXPECT_NE(text.Find(wxS("  ED_ES_DSPL_STR: ESPVR:^  Equation: \tP = 2.5^EDPVR:^: \n")), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find(wxS("BEGIN_PVLOOP_RAW_OCCULUSION_DATA\n100.1250000000000000:150.0625000000000000\n")),
              wxNOT_FOUND);
    EXPECT_TRUE(text.EndsWith(wxS("END_PVLOOP_AVERAGE_OCCULUSION_DATA\nEND_PVLOOP_OCCULUSION_SETTING\n")));

    const wxScopedCharBuffer bytes = text.utf8_str();
    wxMemoryInputStream stream(bytes.data(), bytes.length());
    CTextLineReader in(stream);
    COcclusionData back;
    ASSERT_TRUE(back.ReadFile(in));
    EXPECT_EQ(back.m_espvr_text, wxS(" ") + run.m_espvr_text); // one leading blank per save and load
    EXPECT_EQ(back.m_raw_x, run.m_raw_x);
    EXPECT_EQ(back.m_raw_y, run.m_raw_y);
    ASSERT_EQ(back.m_average_x.size(), 1u);
    EXPECT_NEAR(back.m_average_x[0], 1.0 / 3.0, 1e-16);
    EXPECT_EQ(back.m_v0_intercept, 10.0);
    EXPECT_EQ(back.m_edv_maximum, COcclusionData::UNSET_VALUE);
    EXPECT_EQ(back.m_prsw, run.m_prsw);
    EXPECT_EQ(back.m_pvaedv, run.m_pvaedv);
    EXPECT_EQ(back.m_pvaesp, run.m_pvaesp);
    EXPECT_EQ(back.m_display_text, run.m_display_text + wxS(": "));
}

TEST(PVLoopAnalysisTest, EdpvrConstantsOfARunsText)
{
    struct Row
    {
        const char* text;
        double a, c;
    };
    const Row rows[] = {
        {" 2.500000*exp(0.010000*V) + 3.000000", 2.5, 3.0},
        {" 2.500000*exp(0.010000*V)", 2.5, 0.0},
        {"V", 7.0, 0.0},                        // a stays as it was
        {" 2.500000*exp(0.010000*V)-5", 2.5, -5.0}, // the shifted form keeps its constant
        {" 1.5*exp(0.02*V) + -3.0", 1.5, -3.0},
    };
    for (const Row& r : rows)
    {
        double a = 7.0, c = 99.0;
        CPVLoopAnalysis::EdpvrConstants(wxString(r.text), a, c);
        EXPECT_DOUBLE_EQ(a, r.a) << r.text;
        EXPECT_DOUBLE_EQ(c, r.c) << r.text;
    }
}
} // namespace PVLoopAnalysisTestFile

namespace PVLoopAnalysisTestFile
{
// Relations through an occlusion run's V0 and EDPVR constants, worked by hand.
TEST(PVLoopAnalysisTest, RelationsThroughARunsV0)
{
    CPVLoopAnalysis::SFitInputs in;
    in.p0v0_from_file = true;
    in.esv = {20, 30};
    in.esp = {50, 100};
    in.edv = {100, 200};
    in.edp = {2.0 * std::exp(1.0) + 1.0, 2.0 * std::exp(2.0) + 1.0};
    in.edpvr_a = 2.0;
    in.edpvr_c = 1.0;
    in.x_max = 300;
    in.y_max = 150;
    CPVLoopAnalysis analysis;
    analysis.m_v0_intercept = 10.0;
    // Linear: the mean of 50 / 10 and 100 / 20 is 5; through (10, 0): b = -50.
    analysis.FitPressureVolumeRelations(in);
    EXPECT_EQ(analysis.m_espvr_text, wxS("5.000000*V + -50.000000"));
    EXPECT_EQ(analysis.m_v0_intercept, 10.0);
    // EDPVR: ln((EDP - 1) / 2) / EDV = 0.01 at both beats; the constant is not kept.
    EXPECT_EQ(analysis.m_edpvr_text, wxS("2.000000*exp(0.010000*V)"));
    EXPECT_NE(analysis.m_fit_summary_text.Find(wxS("Intercept(V0) = \t10.000\n\t")), wxNOT_FOUND);

    // Quadratic: y = ESP / (ESV - V0) = 5, 5 against x = ESV + V0 = 30, 40 is flat:
    // q2 = 0, q1 = 5, q0 = -(0 + 50) so that the curve passes through (10, 0).
    in.espvr_kind = CPVLoopAnalysis::ESPVR_QUADRATIC;
    analysis.FitPressureVolumeRelations(in);
    EXPECT_EQ(analysis.m_espvr_text, wxS("0.000000*V*V + 5.000000*V + -50.000000"));
    EXPECT_NEAR(analysis.EvaluateEspvr(10.0), 0.0, 1e-9);
    // No checked beat: nothing to average, the relations in force stay.
    CPVLoopAnalysis::SFitInputs none = in;
    none.esv.clear();
    none.esp.clear();
    none.edv.clear();
    none.edp.clear();
    const wxString espvr = analysis.m_espvr_text, edpvr = analysis.m_edpvr_text;
    analysis.FitPressureVolumeRelations(none);
    EXPECT_EQ(analysis.m_espvr_text, espvr);
    EXPECT_EQ(analysis.m_edpvr_text, edpvr);
}
} // namespace PVLoopAnalysisTestFile
