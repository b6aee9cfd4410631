// The smoothed derivative every slope of the analyses comes from. Expected values are
// worked by hand from the closed form: on x[i] = i^2 the 3-sample sums are
// S(j) = 3j^2 - 6j + 5, so S(j) - S(j-3) = 18j - 45, written at j - 3 (18m + 9 at m);
// the first differences lean on the start sums 3 * x[0].
#include <gtest/gtest.h>

#include <vector>

#include "analysis/SmoothedDerivative.h"

namespace SmoothedDerivativeTestFile
{

namespace
{
CAutoMarkQueue Squares(int n)
{
    CAutoMarkQueue q;
    for (int i = 0; i < n; ++i)
        q.push_back(static_cast<float>(i * i));
    return q;
}

std::vector<float> Vec(const CAutoMarkQueue& q)
{
    return {q.begin(), q.end()};
}
} // namespace

TEST(SmoothedDerivativeTest, WritesThreeBehindAndFillsBothEnds)
{
    struct Case
    {
        const char* what;
        int n, c, b;
        std::vector<float> expected; // rate 9: factor 1
    };
    const Case cases[] = {
        // j = 5..11 write 45 .. 153 at 2 .. 8; the first three take dst[3] = 63; the pass
        // never reaches dst[n-3] = dst[9]: the last three take the last value written, 153
        // (not what the destination held there, a 0 on a block's last samples).
        {"c=3", 12, 3, 0, {63, 63, 63, 63, 81, 99, 117, 135, 153, 153, 153, 153}},
        // j = 8..19 write 99 .. 297 at 5 .. 16; dst[0..5] = dst[6] = 117, dst[14..19] = dst[14] = 261.
        {"c=6", 20, 6, 0, {117, 117, 117, 117, 117, 117, 117, 135, 153, 171, 189, 207, 225, 243, 261, 261, 261, 261, 261, 261}},
        // j = 3: (1 + 4 + 9) - 3*0 = 14 at 0; j = 4: (4 + 9 + 16) - (0 + 0 + 1) = 28 at 1;
        // then 45, 63, 81 at 2 .. 4; dst[0] = dst[1]; dst[5..7] take the last value written.
        {"c=1", 8, 1, 0, {28, 28, 45, 63, 81, 81, 81, 81}},
        // End count 2: the pass stops at j = n-3 = 9 (index 6); what follows takes 117.
        {"c=3 b=2", 12, 3, 2, {63, 63, 63, 63, 81, 99, 117, 117, 117, 117, 117, 117}},
    };
    for (const Case& t : cases)
    {
        CAutoMarkQueue out(static_cast<size_t>(t.n), -1.0f);
        SmoothedDerivativeState state;
        SmoothedDerivative(state, Squares(t.n), out, 9.0f, t.c, t.n, t.b);
        EXPECT_EQ(Vec(out), t.expected) << t.what;
    }
}

TEST(SmoothedDerivativeTest, RatesExtremesAndRefusals)
{
    // A ramp at 1000 samples per second: 3 samples * 3 / 9 * 1000 = 1000 wherever the
    // sums are real (c = 6: every value is defined by the source).
    CAutoMarkQueue ramp;
    for (int i = 0; i < 50; ++i)
        ramp.push_back(static_cast<float>(i));
    CAutoMarkQueue slope(50, 0.0f);
    SmoothedDerivativeState state;
    state.m_largest_output = -5.0;
    state.m_smallest_output = 2000.0;
    SmoothedDerivative(state, ramp, slope, 1000.0f, 6, 50, 0);
    for (float v : slope)
        EXPECT_FLOAT_EQ(v, 1000.0f);
    EXPECT_DOUBLE_EQ(state.m_last_output, 1000.0);
    // The extremes are widened from what the caller left in them.
    EXPECT_DOUBLE_EQ(state.m_largest_output, 1000.0);
    EXPECT_DOUBLE_EQ(state.m_smallest_output, 1000.0);

    // A constant gives zeros wherever it writes.
    CAutoMarkQueue flat(30, 7.5f), zero(30, 3.0f);
    SmoothedDerivative(state, flat, zero, 1000.0f, 9, 30, 0);
    for (float v : zero)
        EXPECT_EQ(v, 0.0f);

    // n = 5, or queues that do not hold exactly n samples: nothing is touched.
    CAutoMarkQueue five(5, -1.0f);
    SmoothedDerivative(state, Squares(5), five, 9.0f, 3, 5, 0);
    EXPECT_EQ(five, CAutoMarkQueue(5, -1.0f));
    CAutoMarkQueue longer(13, -1.0f);
    SmoothedDerivative(state, Squares(12), longer, 9.0f, 3, 12, 0);
    EXPECT_EQ(longer, CAutoMarkQueue(13, -1.0f));

    // c = 0: the first difference would land before dst[0]; nothing is written outside
    // the run (its last three take the last value written).
    std::vector<float> guarded(10, -1.0f);
    const CAutoMarkQueue sq = Squares(8);
    SmoothedDerivative(state, sq.data(), guarded.data() + 1, 9.0f, 0, 8, 0);
    EXPECT_EQ(guarded, (std::vector<float>{-1, 14, 28, 45, 63, 81, 81, 81, 81, -1}));

    // A start count beyond the run reads and writes nothing outside it.
    std::vector<float> wide(10, -1.0f);
    SmoothedDerivative(state, sq.data(), wide.data() + 1, 9.0f, 12, 8, 0);
    EXPECT_EQ(wide, std::vector<float>(10, -1.0f));
}

}  // namespace SmoothedDerivativeTestFile
