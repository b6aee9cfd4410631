#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/AutoMarkCalculation.h"
#include "kymBase/analysis/AnalysisInputs.h"
#include "analysis/AutoMarkProgress.h"
#include "analysis/ECGBeatRecord.h"
#include "foundation/ResultCodes.h"
#include "ReferenceCases.h"
#include "SyntheticEcg.h"

#include <algorithm>
#include <numeric>

namespace AutoMarkCalculationEcgTestFile
{

namespace
{
using Queue = CAutoMarkQueue;
using Row = std::vector<double>;

// The caller's part of a fresh row: heart rate and R-R interval.
Row FreshRow(double heartRate, double rr)
{
    Row row(49, 0.0);
    row[2] = heartRate;
    row[3] = rr;
    return row;
}

// Settings of the wave search: QRS width 60 ms, pre-P 100 ms, maximum P-R 200 ms,
// maximum R-T 400 ms, minimum R-T 100 ms, level methods at 25 % and 0 %.
std::vector<double> BaseParameters()
{
    std::vector<double> p(49, 0.0);
    p[5] = 60;
    p[6] = 100;
    p[7] = 200;
    p[8] = 400;
    p[9] = 40;
    p[19] = 1;
    p[20] = p[22] = p[28] = p[30] = 25;
    p[36] = 720;
    p[37] = 100;
    p[46] = 5;
    return p;
}
} // namespace

// Landmarks and measurements of synthetic beats whose waves are straight lines, against
// numpy working from the landmarks' definitions (tests/fixtures/analysis/make_ecg_reference.py):
// level crossings, derivative-sign crossings (scipy's Savitzky-Golay), an inverted T wave
// on a raised line with the isoelectric level as the mean of all samples plus an offset,
// and the four QTc formulas.
TEST(AutoMarkEcgWavesTest, MatchesTheIndependentReference)
{
    const auto cases = LoadReferenceCases("analysis/ecg_reference.txt");
    ASSERT_EQ(cases.size(), 3u);
    CAutoMarkCalculation calc;
    for (const CReferenceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Queue beat = ToQueue(c.Values("samples"));
        std::vector<double> parameters = c.Values("parameters");
        const float rate = static_cast<float>(c.Value("rate"));
        const std::vector<double>& expected = c.Values("row");
        ASSERT_EQ(expected.size(), 49u);
        Row row = FreshRow(c.Value("hr"), c.Value("rr"));
        ASSERT_EQ(calc.FindECGWaves(beat, row, rate, parameters), 0);
        ASSERT_EQ(row.size(), 49u);
        for (size_t k = 0; k < 49; ++k)
            EXPECT_NEAR(row[k], expected[k], 1e-6 * (1.0 + std::fabs(expected[k]))) << "entry " << k;

        // The same landmarks under each QTc formula.
        const std::vector<double>& qtc = c.Values("qtc");
        for (size_t type = 0; type < qtc.size(); ++type)
        {
            parameters[10] = static_cast<double>(type);
            ASSERT_EQ(calc.MeasureECGIntervals(beat, row, rate, parameters), 0);
            EXPECT_NEAR(row[8], qtc[type], 1e-9 * qtc[type]) << "QTc type " << type;
        }
    }
}

TEST(AutoMarkEcgWavesTest, QtcEdgeCases)
{
    // A flat beat with hand-placed landmarks: Qb at 10, Te at 210 at 500/s: QT = 400 ms.
    const Queue beat(300, 0.0f);
    std::vector<double> p = BaseParameters();
    struct Case
    {
        const char* name;
        double type;
        double heartRate;
        double rr;
        double qtc;
    };
    const Case cases[] = {
        {"Framingham at 1 s equals QT", 2, 60, 1000, 400},
        {"Hodges at 60 /min equals QT", 3, 60, 1000, 400},
        {"Bazett at 0.25 s doubles QT", 0, 240, 250, 800},
        {"Fridericia at 0.125 s doubles QT", 1, 480, 125, 800},
        {"Hodges at 100 /min", 3, 100, 600, 470},
        {"no R-R interval", 0, 0, 0, -1},
        {"negative R-R interval", 1, 0, -5, -1},
        {"unknown type", 4, 60, 1000, -1},
    };
    CAutoMarkCalculation calc;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Row row = FreshRow(c.heartRate, c.rr);
        row[41] = 10;
        row[48] = 210;
        p[10] = c.type;
        ASSERT_EQ(calc.MeasureECGIntervals(beat, row, 500.0f, p), 0);
        EXPECT_DOUBLE_EQ(row[7], 400.0);
        EXPECT_NEAR(row[8], c.qtc, 1e-9);
    }
}

