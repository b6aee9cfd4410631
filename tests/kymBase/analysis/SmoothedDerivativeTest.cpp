// The smoothed first derivative the averaged cycles take their slopes from.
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
} // namespace

TEST(SmoothedDerivativeTest, SumsThreeApartWithEdges)
{
    // On i^2 at rate 9 (factor 1), the 3-sample sums S(i) = x[i-2] + x[i-1] + x[i] with
    // x[-1] = x[-2] = 0 are 0, 1, 5, 14, 29, 50, 77, 110, 149, 194; out[j] = S(j + 3) - S(j)
    // for j = 0 .. 6: 14, 28, 45, 63, 81, 99, 117. Edge 2: out[0], out[1] take out[2];
    // the last outputs (7 .. 9, which have no sums of their own) take out[6].
    const CAutoMarkQueue in = Squares(10);
    CAutoMarkQueue out(10, -1.0f);
    SmoothedDerivativeState state;
    SmoothedDerivative(state, in, out, 9.0f, 2, 10, 0);
    EXPECT_EQ(std::vector<float>(out.begin(), out.end()),
              (std::vector<float>{45, 45, 45, 63, 81, 99, 117, 117, 117, 117}));
    EXPECT_EQ(state.m_last_output, 117.0);
    EXPECT_EQ(state.m_largest_output, 117.0);

    // Edge 0 keeps every computed output; the factor is rate / 9 per second.
    CAutoMarkQueue plain(10, -1.0f);
    SmoothedDerivative(state, in, plain, 18.0f, 0, 10, 0);
    EXPECT_EQ(std::vector<float>(plain.begin(), plain.end()),
              (std::vector<float>{28, 56, 90, 126, 162, 198, 234, 234, 234, 234}));

    // Fewer than 6 samples (or queues shorter than asked): nothing is written.
    CAutoMarkQueue untouched(5, -1.0f);
    SmoothedDerivative(state, Squares(5), untouched, 9.0f, 2, 5, 0);
    EXPECT_EQ(untouched, CAutoMarkQueue(5, -1.0f));
    CAutoMarkQueue shortOut(4, -1.0f);
    SmoothedDerivative(state, in, shortOut, 9.0f, 2, 10, 0);
    EXPECT_EQ(shortOut, CAutoMarkQueue(4, -1.0f));

    // Edges wider than the run overlap: the run is filled with one of its computed
    // outputs (14, 28, 45, 63) and nothing outside it is written.
    CAutoMarkQueue wide(8, -1.0f);
    SmoothedDerivative(state, Squares(7), wide, 9.0f, 50, 7, 0);
    for (size_t i = 1; i < 7; ++i)
        EXPECT_EQ(wide[i], wide[0]);
    EXPECT_TRUE(wide[0] == 14.0f || wide[0] == 28.0f || wide[0] == 45.0f || wide[0] == 63.0f) << wide[0];
    EXPECT_EQ(wide[7], -1.0f);
}

}  // namespace SmoothedDerivativeTestFile
