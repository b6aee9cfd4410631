#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <limits>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/BiquadFilter.h"
#include "channels/MovingAverageFilter.h"
#include "kymBase/channels/SineAmplitude.h"
#include "support/TestPaths.h"

namespace BiquadFilterTestFile
{

namespace
{
double SineGain(CBiquadFilter& f, double fraction, int settle = 4000, int measure = 20000)
{
    return SineAmplitude([&f](double x) { return f.Filter(x); }, fraction, settle, measure);
}
} // namespace

TEST(BiquadFilterTest, FreshFilterPassesInput)
{
    CBiquadFilter f;
    EXPECT_TRUE(f.IsPassThrough());
    for (double x : {1.5, -3.0, 1e6})
    {
        EXPECT_EQ(f.Filter(x), x);
        EXPECT_EQ(f.FilterPrimed(x), x);
    }
}

TEST(BiquadFilterTest, FractionOutsideDesignRangeStaysPassThrough)
{
    for (double fraction : {0.3, 0.0, -0.1, std::numeric_limits<double>::quiet_NaN()})
    {
        CBiquadFilter f;
        f.Design(fraction, 1234.0, 0, 0);
        EXPECT_TRUE(f.IsPassThrough()) << fraction;
        EXPECT_EQ(f.GetRate(), 1234.0);
        EXPECT_EQ(f.Filter(7.0), 7.0);
        EXPECT_EQ(f.Filter(-2.0), -2.0);
    }
}

TEST(BiquadFilterTest, LowPassHasUnitDcGainFromTheFirstSample)
{
    CBiquadFilter f;
    f.Design(0.05, 1000.0, 0, 0);
    for (int n = 0; n < 100; ++n)
        EXPECT_NEAR(f.Filter(3.25), 3.25, 1e-12);
}

TEST(BiquadFilterTest, LowPassStepSettlesAtTheStep)
{
    CBiquadFilter f;
    f.Design(0.05, 1000.0, 0, 0);
    f.Filter(0.0);
    double y = 0.0, highest = 0.0;
    for (int n = 0; n < 500; ++n)
    {
        y = f.Filter(1.0);
        highest = std::max(highest, y);
    }
    EXPECT_NEAR(y, 1.0, 1e-9);
    EXPECT_LT(highest, 1.02); // a Bessel response barely overshoots
}

TEST(BiquadFilterTest, LowPassAttenuatesAtAndAboveCutoff)
{
    struct Case
    {
        double fraction; // of the rate
        double low, high;
    } cases[] = {
        {0.005, 0.99, 1.01}, // a decade below: passes
        {0.05, 0.65, 0.76},  // at the cut-off: about -3 dB
        {0.2, 0.0, 0.05},    // two octaves above: strongly attenuated
    };
    for (const Case& c : cases)
    {
        CBiquadFilter f;
        f.Design(0.05, 1000.0, 0, 0);
        const double gain = SineGain(f, c.fraction);
        EXPECT_GE(gain, c.low) << c.fraction;
        EXPECT_LE(gain, c.high) << c.fraction;
    }
}

TEST(BiquadFilterTest, HighPassBlocksDcAndPassesHighFrequencies)
{
    CBiquadFilter f;
    f.Design(0.01, 1000.0, 1, 0);
    double y = 0.0;
    for (int n = 0; n < 5000; ++n)
        y = f.FilterPrimed(5.0);
    EXPECT_NEAR(y, 0.0, 1e-6);

    CBiquadFilter g;
    g.Design(0.01, 1000.0, 1, 0);
    EXPECT_NEAR(SineGain(g, 0.1, 20000), 1.0, 0.01);
    CBiquadFilter h;
    h.Design(0.01, 1000.0, 1, 0);
    EXPECT_LT(SineGain(h, 0.0005, 20000), 0.02);
}

TEST(BiquadFilterTest, NaNKeepsThePreviousOutput)
{
    // Settled on a constant, each section keeps its last output through a NaN.
    CBiquadFilter f;
    f.Design(0.05, 1000.0, 0, 0);
    for (int n = 0; n < 10; ++n)
        f.Filter(2.0);
    EXPECT_NEAR(f.Filter(std::numeric_limits<double>::quiet_NaN()), 2.0, 1e-12);
    EXPECT_NEAR(f.Filter(2.0), 2.0, 1e-12);
    // Mid-transient the output stays finite and the filter goes on.
    f.Filter(10.0);
    EXPECT_FALSE(std::isnan(f.Filter(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_FALSE(std::isnan(f.Filter(3.0)));
}

// The designs and the recursion against their outputs worked out apart in plain
// Python doubles (tests/fixtures/analysis/make_biquad_reference.py, which checks
// them against scipy's lfilter): a low-pass, a high-pass and a two-frequency
// notch over a recorded-like signal with a zero and two NaNs, sample by sample and
// in runs of several lengths, must give those doubles bit for bit.
TEST(BiquadFilterTest, DesignsAndRunsMatchAnIndependentComputationBitForBit)
{
    struct Case
    {
        std::string name;
        int kind = 0;
        double fraction1 = 0, fraction2 = 0;
        std::vector<double> expected;
    };
    const std::string path = FixturesFolder() + "/analysis/biquad_reference.txt";
    std::ifstream file(path);
    ASSERT_TRUE(file.good()) << path;
    std::vector<double> input;
    std::vector<Case> cases;
    auto value = [](const std::string& word) {
        return word == "nan" ? std::numeric_limits<double>::quiet_NaN() : std::strtod(word.c_str(), nullptr);
    };
    std::string line;
    while (std::getline(file, line))
    {
        std::istringstream words(line);
        std::string key, word;
        words >> key;
        if (key == "input")
        {
            size_t n = 0;
            words >> n;
            while (words >> word)
                input.push_back(value(word));
            ASSERT_EQ(input.size(), n);
        }
        else if (key == "case")
        {
            Case c;
            words >> c.name >> c.kind >> word;
            c.fraction1 = value(word);
            words >> word;
            c.fraction2 = value(word);
            while (words >> word)
                c.expected.push_back(value(word));
            cases.push_back(std::move(c));
        }
    }
    ASSERT_EQ(cases.size(), 3u);
    ASSERT_FALSE(input.empty());

    auto designed = [](const Case& c) {
        CBiquadFilter f;
        if (c.kind == 2)
            f.DesignNotch(c.fraction1, c.fraction2);
        else
            f.Design(c.fraction1, 100000.0, c.kind, 0);
        return f;
    };
    auto firstDifference = [](const std::vector<double>& got, const std::vector<double>& want) -> std::string {
        for (size_t i = 0; i < want.size(); ++i)
            if (std::bit_cast<uint64_t>(got[i]) != std::bit_cast<uint64_t>(want[i]))
            {
                char text[96];
                std::snprintf(text, sizeof text, "sample %zu: %a instead of %a", i, got[i], want[i]);
                return text;
            }
        return {};
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(c.expected.size(), input.size()) << c.name;
        CBiquadFilter one = designed(c);
        std::vector<double> got(input.size());
        for (size_t i = 0; i < input.size(); ++i)
            got[i] = one.Filter(input[i]);
        EXPECT_EQ(firstDifference(got, c.expected), "") << c.name << ", one sample at a time";

        // Runs of these lengths in turn; the first run of 3 starts after 7 single steps.
        for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{64}, size_t{512}, input.size()})
        {
            CBiquadFilter runs = designed(c);
            got = input;
            size_t at = 0;
            if (piece == 3)
                for (; at < 7; ++at)
                    got[at] = runs.Filter(got[at]);
            for (; at < got.size(); at += piece)
                runs.FilterRun(got.data() + at, std::min(piece, got.size() - at));
            EXPECT_EQ(firstDifference(got, c.expected), "") << c.name << ", runs of " << piece;
        }
    }
}

// The pass-through skips its arithmetic for ordinary samples; whatever the input
// (signed zeros, infinities, NaN, subnormals, unprimed steps in between) it must give
// bit for bit what two identity sections computed in full give.
TEST(BiquadFilterTest, PassThroughShortcutMatchesTheFullArithmetic)
{
    struct Reference
    {
        double x[3] = {}, p[3] = {}, q[3] = {}, r[3] = {};
        bool seeded = false;
        static double Section(double* in, double* out, double v, bool hold)
        {
            in[0] = in[1];
            in[1] = in[2];
            in[2] = v;
            out[0] = out[1];
            out[1] = out[2];
            double y = 1.0 * v + 0.0 * in[1] + 0.0 * in[0] + 0.0 * out[1] + 0.0 * out[0];
            if (hold && std::isnan(y))
                y = out[1];
            out[2] = y;
            return y;
        }
        double Step(double v, bool filter)
        {
            if (filter && !seeded)
            {
                seeded = true;
                for (double* a : {x, p, q, r})
                    a[0] = a[1] = a[2] = v;
            }
            return Section(q, r, Section(x, p, v, filter), filter);
        }
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double special[] = {0.0, -0.0, inf, -inf, nan, 4.9e-324, -1e-310, 1.0, -2.5};
    std::vector<double> input;
    uint64_t state = 12345;
    for (int i = 0; i < 20000; ++i)
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const unsigned pick = static_cast<unsigned>(state >> 59); // 0..31
        input.push_back(pick < 9 ? special[pick] : static_cast<double>(static_cast<int64_t>(state >> 20)) * 1e-6);
    }
    // Runs of zeros and of negative zeros, where only the full sum decides the sign.
    for (double z : {-0.0, 0.0, -0.0})
        input.insert(input.end(), 5, z);
    // Variants 2 and 3 filter runs of values at a time (1 to 13, between the unprimed steps).
    for (int variant = 0; variant < 4; ++variant)
    {
        CBiquadFilter filter;
        if (variant % 2 == 1)
            filter.Design(0.4, 1000.0, 0, 0); // outside the design range: pass-through again
        ASSERT_TRUE(filter.IsPassThrough());
        const bool runs = variant >= 2;
        Reference reference;
        std::vector<double> run;
        size_t runAt = 0;
        for (size_t i = 0; i < input.size(); ++i)
        {
            const bool unprimed = i % 97 == 96; // the other entry point shares the state
            const double want = reference.Step(input[i], !unprimed);
            if (runs && !unprimed && i >= runAt + run.size())
            {
                auto clean = [&](size_t n) {
                    for (size_t j = i; j < i + n; ++j)
                        if (j >= input.size() || j % 97 == 96)
                            return false;
                    return true;
                };
                size_t n = i * 7 % 13 + 1;
                while (n > 1 && !clean(n))
                    --n;
                run.assign(input.begin() + static_cast<std::ptrdiff_t>(i),
                           input.begin() + static_cast<std::ptrdiff_t>(i + n));
                runAt = i;
                filter.FilterRun(run.data(), run.size());
            }
            const double got = unprimed ? filter.FilterPrimed(input[i])
                               : runs   ? run[i - runAt]
                                        : filter.Filter(input[i]);
            // A NaN's sign and payload depend on operand order, which the compiler may swap.
            if (std::isnan(want))
                ASSERT_TRUE(std::isnan(got)) << "sample " << i << " variant " << variant;
            else
                ASSERT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want))
                    << "sample " << i << " input " << input[i] << " variant " << variant;
        }
    }
}

