#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/KymPeakParameters.h"
#include "foundation/ResultCodes.h"
#include "kymBase/analysis/WaveformReference.h"

namespace KymPeakParametersTestFile
{

namespace
{
// 0, 1, ..., 10, 9, ..., 0 (21 samples), shifted by `offset` samples of `before`.
CSampleStore Triangle(float sign = 1.0f, int offset = 0, float before = 0.0f)
{
    CSampleStore x(static_cast<size_t>(offset), before);
    for (int i = 0; i <= 20; ++i)
        x.push_back(sign * static_cast<float>(i <= 10 ? i : 20 - i));
    return x;
}

// Parameter vector: polarity, baseline seconds, then the top, mid and low level in %.
std::vector<double> Params(double polarity, double baselineSeconds, double top, double mid, double low)
{
    return {0, 0, 0, 0, polarity, baselineSeconds, top, mid, low};
}

using Crossings = std::array<int32_t, 6>;
} // namespace

// The triangle of the worked example, upward and (negated) downward, also placed after
// other samples, and with a level that a sample equals.
TEST(KymPeakParametersTest, TriangleCrossingsWidthsSlopesAndLatency)
{
    struct Case
    {
        const char* name;
        CSampleStore x;
        int32_t start;
        std::vector<double> params;
        Crossings crossings;
        int32_t rise, fall, top, mid, low;
        double leading, trailing, midAmplitude;
        int32_t latency;
    } cases[] = {
        {"upward", Triangle(), 0, Params(0, 0, 85, 45, 15), {1, 4, 8, 11, 15, 18}, 7, 7, 3, 11, 17, 1, -1, 9, 10},
        {"downward", Triangle(-1), 0, Params(1, 0, 85, 45, 15), {1, 4, 8, 11, 15, 18}, 7, 7, 3, 11, 17, -1, 1, -9, 10},
        // Start 5 after five samples of 7: the baseline is x[5] = 0 and the crossings
        // are absolute indices; the earlier samples take no part.
        {"after other samples", Triangle(1, 5, 7.0f), 5, Params(0, 0, 85, 45, 15), {6, 9, 13, 16, 20, 23},
         7, 7, 3, 11, 17, 1, -1, 9, 10},
        // Levels 8, 5 and 2 equal samples: each is reached at that sample (>=), and the
        // fall search that starts on the 8 stops at once (<=): rT = fT = 7.
        {"levels equal to samples", Triangle(), 0, Params(0, 0, 80, 50, 20), {1, 4, 7, 7, 14, 17}, 6, 10, 0, 10, 16,
         1, -0.4, 9, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CKymPeakParameters p(c.x, 21, &c.params, 1000.0, c.start);
        EXPECT_EQ(p.GetResult(), 0);
        EXPECT_EQ(p.GetBaseline(), 0.0);
        EXPECT_EQ(p.GetCrossings(), c.crossings);
        EXPECT_EQ(p.GetRiseTime(), c.rise);
        EXPECT_EQ(p.GetFallTime(), c.fall);
        EXPECT_EQ(p.GetTopWidth(), c.top);
        EXPECT_EQ(p.GetMidWidth(), c.mid);
        EXPECT_EQ(p.GetLowWidth(), c.low);
        EXPECT_FLOAT_EQ(p.GetLeadingSlope(), c.leading); // single precision
        EXPECT_FLOAT_EQ(p.GetTrailingSlope(), c.trailing);
        EXPECT_DOUBLE_EQ(p.GetMidAmplitude(), c.midAmplitude);
        EXPECT_EQ(p.GetLatency(), c.latency);
        EXPECT_EQ(p.GetStart(), c.start);
        EXPECT_EQ(p.GetCount(), 21);
    }
}

// Extremes and slopes of the upward triangle at 1000 Hz, counted by hand: the slope
// of a unit ramp is 9 / 9 x rate, first reached at stretch index 5 on the way up and
// at 15 on the way down (samples before the start count as the first one).
TEST(KymPeakParametersTest, TriangleExtremesAndSlopes)
{
    const CSampleStore x = Triangle();
    const std::vector<double> params = Params(0, 0, 85, 45, 15);
    const CKymPeakParameters p(x, 21, &params, 1000.0, 0);
    EXPECT_EQ(p.GetMaxAmplitude(), 10.0);
    EXPECT_EQ(p.GetMinAmplitude(), 0.0);
    EXPECT_EQ(p.GetIndexOfMaximum(), 10);
    EXPECT_EQ(p.GetIndexOfMinimum(), 0);
    EXPECT_DOUBLE_EQ(p.GetMaxSlope(), 1000.0);
    EXPECT_DOUBLE_EQ(p.GetMinSlope(), -1000.0);
    EXPECT_EQ(p.GetTimeOfMaxSlope(), 5);
    EXPECT_EQ(p.GetTimeOfMinSlope(), 15);
}

TEST(KymPeakParametersTest, BaselineLength)
{
    const CSampleStore x = Triangle();
    struct Case
    {
        double seconds;
        int32_t length;
        double baseline;
    } cases[] = {
        {0.0, 0, 0.0},             // the first sample
        {0.0009, 0, 0.0},          // under one sample
        {0.004, 4, 1.5},           // 0, 1, 2, 3
        {1000.0, 21, 100.0 / 21},  // more than the stretch: all of it
        {std::nan(""), 0, 0.0},    // not a number: the first sample
    };
    for (const Case& c : cases)
    {
        const std::vector<double> params = Params(0, c.seconds, 85, 45, 15);
        const CKymPeakParameters p(x, 21, &params, 1000.0, 0);
        EXPECT_EQ(p.GetBaselineLength(), c.length) << c.seconds;
        EXPECT_DOUBLE_EQ(p.GetBaseline(), c.baseline) << c.seconds;
        EXPECT_DOUBLE_EQ(p.GetMaxAmplitude(), 10.0 - c.baseline) << c.seconds;
    }
}

// Short, degenerate and out-of-range input: a clear result, nothing read outside the
// samples (the sanitizer build checks the reads).
TEST(KymPeakParametersTest, DegenerateInputReadsNothingOutside)
{
    const std::vector<double> full = Params(0, 0.002, 85, 45, 15);
    const std::vector<double> six = {0, 0, 0, 0, 0, 0};
    const std::vector<double> five = {0, 0, 0, 0, 0};
    const CSampleStore empty;
    const CSampleStore one{4.0f};
    const CSampleStore flat(50, 2.5f);
    const CSampleStore triangle = Triangle();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const CSampleStore withNaN{0.0f, 1.0f, nan, 3.0f, 2.0f, nan, 0.0f};
    const CSampleStore allNaN(8, nan);
    struct Case
    {
        const char* name;
        const CSampleStore& x;
        int32_t count;
        const std::vector<double>* params;
        int32_t start;
        int32_t result;
        int32_t measuredCount;
    } cases[] = {
        {"empty source", empty, 5, &full, 0, vgf::ERR_INSUFFICIENT_DATA, 5},
        {"count 0", triangle, 0, &full, 0, vgf::ERR_INSUFFICIENT_DATA, 0},
        {"negative count", triangle, -4, &full, 0, vgf::ERR_INSUFFICIENT_DATA, -4},
        {"no parameters", triangle, 21, nullptr, 0, vgf::ERR_ARRAY_TOO_SMALL, 21},
        {"start beyond the data", triangle, 5, &full, 21, vgf::ERR_INSUFFICIENT_DATA, 5},
        {"five parameters", triangle, 21, &five, 0, vgf::ERR_ARRAY_TOO_SMALL, 21},
        {"six parameters", triangle, 21, &six, 0, vgf::ERR_ARRAY_TOO_SMALL, 21},
        {"one sample", one, 1, &full, 0, 0, 1},
        {"count beyond the data", triangle, 1000, &full, 15, 0, 6},
        {"negative start", triangle, 30, &full, -7, 0, 21},
        {"flat", flat, 50, &full, 0, 0, 50},
        {"not-a-number samples", withNaN, 7, &full, 0, 0, 7},
        {"all not a number", allNaN, 8, &full, 0, 0, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CKymPeakParameters p(c.x, c.count, c.params, 1000.0, c.start);
        EXPECT_EQ(p.GetResult(), c.result);
        EXPECT_EQ(p.GetCount(), c.measuredCount);
        for (int32_t k : p.GetCrossings())
        {
            EXPECT_GE(k, 0);
            EXPECT_LT(k, std::max<int32_t>(static_cast<int32_t>(c.x.size()), 1));
        }
    }

    // A vector too short for the levels still leaves the baseline and extremes measured.
    const CKymPeakParameters p(triangle, 21, &six, 1000.0, 0);
    EXPECT_EQ(p.GetMaxAmplitude(), 10.0);
    EXPECT_EQ(p.GetRiseTime(), 0);
    // A flat stretch has no peak: the levels equal every sample, each search stops at once.
    const CKymPeakParameters f(flat, 50, &full, 1000.0, 0);
    EXPECT_EQ(f.GetMaxAmplitude(), 0.0);
    EXPECT_EQ(f.GetRiseTime(), 0);
    EXPECT_EQ(f.GetMaxSlope(), 0.0);
}

// Noisy pulses (Gaussian up and down, a fast-rising alpha function) against numpy's
// measures of the same samples (fixture made by make_waveform_reference.py).
TEST(KymPeakParametersTest, NoisyPulsesAgreeWithNumpy)
{
    const CWaveformReference& ref = CWaveformReference::Get();
    ASSERT_TRUE(ref.IsLoaded());
    for (const std::string name : {"gauss", "gauss_down", "alpha"})
    {
        SCOPED_TRACE(name);
        const CSampleStore x = ref.Samples(name + ".samples");
        const std::vector<double>& args = ref.Values(name + ".args");
        ASSERT_EQ(args.size(), 12u);
        const std::vector<double> params(args.begin() + 3, args.end());
        const CKymPeakParameters p(x, static_cast<int32_t>(args[2]), &params, args[0], static_cast<int32_t>(args[1]));
        auto v = [&](const char* key) { return ref.Value(name + "." + key); };
        ASSERT_EQ(p.GetResult(), 0);
        EXPECT_NEAR(p.GetBaseline(), v("baseline"), 1e-12);
        EXPECT_NEAR(p.GetMaxAmplitude(), v("max_amp"), 1e-12);
        EXPECT_NEAR(p.GetMinAmplitude(), v("min_amp"), 1e-12);
        EXPECT_EQ(p.GetIndexOfMaximum(), v("index_max"));
        EXPECT_EQ(p.GetIndexOfMinimum(), v("index_min"));
        EXPECT_NEAR(p.GetMaxSlope(), v("max_slope"), 1e-9);
        EXPECT_NEAR(p.GetMinSlope(), v("min_slope"), 1e-9);
        EXPECT_EQ(p.GetTimeOfMaxSlope(), v("max_slope_time"));
        EXPECT_EQ(p.GetTimeOfMinSlope(), v("min_slope_time"));
        const std::vector<double>& crossings = ref.Values(name + ".crossings");
        ASSERT_EQ(crossings.size(), 6u);
        for (size_t k = 0; k < 6; ++k)
            EXPECT_EQ(p.GetCrossings()[k], crossings[k]) << k;
        EXPECT_EQ(p.GetRiseTime(), v("rise"));
        EXPECT_EQ(p.GetFallTime(), v("fall"));
        EXPECT_EQ(p.GetTopWidth(), v("top_width"));
        EXPECT_EQ(p.GetMidWidth(), v("mid_width"));
        EXPECT_EQ(p.GetLowWidth(), v("low_width"));
        EXPECT_FLOAT_EQ(p.GetLeadingSlope(), v("leading"));
        EXPECT_FLOAT_EQ(p.GetTrailingSlope(), v("trailing"));
        EXPECT_NEAR(p.GetMidAmplitude(), v("mid_amp"), 1e-12);
        EXPECT_EQ(p.GetLatency(), v("latency"));
    }
}

// The Gaussian pulse (amplitude 2, sigma 12 samples, centre 100, 1000 Hz) by hand: a
// level at q of the peak is crossed sigma sqrt(2 ln(1/q)) from the centre, the steepest
// slope is A / (sigma sqrt(e)) per sample.
TEST(KymPeakParametersTest, GaussianPulseMatchesItsShape)
{
    const CWaveformReference& ref = CWaveformReference::Get();
    ASSERT_TRUE(ref.IsLoaded());
    const CSampleStore x = ref.Samples("gauss.samples");
    const std::vector<double> params = Params(0, 0.03, 85, 45, 15);
    const CKymPeakParameters p(x, 200, &params, 1000.0, 0);
    const double sigma = 12.0;
    auto half = [sigma](double q) { return sigma * std::sqrt(2.0 * std::log(1.0 / q)); };
    EXPECT_NEAR(p.GetMaxAmplitude(), 2.0, 0.02);
    EXPECT_NEAR(p.GetBaseline(), 0.3, 0.005);
    EXPECT_NEAR(p.GetTopWidth(), 2 * half(0.85), 1.0);
    EXPECT_NEAR(p.GetMidWidth(), 2 * half(0.45), 1.0);
    EXPECT_NEAR(p.GetLowWidth(), 2 * half(0.15), 1.0);
    EXPECT_NEAR(p.GetRiseTime(), half(0.15) - half(0.85), 1.0);
    EXPECT_NEAR(p.GetFallTime(), half(0.15) - half(0.85), 1.0);
    const double steepest = 2.0 / (sigma * std::sqrt(std::exp(1.0))) * 1000.0;
    EXPECT_NEAR(p.GetMaxSlope(), steepest, 0.03 * steepest);
    EXPECT_NEAR(p.GetMinSlope(), -steepest, 0.03 * steepest);
    EXPECT_NEAR(p.GetIndexOfMaximum(), 100, 2);
}

}  // namespace KymPeakParametersTestFile
