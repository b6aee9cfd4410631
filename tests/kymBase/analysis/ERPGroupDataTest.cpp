#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/ERPGroupData.h"
#include "kymBase/analysis/WaveformReference.h"

namespace ERPGroupDataTestFile
{

namespace
{
CERPEpoch Constant(size_t n, float value)
{
    return CERPEpoch(CSampleStore(n, value));
}

CERPGroupData Group(std::vector<CERPEpoch> epochs, std::vector<int32_t> picked)
{
    CERPGroupData g;
    g.m_epochs = std::move(epochs);
    g.m_picked = std::move(picked);
    return g;
}

// At 1000 Hz (one sample a ms), trigger at 5 ms, search window 0 to 20 ms after it.
CERPSettings Settings(double mode = 0)
{
    CERPSettings s;
    s.m_baselineMode = mode;
    s.m_preTriggerTime = 5.0;
    s.m_searchStart = 0.0;
    s.m_searchEnd = 20.0;
    return s;
}

std::vector<float> Average(const CERPGroupData& g) { return {g.m_average.begin(), g.m_average.end()}; }
} // namespace

// Two picked epochs, constant 1 and 3, no baseline: the average is 2 everywhere; its
// extremes are at the search start (time 0, the first of equal values), Max-Min 0.
TEST(ERPGroupDataTest, TwoConstantEpochs)
{
    CERPGroupData g = Group({Constant(40, 1.0f), Constant(40, 3.0f)}, {0, 1});
    CERPSettings s = Settings();
    s.m_cursors[0] = 10.0;   // 5 ms after the trigger
    s.m_cursors[1] = 0.0;    // at sample 0: left out
    s.m_cursors[2] = 40.0;   // at L: left out
    s.m_cursors[3] = 0.5;    // inside: sample 0, -4.5 ms
    std::vector<double> p = {9, 9, 9};
    ASSERT_TRUE(CERPGroupData::CalculateParameters(g, s, p, 1000.0));
    EXPECT_EQ(Average(g), std::vector<float>(40, 2.0f));
    const std::vector<double> expected = {0, 2, 0, 2, 0, 0, 2, 5, 0, 0, 0, 0, 2, -4.5, 0, 0, 0, 0, 0};
    EXPECT_EQ(p, expected);
    EXPECT_EQ(g.m_largestDeviation, 3.0f);
    EXPECT_EQ(g.m_smallestDeviation, 1.0f);
    EXPECT_EQ(g.m_averageMax, 2.0f);
    EXPECT_EQ(g.m_averageMin, 2.0f);
}

// Baselines: before the trigger (nothing with a pre-trigger time of 0), over a window
// (the window's length divides even where the epoch ends inside it), or none.
TEST(ERPGroupDataTest, Baselines)
{
    // Ramp 0, 1, ..., 19.
    CSampleStore ramp;
    for (int i = 0; i < 20; ++i)
        ramp.push_back(static_cast<float>(i));
    struct Case
    {
        const char* name;
        double mode, pre, start, end;
        double baseline;
    } cases[] = {
        {"before a trigger at 0", 1, 0.0, 0, 0, 0.0},
        {"before a trigger at 5 ms", 1, 5.0, 0, 0, 2.0},          // mean of 0..4
        {"window 2 to 6 ms", 2, 5.0, 2, 6, 8.5},                   // mean of 7..10
        {"window past the end", 2, 5.0, 13, 17, (18 + 19) / 4.0},  // 18, 19 of 18..21
        {"window before the start", 2, 5.0, -8, -6, 0.0 / 2},      // -3..-2: nothing there
        {"reversed window", 2, 5.0, 6, 2, 0.0},
        {"no baseline", 0, 5.0, 2, 6, 0.0},
        {"unknown mode", 3, 5.0, 2, 6, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CERPGroupData g = Group({CERPEpoch(ramp)}, {0});
        CERPSettings s = Settings(c.mode);
        s.m_preTriggerTime = c.pre;
        s.m_baselineStart = c.start;
        s.m_baselineEnd = c.end;
        std::vector<double> p;
        ASSERT_TRUE(CERPGroupData::CalculateParameters(g, s, p, 1000.0));
        EXPECT_DOUBLE_EQ(g.m_epochs[0].m_baseline, c.baseline);
        EXPECT_FLOAT_EQ(g.m_average[7], static_cast<float>(7 - c.baseline));
    }
}

// Which epochs count: indices outside the list are skipped; a shorter epoch adds its
// own samples and still counts in the divisor; with none counted nothing is divided.
TEST(ERPGroupDataTest, PickedEpochs)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> picked;
        bool result;
        std::vector<float> average;
    } cases[] = {
        {"skipped indices", {-1, 5, 0}, true, std::vector<float>(6, 1.0f)},
        {"shorter epoch", {0, 1}, true, {2.0f, 2.0f, 2.0f, 2.0f, 0.5f, 0.5f}},
        {"the same twice", {1, 1}, true, {3.0f, 3.0f, 3.0f, 3.0f, 0.0f, 0.0f}},
        {"none counts", {-1, 2}, false, std::vector<float>(6, 0.0f)},
        {"none picked", {}, false, std::vector<float>(6, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CERPGroupData g = Group({Constant(6, 1.0f), Constant(4, 3.0f)}, c.picked);
        std::vector<double> p;
        EXPECT_EQ(CERPGroupData::CalculateParameters(g, Settings(), p, 1000.0), c.result);
        EXPECT_EQ(Average(g), c.average);
        for (float v : g.m_average)
            EXPECT_TRUE(std::isfinite(v));
        if (!c.result)
            EXPECT_EQ(p, std::vector<double>(19, 0.0));
    }
}

TEST(ERPGroupDataTest, RefusedAndEmptyWindows)
{
    std::vector<double> p = {1, 2};
    CERPGroupData none;
    EXPECT_FALSE(CERPGroupData::CalculateParameters(none, Settings(), p, 1000.0));
    EXPECT_EQ(p, std::vector<double>(19, 0.0));
    for (double rate : {0.0, -5.0, std::nan("")})
    {
        CERPGroupData g = Group({Constant(10, 1.0f)}, {0});
        EXPECT_FALSE(CERPGroupData::CalculateParameters(g, Settings(), p, rate)) << rate;
    }

    // An empty search window leaves the running extremes with index -1.
    CERPGroupData g = Group({Constant(10, 1.0f)}, {0});
    CERPSettings s = Settings();
    s.m_searchStart = 3.0;
    s.m_searchEnd = 3.0;
    ASSERT_TRUE(CERPGroupData::CalculateParameters(g, s, p, 1000.0));
    EXPECT_EQ(p[1], -10000000.0);
    EXPECT_EQ(p[2], -6.0);
    EXPECT_EQ(p[3], 10000000.0);
    EXPECT_EQ(p[4], -6.0);
    EXPECT_EQ(p[5], -20000000.0);

    // A window that starts before the epoch is searched from its first sample; one
    // past its end stops at L.
    s.m_searchStart = -1000.0;
    s.m_searchEnd = 1000.0;
    g.m_epochs[0].m_samples[9] = 4.0f;
    ASSERT_TRUE(CERPGroupData::CalculateParameters(g, s, p, 1000.0));
    EXPECT_EQ(p[1], 4.0);
    EXPECT_EQ(p[2], 4.0);  // sample 9, 4 ms after the trigger
    EXPECT_EQ(p[3], 1.0);
    EXPECT_EQ(p[4], -5.0); // sample 0
}

// Noisy epochs of two lengths, baseline window and before-trigger baseline, against
// numpy (fixture made by make_waveform_reference.py).
TEST(ERPGroupDataTest, AgreesWithNumpy)
{
    const CWaveformReference& ref = CWaveformReference::Get();
    ASSERT_TRUE(ref.IsLoaded());
    std::vector<CERPEpoch> epochs;
    for (int k = 0; k < 4; ++k)
        epochs.emplace_back(ref.Samples("erp.epoch" + std::to_string(k)));
    for (const std::string name : {"erp_window", "erp_before"})
    {
        SCOPED_TRACE(name);
        const std::vector<double>& args = ref.Values(name + ".args");
        ASSERT_EQ(args.size(), 13u);
        CERPSettings s;
        s.m_baselineMode = args[0];
        s.m_preTriggerTime = args[1];
        s.m_baselineStart = args[2];
        s.m_baselineEnd = args[3];
        s.m_searchStart = args[4];
        s.m_searchEnd = args[5];
        for (int k = 0; k < 6; ++k)
            s.m_cursors[k] = args[6 + static_cast<size_t>(k)];
        const std::vector<double>& picked = ref.Values(name + ".picked");
        CERPGroupData g = Group(epochs, std::vector<int32_t>(picked.begin(), picked.end()));
        std::vector<double> p;
        ASSERT_TRUE(CERPGroupData::CalculateParameters(g, s, p, args[12]));

        const std::vector<double>& average = ref.Values(name + ".average");
        ASSERT_EQ(g.m_average.size(), average.size());
        for (size_t i = 0; i < average.size(); ++i)
            EXPECT_FLOAT_EQ(g.m_average[i], static_cast<float>(average[i])) << i;
        const std::vector<double>& params = ref.Values(name + ".params");
        ASSERT_EQ(p.size(), params.size());
        for (size_t i = 0; i < params.size(); ++i)
            EXPECT_NEAR(p[i], params[i], 1e-9 * (1.0 + std::fabs(params[i]))) << i;
        const std::vector<double>& baselines = ref.Values(name + ".baselines");
        for (size_t k = 0; k < baselines.size(); ++k)
            EXPECT_NEAR(g.m_epochs[k].m_baseline, baselines[k], 1e-12) << k;
        const std::vector<double>& extremes = ref.Values(name + ".extremes");
        ASSERT_EQ(extremes.size(), 4u);
        EXPECT_FLOAT_EQ(g.m_largestDeviation, static_cast<float>(extremes[0]));
        EXPECT_FLOAT_EQ(g.m_smallestDeviation, static_cast<float>(extremes[1]));
        EXPECT_FLOAT_EQ(g.m_averageMax, static_cast<float>(extremes[2]));
        EXPECT_FLOAT_EQ(g.m_averageMin, static_cast<float>(extremes[3]));
    }
}

}  // namespace ERPGroupDataTestFile
