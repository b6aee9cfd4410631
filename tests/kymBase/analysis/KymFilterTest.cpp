#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/KymFilter.h"
#include "kymBase/channels/SineAmplitude.h"
#include "computed/CompChannelSettings.h"

namespace
{
CCompChannelSettings SavGol(double degree, double window, double selector)
{
    CCompChannelSettings s;
    s.m_parameters[0] = degree;
    s.m_parameters[1] = 0.0;
    s.m_parameters[2] = window;
    s.m_parameters[3] = selector;
    s.m_filterKind = CCompChannelSettings::FILTER_SAVITZKY_GOLAY;
    return s;
}

double SinePeak(CKymFilter& f, double cyclesPerSample, int settle, int measure)
{
    return SineAmplitude([&f](double x) { return f.FilterSample(x); }, cyclesPerSample, settle, measure);
}
} // namespace

TEST(CompChannelSettingsTest, Defaults)
{
    const CCompChannelSettings s;
    EXPECT_EQ(s.m_functionType, 0);
    EXPECT_EQ(s.m_functionOption, 0);
    EXPECT_EQ(s.m_samplingRate, 100.0);
    EXPECT_EQ(s.m_filterKind, 0);
    EXPECT_EQ(s.m_channelName, wxS("Raw"));
    EXPECT_EQ(s.m_expression, wxS("A"));
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(s.GetParameter(n), 0.0);
    EXPECT_EQ(s.GetParameter(0), 0.0);
    EXPECT_EQ(s.GetParameter(5), 0.0);
}

TEST(KymFilterTest, EmptyFilterFiltersNothing)
{
    CKymFilter f;
    EXPECT_FALSE(f.IsDesigned());
    EXPECT_EQ(f.FilterSample(2.5), 2.5);
    EXPECT_EQ(f.FilterSampleHighPass(2.5), 0.0);
    CCompChannelSettings other;
    other.m_filterKind = 3; // not designable here
    EXPECT_FALSE(CKymFilter(other).IsDesigned());
}

// Known quadratic Savitzky-Golay weights for 7 points: smoothing (-2, 3, 6, 7, 6, 3, -2) / 21,
// first derivative (-3, -2, -1, 0, 1, 2, 3) / 28; cubic smoothing equals the quadratic one.
TEST(KymFilterTest, SavitzkyGolayCoefficients)
{
    struct Case
    {
        double degree, window, selector;
        std::vector<double> expected;
    } cases[] = {
        {2, 7, 1, {-2 / 21.0, 3 / 21.0, 6 / 21.0, 7 / 21.0, 6 / 21.0, 3 / 21.0, -2 / 21.0}},
        {3, 7, 1, {-2 / 21.0, 3 / 21.0, 6 / 21.0, 7 / 21.0, 6 / 21.0, 3 / 21.0, -2 / 21.0}},
        {2, 7, 2, {-3 / 28.0, -2 / 28.0, -1 / 28.0, 0, 1 / 28.0, 2 / 28.0, 3 / 28.0}},
        {2, 6, 2, {-3 / 28.0, -2 / 28.0, -1 / 28.0, 0, 1 / 28.0, 2 / 28.0, 3 / 28.0}}, // even -> 7
        {2, 4.9, 0, {0.2, 0.2, 0.2, 0.2, 0.2}},
        {0, 3, 1, {1 / 3.0, 1 / 3.0, 1 / 3.0}},
    };
    for (const Case& c : cases)
    {
        const CKymFilter f(SavGol(c.degree, c.window, c.selector));
        ASSERT_EQ(f.GetCoefficients().size(), c.expected.size()) << c.window;
        for (size_t k = 0; k < c.expected.size(); ++k)
            EXPECT_NEAR(f.GetCoefficients()[k], c.expected[k], 1e-12) << c.degree << " " << c.window << " " << k;
    }
}

TEST(KymFilterTest, SavitzkyGolayLargeWindowStaysAccurate)
{
    // 601 points, quadratic: smoothing weights sum to 1, derivative weights sum
    // to 0 and weigh offset j by j / sum(j^2).
    const CKymFilter smooth(SavGol(2, 601, 1));
    double sum = 0.0;
    for (double c : smooth.GetCoefficients())
        sum += c;
    EXPECT_NEAR(sum, 1.0, 1e-9);
    const CKymFilter deriv(SavGol(2, 601, 2));
    double sumSquares = 0.0;
    for (int j = -300; j <= 300; ++j)
        sumSquares += double(j) * j;
    EXPECT_NEAR(deriv.GetCoefficients()[600], 300.0 / sumSquares, 1e-12);
    EXPECT_NEAR(deriv.GetCoefficients()[300], 0.0, 1e-12);
}

