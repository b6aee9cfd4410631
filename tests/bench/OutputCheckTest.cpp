// The checks every benchmark runs on its output (bench/OutputCheck.h), given
// output spoilt as a fault would spoil it: each must fail and say where.
#include "OutputCheck.h"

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
