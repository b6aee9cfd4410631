#include "computed/KymOnlineCyclicFunctions.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "channels/ChannelUnitsSettings.h"
#include "analysis/CompChannelSettings.h"
#include "OnlineFunctionInputs.h"

namespace KymOnlineCyclicFunctionsTestFile
{

namespace cyclictest
{
constexpr int32_t CYCLIC_MEASURED = 7;
constexpr int32_t CYCLIC_TRIGGER = 9;

// Thresholds U = p1, D = p2, not following the display (p3 = p4 = -1).
CCompChannelSettings CyclicDefinition(int32_t sub, double rate, double upper, double lower)
{
    return online_inputs::Definition(1, sub, rate, {CYCLIC_MEASURED, CYCLIC_TRIGGER}, {upper, lower, -1.0, -1.0});
}

// Runs samples 1..count with trigger(n) and measured(n); returns the outputs by sample number
// (index 0 unused).
std::vector<double> CyclicRun(CKymOnlineGenericFn& function, int count, const std::function<float(int)>& trigger,
                              const std::function<float(int)>& measured)
{
    std::array<float, CKymOnlineGenericFn::FRAME_SIZE> frame{};
    std::vector<double> out(1, 0.0);
    for (int n = 1; n <= count; ++n)
    {
        frame[CYCLIC_TRIGGER] = trigger(n);
        frame[CYCLIC_MEASURED] = measured(n);
        out.push_back(function.Calculate(frame.data()));
    }
    return out;
}

// Square wave: low (-1) for the first half of each period of `period` samples, then high (2).
std::function<float(int)> CyclicSquare(int period)
{
    return [period](int n) { return (n - 1) % period < period / 2 ? -1.0f : 2.0f; };
}
} // namespace cyclictest
using namespace cyclictest;

TEST(KymOnlineCyclicFunctions, RateOfASquareWave)
{
    // U = 1, D = 0, period 50 at 1000 Hz: rises at samples 26, 76, 126 ...; the first
    // rise only starts the first interval (no rate from the block's start, and no
    // value before the first rate), then 60000 / 50 = 1200.
    CCompChannelSettings d = CyclicDefinition(0, 1000.0, 1.0, 0.0);
    CKymOnlineRateData rate(d);
    const std::vector<double> out = CyclicRun(rate, 200, CyclicSquare(50), [](int) { return 0.0f; });
    EXPECT_TRUE(std::isnan(out[25]));
    EXPECT_TRUE(std::isnan(out[26]));
    EXPECT_TRUE(std::isnan(out[75]));
    for (int n = 76; n <= 200; ++n)
        ASSERT_NEAR(out[static_cast<size_t>(n)], 1200.0, 1e-3) << n;
    EXPECT_EQ(rate.GetLastInterval(), 50.0);
}

TEST(KymOnlineCyclicFunctions, RateLimits)
{
    // Extra parameters 0, 1, 30, 300 at 1000 Hz: intervals must lie strictly between
    // 200 and 2000 samples. A rise too soon leaves the interval running from the last
    // counted one; a rise after too long an interval is not counted either, but the
    // next interval runs from it. Rises at the listed samples (one high sample each).
    CCompChannelSettings d = CyclicDefinition(0, 1000.0, 1.0, 0.0);
    d.m_extraParameters = {0.0, 1.0, 30.0, 300.0};
    CKymOnlineRateData rate(d);
    struct Rise
    {
        int sample;
        double rate;     // output from this rise on
        double interval; // last interval
    };
    const Rise rises[] = {
        {100, NAN, 0},                // the first: starts the first interval, no value yet
        {300, NAN, 200},              // exactly 200: refused, still measured from 100
        {450, 60000.0 / 350, 350},    // measured from 100
        {700, 240.0, 250},            // 60000 / 250
        {900, 240.0, 200},            // exactly 200: refused
        {902, 60000.0 / 202, 202},    // counted
        {2902, 60000.0 / 202, 2000},  // exactly 2000: refused, measured on from here
        {2904, 60000.0 / 202, 2},     // too short
        {3901, 60000.0 / 999, 999},   // counted, measured from 2902
        {6000, 60000.0 / 999, 2099},  // too long: refused, measured on from here
        {6300, 200.0, 300},           // 60000 / 300
    };
    std::vector<int> highs;
    for (const Rise& r : rises)
        highs.push_back(r.sample);
    auto trigger = [&highs](int n) {
        for (int h : highs)
            if (h == n)
                return 2.0f;
        return -1.0f;
    };
    std::array<float, CKymOnlineGenericFn::FRAME_SIZE> frame{};
    size_t next = 0;
    for (int n = 1; n <= 6400; ++n)
    {
        frame[CYCLIC_TRIGGER] = trigger(n);
        const float out = rate.Calculate(frame.data());
        if (next < std::size(rises) && rises[next].sample == n)
        {
            if (std::isnan(rises[next].rate))
                EXPECT_TRUE(std::isnan(out)) << n << ": " << out;
            else
                EXPECT_NEAR(out, rises[next].rate, 1e-3) << n;
            EXPECT_EQ(rate.GetLastInterval(), rises[next].interval) << n;
            ++next;
        }
    }
    EXPECT_EQ(next, std::size(rises));
}

TEST(KymOnlineCyclicFunctions, OneValuePerCycle)
{
    // Trigger: low for samples 1..5 of every 10, high for 6..10: rises at 6, 16, 26;
    // the first completed cycle ends at 16 and spans samples 1..16 (the accumulators
    // run from the start) but divides by 16 - 6 = 10; the second spans 17..26.
    struct Case
    {
        const char* name;
        int32_t sub;
        std::function<float(int)> measured;
        double first;  // output at samples 16..25
        double second; // output at sample 26
    };
    const Case cases[] = {
        {"frequency", 1, [](int) { return 0.0f; }, 100.0, 100.0},  // 1000 / 10
        {"period", 2, [](int) { return 0.0f; }, 0.01, 0.01},        // 10 / 1000
        {"maximum", 3, [](int n) { return static_cast<float>(n); }, 16, 26},
        {"minimum", 4, [](int n) { return static_cast<float>(-n); }, -16, -26},
        {"mean", 5, [](int n) { return static_cast<float>(n); }, 136.0 / 10, 215.0 / 10},
        {"RMS", 9, [](int) { return 3.0f; }, std::sqrt(144.0 / 10), 3.0},
        // Minimum restarts at U (1) after a cycle: 16 - 1, then 26 - 1.
        {"peak to peak", 10, [](int n) { return static_cast<float>(n); }, 15, 25},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCompChannelSettings d = CyclicDefinition(c.sub, 1000.0, 1.0, 0.0);
        std::unique_ptr<CKymOnlineGenericFn> f;
        switch (c.sub)
        {
        case 1: f = std::make_unique<CKymOnlineFreqData>(d); break;
        case 2: f = std::make_unique<CKymOnlinePeriodData>(d); break;
        case 3: f = std::make_unique<CKymOnlineCyclicMaxData>(d); break;
        case 4: f = std::make_unique<CKymOnlineCyclicMinData>(d); break;
        case 5: f = std::make_unique<CKymOnlineCyclicMeanData>(d); break;
        case 9: f = std::make_unique<CKymOnlineRMSData>(d); break;
        default: f = std::make_unique<CKymOnlineCyclicMaxMinData>(d); break;
        }
        const std::vector<double> out = CyclicRun(*f, 26, CyclicSquare(10), c.measured);
        for (int n = 1; n <= 15; ++n)
            EXPECT_EQ(out[static_cast<size_t>(n)], 0.0) << n;
        for (int n = 16; n <= 25; ++n)
            EXPECT_NEAR(out[static_cast<size_t>(n)], c.first, 1e-5) << n;
        EXPECT_NEAR(out[26], c.second, 1e-5);
    }
}

TEST(KymOnlineCyclicFunctions, PeriodThroughCalculateValue)
{
    CCompChannelSettings d = CyclicDefinition(2, 500.0, 1.0, 0.0);
    CKymOnlinePeriodData period(d);
    float out = 0.0f;
    for (int n = 1; n <= 30; ++n)
        out = period.CalculateValue(CyclicSquare(10)(n));
    EXPECT_NEAR(out, 10.0 / 500.0, 1e-7);
}

TEST(KymOnlineCyclicFunctions, DutyCycle)
{
    // Trigger high at every third sample: rises at 3, 6, 9 ..., falls at 4, 7 ...;
    // per cycle 1 sample high and 2 low at 1000 Hz.
    auto trigger = [](int n) { return n % 3 == 0 ? 2.0f : -1.0f; };
    struct Case
    {
        int32_t sub;
        double rate;
        double expected;
    };
    const Case cases[] = {{13, 1000, 1.0}, {14, 1000, 2.0}, {15, 1000, 33.0}, {13, 0, 0.0}, {14, 0, 0.0}};
    for (const Case& c : cases)
    {
        CCompChannelSettings d = CyclicDefinition(c.sub, c.rate, 1.0, 0.0);
        CKymOnlineDutyCycleData duty(d);
        const std::vector<double> out = CyclicRun(duty, 12, trigger, [](int) { return 0.0f; });
        EXPECT_EQ(out[5], 0.0) << c.sub;
        for (int n = 6; n <= 12; ++n)
            EXPECT_NEAR(out[static_cast<size_t>(n)], c.expected, 1e-6) << c.sub << " at " << n;
    }
}

TEST(KymOnlineCyclicFunctions, ThresholdsFollowTheTriggersDisplayedRange)
{
    // Range -10..10, level 50 % (0), width 20 % (4): U = 2, D = -2. The running maximum
    // restarts at the displayed bottom (-10) after each cycle.
    CChannelUnitsSettings units;
    units.SetTop(10.0);
    units.SetBottom(-10.0);
    CCompChannelSettings d = CyclicDefinition(3, 1000.0, 100.0, 0.0);
    d.m_parameters[2] = 50.0;
    d.m_parameters[3] = 20.0;
    d.m_sourceUnits[1] = &units;
    CKymOnlineCyclicMaxData max(d);
    EXPECT_DOUBLE_EQ(max.GetUpperThreshold(), 2.0);
    EXPECT_DOUBLE_EQ(max.GetLowerThreshold(), -2.0);
    // The window may rescale while recording; the worker keeps what it read at the start.
    units.SetTop(1000.0);
    auto trigger = [](int n) { return (n - 1) % 10 < 5 ? -5.0f : 5.0f; };
    const std::vector<double> out = CyclicRun(max, 26, trigger, [](int n) { return static_cast<float>(-n); });
    EXPECT_EQ(out[16], 0.0);   // the first maximum starts at parameter 2 (0)
    EXPECT_EQ(out[26], -10.0); // then at the bottom, above every sample of the cycle
    EXPECT_DOUBLE_EQ(max.GetUpperThreshold(), 2.0);

    // The worker is handed the new range: 0..100 gives U = 60, D = 40, and the
    // running maximum restarts at the new bottom (0). Another channel's range
    // changes nothing.
    max.TakeDisplayRange(CYCLIC_MEASURED, 1000.0, 500.0);
    EXPECT_DOUBLE_EQ(max.GetUpperThreshold(), 2.0);
    max.TakeDisplayRange(CYCLIC_TRIGGER, 100.0, 0.0);
    EXPECT_DOUBLE_EQ(max.GetUpperThreshold(), 60.0);
    EXPECT_DOUBLE_EQ(max.GetLowerThreshold(), 40.0);
    const std::vector<double> after =
        CyclicRun(max, 20, [](int n) { return (n - 1) % 10 < 5 ? 0.0f : 100.0f; }, [](int) { return -3.0f; });
    EXPECT_EQ(after[16], 0.0) << "the maximum restarted at the new bottom, above every sample";
}

TEST(KymOnlineCyclicFunctions, NaNSamples)
{
    // A NaN trigger changes no state; a NaN measured sample spoils only its own cycle.
    CCompChannelSettings d = CyclicDefinition(5, 1000.0, 1.0, 0.0);
    CKymOnlineCyclicMeanData mean(d);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<double> out =
        CyclicRun(mean, 36, [](int n) { return n == 8 ? std::numeric_limits<float>::quiet_NaN() : CyclicSquare(10)(n); },
                  [nan](int n) { return n == 20 ? nan : 1.0f; });
    EXPECT_NEAR(out[16], 1.6, 1e-6); // 16 samples of 1 over 10
    EXPECT_TRUE(std::isnan(out[26]));
    EXPECT_NEAR(out[36], 1.0, 1e-6);
}

}  // namespace KymOnlineCyclicFunctionsTestFile
