#include "computed/KymOnlineSpectralFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "SecondFunctionTestSupport.h"
#include "computed/KymOnlineGenericFn.h"

namespace KymOnlineSpectralFunctionsTestFile
{

using second_fn_test::CFrame;
using second_fn_test::Definition;

namespace
{
// sin(2 pi f1 t) + 0.5 sin(2 pi f2 t) at 100 Hz, sample i.
double TwoTones(int i, double f1, double f2)
{
    const double t = i / 100.0;
    return std::sin(2.0 * std::numbers::pi * f1 * t) + 0.5 * std::sin(2.0 * std::numbers::pi * f2 * t);
}
} // namespace

TEST(KymOnlinePower, BandPowerOfSlidingWindows)
{
    // Built by the factory as the 8-12 Hz band (sub-type 7) at 100 Hz: N = 100 points,
    // one analysis every 20 samples, the first after 120. Expected values: numpy,
    // sum over bins 8..12 of |fft(x * blackman) * 2 / N|^2 of samples 0..99, then 20..119.
    CCompChannelSettings d = Definition(12, 7, 100.0);
    int32_t code = -1;
    auto fn = BuildOnlineFunction(d, nullptr, code);
    ASSERT_EQ(code, 0);
    auto* power = dynamic_cast<CKymOnlinePower*>(fn.get());
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->GetWindowLength(), 100);
    EXPECT_EQ(power->GetLowerBin(), 8);
    EXPECT_EQ(power->GetUpperBin(), 12);
    CFrame frame;
    for (int i = 0; i < 160; ++i)
    {
        const float out = fn->Calculate(frame.Set(TwoTones(i, 10.0, 3.0)));
        if (i < 119)
            ASSERT_EQ(out, 0.0f) << i;
        else if (i < 139)
            ASSERT_NEAR(out, 0.3046000106011334, 2e-6) << i;
        else if (i < 159)
            ASSERT_NEAR(out, 0.30460000607886933, 2e-6) << i;
    }
}

TEST(KymOnlinePower, EdgesSwappedAndSingleBin)
{
    // Lower edge above the upper: swapped. Both edges at 3 Hz: bin 3 alone (numpy:
    // 0.044100001604686835 for the 3 Hz tone of amplitude 0.5 under the window).
    struct Case
    {
        double upper;
        double lower;
        int32_t lo;
        int32_t hi;
        double expected;
    };
    const Case cases[] = {{8.0, 12.0, 8, 12, 0.3046000106011334}, {3.0, 3.0, 3, 3, 0.044100001604686835}};
    for (const Case& c : cases)
    {
        CCompChannelSettings d = Definition(12, 7, 100.0, {c.upper, c.lower, 1.0});
        CKymOnlinePower fn(d);
        EXPECT_EQ(fn.GetLowerBin(), c.lo);
        EXPECT_EQ(fn.GetUpperBin(), c.hi);
        CFrame frame;
        float out = 0.0f;
        for (int i = 0; i < 120; ++i)
            out = fn.Calculate(frame.Set(TwoTones(i, 10.0, 3.0)));
        EXPECT_NEAR(out, c.expected, 2e-6);
    }
}

TEST(KymOnlinePower, UnusableWindowsGiveZeros)
{
    // A rate of 0, a window the transform cannot take (37 points: an odd factor
    // above 23), a band beyond the last bin: zeros or the last bins, no read outside.
    for (double rate : {0.0, 37.0, -5.0, std::numeric_limits<double>::quiet_NaN()})
    {
        CCompChannelSettings d = Definition(12, 7, rate, {12.0, 8.0, 1.0});
        CKymOnlinePower fn(d);
        EXPECT_FALSE(fn.IsActive()) << rate;
        CFrame frame;
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(fn.Calculate(frame.Set(1.0)), 0.0f);
    }
    CCompChannelSettings d = Definition(12, 15, 20.0, {100.0, 30.0, 1.0}); // band above 10 Hz at 20 Hz
    CKymOnlinePower fn(d);
    CFrame frame;
    float out = 0.0f;
    for (int i = 0; i < 100; ++i)
        out = fn.Calculate(frame.Set(TwoTones(i, 10.0, 3.0)));
    EXPECT_TRUE(std::isfinite(out));
}

TEST(KymOnlinePowerRatio, BandsOverBands)
{
    // 100 Hz, one-second windows, 10 Hz (alpha) and 5 Hz (theta, amplitude 0.5).
    // numpy on samples 0..99: alpha/theta 4.02123428502407, (alpha+beta)/(theta+delta)
    // 4.042468525473044.
    struct Case
    {
        double numerator;
        double denominator;
        double expected;
    };
    const Case cases[] = {{1, 4, 4.02123428502407}, {3, 12, 4.042468525473044}, {1, 0, 0.0}, {17, 20, 4.02123428502407}};
    for (const Case& c : cases)
    {
        CCompChannelSettings d = Definition(12, 16, 100.0, {c.numerator, c.denominator});
        int32_t code = -1;
        auto fn = BuildOnlineFunction(d, nullptr, code);
        ASSERT_NE(dynamic_cast<CKymOnlinePowerRatio*>(fn.get()), nullptr);
        EXPECT_EQ(d.GetParameter(3), 51.0);
        CFrame frame;
        float out = 0.0f;
        for (int i = 0; i < 120; ++i)
        {
            out = fn->Calculate(frame.Set(TwoTones(i, 10.0, 5.0)));
            if (i < 119)
                ASSERT_EQ(out, 0.0f);
        }
        EXPECT_NEAR(out, c.expected, 1e-5 * (1.0 + c.expected)) << c.numerator << "/" << c.denominator;
    }
    // A window too short for the upper bands reads only the bins it has.
    CCompChannelSettings d = Definition(12, 16, 20.0, {2.0, 1.0});
    CKymOnlinePowerRatio fn(d);
    float out = 0.0f;
    for (int i = 0; i < 100; ++i)
        out = fn.CalculateValue(static_cast<float>(TwoTones(i, 10.0, 5.0)));
    EXPECT_TRUE(std::isfinite(out));
}

}  // namespace KymOnlineSpectralFunctionsTestFile
