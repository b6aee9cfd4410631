// One heart cycle measured into its 149 slots. The cycle is built so that every point
// can be followed by hand: a flat diastole, a linear rise and an exact exponential
// fall with a time constant of 40 ms; the second and fourth derivatives are given
// as made-up queues that place LVEDP and ED where the test wants them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/AutoMarkCalculation.h"
#include "analysis/OfflineCalcData.h"

namespace CardiacParametersTestFile
{

namespace
{
constexpr float RATE = 1000.0f; // 1 sample = 1 ms
constexpr double TAU = 40.0;    // ms
constexpr int32_t PERIOD = 100;

// Phase 0 .. 9 flat at 10 mmHg, 10 .. 29 rising by 4.5 per sample, from 30 on
// 100 e^(-(phase - 30) / 40).
float Pressure(int32_t phase)
{
    if (phase < 10)
        return 10.0f;
    if (phase < 30)
        return 10.0f + 4.5f * static_cast<float>(phase - 10);
    return static_cast<float>(100.0 * std::exp(-(phase - 30) / TAU));
}

struct CCycleInputs
{
    CAutoMarkQueue pressure, slope, second, fourth, ecg;
    explicit CCycleInputs(int32_t n = 4 * PERIOD)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const int32_t phase = i % PERIOD;
            const float p = Pressure(phase);
            pressure.push_back(p);
            // The exact slope of each piece, in mmHg/s.
            slope.push_back(phase < 10 ? 0.0f : phase < 30 ? 4500.0f : static_cast<float>(-p * 1000.0 / TAU));
            second.push_back(phase == 8 ? 1.0f : 0.0f); // LVEDP at phase 8
            fourth.push_back(0.0f);                     // ED one sample later
            ecg.push_back(phase == 3 ? 1.0f : 0.0f);
        }
    }
};

// Channel 0 ventricular: fit limit 10 mmHg, recovery 50 %, relaxation 50 %, levels
// 50 and 5 mmHg. Channel 1 arterial with the same levels.
COfflineCalcData Settings(double type0 = 1.0, double type1 = 0.0, bool ecg = false)
{
    COfflineCalcData record;
    record.m_parameters.assign(34, 0.0);
    for (int k = 0; k < 2; ++k)
    {
        const size_t g = 7 * static_cast<size_t>(k);
        record.m_parameters[g + 0] = 10.0;
        record.m_parameters[g + 1] = 50.0;
        record.m_parameters[g + 2] = 50.0;
        record.m_parameters[g + 3] = 50.0;
        record.m_parameters[g + 4] = 5.0;
        record.m_parameters[g + 5] = k == 0 ? type0 : type1;
    }
    record.m_parameters[33] = ecg ? 1.0 : 0.0;
    return record;
}

std::vector<double> Measure(const COfflineCalcData& record, const CCycleInputs& in,
                            const CAutoMarkQueue* second = nullptr, int32_t s = 100, int32_t e = 200,
                            int32_t e2 = 300)
{
    return CAutoMarkCalculation().CalculateCardiacParameters(record, {&in.pressure}, {in.slope}, &in.ecg,
                                                             second ? *second : in.second, in.fourth, RATE, s, e,
                                                             e2);
}

void ExpectAllFinite(const std::vector<double>& out)
{
    for (size_t k = 0; k < out.size(); ++k)
        EXPECT_TRUE(std::isfinite(out[k])) << "slot " << k;
}
} // namespace

