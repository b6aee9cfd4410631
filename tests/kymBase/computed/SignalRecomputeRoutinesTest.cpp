// Block-wise routines of the signal family, run through the recomputation pass.
// Expected values are worked by hand or with numpy (the comment of each table says how).
#include "computed/BlockRecompute.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "computed/ComputedDataChannel.h"
#include "computed/ExprParser.h"
#include "computed/KymOnlineLevelFunctions.h"
#include "computed/KymOnlineMOBD_ECGData.h"
#include "computed/KymOnlineSignalFunctions.h"
#include "data/Block.h"

#include "RecomputeJobTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace SignalRecomputeRoutinesTestFile
{

namespace
{
std::vector<float> Samples(const CDataChannel& channel) { return {channel.GetSamples().begin(), channel.GetSamples().end()}; }

// Computed channel 128 over sources on channels 0 to 3 of a hand-made channel table.
struct SignalFixture : CRecomputeJobTable
{
    std::array<CSampleStore, 4> sources;
    CComputedDataChannel channel{128};
    CCompChannelSettings definition;
    int32_t largest = 0;

    explicit SignalFixture(int32_t type, int32_t sub = 0)
    {
        settings.SetSpeed(500.0);
        definition.m_functionType = type;
        definition.m_functionOption = sub;
        definition.m_sourceChannels[0] = 0;
    }
    void Source(int channel, std::vector<float> values)
    {
        sources[static_cast<size_t>(channel)] = CSampleStore(values.begin(), values.end());
        table[static_cast<size_t>(channel)] = &sources[static_cast<size_t>(channel)];
        largest = std::max(largest, static_cast<int32_t>(values.size()));
    }
    int32_t Run(bool force = true)
    {
        return RunJob(channel, definition, largest, force);
    }
    std::vector<float> Out() const { return Samples(channel); }
};

std::vector<float> Ramp(size_t n)
{
    std::vector<float> ramp(n);
    for (size_t i = 0; i < n; ++i)
        ramp[i] = static_cast<float>(i);
    return ramp;
}

void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance,
                const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " sample " << i;
}
} // namespace

// Expressions and calibration; values by hand.
TEST(SignalRecomputeTest, ArithmeticAndCalibration)
{
    struct Case
    {
        const char* what;
        int32_t type, sub;
        const wchar_t* expression;
        std::vector<double> extra;
        bool secondSource;
        int32_t code;
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        {"A copies source 1", 6, 0, L"A", {}, false, 0, {1.0f, 2.0f, 4.0f}},
        {"A+B without source 2 is A", 6, 0, L"A+B", {}, false, 0, {1.0f, 2.0f, 4.0f}},
        {"A+B", 6, 0, L"A+B", {}, true, 0, {11.0f, 22.0f, 44.0f}},
        {"1/(A-A) gives 0", 6, 0, L"1/(A-A)", {}, false, 0, {0.0f, 0.0f, 0.0f}},
        {"T is the time in seconds at 500 Hz", 6, 0, L"T", {}, false, 0, {0.0f, 0.002f, 0.004f}},
        {"E reads the channel of extra parameter 1", 6, 0, L"A*E", {1.0, -1.0, -1.0, -1.0}, true, 0,
         {10.0f, 40.0f, 160.0f}},
        {"E without four extra parameters is 0", 6, 0, L"A+E", {1.0}, true, 0, {1.0f, 2.0f, 4.0f}},
        {"E on a calibration channel is 0", 5, 0, L"A+E", {1.0, -1.0, -1.0, -1.0}, true, 0, {1.0f, 2.0f, 4.0f}},
        {"calibration by expression", 5, 0, L"2*A-1", {}, false, 0, {1.0f, 3.0f, 7.0f}},
        {"curve 0..10 -> 0..100", 5, 5, L"A", {0.0, 10.0, 0.0, 100.0}, false, 0, {10.0f, 20.0f, 40.0f}},
        {"curve, second segment", 6, 5, L"A", {0.0, 2.0, 8.0, 0.0, 10.0, 40.0}, false, 0, {5.0f, 10.0f, 20.0f}},
        {"an expression that does not compile", 6, 0, L"A+*2", {}, false, 38, {}},
    };
    for (const Case& c : cases)
    {
        SignalFixture f(c.type, c.sub);
        f.Source(0, {1.0f, 2.0f, 4.0f});
        f.Source(1, {10.0f, 20.0f, 40.0f});
        if (c.secondSource)
            f.definition.m_sourceChannels[1] = 1;
        f.definition.m_expression = c.expression;
        f.definition.m_extraParameters = c.extra;
        EXPECT_EQ(f.Run(), c.code) << c.what;
        ExpectNear(f.Out(), c.expected, 1e-5f, c.what);
    }
}

