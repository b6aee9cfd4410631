// Block-wise physiology routines run through the recomputation pass on hand-made
// channel tables. Expected values are worked by hand (the arithmetic is in the
// comments) or follow from the definitions of the measures.
#include "acquisition/AcquisitionSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "computed/BlockRecompute.h"
#include "analysis/CompChannelSettings.h"
#include "computed/ComputedDataChannel.h"
#include "analysis/KymOnlineCalcData.h"
#include "computed/KymOnlineCardioCalcs.h"
#include "computed/RecomputeRoutineFamilies.h"
#include "data/Block.h"

#include "RecomputeJobTable.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <cmath>
#include <vector>

namespace PhysiologyRecomputeRoutinesTestFile
{

namespace physiology_routines_test
{
// Computed channel 128 over up to three sources (channels 0, 1, 2).
struct CRoutineFixture : CRecomputeJobTable
{
    std::array<CSampleStore, 3> sources;
    CComputedDataChannel channel{128};
    CCompChannelSettings definition;

    CRoutineFixture(int32_t type, int32_t sub, double rate)
    {
        settings.SetSpeed(rate);
        definition.m_functionType = type;
        definition.m_functionOption = sub;
        definition.m_sourceChannels[0] = 0;
    }
    void SetSource(int k, std::vector<float> samples)
    {
        sources[static_cast<size_t>(k)] = CSampleStore(samples.begin(), samples.end());
        table[static_cast<size_t>(k)] = &sources[static_cast<size_t>(k)];
        definition.m_sourceChannels[k] = k;
    }
    void Parameters(double p1, double p2 = 0.0, double p3 = 0.0, double p4 = 0.0)
    {
        definition.SetParameter(1, p1);
        definition.SetParameter(2, p2);
        definition.SetParameter(3, p3);
        definition.SetParameter(4, p4);
    }
    int32_t Run()
    {
        int32_t largest = 0;
        for (const CSampleStore& s : sources)
            largest = std::max(largest, static_cast<int32_t>(s.size()));
        return RunJob(channel, definition, largest, true);
    }
    std::vector<float> Out() const { return {channel.GetSamples().begin(), channel.GetSamples().end()}; }
};

std::vector<float> Repeat(float v, size_t n) { return std::vector<float>(n, v); }
std::vector<float> Join(std::vector<float> a, const std::vector<float>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// A 0/1 square wave: `high` samples at 1 then `low` at 0, repeated, starting low for `lead` samples.
std::vector<float> Square(size_t lead, size_t high, size_t low, size_t n)
{
    std::vector<float> x(n, 0.0f);
    for (size_t i = lead; i < n; ++i)
        x[i] = ((i - lead) % (high + low)) < high ? 1.0f : 0.0f;
    return x;
}
} // namespace physiology_routines_test
using namespace physiology_routines_test;

TEST(PhysiologyRecomputeRoutines, FamilyAnswersTheTypesItOwns)
{
    struct Row
    {
        int32_t type, sub;
        bool owned;
    };
    const Row rows[] = {
        {4, 0, true},   {4, 1, true},   {4, 2, true},   {4, 3, true},   {4, 4, true},   {4, 7, true},
        {4, 8, true},   {4, -1, true},  {4, 5, true},   {4, 6, true},   {4, 9, true},   {23, 0, true},  {23, 2, true},  {23, 3, false},   {7, 2, true},   {7, 1, false},  {10, 0, true},
        {12, 7, true},  {12, 15, true}, {12, 16, false}, {12, 6, false}, {14, 0, true},  {14, 3, true},
        {16, 0, true},  {17, 0, true},  {17, 1, true},  {17, 2, false}, {18, 0, true},  {19, 0, true},
        {19, 4, false}, {20, 1, true},  {21, 2, true},  {21, 3, false}, {22, 0, true},  {22, 1, true},
        {22, 2, true},  {22, 7, true},  {100, 0, true}, {103, 2, true}, {2, 0, false},  {104, 0, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(static_cast<bool>(FindPhysiologyRecomputeRoutine(r.type, r.sub)), r.owned) << r.type << "/" << r.sub;
}

TEST(PhysiologyRecomputeRoutines, BreathByBreathGasNeedsThreeBreaths)
{
    // Breaths on the gas signal (rises through 1, falls below 0.5): two breaths give no
    // value, and without the flow channel nothing is computed; the channel stays zeros.
    for (bool flow : {true, false})
    {
        CRoutineFixture f(4, 3, 10.0);
        f.Parameters(1.0, 0.5);
        f.SetSource(0, Join(Square(2, 3, 5, 16), Repeat(0.0f, 4)));
        if (flow)
            f.SetSource(1, Repeat(1.0f, 20));
        EXPECT_EQ(f.Run(), 0) << flow;
        EXPECT_EQ(f.Out(), Repeat(0.0f, 20)) << flow;
    }
}

TEST(PhysiologyRecomputeRoutines, PointwiseConversions)
{
    struct Row
    {
        const char* what;
        int32_t type, sub;
        std::array<double, 4> p;
        std::vector<float> in;
        std::vector<float> expected;
    };
    const Row rows[] = {
        // 10 x 0.5 - 2 = 3; -4 x 0.5 - 2 = -4.
        {"parallel volume", 17, 0, {2, 0.5, 0, 0}, {10, -4}, {3, -4}},
        {"Baan volume", 17, 1, {2, 0.5, 0, 0}, {10}, {3}},
        // 90 -> table[10] = 60; 95.5 -> 79 + 0.5 x (86 - 79) = 82.5; ends held at 44 and 145.
        {"PaO2", 22, 0, {}, {90, 95.5f, 79, 100, 60, 130}, {60, 82.5f, 44, 145, 44, 145}},
        {"PaO2 other sub-type", 22, 5, {}, {81}, {45}},
    };
    for (const Row& r : rows)
    {
        CRoutineFixture f(r.type, r.sub, 100.0);
        f.Parameters(r.p[0], r.p[1], r.p[2], r.p[3]);
        f.SetSource(0, r.in);
        ASSERT_EQ(f.Run(), 0) << r.what;
        const std::vector<float> out = f.Out();
        ASSERT_EQ(out.size(), r.expected.size()) << r.what;
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_FLOAT_EQ(out[i], r.expected[i]) << r.what << " sample " << i;
    }
}

TEST(PhysiologyRecomputeRoutines, Sonomicrometry)
{
    {
        // pi / 6 x 10 x 10 x 10 mm^3 = 523.6 mm^3 = 0.5236 mL.
        CRoutineFixture f(20, 0, 100.0);
        f.SetSource(0, {10, 2});
        f.SetSource(1, {10, 3});
        f.SetSource(2, {10, 4});
        ASSERT_EQ(f.Run(), 0);
        EXPECT_NEAR(f.Out()[0], 0.5236, 1e-4);
        EXPECT_NEAR(f.Out()[1], 3.14159 / 6000.0 * 24.0, 1e-6);
    }
    {
        // Without the third diameter there is no volume.
        CRoutineFixture f(20, 0, 100.0);
        f.SetSource(0, {10, 2});
        f.SetSource(1, {10, 3});
        f.definition.m_sourceChannels[2] = 2; // set, but absent from the table
        ASSERT_EQ(f.Run(), 0);
        EXPECT_TRUE(f.Out().empty());
    }
    {
        // Range 0..20: tolerance 1. The spike of +5 at sample 3 is more than 2 x 0 + 1
        // away from the previous value 1 while the next sample is not, so it becomes the
        // mean of the next sample and the previous value: 1, the previous value.
        CChannelUnitsSettings units;
        units.SetTop(20.0);
        units.SetBottom(0.0);
        CRoutineFixture f(20, 1, 100.0);
        f.definition.m_sourceUnits[0] = &units;
        f.SetSource(0, {1, 1, 1, 6, 1, 1, 1});
        ASSERT_EQ(f.Run(), 0);
        const std::vector<float> expected{1, 1, 1, 1, 1, 1, 1};
        EXPECT_EQ(f.Out(), expected);
    }
    {
        // A step that stays (the next sample is as far off) is replaced by the
        // previous value once, then the allowed change grows only by the tolerance.
        CChannelUnitsSettings units;
        units.SetTop(20.0);
        units.SetBottom(0.0);
        CRoutineFixture f(20, 1, 100.0);
        f.definition.m_sourceUnits[0] = &units;
        f.SetSource(0, {0, 0, 5, 5, 0});
        ASSERT_EQ(f.Run(), 0);
        // i=2: |5-0| > 1 and |5-0| >= 1: held at 0. i=3: same, 0. The last sample is copied.
        const std::vector<float> expected{0, 0, 0, 0, 0};
        EXPECT_EQ(f.Out(), expected);
    }
}

TEST(PhysiologyRecomputeRoutines, TimeShiftAndTemplateMatch)
{
    std::vector<float> ramp(30);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i);
    {
        // -0.01 s at 1000 per second: out(i) = x(i + 10), the last 10 hold x(29).
        CRoutineFixture f(18, 0, 1000.0);
        f.Parameters(-0.01);
        f.SetSource(0, ramp);
        ASSERT_EQ(f.Run(), 0);
        const std::vector<float> out = f.Out();
        for (size_t i = 0; i < 30; ++i)
            EXPECT_EQ(out[i], i < 20 ? static_cast<float>(i + 10) : 29.0f) << i;
        EXPECT_EQ(f.delays[128], 10);
    }
    {
        // +0.005 s: out(i) = x(0) for i < 5, then x(i - 5).
        CRoutineFixture f(18, 0, 1000.0);
        f.Parameters(0.005);
        f.SetSource(0, ramp);
        ASSERT_EQ(f.Run(), 0);
        const std::vector<float> out = f.Out();
        for (size_t i = 0; i < 30; ++i)
            EXPECT_EQ(out[i], i < 5 ? 0.0f : static_cast<float>(i - 5)) << i;
        EXPECT_EQ(f.delays[128], 5);
    }
    {
        // Template of 4: upper bounds 10 and lower bounds 2 except the second sample
        // (lower 5). The window at s matches when x(s..s+3) lie in the bounds; its
        // maximum goes to s + 2. The source offset 1 and half 2 zero 3 samples at each end.
        std::vector<float> x{0, 3, 6, 3, 3, 0, 0, 0, 0, 0, 0, 0};
        CRoutineFixture f(16, 0, 100.0);
        f.Parameters(0, 4);
        f.definition.m_extraParameters = {0, 0, 0, 0, 10, 10, 10, 10, 2, 5, 2, 2};
        f.SetSource(0, x);
        f.delays[0] = 1;
        ASSERT_EQ(f.Run(), 0);
        // s = 1: 3,6,3,3 -> matches (6 >= 5), max 6 at 3. s = 2: 6,3 (3 < 5) no.
        const std::vector<float> expected{0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(f.Out(), expected);
        EXPECT_EQ(f.delays[128], 3);
    }
    for (size_t extras : {11u, 15u, 0u})
    {
        // 12, 13 or 14 extra parameters suit a template of 4; 11 or 15 do not.
        CRoutineFixture f(16, 0, 100.0);
        f.Parameters(0, 4);
        f.definition.m_extraParameters.assign(extras, 1.0);
        f.SetSource(0, ramp);
        ASSERT_EQ(f.Run(), 0);
        EXPECT_TRUE(f.Out().empty()) << extras;
    }
    for (size_t extras : {12u, 13u, 14u})
    {
        CRoutineFixture f(16, 0, 100.0);
        f.Parameters(0, 4);
        f.definition.m_extraParameters.assign(extras, 1.0);
        f.SetSource(0, ramp);
        ASSERT_EQ(f.Run(), 0);
        EXPECT_EQ(f.Out().size(), ramp.size()) << extras;
    }
}

TEST(PhysiologyRecomputeRoutines, PowerWindowsAndBands)
{
    auto sine = [](double hz, double rate, size_t n) {
        std::vector<float> x(n);
        for (size_t i = 0; i < n; ++i)
            x[i] = static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
        return x;
    };
    {
        // Alpha needs 100 samples per second.
        CRoutineFixture f(12, 7, 50.0);
        f.SetSource(0, sine(10, 50, 500));
        EXPECT_EQ(f.Run(), 37);
        EXPECT_TRUE(f.Out().empty());
    }
    {
        // Parameter 4 = 2 at 200 per second: a 2000-sample window, edge 1000; 1500 samples are too few.
        CRoutineFixture f(10, 0, 200.0);
        f.Parameters(40, 1, 0, 2);
        f.SetSource(0, sine(10, 200, 1500));
        EXPECT_EQ(f.Run(), 0);
        EXPECT_TRUE(f.Out().empty());
    }
    std::array<float, 2> inside{};
    for (int k = 0; k < 2; ++k)
    {
        // Alpha at 100 per second: a 100-sample window, edges of 50 samples holding
        // the first and last full value.
        CRoutineFixture f(12, 7, 100.0);
        f.SetSource(0, sine(k == 0 ? 10.0 : 25.0, 100, 1000));
        ASSERT_EQ(f.Run(), 0);
        const std::vector<float> out = f.Out();
        ASSERT_EQ(out.size(), 1000u);
        EXPECT_EQ(f.delays[128], 50);
        for (size_t g = 0; g < 50; ++g)
        {
            EXPECT_EQ(out[g], out[50]);
            EXPECT_EQ(out[999 - g], out[950]);
        }
        inside[static_cast<size_t>(k)] = out[500];
    }
    // A 10 Hz sine lies in the 8-12 Hz band, a 25 Hz one does not.
    EXPECT_GT(inside[0], 0.0f);
    EXPECT_GT(inside[0], 100.0f * inside[1]);
}

TEST(PhysiologyRecomputeRoutines, DigitalInputAndTiming)
{
    {
        // mask1 = 0b0101 (set bits count), mask2 = 0b0010 (clear bits count).
        // 5 = 0101 -> 0101 | 0010 = 7; 2 = 0010 -> 0000; 0 -> 0010 = 2; 15 -> 0101 = 5.
        CRoutineFixture f(14, 0, 100.0);
        f.Parameters(5, 2, 0);
        f.SetSource(0, {5, 2, 0, 15});
        ASSERT_EQ(f.Run(), 0);
        const std::vector<float> expected{7, 0, 2, 5};
        EXPECT_EQ(f.Out(), expected);
    }
    // A square wave of period 100 samples (30 high, 70 low) at 1000 per second,
    // rising at 10, 110, 210, ...: the first whole cycle closes at 110.
    const std::vector<float> square = Square(10, 30, 70, 1000);
    struct Row
    {
        int32_t sub;
        float value;
    };
    const Row rows[] = {
        {1, 10.0f},    // 1000 / 100
        {2, 0.1f},     // 100 / 1000 s
        {3, 0.03f},    // 30 samples on
        {4, 0.07f},    // 70 samples off
        {5, 30.0f},    // 30 x 100 / 100 %
    };
    for (const Row& r : rows)
    {
        CRoutineFixture f(14, r.sub, 1000.0);
        f.Parameters(1, 0, 0);
        f.SetSource(0, square);
        ASSERT_EQ(f.Run(), 0);
        const std::vector<float> out = f.Out();
        ASSERT_EQ(out.size(), 1000u);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_FLOAT_EQ(out[i], r.value) << r.sub << " sample " << i;
    }
    {
        // Count with a first window of 0.35 s and then 0.2 s windows. The countdown
        // falls by one every sample and is looked at only at a counted edge: at sample
        // i it is 350 - (i + 1). Edges at 110, 210, 310 count 1, 2, 3; at 410 the
        // countdown is -61: the count 4 restarts at 0 with 200 samples, so at i it is
        // 200 - (i - 410). 510 -> 1 (100 left); 610 -> 2 (0 is not below 0); 710 -> 3,
        // -100: restart at 0 with 200; 810 -> 1; 910 -> 2 (0 left).
        CRoutineFixture f(14, 6, 1000.0);
        f.Parameters(1, 0.2, 0, 0.35);
        f.SetSource(0, square);
        ASSERT_EQ(f.Run(), 0);
        const std::vector<float> out = f.Out();
        const std::vector<std::pair<size_t, float>> checks{{0, 1}, {109, 1}, {110, 1}, {210, 2}, {310, 3}, {409, 3},
                                                           {410, 0}, {510, 1}, {610, 2}, {710, 0}, {810, 1}, {999, 2}};
        for (const auto& [i, v] : checks)
            EXPECT_EQ(out[i], v) << i;
    }
    {
        // One rising edge only: no whole cycle, an empty channel.
        CRoutineFixture f(14, 1, 1000.0);
        f.Parameters(1, 0, 0);
        f.SetSource(0, Join(Repeat(0, 50), Repeat(1, 50)));
        ASSERT_EQ(f.Run(), 0);
        EXPECT_TRUE(f.Out().empty());
    }
}

TEST(PhysiologyRecomputeRoutines, EventLineNeedsATwentiethOfASecond)
{
    // 2.5 V is code 8 (line 0), 1.0 V code 3 (lines 2 and 3), 0 V code 0.
    struct Row
    {
        int32_t sub;
        float level;
        size_t length;
        bool marked;
    };
    const Row rows[] = {
        {0, 2.5f, 49, false}, {0, 2.5f, 50, true}, {3, 1.0f, 60, true}, {2, 1.0f, 60, true},
        {1, 1.0f, 60, false}, {0, 1.0f, 60, false}, {7, 2.5f, 60, false},
    };
    for (const Row& r : rows)
    {
        CRoutineFixture f(19, r.sub, 1000.0);
        f.SetSource(0, Join(Join(Repeat(0, 20), Repeat(r.level, r.length)), Repeat(0, 20)));
        ASSERT_EQ(f.Run(), 0);
        const std::vector<float> out = f.Out();
        for (size_t i = 0; i < out.size(); ++i)
        {
            const bool inside = i >= 20 && i < 20 + r.length;
            ASSERT_EQ(out[i], inside && r.marked ? 1.0f : 0.0f) << r.sub << "/" << r.length << " sample " << i;
        }
    }
    {
        // A run still active at the end is not marked.
        CRoutineFixture f(19, 0, 1000.0);
        f.SetSource(0, Join(Repeat(0, 10), Repeat(2.5f, 100)));
        ASSERT_EQ(f.Run(), 0);
        EXPECT_EQ(f.Out(), Repeat(0, 110));
    }
}

TEST(PhysiologyRecomputeRoutines, Workload)
{
    {
        // Stages (1 min, 50) and (2 min, 100) at 10 per second: 600 x 50, 1200 x 100, then 0.
        CRoutineFixture f(4, 6, 10.0);
        f.Parameters(0, 1, 0);
        f.definition.m_extraParameters = {1, 50, 2, 100};
        f.SetSource(0, Repeat(1, 2000));
        ASSERT_EQ(f.Run(), 0);
        EXPECT_EQ(f.Out(), Join(Join(Repeat(50, 600), Repeat(100, 1200)), Repeat(0, 200)));
    }
    {
        // Ergometer: source x level x K x 6 = 2 x 50 x 0.5 x 6 = 300 for 0.1 min at
        // 10 per second ((float)0.1 x 600 = 60.0000009: 60 samples).
        CRoutineFixture f(4, 6, 10.0);
        f.Parameters(0, 0.5, 1);
        f.definition.m_extraParameters = {0.1, 50};
        f.SetSource(0, Repeat(2, 100));
        ASSERT_EQ(f.Run(), 0);
        EXPECT_EQ(f.Out(), Join(Repeat(300, 60), Repeat(0, 40)));
    }
    {
        // Treadmill with the grade on source 2: sin(30 x 3.14159 / 180) x K x speed.
        CRoutineFixture f(4, 6, 10.0);
        f.Parameters(0, 2, 2);
        f.SetSource(0, {3, 3});
        f.SetSource(1, {30, 0});
        ASSERT_EQ(f.Run(), 0);
        EXPECT_NEAR(f.Out()[0], std::sin(30 * 3.14159 / 180) * 2 * 3, 1e-5);
        EXPECT_EQ(f.Out()[1], 0.0f);
    }
    {
        // The grade channel named but absent: nothing to scale, the zeros stay.
        CRoutineFixture f(4, 6, 10.0);
        f.Parameters(0, 2, 2);
        f.definition.m_extraParameters = {1, 50};
        f.SetSource(0, {3, 3});
        f.definition.m_sourceChannels[1] = 7;
        ASSERT_EQ(f.Run(), 0);
        EXPECT_EQ(f.Out(), Repeat(0, 2));
    }
}

TEST(PhysiologyRecomputeRoutines, MixingChamberVentilationAndRER)
{
    {
        // 100 per second: T = 1500, updates at 1500, 3001, 4502 from a ramp of 1 per sample.
        CRoutineFixture f(4, 9, 100.0);
        std::vector<float> ramp(5000);
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<float>(i);
        f.SetSource(0, ramp);
        ASSERT_EQ(f.Run(), 0);
        const std::vector<float> out = f.Out();
        EXPECT_EQ(out[1499], 0.0f);
        EXPECT_EQ(out[1500], 6000.0f);            // (1500 - 0) x 4
        EXPECT_EQ(out[3000], 6000.0f);
        EXPECT_EQ(out[3001], 6004.0f);            // (3001 - 1500) x 4
        EXPECT_EQ(out[4502], 6004.0f);            // (4502 - 3001) x 4
    }
    {
        // Mode 0, w = 10.5 samples: blocks of 11 at 0, 12, 24, ... O2 = 4, CO2 = 1 in
        // the first 12 samples, CO2 = 2 after: ratios 0.25 then 0.5. n = 60, b = 10.5,
        // L = 49, e = 5: out(k + 5) = 0.25 for k = 0..11, 0.5 for k = 12..48, then
        // samples 50..59 hold the last value.
        CRoutineFixture f(4, 5, 10.0);
        f.Parameters(1.05, 0, 0, 0);
        f.SetSource(0, Repeat(4, 60));
        f.SetSource(1, Join(Repeat(1, 12), Repeat(2, 48)));
        ASSERT_EQ(f.Run(), 0);
        const std::vector<float> out = f.Out();
        EXPECT_EQ(out, Join(Join(Repeat(0, 5), Repeat(0.25f, 12)), Repeat(0.5f, 43)));
        EXPECT_EQ(f.delays[128], 5);
    }
    {
        // Mode 2 (Haldane) over blocks of 10 samples with O2 16 % and CO2 4 %:
        // FeN2 = 80, r = 80 / 79.06, RER = (4 - 0.04 r) / (80 x 0.265 - 16) = 0.761447.
        CRoutineFixture f(4, 5, 10.0);
        f.Parameters(1, 0, 2, 0);
        f.SetSource(0, Repeat(16, 50));
        f.SetSource(1, Repeat(4, 50));
        ASSERT_EQ(f.Run(), 0);
        const std::vector<float> out = f.Out();
        ASSERT_EQ(out.size(), 50u);
        for (float v : out)
            ASSERT_NEAR(v, 0.761447, 1e-5);
    }
    {
        // Mode 1 (closed chamber) at 1 per second: the points 120 to 279 of O2 falling by
        // 0.01 and CO2 rising by 0.008 per sample, on t = i x 0.0001, have slopes -100 and
        // 80: RER = 0.8 on samples 1 to 399; sample 0 keeps its 0. Span 10 + 0, offset 5.
        CRoutineFixture f(4, 5, 1.0);
        f.Parameters(10, 0, 1, 0);
        std::vector<float> o2, co2;
        for (int i = 0; i < 400; ++i)
        {
            o2.push_back(20.0f - 0.01f * static_cast<float>(i));
            co2.push_back(0.008f * static_cast<float>(i));
        }
        f.SetSource(0, o2);
        f.SetSource(1, co2);
        ASSERT_EQ(f.Run(), 0);
        const std::vector<float> out = f.Out();
        ASSERT_EQ(out.size(), 400u);
        EXPECT_EQ(out[0], 0.0f);
        for (size_t i = 1; i < out.size(); ++i)
            ASSERT_NEAR(out[i], 0.8, 1e-4) << i;
        EXPECT_EQ(f.delays[128], 5);
    }
    {
        // Closed chamber with a flat O2 trace (no uptake to divide by): the channel is
        // blank, never an infinite or arbitrary ratio. Rows: O2 level, CO2 rise per
        // sample; 400 samples at 1 per second.
        const std::array<std::array<float, 2>, 3> flat = {{{20.9f, 0.008f}, {0.0f, 0.008f}, {20.9f, 0.0f}}};
        for (const auto& row : flat)
        {
            CRoutineFixture f(4, 5, 1.0);
            f.Parameters(10, 0, 1, 0);
            std::vector<float> co2;
            for (int i = 0; i < 400; ++i)
                co2.push_back(0.5f + row[1] * static_cast<float>(i));
            f.SetSource(0, Repeat(row[0], 400));
            f.SetSource(1, co2);
            ASSERT_EQ(f.Run(), 0);
            EXPECT_TRUE(f.Out().empty()) << row[0] << " " << row[1];
        }
    }
    {
        // A window longer than the block empties the channel.
        CRoutineFixture f(4, 5, 10.0);
        f.Parameters(10, 0, 0, 0);
        f.SetSource(0, Repeat(4, 50));
        f.SetSource(1, Repeat(1, 50));
        ASSERT_EQ(f.Run(), 0);
        EXPECT_TRUE(f.Out().empty());
    }
}

TEST(PhysiologyRecomputeRoutines, PulseOximetryQuantities)
{
    // Red codes carry bit 15. A constant red 1000 and infrared 500, alternating: the
    // seeded low-pass filters pass a constant unchanged; the infrared value is 0 until
    // its first sample.
    std::vector<float> codes;
    for (int i = 0; i < 400; ++i)
        codes.push_back(i % 2 == 0 ? static_cast<float>(0x8000 | 1000) : 500.0f);
    struct Row
    {
        double quantity;
        float first, second, later;
    };
    const Row rows[] = {{0, 1000, 1000, 1000}, {1, 0, 500, 500}, {7, 80, 80, 80}};
    for (const Row& r : rows)
    {
        CRoutineFixture f(22, 1, 100.0);
        f.Parameters(r.quantity);
        f.SetSource(0, codes);
        ASSERT_EQ(f.Run(), 0);
        const std::vector<float> out = f.Out();
        ASSERT_EQ(out.size(), codes.size());
        EXPECT_FLOAT_EQ(out[0], r.first) << r.quantity;
        EXPECT_FLOAT_EQ(out[1], r.second) << r.quantity;
        for (size_t i = 2; i < out.size(); ++i)
            ASSERT_FLOAT_EQ(out[i], r.later) << r.quantity << " sample " << i;
    }
    {
        // A quantity outside 0 to 7 writes nothing: the zeros of the sizing stay.
        CRoutineFixture f(22, 1, 100.0);
        f.Parameters(9);
        f.SetSource(0, codes);
        ASSERT_EQ(f.Run(), 0);
        EXPECT_EQ(f.Out(), Repeat(0, codes.size()));
    }
}

TEST(PhysiologyRecomputeRoutines, WindowFilterKeepsTheWindow)
{
    // Mode 0 passes samples between parameter 2 and parameter 3 and zeroes the others.
    CRoutineFixture f(7, 2, 100.0);
    f.Parameters(0, 0, 1);
    f.SetSource(0, {0.5f, 2, -1, 0.7f, 1});
    ASSERT_EQ(f.Run(), 0);
    const std::vector<float> expected{0.5f, 0, 0, 0.7f, 1};
    EXPECT_EQ(f.Out(), expected);
}

TEST(PhysiologyRecomputeRoutines, CalculationResults)
{
    // A blood-pressure record on channel 5 with thresholds as levels; a pressure that
    // beats every 50 samples (20 high, 30 low) at 100 per second.
    std::vector<float> pressure;
    for (int i = 0; i < 1000; ++i)
        pressure.push_back(i % 50 < 20 ? 120.0f : 80.0f);
    CKymOnlineCalcData bp;
    bp.Reset();
    bp.m_kind = CKymOnlineCalcData::KIND_BP_FIRST;
    bp.SetResultCount(17);
    bp.m_channels = {5};
    bp.m_parameters = {0, 110, 90}; // thresholds as levels: upper 110, lower 90
    bp.m_window = 1;
    CKymOnlineCalcData pv = bp;
    pv.m_kind = CKymOnlineCalcData::KIND_PV_LOOP;
    std::vector<CKymOnlineCalcData*> records{&pv, &bp};

    for (int32_t sub : {0, 1, 4})
    {
        // Live: the calculation sees the pressure at its own channel number in the frame.
        CKymOnlineCalcData liveRecord = bp;
        liveRecord.m_sampling_rate = 100.0;
        CKymOnlineBPCalc live(liveRecord);
        std::vector<float> expected;
        std::array<float, 256> frame{};
        for (float p : pressure)
        {
            frame[5] = p;
            live.Calculate(frame.data());
            expected.push_back(static_cast<float>(liveRecord.m_results[static_cast<size_t>(sub)]));
        }
        ASSERT_NE(expected.front(), expected.back()) << sub;

        CRoutineFixture f(101, sub, 100.0);
        f.sources[0] = CSampleStore(pressure.begin(), pressure.end());
        f.table[5] = &f.sources[0];
        f.definition.m_sourceChannels[0] = 5;
        f.definition.SetCalculationContext(760.0, &records);
        ASSERT_EQ(f.Run(), 0);
        EXPECT_EQ(f.Out(), expected) << sub;
        EXPECT_EQ(bp.m_channels, std::vector<int32_t>{5}) << "the block's record keeps its channels";
    }
    struct Row
    {
        const char* what;
        int32_t type, sub;
        bool context;
    };
    const Row unsuitable[] = {
        {"a loop needs two channels", 100, 0, true},
        {"sub-type above the results", 101, 17, true},
        {"negative sub-type", 101, -1, true},
        {"no records", 101, 0, false},
        {"no metabolic record", 102, 0, true},
    };
    for (const Row& r : unsuitable)
    {
        CRoutineFixture f(r.type, r.sub, 100.0);
        f.sources[0] = CSampleStore(pressure.begin(), pressure.end());
        f.table[5] = &f.sources[0];
        f.definition.m_sourceChannels[0] = 5;
        if (r.context)
            f.definition.SetCalculationContext(760.0, &records);
        ASSERT_EQ(f.Run(), 0) << r.what;
        EXPECT_EQ(f.Out(), Repeat(0, pressure.size())) << r.what;
    }
}

namespace physiology_routines_test
{
// Volume of the default head for a constant zeroed flow d from sample 0 at `rate`:
// y = (9 - 1.05 d^2) d; the trapezoid gives y / (2 rate) after sample 0 and y / rate
// more after every further sample.
double DefaultHeadVolume(double d, double rate, size_t k)
{
    const double y = (9.0 - 1.05 * d * d) * d;
    return y / (2.0 * rate) + static_cast<double>(k) * y / rate;
}
// y(1) of polynomial head A: the sum of its coefficients (Python: sum(c)).
constexpr double HEAD_A_AT_1 = 2.159395932950397;

void ExpectVolumes(const std::vector<float>& out, const std::vector<double>& expected, const char* what)
{
    ASSERT_EQ(out.size(), expected.size()) << what;
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], expected[i], 1e-5 * std::max(1.0, std::fabs(expected[i]))) << what << " sample " << i;
}
} // namespace physiology_routines_test

TEST(PhysiologyRecomputeRoutines, SpirometerVolumes)
{
    struct Row
    {
        const char* what;
        int32_t sub;
        std::array<double, 4> p;
        std::vector<double> extra;
        float flow;
        double rate;
        std::function<double(size_t)> expected;
    };
    const size_t n = 300;
    const Row rows[] = {
        // Default head, no corrections: S = 1.3 - 2 x 0.1 / 1.1.
        {"default head", 10, {0, 0, 0, 0.1}, {}, 1.0f, 10.0,
         [](size_t k) { return (1.3 - 2.0 * 0.1 / 1.1) * DefaultHeadVolume(1, 10, k); }},
        // BTPS with P 760, W 47 at a gas temperature of 20 C: S = 1.3 x 310 / 293 x 713 / 713.
        {"BTPS", 7, {0, 0, 0, 0}, {760, 20, 47}, 1.0f, 10.0,
         [](size_t k) { return 1.3 * 310.0 / 293.0 * DefaultHeadVolume(1, 10, k); }},
        // STPD with P 760, W 47, gas at 20 C: S = 1.3 x 273 / 293 x 713 / 760.
        {"STPD", 2, {0, 0, 0, 0}, {760, 20, 47}, 1.0f, 10.0,
         [](size_t k) { return 1.3 * 273.0 / 293.0 * 713.0 / 760.0 * DefaultHeadVolume(1, 10, k); }},
        // Fixed zero of parameter 3 = 2 at 100 per second (baseline end 200, start 50):
        // head A integrates from sample 50, flow 3 - 2 = 1, S = 1.
        {"head A from the baseline start", 10, {0, 0, 2, 0}, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1}, 3.0f, 100.0,
         [](size_t k) { return k < 50 ? 0.0 : static_cast<double>(k - 49) * HEAD_A_AT_1 / 100.0; }},
        // ATP human: expiration (negative flow) weighted by 0.87.
        {"ATP human head A", 0, {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1}, -1.0f, 10.0,
         [](size_t k) { return -0.87 * static_cast<double>(k + 1) * HEAD_A_AT_1 / 10.0; }},
        // Head B: y(1) = 7.926 - 0.3805 + 7.8338 - 46.2315 + 53.285 = 22.4328 (Python sum).
        {"head B", 10, {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2}, 1.0f, 10.0,
         [](size_t k) { return static_cast<double>(k + 1) * 22.4328 / 10.0; }},
        // Syringe: no gas correction whatever the extra parameters say; S = 1.3.
        {"syringe", 1, {0, 0, 0, 0}, {760, 20, 47}, 1.0f, 10.0,
         [](size_t k) { return 1.3 * DefaultHeadVolume(1, 10, k); }},
        // A table head of step 1 (mode 1, entries 2 for inflow, 3 for outflow), scale 1:
        // flow 1 -> q = 1, k = 1, index min(1, 0) = 0: 1 x 2 / 10 per sample.
        {"table head", 10, {0, 0, 0, 0}, {0, 0, 0, 3, 0, 0, 1, 1, 1, 0, 0, 0, 0, 2, 3}, 1.0f, 10.0,
         [](size_t k) { return static_cast<double>(k + 1) * 2.0 / 10.0; }},
        {"table head outflow", 10, {0, 0, 0, 0}, {0, 0, 0, 3, 0, 0, 1, 1, 1, 0, 0, 0, 0, 2, 3}, -1.0f, 10.0,
         [](size_t k) { return -static_cast<double>(k + 1) * 3.0 / 10.0; }},
    };
    for (const Row& r : rows)
    {
        CRoutineFixture f(4, r.sub, r.rate);
        f.Parameters(r.p[0], r.p[1], r.p[2], r.p[3]);
        f.definition.m_extraParameters = r.extra;
        f.SetSource(0, Repeat(r.flow, n));
        ASSERT_EQ(f.Run(), 0) << r.what;
        std::vector<double> expected;
        for (size_t k = 0; k < n; ++k)
            expected.push_back(r.expected(k));
        ExpectVolumes(f.Out(), expected, r.what);
    }
}

TEST(PhysiologyRecomputeRoutines, SpirometerResetsAndZero)
{
    {
        // Reset mode 2 at 10 per second, S = 1.3; y(+-1) = +-7.95. The volume is zeroed
        // where the flow turns from negative to positive, before that sample's step:
        // -0.3975, -1.1925, 0 (reset, then (7.95 - 7.95) / 20), 0.795, 0.795, 0.
        CRoutineFixture f(4, 10, 10.0);
        f.Parameters(0, 2, 0, 0);
        f.SetSource(0, {-1, -1, 1, 1, -1, 1});
        ASSERT_EQ(f.Run(), 0);
        ExpectVolumes(f.Out(), {1.3 * -0.3975, 1.3 * -1.1925, 0, 1.3 * 0.795, 1.3 * 0.795, 0}, "reset mode 2");
    }
    {
        // Reset mode 1 with parameter 1 = 0.3 s (3 samples): the counter counts every
        // sample (1, 2, 3, 4); the crossing at sample 1 finds it at 2 and is ignored,
        // the one at sample 3 finds it at 4 and resets.
        CRoutineFixture f(4, 10, 10.0);
        f.Parameters(0.3, 1, 0, 0);
        f.SetSource(0, {-1, 1, -1, 1});
        ASSERT_EQ(f.Run(), 0);
        // 0: -0.3975; 1: += 0 -> -0.3975; 2: += 0 -> -0.3975; 3: reset, += 0 -> 0.
        ExpectVolumes(f.Out(), {1.3 * -0.3975, 1.3 * -0.3975, 1.3 * -0.3975, 0}, "reset mode 1");
    }
    {
        // Zero offset: at 100 per second with parameter 3 = 2 the mean of the smoothed
        // samples 50 to 199. A flow of 2 that steps to 3 at sample 300 is zero until the
        // 13-sample centred average reaches the step (sample 294).
        CRoutineFixture f(4, 10, 100.0);
        f.Parameters(0, 0, 2, 0);
        f.SetSource(0, Join(Repeat(2, 300), Repeat(3, 100)));
        ASSERT_EQ(f.Run(), 0);
        const std::vector<float> out = f.Out();
        for (size_t i = 0; i < 294; ++i)
            ASSERT_EQ(out[i], 0.0f) << i;
        EXPECT_GT(out[294], 0.0f);
    }
}

TEST(PhysiologyRecomputeRoutines, MixingChamberDriftCompensation)
{
    // 1 sample per second: the first zero update comes at sample 299 (a countdown of
    // 300), taking the least flow seen before it, 2. Default head, S = 1.3, y(2) = 9.6:
    // volume 4.8 + 9.6 i up to sample 298, then + (0 + 9.6) / 2 = 9.6 x 299 and held.
    CRoutineFixture f(4, 8, 1.0);
    f.SetSource(0, Repeat(2, 400));
    ASSERT_EQ(f.Run(), 0);
    std::vector<double> expected;
    for (size_t i = 0; i < 400; ++i)
        expected.push_back(1.3 * (i < 299 ? 4.8 + 9.6 * static_cast<double>(i) : 9.6 * 299.0));
    ExpectVolumes(f.Out(), expected, "mixing chamber");
}

}  // namespace PhysiologyRecomputeRoutinesTestFile
