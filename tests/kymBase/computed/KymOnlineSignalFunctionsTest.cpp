#include "computed/KymOnlineSignalFunctions.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "foundation/SampleStore.h"
#include "analysis/CompChannelSettings.h"
#include "OnlineFunctionInputs.h"

namespace KymOnlineSignalFunctionsTestFile
{

namespace signaltest
{
constexpr int32_t SIGNAL_SOURCE = 5;
const float SIGNAL_NAN = std::numeric_limits<float>::quiet_NaN();

CCompChannelSettings SignalDefinition(int32_t type, int32_t sub, double rate, double p1 = 0.0, double p2 = 0.0,
                                      double p3 = 0.0, double p4 = 0.0)
{
    return online_inputs::Definition(type, sub, rate, {SIGNAL_SOURCE}, {p1, p2, p3, p4});
}

// Feeds the inputs one frame each (source 1 = channel SIGNAL_SOURCE) and collects the outputs.
std::vector<float> SignalFeed(CKymOnlineGenericFn& function, const std::vector<float>& inputs)
{
    std::array<float, CKymOnlineGenericFn::FRAME_SIZE> frame{};
    std::vector<float> outputs;
    for (float x : inputs)
    {
        frame[SIGNAL_SOURCE] = x;
        outputs.push_back(function.Calculate(frame.data()));
    }
    return outputs;
}

void SignalExpectNear(const std::vector<float>& actual, const std::vector<double>& expected, double tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "sample " << i + 1;
}
} // namespace signaltest
using namespace signaltest;

TEST(KymOnlineSignalFunctions, IntegratorPerSample)
{
    // Worked by hand: step factor 1 / (2 x rate); each output is the integral before
    // the sample's own trapezoidal step.
    struct Case
    {
        const char* name;
        int32_t kind;
        double rate, resetSeconds, mode, baselineSeconds;
        std::vector<float> inputs;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"constant at 10 Hz", 0, 10, 0, 0, 0, {1, 1, 1, 1, 1}, {0, 0.05, 0.15, 0.25, 0.35}},
        {"mode 5 is no reset", 0, 10, 0, 5, 0, {1, 1, 1}, {0, 0.05, 0.15}},
        {"reset every 3 samples", 0, 10, 0.3, 1, 0, {1, 1, 1, 1, 1, 1, 1}, {0, 0.05, 0, 0.1, 0.2, 0, 0.1}},
        {"hold per period of 5", 0, 10, 0.5, 4, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         {0, 0, 0, 0, 0.35, 0.35, 0.35, 0.35, 0.35, 0.5, 0.5}},
        {"unknown reset mode", 0, 10, 0.5, 7, 0, {1, 1, 1, 1}, {0, 0, 0, 0}},
        {"negative reset mode", 0, 10, 0.5, -1, 0, {1, 1, 1}, {0, 0, 0}},
        {"reset at a rise through zero", 0, 10, 0, 2, 0, {-1, -1, 1, 1, 1}, {0, -0.05, 0, 0, 0.1}},
        // Leak factor exp(-10 / 10); values from python: i -= exp(-1) i; out; i += step.
        {"leaking", 0, 10, 1, 3, 0, {1, 1, 1, 1, 1},
         {0, 0.03160602794142789, 0.08319087592754218, 0.11579871886361094, 0.13641080676255257}},
        {"absolute", 1, 10, 0, 0, 0, {1, -1, 1, -1}, {0, 0.05, 0.15, 0.25}},
        {"positive part", 2, 10, 0, 0, 0, {1, 1, -1, -1, 1, 1, 1}, {0, 0, 0.1, 0.1, 0.1, 0.1, 0.2}},
        {"negative part", 3, 10, 0, 0, 0, {-1, -1, 1, -1, -1, -1}, {0, 0, -0.1, -0.1, -0.1, -0.2}},
        {"unknown kind", 4, 10, 0, 0, 0, {1, 1, 1}, {0, 0, 0}},
        // Baseline over 4 samples grows by x / 4 per sample: 0.5, 1, 1.5, 2.
        {"baseline of 4 samples", 0, 10, 0, 0, 0.4, {2, 2, 2, 2, 2, 2, 2}, {0, 0.1, 0.275, 0.4, 0.475, 0.5, 0.5}},
        // A NaN sample is left out instead of poisoning the integral.
        {"NaN input", 0, 10, 0, 0, 0, {1, 1, SIGNAL_NAN, 1, 1}, {0, 0.05, 0.15, 0.15, 0.25}},
        {"zero rate", 0, 0, 1, 3, 1, {1, 1, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCompChannelSettings d = SignalDefinition(2, c.kind, c.rate, c.resetSeconds, c.mode, c.baselineSeconds);
        CKymOnlineIntegrator integrator(d);
        SignalExpectNear(SignalFeed(integrator, c.inputs), c.expected, 1e-6);
    }
}

TEST(KymOnlineSignalFunctions, IntegrateBlock)
{
    struct Case
    {
        const char* name;
        int32_t kind, mode, length;
        double baseline;
        std::vector<float> inputs;
        std::vector<double> expected;
    };
    const Case cases[] = {
        // The mean of the first four samples (2.5) is subtracted from the start.
        {"baseline of 4", 0, 0, 4, 0, {1, 2, 3, 4, 5, 6}, {0, -0.075, -0.175, -0.175, -0.075, 0.125}},
        {"no baseline", 0, 0, 0, 0, {1, 1, 1, 1}, {0, 0.05, 0.15, 0.25}},
        // The one-sided kinds test the raw sample: d = s + 5 is positive, s is not.
        {"positive kind tests the raw sample", 2, 0, 0, -5, {-1, -1, -1}, {0, 0, 0}},
        {"positive kind", 2, 0, 0, -5, {1, 1, 1}, {0, 0, 0.6}},
        // Mode 2 resets when d rises through zero (s = 4 then 6 around baseline 5).
        {"reset at a rise of d", 0, 2, 0, 5, {4, 6, 6}, {0, 0, 0}},
        {"NaN sample left out", 0, 0, 0, 0, {1, SIGNAL_NAN, 1, 1}, {0, 0.05, 0.05, 0.15}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCompChannelSettings d = SignalDefinition(2, c.kind, 10.0, 0.0, c.mode);
        CIntegratorState state = CIntegratorState::FromDefinition(d);
        state.baseline_length = c.length;
        state.baseline = c.baseline;
        const CSampleStore input(c.inputs.begin(), c.inputs.end());
        CSampleStore output(c.inputs.size() + 2, -9.0f);
        EXPECT_EQ(IntegrateBlock(state, input, output, static_cast<int32_t>(c.inputs.size()) + 10), 0);
        SignalExpectNear(std::vector<float>(output.begin(), output.begin() + c.inputs.size()), c.expected, 1e-6);
        EXPECT_EQ(output[c.inputs.size()], -9.0f) << "nothing written past the input";
    }
}

TEST(KymOnlineSignalFunctions, DerivativeOfARamp)
{
    // Ramp 0, 1, 2, ... at 100 Hz: (S - S3) x 100 / 9 with S the sum of the last three
    // inputs (zeros before the start): 0, 1, 3, 6 - 0, 9 - 1, then 9 each.
    CCompChannelSettings d = SignalDefinition(3, 0, 100.0);
    CKymOnlineDerivative derivative(d);
    SignalExpectNear(SignalFeed(derivative, {0, 1, 2, 3, 4, 5, 6, 7, 8}),
               {0, 100.0 / 9, 300.0 / 9, 600.0 / 9, 800.0 / 9, 100, 100, 100, 100}, 1e-4);

    // A NaN at sample 7 spoils the six results whose sums hold it, then the slope returns.
    CCompChannelSettings again = SignalDefinition(3, 0, 100.0);
    CKymOnlineDerivative recovering(again);
    std::vector<float> ramp;
    for (int k = 0; k < 14; ++k)
        ramp.push_back(k == 6 ? SIGNAL_NAN : static_cast<float>(k));
    const std::vector<float> slopes = SignalFeed(recovering, ramp);
    for (size_t k = 5; k < slopes.size(); ++k)
        if (k >= 6 && k <= 11)
            EXPECT_TRUE(std::isnan(slopes[k])) << "sample " << k + 1;
        else
            EXPECT_NEAR(slopes[k], 100.0f, 1e-4f) << "sample " << k + 1;

    CCompChannelSettings zero = SignalDefinition(3, 0, 0.0);
    CKymOnlineDerivative flat(zero);
    SignalExpectNear(SignalFeed(flat, {0, 5, 10}), {0, 0, 0}, 0.0);
}

TEST(KymOnlineSignalFunctions, SmoothingFilter)
{
    // Moving average of 3 taps (type 8, window 0): the first sample passes, then the
    // mean of the three newest samples (zeros before the start).
    CCompChannelSettings d = SignalDefinition(8, 0, 100.0, 0, 0, 3, 0);
    CKymFilterCalculation filter(d);
    SignalExpectNear(SignalFeed(filter, {3, 6, 9, 12, 15}), {3, 3, 6, 9, 12}, 1e-6);
}

TEST(KymOnlineSignalFunctions, NotchCoefficientsAndOutput)
{
    // 50 Hz at 1000 Hz: f = 0.05, r = 0.99, w = 6.28318 f. Coefficients from python
    // (-2 cos(k w), 2 r cos(k w), -r r) for the fundamental, third and second harmonic.
    CCompChannelSettings d = SignalDefinition(7, 1, 1000.0, 50.0, 1.0, 1.0);
    CKymNotchFilterCalculation notch(d);
    const double b1[] = {-1.9021131965911087, -1.175571792664117, -1.6180346126460454};
    const double a1[] = {1.8830920646251976, 1.1638160747374757, 1.601854266519585};
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(notch.GetSection(k).b0, 1.0);
        EXPECT_NEAR(notch.GetSection(k).b1, b1[k], 1e-12);
        EXPECT_EQ(notch.GetSection(k).b2, 1.0);
        EXPECT_NEAR(notch.GetSection(k).a1, a1[k], 1e-12);
        EXPECT_NEAR(notch.GetSection(k).a2, -0.9801, 1e-12);
    }
    // Output: x(k) = float(sin(2 pi 50 k / 1000) + 0.5 sin(2 pi 7 k / 1000)) plus 1 at
    // k = 3, through scipy.signal.lfilter with b = [1, b1, 1], a = [1, -a1, 0.9801]
    // for the three sections in turn.
    std::vector<float> inputs;
    for (int k = 0; k < 40; ++k)
        inputs.push_back(static_cast<float>(std::sin(2 * std::numbers::pi * 50 * k / 1000.0) +
                                            0.5 * std::sin(2 * std::numbers::pi * 7 * k / 1000.0) + (k == 3 ? 1.0 : 0.0)));
    const std::vector<float> outputs = SignalFeed(notch, inputs);
    const std::pair<int, double> expected[] = {{0, 0.0},
                                               {1, 0.33100104331970215},
                                               {2, 0.6161679625511169},
                                               {3, 1.8401716947555542},
                                               {4, 0.9457096457481384},
                                               {5, 1.0494295358657837},
                                               {10, 0.2490081787109375},
                                               {20, 0.4088258445262909},
                                               {39, 0.31377390027046204}};
    for (const auto& [k, y] : expected)
        EXPECT_NEAR(outputs[static_cast<size_t>(k)], y, 2e-6) << "sample " << k;
}

TEST(KymOnlineSignalFunctions, NotchEdgeCases)
{
    struct Case
    {
        const char* name;
        double rate, mains, third, second;
        double radius;
        bool harmonics; // sections 2 and 3 designed
    };
    const Case cases[] = {
        // f = 0.5: r = 0.95 and no harmonic fits below half the rate.
        {"50 Hz at 100 Hz", 100, 50, 1, 1, 0.95, false},
        {"25 Hz at 100 Hz", 100, 25, 1, 1, 0.95, false},
        {"110 Hz at 1000 Hz", 1000, 110, 1, 1, 0.98, true},
        {"50 Hz at 2000 Hz", 2000, 50, 1, 1, 0.995, true},
        {"50 Hz at 5000 Hz", 5000, 50, 1, 1, 0.998, true},
        {"50 Hz at 10 kHz", 10000, 50, 1, 1, 0.999, true},
        {"50 Hz at 200 kHz", 200000, 50, 1, 1, 0.9995, true},
        {"harmonics off", 1000, 50, 0, 0, 0.99, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCompChannelSettings d = SignalDefinition(7, 1, c.rate, c.mains, c.third, c.second);
        CKymNotchFilterCalculation notch(d);
        EXPECT_NEAR(notch.GetSection(0).a2, -c.radius * c.radius, 1e-12);
        for (int k = 1; k < 3; ++k)
        {
            EXPECT_EQ(notch.GetSection(k).b1 != 0.0, c.harmonics) << "section " << k;
            EXPECT_EQ(notch.GetSection(k).a2 != 0.0, c.harmonics) << "section " << k;
        }
    }
    // No rate or no mains frequency: the input passes through; a NaN leaves the state alone.
    for (double rate : {0.0, 1000.0})
    {
        CCompChannelSettings d = SignalDefinition(7, 1, rate, rate > 0 ? 0.0 : 50.0);
        CKymNotchFilterCalculation notch(d);
        SignalExpectNear(SignalFeed(notch, {1.5f, -2.0f, SIGNAL_NAN, 3.0f}), {1.5, -2.0, -2.0, 3.0}, 0.0);
    }
}

TEST(KymOnlineSignalFunctions, DecodeEventMarkerLevel)
{
    const std::pair<float, int32_t> cases[] = {
        {0.45f, 0}, {0.3f, 1},  {0.2f, 1},  {0.8f, 3},  {0.2f - 0.01f, 0}, {0.4f, 0},  {0.5f, 0},
        {0.6f, 2},  {1.0f, 3},  {1.2f, 4},  {1.5f, 5},  {2.0f, 6},         {2.1f, 7},  {2.5f, 8},
        {2.8f, 9},  {3.0f, 10}, {3.5f, 11}, {3.8f, 12}, {4.0f, 13},        {4.4f, 14}, {5.0f, 15},
        {5.1f, 0},  {-1.0f, 0}, {SIGNAL_NAN, 0}};
    for (const auto& [voltage, code] : cases)
        EXPECT_EQ(DecodeEventMarkerLevel(voltage), code) << voltage;
}

TEST(KymOnlineSignalFunctions, EventMarkerLine)
{
    // At 1000 Hz the line shows 1 from the 50th consecutive sample with its bit on.
    struct Case
    {
        const char* name;
        int32_t sub;
        float level;
        int active;
        int firstOne; // 1-based sample of the first 1, 0 for never
    };
    const Case cases[] = {
        {"49 samples", 0, 2.5f, 49, 0},   {"60 samples", 0, 2.5f, 60, 50},
        {"line 3 of code 9", 3, 2.8f, 60, 50}, {"line 3 not in code 8", 3, 2.5f, 60, 0},
        {"line 1 of code 4", 1, 1.2f, 60, 50}, {"line 2 of code 2", 2, 0.6f, 60, 50},
        {"other sub-type", 5, 5.0f, 60, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCompChannelSettings d = SignalDefinition(19, c.sub, 1000.0);
        CKymOnlineEventMarketData marker(d);
        // Twice: the count starts again after the line drops.
        for (int round = 0; round < 2; ++round)
        {
            std::vector<float> inputs(static_cast<size_t>(c.active), c.level);
            inputs.push_back(0.0f);
            const std::vector<float> outputs = SignalFeed(marker, inputs);
            for (size_t i = 0; i < outputs.size(); ++i)
            {
                const bool one = c.firstOne > 0 && static_cast<int>(i) + 1 >= c.firstOne &&
                                 static_cast<int>(i) < c.active;
                EXPECT_EQ(outputs[i], one ? 1.0f : 0.0f) << "round " << round << " sample " << i + 1;
            }
        }
    }
}

TEST(KymOnlineSignalFunctions, TimeShiftCopiesAndBadSourceGivesZeros)
{
    CCompChannelSettings d = SignalDefinition(18, 0, 100.0);
    CKymOnlineTimeShiftData shift(d);
    SignalExpectNear(SignalFeed(shift, {1.25f, -3.0f}), {1.25, -3.0}, 0.0);
    // A source outside the frame reads as 0 in every function.
    for (int32_t type : {2, 3, 18})
    {
        CCompChannelSettings bad = SignalDefinition(type, 0, 100.0);
        bad.m_sourceChannels[0] = 4000;
        std::unique_ptr<CKymOnlineGenericFn> f;
        if (type == 2)
            f = std::make_unique<CKymOnlineIntegrator>(bad);
        else if (type == 3)
            f = std::make_unique<CKymOnlineDerivative>(bad);
        else
            f = std::make_unique<CKymOnlineTimeShiftData>(bad);
        SignalExpectNear(SignalFeed(*f, {7, 7, 7}), {0, 0, 0}, 0.0);
    }
}

}  // namespace KymOnlineSignalFunctionsTestFile