TEST(SignalRecomputeTest, ExpressionACopiesTheWholeSource)
{
    SignalFixture f(6);
    f.Source(0, {1.0f, 2.0f, 3.0f, 4.0f});
    f.largest = 2; // the block is shorter than its source
    EXPECT_EQ(f.Run(), 0);
    EXPECT_EQ(f.Out(), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
}

TEST(SignalRecomputeTest, ExpressionTakesTheLargestSourceOffset)
{
    SignalFixture f(6);
    f.Source(0, {1.0f, 2.0f});
    f.Source(1, {1.0f, 2.0f});
    f.definition.m_sourceChannels[1] = 1;
    f.definition.m_expression = L"A-B";
    f.delays[0] = 3;
    f.delays[1] = 7;
    EXPECT_EQ(f.Run(), 0);
    EXPECT_EQ(f.delays[128], 7);
}

// Long blocks run the evaluator in runs of samples: every run must line up with its
// samples (values by hand: 3 x i + 1, and the time i / 500).
TEST(SignalRecomputeTest, ExpressionOverManyRuns)
{
    SignalFixture f(6);
    const std::vector<float> ramp = Ramp(5000);
    f.Source(0, ramp);
    f.definition.m_expression = L"3*A+1+0*T";
    EXPECT_EQ(f.Run(), 0);
    const std::vector<float> out = f.Out();
    ASSERT_EQ(out.size(), ramp.size());
    for (size_t i = 0; i < out.size(); i += 97)
        EXPECT_EQ(out[i], 3.0f * static_cast<float>(i) + 1.0f) << i;
    EXPECT_EQ(out.back(), 3.0f * 4999.0f + 1.0f);

    SignalFixture t(6);
    t.Source(0, ramp);
    t.definition.m_expression = L"T";
    EXPECT_EQ(t.Run(), 0);
    EXPECT_FLOAT_EQ(t.Out()[4321], 4321.0f / 500.0f);
}

// Derived leads with x = source 1, y = source 2; values by hand.
TEST(SignalRecomputeTest, EcgLeads)
{
    struct Case
    {
        int32_t sub;
        bool secondSource;
        int32_t code;
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        {0, true, 0, {1.0f, 1.0f}},                  // y-x
        {1, true, 0, {-1.73205f, -1.73205f}},        // (-2-1) x 0.57735
        {2, true, 0, {0.0f, 0.0f}},                  // (2-2) x 0.57735
        {3, true, 0, {1.73205f, 1.73205f}},          // (4-1) x 0.57735
        {-1, true, 11, {}},                          // no such lead
        {3, false, 0, {}},                           // no second lead
    };
    for (const Case& c : cases)
    {
        SignalFixture f(11, c.sub);
        f.Source(0, {1.0f, 1.0f});
        f.Source(1, {2.0f, 2.0f});
        if (c.secondSource)
            f.definition.m_sourceChannels[1] = 1;
        EXPECT_EQ(f.Run(), c.code) << c.sub;
        ExpectNear(f.Out(), c.expected, 1e-4f, "lead");
    }
}

// Equal amplitudes on both leads: atan(1 / 1.7320508) x 57.29578 = 30 degrees from the
// first detected beat on, 0 before it.
TEST(SignalRecomputeTest, ElectricalAxisOfEqualLeads)
{
    SignalFixture f(11, 4);
    // A small steady wave with smooth beats of height 5 at samples 500, 1000 and 1500.
    // The detector skips steps larger than those it has taken so far, the first from
    // 0 to sample 0 included: a first sample of 10 lets it take the beats.
    std::vector<float> ecg(2000);
    for (size_t i = 0; i < ecg.size(); ++i)
    {
        double v = 0.1 * std::sin(2.0 * M_PI * static_cast<double>(i) / 20.0);
        for (double beat : {500.0, 1000.0, 1500.0})
            v += 5.0 * std::exp(-(static_cast<double>(i) - beat) * (static_cast<double>(i) - beat) / 32.0);
        ecg[i] = static_cast<float>(v);
    }
    ecg[0] = 10.0f;
    f.Source(0, ecg);
    f.Source(1, ecg);
    f.definition.m_sourceChannels[1] = 1;
    ASSERT_EQ(f.Run(), 0);
    const std::vector<float> out = f.Out();
    ASSERT_EQ(out.size(), ecg.size());
    // The first detection: where the beat-detector channel first exceeds 0.1.
    SignalFixture detector(11, 8);
    detector.Source(0, ecg);
    ASSERT_EQ(detector.Run(), 0);
    const std::vector<float> detection = detector.Out();
    const auto first = std::find_if(detection.begin(), detection.end(), [](float d) { return d > 0.1f; });
    ASSERT_NE(first, detection.end());
    const size_t beat = static_cast<size_t>(first - detection.begin());
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], i < beat ? 0.0f : 30.0f, 1e-3f) << i;
}

