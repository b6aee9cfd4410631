#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <wx/mstream.h>

#include "analysis/KymPeriodic.h"
#include "analysis/CompChannelSettings.h"
#include "foundation/ResultCodes.h"
#include "kymBase/analysis/WaveformReference.h"
#include "support/CommaLocale.h"

namespace KymPeriodicTestFile
{

namespace
{
CCompChannelSettings Definition(int32_t subType, double upper, double lower, double rate,
                                std::vector<double> extra = {})
{
    CCompChannelSettings d;
    d.m_functionType = 1;
    d.m_functionOption = subType;
    d.m_samplingRate = rate;
    d.SetParameter(1, upper);
    d.SetParameter(2, lower);
    d.m_extraParameters = std::move(extra);
    return d;
}

// sin(2 pi t / period) for t < n.
CSampleStore Sine(int n, int period)
{
    CSampleStore x;
    for (int t = 0; t < n; ++t)
        x.push_back(static_cast<float>(std::sin(2.0 * std::numbers::pi * t / period)));
    return x;
}

// Zeros with a 1 at each mark: with both thresholds at 0.5 every mark is a cycle of
// one sample.
CSampleStore Pulses(int n, std::initializer_list<int> marks)
{
    CSampleStore x(static_cast<size_t>(n), 0.0f);
    for (int m : marks)
        x[static_cast<size_t>(m)] = 1.0f;
    return x;
}

std::vector<float> Measured(const CCompChannelSettings& d, const CSampleStore& x, const CSampleStore& y, int count,
                       float fill = -7.0f)
{
    CKymPeriodic periodic(d);
    CSampleStore out(static_cast<size_t>(count), fill);
    EXPECT_EQ(periodic.Calculate(x, y, out, count), 0);
    return {out.begin(), out.end()};
}

// The output, stretch by stretch: value v over [from, to).
struct Stretch
{
    int from, to;
    double value;
};
void ExpectStretches(const std::vector<float>& out, std::initializer_list<Stretch> stretches, double tolerance = 1e-4)
{
    for (const Stretch& s : stretches)
        for (int t = s.from; t < s.to; ++t)
        {
            // A NaN stretch is one without a value.
            if (std::isnan(s.value))
                ASSERT_TRUE(std::isnan(out[static_cast<size_t>(t)])) << "sample " << t << ": " << out[static_cast<size_t>(t)];
            else
                ASSERT_NEAR(out[static_cast<size_t>(t)], s.value, tolerance) << "sample " << t;
        }
}
} // namespace

// A sine of 100 samples crossing U = 0.5 and L = -0.5 once a period: one cycle per
// period at its maximum (25, 125, ...), runs of 50 samples from 9 (sin >= 0.5) to 59
// (sin < -0.5).
TEST(KymPeriodicTest, SineCyclesAtTheMaxima)
{
    CKymPeriodic periodic(Definition(0, 0.5, -0.5, 1000.0));
    const CSampleStore x = Sine(1000, 100);
    periodic.FindCycles(x, x, 1000);
    std::vector<int32_t> expected;
    for (int m = 25; m < 1000; m += 100)
        expected.push_back(m);
    EXPECT_EQ(periodic.GetCycles(), expected);
    EXPECT_EQ(periodic.GetRunWidths(), std::vector<int32_t>(expected.size(), 50));
}

// The measures of the sine (period 0.1 s at 1000 Hz, runs of half a period), each
// filling the whole output: before the first cycle the first interval's value, after
// the last the last one's.
TEST(KymPeriodicTest, SineMeasures)
{
    const CSampleStore x = Sine(1000, 100);
    // Largest slope of the 3-sample sums: for sin(a t) the difference S(t) - S(t - 3)
    // is (1 + 2 cos a) 2 sin(3a / 2) cos(a (2t - 5) / 2), largest at t = 2 + 100 k,
    // times rate / 9.
    const double a = 2.0 * std::numbers::pi / 100.0;
    const double steepest = (1.0 + 2.0 * std::cos(a)) * 2.0 * std::sin(1.5 * a) * std::cos(0.5 * a) * 1000.0 / 9.0;
    struct Case
    {
        int32_t subType;
        double value;
        double tolerance;
    } cases[] = {
        {CKymPeriodic::RATE, 600.0, 1e-3},          // 60 / 0.1 s
        {CKymPeriodic::FREQUENCY, 10.0, 1e-5},
        {CKymPeriodic::PERIOD, 0.1, 1e-7},
        {CKymPeriodic::CYCLIC_MAX, 1.0, 1e-6},
        {CKymPeriodic::CYCLIC_MIN, -1.0, 1e-6},
        {CKymPeriodic::CYCLIC_MEAN, 0.0, 1e-6},
        {CKymPeriodic::CYCLIC_RMS, std::sqrt(0.5), 1e-6},
        {CKymPeriodic::CYCLIC_RANGE, 2.0, 1e-6},
        {CKymPeriodic::INTERVAL_CHANGE, 0.0, 0.0},
        {CKymPeriodic::TIME_ABOVE, 50.0, 1e-4},     // ms
        {CKymPeriodic::TIME_BELOW, 50.0, 1e-4},
        {CKymPeriodic::DUTY_CYCLE, 50.0, 1e-4},
        {CKymPeriodic::MAX_DERIVATIVE, steepest, 1e-3},
        {CKymPeriodic::MIN_DERIVATIVE, -steepest, 1e-3},
        {CKymPeriodic::MEAN_DERIVATIVE, 0.0, 1e-3},
        {17, 0.0, 0.0},                              // no such measure: the held 0
    };
    for (const Case& c : cases)
    {
        const std::vector<float> out = Measured(Definition(c.subType, 0.5, -0.5, 1000.0), x, x, 1000);
        ExpectStretches(out, {{0, 1000, c.value}}, c.tolerance);
        if (HasFatalFailure())
            FAIL() << "sub-type " << c.subType;
    }
}

TEST(KymPeriodicTest, CycleCount)
{
    const CSampleStore x = Pulses(400, {50, 60, 250, 399});
    // Without a window: the cycles marked at or before each sample.
    ExpectStretches(Measured(Definition(CKymPeriodic::CYCLE_COUNT, 0.5, 0.5, 1000.0), x, x, 400),
                    {{0, 50, 0}, {50, 60, 1}, {60, 250, 2}, {250, 399, 3}, {399, 400, 4}});
    // Windows of 0.1 s (100 samples): the cycles within each window.
    ExpectStretches(Measured(Definition(CKymPeriodic::CYCLE_COUNT, 0.5, 0.5, 1000.0, {0.1}), x, x, 400),
                    {{0, 100, 2}, {100, 200, 0}, {200, 300, 1}, {300, 400, 1}});
    // One cycle is enough to count; the other measures need two, and a rate without
    // them has no value.
    const CSampleStore one = Pulses(100, {40});
    ExpectStretches(Measured(Definition(CKymPeriodic::CYCLE_COUNT, 0.5, 0.5, 1000.0), one, one, 100),
                    {{0, 40, 0}, {40, 100, 1}});
    ExpectStretches(Measured(Definition(CKymPeriodic::RATE, 0.5, 0.5, 1000.0), one, one, 100), {{0, 100, std::nan("")}});
}

// Runs of 25 samples every 100 (duty 25 %), each marked at its last sample (ties go
// to the later one).
TEST(KymPeriodicTest, SquareWaveTimesAboveAndBelow)
{
    CSampleStore x(1000, 0.0f);
    for (int t = 0; t < 1000; ++t)
        if (t % 100 >= 10 && t % 100 < 35)
            x[static_cast<size_t>(t)] = 1.0f;
    CKymPeriodic periodic(Definition(0, 0.5, 0.5, 1000.0));
    periodic.FindCycles(x, x, 1000);
    EXPECT_EQ(periodic.GetCycles().front(), 34);
    EXPECT_EQ(periodic.GetRunWidths().front(), 25);
    EXPECT_EQ(periodic.GetCycles().size(), 10u);
    struct Case
    {
        int32_t subType;
        double value;
    } cases[] = {{CKymPeriodic::DUTY_CYCLE, 25.0}, {CKymPeriodic::TIME_ABOVE, 25.0}, {CKymPeriodic::TIME_BELOW, 75.0}};
    for (const Case& c : cases)
        ExpectStretches(Measured(Definition(c.subType, 0.5, 0.5, 1000.0), x, x, 1000), {{0, 1000, c.value}});
}

// Intervals of 100, 100, 100, 200 and 100 samples: with the correction on the 200
// counts as two of 100 (a virtual cycle at 450); and an extra cycle 30 samples after
// one is dropped (the next interval counts from the cycle before it). Without the
// correction both show.
TEST(KymPeriodicTest, MissedAndExtraCycles)
{
    const std::vector<double> on = {0, 0, 0, 0, 1};
    const CSampleStore missed = Pulses(800, {50, 150, 250, 350, 550, 650});
    ExpectStretches(Measured(Definition(CKymPeriodic::PERIOD, 0.5, 0.5, 1000.0, on), missed, missed, 800),
                    {{0, 800, 0.1}});
    ExpectStretches(Measured(Definition(CKymPeriodic::PERIOD, 0.5, 0.5, 1000.0), missed, missed, 800),
                    {{0, 350, 0.1}, {350, 550, 0.2}, {550, 800, 0.1}});
    // Interval changes see the corrected intervals, and the virtual cycle does not
    // enter the history: every change is 0.
    ExpectStretches(Measured(Definition(CKymPeriodic::INTERVAL_CHANGE, 0.5, 0.5, 1000.0, on), missed, missed, 800),
                    {{0, 800, 0.0}});

    const CSampleStore extra = Pulses(700, {50, 150, 250, 350, 380, 450, 550});
    ExpectStretches(Measured(Definition(CKymPeriodic::RATE, 0.5, 0.5, 1000.0, on), extra, extra, 700), {{0, 700, 600.0}},
                    1e-3);
    ExpectStretches(Measured(Definition(CKymPeriodic::PERIOD, 0.5, 0.5, 1000.0), extra, extra, 700),
                    {{0, 350, 0.1}, {350, 380, 0.03}, {380, 450, 0.07}, {450, 700, 0.1}});
}

// Extra parameters 1 to 3: intervals outside 60 / 30 ... 60 / 900 s (2 s to 66.7 ms)
// keep the value held before them; a highest rate of 0 leaves the short end open.
TEST(KymPeriodicTest, IntervalLimits)
{
    const CSampleStore x = Pulses(3000, {50, 150, 200, 2500, 2600});
    ExpectStretches(Measured(Definition(CKymPeriodic::PERIOD, 0.5, 0.5, 1000.0, {0, 1, 30, 900}), x, x, 3000),
                    {{0, 200, 0.1}, {200, 2500, 0.1}, {2500, 3000, 0.1}});
    ExpectStretches(Measured(Definition(CKymPeriodic::PERIOD, 0.5, 0.5, 1000.0, {0, 1, 30, 0}), x, x, 3000),
                    {{0, 150, 0.1}, {150, 200, 0.05}, {200, 2500, 0.05}, {2500, 3000, 0.1}});
    ExpectStretches(Measured(Definition(CKymPeriodic::PERIOD, 0.5, 0.5, 1000.0, {0, 0, 30, 900}), x, x, 3000),
                    {{0, 150, 0.1}, {150, 200, 0.05}, {200, 2500, 2.3}, {2500, 3000, 0.1}});
}

// The envelope blends from one interval's range to the next along an erf step: the
// range itself at the middle of the interval, the previous one at its start (nearly).
TEST(KymPeriodicTest, EnvelopeBlendsBetweenRanges)
{
    // Marks at 100, 200, 300; the ranges of [100, 200) and [200, 300) are 3 and 1.
    CSampleStore x = Pulses(400, {100, 200, 300});
    x[150] = -2.0f;
    const std::vector<float> out = Measured(Definition(CKymPeriodic::ENVELOPE, 0.5, 0.5, 1000.0), x, x, 400);
    EXPECT_NEAR(out[0], 0.0, 1e-6) << "0 before the first cycle";
    EXPECT_NEAR(out[100], 3.0 * (std::erf(-2.0) + 1.0) / 2.0, 2e-6);
    EXPECT_NEAR(out[150], 1.5, 2e-6);
    EXPECT_NEAR(out[200], 3.0 + (1.0 - 3.0) * (std::erf(-2.0) + 1.0) / 2.0, 2e-6);
    EXPECT_NEAR(out[250], 2.0, 2e-6);
    EXPECT_NEAR(out[275], 3.0 + (1.0 - 3.0) * (std::erf(1.0) + 1.0) / 2.0, 2e-6);
    ExpectStretches(out, {{300, 400, 1.0}});
}

TEST(KymPeriodicTest, PeriodInMilliseconds)
{
    const CSampleStore x = Pulses(500, {50, 150, 350});
    CKymPeriodic periodic(Definition(0, 0.5, 0.5, 1000.0));
    CSampleStore out(500, -1.0f);
    EXPECT_EQ(periodic.CalculatePeriod(x, out, 500), 0);
    ExpectStretches({out.begin(), out.end()}, {{0, 150, 100.0}, {150, 350, 200.0}, {350, 500, 0.0}});
    const CSampleStore one = Pulses(500, {50});
    EXPECT_EQ(periodic.CalculatePeriod(one, out, 500), 0);
    ExpectStretches({out.begin(), out.end()}, {{0, 500, 0.0}});
}

// The derivative of a ramp of slope 2 per sample at 90 Hz is 2 x 9 x 90 / 9 = 180
// everywhere, the ends copied from their neighbours; fewer than 7 samples: untouched.
TEST(KymPeriodicTest, DerivativeOfARamp)
{
    CKymPeriodic periodic(Definition(0, 0.5, 0.5, 90.0));
    CSampleStore ramp;
    for (int t = 0; t < 20; ++t)
        ramp.push_back(2.0f * t);
    CSampleStore out(20, -1.0f);
    EXPECT_EQ(periodic.CalculateDerivative(ramp, out, 20), 0);
    ExpectStretches({out.begin(), out.end()}, {{0, 20, 180.0}}, 0.0);
    CSampleStore untouched(6, -1.0f);
    EXPECT_EQ(periodic.CalculateDerivative(ramp, untouched, 6), 0);
    ExpectStretches({untouched.begin(), untouched.end()}, {{0, 6, -1.0}}, 0.0);
}

// Noisy cycles of changing period and amplitude against numpy: the cycles, their run
// widths, the derivative and every measure interval by interval.
TEST(KymPeriodicTest, NoisyCyclesAgreeWithNumpy)
{
    const CWaveformReference& ref = CWaveformReference::Get();
    ASSERT_TRUE(ref.IsLoaded());
    const CSampleStore x = ref.Samples("cycles.samples");
    const double rate = ref.Value("cycles.args", 0);
    const double upper = ref.Value("cycles.args", 1);
    const double lower = ref.Value("cycles.args", 2);
    const int n = static_cast<int>(x.size());
    ASSERT_GT(n, 1000);

    CKymPeriodic finder(Definition(0, upper, lower, rate));
    finder.FindCycles(x, x, n);
    const std::vector<double>& marks = ref.Values("cycles.marks");
    ASSERT_EQ(finder.GetCycles(), std::vector<int32_t>(marks.begin(), marks.end()));
    const std::vector<double>& widths = ref.Values("cycles.widths");
    EXPECT_EQ(finder.GetRunWidths(), std::vector<int32_t>(widths.begin(), widths.end()));

    CSampleStore derivative(static_cast<size_t>(n), 0.0f);
    finder.CalculateDerivative(x, derivative, n);
    const std::vector<double>& expectedDerivative = ref.Values("cycles.derivative");
    ASSERT_FALSE(expectedDerivative.empty());
    for (size_t t = 0; t < expectedDerivative.size(); ++t)
        ASSERT_NEAR(derivative[t], expectedDerivative[t], 1e-5 * (1.0 + std::fabs(expectedDerivative[t]))) << t;

    for (int32_t subType : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15})
    {
        SCOPED_TRACE("sub-type " + std::to_string(subType));
        const std::vector<double>& values = ref.Values("cycles.measure" + std::to_string(subType));
        ASSERT_EQ(values.size() + 1, marks.size());
        const std::vector<float> out = Measured(Definition(subType, upper, lower, rate), x, x, n);
        for (size_t k = 0; k < values.size(); ++k)
        {
            // [0, second mark) for the first interval, then [mark k, mark k + 1).
            const int from = k == 0 ? 0 : static_cast<int>(marks[k]);
            const double tolerance = 2e-6 * (1.0 + std::fabs(values[k]));
            ExpectStretches(out, {{from, static_cast<int>(marks[k + 1]), values[k]}}, tolerance);
            if (HasFatalFailure())
                return;
        }
        ExpectStretches(out, {{static_cast<int>(marks.back()), n, values.back()}}, 2e-6 * (1.0 + std::fabs(values.back())));
    }

