// The saline-bolus calibration's maths on a synthetic pressure-volume trace of
// twelve beats whose volumes rise beat by beat (a bolus, support/SyntheticPVLoop.h).
// Expected beats, volumes, fit and chart scale come from an independent numpy
// computation of the same rules: tests/fixtures/pvloop_calibration_oracle.py.
#include "analysis/PVLoopVolumeCalibration.h"

#include "support/SyntheticPVLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace PVLoopVolumeCalibrationTestFile
{
namespace
{
// Taken from the generator of the traces, so that the copy of one beat in the last test keeps the
// length of the beats in them.
constexpr int PERIOD = synthetic_pv::PERIOD;

void Traces(std::vector<float>& p, std::vector<float>& v)
{
    synthetic_pv::DisplayTraces(p, v);
}

// The tolerance is relative above 1 and absolute below it: a wanted 160 may be off by 0.0016, a
// wanted 0.5 by 0.00001.
void ExpectClose(const std::vector<double>& got, const std::vector<double>& want)
{
    // Ends this helper before the loop can read past the shorter list; the calling test still goes
    // on with its other checks.
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], want[k], 1e-5 * std::max(1.0, std::fabs(want[k]))) << "beat " << k;
}
} // namespace

TEST(PVLoopVolumeCalibration, BeatsVolumesAndFitAgreeWithTheIndependentComputation)
{
    struct Case
    {
        const char* name;
        float c1, c2;
        double top, bottom, alpha;
        // One entry more than the beats, since a beat runs from one boundary to the next: 11
        // boundaries give the ten EDV and ESV of the first row.
        std::vector<int32_t> bounds;
        std::vector<double> edv, esv;
        double slope, intercept, parallel, r, sse, lo, hi;
    };
    // The rows agree with volume = (bottom + (top - bottom) * signal) / alpha. The beat from 330
    // has EDV 132 on the scale 0 to 200, a signal of 0.66; in the second row that gives (-10 + 60
    // * 0.66) / 2.5 = 11.84. The upper chart limit equals the largest EDV plus a tenth of the EDV
    // spread: 160 + 0.1 * 36 = 163.6.
    const Case cases[] = {
        {"ten beats, range 0 to 200, alpha 1", 50, 1150, 200.0, 0.0, 1.0,
         {130, 230, 330, 430, 530, 630, 730, 830, 930, 1030, 1130},
         {124.000001, 127.999997, 132.000005, 136.000001, 139.999998, 144.000006, 148.000002, 151.999998, 155.999994,
          160.000002},
         {90.4333353, 93.8000023, 93.3666646, 96.7333317, 100.100005, 99.666667, 103.033328, 106.400001, 105.966663,
          109.333336},
         0.513484816603, 26.9684892422, 55.4319580611, 0.986691999453, 9.45168500014, 0.0, 163.600002527},
        {"five beats, range -10 to 50, alpha 2.5", 250, 900, 50.0, -10.0, 2.5, {330, 430, 530, 630, 730, 830},
         {11.8400006, 12.3200002, 12.7999997, 13.2800007, 13.7600002},
         {7.20399976, 7.6079998, 8.01200056, 7.96000004, 8.36399937}, 0.556666501263, 0.704268529578,
         1.58857503795, 0.958982232684, 0.0623812380948, 0.0, 13.9520001888},
    };
    std::vector<float> p, v;
    Traces(p, v);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindCalibrationBeats(p, c.c1, c.c2), c.bounds);
        CParallelVolumeFit fit;
        // Stops the whole test on failure, because the checks below would otherwise read a fit
        // that was not filled in.
        ASSERT_TRUE(CalculateParallelVolume(p, v, c.c1, c.c2, c.top, c.bottom, c.alpha, fit));
        ExpectClose(fit.edv, c.edv);
        ExpectClose(fit.esv, c.esv);
        EXPECT_NEAR(fit.slope, c.slope, 1e-7);
        EXPECT_NEAR(fit.intercept, c.intercept, 1e-5);
        // The parallel value is intercept / (1 - slope), here 26.968 / 0.4865 = 55.432. The
        // division roughly doubles an error of the intercept, hence the wider tolerance.
        EXPECT_NEAR(fit.parallel, c.parallel, 1e-4);
        EXPECT_NEAR(fit.r, c.r, 1e-7);
        EXPECT_NEAR(fit.sse, c.sse, 1e-5 * std::max(1.0, c.sse));
        EXPECT_NEAR(fit.lo, c.lo, 1e-9);
        EXPECT_NEAR(fit.hi, c.hi, 1e-5);
        EXPECT_TRUE(fit.IsFinite());
        // The regression line crosses ESV = EDV at the parallel value.
        EXPECT_NEAR(fit.slope * fit.parallel + fit.intercept, fit.parallel, 1e-6 * std::fabs(fit.parallel));
    }
}