// The worked example: template {1, 0, -1} over {1, 3, 2, 5, 4, 6} (numpy, as the routine
// describes it: windows at 0..2 write indexes 1..3, indexes 3..5 are then zeroed, and
// sample 1 is copied to sample 0).
TEST(SignalRecomputeTest, TemplateCorrelation)
{
    SignalFixture f(9);
    f.Source(0, {1.0f, 3.0f, 2.0f, 5.0f, 4.0f, 6.0f});
    f.definition.m_extraParameters = {1.0, 0.0, -1.0};
    EXPECT_EQ(f.Run(), 0);
    ExpectNear(f.Out(), {-0.4472136f, -0.4472136f, -0.5282705f, 0.0f, 0.0f, 0.0f}, 1e-6f, "correlation");
    EXPECT_EQ(f.delays[128], 1);
}

// A template (with the source's start offset) of half the block or more leaves no inner
// sample for the edges: the channel is emptied instead of filled from outside the store.
TEST(SignalRecomputeTest, TemplateCorrelationTooLongForTheBlock)
{
    struct Case
    {
        const char* what;
        std::vector<double> templateValues;
        int32_t sourceOffset;
    };
    const std::vector<Case> cases = {
        {"offset makes A = 4 on 6 samples", {1.0, 0.0, -1.0}, 3},
        {"offset makes A = 3 on 6 samples", {1.0, 0.0, -1.0}, 2},
        {"template as long as the block", {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}, 0},
        {"a single template value", {1.0}, 0},
    };
    for (const Case& c : cases)
    {
        SignalFixture f(9);
        f.Source(0, {1.0f, 3.0f, 2.0f, 5.0f, 4.0f, 6.0f});
        f.definition.m_extraParameters = c.templateValues;
        f.delays[0] = c.sourceOffset;
        EXPECT_EQ(f.Run(), 0) << c.what;
        EXPECT_TRUE(f.Out().empty()) << c.what;
        EXPECT_EQ(f.table[128], nullptr) << c.what;
    }
}

// Values by hand: the mean of the first L differences is subtracted.
TEST(SignalRecomputeTest, BaselineSubtraction)
{
    struct Case
    {
        const char* what;
        double seconds;
        bool reference;
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        {"parameter 1 = 0 subtracts nothing", 0.0, false, {1.0f, 3.0f, 5.0f, 7.0f}},
        {"two samples: mean 2", 0.004, false, {-1.0f, 1.0f, 3.0f, 5.0f}},
        {"with a reference: mean of 1 and 2", 0.004, true, {-0.5f, 0.5f, 3.5f, 4.5f}},
        {"longer than the block: mean of all", 1.0, false, {-3.0f, -1.0f, 1.0f, 3.0f}},
    };
    for (const Case& c : cases)
    {
        SignalFixture f(24, 2);
        f.Source(0, {1.0f, 3.0f, 5.0f, 7.0f});
        f.Source(1, {0.0f, 1.0f, 0.0f, 1.0f});
        if (c.reference)
            f.definition.m_sourceChannels[1] = 1;
        f.definition.SetParameter(1, c.seconds);
        EXPECT_EQ(f.Run(), 0) << c.what;
        ExpectNear(f.Out(), c.expected, 1e-6f, c.what);
    }
}

