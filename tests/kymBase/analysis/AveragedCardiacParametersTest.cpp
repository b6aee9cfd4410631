// One averaged cycle measured into the 149 cardiac slots: where the cycle starts and
// ends inside the window, the ECG and channel cases, the shift to block indices, and
// windows that cannot be measured.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/AutoMarkCalculation.h"
#include "analysis/OfflineCalcData.h"

namespace AveragedCardiacParametersTestFile
{

namespace
{
constexpr float RATE = 1000.0f;
constexpr int32_t N = 100;
constexpr int32_t PEAK = 40; // 40 % of the window

// 10 mmHg with a sin^2 bump of 90 mmHg from 10 to 70, its top at the peak index.
CAutoMarkQueue Bump()
{
    CAutoMarkQueue q(N, 10.0f);
    for (int32_t i = 10; i <= 70; ++i)
    {
        const double x = std::sin(M_PI * (i - 10) / 60.0);
        q[static_cast<size_t>(i)] = static_cast<float>(10.0 + 90.0 * x * x);
    }
    return q;
}

CAutoMarkQueue Ramp(float from, float after)
{
    CAutoMarkQueue q(N, after);
    for (int32_t i = 0; i <= PEAK; ++i)
        q[static_cast<size_t>(i)] = from + static_cast<float>(i);
    return q;
}

COfflineCalcData Settings(double type0 = 1.0, bool ecg = false)
{
    COfflineCalcData record;
    record.m_parameters.assign(34, 0.0);
    for (size_t g : {0, 7})
    {
        record.m_parameters[g + 0] = 10.0;
        record.m_parameters[g + 1] = 50.0;
        record.m_parameters[g + 2] = 50.0;
        record.m_parameters[g + 3] = 50.0;
        record.m_parameters[g + 4] = 20.0;
    }
    record.m_parameters[5] = type0;
    record.m_parameters[12] = 1.0;
    record.m_parameters[33] = ecg ? 1.0 : 0.0;
    return record;
}

std::vector<double> Measure(const COfflineCalcData& record, const std::vector<CAutoMarkQueue>& channels,
                            const CAutoMarkQueue& ecg = {}, int32_t peak = PEAK, int32_t block = 0,
                            float rate = RATE)
{
    return CAutoMarkCalculation().CalculateAveragedCardiacParameters(record, channels, ecg, rate, peak, block);
}

void ExpectAllFinite(const std::vector<double>& out)
{
    for (size_t k = 0; k < out.size(); ++k)
        EXPECT_TRUE(std::isfinite(out[k])) << "slot " << k;
}

std::vector<double> StartOnly(int32_t block)
{
    std::vector<double> v(149, 0.0);
    v[1] = static_cast<float>(static_cast<float>(block) / RATE);
    v[148] = block;
    return v;
}
} // namespace

TEST(AveragedCardiacParametersTest, CycleStartAndEnd)
{
    struct Row
    {
        const char* what;
        CAutoMarkQueue pressure;
        double start, end;
    };
    const Row rows[] = {
        // Falls below the mean (37.0) on both sides; the cycle runs between the lowest
        // points of the two stretches below it, the first of the equal 10s.
        {"bump", Bump(), 10, 70},
        // 50 .. 90 up to the peak, then 10: nothing before the peak is below the mean
        // (34.6), so the cycle starts at the window start; it ends at 41.
        {"no fall before", Ramp(50.0f, 10.0f), 0, 41},
        // 10 .. 50 up to the peak, then 60: nothing after the peak is below the mean
        // (47.7), so the cycle ends at the window end. It starts at 37, the first
        // sample below the mean, moved back to the lowest one down to index 1.
        {"no fall after", Ramp(10.0f, 60.0f), 1, N},
    };
    for (const Row& row : rows)
    {
        const std::vector<double> out = Measure(Settings(), {row.pressure});
        EXPECT_EQ(out[0], 1.0) << row.what;
        EXPECT_EQ(out[144], row.start) << row.what;
        EXPECT_EQ(out[143], PEAK) << row.what;
        EXPECT_EQ(out[8], row.pressure[PEAK]) << row.what;
        EXPECT_EQ(out[9], row.pressure[static_cast<size_t>(row.start)]) << row.what;
        EXPECT_EQ(out[2], static_cast<float>(RATE * 60.0 / (row.end - row.start))) << row.what;
        double sum = 0.0;
        for (size_t i = static_cast<size_t>(row.start); i < static_cast<size_t>(row.end); ++i)
            sum += row.pressure[i];
        EXPECT_NEAR(out[12], sum / (row.end - row.start), 1e-4) << row.what;
        ExpectAllFinite(out);
    }
}

TEST(AveragedCardiacParametersTest, EcgChannelsAndBlockIndices)
{
    const CAutoMarkQueue bump = Bump();

    // ED is the R wave before the upstroke (the steepest rise at 25): the last QRS there
    // at least half as steep as the steepest. A spike five times taller at 0 than at 20
    // is the only QRS; two alike, the later one.
    CAutoMarkQueue ecg(N, 0.0f);
    ecg[0] = 5.0f;
    ecg[20] = 1.0f;
    const std::vector<double> first = Measure(Settings(1.0, true), {bump}, ecg);
    EXPECT_EQ(first[140], 0.0);
    EXPECT_EQ(first[18], bump[0]);
    ecg[0] = 1.0f;
    EXPECT_EQ(Measure(Settings(1.0, true), {bump}, ecg)[140], 20.0);
    // Without the spike at 0 too.
    ecg[0] = 0.0f;
    const std::vector<double> at20 = Measure(Settings(1.0, true), {bump}, ecg);
    EXPECT_EQ(at20[140], 20.0);
    EXPECT_EQ(at20[18], bump[20]);

    // An arterial channel gets no time constants.
    const std::vector<double> arterial = Measure(Settings(0.0), {bump});
    EXPECT_EQ(arterial[22], -1.0);
    EXPECT_EQ(arterial[23], -1.0);
    EXPECT_EQ(arterial[24], -1.0);

    // A second channel whose pressure is 0 at its steepest fall keeps its relaxation
    // index (slot 41) at 0; its contractility index is measured.
    const std::vector<double> alone = Measure(Settings(), {bump});
    const size_t fall = static_cast<size_t>(alone[142]);
    CAutoMarkQueue lowered = bump;
    for (float& x : lowered)
        x -= bump[fall];
    const std::vector<double> two = Measure(Settings(), {bump, lowered});
    EXPECT_EQ(two[41], 0.0);
    EXPECT_NE(two[40], 0.0);
    EXPECT_EQ(two[26 + 8], bump[PEAK] - bump[fall]);
    // Channels beyond the fourth are not measured; a shorter second channel is skipped.
    EXPECT_EQ(Measure(Settings(), {bump, CAutoMarkQueue(50, 1.0f)}), alone);

    // The index slots are block indices; everything else stays.
    const std::vector<double> shifted = Measure(Settings(), {bump}, {}, PEAK, 5000);
    for (size_t slot = 0; slot < 149; ++slot)
    {
        if (slot >= 139 && slot <= 147)
            EXPECT_EQ(shifted[slot], alone[slot] + 5000.0) << "slot " << slot;
        else if (slot == 1)
            EXPECT_EQ(shifted[slot], static_cast<double>(5000.0f / RATE));
        else if (slot == 148)
            EXPECT_EQ(shifted[slot], 5000.0);
        else
            EXPECT_EQ(shifted[slot], alone[slot]) << "slot " << slot;
    }
}

TEST(AveragedCardiacParametersTest, WindowsThatCannotBeMeasured)
{
    const CAutoMarkQueue bump = Bump();
    // A peak outside the window, no channels, a rate that is no rate: only the
    // window's start time and index.
    EXPECT_EQ(Measure(Settings(), {bump}, {}, -1, 7), StartOnly(7));
    EXPECT_EQ(Measure(Settings(), {bump}, {}, N, 7), StartOnly(7));
    EXPECT_EQ(Measure(Settings(), {}, {}, PEAK, 7), StartOnly(7));
    std::vector<double> noRate = Measure(Settings(), {bump}, {}, PEAK, 0, 0.0f);
    EXPECT_EQ(noRate[0], 0.0);

    // Windows too short for the derivatives, an ECG shorter than the cycle: measured
    // without reading beyond the queues.
    CAutoMarkQueue tiny{1.0f, 3.0f, 2.0f, 1.0f};
    ExpectAllFinite(Measure(Settings(1.0, true), {tiny}, CAutoMarkQueue(2, 1.0f), 1));
    CAutoMarkQueue shortEcg(30, 0.0f);
    shortEcg[20] = 1.0f;
    const std::vector<double> cut = Measure(Settings(1.0, true), {bump}, shortEcg);
    EXPECT_EQ(cut[140], 20.0);
    ExpectAllFinite(cut);
}

}  // namespace AveragedCardiacParametersTestFile