// A beat of raised-cosine waves, each beginning and ending on the flat line at a known
// time (ms from the onset of the QRS): P from -160 to -60 (0.15 mV), Q from 0 to 20
// (-0.1), R from 20 to 60 (1.0), S from 60 to 80 (-0.25), T from 160 to 340 (0.3).
// With the "Human" preset's durations (QRS 80 ms, pre-P 120, maximum P-R 240, R-T 40
// to 400) and the level methods at 0 %, the wave points are the waves' own ends: PR
// 160 ms, QRS 80, QT 340, QR 40, ST 80, P 100, T 180, within a sample, at 250, 500 and
// 1000 samples/s. The same beat turned over (a lead with its electrodes swapped) has
// every wave point at the same sample, the same intervals, and its amplitudes
// turned over.
TEST(AutoMarkEcgWavesTest, KnownIntervalsWhateverThePolarity)
{
    const auto hann = [](double t, double from, double to, double height) {
        return t < from || t > to ? 0.0 : height * 0.5 * (1.0 - std::cos(2.0 * M_PI * (t - from) / (to - from)));
    };
    std::vector<double> p = BaseParameters();
    p[5] = 80;  // QRS width
    p[6] = 120; // pre-P baseline
    p[7] = 240; // maximum P-R
    p[8] = 400; // maximum R-T
    p[37] = 40; // minimum R-T
    p[20] = p[22] = p[24] = p[26] = p[28] = p[30] = 0;
    p[36] = 1000;
    const struct
    {
        size_t entry;
        double ms;
    } expected[] = {{5, 160}, {6, 80}, {7, 340}, {9, 40}, {10, 80}, {11, 180}, {12, 100}};
    CAutoMarkCalculation calc;
    for (double rate : {250.0, 500.0, 1000.0})
    {
        SCOPED_TRACE(rate);
        // R peaks 40 ms after the QRS onset, at sample int(rate x 360 / 1000).
        const double onset = 360.0 - 40.0;
        Queue upright(static_cast<size_t>(rate), 0.0f), inverted(static_cast<size_t>(rate), 0.0f);
        for (size_t k = 0; k < upright.size(); ++k)
        {
            const double t = static_cast<double>(k) * 1000.0 / rate - onset;
            const double v = hann(t, -160, -60, 0.15) + hann(t, 0, 20, -0.1) + hann(t, 20, 60, 1.0) +
                             hann(t, 60, 80, -0.25) + hann(t, 160, 340, 0.3);
            upright[k] = static_cast<float>(v);
            inverted[k] = static_cast<float>(-v);
        }
        Row up = FreshRow(75, 800), down = FreshRow(75, 800);
        ASSERT_EQ(calc.FindECGWaves(upright, up, static_cast<float>(rate), p), 0);
        ASSERT_EQ(calc.FindECGWaves(inverted, down, static_cast<float>(rate), p), 0);
        for (const auto& e : expected)
            EXPECT_NEAR(up[e.entry], e.ms, 1000.0 / rate + 1e-9) << "entry " << e.entry;
        for (size_t k = 38; k <= 48; ++k)
            EXPECT_EQ(down[k], up[k]) << "wave point " << k;
        for (size_t k : {5, 6, 7, 9, 10, 11, 12, 22, 23, 35})
            EXPECT_EQ(down[k], up[k]) << "entry " << k;
        for (size_t k = 14; k <= 21; ++k)
            EXPECT_NEAR(down[k], k == 19 && up[k] == -1.0 ? -1.0 : -up[k], 1e-6) << "amplitude " << k;
        EXPECT_NEAR(down[24], -up[24], 1e-3 * std::fabs(up[24])) << "steepest rise to R";
    }
}