// Stress with the default calibration (numpy over the formulas, S = 1000 at 30 degrees
// and S = 2500 at 10 degrees); wall stress by hand.
TEST(SignalRecomputeTest, PressureVolumeStress)
{
    struct Case
    {
        int32_t sub;
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        {2, {16.781983f, 78.836804f}},
        {3, {420.72593f, 2095.2886f}},
        {4, {445.29970f, 366.73086f}},
    };
    for (const Case& c : cases)
    {
        SignalFixture f(17, c.sub);
        f.Source(0, {1000.0f, 2500.0f});
        f.Source(1, {30.0f, 10.0f});
        f.definition.m_sourceChannels[1] = 1;
        f.definition.SetParameter(1, 120000.0);
        f.definition.SetParameter(2, 0.0);
        f.definition.SetParameter(3, 1635.0);
        f.definition.SetParameter(4, 2345.0);
        f.definition.m_extraParameters = {500.0, 4.0, 1000.0, 3.0, 2000.0, 2.0, 3000.0, 1.0,
                                          4000.0, 0.5, 5000.0, 0.5, 25.0, 4.5, 2.0};
        EXPECT_EQ(f.Run(), 0) << c.sub;
        ExpectNear(f.Out(), c.expected, 2e-3f, "stress");
    }
    SignalFixture missing(17, 3);
    missing.Source(0, {1000.0f});
    missing.definition.m_extraParameters.assign(15, 1.0);
    EXPECT_EQ(missing.Run(), 0);
    EXPECT_TRUE(missing.Out().empty()) << "no angle channel";

    SignalFixture wall(17, 5);
    wall.Source(0, {2.0f, 4.0f});
    wall.Source(1, {3.0f, 5.0f});
    wall.Source(2, {1.0f, 2.0f});
    wall.definition.m_sourceChannels[1] = 1;
    wall.definition.m_sourceChannels[2] = 2;
    EXPECT_EQ(wall.Run(), 0);
    EXPECT_EQ(wall.Out(), (std::vector<float>{3.0f, 5.0f}));
    wall.definition.m_sourceChannels[2] = -1;
    EXPECT_EQ(wall.Run(), 0);
    EXPECT_TRUE(wall.Out().empty()) << "no thickness channel";
}

// The trapezoid integral of a constant 2 at 500 Hz: each sample first takes the
// integral so far (the reset step), then adds (2 + previous) / 1000 (by hand).
TEST(SignalRecomputeTest, Integral)
{
    SignalFixture f(2);
    f.Source(0, {2.0f, 2.0f, 2.0f});
    EXPECT_EQ(f.Run(), 0);
    ExpectNear(f.Out(), {0.0f, 0.002f, 0.006f}, 1e-7f, "integral");
}

// A ramp of slope 1 per sample has the derivative 500 per second at 500 Hz
// everywhere: the first three samples take the first computed value, and the
// block's last samples the last (not a 0).
TEST(SignalRecomputeTest, Derivative)
{
    SignalFixture f(3);
    const std::vector<float> ramp = Ramp(40);
    f.Source(0, ramp);
    EXPECT_EQ(f.Run(), 0);
    const std::vector<float> out = f.Out();
    ASSERT_EQ(out.size(), ramp.size());
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(out[i], 500.0f, 1e-3f) << i;
    EXPECT_EQ(f.delays[128], 3);

    SignalFixture shortBlock(3);
    shortBlock.Source(0, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f});
    EXPECT_EQ(shortBlock.Run(), 0);
    EXPECT_TRUE(shortBlock.Out().empty()) << "(0 + 3) x 2 is not below 6";
}