TEST(CardiacParametersTest, CycleWorkedByHand)
{
    const CCycleInputs in;
    const std::vector<double> out = Measure(Settings(), in);
    ASSERT_EQ(out.size(), 149u);
    double mean = 0.0;
    for (int32_t i = 100; i < 200; ++i)
        mean += in.pressure[static_cast<size_t>(i)];
    mean /= 100.0;
    struct Expected
    {
        size_t slot;
        double value;
    };
    const Expected expected[] = {
        {0, 1.0},     {1, 0.1},     {2, 600.0},   // 1000 x 60 / 100
        {3, 21.0},    // LVEDP (109) to the steepest fall (130)
        {4, 78.0},    // to the next LVEDP (208)
        {5, 99.0},    {6, 79.0},    {7, 79.0},    // the pressure never falls to EDP: fill end = next ED
        {8, 100.0},   {9, 10.0},    {10, 4500.0}, {11, -2500.0}, {12, mean},
        {13, 40.0},   {14, 450.0},  {15, -25.0},  {16, 90.0},
        {17, 100.0},  {18, 10.0},   {19, 90.0},   {20, 10.0},   {21, 100.0},
        {25, 24.0},   // below 55 mmHg after 24 ms
        {26, 21.0},   {27, 21.0},
        {28, 45.0},   // at or below 55 mmHg at 154, from ED at 109
        {29, 10.0},   // P[109] alone: the steepest rise is at 110
        {30, 28.0},   // dP/dt back above -1250 after 28 ms
        {31, 4500.0}, {32, 0.0},    // 5 mmHg is never met going down
        {33, 1.0},
        {139, 130.0}, {140, 109.0}, {141, 110.0}, {142, 130.0}, {143, 130.0}, {144, 100.0},
        {145, 130.0}, {146, 209.0}, {147, 209.0}, {148, 100.0},
    };
    for (const Expected& x : expected)
        EXPECT_NEAR(out[x.slot], x.value, 1e-4 * std::max(1.0, std::fabs(x.value))) << "slot " << x.slot;
    // The fall is exactly exponential and its slope exactly -P / 40 ms.
    EXPECT_NEAR(out[22], TAU, 1e-3);
    EXPECT_NEAR(out[24], TAU, 1e-3);
    EXPECT_TRUE(out[23] == -1.0 || (std::isfinite(out[23]) && out[23] > 0.0)) << out[23];
    ExpectAllFinite(out);
}

TEST(CardiacParametersTest, EdgeCases)
{
    const CCycleInputs in;
    const std::vector<double> zeros(149, 0.0);
    const std::vector<double> reference = Measure(Settings(), in);

    // A cycle of one sample, an empty pressure list, a missing first channel and a
    // first channel shorter than the cycle: 149 zeros.
    EXPECT_EQ(Measure(Settings(), in, nullptr, 100, 101), zeros);
    CAutoMarkCalculation calc;
    EXPECT_EQ(calc.CalculateCardiacParameters(Settings(), {}, {in.slope}, nullptr, in.second, in.fourth, RATE, 100,
                                              200, 300),
              zeros);
    EXPECT_EQ(calc.CalculateCardiacParameters(Settings(), {nullptr}, {in.slope}, nullptr, in.second, in.fourth, RATE,
                                              100, 200, 300),
              zeros);
    const CCycleInputs shortInputs(150);
    EXPECT_EQ(Measure(Settings(), shortInputs, &in.second), zeros);

    // An arterial channel gets no time constants.
    const std::vector<double> arterial = Measure(Settings(0.0), in);
    EXPECT_EQ(arterial[22], -1.0);
    EXPECT_EQ(arterial[23], -1.0);
    EXPECT_EQ(arterial[24], -1.0);

    // A dP/dt that is never above 0 leaves slot 10 at 0 and its index at s.
    CCycleInputs falling;
    for (size_t i = 0; i < falling.slope.size(); ++i)
        falling.slope[i] = std::min(falling.slope[i], 0.0f);
    const std::vector<double> flat = Measure(Settings(), falling);
    EXPECT_EQ(flat[10], 0.0);
    EXPECT_EQ(flat[141], 100.0);

    // ECG mode with an ECG shorter than the cycle: ED from the fourth derivative.
    CCycleInputs shortEcg;
    shortEcg.ecg.resize(199);
    EXPECT_EQ(Measure(Settings(1.0, 0.0, true), shortEcg), reference);
    // With the whole ECG, ED is the R wave before the cycle's upstroke (103) and the
    // next ED the one before the next upstroke (203), whatever lies between.
    const std::vector<double> withEcg = Measure(Settings(1.0, 0.0, true), in);
    EXPECT_EQ(withEcg[140], 103.0);
    EXPECT_EQ(withEcg[147], 203.0);
    EXPECT_EQ(withEcg[26], 27.0);

    // A recovery level the pressure never falls to before e: (e - ED) x 1000 / r.
    COfflineCalcData never = Settings();
    never.m_parameters[1] = -50.0;
    EXPECT_EQ(Measure(never, in)[28], 91.0);

    // A pressure of 0 at the smallest dP/dt (after the peak) leaves the relaxation index at 0.
    CCycleInputs zeroAtFall;
    zeroAtFall.slope[135] = -5000.0f;
    zeroAtFall.pressure[135] = 0.0f;
    const std::vector<double> zero = Measure(Settings(0.0), zeroAtFall);
    EXPECT_EQ(zero[142], 135.0);
    EXPECT_EQ(zero[15], 0.0);
}