TEST(BiquadFilterTest, PrimedHighPassCollectsThenPrimes)
{
    struct Case
    {
        double fraction, rate;
        int expectedN;
    } cases[] = {{0.01, 1000.0, 200}, {0.001, 100.0, 200}};
    for (const Case& c : cases)
    {
        CBiquadFilter f;
        f.Design(c.fraction, c.rate, 1, 1);
        ASSERT_EQ(f.GetPrimingLength(), c.expectedN);
        for (int n = 1; n < c.expectedN; ++n)
            ASSERT_EQ(f.FilterPrimed(1000.0 + 0.01 * n), 0.0) << n;
        const double primed = f.FilterPrimed(1000.0 + 0.01 * c.expectedN);
        EXPECT_NE(primed, 0.0);
        // From here on it filters each sample, continuing from the primed state.
        const double next = f.FilterPrimed(1000.0 + 0.01 * (c.expectedN + 1));
        EXPECT_LT(std::fabs(next - primed), 0.05 * std::fabs(primed));
    }
}

TEST(BiquadFilterTest, NotchRemovesItsFrequencies)
{
    CBiquadFilter both;
    both.DesignNotch(0.05, 0.1);
    EXPECT_LT(SineGain(both, 0.05, 20000), 0.01);
    both.DesignNotch(0.05, 0.1);
    EXPECT_LT(SineGain(both, 0.1, 20000), 0.01);
    both.DesignNotch(0.05, 0.1);
    EXPECT_NEAR(SineGain(both, 0.3, 20000), 1.0, 0.05);

    CBiquadFilter single;
    single.DesignNotch(0.05, 0.0);
    EXPECT_LT(SineGain(single, 0.05, 20000), 0.01);
    single.DesignNotch(0.05, 0.0);
    EXPECT_NEAR(SineGain(single, 0.1, 20000), 1.0, 0.05);
}