// Block-wise and live results agree: the same samples through the online functions
// sample by sample.
TEST(SignalRecomputeTest, DetectorScoreAndGainAgreeWithTheOnlineFunctions)
{
    std::vector<float> ecg(3000, 0.0f);
    for (size_t beat = 300; beat + 20 < ecg.size(); beat += 400)
        for (size_t k = 0; k < 20; ++k)
            ecg[beat + k] = static_cast<float>(k < 10 ? k : 20 - k) * 0.1f;
    struct Case
    {
        int32_t type, sub;
    };
    for (const Case c : {Case{11, 8}, Case{11, 9}, Case{24, 0}})
    {
        SignalFixture f(c.type, c.sub);
        f.Source(0, ecg);
        f.definition.SetParameter(1, c.type == 24 ? 0.3 : 0.5);
        f.definition.SetParameter(2, 0.2);
        f.definition.SetParameter(3, 0.01);
        ASSERT_EQ(f.Run(), 0);
        CCompChannelSettings live = f.definition;
        live.m_samplingRate = 500.0;
        int32_t code = 0;
        std::unique_ptr<CKymOnlineGenericFn> online = BuildOnlineFunction(live, nullptr, code);
        ASSERT_EQ(code, 0);
        std::array<float, CKymOnlineGenericFn::FRAME_SIZE> frame{};
        const std::vector<float> out = f.Out();
        ASSERT_EQ(out.size(), ecg.size());
        for (size_t i = 0; i < ecg.size(); ++i)
        {
            frame[0] = ecg[i];
            const float v = online->Calculate(frame.data());
            // No value (before the first rate) on both sides, or the same value.
            ASSERT_TRUE(std::isnan(out[i]) ? std::isnan(v) : out[i] == v)
                << c.type << "/" << c.sub << " sample " << i << ": " << out[i] << " block-wise, " << v << " live";
        }
    }

    SignalFixture gain(13, 0);
    gain.Source(0, {1.0f, 2.0f});
    EXPECT_EQ(gain.Run(), 0);
    EXPECT_TRUE(gain.Out().empty()) << "no telegraph channel";
}

// A filter of length 51 (moving average) on a ramp: the centred average of a ramp is
// the ramp; samples 0 to 24 equal sample 25 and the last 25 equal sample n-26.
TEST(SignalRecomputeTest, FilterEdgesAndShortBlocks)
{
    const std::vector<float> ramp = Ramp(200);
    SignalFixture f(8);
    f.Source(0, ramp);
    f.definition.SetParameter(3, 51.0);
    f.definition.SetParameter(4, 0.0);
    ASSERT_EQ(f.Run(), 0);
    const std::vector<float> out = f.Out();
    ASSERT_EQ(out.size(), ramp.size());
    for (size_t i = 25; i < 175; ++i)
        EXPECT_NEAR(out[i], static_cast<float>(i), 1e-3f) << i;
    for (size_t i = 0; i < 25; ++i)
        EXPECT_EQ(out[i], out[25]) << i;
    for (size_t i = 175; i < 200; ++i)
        EXPECT_EQ(out[i], out[174]) << i;
    EXPECT_EQ(f.delays[128], 25);

    // Too short for the filter: a copy, or with parameter 2 set the mean of samples 2
    // to n-1 removed (by hand: samples 2..5 of {1,2,3,4,5,6} average 4.5).
    SignalFixture copy(8);
    copy.Source(0, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f});
    copy.definition.SetParameter(3, 51.0);
    EXPECT_EQ(copy.Run(), 0);
    EXPECT_EQ(copy.Out(), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}));
    EXPECT_EQ(copy.delays[128], 0);
    SignalFixture centred(8);
    centred.Source(0, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f});
    centred.definition.SetParameter(3, 51.0);
    centred.definition.SetParameter(2, 1.0);
    EXPECT_EQ(centred.Run(), 0);
    EXPECT_EQ(centred.Out(), (std::vector<float>{-3.5f, -2.5f, -1.5f, -0.5f, 0.5f, 1.5f}));
}