// Edge cases of the wave search, worked by hand.
TEST(AutoMarkEcgWavesTest, SearchFallbacks)
{
    CAutoMarkCalculation calc;
    // 500/s: R at int(0.5 x 300) = 150; QRS width 61 ms = 30.5 samples.
    std::vector<double> p = BaseParameters();
    p[5] = 61;

    {
        SCOPED_TRACE("nothing below R within the QRS width: Q and S at their defaults");
        Queue beat(360, 0.0f);
        beat[150] = 1.0f;
        for (int k = 1; k < 30; ++k)
            beat[150 - k] = beat[150 + k] = 1.0f;
        Row row = FreshRow(75, 800);
        ASSERT_EQ(calc.FindECGWaves(beat, row, 500.0f, p), 0);
        EXPECT_DOUBLE_EQ(row[42], 150 - 30.5 / 2); // Q
        EXPECT_DOUBLE_EQ(row[44], 150 + 30.5 / 4); // S
        EXPECT_DOUBLE_EQ(row[30], (row[44] - 150) * 2.0); // S-R in ms carries the fraction
    }
    {
        SCOPED_TRACE("Q begin and S end by the minimum value are Q and S");
        Queue beat(360, 0.0f);
        beat[150] = 1.0f;
        beat[140] = -0.2f;
        beat[160] = -0.3f;
        p[23] = p[25] = 2;
        Row row = FreshRow(75, 800);
        ASSERT_EQ(calc.FindECGWaves(beat, row, 500.0f, p), 0);
        EXPECT_EQ(row[41], 140);
        EXPECT_EQ(row[42], 140);
        EXPECT_EQ(row[44], 160);
        EXPECT_EQ(row[45], 160);
        p[23] = p[25] = 0;
    }
    {
        SCOPED_TRACE("S end at the first sample after R back at the line moves the T window, not S");
        Queue beat(360, 0.0f);
        for (int k = 0; k <= 10; ++k)
            beat[150 + k] = 1.0f - 0.1f * static_cast<float>(k); // 0 at 160
        for (int k = 161; k < 170; ++k)
            beat[static_cast<size_t>(k)] = -0.5f;
        // A wave 20 ms after the QRS, before the T window would start at 200: a
        // triangle from 180 to 198, highest (0.4) at 189.
        for (int k = 180; k <= 198; ++k)
            beat[static_cast<size_t>(k)] = 0.4f * (1.0f - static_cast<float>(std::abs(k - 189)) / 9.0f);
        p[25] = 1;
        p[37] = 0; // the T window starts at S end
        Row row = FreshRow(75, 800);
        ASSERT_EQ(calc.FindECGWaves(beat, row, 500.0f, p), 0);
        EXPECT_EQ(row[44], 161); // the searched minimum (first of the equal ones)
        EXPECT_EQ(row[45], 160);
        EXPECT_FLOAT_EQ(row[17], -0.5f);
        EXPECT_EQ(row[47], 189); // the T peak is searched from S end on
        p[25] = 0;
        p[37] = 100;
    }
    {
        SCOPED_TRACE("no T peak and a refused derivative: the window start and the next sample");
        Queue beat(360, 0.0f);
        beat[150] = 1.0f;
        p[46] = 0; // 1 ms at 500/s: under three taps
        Row row = FreshRow(75, 800);
        ASSERT_EQ(calc.FindECGWaves(beat, row, 500.0f, p), 0);
        EXPECT_EQ(row[46], 200);
        EXPECT_EQ(row[47], 200.5);
        EXPECT_EQ(row[48], 201);
        p[46] = 5;
    }
    {
        SCOPED_TRACE("the 0 % P begin is where the P wave leaves the flat line beside it");
        // Isoelectric line at 0.05 (zero plus the offset), below every sample: the P
        // wave rises from the flat line at 0.06 at sample 80; the lone sample at 75 below
        // that line lies before the wave, not at its start.
        Queue beat(360, 0.06f);
        for (int k = 0; k <= 10; ++k)
            beat[static_cast<size_t>(80 + k)] = beat[static_cast<size_t>(100 - k)] = 0.06f + 0.02f * k;
        beat[75] = 0.055f;
        beat[150] = 1.0f;
        p[19] = 2;
        p[47] = 0.05;
        p[20] = 0;
        Row row = FreshRow(75, 800);
        ASSERT_EQ(calc.FindECGWaves(beat, row, 500.0f, p), 0);
        EXPECT_DOUBLE_EQ(row[36], 0.05);
        EXPECT_EQ(row[39], 90);
        EXPECT_EQ(row[38], 80);
    }
}