    // The envelope from the ranges numpy found, blended with the library's erf.
    const std::vector<double>& ranges = ref.Values("cycles.measure10");
    const std::vector<float> envelope = Measured(Definition(CKymPeriodic::ENVELOPE, upper, lower, rate), x, x, n);
    double previous = 0.0;
    for (size_t k = 0; k < ranges.size(); ++k)
    {
        const double c = marks[k];
        const double l = marks[k + 1] - c;
        for (int t = k == 0 ? 0 : static_cast<int>(c); t < static_cast<int>(marks[k + 1]); ++t)
            ASSERT_NEAR(envelope[static_cast<size_t>(t)],
                        previous + (ranges[k] - previous) * (std::erf(4.0 * (t - c) / l - 2.0) + 1.0) / 2.0, 2e-6)
                << t;
        previous = ranges[k];
    }
}

// Thresholds given the wrong way round, detection values that are not numbers, counts
// beyond the data and outputs shorter than the count: every call ends, and nothing is
// read or written outside the stores (the sanitizer build checks).
TEST(KymPeriodicTest, DegenerateInputEnds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const CSampleStore sine = Sine(1000, 100);
    const CSampleStore between(500, 0.0f);
    CSampleStore withNaN = Sine(1000, 100);
    for (int t = 100; t < 1000; t += 7)
        withNaN[static_cast<size_t>(t)] = nan;
    const CSampleStore allNaN(1000, nan);
    const CSampleStore empty;
    const CSampleStore one{1.0f};
    struct Case
    {
        const char* name;
        double upper, lower;
        const CSampleStore& x;
        const CSampleStore& y;
        int count;
        size_t outSize;
        size_t cycles;
    } cases[] = {
        // Upper below lower: taken the other way round, a signal between them gives no cycle.
        {"upper below lower, between", -0.5, 0.5, between, between, 500, 500, 0},
        {"upper below lower, sine", -0.5, 0.5, sine, sine, 1000, 1000, 10},
        {"not-a-number thresholds", std::nan(""), std::nan(""), sine, sine, 1000, 1000, 10},
        {"not-a-number detection", 0.5, -0.5, sine, withNaN, 1000, 1000, 10},
        {"all not a number", 0.5, -0.5, sine, allNaN, 1000, 1000, 0},
        {"count beyond the data", 0.5, -0.5, sine, sine, 5000, 5000, 10},
        {"detection shorter", 0.5, -0.5, sine, between, 1000, 1000, 0},
        {"output shorter than the count", 0.5, -0.5, sine, sine, 1000, 300, 10},
        {"empty", 0.5, -0.5, empty, empty, 10, 10, 0},
        {"one sample", 0.5, -0.5, one, one, 1, 1, 0},
        {"negative count", 0.5, -0.5, sine, sine, -5, 4, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int32_t subType : {0, 6, 11, 13, 16})
        {
            CKymPeriodic periodic(Definition(subType, c.upper, c.lower, 1000.0, {0.05, 1, 30, 900, 1}));
            CSampleStore out(c.outSize, -1.0f);
            EXPECT_EQ(periodic.Calculate(c.x, c.y, out, c.count), 0);
            EXPECT_EQ(periodic.GetCycles().size(), c.cycles);
            // A value, or no value for a rate without two cycles.
            for (float v : out)
                ASSERT_TRUE(std::isfinite(v) || (subType == 0 && c.cycles < 2 && std::isnan(v))) << subType << ": " << v;
            CSampleStore gas(c.outSize, -1.0f);
            EXPECT_EQ(periodic.CalculateGasExchange(c.y, c.x, gas, c.count), 0);
            EXPECT_EQ(periodic.CalculatePeriod(c.x, gas, c.count), 0);
            EXPECT_EQ(periodic.CalculateDerivative(c.x, gas, c.count), 0);
        }
    }
    // With no cycle the output becomes count samples: no rate, a maximum of zero.
    for (int32_t subType : {CKymPeriodic::RATE, CKymPeriodic::CYCLIC_MAX})
    {
        CKymPeriodic periodic(Definition(subType, 0.5, -0.5, 1000.0));
        CSampleStore out(3, -1.0f);
        EXPECT_EQ(periodic.Calculate(between, between, out, 10), 0);
        ASSERT_EQ(out.size(), 10u);
        for (float v : out)
            EXPECT_TRUE(subType == CKymPeriodic::RATE ? std::isnan(v) : v == 0.0f) << subType << ": " << v;
    }
}

