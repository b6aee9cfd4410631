#include "foundation/SummarisedSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace SummarisedSamplesTestFile
{
namespace
{
const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();

struct CRuleExtremes
{
    float hi, lo;
    bool lowFirst;
};

// A pixel column's rule, sample by sample over a plain vector: the first sample
// sets both extremes, a later one wins only beyond the extreme so far.
CRuleExtremes ByTheRule(const std::vector<float>& v, size_t from, size_t to)
{
    float hi = v[from], lo = v[from];
    size_t hiAt = from, loAt = from;
    for (size_t i = from + 1; i < to; ++i)
    {
        if (v[i] > hi)
        {
            hi = v[i];
            hiAt = i;
        }
        else if (v[i] < lo)
        {
            lo = v[i];
            loAt = i;
        }
    }
    return {hi, lo, loAt < hiAt};
}

bool SameFloat(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Every span from a set of starts and lengths around the block borders, and random
// ones, checked against the rule on the same samples.
int SpansDifferingFromTheRule(const CSummarisedSamples& s, const std::vector<float>& v, std::string& first,
                              std::mt19937& random)
{
    const size_t B = CSummarisedSamples::BLOCK;
    std::vector<std::pair<size_t, size_t>> spans;
    for (size_t from : {size_t{0}, size_t{1}, B - 1, B, B + 1, 3 * B - 5})
        for (size_t length : {size_t{1}, size_t{2}, B - 1, B, 2 * B - 1, 2 * B, 2 * B + 1, 3 * B, 5 * B + 7, 40 * B})
            if (from + length <= v.size())
                spans.emplace_back(from, from + length);
    for (int k = 0; k < 400 && !v.empty(); ++k)
    {
        const size_t from = random() % v.size();
        const size_t to = from + 1 + random() % std::min<size_t>(v.size() - from, 20 * B);
        spans.emplace_back(from, to);
    }
    int differing = 0;
    for (const auto& [from, to] : spans)
    {
        const CSummarisedSamples::CExtremes got = s.Extremes(from, to);
        const CRuleExtremes want = ByTheRule(v, from, to);
        if (!SameFloat(got.hi, want.hi) || !SameFloat(got.lo, want.lo) || got.lowFirst != want.lowFirst)
        {
            if (differing++ == 0)
                first = "[" + std::to_string(from) + ", " + std::to_string(to) + "): hi " + std::to_string(got.hi) +
                        " lo " + std::to_string(got.lo) + " low first " + std::to_string(got.lowFirst) +
                        ", by the rule " + std::to_string(want.hi) + " " + std::to_string(want.lo) + " " +
                        std::to_string(want.lowFirst);
        }
    }
    return differing;
}
}   // namespace

// Signals that stress the rule: ties (a quantised signal repeats its extremes), runs
// without a value at span starts and inside blocks, infinities, one value
// throughout, and noise; each filled by a different append path.
TEST(SummarisedSamplesTest, EverySpanHasTheExtremesOfItsSamplesByTheColumnRule)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    struct CCase
    {
        const char* name;
        std::function<float(size_t)> sample;
    };
    const std::vector<CCase> cases = {
        {"noise", [&](size_t) { return noise(random); }},
        {"quantised: extremes repeat", [&](size_t) { return std::round(noise(random) * 3.0f); }},
        {"constant", [](size_t) { return 2.5f; }},
        {"sine", [](size_t i) { return static_cast<float>(std::sin(i * 0.01)); }},
        {"gaps without a value", [&](size_t i) { return (i / 50) % 3 == 1 ? NaN : noise(random); }},
        {"single samples without a value", [&](size_t i) { return i % 37 == 0 ? NaN : noise(random); }},
        {"infinities", [&](size_t i) { return i % 97 == 3 ? INF : i % 89 == 5 ? -INF : noise(random); }},
        {"signed zeros", [&](size_t i) { return i % 2 ? -0.0f : (i % 7 == 0 ? -1.0f : 0.0f); }},
    };
    for (const CCase& c : cases)
    {
        for (int path = 0; path < 4; ++path)
        {
            SCOPED_TRACE(std::string(c.name) + ", append path " + std::to_string(path));
            std::vector<float> v(5000);
            for (size_t i = 0; i < v.size(); ++i)
                v[i] = c.sample(i);
            CSummarisedSamples s;
            if (path == 0)
                for (float x : v)
                    s.push_back(x);
            else if (path == 1)
                s.Append(v.data(), v.data() + v.size());
            else if (path == 2)
            {
                // Pieces that end inside blocks.
                for (size_t at = 0; at < v.size();)
                {
                    const size_t n = std::min<size_t>(v.size() - at, 1 + random() % 150);
                    s.Append(v.data() + at, v.data() + at + n);
                    at += n;
                }
            }
            else
            {
                // Filled, cut back inside a block, and filled again.
                std::vector<float> other(3000, 9.0f);
                s.Append(other.data(), other.data() + other.size());
                s.resize(101, 0.0f);
                s.resize(0, 0.0f);
                s.Append(v.data(), v.data() + 1234);
                s.resize(777, 0.0f);
                s.Append(v.data() + 777, v.data() + v.size());
            }
            ASSERT_EQ(s.size(), v.size());
            ASSERT_EQ(s.Blocks().size(), v.size() / CSummarisedSamples::BLOCK);
            std::string first;
            EXPECT_EQ(SpansDifferingFromTheRule(s, v, first, random), 0) << first;
        }
    }
}

// A long append (a display filled from a recording) is written in one pass: its
// samples and blocks must be as any other append makes them, from any start.
TEST(SummarisedSamplesTest, ALongAppendKeepsItsSamplesAndTheirExtremes)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> v(700000);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = i % 1001 == 500 ? NaN : noise(random) + static_cast<float>(std::sin(i * 1e-4));
    // Peaks on the first and last samples of blocks, where a block's extremes are
    // easiest to miss.
    for (size_t i = 63; i < v.size(); i += 64 * 3)
        v[i] = 3.0f + static_cast<float>(i) * 1e-6f;
    for (size_t i = 64 * 5; i < v.size(); i += 64 * 7)
        v[i] = -3.0f - static_cast<float>(i) * 1e-6f;
    for (size_t before : {size_t{0}, size_t{37}, size_t{64}, size_t{100}})
    {
        SCOPED_TRACE("appended after " + std::to_string(before) + " samples");
        CSummarisedSamples s;
        for (size_t i = 0; i < before; ++i)
            s.push_back(v[i]);
        s.Append(v.data() + before, v.data() + v.size());
        ASSERT_EQ(s.size(), v.size());
        EXPECT_TRUE(std::equal(s.Samples().begin(), s.Samples().end(), v.begin(), [](float a, float b) {
            return SameFloat(a, b);
        }));
        ASSERT_EQ(s.Blocks().size(), v.size() / CSummarisedSamples::BLOCK);
        std::string first;
        EXPECT_EQ(SpansDifferingFromTheRule(s, v, first, random), 0) << first;
        // Long spans, as a chart's columns over the whole.
        for (size_t from = before; from + 5000 <= v.size(); from += 99991)
        {
            const CSummarisedSamples::CExtremes got = s.Extremes(from, from + 5000);
            const CRuleExtremes want = ByTheRule(v, from, from + 5000);
            EXPECT_TRUE(SameFloat(got.hi, want.hi) && SameFloat(got.lo, want.lo) && got.lowFirst == want.lowFirst)
                << from;
        }
    }
}