TEST(KymFilterTest, SavitzkyGolayBadArguments)
{
    struct Case
    {
        double degree, window, selector;
        size_t size; // zeros
    } cases[] = {
        {7, 9, 1, 9},    // degree above 6
        {2, 1, 1, 1},    // degree not below the window
        {2, 9, 4, 9},    // derivative order 3 of a quadratic
        {2, 9, -1, 9},   // negative selector
        {-1, 9, 1, 9},   // negative degree
        {2, -5, 1, 0},   // negative window: nothing to size
        {2, std::numeric_limits<double>::quiet_NaN(), 1, 0},
        {2, 1e12, 1, 0}, // absurd window from a file: no huge allocation
    };
    for (const Case& c : cases)
    {
        const CKymFilter f(SavGol(c.degree, c.window, c.selector));
        ASSERT_EQ(f.GetCoefficients().size(), c.size) << c.degree << " " << c.window << " " << c.selector;
        for (double v : f.GetCoefficients())
            EXPECT_EQ(v, 0.0);
    }
}

TEST(KymFilterTest, DesignFirLowPass)
{
    CKymFilter f;
    ASSERT_TRUE(f.DesignFIR(1000.0f, 0.0f, 100.0f, 50, 0));
    EXPECT_EQ(f.GetTapCount(), 51);
    EXPECT_DOUBLE_EQ(f.GetLowCutoff(), 0.0);
    EXPECT_DOUBLE_EQ(f.GetHighCutoff(), 0.2);
    // DC gain 1 once the line has filled.
    double y = 0;
    for (int n = 0; n < 51; ++n)
        y = f.FilterSample(3.0);
    EXPECT_NEAR(y, 3.0, 1e-12);
    // Passband passes, stop band (well above 100 Hz) is attenuated.
    CKymFilter pass;
    pass.DesignFIR(1000.0f, 0.0f, 100.0f, 51, 0);
    EXPECT_NEAR(SinePeak(pass, 0.02, 200, 1000), 1.0, 0.02);
    CKymFilter stop;
    stop.DesignFIR(1000.0f, 0.0f, 100.0f, 51, 0);
    EXPECT_LT(SinePeak(stop, 0.3, 200, 1000), 0.01);
}

TEST(KymFilterTest, HighPassComplement)
{
    CKymFilter f;
    ASSERT_TRUE(f.DesignFIR(1000.0f, 10.0f, 500.0f, 201, 0));
    for (int n = 1; n <= 201; ++n)
        ASSERT_EQ(f.FilterSampleHighPass(7.0), 0.0) << n;
    EXPECT_NEAR(f.FilterSampleHighPass(7.0), 0.0, 1e-12);
    // A sine well above the cut-off comes through, delayed by half the line.
    f.ClearHistory();
    auto highPass = [&f](double x) { return f.FilterSampleHighPass(x); };
    EXPECT_NEAR(SineAmplitude(highPass, 0.1, 400, 2000), 1.0, 0.01);
    // And a sine well below it is removed.
    f.ClearHistory();
    EXPECT_LT(SineAmplitude(highPass, 0.001, 400, 4000), 0.01);
}

TEST(KymFilterTest, DesignFirRejectsUnavailableRequests)
{
    CKymFilter f;
    EXPECT_FALSE(f.DesignFIR(1000.0f, 0.0f, 100.0f, 51, 1)); // other types come later
    EXPECT_FALSE(f.IsDesigned());
    EXPECT_FALSE(f.DesignFIR(0.0f, 0.0f, 100.0f, 51, 0));
    EXPECT_FALSE(f.DesignFIR(1000.0f, 0.0f, 100.0f, -3, 0));
    EXPECT_FALSE(f.DesignFIR(1000.0f, 0.0f, 100.0f, CKymFilter::MAX_FIR_TAPS + 2, 0));
    EXPECT_EQ(f.FilterSample(4.0), 4.0);
}
