#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/AutoMarkCalculation.h"
#include "foundation/ResultCodes.h"
#include "ReferenceCases.h"

namespace
{
using Queue = CAutoMarkQueue;
using Row = std::vector<double>;

Queue ToQueue(const std::vector<double>& values)
{
    Queue q;
    for (double v : values)
        q.push_back(static_cast<float>(v));
    return q;
}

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
        beat[172] = 0.4f; // above the S value, before the T window would start at 200
        p[25] = 1;
        p[37] = 0; // the T window starts at S end
        Row row = FreshRow(75, 800);
        ASSERT_EQ(calc.FindECGWaves(beat, row, 500.0f, p), 0);
        EXPECT_EQ(row[44], 161); // the searched minimum (first of the equal ones)
        EXPECT_EQ(row[45], 160);
        EXPECT_FLOAT_EQ(row[17], -0.5f);
        EXPECT_EQ(row[47], 172); // the T peak is searched from S end on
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
        SCOPED_TRACE("the 0 % P begin retries against 1 % of R above the line");
        // Line at 0.05 (zero plus the offset); every sample lies above it, and only
        // sample 75 is at or below the retry level 0.05 + 0.01 x (1 - 0.05) = 0.0595.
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
        EXPECT_EQ(row[38], 75);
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
