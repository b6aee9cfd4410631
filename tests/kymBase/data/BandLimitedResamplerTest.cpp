// Signals taken to another rate as the imports take them: scipy's real ECG against
// scipy's own band-limited conversion (resample_poly with a long Kaiser sinc), sines
// against their formula at the new times, the spectrum above the old Nyquist
// frequency from numpy's FFT (where repeating the nearest sample leaves images), and
// lines, constants and sample counts worked out by hand.
#include "data/BandLimitedResampler.h"

#include "support/IndependentSignals.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace BandLimitedResamplerTestFile
{

namespace
{
std::vector<float> Floats(const std::vector<double>& x) { return std::vector<float>(x.begin(), x.end()); }

std::vector<double> Convert(const std::vector<double>& x, double from, double to, int64_t count = -1)
{
    const std::vector<float> in = Floats(x);
    if (count < 0)
        count = CBandLimitedResampler::ConvertedCount(static_cast<int64_t>(in.size()), from, to);
    std::vector<float> out;
    // At 24 bits, as text imports convert.
    EXPECT_TRUE(CBandLimitedResampler(from, to, 24).Convert(in.data(), in.size(), static_cast<size_t>(count), out));
    return std::vector<double>(out.begin(), out.end());
}

std::vector<double> Sine(double frequency, double rate, int n, double offset = 0.0)
{
    std::vector<double> x;
    for (int i = 0; i < n; ++i)
        x.push_back(offset + std::sin(2.0 * std::numbers::pi * frequency * i / rate));
    return x;
}
} // namespace

// The real ECG at 360 samples a second (and made 256 and 500 by scipy) into the
// rates an import meets: every sample agrees with scipy's conversion to a few
// microvolts, the ends included.
TEST(BandLimitedResamplerTest, TheRealEcgAgreesWithScipysConversion)
{
    CTempDir dir;
    std::string error;
    const std::vector<double> ecg = independent_signals::RealEcg(dir.Path());
    ASSERT_FALSE(ecg.empty());
    const std::vector<double> minute(ecg.begin(), ecg.begin() + 60 * 360);
    const std::vector<double> at256 = independent_signals::BandLimitedReference(minute, 32, 45, dir.Path(), error);
    const std::vector<double> at500 = independent_signals::BandLimitedReference(minute, 25, 18, dir.Path(), error);
    ASSERT_FALSE(at256.empty() || at500.empty()) << error;
    struct Case
    {
        const char* what;
        const std::vector<double>& x;
        double from, to;
        int up, down;
    };
    const Case cases[] = {
        {"360 into 500", minute, 360, 500, 25, 18},
        {"360 into 256", minute, 360, 256, 32, 45},
        {"256 into 500", at256, 256, 500, 125, 64},
        {"500 into 360", at500, 500, 360, 18, 25},
        {"360 into 1000", minute, 360, 1000, 25, 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<double> expected = independent_signals::BandLimitedReference(c.x, c.up, c.down, dir.Path(), error);
        ASSERT_FALSE(expected.empty()) << error;
        const std::vector<double> got = Convert(c.x, c.from, c.to);
        // The same span: 60 s at the new rate.
        ASSERT_EQ(got.size(), static_cast<size_t>(60 * c.to));
        ASSERT_EQ(expected.size(), got.size());
        // Up to the last sample's time; the few after it, within its last interval,
        // are an extrapolation, where scipy extends the signal by its own rule.
        const double last = static_cast<double>(c.x.size() - 1) / c.from;
        double worst = 0.0, squares = 0.0, after = 0.0;
        for (size_t i = 0; i < got.size(); ++i)
        {
            const double d = std::abs(got[i] - expected[i]);
            if (static_cast<double>(i) / c.to > last)
            {
                after = std::max(after, d);
                continue;
            }
            worst = std::max(worst, d);
            squares += d * d;
        }
        // mV, of an ECG that spans some 7 mV.
        EXPECT_LT(worst, 0.004);
        EXPECT_LT(std::sqrt(squares / static_cast<double>(got.size())), 0.0004);
        EXPECT_LT(after, 0.1);
    }
}

// A 10-Hz sine: at the new times it is the sine again, and above the old Nyquist
// frequency its spectrum holds nothing. The nearest sample repeated, worked out here
// as the old import did it, shows the images the check must see.
TEST(BandLimitedResamplerTest, NoImagesAboveTheOldNyquistFrequency)
{
    CTempDir dir;
    struct Case
    {
        const char* what;
        double from, to;
        double signal;
    };
    const Case cases[] = {
        {"360 into 500", 360, 500, 10},
        {"256 into 500", 256, 500, 10},
        {"250 into 1000", 250, 1000, 31},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int n = static_cast<int>(10 * c.from);
        const std::vector<double> x = Sine(c.signal, c.from, n);
        const std::vector<double> y = Convert(x, c.from, c.to);
        ASSERT_EQ(y.size(), static_cast<size_t>(10 * c.to));
        // The sine at the block's times, away from the ends where the line through the
        // ends (0 and nearly 0) stands in for the signal beyond them.
        const std::vector<double> exact = Sine(c.signal, c.to, static_cast<int>(y.size()));
        double worst = 0.0;
        for (size_t i = static_cast<size_t>(c.to / 2); i + static_cast<size_t>(c.to / 2) < y.size(); ++i)
            worst = std::max(worst, std::abs(y[i] - exact[i]));
        EXPECT_LT(worst, 1e-4);
        std::string error;
        const double share = independent_signals::EnergyAbove(y, c.to, c.from / 2, dir.Path(), error);
        ASSERT_GE(share, 0.0) << error;
        EXPECT_LT(share, 1e-10);
        std::vector<double> repeated;
        for (size_t i = 0; i < y.size(); ++i)
            repeated.push_back(x[static_cast<size_t>(std::floor(static_cast<double>(i) * c.from / c.to))]);
        EXPECT_GT(independent_signals::EnergyAbove(repeated, c.to, c.from / 2, dir.Path(), error), 1e-5);
    }
}

// Fewer samples a second: what lies above the new Nyquist frequency goes and leaves
// no alias; the rest stays. 10 Hz and 200 Hz at 500, into 360 (Nyquist 180: the
// 200-Hz part would fold to 160 Hz).
TEST(BandLimitedResamplerTest, AFasterSignalLosesOnlyWhatTheSlowerRateCannotHold)
{
    CTempDir dir;
    std::vector<double> x = Sine(10, 500, 5000);
    const std::vector<double> high = Sine(200, 500, 5000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] += 0.5 * high[i];
    const std::vector<double> y = Convert(x, 500, 360);
    ASSERT_EQ(y.size(), 3600u);
    const std::vector<double> low = Sine(10, 360, 3600);
    double worst = 0.0;
    for (size_t i = 180; i + 180 < y.size(); ++i)
        worst = std::max(worst, std::abs(y[i] - low[i]));
    EXPECT_LT(worst, 1e-3);
    std::string error;
    const std::vector<double> middle(y.begin() + 180, y.end() - 180);
    EXPECT_LT(independent_signals::EnergyAbove(middle, 360, 100, dir.Path(), error), 1e-8) << error;
}

// Worked by hand: a line and a constant come through as they are (the line through
// the ends is taken off and put back), past the last sample the line holds its last
// value, one sample is a constant, and rates more than 256 times apart (1 into 512)
// still give the slow sine at the new times.
TEST(BandLimitedResamplerTest, LinesConstantsEndsAndWideRatios)
{
    // A ramp of 0.5 a sample at 50 a second into 30: value 0.5 * 50 / 30 a sample.
    const std::vector<double> ramp = Convert({0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5}, 50, 30);
    ASSERT_EQ(ramp.size(), 6u);
    for (size_t i = 0; i < ramp.size(); ++i)
        EXPECT_NEAR(ramp[i], 0.5 * 50.0 / 30.0 * static_cast<double>(i), 1e-5) << i;
    // Two lines at 5 a second into 10, asked for five samples: 7, 7.5, 8, then 8 held.
    const std::vector<double> held = Convert({7, 8}, 5, 10, 5);
    ASSERT_EQ(held.size(), 5u);
    const double heldExpected[] = {7, 7.5, 8, 8, 8};
    for (size_t i = 0; i < held.size(); ++i)
        EXPECT_NEAR(held[i], heldExpected[i], 1e-5) << i;
    for (const double v : Convert(std::vector<double>(300, -2.25), 256, 500))
        ASSERT_NEAR(v, -2.25, 1e-6);
    const std::vector<double> one = Convert({3.5}, 1, 100);
    ASSERT_EQ(one.size(), 100u);
    for (const double v : one)
        ASSERT_NEAR(v, 3.5, 1e-6);
    // 100 s at 1 a second of a 0.02-Hz sine on an offset, into 512.
    const std::vector<double> slow = Convert(Sine(0.02, 1, 100, 2.0), 1, 512);
    ASSERT_EQ(slow.size(), 51200u);
    const std::vector<double> exact = Sine(0.02, 512, 51200, 2.0);
    double worst = 0.0;
    for (size_t i = 20 * 512; i < 80 * 512; ++i)
        worst = std::max(worst, std::abs(slow[i] - exact[i]));
    EXPECT_LT(worst, 1e-3);
    EXPECT_TRUE(Convert({}, 360, 500).empty());
}

TEST(BandLimitedResamplerTest, CountsCoverTheSameSpan)
{
    struct Case
    {
        int64_t n;
        double from, to;
        int64_t count;
    };
    const Case cases[] = {
        {360, 360, 500, 500},     // one second
        {108000, 360, 500, 150000},
        {10, 50, 30, 6},          // 0.2 s hold 6 samples at 30
        {256, 256, 500, 500},
        {1, 3, 10, 3},            // a third of a second: 3.33 samples, 3 whole
        {100, 1, 512, 51200},
        {0, 360, 500, 0},
        {10, 0, 500, 0},
        // Rates from a header's record duration that miss a whole count by a rounding.
        {3, 1.0 / 3.0, 1.0, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBandLimitedResampler::ConvertedCount(c.n, c.from, c.to), c.count) << c.n << " " << c.from;
    std::vector<float> out;
    const float x[] = {1, 2};
    const CBandLimitedResampler none(0.0, 500.0, 24);
    EXPECT_FALSE(none.IsUsable());
    EXPECT_FALSE(none.Convert(x, 2, 2, out));
}

}  // namespace BandLimitedResamplerTestFile

namespace BandLimitedResamplerTestFile
{
// The band the conversion keeps, against the sine's own formula at the new times:
// sines up to 95 % of the lower rate's Nyquist frequency come through within half
// a step of the resolution asked for (16 bits: 2^-17 of the amplitude; 24 bits:
// 2^-25), plus the rounding of the float samples going in and out (2^-24 each),
// wherever the taps lie within the recording. That bounds the images an
// up-conversion leaves and the aliases of a down-conversion as well, since the
// formula has none. Rates whose common period is short get a row of taps for
// every output; others (a prime to another, a rate no fraction gives) blend rows.
// Ten minutes at 256 a second take the signal off its line in many pieces.
TEST(BandLimitedResamplerTest, ThePassbandStaysWithinHalfAStep)
{
    struct Case
    {
        const char* what;
        double from, to;
        int bits;
        int lower = 3000; // samples at the lower rate
    };
    const Case cases[] = {
        {"90 into 360, 16 bits", 90, 360, 16},
        {"256 into 1024, 24 bits", 256, 1024, 24},
        {"200 into 1024 (128 / 25), 24 bits", 200, 1024, 24},
        {"1 into 512, 16 bits", 1, 512, 16},
        {"1000 into 1999, 24 bits", 1000, 1999, 24},
        {"256 into 1000.3 (rows blended), 16 bits", 256, 1000.3, 16},
        {"100 pi into 1000 (no fraction), 24 bits", 100 * std::numbers::pi, 1000, 24},
        {"1024 into 256, 24 bits", 1024, 256, 24},
        {"500 into 360, 16 bits", 500, 360, 16},
        {"256 into 1024 for ten minutes, 24 bits", 256, 1024, 24, 256 * 600},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const CBandLimitedResampler converter(c.from, c.to, c.bits);
        ASSERT_TRUE(converter.IsUsable());
        const double nyquist = 0.5 * std::min(c.from, c.to);
        EXPECT_NEAR(converter.GetPassband(), 0.95 * nyquist, 1e-9);
        const double tolerance = std::ldexp(1.0, -(c.bits + 1)) + 2 * std::ldexp(1.0, -24);
        for (const double share : {0.02, 0.3, 0.7, 0.9, 0.95})
        {
            SCOPED_TRACE(share);
            const double f = share * nyquist;
            const int n = static_cast<int>(c.lower * c.from / std::min(c.from, c.to));
            const std::vector<double> x = Sine(f, c.from, n, 0.0);
            const std::vector<float> in = Floats(x);
            std::vector<float> y;
            const auto count = static_cast<size_t>(CBandLimitedResampler::ConvertedCount(n, c.from, c.to));
            ASSERT_TRUE(converter.Convert(in.data(), in.size(), count, y));
            ASSERT_EQ(y.size(), count);
            // Away from the ends by the taps' reach: 400 samples of the lower rate.
            const double reach = 400.0 / std::min(c.from, c.to);
            double worst = 0.0;
            for (size_t k = 0; k < y.size(); ++k)
            {
                const double t = static_cast<double>(k) / c.to;
                if (t < reach || t > (n - 1) / c.from - reach)
                    continue;
                worst = std::max(worst, std::abs(y[k] - std::sin(2.0 * std::numbers::pi * f * t)));
            }
            EXPECT_LE(worst, tolerance);
        }
    }
}

// A down-conversion leaves out what lies at or above the new Nyquist frequency
// (180 Hz from 500 into 360, or 128 Hz from 1024 into 256): a sine there, beside one
// that passes, leaves less than half a step of itself.
TEST(BandLimitedResamplerTest, ADownConversionLeavesNoAlias)
{
    struct Case
    {
        double from, to, pass, stop;
        int bits;
    };
    const Case cases[] = {{500, 360, 20, 181, 16}, {500, 360, 20, 240, 16}, {1024, 256, 11, 130, 24}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stop);
        std::vector<double> x = Sine(c.pass, c.from, 6000);
        const std::vector<double> high = Sine(c.stop, c.from, 6000);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] += high[i];
        const std::vector<float> in = Floats(x);
        std::vector<float> y;
        const auto count = static_cast<size_t>(CBandLimitedResampler::ConvertedCount(6000, c.from, c.to));
        ASSERT_TRUE(CBandLimitedResampler(c.from, c.to, c.bits).Convert(in.data(), in.size(), count, y));
        double worst = 0.0;
        for (size_t k = 400; k + 400 < y.size(); ++k)
            worst = std::max(worst, std::abs(y[k] - std::sin(2.0 * std::numbers::pi * c.pass * k / c.to)));
        EXPECT_LE(worst, std::ldexp(1.0, -(c.bits + 1)) + 4 * std::ldexp(1.0, -24));
    }
}

// Held step by step, worked by hand: at 2 a second into 5, output k takes input
// floor(2 k / 5); past the last input the last one holds. Codes of a status signal
// keep their values exactly, 0 and 1 and 2^23 - 1 alike, and nothing in between.
TEST(BandLimitedResamplerTest, HeldSignalsKeepTheirValues)
{
    std::vector<float> out;
    ASSERT_TRUE(CBandLimitedResampler::Hold(std::vector<float>{0, 1, 0, 1, 8388607}.data(), 5, 2, 5, 14, out));
    EXPECT_EQ(out, (std::vector<float>{0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 8388607, 8388607, 8388607, 8388607}));
    // 512 into 2048: four outputs an input; 128 / 25 as 200 into 1024.
    std::vector<float> codes;
    for (int i = 0; i < 1000; ++i)
        codes.push_back(static_cast<float>((i / 7) % 3 == 0 ? 0 : 1 << (i % 5)));
    for (const auto& [from, to] : {std::pair{512.0, 2048.0}, std::pair{200.0, 1024.0}})
    {
        const auto count = static_cast<size_t>(CBandLimitedResampler::ConvertedCount(1000, from, to));
        ASSERT_TRUE(CBandLimitedResampler::Hold(codes.data(), codes.size(), from, to, count, out));
        ASSERT_EQ(out.size(), count);
        for (size_t k = 0; k < count; ++k)
            ASSERT_EQ(out[k], codes[static_cast<size_t>(std::floor(k * from / to + 1e-9))]) << from << " " << k;
    }
    EXPECT_FALSE(CBandLimitedResampler::Hold(codes.data(), codes.size(), 0, 100, 10, out));
}
} // namespace BandLimitedResamplerTestFile