// An EEG band filter takes its band and length whatever the definition holds; the
// channel's own copy then differs from the block's, so the next walk recomputes it.
TEST(SignalRecomputeTest, EegBandTakesItsOwnBand)
{
    SignalFixture f(12, 0);
    std::vector<float> noise(400);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<float>(std::sin(0.3 * static_cast<double>(i)));
    f.Source(0, noise);
    f.definition.SetParameter(1, 30.0);
    f.definition.SetParameter(3, 11.0);
    ASSERT_EQ(f.Run(), 0);
    ASSERT_TRUE(f.channel.GetComputedDefinition().has_value());
    EXPECT_EQ(f.channel.GetComputedDefinition()->GetParameter(1), 12.0);
    EXPECT_EQ(f.channel.GetComputedDefinition()->GetParameter(2), 8.0);
    EXPECT_EQ(f.channel.GetComputedDefinition()->GetParameter(3), 51.0);
    EXPECT_EQ(f.delays[128], 25);
    f.changed.fill(0);
    EXPECT_EQ(f.Run(false), 0);
    EXPECT_TRUE((f.changed[2] & 1u) != 0) << "recomputed on the next walk";
}

// Fundamental, third harmonic, second harmonic: the recursion of each section
// written out here over the coefficients the notch designs.
TEST(SignalRecomputeTest, NotchRunsItsSectionsInOrder)
{
    std::vector<float> input(300);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<float>(std::sin(2.0 * M_PI * 50.0 * static_cast<double>(i) / 500.0) +
                                      0.5 * std::sin(2.0 * M_PI * 7.0 * static_cast<double>(i) / 500.0));
    SignalFixture f(7, 1);
    f.Source(0, input);
    f.definition.SetParameter(1, 50.0);
    f.definition.SetParameter(2, 1.0);
    f.definition.SetParameter(3, 1.0);
    ASSERT_EQ(f.Run(), 0);
    CCompChannelSettings design = f.definition;
    design.m_samplingRate = 500.0;
    const CKymNotchFilterCalculation notch(design);
    struct Past
    {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    } past[3];
    const std::vector<float> out = f.Out();
    ASSERT_EQ(out.size(), input.size());
    for (size_t i = 0; i < input.size(); ++i)
    {
        double v = input[i];
        for (int k : {0, 1, 2})
        {
            const auto& s = notch.GetSection(k);
            const double y = s.b0 * v + s.b1 * past[k].x1 + s.b2 * past[k].x2 + s.a1 * past[k].y1 + s.a2 * past[k].y2;
            past[k] = {v, past[k].x1, y, past[k].y1};
            v = y;
        }
        ASSERT_NEAR(out[i], v, 1e-5) << i;
    }
}

// Windows too long for the block empty the channel: HRV band power needs more than
// 100000 samples at 1000 Hz; the power ratio more than a second.
TEST(SignalRecomputeTest, SpectralWindowsTooLongEmptyTheChannel)
{
    struct Case
    {
        int32_t type, sub;
        double rate;
        size_t count;
    };
    for (const Case c : {Case{11, 6, 1000.0, 100000}, Case{12, 16, 500.0, 500}})
    {
        SignalFixture f(c.type, c.sub);
        f.settings.SetSpeed(c.rate);
        f.Source(0, std::vector<float>(c.count, 1.0f));
        EXPECT_EQ(f.Run(), 0) << c.type;
        EXPECT_TRUE(f.Out().empty()) << c.type;
    }
}