// Faults of the written design, mended: short beats read nothing outside the beat, and
// a pre-P baseline without samples has a level.
TEST(AutoMarkEcgWavesTest, ShortBeatsAndEmptyBaselines)
{
    CAutoMarkCalculation calc;
    std::vector<double> p = BaseParameters();
    struct Case
    {
        const char* name;
        size_t size;
        double sEndMethod;
        int32_t result;
    };
    const Case cases[] = {
        {"empty", 0, 0, vgf::ERR_INSUFFICIENT_DATA},
        {"ends before R", 150, 0, vgf::ERR_INSUFFICIENT_DATA},
        {"ends at R", 151, 0, 0},
        {"ends at R, S end by the line", 151, 1, 0},
        {"ends within the QRS width", 165, 3, 0},
        {"ends before the T window", 190, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Queue beat(c.size, 0.5f);
        if (c.size > 150)
            beat[150] = 2.0f;
        p[25] = c.sEndMethod;
        Row row = FreshRow(75, 800);
        const Row before = row;
        EXPECT_EQ(calc.FindECGWaves(beat, row, 500.0f, p), c.result);
        if (c.result != 0)
        {
            EXPECT_EQ(row, before);
            continue;
        }
        for (size_t k = 38; k <= 48; ++k)
        {
            EXPECT_GE(row[k], 0.0) << k;
            EXPECT_LT(row[k], static_cast<double>(c.size)) << k;
        }
        for (double v : row)
            EXPECT_TRUE(std::isfinite(v));
    }
    p[25] = 0;

    // Settings that are not numbers (a damaged template) still give landmarks inside
    // the beat.
    for (size_t k : {5u, 8u, 37u, 46u})
    {
        SCOPED_TRACE(k);
        std::vector<double> damaged = BaseParameters();
        damaged[k] = std::nan("");
        Queue beat(360, 0.5f);
        beat[150] = 2.0f;
        Row row = FreshRow(75, 800);
        ASSERT_EQ(calc.FindECGWaves(beat, row, 500.0f, damaged), 0);
        for (size_t j = 38; j <= 48; ++j)
        {
            EXPECT_GE(row[j], 0.0) << j;
            EXPECT_LT(row[j], 360.0) << j;
        }
    }

    // No rate: nothing to measure.
    Row row = FreshRow(75, 800);
    EXPECT_EQ(calc.FindECGWaves(Queue(360, 0.0f), row, 0.0f, p), vgf::ERR_INSUFFICIENT_DATA);
    EXPECT_EQ(calc.MeasureECGIntervals(Queue(), row, 500.0f, p), vgf::ERR_INSUFFICIENT_DATA);

    // Pre-P baseline of 0 ms with the level from the pre-P mean: the first sample.
    p[6] = 0;
    p[7] = 300;
    p[19] = 1;
    p[47] = 0.25;
    Queue beat(360, 1.0f);
    beat[0] = 0.75f;
    row = FreshRow(75, 800);
    ASSERT_EQ(calc.FindECGWaves(beat, row, 500.0f, p), 0);
    EXPECT_DOUBLE_EQ(row[36], 1.0);

    // Landmarks dragged beyond the beat are read at its last sample; ST height past
    // the end is -1.
    row = FreshRow(75, 800);
    for (size_t k = 38; k <= 48; ++k)
        row[k] = 10.0 * static_cast<double>(k);
    row[36] = 0.0;
    beat[359] = 3.0f;
    ASSERT_EQ(calc.MeasureECGIntervals(beat, row, 500.0f, p), 0);
    EXPECT_FLOAT_EQ(row[18], 3.0f);
    EXPECT_EQ(row[19], -1.0);
    for (double v : row)
        EXPECT_TRUE(std::isfinite(v));
}

namespace
{
// Settings of the beat pass at 1000/s: at most 200 beats/min (beats 301 samples apart
// at least, none before sample 151), QRS width 40 ms, pre-P 100 ms, maximum P-R
// 200 ms (R at 300 in the window), maximum R-T 450 ms, cycle 700 ms, baseline from the
// pre-P samples, detector thresholds 1e8 and 1e6.
// The beat pass as specified: the classic detector with fixed thresholds (the QRS
// detector's own path has tests of its own).
std::vector<double> BeatParameters()
{
    std::vector<double> p(50, 0.0);
    p[49] = 1;
    p[4] = 200;
    p[5] = 40;
    p[6] = 100;
    p[7] = 200;
    p[8] = 450;
    p[17] = 1e8;
    p[18] = 1e6;
    p[19] = 1;
    p[36] = 700;
    return p;
}

// The screening parameters of one beat from their definitions, over the window of BL
// samples with R at m; P window from `pre`, T window up to tEnd, QRS width q.
struct CExpectedBeat
{
    double values[ECGBeatRecord::PARAMETER_COUNT] = {};
    std::vector<float> window;
};

CExpectedBeat Expected(const CAutoMarkQueue& x, int64_t R, int64_t delta, int64_t previousDelta, int64_t m,
                       int64_t BL, int64_t pre, int64_t q, int64_t tEnd, double baseline = -1.0)
{
    CExpectedBeat e;
    e.window.assign(x.begin() + (R - m), x.begin() + (R - m + BL));
    const auto& w = e.window;
    const double B = baseline >= 0.0 ? baseline
                                     : std::accumulate(w.begin(), w.begin() + pre, 0.0) / static_cast<double>(pre);
    const float xmin = *std::min_element(w.begin(), w.end());
    double activity = 0.0, squares = 0.0;
    for (size_t j = 0; j < w.size(); ++j)
    {
        if (j > 0)
            activity += std::fabs(w[j] - w[j - 1]);
        squares += (w[j] - B) * (w[j] - B);
    }
    const auto largest = [&](int64_t from, int64_t to)
    {
        float best = xmin;
        for (int64_t j = from; j < to; ++j)
            best = std::max(best, w[static_cast<size_t>(j)]);
        return static_cast<double>(best);
    };
    e.values[ECGBeatRecord::HEART_RATE] = 60000.0 / static_cast<double>(delta);
    e.values[ECGBeatRecord::R_AMPLITUDE] = x[static_cast<size_t>(R)] - B;
    e.values[ECGBeatRecord::ACTIVITY] = activity;
    e.values[ECGBeatRecord::NOISE] = std::sqrt(squares);
    e.values[ECGBeatRecord::MINIMUM] = B - xmin;
    e.values[ECGBeatRecord::P_AMPLITUDE] = largest(pre, m - q / 2) - B;
    e.values[ECGBeatRecord::T_AMPLITUDE] = largest(m + q / 2, tEnd) - B;
    e.values[ECGBeatRecord::RR_CHANGE] = static_cast<double>(delta - previousDelta);
    return e;
}

class CStatusLine : public IAutoMarkProgress
{
public:
    void ShowFoundCycles(const wxString& text, int) override { m_texts.push_back("found " + text); }
    wxString GetStatusText() const override { return m_label; }
    void ShowStatus(const wxString& text) override
    {
        m_label = text;
        m_texts.push_back(text);
    }
    wxString m_label = "Block 2";
    std::vector<wxString> m_texts;
};

void ExpectBeat(const ECGBeatRecord& r, const CExpectedBeat& e)
{
    for (int k = 0; k < ECGBeatRecord::PARAMETER_COUNT; ++k)
        EXPECT_NEAR(r.m_parameters[k], e.values[k], 1e-9 * (1.0 + std::fabs(e.values[k]))) << "parameter " << k;
}
} // namespace

TEST(AutoMarkRWaveCyclesTest, RecordsWindowsAndSummaryRows)
{
    // The first beat lies within 300 samples of the start: it has no window, and the
    // second record's R-R change refers to its interval. The last beat has no interval
    // of its own: it shows the rate of the one before it, and no change.
    const std::vector<int64_t> placed = {250, 1000, 1800, 2550, 3400};
    const CAutoMarkQueue x = SyntheticEcg<CAutoMarkQueue>(4200, placed);
    CAutoMarkCalculation calc;
    std::vector<ECGBeatRecord> records;
    std::vector<CAutoMarkQueue> windows;
    CStatusLine status;
    ASSERT_EQ(calc.FindRWaveCycles(x, records, windows, 1000.0f, 0, -1, BeatParameters(), 12.5, 3, &status, 100.0),
              0);
    ASSERT_EQ(records.size(), 4u + 2u);
    ASSERT_EQ(windows.size(), 4u);
    int64_t previous = placed[1] - placed[0]; // the skipped cycle's interval
    for (size_t k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        const int64_t R = placed[k + 1];
        const bool last = k == 3;
        const int64_t delta = last ? R - placed[k] : placed[k + 2] - R;
        const CExpectedBeat e = Expected(x, R, delta, last ? delta : previous, 300, 700, 100, 40, 700);
        previous = delta;
        const ECGBeatRecord& r = records[k];
        EXPECT_EQ(r.m_status, 1);
        EXPECT_EQ(r.m_r_index, R);
        EXPECT_EQ(r.m_rr_unknown, last);
        EXPECT_FALSE(r.m_rr_gap);
        ExpectBeat(r, e);
        EXPECT_EQ(r.m_block_start, 12.5);
        EXPECT_NEAR(r.m_time, static_cast<double>(R) / 1000.0 + 100.0, 1e-6);
        EXPECT_EQ(r.m_block_number, 3);
        EXPECT_EQ(r.m_beat_number, static_cast<int32_t>(k + 1));
        EXPECT_TRUE(std::equal(windows[k].begin(), windows[k].end(), e.window.begin(), e.window.end()));
    }
    // The summary rows: smallest and largest of each parameter.
    const ECGBeatRecord& low = records[4];
    const ECGBeatRecord& high = records[5];
    for (int p = 0; p < ECGBeatRecord::PARAMETER_COUNT; ++p)
    {
        double lo = records[0].m_parameters[p], hi = lo;
        for (size_t k = 1; k < 4; ++k)
        {
            lo = std::min(lo, records[k].m_parameters[p]);
            hi = std::max(hi, records[k].m_parameters[p]);
        }
        EXPECT_EQ(low.m_parameters[p], lo) << p;
        EXPECT_EQ(high.m_parameters[p], hi) << p;
    }
    for (const ECGBeatRecord* row : {&low, &high})
    {
        EXPECT_EQ(row->m_block_number, -1);
        EXPECT_EQ(row->m_beat_number, -1);
        EXPECT_EQ(row->m_status, 0);
        EXPECT_EQ(row->m_r_index, 0);
        EXPECT_EQ(row->m_time, 0.0);
    }
    EXPECT_EQ(status.m_texts, (std::vector<wxString>{"Calculating Derivative", "Detecting R waves",
                                                     "Block 2  : Finding Cycles", "Block 2Detected 5 cycles",
                                                     "Block 2  :Calculating Parameters for cycle# 0",
                                                     "Done: Detecting R waves"}));

    // A second block: its beats follow, numbered from 1, its first R-R change is its
    // whole interval, and the summary rows cover both blocks.
    const std::vector<int64_t> second = {500, 1100, 1750};
    const CAutoMarkQueue y = SyntheticEcg<CAutoMarkQueue>(2600, second);
    ASSERT_EQ(calc.FindRWaveCycles(y, records, windows, 1000.0f, 0, -1, BeatParameters(), 0.0, 4, nullptr, 0.0), 0);
    ASSERT_EQ(records.size(), 4u + 3u + 2u);
    const CExpectedBeat first = Expected(y, 500, 600, 0, 300, 700, 100, 40, 700);
    ExpectBeat(records[4], first);
    EXPECT_EQ(records[4].m_beat_number, 1);
    EXPECT_EQ(records[5].m_beat_number, 2);
    EXPECT_EQ(records[6].m_beat_number, 3);
    EXPECT_EQ(records[6].m_block_number, 4);
    EXPECT_TRUE(records[6].m_rr_unknown);
    // Summary rows over both blocks.
    for (int p = 0; p < ECGBeatRecord::PARAMETER_COUNT; ++p)
    {
        double lo = records[0].m_parameters[p], hi = lo;
        for (size_t k = 1; k < 7; ++k)
        {
            lo = std::min(lo, records[k].m_parameters[p]);
            hi = std::max(hi, records[k].m_parameters[p]);
        }
        EXPECT_EQ(records[7].m_parameters[p], lo) << p;
        EXPECT_EQ(records[8].m_parameters[p], hi) << p;
    }
    EXPECT_EQ(records[7].m_parameters[ECGBeatRecord::HEART_RATE], 60000.0 / 850.0);
    EXPECT_EQ(records[8].m_parameters[ECGBeatRecord::HEART_RATE], 100.0);
}

// Variants of the settings, each against the definitions.
TEST(AutoMarkRWaveCyclesTest, SettingsVariants)
{
    const std::vector<int64_t> placed = {400, 1200, 2000, 2750};
    const CAutoMarkQueue x = SyntheticEcg<CAutoMarkQueue>(3600, placed);
    CAutoMarkCalculation calc;
    struct Case
    {
        const char* name;
        void (*change)(std::vector<double>&);
        std::vector<int64_t> records; // R indices
    };
    const Case cases[] = {
        {"as set", [](std::vector<double>&) {}, {400, 1200, 2000, 2750}},
        // (The detector starts at sample 555, not on a sample of 0: a detector whose
        // first sample is 0 takes no later step that is not 0.)
        {"ignore the first 0.555 s of a block", [](std::vector<double>& p) { p[0] = 1; p[35] = 0.555; },
         {1200, 2000, 2750}},
        {"ignore is not applied to a selection", [](std::vector<double>& p) { p[35] = 0.555; },
         {400, 1200, 2000, 2750}},
        {"no highest rate: no least interval", [](std::vector<double>& p) { p[4] = 0; }, {400, 1200, 2000, 2750}},
        // The first sample of 0 after the QRS; for the last beat, within the interval
        // before it.
        {"inverted QRS: the lowest sample between beats", [](std::vector<double>& p) { p[48] = 1; },
         {420, 1220, 2020, 2760}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<double> p = BeatParameters();
        c.change(p);
        std::vector<ECGBeatRecord> records;
        std::vector<CAutoMarkQueue> windows;
        ASSERT_EQ(calc.FindRWaveCycles(x, records, windows, 1000.0f, 0, -1, p, 0.0, 1, nullptr, 0.0), 0);
        ASSERT_EQ(records.size(), c.records.size() + 2);
        for (size_t k = 0; k < c.records.size(); ++k)
            EXPECT_EQ(records[k].m_r_index, c.records[k]) << k;
    }

    // Inverted QRS: the R amplitude is below the baseline.
    std::vector<double> p = BeatParameters();
    p[48] = 1;
    std::vector<ECGBeatRecord> records;
    std::vector<CAutoMarkQueue> windows;
    calc.FindRWaveCycles(x, records, windows, 1000.0f, 0, -1, p, 0.0, 1, nullptr, 0.0);
    ASSERT_EQ(records.size(), 6u);
    EXPECT_LT(records[0].m_parameters[ECGBeatRecord::R_AMPLITUDE], 0.0);
    EXPECT_EQ(x[420], 0.0f);

    // An empty P window (QRS width 500 ms: from 100 to 300 - 250) gives the smallest
    // sample less the baseline; a cycle shorter than maximum P-R plus pre-P gives
    // windows up to and including R.
    p = BeatParameters();
    p[5] = 500;
    p[36] = 100;
    records.clear();
    windows.clear();
    calc.FindRWaveCycles(x, records, windows, 1000.0f, 0, -1, p, 0.0, 1, nullptr, 0.0);
    ASSERT_EQ(records.size(), 6u);
    ASSERT_EQ(windows.size(), 4u);
    for (size_t k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        const int64_t R = placed[k];
        const int64_t before = k == 0 ? 0 : placed[k] - placed[k - 1];
        const CExpectedBeat e =
            k == 3 ? Expected(x, R, before, before, 300, 301, 100, 500, 301)
                   : Expected(x, R, placed[k + 1] - R, before, 300, 301, 100, 500, 301);
        ExpectBeat(records[k], e);
        EXPECT_EQ(windows[k].size(), 301u);
        EXPECT_EQ(windows[k].back(), x[static_cast<size_t>(R)]);
        EXPECT_EQ(records[k].m_parameters[ECGBeatRecord::P_AMPLITUDE],
                  -records[k].m_parameters[ECGBeatRecord::MINIMUM]);
    }
}

// Faults of the written design, mended: a pre-P baseline shorter than one sample has a
// baseline (the first window sample), and a pass without beats still ends with its
// summary rows.
TEST(AutoMarkRWaveCyclesTest, EmptyBaselineAndNoBeats)
{
    const std::vector<int64_t> placed = {400, 1200, 2000};
    const CAutoMarkQueue x = SyntheticEcg<CAutoMarkQueue>(2800, placed);
    CAutoMarkCalculation calc;
    std::vector<double> p = BeatParameters();
    p[6] = 0.5; // half a sample
    std::vector<ECGBeatRecord> records;
    std::vector<CAutoMarkQueue> windows;
    ASSERT_EQ(calc.FindRWaveCycles(x, records, windows, 1000.0f, 0, -1, p, 0.0, 1, nullptr, 0.0), 0);
    ASSERT_EQ(records.size(), 5u);
    for (size_t k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        const int64_t R = placed[k];
        const int64_t before = k == 0 ? 0 : placed[k] - placed[k - 1];
        // m = int(200 + 0.5) = 200; the baseline is W[0] = x[R - 200].
        const CExpectedBeat e = Expected(x, R, k == 2 ? before : placed[k + 1] - R, before, 200,
                                         700, 0, 40, 650, x[static_cast<size_t>(R - 200)]);
        ExpectBeat(records[k], e);
        for (double v : records[k].m_parameters)
            EXPECT_TRUE(std::isfinite(v));
    }

    // Thresholds the detector never reaches: only the two summary rows, which a vector
    // of fewer than three rows does not count as summary rows.
    p = BeatParameters();
    p[17] = 1e30;
    p[18] = 5e29;
    records.clear();
    calc.FindRWaveCycles(x, records, windows, 1000.0f, 0, -1, p, 0.0, 1, nullptr, 0.0);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].m_parameters[ECGBeatRecord::HEART_RATE], 1e9);
    EXPECT_EQ(records[1].m_parameters[ECGBeatRecord::HEART_RATE], 0.0);
    EXPECT_EQ(records[1].m_parameters[ECGBeatRecord::R_AMPLITUDE], -1e9);
    calc.FindRWaveCycles(x, records, windows, 1000.0f, 0, -1, p, 0.0, 1, nullptr, 0.0);
    EXPECT_EQ(records.size(), 4u);
    // Settings that are not numbers: no crash, no beat window outside the channel.
    for (size_t k : {4u, 5u, 6u, 7u, 8u, 36u})
    {
        SCOPED_TRACE(k);
        p = BeatParameters();
        p[k] = std::nan("");
        records.clear();
        windows.clear();
        EXPECT_EQ(calc.FindRWaveCycles(x, records, windows, 1000.0f, 0, -1, p, 0.0, 1, nullptr, 0.0), 0);
        EXPECT_GE(records.size(), 2u);
        for (const CAutoMarkQueue& w : windows)
            EXPECT_LE(w.size(), x.size());
    }
    // A start beyond the channel starts at 0 again.
    p = BeatParameters();
    records.clear();
    calc.FindRWaveCycles(x, records, windows, 1000.0f, 100000, -1, p, 0.0, 1, nullptr, 0.0);
    EXPECT_EQ(records.size(), 5u);
}

}  // namespace AutoMarkCalculationEcgTestFile