TEST(KymPeriodicTest, NoRateIsRefused)
{
    const CSampleStore x = Pulses(300, {50, 150, 250});
    wxMemoryOutputStream file;
    for (double rate : {0.0, -100.0, std::nan("")})
    {
        CKymPeriodic periodic(Definition(0, 0.5, 0.5, rate));
        CSampleStore out(300, -1.0f);
        EXPECT_EQ(periodic.Calculate(x, x, out, 300), vgf::ERR_SAMPLING_RATE_TOO_LOW);
        EXPECT_EQ(periodic.CalculatePeriod(x, out, 300), vgf::ERR_SAMPLING_RATE_TOO_LOW);
        EXPECT_EQ(periodic.CalculateGasExchange(x, x, out, 300), vgf::ERR_SAMPLING_RATE_TOO_LOW);
        EXPECT_EQ(periodic.WriteIntervals(x, file), vgf::ERR_SAMPLING_RATE_TOO_LOW);
        EXPECT_EQ(std::vector<float>(out.begin(), out.end()), std::vector<float>(300, -1.0f)) << rate;
    }
    EXPECT_EQ(file.GetLength(), 0);
}

// Exchange value per cycle: cycles found on y (the first source), marked at the
// maxima of x; y's lag from the second cycle; |(r - min y) x rate x 60 / w x 10 x
// (x0 - min x)| / D.
TEST(KymPeriodicTest, GasExchange)
{
    // y: runs of 1 over [k 100 + 10, k 100 + 40) and a dip to -0.5 at k 100 + 80;
    // x: 2 at k 100 + 20 (the mark), 0.5 at k 100 + 30 (its least value), 1 elsewhere.
    const int n = 500;
    CSampleStore x(n, 1.0f), y(n, 0.0f);
    for (int k = 0; k < 5; ++k)
    {
        const int base = k * 100;
        for (int t = base + 10; t < base + 40; ++t)
            y[static_cast<size_t>(t)] = 1.0f;
        x[static_cast<size_t>(base + 20)] = 2.0f;  // the mark of cycle k
        x[static_cast<size_t>(base + 30)] = 0.5f;  // the least x of the cycle
        y[static_cast<size_t>(base + 80)] = -0.5f; // the least y, 60 after the mark
    }
    // Cycles at 20, 120, ..., 420; lag: the first maximum of y over [120, 220) is at
    // 120 (y is 1 from 110 to 139), offset 0; limit 500.
    CKymPeriodic periodic(Definition(3, 0.5, 0.5, 1000.0, {2.0, 0.3}));
    CSampleStore out(n, -1.0f);
    EXPECT_EQ(periodic.CalculateGasExchange(y, x, out, n), 0);
    ASSERT_EQ(periodic.GetCycles(), (std::vector<int32_t>{20, 120, 220, 320, 420}));
    // Each interval: w 100, x0 2, min x 0.5, min y over [c, c + 100) -0.5:
    // |(0.3 + 0.5) x 600 x 10 x 1.5| / 2 = 3600.
    ExpectStretches({out.begin(), out.end()}, {{0, 500, 3600.0}}, 1e-3);

    // Two cycles: nothing written.
    const CSampleStore twoX = Pulses(300, {50, 150});
    CSampleStore untouched(300, -1.0f);
    EXPECT_EQ(periodic.CalculateGasExchange(twoX, twoX, untouched, 300), 0);
    ExpectStretches({untouched.begin(), untouched.end()}, {{0, 300, -1.0}}, 0.0);
}

TEST(KymPeriodicTest, WriteIntervalsInTheCLocale)
{
    CScopedCommaLocale comma;
    VGF_REQUIRE_COMMA_LOCALE(comma);
    const CSampleStore x = Pulses(600, {50, 150, 350, 375});
    CKymPeriodic periodic(Definition(0, 0.5, 0.5, 1000.0));
    wxMemoryOutputStream file;
    EXPECT_EQ(periodic.WriteIntervals(x, file), 0);
    const size_t size = file.GetLength();
    std::string text(size, '\0');
    file.CopyTo(text.data(), size);
    EXPECT_EQ(text, "0.1\r\n0.2\r\n0.025\r\n");
}

}  // namespace KymPeriodicTestFile