TEST(MovingAverageFilterTest, RunningMeanAndRange)
{
    MovingAverageFilter f(4);
    EXPECT_DOUBLE_EQ(f.Add(4), 1.0);
    EXPECT_DOUBLE_EQ(f.Add(4), 2.0);
    EXPECT_DOUBLE_EQ(f.GetRange(), 4.0); // two slots still hold 0
    EXPECT_DOUBLE_EQ(f.Add(4), 3.0);
    EXPECT_DOUBLE_EQ(f.Add(4), 4.0);
    EXPECT_DOUBLE_EQ(f.GetRange(), 0.0);
    EXPECT_DOUBLE_EQ(f.Add(8), 5.0); // the oldest 4 drops out
    EXPECT_DOUBLE_EQ(f.GetRange(), 4.0);
}

TEST(MovingAverageFilterTest, NoWindowIsSafe)
{
    MovingAverageFilter f(4);
    f.SetLength(0);
    EXPECT_EQ(f.GetRange(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(f.Add(3.5), 3.5); // no division by a zero length

    MovingAverageFilter unset;
    EXPECT_EQ(unset.Add(2.0), 2.0);
    MovingAverageFilter negative(-5);
    EXPECT_EQ(negative.Add(-1.0), -1.0);
    EXPECT_EQ(negative.GetRange(), -std::numeric_limits<double>::infinity());
}

TEST(MovingAverageFilterTest, CopyKeepsItsOwnWindow)
{
    MovingAverageFilter a(2);
    a.Add(2.0);
    MovingAverageFilter b = a;
    a.Add(10.0);
    EXPECT_DOUBLE_EQ(b.Add(4.0), 3.0);
}

// A window copied at any point (its queues wrapped round their rings or not, long
// windows barely written) goes on exactly as the original, and both as a plain
// mean and range of the last n inputs, the unwritten slots counting as zeros.
TEST(MovingAverageFilterTest, CopiesGoOnAsTheOriginalAndAsTheLastInputs)
{
    struct Case
    {
        int length;
        int copyAfter; // inputs before the copy
        int inputs;
    };
    const Case cases[] = {{1, 3, 20}, {3, 7, 40}, {5, 2, 60}, {8, 33, 120}, {100, 250, 600}, {100000, 50, 400}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("length " + std::to_string(c.length) + ", copied after " + std::to_string(c.copyAfter));
        uint32_t seed = 12345u + static_cast<uint32_t>(c.length);
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return static_cast<double>((seed >> 16) % 2001) - 1000.0;
        };
        std::deque<double> last(static_cast<size_t>(c.length), 0.0);
        auto expectWindow = [&](MovingAverageFilter& f, double x, const char* which) {
            const double mean = f.Add(x);
            const double sum = std::accumulate(last.begin(), last.end(), 0.0);
            const auto [low, high] = std::minmax_element(last.begin(), last.end());
            EXPECT_NEAR(mean, sum / c.length, 1e-9) << which;
            EXPECT_EQ(f.GetRange(), *high - *low) << which;
        };
        MovingAverageFilter original(c.length);
        for (int i = 0; i < c.copyAfter; ++i)
        {
            const double x = next();
            last.pop_front();
            last.push_back(x);
            expectWindow(original, x, "original");
        }
        MovingAverageFilter constructed(original);
        MovingAverageFilter assigned(7);
        assigned.Add(999.0);
        assigned = original;
        for (int i = c.copyAfter; i < c.inputs; ++i)
        {
            const double x = next();
            last.pop_front();
            last.push_back(x);
            expectWindow(original, x, "original");
            expectWindow(constructed, x, "copy-constructed");
            expectWindow(assigned, x, "assigned");
        }
    }
}

}  // namespace BiquadFilterTestFile
