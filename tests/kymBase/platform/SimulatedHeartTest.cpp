// The simulated subject's heart: a resting rhythm around 72 per minute that
// drifts slowly and quickens on inspiration. Expected values are worked out
// by hand from the rhythm's parameters (mean 72, slow swing 1.5 over 60 s,
// breathing swing 2.5 at 15 breaths per minute).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/SimulatedHeart.h"

namespace SimulatedHeartTestFile
{
namespace
{
std::vector<double> BeatTimes(const CSimulatedHeart& heart, long long first, long long last)
{
    std::vector<double> times;
    for (long long k = first; k <= last; ++k)
        times.push_back(heart.BeatTime(k));
    return times;
}
} // namespace

TEST(SimulatedHeartTest, AMinuteHoldsSeventyTwoBeatsAndFifteenBreaths)
{
    const CSimulatedHeart heart;
    // Both swings have whole periods in a minute: they add no beat to it.
    EXPECT_NEAR(heart.BeatsAt(60.0), 72.0, 1e-9);
    EXPECT_NEAR(heart.BeatTime(72), 60.0, 1e-9);
    EXPECT_NEAR(heart.BeatTime(0), 0.0, 1e-12);
    EXPECT_NEAR(heart.BreathPeriod(), 4.0, 1e-12);
    EXPECT_NEAR(heart.BreathAt(0.0), 0.0, 1e-12);
    EXPECT_NEAR(heart.BreathAt(2.0), 1.0, 1e-12);
    EXPECT_NEAR(heart.BreathAt(60.0), 0.0, 1e-9);

    const std::vector<double> t = BeatTimes(heart, -3, 150);
    for (size_t i = 1; i < t.size(); ++i)
    {
        const double rr = t[i] - t[i - 1];
        // Between 60/76 and 60/68 s: never outside a resting heart.
        ASSERT_GT(rr, 60.0 / 76.0 - 1e-9) << i;
        ASSERT_LT(rr, 60.0 / 68.0 + 1e-9) << i;
        // Each beat's count is whole, and the rate over the interval is the rate of its moments.
        ASSERT_NEAR(heart.BeatsAt(t[i]), static_cast<double>(static_cast<long long>(i) - 3), 1e-9);
    }
}

TEST(SimulatedHeartTest, RRFollowsTheBreathAndDriftsSlowly)
{
    const CSimulatedHeart heart;
    const std::vector<double> t = BeatTimes(heart, 0, 144);
    // R-R intervals around the end of expiration (breath phase near 0)
    // against those around the end of inspiration (near 1): about 60/69.7 s
    // and 60/74.3 s over those stretches of the breath, 53 ms of sinus
    // arrhythmia (a little less, as each interval spans a fifth of a breath).
    double expiring = 0.0, inspiring = 0.0;
    int expiringCount = 0, inspiringCount = 0;
    for (size_t i = 1; i < t.size(); ++i)
    {
        const double middle = 0.5 * (t[i] + t[i - 1]);
        const double breath = heart.BreathAt(middle);
        if (breath < 0.15)
        {
            expiring += t[i] - t[i - 1];
            ++expiringCount;
        }
        else if (breath > 0.85)
        {
            inspiring += t[i] - t[i - 1];
            ++inspiringCount;
        }
    }
    ASSERT_GT(expiringCount, 10);
    ASSERT_GT(inspiringCount, 10);
    const double difference = expiring / expiringCount - inspiring / inspiringCount;
    EXPECT_GT(difference, 0.035);
    EXPECT_LT(difference, 0.060);

    // The slow swing over three whole breaths centred at 15 s and at 45 s
    // (the breathing adds nothing over whole breaths): 72 + or - 1.5 x
    // 60 / (2 pi 12) x (cos 54 deg - cos 126 deg) = 72 + or - 1.403.
    const auto meanRate = [&](double from, double to) {
        return 60.0 * (heart.BeatsAt(to) - heart.BeatsAt(from)) / (to - from);
    };
    EXPECT_NEAR(meanRate(9.0, 21.0), 73.403, 0.002);
    EXPECT_NEAR(meanRate(39.0, 51.0), 70.597, 0.002);
}
} // namespace SimulatedHeartTestFile
