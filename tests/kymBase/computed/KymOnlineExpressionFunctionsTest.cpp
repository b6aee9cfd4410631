#include "computed/KymOnlineExpressionFunctions.h"

#include "analysis/CompChannelSettings.h"
#include "computed/ComputedDataChannel.h"
#include "foundation/ResultCodes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace KymOnlineExpressionFunctionsTestFile
{

namespace
{
using CFrame = std::array<float, CKymOnlineGenericFn::FRAME_SIZE>;

CCompChannelSettings Definition(int32_t type, int32_t sub, const wchar_t* expression, double rate = 10.0)
{
    CCompChannelSettings d;
    d.m_functionType = type;
    d.m_functionOption = sub;
    d.m_expression = expression;
    d.m_samplingRate = rate;
    return d;
}

// Builds through the factory, as a recording does; the definition must outlive the function.
std::unique_ptr<CKymOnlineGenericFn> Build(CCompChannelSettings& d)
{
    int32_t code = -99;
    auto function = BuildOnlineFunction(d, nullptr, code);
    EXPECT_EQ(code, vgf::RESULT_OK);
    EXPECT_TRUE(IsOnlineFunctionAvailable(d.m_functionType, d.m_functionOption));
    return function;
}

TEST(KymOnlineExpressionFunctionsTest, ArithmeticOfSourcesExtraChannelsAndTime)
{
    struct Case
    {
        const wchar_t* expression;
        std::vector<int32_t> sources;
        std::vector<double> extra;
        double rate;
        std::vector<float> expected; // successive samples, by hand
    };
    // Frame: channel k holds k + 0.5 (so channel 2 is 2.5, channel 10 is 10.5).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {L"A+B*C-D", {1, 2, 3, 4}, {}, 10.0, {1.5f + 2.5f * 3.5f - 4.5f}},
        {L"E+F+G+H", {1}, {10, 11, 12, 13}, 10.0, {10.5f + 11.5f + 12.5f + 13.5f}},
        {L"E+F+G+H", {1}, {10, 11, 12}, 10.0, {4 * 1.5f}},                 // fewer than four: source 1
        {L"E*2", {1}, {300, 0, 0, 0}, 10.0, {0.0f}},                        // a channel beyond the frame reads 0
        {L"E+1", {1}, {-1, 0, 0, 0}, 10.0, {1.0f}},
        {L"E+1", {1}, {std::nan(""), 0, 0, 0}, 10.0, {1.0f}},
        {L"E+1", {1}, {1e300, 0, 0, 0}, 10.0, {1.0f}},
        {L"B+1", {1, 999}, {}, 10.0, {1.0f}},                               // so does a bad source
        {L"T", {1}, {}, 10.0, {0.0f, 0.1f, 0.2f, 0.3f}},
        {L"T*1000+A", {1}, {}, 1000.0, {1.5f, 2.5f, 3.5f}},
        {L"T", {1}, {}, 0.0, {0.0f, 0.0f}},                                 // no rate: no time
        {L"A/(B-2.5)", {1, 2}, {}, 10.0, {0.0f}},                           // evaluation error
        {L"A+", {3}, {}, 10.0, {3.5f, 3.5f}},                                // does not compile: A
        {L"sqrt(A)*sqrt(A)", {8}, {}, 10.0, {8.5f}},
    };
    CFrame frame;
    for (size_t k = 0; k < frame.size(); ++k)
        frame[k] = static_cast<float>(k) + 0.5f;
    for (const Case& c : cases)
    {
        CCompChannelSettings d = Definition(6, 0, c.expression, c.rate);
        for (size_t k = 0; k < c.sources.size(); ++k)
            d.m_sourceChannels[k] = c.sources[k];
        d.m_extraParameters = c.extra;
        auto function = Build(d);
        ASSERT_NE(dynamic_cast<CKymOnlineArithmeticData*>(function.get()), nullptr);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_FLOAT_EQ(function->Calculate(frame.data()), c.expected[i]) << "case " << (&c - cases) << " sample " << i;
    }
    // NaN in, NaN out: no made-up value.
    CCompChannelSettings d = Definition(6, 0, L"A*2");
    d.m_sourceChannels[0] = 0;
    auto function = Build(d);
    frame[0] = nan;
    EXPECT_TRUE(std::isnan(function->Calculate(frame.data())));
}

TEST(KymOnlineExpressionFunctionsTest, CalibrationCurveAndFormula)
{
    struct Case
    {
        int32_t sub;
        const wchar_t* expression;
        std::vector<double> extra;
        float input;
        float expected; // by hand
    };
    const Case cases[] = {
        {5, L"A", {0, 10, 0, 100}, 5.0f, 50.0f},
        {5, L"A", {0, 10, 0, 100}, 0.0f, 0.0f},
        {5, L"A", {0, 10, 0, 100}, 10.0f, 100.0f},
        {5, L"A", {0, 10, 0, 100, 7}, 5.0f, 50.0f},          // an odd count: the last value is ignored
        {5, L"A", {0, 10, 0, 100}, 15.0f, 150.0f},           // beyond the last point the segment goes on
        {5, L"A", {0, 10, 0, 100}, -5.0f, -50.0f},           // and below the first
        {5, L"A", {10, 0, 20, 100, 0, 300}, 15.0f, 200.0f},  // points in any order: 0->0, 10->100, 20->300
        {5, L"A", {10, 0, 20, 100, 0, 300}, 5.0f, 50.0f},
        {5, L"A", {0, 10, 10, 0, 50, 100}, 5.0f, 50.0f},     // a repeated input keeps its last output
        {5, L"A", {3, 7}, 123.0f, 7.0f},                     // one point: its output
        {5, L"A", {}, 123.0f, 0.0f},                         // no curve: 0
        {5, L"A", {std::nan(""), 0, 10, 0, 0, 100}, 5.0f, 50.0f},
        {0, L"A*2+1", {0, 10, 0, 100}, 3.0f, 7.0f},          // other sub-types: the formula of A
        {1, L"A*", {}, 3.0f, 3.0f},                          // does not compile: A
        {2, L"log(A)", {}, -1.0f, 0.0f},                     // evaluation error: 0
    };
    for (const Case& c : cases)
    {
        CCompChannelSettings d = Definition(5, c.sub, c.expression);
        d.m_sourceChannels[0] = 7;
        d.m_extraParameters = c.extra;
        auto function = Build(d);
        ASSERT_NE(dynamic_cast<CKymOnlineMultipointCalData*>(function.get()), nullptr);
        EXPECT_FLOAT_EQ(function->CalculateValue(c.input), c.expected) << "case " << (&c - cases);
        CFrame frame{};
        frame[7] = c.input;
        EXPECT_FLOAT_EQ(function->Calculate(frame.data()), c.expected) << "case " << (&c - cases);
    }
    CCompChannelSettings d = Definition(5, 5, L"A");
    d.m_extraParameters = {10, 0, 20, 100, 0, 300};
    CKymOnlineMultipointCalData curve(d);
    EXPECT_EQ(curve.GetInputs(), (std::vector<double>{0, 10, 20}));
    EXPECT_EQ(curve.GetOutputs(), (std::vector<double>{0, 100, 300}));
}

// The cross-time channel over a recording: channel 0 is a ramp (sample number),
// channel 1 the trigger, channel 2 the pattern 0..6 repeating.
struct CCrossTimeRun
{
    std::vector<float> trigger;
    std::vector<float> output;
};

void RunCrossTime(CKymOnlineGenericFn& function, CCrossTimeRun& run)
{
    CFrame frame{};
    for (size_t i = 0; i < run.trigger.size(); ++i)
    {
        frame[0] = static_cast<float>(i);
        frame[1] = run.trigger[i];
        frame[2] = static_cast<float>(i % 7);
        run.output.push_back(function.Calculate(frame.data()));
    }
}

CCompChannelSettings CrossTimeDefinition(const wchar_t* expression, double rearm, double level)
{
    // 1000 Hz; collect for 0.3 s; trigger on channel 1.
    CCompChannelSettings d = Definition(15, 0, expression, 1000.0);
    d.m_parameters[0] = 0.3;
    d.m_parameters[1] = 0.0;
    d.m_parameters[2] = 1.0;
    d.m_parameters[3] = rearm;
    d.m_sourceChannels[0] = 0;
    d.m_sourceChannels[1] = 2;
    d.m_sourceChannels[2] = 2;
    // A: mean over 0.1 to 0.2 s; B: maximum over 0 to 0.05 s; C: minimum over 0 to 0.05 s.
    d.m_extraParameters = {0, 0.1, 0.2, 1, 0, 0.05, 2, 0, 0.05, 0, 0, 0, level};
    return d;
}

TEST(KymOnlineExpressionFunctionsTest, CrossTimeChannel)
{
    struct Case
    {
        const wchar_t* expression;
        double rearm, level;
        float before, after; // by hand
    };
    const Case cases[] = {
        // Trigger at sample 50: A is the mean of samples 150..200+0 = 150 to 250 (101
        // samples, both ends included) = 200, from sample 350 (50 + 300) on.
        {L"A", 0.5, 1.0, 0.0f, 200.0f},
        // B and C see channel 2 (i % 7) over 51 samples: maximum 6, minimum 0.
        {L"A+B*1000-C", 0.5, 1.0, 0.0f, 6200.0f},
        // Falling direction: re-arm above the trigger level; the trigger drops at sample 50.
        {L"A", 1.5, 1.0, 0.0f, 200.0f},
        // Evaluation error: D has no channel, so it is 0 and the division fails.
        {L"A/D", 0.5, 1.0, 0.0f, 0.0f},
        // Does not compile: A.
        {L"A+(", 0.5, 1.0, 0.0f, 200.0f},
    };
    for (const Case& c : cases)
    {
        CCompChannelSettings d = CrossTimeDefinition(c.expression, c.rearm, c.level);
        auto function = Build(d);
        ASSERT_NE(dynamic_cast<CKymCrossTimeChData*>(function.get()), nullptr);
        const bool rising = !(c.rearm > c.level);
        CCrossTimeRun run;
        // Starts past the re-arm level (waiting), arms, triggers at 50 and stays there.
        for (int i = 0; i < 600; ++i)
            run.trigger.push_back(rising ? (i < 50 ? 0.0f : 2.0f) : (i < 50 ? 2.0f : 0.0f));
        RunCrossTime(*function, run);
        for (int i = 0; i < 600; ++i)
            ASSERT_FLOAT_EQ(run.output[static_cast<size_t>(i)], i < 350 ? c.before : c.after)
                << "case " << (&c - cases) << " sample " << i;
    }
}

TEST(KymOnlineExpressionFunctionsTest, CrossTimeChannelRearmsAndRefusesBadDefinitions)
{
    // Two pulses: the second trigger comes only after the trigger channel fell back
    // under the re-arm level.
    CCompChannelSettings d = CrossTimeDefinition(L"A", 0.5, 1.0);
    auto function = Build(d);
    CCrossTimeRun run;
    for (int i = 0; i < 1200; ++i)
        run.trigger.push_back((i >= 50 && i < 500) || i >= 700 ? 2.0f : 0.0f);
    RunCrossTime(*function, run);
    EXPECT_FLOAT_EQ(run.output[349], 0.0f);
    EXPECT_FLOAT_EQ(run.output[350], 200.0f);
    EXPECT_FLOAT_EQ(run.output[999], 200.0f);
    EXPECT_FLOAT_EQ(run.output[1000], 850.0f); // trigger 700: mean of 800 to 900
    struct Case
    {
        const char* what;
        void (*change)(CCompChannelSettings&);
        float after;
    };
    const Case cases[] = {
        {"twelve extra parameters", [](CCompChannelSettings& x) { x.m_extraParameters.resize(12); }, 0.0f},
        {"trigger channel beyond the frame", [](CCompChannelSettings& x) { x.m_parameters[2] = 256.0; }, 0.0f},
        {"trigger channel NaN", [](CCompChannelSettings& x) { x.m_parameters[2] = std::nan(""); }, 0.0f},
        {"source beyond the frame", [](CCompChannelSettings& x) { x.m_sourceChannels[0] = 4000; }, 0.0f},
        // A window of no samples (end before start) counts as 0, not 0 / 0.
        {"empty window", [](CCompChannelSettings& x) { x.m_extraParameters[2] = 0.099; }, 0.0f},
        {"huge window", [](CCompChannelSettings& x) { x.m_extraParameters[2] = 1e300; }, 0.0f},
    };
    for (const Case& c : cases)
    {
        CCompChannelSettings bad = CrossTimeDefinition(L"A", 0.5, 1.0);
        c.change(bad);
        auto f = Build(bad);
        CCrossTimeRun r;
        for (int i = 0; i < 600; ++i)
            r.trigger.push_back(i < 50 ? 0.0f : 2.0f);
        RunCrossTime(*f, r);
        EXPECT_NEAR(r.output.back(), c.after, 1e-3) << c.what;
    }
}
// Two channel-math channels in list order, as the recording block runs them: the
// second takes the first's value of the same frame; the rate comes from the recording.
TEST(KymOnlineExpressionFunctionsTest, ChainedChannelsInListOrder)
{
    CComputedDataChannel first(128), second(129);
    CCompChannelSettings a = Definition(6, 0, L"A*2+T", 1.0);
    a.m_sourceChannels[0] = 0;
    CCompChannelSettings b = Definition(6, 0, L"A-B", 1.0);
    b.m_sourceChannels[0] = 128;
    b.m_sourceChannels[1] = 1;
    ASSERT_EQ(first.CreateOnlineFunction(a, 4.0, nullptr), 0);
    ASSERT_EQ(second.CreateOnlineFunction(b, 4.0, nullptr), 0);
    CFrame frame{};
    const int pos = 0;
    const float raw[][2] = {{1, 0.5f}, {2, 0.25f}, {-3, 1}};
    // By hand at 4 Hz: first = 2 x raw0 + i / 4, second = first - raw1.
    const float expectedFirst[] = {2.0f, 4.25f, -5.5f};
    const float expectedSecond[] = {1.5f, 4.0f, -6.5f};
    for (size_t i = 0; i < 3; ++i)
    {
        frame[0] = raw[i][0];
        frame[1] = raw[i][1];
        frame[128] = first.CalculateSample(frame.data(), pos);
        frame[129] = second.CalculateSample(frame.data(), pos);
        EXPECT_FLOAT_EQ(frame[128], expectedFirst[i]) << i;
        EXPECT_FLOAT_EQ(frame[129], expectedSecond[i]) << i;
    }
    ASSERT_EQ(second.GetSamples().size(), 3u);
    EXPECT_FLOAT_EQ(second.GetSamples()[2], -6.5f);
}
} // namespace

}  // namespace KymOnlineExpressionFunctionsTestFile