// Cross-time channel at 10 Hz with a window W of 5 samples over a ramp (sample i = i);
// values by hand.
TEST(SignalRecomputeTest, CrossTime)
{
    auto setUp = [](SignalFixture& f, double kindA, double toA) {
        f.settings.SetSpeed(10.0);
        f.Source(0, Ramp(20));
        f.definition.SetParameter(1, 0.5); // W = 5
        f.definition.m_expression = L"A";
        // A: kind, from 0 s, to toA s; B to D unused; trigger level 1.5, no shift.
        f.definition.m_extraParameters = {kindA, 0.0, toA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.5, 0.0};
    };
    {
        // Trigger on channel 1: armed below 0.5, events where it then rises above 1.5,
        // at 2 and 10 (the scan resumes 6 samples after an event). Maximum over the
        // samples 0 to 3 after the event: 5 and 13, held until the window ends and after.
        SignalFixture f(15);
        setUp(f, 1.0, 0.3);
        f.Source(1, {0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        f.definition.SetParameter(3, 1.0);
        f.definition.SetParameter(4, 0.5);
        ASSERT_EQ(f.Run(), 0);
        std::vector<float> expected(20, 13.0f);
        std::fill_n(expected.begin(), 7, 5.0f);
        EXPECT_EQ(f.Out(), expected);
        // An event whose value fails to evaluate (1/(5-5)) fails the routine: the pass
        // empties the channel and reports the evaluator's code (division by zero).
        f.definition.m_expression = L"1/(A-5)";
        EXPECT_EQ(f.Run(), EXPR_EVAL_DIVISION_BY_ZERO);
        EXPECT_TRUE(f.Out().empty());
    }
    {
        // Marks carrying "stim": at 3 (taken), "other" at 8 (ignored), "stim 2" at 17
        // (closer than W to the end, ignored). Mean of samples 3, 4, 5 = 4; the first
        // 0.2 s are skipped (0).
        SignalFixture f(15);
        setUp(f, 0.0, 0.2);
        f.definition.SetParameter(2, 0.2);
        f.definition.SetParameter(3, -1.0);
        f.definition.m_markString = wxS("stim");
        for (auto [text, index] : {std::pair{"stim 1", 3}, std::pair{"other", 8}, std::pair{"stim 2", 17}})
        {
            CMark mark;
            mark.SetText(wxString::FromUTF8(text));
            mark.SetDatapointIndex(index);
            f.marks.push_back(mark);
        }
        ASSERT_EQ(f.Run(), 0);
        std::vector<float> expected(20, 4.0f);
        expected[0] = expected[1] = 0.0f;
        EXPECT_EQ(f.Out(), expected);
    }
    {
        SignalFixture f(15);
        setUp(f, 1.0, 0.3);
        f.definition.m_extraParameters.resize(13);
        EXPECT_EQ(f.Run(), 0);
        EXPECT_TRUE(f.Out().empty()) << "fewer than 14 extra parameters";
        setUp(f, 1.0, 0.3);
        f.definition.m_expression = L"A+(";
        EXPECT_EQ(f.Run(), 38);
        EXPECT_TRUE(f.Out().empty());
    }
}

// Gain telegraph of an unknown model passes the signal through; the start offset is
// the larger of the two sources'.
TEST(SignalRecomputeTest, GainTelegraphOfAnUnknownModel)
{
    SignalFixture f(13, 2);
    f.Source(0, {1.0f, -2.0f, 3.0f});
    f.Source(1, {0.5f, 1.5f, 2.5f});
    f.definition.m_sourceChannels[1] = 1;
    f.definition.SetParameter(1, 99.0);
    f.delays[0] = 2;
    f.delays[1] = 5;
    EXPECT_EQ(f.Run(), 0);
    EXPECT_EQ(f.Out(), (std::vector<float>{1.0f, -2.0f, 3.0f}));
    EXPECT_EQ(f.delays[128], 5);
}

// EMG: the threshold marks samples at or above parameter 1 (no hold time; by hand);
// the spectral measures take a window of parameter 1 ms into the channel's own copy
// and fill the edges from half that window on.
TEST(SignalRecomputeTest, EmgThresholdAndSpectralWindow)
{
    SignalFixture threshold(25, 3);
    threshold.Source(0, {0.2f, 0.7f, 0.5f, 0.1f, 0.9f});
    threshold.definition.SetParameter(1, 0.5);
    EXPECT_EQ(threshold.Run(), 0);
    EXPECT_EQ(threshold.Out(), (std::vector<float>{0.0f, 1.0f, 1.0f, 0.0f, 1.0f}));

    SignalFixture spectral(25, 5);
    std::vector<float> wave(2000);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = static_cast<float>(std::sin(2.0 * M_PI * 60.0 * static_cast<double>(i) / 500.0));
    spectral.Source(0, wave);
    spectral.definition.SetParameter(1, 256.0); // 128 samples at 500 Hz
    ASSERT_EQ(spectral.Run(), 0);
    ASSERT_TRUE(spectral.channel.GetComputedDefinition().has_value());
    EXPECT_EQ(spectral.channel.GetComputedDefinition()->GetParameter(3), 128.0);
    EXPECT_EQ(spectral.delays[128], 64);
    const std::vector<float> out = spectral.Out();
    ASSERT_EQ(out.size(), wave.size());
    // The mean frequency of a pure 60 Hz wave is near 60 Hz inside the block.
    EXPECT_NEAR(out[1000], 60.0f, 6.0f);
    for (size_t i = 0; i < 64; ++i)
        EXPECT_EQ(out[i], out[64]) << i;

    SignalFixture tooShort(25, 5);
    tooShort.Source(0, std::vector<float>(128, 1.0f));
    tooShort.definition.SetParameter(1, 256.0);
    EXPECT_EQ(tooShort.Run(), 0);
    EXPECT_TRUE(tooShort.Out().empty());
}

// A "go" mark at sample 10 answered on digital bit 0 from sample 20 at 500 Hz: a
// reaction time of 10 samples = 20 ms, held for parameter 2 = 20 ms (10 samples); by hand.
TEST(SignalRecomputeTest, CorrectResponseFromTheBlocksMarks)
{
    SignalFixture f(19, 4);
    std::vector<float> bits(40, 0.0f);
    std::fill(bits.begin() + 20, bits.end(), 1.0f);
    f.Source(0, bits);
    f.definition.m_expression = wxS("go");
    f.definition.SetParameter(1, 1000.0);
    f.definition.SetParameter(2, 20.0);
    CMark mark;
    mark.SetText(wxS("go"));
    mark.SetDatapointIndex(10);
    f.marks.push_back(mark);
    ASSERT_EQ(f.Run(), 0);
    std::vector<float> expected(40, 0.0f);
    std::fill(expected.begin() + 20, expected.begin() + 30, 20.0f);
    EXPECT_EQ(f.Out(), expected);
}

// Beats whose interval swings by 100 ms at 0.1 Hz (a low-frequency rhythm) at 100 Hz
// for 300 s: the power of the interval series lies in the 0.04-0.15 Hz band, not in
// the 0.15-0.4 Hz band; the edges (half the 100 s window) take the nearest value.
TEST(SignalRecomputeTest, HrvBandPowerFindsTheRhythmInItsBand)
{
    constexpr double rate = 100.0;
    std::vector<float> ecg(30000, 0.0f);
    double t = 1.0;
    while (t * rate + 3 < static_cast<double>(ecg.size()))
    {
        const size_t i = static_cast<size_t>(t * rate);
        ecg[i] = ecg[i + 1] = ecg[i + 2] = 1.0f;
        t += 0.8 + 0.1 * std::sin(2.0 * M_PI * 0.1 * t);
    }
    std::array<double, 2> middle{};
    for (int32_t sub : {5, 6})
    {
        SignalFixture f(11, sub);
        f.settings.SetSpeed(rate);
        f.Source(0, ecg);
        f.definition.SetParameter(1, 0.5);
        f.definition.SetParameter(2, 0.2);
        ASSERT_EQ(f.Run(), 0) << sub;
        const std::vector<float> out = f.Out();
        ASSERT_EQ(out.size(), ecg.size()) << sub;
        EXPECT_EQ(f.delays[128], 5000) << sub;
        EXPECT_EQ(out[0], out[5000]) << sub;
        EXPECT_EQ(out.back(), out[out.size() - 5000]) << sub;
        middle[static_cast<size_t>(sub - 5)] = out[15000];
    }
    EXPECT_GT(middle[0], 0.0) << "power in the low band";
    EXPECT_GT(middle[0], 10.0 * middle[1]) << "little power in the high band";
}

}  // namespace SignalRecomputeRoutinesTestFile
