// The checks every benchmark runs on its output (bench/OutputCheck.h), given
// output spoilt as a fault would spoil it: each must fail and say where.
#include "OutputCheck.h"
#include "SignalImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// A channel as a benchmark makes it: a sine of integer counts, as the document
// benchmark's channel files hold.
std::vector<float> Channel(size_t n)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<float>(std::round(8000.0 * std::sin(2.0 * M_PI * static_cast<double>(i) / 1000.0)));
    return v;
}

TEST(BenchOutputCheck, SpoiltOutputFailsTheComparison)
{
    const std::vector<float> expected = Channel(100000);
    struct Case
    {
        const char* name;
        void (*spoil)(std::vector<float>&);
        double absolute, relative;
        long long wrong;  // samples that must be found to differ
        long long first;  // the first of them
    };
    const Case cases[] = {
        // Adding 1 to every 1000th decoded sample (a decoder's fault).
        {"every 1000th sample + 1", [](std::vector<float>& v) { for (size_t i = 999; i < v.size(); i += 1000) v[i] += 1.0f; },
         0.0, 0.0, 100, 999},
        // A filter's output scaled by 1.5 (within a float's rounding elsewhere).
        {"channel scaled by 1.5", [](std::vector<float>& v) { for (float& x : v) x *= 1.5f; }, 1e-5, 1e-5, -1, -1},
        {"one sample changed", [](std::vector<float>& v) { v[54321] = 7.0f; }, 0.0, 0.0, 1, 54321},
        {"the last sample changed", [](std::vector<float>& v) { v.back() += 0.5f; }, 0.1, 0.0, 1, 99999},
        {"a sample that is not a number", [](std::vector<float>& v) { v[10] = std::nanf(""); }, 1.0, 1.0, 1, 10},
        {"a sample that is infinite", [](std::vector<float>& v) { v[20] = INFINITY; }, 1.0, 1.0, 1, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> got = expected;
        c.spoil(got);
        const std::string wrong = bench::CompareArrays("channel 3", got, expected, c.absolute, c.relative);
        ASSERT_FALSE(wrong.empty());
        EXPECT_NE(wrong.find("channel 3"), std::string::npos) << wrong;
        if (c.wrong >= 0)
            EXPECT_NE(wrong.find(std::to_string(c.wrong) + " of 100000 samples differ, the first at " +
                                 std::to_string(c.first)),
                      std::string::npos)
                << wrong;
        // Unspoilt, the same comparison passes.
        EXPECT_EQ(bench::CompareArrays("channel 3", expected, expected, c.absolute, c.relative), "");
    }
}

TEST(BenchOutputCheck, LengthAndToleranceBoundaries)
{
    const std::vector<double> expected = {1.0, 2.0, 3.0};
    EXPECT_NE(bench::CompareArrays("x", std::vector<double>{1.0, 2.0}, expected), "");
    EXPECT_NE(bench::CompareArrays("x", std::vector<double>{1.0, 2.0, 3.0, 4.0}, expected), "");
    // Within the tolerance passes, just outside it fails.
    EXPECT_EQ(bench::CompareArrays("x", std::vector<double>{1.0, 2.0, 3.1}, expected, 0.1 + 1e-12), "");
    EXPECT_NE(bench::CompareArrays("x", std::vector<double>{1.0, 2.0, 3.2}, expected, 0.1), "");
    EXPECT_EQ(bench::CompareArrays("x", std::vector<double>{1.0, 2.0, 3.03}, expected, 0.0, 0.01), "");
    EXPECT_NE(bench::CompareArrays("x", std::vector<double>{1.0, 2.0, 3.04}, expected, 0.0, 0.01), "");
    // NaN matches only NaN.
    EXPECT_TRUE(bench::Close(std::nan(""), std::nan(""), 0.0, 0.0));
    EXPECT_FALSE(bench::Close(0.0, std::nan(""), 1.0, 1.0));
}

TEST(BenchOutputCheck, SpoilSwitchChangesOneValue)
{
    std::vector<float> values = Channel(1000);
    const std::vector<float> before = values;
    unsetenv("VGF_BENCH_SPOIL");
    EXPECT_FALSE(bench::SpoilIfRequested(values));
    EXPECT_EQ(values, before);
    setenv("VGF_BENCH_SPOIL", "1", 1);
    EXPECT_TRUE(bench::SpoilIfRequested(values));
    unsetenv("VGF_BENCH_SPOIL");
    EXPECT_NE(bench::CompareArrays("spoilt", values, before), "");
    size_t changed = 0;
    for (size_t i = 0; i < values.size(); ++i)
        changed += values[i] != before[i] ? 1 : 0;
    EXPECT_EQ(changed, 1u);
}

// The spoil moves every value, whatever its sign and size, beyond the tolerances
// the benchmarks allow: by 1 and 1 % of its size, so -100 too (1 % of a signed
// value would cancel the 1 there).
TEST(BenchOutputCheck, SpoilMovesEveryValue)
{
    for (const double v : {-100.0, -1.0, -1e-6, 0.0, 1e-6, 1.0, 100.0, -1e6, 1e6})
    {
        SCOPED_TRACE(v);
        const std::vector<double> values(5, v);
        unsetenv("VGF_BENCH_SPOIL");
        EXPECT_EQ(bench::CompareAll("plain", values, [v](int64_t) { return v; }, true, 1e-3, 1e-4), "");
        setenv("VGF_BENCH_SPOIL", "1", 1);
        const std::string wrong = bench::CompareAll("spoilt", values, [v](int64_t) { return v; }, true, 1e-3, 1e-4);
        std::vector<double> changed = values;
        const bool spoilt = bench::SpoilIfRequested(changed);
        double count = v;
        bench::SpoilIfRequested(count);
        unsetenv("VGF_BENCH_SPOIL");
        EXPECT_NE(wrong.find("1 of 5 samples differ, the first at 2"), std::string::npos) << wrong;
        EXPECT_TRUE(spoilt);
        EXPECT_GE(std::fabs(changed[2] - v), 1.0 + std::fabs(v) / 100 - 1e-9);
        EXPECT_GE(std::fabs(count - v), 1.0 + std::fabs(v) / 100 - 1e-9);
    }
}

// A recording's channel as a driver gives it: an affine image of the simulator's
// words (KYM556-like: (1000 + 37 i) mod 65536, over +-10 V), as floats.
uint16_t Word(uint64_t i)
{
    return static_cast<uint16_t>((1000u + 37u * i) & 0xFFFF);
}
std::vector<float> Recorded(size_t n)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<float>(-10.0 + 20.0 * Word(i) / 65535.0);
    return v;
}

