#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "channels/UnitsConverterOximetry.h"

namespace UnitsConverterOximetryTestFile
{

namespace
{
// One 1 Hz pulse cycle sampled `perSecond` times; peaks land on samples so that
// the window's range is exactly twice the amplitude.
double Pulse(int n, int perSecond)
{
    return std::sin(2.0 * M_PI * n / perSecond);
}

float Word(int red, int infrared)
{
    return static_cast<float>((static_cast<uint32_t>(red) << 16) | static_cast<uint32_t>(infrared));
}

// Feeds `seconds` of packed red/infrared words; returns the outputs at the end of each second.
std::vector<float> RunSpo2(CKymHardwareSPO2Ch& c, int rate, int seconds, double redDC, double redAmp,
                           double irDC, double irAmp)
{
    std::vector<float> perSecond;
    for (int n = 0; n < rate * seconds; ++n)
    {
        const int red = static_cast<int>(std::lround(redDC + redAmp * Pulse(n, 20)));
        const int ir = static_cast<int>(std::lround(irDC + irAmp * Pulse(n, 20)));
        const float y = c.Convert(Word(red, ir));
        if ((n + 1) % rate == 0)
            perSecond.push_back(y);
    }
    return perSecond;
}
} // namespace

TEST(OximetryTest, Spo2WaitsOneWindowBeforeTheFirstEstimate)
{
    CKymHardwareSPO2Ch c(1.0f, 0.0f, 100.0f);
    for (int n = 1; n <= 100; ++n)
        ASSERT_EQ(c.Convert(Word(0, 100 + n % 7)), 80.0f) << n;
}

// Red and infrared with a known ratio of pulsatile to steady parts:
// R = (40 / 200) / (800 / 2000) = 0.5, SpO2 = 110 - 25 x 0.5 = 97.5 -> 97.
TEST(OximetryTest, Spo2FromKnownRatio)
{
    struct Case
    {
        const char* what;
        double redDC, redAmp, irDC, irAmp;
        float expected;
    } cases[] = {
        {"R = 0.5", 200, 20, 2000, 400, 97.0f},
        {"R = 1.1 -> 82.5", 200, 22, 2000, 200, 82.0f},
        {"R = 0 -> 110 limited", 200, 0, 2000, 400, 99.0f},
        {"R = 2 -> 60 limited", 200, 40, 2000, 200, 80.0f},
        {"no infrared pulse", 200, 20, 2000, 0, 80.0f},
    };
    for (const Case& c : cases)
    {
        CKymHardwareSPO2Ch conv(1.0f, 0.0f, 100.0f);
        const std::vector<float> out = RunSpo2(conv, 100, 6, c.redDC, c.redAmp, c.irDC, c.irAmp);
        EXPECT_EQ(out.back(), c.expected) << c.what;
    }
}

TEST(OximetryTest, Spo2ReportsOnlyAfterFourEqualEstimates)
{
    // Constant red, swinging infrared: R = 0, estimate 99 at every evaluation.
    CKymHardwareSPO2Ch c(1.0f, 0.0f, 100.0f);
    int firstChange = -1;
    for (int n = 1; n <= 100 * 6 && firstChange < 0; ++n)
    {
        const int ir = static_cast<int>(std::lround(2000 + 400 * Pulse(n, 20)));
        if (c.Convert(Word(200, ir)) == 99.0f)
            firstChange = n;
    }
    // Evaluations at samples 101, 202, 303, 404: the fourth reports.
    EXPECT_EQ(firstChange, 404);
}

TEST(OximetryTest, Spo2WithoutSignalOrWindowIsSafe)
{
    CKymHardwareSPO2Ch dark(1.0f, 0.0f, 10.0f);
    for (int n = 0; n < 100; ++n)
        EXPECT_EQ(dark.Convert(0.0f), 80.0f);
    // A rate below one sample gives no window: no division by a zero length.
    CKymHardwareSPO2Ch tiny(1.0f, 0.0f, 0.0f);
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(tiny.Convert(Word(100, 200 + n)), 80.0f);
    CKymHardwareSPO2Ch negative(1.0f, 0.0f, 100.0f);
    EXPECT_EQ(negative.Convert(-5.0f), 80.0f);
}

// Alternating red (bit 15 set) and infrared words at 200 words per second, each
// colour pulsing at 1 Hz with R = (20 / 200) / (400 / 2000) = 0.5 -> 97.
TEST(OximetryTest, Mu5Spo2FromKnownRatio)
{
    CKymHardwareMU5SPO2Ch c(1.0f, 0.0f, 200.0f);
    float y = 0;
    for (int n = 0; n < 200 * 20; ++n)
    {
        const int m = n / 2; // sample index of each colour
        const bool red = n % 2 == 0;
        const double v = red ? 200 + 20 * Pulse(m, 100) : 2000 + 400 * Pulse(m, 100);
        const uint32_t word = static_cast<uint32_t>(std::lround(v)) | (red ? 0x8000u : 0u);
        y = c.Convert(static_cast<float>(word));
    }
    EXPECT_GE(y, 96.0f);
    EXPECT_LE(y, 98.0f);
}

TEST(OximetryTest, Mu5Spo2WeakSignalFallsBackTo80)
{
    CKymHardwareMU5SPO2Ch c(1.0f, 0.0f, 100.0f);
    for (int n = 0; n < 100 * 12; ++n)
        ASSERT_EQ(c.Convert(static_cast<float>((n % 2 ? 0x8000u : 0u) | 5u)), 80.0f) << n;
    CKymHardwareMU5SPO2Ch none(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(none.Convert(123.0f), 80.0f);
}

TEST(OximetryTest, PulseSlewLimiter)
{
    CKymHardwareMu5PulseCh c(1.0f, 0.0f, 1000.0f);
    for (int n = 0; n < 1001; ++n)
        c.Convert(0.0f);
    const struct
    {
        float in, limited;
        int direction;
    } steps[] = {{500.0f, 2.5f, 500}, {500.0f, 4.9875f, 497}, {-10.0f, 4.9125625f, 0}};
    for (const auto& s : steps)
    {
        c.Convert(s.in);
        EXPECT_NEAR(c.GetLimiter().GetPrevious(), s.limited, 1e-5);
        EXPECT_EQ(c.GetLimiter().GetDirection(), s.direction);
    }
    // Small steps outside an approach pass unchanged.
    c.Convert(50.0f);
    EXPECT_EQ(c.GetLimiter().GetPrevious(), 50.0f);
}

TEST(OximetryTest, PulseStartsSettledOnTheFirstSample)
{
    // The derivative of a constant signal is zero from the first sample on.
    CKymHardwareMu5PulseCh c(1.0f, 0.0f, 1000.0f);
    EXPECT_NEAR(c.Convert(800.0f), 0.0f, 1e-3);
    EXPECT_NEAR(c.Convert(800.0f), 0.0f, 1e-3);
}

}  // namespace UnitsConverterOximetryTestFile
