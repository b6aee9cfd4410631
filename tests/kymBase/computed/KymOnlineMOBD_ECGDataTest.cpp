#include "computed/KymOnlineMOBD_ECGData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/CompChannelSettings.h"

TEST(KymOnlineMOBD_ECGData, JumpLimitGrowsThenSlides)
{
    CCompChannelSettings d;
    CKymOnlineMOBD_ECGData detector(d);
    // 1, 2, ..., 6: every step 1 (the first from 0), the limit the sum of the steps.
    for (int i = 1; i <= 6; ++i)
    {
        UpdateBeatDetector(detector, i);
        EXPECT_FLOAT_EQ(detector.m_jump_limit, static_cast<float>(i)) << i;
        EXPECT_EQ(detector.m_accepted, i);
    }
    // Up to 100 unit steps: limit 100. Then steps of 2: the limit drops the oldest of
    // the four latest steps and adds the newest, ending at the sum of the first 96
    // steps plus the latest four: 96 + 4 x 2 = 104.
    double x = 6;
    for (int i = 7; i <= 100; ++i)
        UpdateBeatDetector(detector, ++x);
    EXPECT_FLOAT_EQ(detector.m_jump_limit, 100.0f);
    const float limits[] = {101, 102, 103, 104, 104, 104};
    for (float limit : limits)
    {
        x += 2;
        UpdateBeatDetector(detector, x);
        EXPECT_FLOAT_EQ(detector.m_jump_limit, limit);
    }
    // A step above the limit is skipped (the count stays), one equal to it is taken.
    const int32_t accepted = detector.m_accepted;
    const float before = detector.m_y1;
    EXPECT_EQ(UpdateBeatDetector(detector, x + 104.5), static_cast<double>(before));
    EXPECT_EQ(detector.m_accepted, accepted);
    EXPECT_FLOAT_EQ(detector.m_x_prev, static_cast<float>(x));
    UpdateBeatDetector(detector, x + 104.0);
    EXPECT_EQ(detector.m_accepted, accepted + 1);
}

TEST(KymOnlineMOBD_ECGData, NotANumberIsNotRejected)
{
    // Worked by hand: after 1..5 (output 10000) a NaN is taken (its comparison fails);
    // its own product uses the four unit steps before it: 10000 + 0.75 x 10000. While
    // d3 or d2 is NaN the product is 0 and only the memory term remains (x 0.75).
    CCompChannelSettings d;
    CKymOnlineMOBD_ECGData detector(d);
    for (int i = 1; i <= 5; ++i)
        UpdateBeatDetector(detector, i);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(UpdateBeatDetector(detector, nan), 17500.0);
    EXPECT_TRUE(std::isnan(detector.m_jump_limit));
    EXPECT_EQ(UpdateBeatDetector(detector, 7.0), 13125.0);
    EXPECT_EQ(UpdateBeatDetector(detector, 8.0), 9843.75);
    EXPECT_EQ(UpdateBeatDetector(detector, 9.0), 7382.8125);
    // With the limit NaN nothing is rejected any more.
    UpdateBeatDetector(detector, 1.0e9);
    EXPECT_EQ(detector.m_x_prev, 1.0e9f);
}

// A recording that starts flat (or holds four equal samples) leaves a jump limit of
// 0; the detector must go on hearing the steps that follow rather than skip them for
// good. By hand: five zeros, then 1 to 5: the four latest steps are all 1 at the
// last sample, which gives 10000 x 1 x 1 x 1 x 1 (the earlier outputs are 0).
TEST(KymOnlineMOBD_ECGData, AFlatStartDoesNotDeafenTheDetector)
{
    CCompChannelSettings d;
    for (int flat : {5, 150})
    {
        SCOPED_TRACE(flat);
        CKymOnlineMOBD_ECGData detector(d);
        double out = 0.0;
        for (int i = 0; i < flat; ++i)
            out = UpdateBeatDetector(detector, 0.0);
        EXPECT_EQ(out, 0.0);
        for (int i = 1; i <= 5; ++i)
            out = UpdateBeatDetector(detector, i);
        EXPECT_EQ(detector.m_accepted, flat + 5);
        if (flat < 100)
            EXPECT_DOUBLE_EQ(out, 10000.0);
        else
            EXPECT_GT(out, 0.0);
    }
}