// The operations that change the samples other than by appending them one by one:
// a repeated value (the display's padding), growth by resize, and the exchange with
// another store (the sweep average applied as the display).
TEST(SummarisedSamplesTest, BlocksFollowPaddingResizeAndExchange)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> v(700);
    for (float& x : v)
        x = noise(random);
    CSummarisedSamples s;
    s.Append(v.data(), v.data() + v.size());
    // Padding with the last value, as the display does when it is made longer.
    s.resize(2000, v.back());
    v.resize(2000, v.back());
    s.Append(300, -7.0f);
    v.insert(v.end(), 300, -7.0f);
    std::string first;
    EXPECT_EQ(SpansDifferingFromTheRule(s, v, first, random), 0) << first;
    ASSERT_EQ(s.Blocks().size(), v.size() / CSummarisedSamples::BLOCK);

    // The exchange: these samples go to the other store and its samples come here.
    CSampleStore other;
    std::vector<float> w(1500);
    for (size_t i = 0; i < w.size(); ++i)
        w[i] = static_cast<float>(std::cos(i * 0.05)) * 4.0f;
    other.insert(other.end(), w.begin(), w.end());
    s.Swap(other);
    ASSERT_EQ(other.size(), v.size());
    EXPECT_TRUE(std::equal(other.begin(), other.end(), v.begin()));
    ASSERT_EQ(s.size(), w.size());
    ASSERT_EQ(s.Blocks().size(), w.size() / CSummarisedSamples::BLOCK);
    EXPECT_EQ(SpansDifferingFromTheRule(s, w, first, random), 0) << first;
    // The whole span of the cosine: its highest sample is the first.
    const CSummarisedSamples::CExtremes whole = s.Extremes(0, w.size());
    EXPECT_EQ(whole.hi, 4.0f);
    EXPECT_FALSE(whole.lowFirst);

    s.clear();
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(s.Blocks().empty());
    s.push_back(1.0f);
    EXPECT_EQ(s.Extremes(0, 1).hi, 1.0f);
}
}   // namespace SummarisedSamplesTestFile
