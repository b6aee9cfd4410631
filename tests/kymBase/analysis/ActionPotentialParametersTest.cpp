// One action potential measured into its 49 slots: a triangular potential worked
// through by hand, the edge cases of short, flat and cut-off windows, and windows
// whose settings point outside the data.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/AutoMarkCalculation.h"
#include "analysis/OfflineCalcData.h"

namespace ActionPotentialParametersTestFile
{

namespace
{
constexpr float RATE = 1000.0f; // 1 sample = 1 ms

// Flat at 0 up to 20, rising by 3 per sample so that the line meets 0 at 20.5
// (D[40] = 58.5), then falling by 1.5 per sample back to 0 at 79, flat after.
CAutoMarkQueue Triangle(size_t n = 100)
{
    CAutoMarkQueue d(n, 0.0f);
    for (size_t i = 21; i <= 40 && i < n; ++i)
        d[i] = 3.0f * (static_cast<float>(i) - 20.5f);
    for (size_t i = 41; i < 80 && i < n; ++i)
        d[i] = 58.5f - 1.5f * static_cast<float>(i - 40);
    return d;
}

// A made-up derivative: +3000/s on the rise, `fall` on the fall, 0 elsewhere.
CAutoMarkQueue Slopes(size_t n = 100, float fall = -1600.0f)
{
    CAutoMarkQueue v(n, 0.0f);
    for (size_t i = 21; i <= 40 && i < n; ++i)
        v[i] = 3000.0f;
    for (size_t i = 41; i < 80 && i < n; ++i)
        v[i] = fall;
    return v;
}

// Recovery levels 30, 60 and 110 % (the last is never reached), baseline [0, 10) ms,
// peak start searched in (5, 45] ms, peak stop in [45, 90) ms.
COfflineCalcData Settings(double startMethod, double stopMethod)
{
    COfflineCalcData record;
    record.m_parameters.assign(18, 0.0);
    record.m_parameters[2] = 30.0;
    record.m_parameters[3] = 60.0;
    record.m_parameters[4] = 110.0;
    record.m_parameters[6] = startMethod;
    record.m_parameters[7] = stopMethod;
    record.m_parameters[11] = 0.0;
    record.m_parameters[12] = 10.0;
    record.m_parameters[14] = 5.0;
    record.m_parameters[15] = 45.0;
    record.m_parameters[16] = 45.0;
    record.m_parameters[17] = 90.0;
    return record;
}

std::vector<double> Measure(const COfflineCalcData& record, const CAutoMarkQueue& d, const CAutoMarkQueue& v,
                            int32_t s = 0, int32_t e = 100, int32_t latency = -1, float rate = RATE)
{
    return CAutoMarkCalculation().CalculateCycleParameterTable(record, d, v, rate, s, e, latency);
}

void ExpectAllFinite(const std::vector<double>& out)
{
    for (size_t k = 0; k < out.size(); ++k)
        EXPECT_TRUE(std::isfinite(out[k])) << "slot " << k;
}
} // namespace

// Peak start by the tangent of steepest rise (rounded), peak stop by the tangent of
// the steepest fall (truncated), worked through by hand.
TEST(ActionPotentialParametersTest, TriangleWorkedByHand)
{
    const std::vector<double> out = Measure(Settings(1, 2), Triangle(), Slopes());
    ASSERT_EQ(out.size(), 49u);
    struct Expected
    {
        size_t slot;
        double value;
    };
    const Expected expected[] = {
        {2, 0.0},    {3, -1.0},   {4, -1.0},
        {5, 58.5},   {6, 1.5},    {7, 57.0},  // extremes over [PS, PE)
        {8, 0.0},    {9, 19.0},                // latencies after the onset at 21
        {10, 1.5},                              // D at the peak start
        {11, 0.0},   {16, -1.5},  {43, 80.0}, // plateau once the fall has ended
        {12, 3000.0}, {13, -1600.0}, {14, 0.0}, {15, -1600.0},
        {33, 40.0},  {34, 45.0},  {35, 80.0}, {36, 45.0},
        {17, 31.0},  {18, 42.0},  {19, 0.0},  // recovery times from the peak start
        {38, 52.0},  {39, 63.0},  {40, -1.0}, // 41.4, 24.3 and never
        {20, 19.0},  {21, 0.0},   {22, 55.0},
        {24, 0.0},   {25, 1710.0},             // trapezoids from 21 to 78
        {31, 21.0},  {32, 40.0},
        {37, 21.0},  // 40 - 58.5 / 3 = 20.5, halves away from zero
        {41, 0.0},
        {42, 76.0},  // 45 + 51 / 1.6 = 76.875, truncated
        {44, 21.0},
    };
    for (const Expected& x : expected)
        EXPECT_NEAR(out[x.slot], x.value, 1e-9) << "slot " << x.slot;
    for (size_t slot : {0, 1, 23, 26, 27, 28, 29, 30, 45, 46, 47, 48})
        EXPECT_EQ(out[slot], 0.0) << "slot " << slot;
}

// Each peak start and stop method on the same potential.
TEST(ActionPotentialParametersTest, PeakStartAndStopMethods)
{
    struct Row
    {
        double startMethod, stopMethod;
        double peakStart, peakStop;
    };
    const Row rows[] = {
        // 0: back from the steepest rise (40) to where V is not above 0.
        {0, 9, 20, 79},
        // 3 and 4: the largest / smallest V over the search ranges; 3 over [5, 45)
        // finds the first 3000 at 21; 4 over [45, 90) the first -1600 at 45.
        {3, 4, 21, 45},
        // 5: back from the maximum to D at or below 0; stop 3: the largest V over
        // [45, 90), the first 0 at 80.
        {5, 3, 20, 80},
        // 2 (start): the tangent of the pre-peak minimum (-1600 at 45) meets the
        // baseline at 76.875, rounded to 77; stop 0: the last sample a tenth of the
        // height above the baseline (75, D = 6), then on while V is below 0.
        {2, 0, 77, 80},
        // Any other value: return to the start level (D[20] = 0), first at 79.
        {-7, 42, 20, 79},
    };
    for (const Row& row : rows)
    {
        const std::vector<double> out = Measure(Settings(row.startMethod, row.stopMethod), Triangle(), Slopes());
        EXPECT_EQ(out[37], row.peakStart) << row.startMethod << "/" << row.stopMethod;
        EXPECT_EQ(out[42], row.peakStop) << row.startMethod << "/" << row.stopMethod;
        ExpectAllFinite(out);
    }
}

TEST(ActionPotentialParametersTest, EdgeCases)
{
    const CAutoMarkQueue d = Triangle(), v = Slopes();

    // Windows under 2 samples: 49 zeros.
    EXPECT_EQ(Measure(Settings(1, 2), d, v, 50, 51), std::vector<double>(49, 0.0));

    // The onset search starts at index 0 when the baseline window ends after the
    // maximum, but only an index at or after s counts: with s = 25 the steep samples
    // 21 to 24 are passed over and the onset is s itself.
    COfflineCalcData late = Settings(1, 2);
    late.m_parameters[12] = 60.0;
    late.m_parameters[14] = 0.0;
    late.m_parameters[15] = 20.0;
    EXPECT_EQ(Measure(late, d, v, 25, 100)[44], 0.0);

    // A window that ends before D returns to the baseline has no area.
    EXPECT_EQ(Measure(Settings(1, 2), d, v, 0, 79)[25], 0.0);

    // A falling window: nothing from a on exceeds D[s], so slot 32 stays 0; the peak
    // start range beyond the window becomes [a, 0], empty, and only the first slots
    // are set.
    CAutoMarkQueue falling(50, 0.0f);
    for (size_t i = 0; i < falling.size(); ++i)
        falling[i] = 100.0f - static_cast<float>(i);
    COfflineCalcData wide = Settings(1, 2);
    wide.m_parameters[15] = 1000.0;
    const std::vector<double> out = Measure(wide, falling, CAutoMarkQueue(50, -1000.0f), 10, 40);
    std::vector<double> expected(49, 0.0);
    expected[2] = static_cast<double>(10.0f / RATE);
    expected[3] = expected[4] = -1.0;
    expected[31] = 39.0;
    expected[41] = 10.0;
    EXPECT_EQ(out, expected);

    // A flat derivative before the peak (maximum and minimum on the same index):
    // returned after the derivative search with the same few slots.
    std::vector<double> flat = Measure(Settings(1, 2), d, CAutoMarkQueue(100, 0.0f));
    EXPECT_EQ(flat[32], 40.0);
    EXPECT_EQ(flat[37], 0.0);
    EXPECT_EQ(flat[12], 0.0);
    EXPECT_EQ(flat[42], 0.0);
}

// Inputs that used to read outside the queues: each gives a defined result.
TEST(ActionPotentialParametersTest, ShortInputsAndSettingsOutsideTheData)
{
    const CAutoMarkQueue d = Triangle(), v = Slopes();
    const std::vector<double> zeros(49, 0.0);

    // Queues shorter than the window, a negative start, a rate that is no rate.
    EXPECT_EQ(Measure(Settings(1, 2), Triangle(60), v), zeros);
    EXPECT_EQ(Measure(Settings(1, 2), d, Slopes(60)), zeros);
    EXPECT_EQ(Measure(Settings(1, 2), d, v, -5, 100), zeros);
    EXPECT_EQ(Measure(Settings(1, 2), d, v, 0, 100, -1, 0.0f), zeros);
    EXPECT_EQ(Measure(Settings(1, 2), d, v, 0, 100, -1, std::nanf("")), zeros);

    // A peak start range that begins before the data is searched from its first
    // sample: the same result as a range that begins at 0.
    COfflineCalcData before = Settings(1, 2);
    before.m_parameters[14] = -5000.0;
    COfflineCalcData atZero = Settings(1, 2);
    atZero.m_parameters[14] = 0.0;
    EXPECT_EQ(Measure(before, d, v), Measure(atZero, d, v));

    // Settings that do not fit in an index at all.
    COfflineCalcData huge = Settings(1, 2);
    huge.m_parameters[11] = -1e300;
    huge.m_parameters[12] = 1e300;
    huge.m_parameters[16] = 1e300;
    huge.m_parameters[17] = std::nan("");
    ExpectAllFinite(Measure(huge, d, v));

    // A tangent almost parallel to the baseline meets it far outside the data: the
    // peak start is held at the last sample, the peak stop at the window's end.
    CAutoMarkQueue gentle = v;
    for (size_t i = 41; i < 80; ++i)
        gentle[i] = -1e-6f;
    const std::vector<double> far = Measure(Settings(2, 2), d, gentle);
    EXPECT_EQ(far[37], 99.0);
    EXPECT_EQ(far[42], 99.0);
    ExpectAllFinite(far);

    // The derivative never stops falling after its minimum and the data ends with
    // the window: the plateau is taken at the window's last sample, not beyond it.
    const std::vector<double> cut = Measure(Settings(1, 2), Triangle(70), Slopes(70), 0, 70);
    EXPECT_EQ(cut[43], 69.0);
    EXPECT_EQ(cut[11], static_cast<double>(Triangle(70)[69]));
}

}  // namespace ActionPotentialParametersTestFile
