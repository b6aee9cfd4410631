// Pressure-volume loops: the beat finder worked through by hand, and the per-beat
// parameters' points (end systole and diastole by each rule), their edge cases and
// the beats whose points fall outside the data.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "analysis/AutoMarkCalculation.h"

namespace PVLoopParametersTestFile
{

namespace
{
constexpr float RATE = 1000.0f;

std::vector<int32_t> Cycles(const std::vector<float>& signal, const std::vector<float>& reference, float t1,
                            float t2, int32_t lowest, int32_t highest)
{
    CAutoMarkIndices out{77, 88};
    EXPECT_EQ(CAutoMarkCalculation().FindPVLoopCycles(signal.data(), reference.data(), out,
                                                      static_cast<int32_t>(signal.size()), t1, t2, lowest,
                                                      highest),
              0);
    return out;
}

std::vector<double> Beat(const CAutoMarkQueue& p, const CAutoMarkQueue& v, int32_t s, int32_t e,
                         const CAutoMarkQueue& ed = {}, int32_t esMethod = 0, int32_t esOffset = 0,
                         int32_t edOffset = 0, float offset = 5.0f, float rate = RATE)
{
    return CAutoMarkCalculation().CalculatePVLoopParameters(p, v, ed, rate, s, e, offset, esOffset, esMethod,
                                                            edOffset);
}

void ExpectAllFinite(const std::vector<double>& out)
{
    for (size_t k = 0; k < out.size(); ++k)
        EXPECT_TRUE(std::isfinite(out[k])) << "slot " << k;
}

// A loop of six points whose pressure-volume ratio has equal maxima (P 3 at V 0, at 1
// and 3) and equal minima (P 1 at V 2, at 0 and 4), padded so that it can start at 4.
const CAutoMarkQueue TIES_P{9, 9, 9, 9, 1, 3, 2, 3, 1, 2, 9, 9};
const CAutoMarkQueue TIES_V{9, 9, 9, 9, 2, 0, 2, 0, 2, 1, 9, 9};
} // namespace

TEST(PVLoopCyclesTest, BoundariesWorkedByHand)
{
    // The reference rises above 1 at 3, 8 and 14 and falls to or below -1 at 5, 10 and
    // 15; each boundary is the lowest signal sample before a fall, counted from the
    // previous fall: 4 in [0, 5), 8 in [5, 10), 12 in [10, 15).
    const std::vector<float> reference{0, 0, 0, 2, 2, -2, 0, 0, 2, 0, -2, 0, 0, 0, 2, -2, 0, 0, 0, 0};
    std::vector<float> signal{9, 8, 7, 6, 5, 4, 3, 2, 1, 5, 6, 7, 0.5f, 8, 9, 9, 9, 9, 9, 9};
    struct Row
    {
        const char* what;
        float t1, t2;
        int32_t lowest, highest;
        std::vector<int32_t> expected;
    };
    const Row rows[] = {
        {"whole", -1.0f, 1.0f, 0, -1, {4, 8, 12}},
        {"thresholds in either order", 1.0f, -1.0f, 0, -1, {4, 8, 12}},
        {"strictly between the bounds", -1.0f, 1.0f, 4, 12, {8}},
        {"reference never above the upper threshold", -1.0f, 3.0f, 0, -1, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Cycles(signal, reference, row.t1, row.t2, row.lowest, row.highest), row.expected) << row.what;

    // Nothing below the signal at the previous fall (10, value 6): the fall point
    // itself is the next boundary.
    signal[12] = 8.0f;
    EXPECT_EQ(Cycles(signal, reference, -1.0f, 1.0f, 0, -1), (std::vector<int32_t>{4, 8, 10}));

    // No samples, and a reference that is not a number: an empty list, and no endless
    // search.
    EXPECT_EQ(Cycles({}, {}, -1.0f, 1.0f, 0, -1), std::vector<int32_t>{});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Cycles(std::vector<float>(8, 1.0f), std::vector<float>(8, nan), -1.0f, 1.0f, 0, -1),
              std::vector<int32_t>{});
}

TEST(PVLoopParametersTest, EndSystoleAndDiastole)
{
    // Ratio maximum first at 5 (the later tie at 7 loses), minimum first at 4.
    const std::vector<double> ratio = Beat(TIES_P, TIES_V, 4, 10);
    EXPECT_EQ(ratio[33], 4.0); // ratio maximum - 1
    EXPECT_EQ(ratio[34], 5.0); // ratio minimum + 1
    EXPECT_EQ(ratio[3], 1.0);  // ESP = P[4]
    EXPECT_EQ(ratio[37], 5.0); // first pressure maximum
    EXPECT_EQ(ratio[39], 4.0); // first volume maximum
    EXPECT_EQ(ratio[40], 5.0); // first volume minimum

    // Pressure maximum (1) with offsets: ES = 5 + 2, ED = 5 - 1.
    const std::vector<double> offsets = Beat(TIES_P, TIES_V, 4, 10, {}, 1, 2, -1);
    EXPECT_EQ(offsets[33], 7.0);
    EXPECT_EQ(offsets[34], 4.0);
    EXPECT_EQ(offsets[11], 0.0); // ESV = V[7]
    EXPECT_EQ(offsets[12], 2.0); // EDV = V[4]

    // An end-diastole reference longer than the beat: ED is its maximum, no + 1.
    CAutoMarkQueue ecg(12, 0.0f);
    ecg[8] = 1.0f;
    EXPECT_EQ(Beat(TIES_P, TIES_V, 4, 10, ecg)[34], 8.0);
    // One that ends with the beat is not used.
    CAutoMarkQueue shortEcg(10, 0.0f);
    shortEcg[8] = 1.0f;
    EXPECT_EQ(Beat(TIES_P, TIES_V, 4, 10, shortEcg)[34], 5.0);

    // A beat of 10 samples or fewer: the derivative extremes stay 0 at s, so ES by the
    // slope rules lies 3 samples before s.
    for (int32_t method : {2, 3})
    {
        const std::vector<double> out = Beat(TIES_P, TIES_V, 4, 10, {}, method);
        EXPECT_EQ(out[33], 1.0) << method;
        EXPECT_EQ(out[35], 1.0) << method;
        EXPECT_EQ(out[36], 1.0) << method;
        EXPECT_EQ(out[7], 0.0) << method;
        EXPECT_EQ(out[8], 0.0) << method;
        EXPECT_EQ(out[3], 9.0) << method; // P[1]
    }

    // A pressure without range: no ratio, both ratio indices stay at s.
    const std::vector<double> flat = Beat(CAutoMarkQueue(12, 50.0f), TIES_V, 4, 10);
    EXPECT_EQ(flat[33], 3.0);
    EXPECT_EQ(flat[34], 5.0);
}

// Beats whose points fall outside the data or whose ratios divide by zero.
TEST(PVLoopParametersTest, PointsOutsideTheDataAndZeroDenominators)
{
    // The slope rules at the start of the recording put ES 3 samples before it: it is
    // read at the first sample, and the relaxation points start with the beat.
    const std::vector<double> atStart = Beat(TIES_P, TIES_V, 0, 8, {}, 2, 0, 0, -100.0f);
    EXPECT_EQ(atStart[33], -3.0);
    EXPECT_EQ(atStart[3], 9.0);
    EXPECT_EQ(atStart[41], 8.0); // every point of the beat is above EDP - 100
    ExpectAllFinite(atStart);

    // Offsets far beyond the data read the last sample.
    const std::vector<double> far = Beat(TIES_P, TIES_V, 4, 10, {}, 0, 1000, -1000);
    EXPECT_EQ(far[33], 1004.0);
    EXPECT_EQ(far[34], -995.0);
    EXPECT_EQ(far[3], 9.0);
    EXPECT_EQ(far[11], 9.0);
    ExpectAllFinite(far);

    // EDV = V[5] = 0: no ejection fraction and no preload-adjusted power (-1, not an
    // infinity). ES = ED: no stroke volume, so no arterial elastance.
    const std::vector<double> zeroEdv = Beat(TIES_P, TIES_V, 4, 10);
    EXPECT_EQ(zeroEdv[12], 0.0);
    EXPECT_EQ(zeroEdv[15], -1.0);
    EXPECT_EQ(zeroEdv[18], -1.0);
    EXPECT_EQ(zeroEdv[13], 2.0);
    EXPECT_EQ(zeroEdv[19], 0.5); // ESP 1 / SV 2
    const std::vector<double> noStroke = Beat(TIES_P, TIES_V, 4, 10, {}, 0, 1, 0);
    EXPECT_EQ(noStroke[13], 0.0);
    EXPECT_EQ(noStroke[19], -1.0);
    ExpectAllFinite(noStroke);

    // No pressure above EDP + offset, so no points: every fit fails and says so with
    // -1, and the fit ends where it starts.
    const std::vector<double> unfitted = Beat(TIES_P, TIES_V, 4, 10, {}, 2, 0, 0, 1000.0f);
    EXPECT_EQ(unfitted[23], -1.0);
    EXPECT_EQ(unfitted[24], -1.0);
    EXPECT_EQ(unfitted[25], -1.0);
    EXPECT_EQ(unfitted[41], 4.0);
    // Tau Mirsky is -1 when the pressure never falls to half of ESP.
    EXPECT_EQ(Beat(CAutoMarkQueue(12, 50.0f), TIES_V, 4, 10)[26], -1.0);

    // Queues shorter than the beat, an empty or reversed beat, a negative start, a
    // rate that is no rate: 43 zeros.
    const std::vector<double> zeros(43, 0.0);
    EXPECT_EQ(Beat(TIES_P, CAutoMarkQueue(8, 1.0f), 4, 10), zeros);
    EXPECT_EQ(Beat(TIES_P, TIES_V, 6, 6), zeros);
    EXPECT_EQ(Beat(TIES_P, TIES_V, -2, 6), zeros);
    EXPECT_EQ(Beat(TIES_P, TIES_V, 4, 10, {}, 0, 0, 0, 5.0f, 0.0f), zeros);
}

}  // namespace PVLoopParametersTestFile
