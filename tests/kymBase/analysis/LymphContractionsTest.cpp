// Lymphatic contraction cycles on a synthetic vessel signal: a contraction every 2 s
// at 100 samples/s (half-cosine rise over 20 samples from the relaxed level to 3,
// exponential relaxation with a 40-sample constant back towards 1). The expected
// values come from LymphOracle.py beside this file, which computes the derivative,
// smoothing, cycle finding and per-cycle values from the written rules on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/LymphContractions.h"
#include "analysis/OfflineCalcData.h"

namespace LymphContractionsTestFile
{
namespace
{
constexpr float RATE = 100.0f;

CAutoMarkQueue Vessel(int n)
{
    const int period = 200, rise = 20, firstRise = 30;
    const double tau = 40.0, amp = 2.0, pi = std::acos(-1.0);
    const double e0 = std::exp(-(period - rise) / tau);
    CAutoMarkQueue x;
    for (int t = 0; t < n; ++t)
    {
        const int p = (((t - firstRise) % period) + period) % period;
        const double g = p < rise ? e0 + (1 - e0) * (1 - std::cos(pi * p / rise)) / 2 : std::exp(-(p - rise) / tau);
        x.push_back(static_cast<float>(1.0 + amp * g));
    }
    return x;
}

COfflineCalcData Record(double sensitivity, double baselineSeconds, double halfWidth)
{
    COfflineCalcData record;
    record.m_parameters = {0.0, sensitivity, baselineSeconds, halfWidth};
    return record;
}

struct SRun
{
    SLymphDerivative derivative;
    SLymphCycles cycles;
};

SRun Analyse(const CAutoMarkQueue& x, int h, double sensitivity, double c1, double c2)
{
    const COfflineCalcData record = Record(sensitivity, 0.2, h);
    SRun run;
    run.derivative = LymphContractionDerivative(x, RATE, h);
    run.cycles = FindLymphCycles(record, x, run.derivative.smoothed, RATE,
                                 LymphThreshold(run.derivative.largest, sensitivity),
                                 LymphThreshold(run.derivative.smallest, sensitivity), c1, c2);
    return run;
}

// Entries 1..12 and 14..18 of a cycle (the durations 4 and 5 in seconds).
using Row = std::vector<double>;
const Row H10 = {0, 0.3, 1.92, 31.25, 0.2, 1.72, 1.92, 1.97114353, 9.26619886, -3.7622564, 61.5982353, 0.402221802,
                 2.50918626, 0, 42, 50, 64, 30, 222};
Row Shifted(Row r, int cycles)
{
    r[1] += 2.0 * cycles;
    for (size_t i : {14u, 15u, 16u, 17u, 18u})
        r[i] += 200.0 * cycles;
    return r;
}
const Row H0 = {0, 0.3, 2, 30, 0.2, 1.8, 2, 1.97114353, 15.2167606, -4.6991477, 59.1343059, 0.402221802,
                2.59115401, 0, 42, 50, 55, 30, 230};
// The first cycle of a selection starting at 200: its trough search starts at the
// previous peak's sample 0, so its start lies in the relaxation before.
const Row SEL_FIRST = {0, 2.22, 2, 30, 0.28, 1.72, 2, 1.96475463, 9.26619886, -3.7622564, 58.9426388, 0.484189555,
                       2.50918626, 0, 242, 250, 264, 222, 422};
} // namespace

TEST(LymphContractionsTest, CyclesAndValuesMatchTheReference)
{
    const CAutoMarkQueue x = Vessel(1000);
    struct Case
    {
        const char* what;
        int h;
        double sensitivity, c1, c2;
        float largest, smallest;
        std::vector<int32_t> peaks;
        std::vector<Row> rows;
        int32_t window;
        double total_period, frequency;
    };
    const Case cases[] = {
        {"whole buffer, h 10", 10, 2, -1, -1, 9.2662f, -3.76226f, {50, 250, 450, 650, 850},
         {H10, Shifted(H10, 1), Shifted(H10, 2), Shifted(H10, 3)}, 230, 7.92, 30.3030303},
        {"no smoothing", 0, 2, -1, -1, 15.2168f, -4.69915f, {50, 250, 450, 650, 850},
         {H0, Shifted(H0, 1), Shifted(H0, 2), Shifted(H0, 3)}, 240, 8.0, 30.0},
        {"cursors 200..700, sensitivity 4", 10, 4, 700, 200, 9.2662f, -3.76226f, {250, 450, 650},
         {SEL_FIRST, Shifted(H10, 2)}, 240, 4.0, 30.0},
        {"one cursor: 0 up to it", 10, 2, 480, -1, 9.2662f, -3.76226f, {50, 250, 450},
         {H10, Shifted(H10, 1)}, 230, 3.92, 30.6122449},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const SRun run = Analyse(x, c.h, c.sensitivity, c.c1, c.c2);
        EXPECT_NEAR(run.derivative.largest, c.largest, 1e-3);
        EXPECT_NEAR(run.derivative.smallest, c.smallest, 1e-3);
        EXPECT_EQ(run.cycles.peaks, c.peaks);
        ASSERT_EQ(run.cycles.rows.size(), c.rows.size());
        for (size_t r = 0; r < c.rows.size(); ++r)
            for (size_t i = 1; i < 19; ++i)
                if (i != 13)
                    EXPECT_NEAR(run.cycles.rows[r][i], c.rows[r][i], 1e-4 * (1 + std::fabs(c.rows[r][i])))
                        << "row " << r << " entry " << i;
        EXPECT_EQ(run.cycles.window_length, c.window);
        const auto totals = LymphTotals(run.cycles.rows, RATE);
        ASSERT_TRUE(totals.has_value());
        EXPECT_NEAR(totals->total_period, c.total_period, 1e-5);
        EXPECT_NEAR(totals->average_frequency, c.frequency, 1e-4);
    }
}

TEST(LymphContractionsTest, DerivativeFirstValuesAndSmoothingByHand)
{
    // x = i^2 at rate 9: S(i) - S(i-3) = 18i - 45 from i = 3 on (samples before 0 are 0),
    // so raw(i) = 18i - 45 for i >= 10 and 0 below; h = 1 averages three of them.
    CAutoMarkQueue x;
    for (int i = 0; i < 14; ++i)
        x.push_back(static_cast<float>(i * i));
    const SLymphDerivative d = LymphContractionDerivative(x, 9.0f, 1);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(d.raw[i], 0.0f) << i;
    for (int i = 10; i < 14; ++i)
        EXPECT_FLOAT_EQ(d.raw[i], 18.0f * i - 45.0f) << i;
    EXPECT_FLOAT_EQ(d.smoothed[0], 0.0f);
    EXPECT_FLOAT_EQ(d.smoothed[9], (135.0f + 0.0f + 0.0f) / 3.0f);
    EXPECT_FLOAT_EQ(d.smoothed[11], 153.0f);
    EXPECT_FLOAT_EQ(d.smoothed[13], 189.0f); // edge copy of raw
    EXPECT_FLOAT_EQ(d.largest, (153.0f + 171.0f + 189.0f) / 3.0f);
    EXPECT_EQ(d.smallest, 0.0f);
}

TEST(LymphContractionsTest, DegenerateSignalsGiveNoCyclesAndNoNaN)
{
    struct Case
    {
        const char* what;
        CAutoMarkQueue x;
        int h;
        double sensitivity;
        size_t cycles;
        int32_t half_width;
    };
    const Case cases[] = {
        {"flat signal", CAutoMarkQueue(500, 2.5f), 10, 2, 0, 10},
        {"empty series", CAutoMarkQueue(), 10, 2, 0, 0},
        {"half-width beyond the buffer", Vessel(15), 1000, 2, 0, 7},
        {"one cycle", Vessel(300), 10, 2, 1, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const SRun run = Analyse(c.x, c.h, c.sensitivity, -1, -1);
        EXPECT_EQ(run.derivative.half_width, c.half_width);
        EXPECT_EQ(run.derivative.smoothed.size(), c.x.size());
        for (float v : run.derivative.smoothed)
            ASSERT_TRUE(std::isfinite(v));
        EXPECT_TRUE(std::isfinite(LymphThreshold(run.derivative.largest, c.sensitivity)));
        ASSERT_EQ(run.cycles.rows.size(), c.cycles);
        for (const Row& r : run.cycles.rows)
            for (double v : r)
                EXPECT_TRUE(std::isfinite(v));
        // Totals need two cycles: one cycle or none gives no period, never a division by 0.
        EXPECT_EQ(LymphTotals(run.cycles.rows, RATE).has_value(), c.cycles >= 2);
    }
    // A sensitivity below 1 from a bad record divides by 1, never by 0 or a negative.
    EXPECT_EQ(LymphThreshold(9.0f, 0.0), 9.0f);
    EXPECT_EQ(LymphThreshold(-4.0f, -3.0), -4.0f);
    EXPECT_EQ(LymphThreshold(9.0f, std::nan("")), 9.0f);
    EXPECT_EQ(LymphThreshold(9.0f, 4.0), 2.25f);
    // The one cycle of a 3-second vessel is the reference's first.
    const SRun one = Analyse(Vessel(300), 10, 2, -1, -1);
    ASSERT_EQ(one.cycles.rows.size(), 1u);
    EXPECT_NEAR(one.cycles.rows[0][17], 30, 0);
    EXPECT_NEAR(one.cycles.rows[0][7], H10[7], 1e-4);
}

// Where the analysed samples hold two blocks end to end, the cycles of the second are
// those of that block alone: 150 samples of another block at 1000 (a level no vessel
// reaches) before the vessel, `floor` at the seam. With a baseline of 3 s, longer than
// the time from the seam to any cycle here, the baseline stops at the seam as it stops
// at a recording's first sample: every row equals the vessel's own, 150 samples (1.5 s)
// later.
TEST(LymphContractionsTest, NoTroughSearchOrBaselineReachesBeforeTheSeam)
{
    constexpr int SEAM = 150;
    const CAutoMarkQueue vessel = Vessel(1000);
    CAutoMarkQueue joined(SEAM, 1000.0f);
    joined.insert(joined.end(), vessel.begin(), vessel.end());
    const COfflineCalcData record = Record(2, 3.0, 10);
    const SLymphDerivative own = LymphContractionDerivative(vessel, RATE, 10);
    // The derivative of each block alone, set end to end.
    CAutoMarkQueue derivative(SEAM, 0.0f);
    derivative.insert(derivative.end(), own.smoothed.begin(), own.smoothed.end());
    const float upper = LymphThreshold(own.largest, 2), lower = LymphThreshold(own.smallest, 2);
    const SLymphCycles alone = FindLymphCycles(record, vessel, own.smoothed, RATE, upper, lower, 0, 1000);
    const SLymphCycles seamed =
        FindLymphCycles(record, joined, derivative, RATE, upper, lower, SEAM, SEAM + 1000, SEAM);
    ASSERT_EQ(alone.rows.size(), 4u);
    ASSERT_EQ(seamed.rows.size(), alone.rows.size());
    for (size_t k = 0; k < alone.rows.size(); ++k)
    {
        Row expected = alone.rows[k];
        expected[1] += SEAM / RATE;
        for (size_t i : {14u, 15u, 16u, 17u, 18u})
            expected[i] += SEAM;
        for (size_t i = 1; i < expected.size(); ++i)
            EXPECT_NEAR(seamed.rows[k][i], expected[i], 1e-4) << k << " " << i;
    }
}
} // namespace LymphContractionsTestFile