TEST(BenchOutputCheck, RecordedSamplesMustBeAnImageOfTheWords)
{
    unsetenv("VGF_BENCH_SPOIL");
    const ExpectedSignal words = ExpectedSignal::Words([](uint64_t i) { return Word(i); });
    struct Case
    {
        const char* name;
        void (*spoil)(std::vector<float>&);
        ExpectedSignal::Kind kind;
        bool wrong;
    };
    const Case cases[] = {
        {"as recorded", [](std::vector<float>&) {}, ExpectedSignal::Kind::Affine, false},
        {"scaled and offset (the driver's business)",
         [](std::vector<float>& v) { for (float& x : v) x = 2.5f * x + 1.0f; }, ExpectedSignal::Kind::Affine, false},
        {"a sample lost", [](std::vector<float>& v) { v.erase(v.begin() + 5000); v.push_back(v.back()); },
         ExpectedSignal::Kind::Affine, true},
        {"a sample repeated", [](std::vector<float>& v) { v.insert(v.begin() + 5000, v[5000]); v.pop_back(); },
         ExpectedSignal::Kind::Affine, true},
        {"shifted by one", [](std::vector<float>& v) { v.erase(v.begin()); v.push_back(0.0f); },
         ExpectedSignal::Kind::Affine, true},
        {"a sample zeroed", [](std::vector<float>& v) { v[7777] = 0.0f; }, ExpectedSignal::Kind::Affine, true},
        {"one word's step off", [](std::vector<float>& v) { v[123] += 20.0f / 65535.0f; },
         ExpectedSignal::Kind::Affine, true},
        {"every sample the same", [](std::vector<float>& v) { std::fill(v.begin(), v.end(), 1.0f); },
         ExpectedSignal::Kind::Affine, true},
        {"constant, as wired", [](std::vector<float>& v) { std::fill(v.begin(), v.end(), -0.25f); },
         ExpectedSignal::Kind::Constant, false},
        {"constant but one", [](std::vector<float>& v) { std::fill(v.begin(), v.end(), -0.25f); v[99] = 0.0f; },
         ExpectedSignal::Kind::Constant, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> got = Recorded(10000);
        c.spoil(got);
        const ExpectedSignal expected = c.kind == ExpectedSignal::Kind::Constant ? ExpectedSignal::Constant() : words;
        const std::string wrong = WrongSamplesOf(got, 0, expected, "channel 2", -1);
        EXPECT_EQ(!wrong.empty(), c.wrong) << wrong;
        if (c.wrong)
            EXPECT_NE(wrong.find("channel 2"), std::string::npos) << wrong;
    }
    // Sample 0 may be a later sub-frame (a driver that drops the first), and a
    // sample the mean of several (oversampling).
    const std::vector<float> all = Recorded(10002);
    const std::vector<float> later(all.begin() + 2, all.end());
    EXPECT_NE(WrongSamplesOf(later, 0, words, "c", -1), "");
    EXPECT_EQ(WrongSamplesOf(later, 2, words, "c", -1), "");
    std::vector<float> means(5000);
    for (size_t i = 0; i < means.size(); ++i)
        means[i] = static_cast<float>(-10.0 + 20.0 * (Word(2 * i) + Word(2 * i + 1)) / 2.0 / 65535.0);
    EXPECT_EQ(WrongSamplesOf(means, 0, words, "c", -1, 2), "");
    EXPECT_NE(WrongSamplesOf(means, 0, words, "c", -1, 1), "");
    // The spoilt read (VGF_BENCH_SPOIL=1 in a benchmark) is found.
    EXPECT_NE(WrongSamplesOf(Recorded(10000), 0, words, "c", 5000), "");
}

// The restated filters against their documented edge cases and what a filter of
// the design must do: a low-pass passes its first sample and a constant and
// stays pass-through above 0.264 of the rate; a high-pass primed at 0.01 of
// 1000 Hz collects 200 samples (0 for the first 199) and passes a step; a notch at 0.05 of the rate
// takes a sine there out once it has settled (pole radius 0.99: ~0.99^n).
TEST(BenchOutputCheck, RestatedFiltersKeepTheirDesign)
{
    restated::Cascade low(restated::Bessel(0.01, 1000.0, 0, false));
    EXPECT_DOUBLE_EQ(low.Filter(3.25), 3.25);
    for (int i = 0; i < 1000; ++i)
        EXPECT_NEAR(low.Filter(3.25), 3.25, 1e-12);
    restated::Cascade wide(restated::Bessel(0.3, 1000.0, 0, false));
    EXPECT_EQ(wide.Filter(1.0), 1.0);
    EXPECT_EQ(wide.Filter(-7.5), -7.5);

    restated::Cascade high(restated::Bessel(0.01, 1000.0, 1, true));
    for (int i = 0; i < 199; ++i)
        EXPECT_EQ(high.FilterPrimed(5.0), 0.0) << i;
    // The 200th gives the primed output (its start-up transient not yet gone over so
    // short a buffer), and a high-pass passes a sudden step of 1 almost whole.
    const double primed = high.FilterPrimed(5.0);
    EXPECT_TRUE(std::isfinite(primed) && primed != 0.0) << primed;
    const double before = high.FilterPrimed(5.0);
    const double step = high.FilterPrimed(6.0) - before;
    EXPECT_GT(step, 0.9);
    EXPECT_LE(step, 1.0);

    restated::Cascade notch(restated::Notch(0.05, 0.0));
    double late = 0.0;
    for (int i = 0; i < 4000; ++i)
    {
        const double y = notch.Filter(std::sin(2.0 * M_PI * 0.05 * i));
        if (i >= 3000)
            late = std::max(late, std::fabs(y));
    }
    EXPECT_LT(late, 1e-3);
}

// A channel filtered by its driver: the samples must be one affine image of the
// words through the restated filter; the unfiltered words, another cut-off, a lost
// sample or one changed do not pass.
TEST(BenchOutputCheck, FilteredSamplesMustFollowTheRestatedFilter)
{
    unsetenv("VGF_BENCH_SPOIL");
    const auto word = [](uint64_t i) { return static_cast<double>((i * 7919u) % 2001u) - 1000.0; };
    const restated::Design design = restated::Bessel(0.01, 1000.0, 0, false);
    // The driver: 0.01 x word - 3 in floats, then a low-pass of its own in doubles, kept as floats.
    std::vector<float> got(20000);
    restated::Cascade driver(design);
    for (size_t i = 0; i < got.size(); ++i)
        got[i] = static_cast<float>(driver.Filter(0.01f * static_cast<float>(word(i)) - 3.0f));
    const ExpectedSignal image = FilteredImage(word, design);
    EXPECT_EQ(WrongSamplesOf(got, 0, image, "c", -1), "");
    EXPECT_EQ(WrongSamplesOf(got, 0, FilteredWords(word, 0.01f, -3.0f, design, 1000.0, "restated"), "c", -1), "");
    EXPECT_NE(WrongSamplesOf(got, 0, ExpectedSignal::Words(word), "c", -1), "");
    EXPECT_NE(WrongSamplesOf(got, 0, FilteredImage(word, restated::Bessel(0.011, 1000.0, 0, false)), "c", -1), "");
    EXPECT_NE(WrongSamplesOf(got, 0, FilteredWords(word, 0.01f, -3.0f, design, 1000.0, "restated"), "c", 10000), "");
    std::vector<float> lost = got;
    lost.erase(lost.begin() + 12000);
    EXPECT_NE(WrongSamplesOf(lost, 0, FilteredImage(word, design), "c", -1), "");
    EXPECT_NE(WrongSamplesOf(got, 0, FilteredImage(word, design), "c", 15000), "");
}

TEST(BenchOutputCheck, GoalLineFormat)
{
    struct Case
    {
        double measured;
        const char* op;
        double target;
        const char* line;
    };
    const Case cases[] = {
        {0.41, "<=", 1.0, "GOAL b: save / pigz -1 0.41 <= 1 MET"},
        {1.0, "<=", 1.0, "GOAL b: save / pigz -1 1 <= 1 MET"},
        {1.0, "<", 1.0, "GOAL b: save / pigz -1 1 < 1 NOT MET"},
        {1.54, "<=", 1.0, "GOAL b: save / pigz -1 1.54 <= 1 NOT MET"},
        {69.0, ">=", 100.0, "GOAL b: save / pigz -1 69 >= 100 NOT MET"},
        {179.0, ">", 100.0, "GOAL b: save / pigz -1 179 > 100 MET"},
        {1.0, "==", 1.0, "GOAL b: save / pigz -1 1 == 1 NOT MET"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bench::GoalLine("b", "save / pigz -1", c.measured, c.op, c.target), c.line);
}
} // namespace
