// The spike filter the QRS detector runs first, on small stretches worked out by hand:
// a spike of one or two samples on a quiet signal becomes the straight line through
// its neighbours, anything wider or rounder (a QRS complex, however narrow) stays, and
// sample by sample it cleans what it cleans over a stretch at hand, a fixed number of
// samples late.
#include "analysis/SpikeFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace SpikeFilterTestFile
{
namespace
{
// 200 samples of a slow ramp, 0.001 mV a sample: quiet.
std::vector<float> Ramp()
{
    std::vector<float> y(200);
    for (size_t i = 0; i < y.size(); ++i)
        y[i] = 0.001f * static_cast<float>(i);
    return y;
}

std::vector<float> With(std::vector<float> y, size_t at, const std::vector<float>& added)
{
    for (size_t k = 0; k < added.size(); ++k)
        y[at + k] += added[k];
    return y;
}
} // namespace

// At 500 samples/s and a typical QRS width of 35 ms (spikes of up to two samples),
// and at 250/s with a rodent's 10 ms (one sample: two are already a complex's half).
TEST(SpikeFilter, TakesOutOnlySpikesOfOneOrTwoSamples)
{
    struct Case
    {
        const char* name;
        double rate, qrsMs;
        std::vector<float> added; // from sample 100 on
        bool removed;
    };
    const Case cases[] = {
        {"one sample up", 500, 35, {1.0f}, true},
        {"one sample down", 500, 35, {-0.5f}, true},
        {"two samples", 500, 35, {0.8f, 1.0f}, true},
        {"three samples", 500, 35, {0.6f, 1.0f, 0.6f}, false},
        {"a narrow complex, 4 samples up and down", 500, 35, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f}, false},
        {"two samples, rodent's width", 250, 10, {0.8f, 1.0f}, false},
        {"one sample, rodent's width", 250, 10, {1.0f}, true},
        {"a step, not back", 500, 35, std::vector<float>(100, 1.0f), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<float> ramp = Ramp();
        std::vector<float> y = With(ramp, 100, c.added);
        const std::vector<float> before = y;
        CSpikeFilter(c.rate, c.qrsMs).Apply(y.data(), y.size());
        for (size_t i = 0; i < y.size(); ++i)
            if (c.removed)
                EXPECT_NEAR(y[i], ramp[i], 1e-6) << i; // the line through the neighbours is the ramp
            else
                EXPECT_EQ(y[i], before[i]) << i;
    }
}

// A spike beside another deflection (not quiet around it) stays for the detector; one
// riding on a complex is taken out only when R is placed (ApplyRiding). A sample
// without a value is no spike.
TEST(SpikeFilter, RidingSpikesOnlyWhenPlacingR)
{
    // A complex: 10 samples up to 1 mV and 10 down, a spike of 0.35 mV on its rise:
    // not clear of the steps beside it (a quarter of its height), but three times them.
    std::vector<float> complex = Ramp();
    for (int k = 0; k <= 20; ++k)
        complex[static_cast<size_t>(90 + k)] += 0.1f * static_cast<float>(k <= 10 ? k : 20 - k);
    const std::vector<float> plain = complex;
    complex[95] += 0.35f;
    const CSpikeFilter filter(500, 35);
    std::vector<float> y = complex;
    filter.Apply(y.data(), y.size());
    EXPECT_EQ(y, complex);
    filter.ApplyRiding(y.data(), y.size());
    for (size_t i = 0; i < y.size(); ++i)
        EXPECT_NEAR(y[i], plain[i], 1e-6) << i;

    std::vector<float> gap = Ramp();
    gap[100] = std::nanf("");
    std::vector<float> z = gap;
    filter.Apply(z.data(), z.size());
    EXPECT_TRUE(std::isnan(z[100]));
    for (size_t i = 0; i < z.size(); ++i)
        if (i != 100)
            EXPECT_EQ(z[i], gap[i]) << i;
}

// Sample by sample the filter gives what it gives over the stretch, GetDelay samples
// late, and the rest when drained: at every rate, spikes near the start and the end too.
TEST(SpikeFilter, PushedSampleBySampleItCleansAlike)
{
    for (double rate : {125.0, 500.0, 4000.0})
    {
        SCOPED_TRACE(rate);
        std::vector<float> y = Ramp();
        for (size_t at : {4u, 40u, 41u, 120u, 193u})
            y[at] += 1.0f;
        std::vector<float> expected = y;
        CSpikeFilter filter(rate, 35);
        filter.Apply(expected.data(), expected.size());
        std::vector<float> out;
        int late = 0;
        for (float x : y)
        {
            float clean = 0.0f;
            if (filter.Push(x, clean))
                out.push_back(clean);
            else
                ++late;
        }
        EXPECT_EQ(late, filter.GetDelay());
        const std::vector<float> rest = filter.Drain();
        out.insert(out.end(), rest.begin(), rest.end());
        EXPECT_EQ(out, expected);
        EXPECT_NEAR(expected[120], y[119] + 0.001f, 1e-6); // taken out
    }
}
} // namespace SpikeFilterTestFile
