// Calcium transients, lymphatic contractions and breaths measured on synthetic
// signals. The expected vectors come from tests/fixtures/analysis/
// make_transient_reference.py, which works the measurement rules out with numpy.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "analysis/AutoMarkCalculation.h"
#include "kymBase/analysis/AnalysisInputs.h"
#include "analysis/OfflineCalcData.h"
#include "kymBase/analysis/ReferenceCases.h"

namespace AutoMarkCalculationTransientTestFile
{

namespace
{
using Queue = CAutoMarkQueue;

void ExpectVector(const std::string& name, const std::vector<double>& expected, const std::vector<double>& got)
{
    ASSERT_EQ(expected.size(), got.size()) << name;
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(got[k], expected[k], 1e-9 + 1e-9 * std::fabs(expected[k])) << name << " entry " << k;
}

const std::vector<CReferenceCase>& Cases()
{
    static const std::vector<CReferenceCase> cases = LoadReferenceCases("analysis/transient_reference.txt");
    return cases;
}
} // namespace

TEST(CalciumParameters, MatchesReference)
{
    int seen = 0;
    for (const CReferenceCase& c : Cases())
    {
        if (c.model != 7)
            continue;
        ++seen;
        const Queue x = ToQueue(c.Values("x")), dx = ToQueue(c.Values("dx"));
        const auto v = CAutoMarkCalculation().CalculateCalciumParameters(
            Record(c.Values("p")), x, dx, static_cast<float>(c.Value("rate")), static_cast<int32_t>(c.Value("args")));
        ExpectVector(c.name, c.Values("expect"), v);
    }
    EXPECT_EQ(seen, 6);
}

TEST(CalciumParameters, HandWorkedTransient)
{
    // 10 samples at 10 Hz, cycle 1 s: the window is [0, 10) around the peak at 3; the
    // baseline over [0, 2) is 1; fits run from the steepest fall (4) down to 20 %.
    const Queue x = {1, 1, 3, 5, 3, 2, 1.5f, 1.25f, 1.125f, 1.125f};
    const Queue dx = {0, 1, 2, 0, -2, -1, -0.5f, -0.25f, 0, 0};
    const auto v = CAutoMarkCalculation().CalculateCalciumParameters(Record({20, 50, 75, 0.0, 0.2, 0, 1.0, 0}), x, dx,
                                                                     10.0f, 3);
    const struct
    {
        size_t slot;
        double value;
    } expected[] = {
        {0, 1},     {1, 0.3},   {2, 1.0},      {3, 4.0},   {4, 0.0},  {5, 2.0},   {6, -2.0},  {7, 1.0},
        {8, 4.0},   {9, 0.1},   {10, 0.3},     {11, 0.3},  {12, 1.0}, {13, 0.99375}, {16, 1.0}, {17, 0.2},
        {18, -2.0}, {19, -1.0}, {20, 0.1},     {21, 0.2},  {22, 0.0}, {23, 1.0},   {25, 0},    {26, 2},
        {27, 3},    {28, 4},    {36, -1.0},    {37, 1.0},  {38, -1.0}, {39, 6},
        {14, -1.0 / (10.0 * std::log(2.0 / 3.0))}, {29, 10.0 * std::log(2.0 / 3.0)},
        {15, -1.0}, {32, 0.0}, // two points give the offset fit no offset
    };
    for (const auto& e : expected)
        EXPECT_NEAR(v[e.slot], e.value, 1e-6) << "slot " << e.slot;
}

TEST(CalciumParameters, WindowsThatCannotBeMeasured)
{
    const Queue x = {1, 2, 3, 2, 1}, dx = {0, 1, 0, -1, 0};
    const COfflineCalcData record = Record({10, 50, 75, 0, 0.1, 0, 1.0, 0});
    CAutoMarkCalculation calc;
    const struct
    {
        const char* what;
        float rate;
        int32_t peak;
        size_t dxSize;
    } cases[] = {
        {"cycle of one sample", 1.0f, 2, 5},  {"rate 0", 0.0f, 2, 5},      {"negative rate", -10.0f, 2, 5},
        {"rate not a number", std::numeric_limits<float>::quiet_NaN(), 2, 5},
        {"peak before the data", 10.0f, -1, 5}, {"peak after the data", 10.0f, 5, 5},
        {"derivative too short", 10.0f, 2, 3},
    };
    for (const auto& c : cases)
    {
        const Queue d(dx.begin(), dx.begin() + static_cast<long>(c.dxSize));
        EXPECT_EQ(calc.CalculateCalciumParameters(record, x, d, c.rate, c.peak), std::vector<double>(40, 0.0))
            << c.what;
    }
}

TEST(CalciumParameters, EmptyBaselineWindowGivesZeroBaseline)
{
    // Baseline window from 0.5 s to 0.8 s after a window start of 0, but the window
    // (cycle 0.4 s at 10 Hz) ends at 4: no sample, no division by zero.
    const Queue x = {1, 3, 2, 1.5f, 1.2f, 1, 1, 1}, dx = {1, 0, -1, -0.5f, -0.3f, 0, 0, 0};
    const auto v = CAutoMarkCalculation().CalculateCalciumParameters(Record({10, 50, 75, 0.5, 0.8, 0, 0.4, 0}), x, dx,
                                                                     10.0f, 1);
    for (double d : v)
        EXPECT_TRUE(std::isfinite(d));
    EXPECT_EQ(v[23], 0.0);
    EXPECT_EQ(v[3], 3.0);
}

TEST(LymphParameters, MatchesReference)
{
    int seen = 0;
    Queue x, dx; // a case without signals measures those of the case before it
    for (const CReferenceCase& c : Cases())
    {
        if (c.model != 8)
            continue;
        ++seen;
        if (c.values.count("x"))
        {
            x = ToQueue(c.Values("x"));
            dx = ToQueue(c.Values("dx"));
        }
        const auto& a = c.Values("args");
        ASSERT_EQ(a.size(), 3u);
        const auto v = CAutoMarkCalculation().CalculateCycleParameters(
            Record(c.Values("p")), x, dx, static_cast<float>(c.Value("rate")), static_cast<int32_t>(a[0]),
            static_cast<int32_t>(a[1]), static_cast<int32_t>(a[2]));
        ExpectVector(c.name, c.Values("expect"), v);
    }
    EXPECT_EQ(seen, 5);
}

TEST(LymphParameters, SpansThatCannotBeMeasured)
{
    const Queue x = {1, 2, 5, 2, 1, 2, 5, 2, 1}, dx = {1, 2, 0, -2, 0, 2, 0, -2, 0};
    const COfflineCalcData record = Record({0, 0, 0.1, 0});
    CAutoMarkCalculation calc;
    const struct
    {
        const char* what;
        int32_t b, c, d;
        float rate;
    } cases[] = {
        {"next right after previous", 2, 2, 3, 10.0f}, {"next beyond the data", 0, 2, 10, 10.0f},
        {"peak after next", 0, 7, 6, 10.0f},           {"peak before previous", 3, 2, 6, 10.0f},
        {"negative previous", -4, 2, 6, 10.0f},        {"rate 0", 0, 2, 6, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc.CalculateCycleParameters(record, x, dx, c.rate, c.b, c.c, c.d), std::vector<double>(19, 0.0))
            << c.what;
}

TEST(BreathParameters, MatchesReference)
{
    int seen = 0;
    Queue volume, flow, pressure; // a case without signals measures those of the case before it
    for (const CReferenceCase& c : Cases())
    {
        if (c.model != 12)
            continue;
        ++seen;
        const auto& a = c.Values("args");
        ASSERT_EQ(a.size(), 4u);
        if (c.values.count("a"))
        {
            volume = ToQueue(c.Values("a"));
            flow = ToQueue(c.Values("f"));
            pressure = ToQueue(c.Values("p"));
        }
        const auto v = CAutoMarkCalculation().CalculateBreathParameters(
            Record(c.Values("q")), volume, flow, a[3] != 0 ? pressure : Queue(),
            static_cast<float>(c.Value("rate")), static_cast<int32_t>(a[0]), static_cast<int32_t>(a[1]),
            static_cast<int32_t>(a[2]));
        ExpectVector(c.name, c.Values("expect"), v);
    }
    EXPECT_EQ(seen, 5);
}

TEST(BreathParameters, HandWorkedBreath)
{
    // Volume up for 2 samples and down for 3 at 10 Hz; the next breath rises at 6.
    const Queue volume = {0, 2, 4, 2, 1, 0, 0.5f, 3, 1};
    const Queue flow = {-1, -2, 0, 2, 1, 0, -1, -2, 1};
    const Queue pressure = {2, 4, 6, 5, 3, 2, 2, 5, 3};
    const auto v = CAutoMarkCalculation().CalculateBreathParameters(Record({30, 50}), volume, flow, pressure, 10.0f,
                                                                    0, 5, 9);
    const double expected[17] = {
        1, 0, 120, 480, 4, -2, 2, 0.2, 0.3, 0.4,
        (7 - 4) / 10.0, // below 1.2 at 4 (1 < 1.2), back above at 7 (3 > 1.2)
        4.0 / 4.0,      // tidal volume over P[2] - P[0]
        -3.0, -1.0 / 3, // isovolume points above 2 at 2 and below it at 4: (3 - 6) / (1 - 0)
        0, 2, 4,
    };
    for (size_t k = 0; k < 17; ++k)
        EXPECT_NEAR(v[k], expected[k], 1e-6) << "entry " << k; // times in single precision
}

TEST(BreathParameters, ShortBreathsAndBadArguments)
{
    const Queue volume = {0, 1, 2, 1, 0}, flow = {-1, -1, 0, 1, 1};
    CAutoMarkCalculation calc;
    const COfflineCalcData record = Record({20, 50});
    EXPECT_EQ(calc.CalculateBreathParameters(record, volume, flow, {}, 10.0f, 2, 3, 5), std::vector<double>(17, 0.0));
    EXPECT_EQ(calc.CalculateBreathParameters(record, volume, flow, {}, 10.0f, -1, 3, 5), std::vector<double>(17, 0.0));
    EXPECT_EQ(calc.CalculateBreathParameters(record, volume, flow, {}, 10.0f, 0, 6, 6), std::vector<double>(17, 0.0));
    EXPECT_EQ(calc.CalculateBreathParameters(record, volume, flow, {}, 0.0f, 0, 4, 5), std::vector<double>(17, 0.0));
    // A next-breath end beyond the data is cut at its end.
    const auto v = calc.CalculateBreathParameters(record, volume, flow, {}, 10.0f, 0, 3, 100);
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[11], 0.0);
}

TEST(BreathParameters, EdgeCasesOfApneaAndIsovolumePoints)
{
    CAutoMarkCalculation calc;
    // End-of-breath level 0: the volume never falls below it, so j1 = -1 and the apnea
    // time is (j2 + 1) / R with j2 = 6, the first sample of the next breath above 0.
    const Queue volume = {0, 2, 4, 2, 1, 0, 0.5f, 3, 1};
    const Queue flow = {-1, -2, 0, 2, 1, 0, -1, -2, 1};
    auto v = calc.CalculateBreathParameters(Record({0, 50}), volume, flow, {}, 10.0f, 0, 5, 9);
    EXPECT_NEAR(v[10], 0.7, 1e-6);

    // A breath whose volume is above the isovolume level at its first sample, index 0:
    // the rising point 0 counts as not found, so no resistance or conductance.
    const Queue high = {3, 1, 0, 2, 4, 4, 1, 0};
    const Queue highFlow = {1, 2, 0, -1, -2, 0, 2, 1};
    const Queue pressure = {1, 2, 3, 4, 5, 6, 7, 8};
    v = calc.CalculateBreathParameters(Record({20, 50}), high, highFlow, pressure, 10.0f, 0, 8, 8);
    EXPECT_EQ(v[15], 0.0);
    EXPECT_EQ(v[16], 1.0);
    EXPECT_EQ(v[12], 0.0);
    EXPECT_EQ(v[13], 0.0);
    // Two equal maxima (4 at 4 and 5): the first sets the inspiration time.
    EXPECT_NEAR(v[7], 0.4, 1e-12);
    EXPECT_NEAR(v[8], 0.4, 1e-12);
    EXPECT_DOUBLE_EQ(v[11], 4.0 / (5 - 1)); // tidal volume over P[4] - P[0]
}

TEST(LymphParameters, NextContractionBeforeTheForceReturns)
{
    // The force stays above the ten-percent level (trough 1 at 0 plus 0.5) all the way
    // between the peaks at 4 and 10: the run back from 10 reaches 5, there is nothing
    // left above 4 to search, and the cycle ends at the next peak itself.
    const Queue x = {1, 1, 2, 4, 6, 5, 4, 4.5f, 5, 5.5f, 7, 3, 1};
    const Queue dx = {0, 1, 2, 2, 0, -1, -0.5f, 0.5f, 0.5f, 1, 0, -3, -2};
    const auto v = CAutoMarkCalculation().CalculateCycleParameters(Record({0, 0, 0.2, 0}), x, dx, 10.0f, 0, 4, 10);
    // The rise run back from 4 ends at 2; no falling derivative above the trough before
    // it, so the contraction starts at the trough.
    EXPECT_EQ(v[17], 0.0);
    EXPECT_EQ(v[18], 10.0);
    EXPECT_NEAR(v[2], 1.0, 1e-6);
}

}  // namespace AutoMarkCalculationTransientTestFile
