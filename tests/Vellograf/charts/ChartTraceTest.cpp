#include <gtest/gtest.h>

#include "charts/ChartTrace.h"
#include "ChartTestFixture.h"

#include <deque>

namespace
{
using CPoints = CChartTrace::CPoints;

std::vector<float> Ramp(int n)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<float>(i % 7) / 10.0f;
    return v;
}
}   // namespace

TEST(ChartTraceTest, PointCountFollowsWidth)
{
    struct Case { int n; double width; size_t points; };
    const Case cases[] = {
        {300, 500, 300},    // fewer samples than pixels: every sample
        {500, 500, 500},
        {1000, 500, 1000},  // two per pixel column
        {1001, 500, 1000},
        {1, 500, 1},
        {0, 500, 0},
    };
    for (const Case& c : cases)
    {
        const std::vector<float> values = Ramp(c.n);
        CPoints out;
        CChartTrace::BuildTrace(values.data(), c.n, c.width, 100, out);
        EXPECT_EQ(out.size(), c.points) << "n=" << c.n;
        if (c.n > 1 && c.n <= c.width)
        {
            EXPECT_DOUBLE_EQ(out.front().m_x, 0.0);
            EXPECT_DOUBLE_EQ(out.back().m_x, c.width);
        }
    }
}

TEST(ChartTraceTest, DecimationKeepsExtremesInOrderOfOccurrence)
{
    // 10 samples per column over 100 columns; a single-sample spike up and down in
    // two columns, in opposite orders.
    const int n = 1000;
    std::vector<float> values(n, 0.5f);
    values[13] = 0.1f;    // column 1: low first
    values[17] = 0.95f;
    values[52] = 1.0f;    // column 5: high first
    values[58] = 0.0f;
    values[999] = 0.99f;  // last sample of the last column
    CPoints out;
    CChartTrace::BuildTrace(values.data(), n, 100, 100, out);
    ASSERT_EQ(out.size(), 200u);
    // Column 1: (x=1, low) then (x=1, high).
    EXPECT_DOUBLE_EQ(out[2].m_x, 1.0);
    EXPECT_NEAR(out[2].m_y, 90.0, 1e-4);
    EXPECT_NEAR(out[3].m_y, 5.0, 1e-4);
    // Column 5: high first.
    EXPECT_NEAR(out[10].m_y, 0.0, 1e-4);
    EXPECT_NEAR(out[11].m_y, 100.0, 1e-4);
    // A flat column keeps its value twice.
    EXPECT_NEAR(out[4].m_y, 50.0, 1e-4);
    EXPECT_NEAR(out[5].m_y, 50.0, 1e-4);
    // The last sample is not lost to rounding.
    EXPECT_NEAR(std::min(out[198].m_y, out[199].m_y), 1.0, 1e-3);
}

class ChartTraceChannelTest : public CChartTestBase
{
};

TEST_F(ChartTraceChannelTest, DisplayTraceMatchesTheChannelsNormalisedValues)
{
    // The iterator path must scale like the channel does, also for a display
    // longer than the stored samples.
    // An inverted range (top below bottom) turns the largest raw sample into the
    // lowest point.
    for (double top : {2.0, -2.0})
    for (int n : {300, 1500, 1700})
    {
        CChannelUnitsSettings settings;
        settings.SetTop(top);
        settings.SetBottom(-top);
        std::vector<float> raw(1500);
        for (size_t i = 0; i < raw.size(); ++i)
            raw[i] = static_cast<float>(std::sin(i * 0.05) * 3.0 + (i % 13 == 0 ? 0.7 : 0.0));
        auto channel = MakeChannel(raw, &settings);
        std::vector<float> normalised(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            normalised[static_cast<size_t>(i)] = channel->GetNormalizedValue(i);
        CPoints expected, actual;
        CChartTrace::BuildTrace(normalised.data(), n, 400, 100, expected);
        CChartTrace::BuildDisplayTrace(*channel, n, 400, 100, actual);
        ASSERT_EQ(actual.size(), expected.size()) << n;
        for (size_t k = 0; k < actual.size(); ++k)
        {
            EXPECT_DOUBLE_EQ(actual[k].m_x, expected[k].m_x);
            EXPECT_NEAR(actual[k].m_y, expected[k].m_y, 1e-3) << n << " at " << k;
        }
    }
}

TEST_F(ChartTraceChannelTest, OnlineWindowWrapsAtTheRingEnd)
{
    std::deque<float> ring(1000);
    for (size_t i = 0; i < ring.size(); ++i)
        ring[i] = static_cast<float>(i) / 1000.0f;
    auto channel = MakeChannel({});
    channel->AttachOnlineBuffer(&ring, 1000, 1000, nullptr);
    CPoints out;
    CChartTrace::BuildOnlineTrace(*channel, 900, 200, 1000, 398, 1000, out);
    ASSERT_EQ(out.size(), 200u);
    EXPECT_DOUBLE_EQ(out[0].m_x, 0.0);
    EXPECT_NEAR(out[0].m_y, 1000 - 900, 1e-3);       // ring index 900
    EXPECT_NEAR(out[99].m_y, 1000 - 999, 1e-3);      // ring index 999
    EXPECT_NEAR(out[100].m_y, 1000 - 0, 1e-3);       // wrapped to 0
    EXPECT_NEAR(out[199].m_y, 1000 - 99, 1e-3);
    EXPECT_NEAR(out[100].m_x - out[99].m_x, out[1].m_x - out[0].m_x, 1e-4);   // same spacing
    EXPECT_DOUBLE_EQ(out[199].m_x, 398.0);
    channel->AttachOnlineBuffer(nullptr, 0, 0, nullptr);
}