TEST(CardiacParametersTest, OtherChannels)
{
    const CCycleInputs in;
    // Channel 1: the same cycle 100 mmHg lower, so that its pressure at its steepest
    // fall is 0; channel 2 ventricular like channel 0; channel 3 has no slope queue.
    CAutoMarkQueue lower = in.pressure;
    for (float& x : lower)
        x -= 100.0f;
    COfflineCalcData record = Settings();
    record.m_parameters.resize(34);
    for (size_t j = 0; j < 6; ++j)
        record.m_parameters[14 + j] = record.m_parameters[j];
    const std::vector<double> out = CAutoMarkCalculation().CalculateCardiacParameters(
        record, {&in.pressure, &lower, &in.pressure, &in.pressure}, {in.slope, in.slope, in.slope}, nullptr,
        in.second, in.fourth, RATE, 100, 200, 300);
    const size_t b1 = 26, b2 = 52, b3 = 78;
    EXPECT_EQ(out[b1 + 8], 0.0);
    EXPECT_EQ(out[b1 + 9], -90.0);
    EXPECT_EQ(out[b1 + 10], 4500.0);
    EXPECT_EQ(out[b1 + 11], -2500.0);
    EXPECT_NEAR(out[b1 + 14], 4500.0 / -90.0, 1e-9);
    EXPECT_EQ(out[41], 0.0); // relaxation index of channel 1: pressure 0 there
    EXPECT_EQ(out[b1 + 17], 0.0);   // at channel 0's ES (130)
    EXPECT_EQ(out[b1 + 18], -90.0); // at channel 0's ED (109)
    EXPECT_EQ(out[b1 + 22], -1.0);  // arterial
    EXPECT_NEAR(out[b2 + 22], TAU, 1e-3);
    EXPECT_NEAR(out[b2 + 24], TAU, 1e-3);
    EXPECT_EQ(out[b2 + 8], 100.0);
    for (size_t slot = b3 + 8; slot < 139; ++slot)
        EXPECT_EQ(out[slot], 0.0) << "slot " << slot;
}

// Inputs that used to read outside the queues or give non-finite constants.
TEST(CardiacParametersTest, ShortQueuesAndFailedFits)
{
    const CCycleInputs in;
    const std::vector<double> zeros(149, 0.0);

    // The notch search reads the second derivative at e: a queue that ends there ends
    // the calculation instead of reading beyond it.
    CAutoMarkQueue cutSecond(in.second.begin(), in.second.begin() + 200);
    EXPECT_EQ(Measure(Settings(), in, &cutSecond), zeros);
    // An ECG that ends with the cycle while the next R wave lies beyond it: the ECG is
    // not read beyond its end; ED is its R wave (103) and the next ED, which it does
    // not reach, the next LVEDP (208).
    CCycleInputs cutEcg;
    cutEcg.ecg.resize(200);
    const std::vector<double> cut = Measure(Settings(1.0, 0.0, true), cutEcg);
    EXPECT_EQ(cut[0], 1.0);
    EXPECT_EQ(cut[140], 103.0);
    EXPECT_EQ(cut[147], 208.0);
    ExpectAllFinite(cut);
    // No slope queue, a negative start, a rate that is no rate.
    CAutoMarkCalculation calc;
    EXPECT_EQ(calc.CalculateCardiacParameters(Settings(), {&in.pressure}, {}, nullptr, in.second, in.fourth, RATE,
                                              100, 200, 300),
              zeros);
    EXPECT_EQ(Measure(Settings(), in, nullptr, -100, 200), zeros);
    EXPECT_EQ(calc.CalculateCardiacParameters(Settings(), {&in.pressure}, {in.slope}, nullptr, in.second,
                                              in.fourth, 0.0f, 100, 200, 300),
              zeros);

    // A pressure that stays level after its steepest fall: the Glantz line has no
    // spread of the pressures and fails, and no time constant is a NaN or infinite.
    CCycleInputs level = in;
    for (size_t i = 130; i < 200; ++i)
        level.pressure[i] = 60.0f;
    const std::vector<double> out = Measure(Settings(), level);
    EXPECT_EQ(out[24], -1.0);
    ExpectAllFinite(out);
    // A single point above the fit limit: every fit fails.
    CCycleInputs single = in;
    for (size_t i = 131; i < 200; ++i)
        single.pressure[i] = 15.0f;
    const std::vector<double> one = Measure(Settings(), single);
    EXPECT_EQ(one[22], -1.0);
    EXPECT_EQ(one[23], -1.0);
    EXPECT_EQ(one[24], -1.0);
    ExpectAllFinite(one);
}

}  // namespace CardiacParametersTestFile