TEST(PVLoopVolumeCalibration, CursorsThatHoldNoWholeBeatChangeNothing)
{
    std::vector<float> p, v;
    Traces(p, v);
    struct Case
    {
        const char* name;
        float c1, c2;
        size_t bounds;
        bool found;
    };
    // The result is true from two boundaries on, which is one whole beat. From 950 to the end
    // there are 1030 and 1130, so a beat is found; from 1050 only 1130 is left.
    const Case cases[] = {
        {"both cursors at sample 0 (the dialog's first load)", 0, 0, 0, false},
        {"one boundary between the cursors", 100, 200, 1, false},
        {"none between them", 131, 229, 0, false},
        {"cursor 2 before cursor 1 reads to the end", 1050, 10, 1, false},
        {"cursor 2 before cursor 1, two boundaries to the end", 950, 10, 2, true},
        {"negative cursor 1 counts as 0", -40, 240, 4, true},
        {"negative cursor 2 reads to the end", 0, -1, 13, true},
        {"positions beyond the data", 5000, 6000, 0, false},
        {"no number", std::nanf(""), std::nanf(""), 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindCalibrationBeats(p, c.c1, c.c2).size(), c.bounds);
        CParallelVolumeFit fit;
        // A marker value: if no beat is found, it must still be there after the call.
        fit.parallel = 42.0;
        EXPECT_EQ(CalculateParallelVolume(p, v, c.c1, c.c2, 200.0, 0.0, 1.0, fit), c.found);
        if (!c.found)
            EXPECT_EQ(fit.parallel, 42.0);
    }
    CParallelVolumeFit fit;
    EXPECT_FALSE(CalculateParallelVolume(p, std::vector<float>(10, 0.2f), 0, 0, 200.0, 0.0, 1.0, fit));
    EXPECT_FALSE(CalculateParallelVolume({}, {}, 0, 0, 200.0, 0.0, 1.0, fit));
}

// A true result says only that beats were found; whether the numbers can be used is told by
// IsFinite.
TEST(PVLoopVolumeCalibration, AlphaZeroOrBeatsOfOneVolumeGiveNoFiniteResult)
{
    std::vector<float> p, v;
    Traces(p, v);
    CParallelVolumeFit fit;
    ASSERT_TRUE(CalculateParallelVolume(p, v, 50, 1150, 200.0, 0.0, 0.0, fit));
    EXPECT_FALSE(fit.IsFinite());
    // Every beat alike: the EDV do not vary, so no line can be fitted; the ESV do
    // not vary either, so R is 0.
    std::vector<float> same(v.size());
    // Repeats the first PERIOD samples of the volume over the full length, while the pressure and
    // so the boundaries stay as they were.
    for (size_t i = 0; i < v.size(); ++i)
        same[i] = v[i % PERIOD];
    ASSERT_TRUE(CalculateParallelVolume(p, same, 50, 1150, 200.0, 0.0, 1.0, fit));
    EXPECT_FALSE(fit.IsFinite());
    EXPECT_EQ(fit.r, 0.0);
}
} // namespace PVLoopVolumeCalibrationTestFile
