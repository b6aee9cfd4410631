#include <gtest/gtest.h>

#include <cmath>

#include "analysis/ErfApprox.h"

namespace ErfApproxTestFile
{

// Within the approximation's stated error (1.5e-7) of the C library's erf, odd, 0 at 0,
// and +-1 far out.
TEST(ErfApproxTest, FollowsTheErrorFunction)
{
    for (double x = -6.0; x <= 6.0; x += 0.01)
        ASSERT_NEAR(ErfApprox(x), std::erf(x), 1.5e-7) << x;
    for (double x : {0.1, 0.5, 1.0, 2.0, 3.7})
        EXPECT_EQ(ErfApprox(-x), -ErfApprox(x)) << x;
    EXPECT_EQ(ErfApprox(0.0), 0.0);
    EXPECT_EQ(ErfApprox(50.0), 1.0);
    EXPECT_EQ(ErfApprox(-50.0), -1.0);
    EXPECT_TRUE(std::isnan(ErfApprox(std::nan(""))));
}

}  // namespace ErfApproxTestFile
