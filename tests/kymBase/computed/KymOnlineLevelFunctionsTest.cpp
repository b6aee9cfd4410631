#include "computed/KymOnlineLevelFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "SecondFunctionTestSupport.h"

namespace KymOnlineLevelFunctionsTestFile
{

using second_fn_test::CFrame;
using second_fn_test::Definition;
using second_fn_test::Feed;

TEST(KymOnlineGainTelegraph, GainStepsByTelegraphVoltage)
{
    // Signal 1 scaled by reference gain / gain of the first step whose upper bound
    // lies above the telegraph voltage (gains and bounds from the amplifier tables).
    struct Case
    {
        int maker;
        int model;
        double telegraph;
        double expected;
    };
    const Case cases[] = {
        {0, 0, 0.2, 1.0 / 0.1},      // PC501, first step
        {0, 0, 0.3, 1.0 / 0.2},      // equal to a bound: the next step
        {0, 0, 4.29, 1.0 / 1000.0},  // last step
        {0, 0, 4.3, 1.0},            // at the last bound: unchanged
        {0, 1, 0.75, 1.0 / 0.1},     // PC505: 0.3, 0.75, 1.2 ...
        {0, 1, 7.1, 1.0 / 1000.0},
        {0, 2, 1.0, 1.0 / 20000.0},  // BC525C bound 1.1
        {0, 8, 2.8, 1.0 / 2.0},      // LPF8 = BC525D: 2.7, 3.2 ...
        {0, 5, 0.2, 1.0 / 0.2},      // OC725A = OC725
        {0, 7, 2.69, 1.0 / 100.0},   // OC725C
        {1, 0, 0.5, 100.0 / 200.0},  // PC-ONE x100
        {1, 3, 0.1, 0.1 / 100.0},    // PC-ONE x0.1
        {1, 4, 3.1, 1.0 / 500000.0}, // 3900A x 1
        {1, 5, 3.1, 1.0 / 50000.0},  // 3900A x 0.1
        {1, 7, 2.7, 1.0 / 10000.0},  // TEV_200A, seven steps
        {1, 7, 2.9, 1.0},
        {1, 12, 2.3, 5.0 / 50000.0}, // CA-1B x 5
        {1, 12, 2.5, 1.0},           // CA-1B uses only six steps
        {2, 0, 1.0, 1.0 / 200.0},    // TEV_200
        {2, 1, 1.0, 1.0},            // misc, unknown model
        {3, 0, 1.0, 1.0},            // unknown maker
        {0, 9, 1.0, 1.0},            // outside the maker's list
        {1, -1, 1.0, 1.0},
    };
    for (const Case& c : cases)
    {
        CCompChannelSettings d = Definition(13, c.maker, 1000.0, {static_cast<double>(c.model)});
        CKymOnlineGainTelegraph fn(d);
        EXPECT_NEAR(fn.ApplyGain(1.0, c.telegraph), c.expected, 1e-12 * c.expected)
            << c.maker << "/" << c.model << " at " << c.telegraph;
        CFrame frame;
        EXPECT_FLOAT_EQ(fn.Calculate(frame.Set(2.0, c.telegraph)), static_cast<float>(2.0 * c.expected));
    }
}

// The model lists the set-up dialog offers and the tables the function reads are
// one: every offered model has its own steps (counts from the amplifiers' tables),
// and the model after the last offered one has none.
TEST(KymOnlineGainTelegraph, EveryOfferedModelHasItsSteps)
{
    namespace gt = vgf::gain_telegraph;
    const std::vector<std::vector<int>> steps = {
        {21, 15, 8, 8, 7, 7, 7, 13, 8},                          // Warner
        {8, 8, 8, 8, 8, 8, 8, 7, 6, 6, 6, 6, 6, 6, 6, 6},       // Dagan
        {8},                                                     // Misc
    };
    for (int maker = 0; maker < 3; ++maker)
    {
        std::size_t count = 0;
        const char* const* names = gt::ModelNames(maker, count);
        ASSERT_EQ(count, steps[static_cast<size_t>(maker)].size()) << maker;
        for (std::size_t model = 0; model < count; ++model)
        {
            EXPECT_NE(names[model], nullptr);
            EXPECT_EQ(CKymOnlineGainTelegraph::GetGainTable(maker, static_cast<int32_t>(model)).steps,
                      steps[static_cast<size_t>(maker)][model])
                << maker << "/" << names[model];
        }
        EXPECT_EQ(CKymOnlineGainTelegraph::GetGainTable(maker, static_cast<int32_t>(count)).steps, 0);
    }
    // BC525D (Warner model 3) at 3.0 V is its gain 2 step: half the signal.
    CCompChannelSettings d = Definition(13, 0, 1000.0, {3.0});
    EXPECT_DOUBLE_EQ(CKymOnlineGainTelegraph(d).ApplyGain(1.0, 3.0), 0.5);
    EXPECT_DOUBLE_EQ(CKymOnlineGainTelegraph(d).ApplyGain(1.0, 7.0), 1.0);
}

TEST(KymOnlineBioFeedbackScoreFn, WholePeriodsInTheZone)
{
    // 8 Hz: each sample in the zone adds 0.125 s (exact in binary); the score counts
    // whole 0.5 s periods, one per four samples in the zone.
    struct Case
    {
        int rule;
        std::vector<double> input;
        std::vector<float> expected;
    };
    const std::vector<double> signal = {2, 2, 2, 0, 2, 2, 2, 2, 2, 2, 2, -2, -2};
    const Case cases[] = {
        // above 1: in zone at 2; four samples in by the 5th, eight by the 9th
        {0, signal, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2}},
        // within +-1: only the 0
        {1, signal, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // below -1
        {2, {-2, -2, -2, -2, -2, -2, 5}, {0, 0, 0, 1, 1, 1, 1}},
        // unknown rule: never
        {7, signal, std::vector<float>(signal.size(), 0.0f)},
    };
    for (const Case& c : cases)
    {
        CCompChannelSettings d = Definition(24, 0, 8.0, {1.0, 0.0, 0.5, static_cast<double>(c.rule)});
        CKymOnlineBioFeedbackScoreFn fn(d);
        EXPECT_EQ(Feed(fn, c.input), c.expected) << "rule " << c.rule;
    }
    // A zero period counts nothing instead of an infinite score.
    CCompChannelSettings d = Definition(24, 0, 10.0, {1.0, 0.0, 0.0, 0.0});
    CKymOnlineBioFeedbackScoreFn fn(d);
    EXPECT_EQ(Feed(fn, {2, 2, 2}), (std::vector<float>{0, 0, 0}));
}

TEST(KymOnlineBaselineFn, FirstSecondsFormTheBaseline)
{
    // 10 Hz, 0.3 s: the first three differences (source 1 - source 2) average to the
    // baseline: (5 - 1 + 6 - 1 + 7 - 1) / 3 = 5.
    CCompChannelSettings d = Definition(24, 2, 10.0, {0.3});
    CKymOnlineBaselineFn fn(d);
    EXPECT_EQ(Feed(fn, {5, 6, 7, 8, 4, 5}, 1.0), (std::vector<float>{0, 0, 0, 2, -2, -1}));

    // Without a reference channel only the baseline is removed.
    CCompChannelSettings noReference = Definition(24, 2, 10.0, {0.2});
    noReference.m_sourceChannels[1] = -1;
    CKymOnlineBaselineFn plain(noReference);
    EXPECT_EQ(Feed(plain, {2, 4, 10, 0}, 100.0), (std::vector<float>{0, 0, 7, -3}));

    // No window: the difference itself.
    CCompChannelSettings zero = Definition(24, 2, 10.0, {0.0});
    CKymOnlineBaselineFn none(zero);
    EXPECT_EQ(Feed(none, {2, 4}, 1.0), (std::vector<float>{1, 3}));
}

TEST(KymOnlineMuN_PulseCalculation, DerivativeOfARamp)
{
    // The first derivative of a straight line is its slope, once the 301 ms window
    // (301 samples at 1 kHz) is filled; here 0.5 units per sample.
    CCompChannelSettings d = Definition(22, 2, 1000.0);
    CKymOnlineMuN_PulseCalculation fn(d);
    std::vector<double> ramp;
    for (int i = 0; i < 400; ++i)
        ramp.push_back(0.5 * i);
    const std::vector<float> out = Feed(fn, ramp);
    for (size_t i = 310; i < out.size(); ++i)
        ASSERT_NEAR(std::fabs(out[i]), 0.5, 1e-3) << i; // the sign is the converter's convention
    // A constant has no slope.
    CKymOnlineMuN_PulseCalculation flat(d);
    const std::vector<float> level = Feed(flat, std::vector<double>(400, 3.0));
    EXPECT_NEAR(level.back(), 0.0, 1e-4);
}

}  // namespace KymOnlineLevelFunctionsTestFile
