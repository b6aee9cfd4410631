#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "analysis/KymFFT.h"
#include "analysis/SmoothQueueMovingAverage.h"
#include "analysis/CompChannelSettings.h"
#include "foundation/ResultCodes.h"
#include "kymBase/analysis/SignalReferences.h"

namespace KymFFTSpectralTestFile
{

namespace
{
CCompChannelSettings Settings(double rate, int sub, double p1, double p2, double p3,
                              std::vector<double> extra = {})
{
    CCompChannelSettings s;
    s.m_samplingRate = rate;
    s.m_functionOption = sub;
    s.m_parameters[0] = p1;
    s.m_parameters[1] = p2;
    s.m_parameters[2] = p3;
    s.m_extraParameters = std::move(extra);
    return s;
}

// The reference script's signal at 1000 Hz: 50, 120 and 7 Hz under a rising amplitude.
CSampleStore TestSignal(int count)
{
    CSampleStore x(static_cast<size_t>(count), 0.0f);
    for (int i = 0; i < count; ++i)
        x[i] = static_cast<float>((std::sin(2.0 * M_PI * 50 * i / 1000.0) +
                                   0.5 * std::sin(2.0 * M_PI * 120 * i / 1000.0 + 0.3) +
                                   0.2 * std::sin(2.0 * M_PI * 7 * i / 1000.0)) *
                                  (1.0 + 0.5 * i / 3000));
    return x;
}

// Every window's value held for one hop from the window's start, the last one to the end.
void ExpectHeldValues(const CSampleStore& out, const std::vector<double>& perWindow, int hop, double tolerance,
                      const std::string& what)
{
    ASSERT_FALSE(perWindow.empty()) << what;
    for (size_t i = 0; i < out.size(); ++i)
    {
        const size_t k = std::min(i / static_cast<size_t>(hop), perWindow.size() - 1);
        const double expected = perWindow[k];
        ASSERT_NEAR(out[i], expected, tolerance * std::max(1.0, std::fabs(expected))) << what << " sample " << i;
    }
}
} // namespace

// Mean, median and peak frequency, total and mean power and the default band ratio of
// windows of 256 samples (hop 51) against numpy on the same windows.
TEST(KymFFTSpectralTest, SpectralParameterMatchesNumpy)
{
    const CSignalReferences& refs = CSignalReferences::Get();
    const CSampleStore source = TestSignal(3000);
    for (int sub = 5; sub <= 10; ++sub)
    {
        CCompChannelSettings s = Settings(1000.0, sub, 256.0, 0.0, 0.0);
        CSampleStore out(3000, -7.0f);
        CKymFFT fft;
        ASSERT_EQ(fft.CalculateSpectralParameter(source, out, 3000, s), vgf::RESULT_OK);
        const std::vector<double>& expected = refs["spectral.256." + std::to_string(sub)];
        ASSERT_EQ(expected.size(), 53u); // (3000 - 256) / 51 windows
        ExpectHeldValues(out, expected, 51, 2e-5, "sub-type " + std::to_string(sub));
        if (sub == 10)
            EXPECT_EQ(s.m_extraParameters, (std::vector<double>{10.0, 250.0, 250.0, 500.0}));
        else
            EXPECT_TRUE(s.m_extraParameters.empty());
    }
    // A sub-type without a measure gives 0 everywhere.
    CCompChannelSettings other = Settings(1000.0, 4, 256.0, 0.0, 0.0);
    CSampleStore out(3000, -7.0f);
    CKymFFT fft;
    ASSERT_EQ(fft.CalculateSpectralParameter(source, out, 3000, other), vgf::RESULT_OK);
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
}

TEST(KymFFTSpectralTest, BandPowerAndBandRatioMatchNumpy)
{
    const CSignalReferences& refs = CSignalReferences::Get();
    const CSampleStore source = TestSignal(3000);
    CKymFFT fft;
    // Windows of 200 (a full transform), and of 256 (transformed at half length as real
    // input) with a band past half the rate, whose upper bins are the mirror image of
    // the lower ones, as numpy's full transform has them.
    struct Case { double high, low, window; const char* key; int hop; } cases[] = {
        {130.0, 40.0, 200.0, "bandpower.200.40.130", 40}, {700.0, 100.0, 256.0, "bandpower.256.100.700", 51}};
    for (const Case& c : cases)
    {
        CSampleStore power(3000, -7.0f);
        ASSERT_EQ(fft.CalculateBandPower(source, power, 3000, Settings(1000.0, 0, c.high, c.low, c.window)),
                  vgf::RESULT_OK);
        ExpectHeldValues(power, refs[c.key], c.hop, 1e-6, c.key);
    }
    CSampleStore ratio(3000, -7.0f);
    const CCompChannelSettings bands = Settings(1000.0, 0, 2.0, 1.0, 250.0, {40.0, 60.0, 110.0, 130.0, 0.0, 30.0});
    ASSERT_EQ(fft.CalculateBandRatio(source, ratio, 3000, bands), vgf::RESULT_OK);
    ExpectHeldValues(ratio, refs["bandratio.250"], 50, 1e-6, "band ratio");
}

// 10 000 samples at 1000 Hz with windows of 256 ms: 191 windows of hop 51 set outputs
// 0 to 9740, and the rest hold the last value.
TEST(KymFFTSpectralTest, WindowsAndHeldValues)
{
    CSampleStore source(10000, 0.0f);
    for (int i = 0; i < 10000; ++i)
        source[i] = static_cast<float>((1.0 + i / 1000.0) * std::sin(0.3 * i));
    CSampleStore out(10000, -1.0f);
    CCompChannelSettings s = Settings(1000.0, 8, 256.0, 0.0, 0.0);
    CKymFFT fft;
    ASSERT_EQ(fft.CalculateSpectralParameter(source, out, 10000, s), vgf::RESULT_OK);
    for (int k = 0; k < 191; ++k)
    {
        for (int t = 1; t < 51; ++t)
            ASSERT_EQ(out[51 * k + t], out[51 * k]) << k;
        if (k > 0)
            ASSERT_NE(out[51 * k], out[51 * k - 1]) << k; // the amplitude grows window by window
    }
    for (int i = 9741; i < 10000; ++i)
        ASSERT_EQ(out[i], out[9740]) << i;
}

// A sinusoid at bin k: peak k df, mean close to k df, median (k + 1) df.
TEST(KymFFTSpectralTest, PureSinusoid)
{
    const int k = 20;
    const double df = 1000.0 / 256.0;
    CSampleStore source(4000, 0.0f);
    for (int i = 0; i < 4000; ++i)
        source[i] = static_cast<float>(std::sin(2.0 * M_PI * k * df * i / 1000.0));
    struct Case { int sub; double expected; double tolerance; } cases[] = {
        {7, k * df, 1e-5}, {5, k * df, 0.01 * df}, {6, (k + 1) * df, 1e-5}};
    for (const Case& c : cases)
    {
        CSampleStore out(4000, 0.0f);
        CCompChannelSettings s = Settings(1000.0, c.sub, 256.0, 0.0, 0.0);
        CKymFFT fft;
        ASSERT_EQ(fft.CalculateSpectralParameter(source, out, 4000, s), vgf::RESULT_OK);
        for (size_t i = 0; i < out.size(); i += 97)
            ASSERT_NEAR(out[i], c.expected, c.tolerance) << c.sub << " " << i;
    }
}

// param2 = 1 leaves the output as it is; 5 smooths it with five samples.
TEST(KymFFTSpectralTest, OutputSmoothing)
{
    const CSampleStore source = TestSignal(3000);
    CKymFFT fft;
    CSampleStore plain(3000, 0.0f), once(3000, 0.0f), smoothed(3000, 0.0f);
    CCompChannelSettings none = Settings(1000.0, 8, 256.0, 0.0, 0.0);
    CCompChannelSettings one = Settings(1000.0, 8, 256.0, 1.0, 0.0);
    CCompChannelSettings five = Settings(1000.0, 8, 256.0, 5.0, 0.0);
    ASSERT_EQ(fft.CalculateSpectralParameter(source, plain, 3000, none), vgf::RESULT_OK);
    ASSERT_EQ(fft.CalculateSpectralParameter(source, once, 3000, one), vgf::RESULT_OK);
    ASSERT_EQ(fft.CalculateSpectralParameter(source, smoothed, 3000, five), vgf::RESULT_OK);
    EXPECT_EQ(once, plain);
    for (int i = 0; i < 3000; ++i)
    {
        const int first = std::clamp(i - 2, 0, 3000 - 5);
        double sum = 0.0;
        for (int j = first; j < first + 5; ++j)
            sum += plain[j];
        ASSERT_NEAR(smoothed[i], sum / 5.0, 1e-6 * std::fabs(sum)) << i;
    }
}

// Short blocks, small windows, refused lengths and records out of range: nothing is
// read or written out of range, and a refusal changes nothing.
TEST(KymFFTSpectralTest, EdgesAndBadSettings)
{
    const CSampleStore source = TestSignal(3000);
    CKymFFT fft;
    const float untouched = -7.0f;
    auto fresh = [&] { return CSampleStore(3000, untouched); };
    auto all = [](const CSampleStore& s, float v) {
        for (float x : s)
            if (x != v)
                return false;
        return true;
    };
    // A window below 8 samples leaves the output alone.
    CSampleStore out = fresh();
    CCompChannelSettings small = Settings(1000.0, 8, 7.9, 0.0, 0.0);
    EXPECT_EQ(fft.CalculateSpectralParameter(source, out, 3000, small), vgf::RESULT_OK);
    EXPECT_TRUE(all(out, untouched));
    EXPECT_EQ(fft.CalculateBandPower(source, out, 3000, Settings(1000.0, 0, 100.0, 10.0, 5.0)), vgf::RESULT_OK);
    EXPECT_TRUE(all(out, untouched));
    // A block shorter than one window and one hop: zeros up to count, nothing beyond.
    out = fresh();
    CCompChannelSettings wide = Settings(1000.0, 8, 256.0, 0.0, 0.0);
    EXPECT_EQ(fft.CalculateSpectralParameter(source, out, 300, wide), vgf::RESULT_OK);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(out[i], i < 300 ? 0.0f : untouched) << i;
    // A count beyond the stores is limited to them.
    CSampleStore shortOut(100, untouched);
    EXPECT_EQ(fft.CalculateSpectralParameter(source, shortOut, 5000, wide), vgf::RESULT_OK);
    EXPECT_TRUE(all(shortOut, 0.0f));
    // A window length the transform refuses (331 is prime): a code, nothing written.
    out = fresh();
    EXPECT_EQ(fft.CalculateBandPower(source, out, 3000, Settings(1000.0, 0, 100.0, 10.0, 331.0)),
              vgf::ERR_INVALID_POINT_COUNT);
    EXPECT_TRUE(all(out, untouched));
    // No sampling rate.
    CCompChannelSettings noRate = Settings(0.0, 8, 256.0, 0.0, 0.0);
    EXPECT_EQ(fft.CalculateSpectralParameter(source, out, 3000, noRate), vgf::ERR_NO_SAMPLING_RATE);
    EXPECT_EQ(fft.CalculateBandPower(source, out, 3000, Settings(-5.0, 0, 100.0, 10.0, 256.0)),
              vgf::ERR_NO_SAMPLING_RATE);
    EXPECT_TRUE(all(out, untouched));
    // Numbers that are not numbers.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CCompChannelSettings nanWindow = Settings(1000.0, 8, nan, 0.0, 0.0);
    EXPECT_EQ(fft.CalculateSpectralParameter(source, out, 3000, nanWindow), vgf::RESULT_OK);
    EXPECT_EQ(fft.CalculateBandRatio(source, out, 3000, Settings(1000.0, 0, nan, 1.0, 256.0, {1, 2, 3, 4})),
              vgf::RESULT_OK);
    EXPECT_TRUE(all(out, untouched));
    // Band ratio: no bands, or fewer edges than the bands need.
    EXPECT_EQ(fft.CalculateBandRatio(source, out, 3000, Settings(1000.0, 0, 0.0, 1.0, 256.0, {1, 2, 3, 4})),
              vgf::RESULT_OK);
    EXPECT_EQ(fft.CalculateBandRatio(source, out, 3000, Settings(1000.0, 0, 2.0, 1.0, 256.0, {1, 2, 3, 4, 5})),
              vgf::RESULT_OK);
    EXPECT_TRUE(all(out, untouched));
    // Band edges far beyond the spectrum stay inside it.
    EXPECT_EQ(fft.CalculateBandPower(source, out, 3000, Settings(1000.0, 0, 1e12, -1e12, 256.0)), vgf::RESULT_OK);
    EXPECT_EQ(fft.CalculateBandRatio(source, out, 3000, Settings(1000.0, 0, 1.0, 1.0, 256.0, {0, 1e9, -1e9, 1e12})),
              vgf::RESULT_OK);
    EXPECT_TRUE(std::isfinite(out[0]));
}

// Band-ratio edges above half the rate are limited to bin b/2: the same value as with
// the edges at exactly half the rate.
TEST(KymFFTSpectralTest, BandRatioEdgesLimitedToHalfTheRate)
{
    const CSampleStore source = TestSignal(3000);
    CKymFFT fft;
    CSampleStore limited(3000, 0.0f), exact(3000, 0.0f);
    CCompChannelSettings beyond = Settings(1000.0, 10, 256.0, 0.0, 0.0, {100.0, 4000.0, 20.0, 90.0});
    CCompChannelSettings half = Settings(1000.0, 10, 256.0, 0.0, 0.0, {100.0, 500.0, 20.0, 90.0});
    ASSERT_EQ(fft.CalculateSpectralParameter(source, limited, 3000, beyond), vgf::RESULT_OK);
    ASSERT_EQ(fft.CalculateSpectralParameter(source, exact, 3000, half), vgf::RESULT_OK);
    EXPECT_EQ(limited, exact);
    EXPECT_GT(exact[0], 0.0f);
}

TEST(KymFFTSpectralTest, SmoothQueueMovingAverage)
{
    struct Case
    {
        std::vector<float> in;
        int a;
        std::vector<float> expected;
    } cases[] = {
        {{1, 2, 3, 4, 5, 6}, 0, {1, 2, 3, 4, 5, 6}},
        {{1, 2, 3, 4, 5, 6}, -3, {1, 2, 3, 4, 5, 6}},
        {{1, 2, 3, 4, 5, 6}, 1, {1, 2, 3, 4, 5, 6}},
        // Centred on each sample; the first a/2 the mean of the first a, the last the mean of the last a.
        {{1, 2, 3, 4, 5, 6, 10}, 3, {2, 2, 3, 4, 5, 7, 7}},
        {{0, 4, 8, 12, 16}, 4, {6, 6, 6, 10, 10}},
        // Fewer samples than the window: the overall mean.
        {{2, 4}, 5, {3, 3}},
        {{}, 3, {}},
    };
    for (const Case& c : cases)
    {
        CSampleStore s(c.in.begin(), c.in.end());
        SmoothQueueMovingAverage(s, c.a);
        ASSERT_EQ(s.size(), c.expected.size()) << c.a;
        for (size_t i = 0; i < s.size(); ++i)
            EXPECT_FLOAT_EQ(s[i], c.expected[i]) << c.a << " " << i;
    }
}

}  // namespace KymFFTSpectralTestFile
