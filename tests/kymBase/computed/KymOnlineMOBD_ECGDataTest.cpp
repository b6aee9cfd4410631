#include "computed/KymOnlineMOBD_ECGData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "analysis/CompChannelSettings.h"

namespace KymOnlineMOBD_ECGDataTestFile
{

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
    // A jump that stays is no artefact: its first sample is skipped, the next taken.
    const float level = detector.m_x_prev;
    UpdateBeatDetector(detector, level + 1000.0);
    EXPECT_FLOAT_EQ(detector.m_x_prev, level);
    UpdateBeatDetector(detector, level + 1001.0);
    EXPECT_FLOAT_EQ(detector.m_x_prev, level + 1001.0f);
    EXPECT_EQ(detector.m_accepted, accepted + 2);
}

// A clean ECG on a quiet baseline: 1 kHz, noise of +-1e-4 mV, a QRS every 800 ms that
// rises 1 mV in 20 ms and falls back in 20. By hand, the product of four steps of the
// QRS (0.05 mV each) gives 10000 x 0.05^4 = 0.0625 at every beat, where the baseline
// gives at most 10000 x (2e-4)^4 = 1.6e-11 plus its memory of earlier values. The
// baseline's tiny steps must not make every QRS sample count as an artefact.
TEST(KymOnlineMOBD_ECGData, HearsEveryBeatOfACleanEcg)
{
    CCompChannelSettings d;
    CKymOnlineMOBD_ECGData detector(d);
    uint32_t seed = 12345;
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 2e-4;
    };
    const int period = 800, beats = 10;
    for (int b = 0; b < beats; ++b)
    {
        double peak = 0.0;
        for (int i = 0; i < period; ++i)
        {
            const int q = i - 400; // the QRS spans samples 400 to 440 of each period
            const double qrs = q >= 0 && q <= 20 ? q * 0.05 : q > 20 && q <= 40 ? (40 - q) * 0.05 : 0.0;
            const double out = UpdateBeatDetector(detector, qrs + noise());
            if (q >= 0 && q <= 60)
                peak = std::max(peak, out);
        }
        EXPECT_GT(peak, 0.05) << "beat " << b;
    }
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

}  // namespace KymOnlineMOBD_ECGDataTestFile
