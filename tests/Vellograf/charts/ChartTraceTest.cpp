#include <gtest/gtest.h>

#include "charts/ChartTrace.h"
#include "ChartTestFixture.h"
#include "foundation/CpuFeatures.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <vector>
#include <string>
#include <limits>

namespace ChartTraceTestFile
{

namespace
{
using CPoints = CChartTrace::CPoints;

// Bit for bit, a missing value (NaN) equal to a missing value.
bool SamePoint(const wxPoint2DDouble& a, const wxPoint2DDouble& b)
{
    auto same = [](double u, double v) { return u == v || (std::isnan(u) && std::isnan(v)); };
    return same(a.m_x, b.m_x) && same(a.m_y, b.m_y);
}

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

// Long columns (the reduction runs several samples at a time there) against a plain
// per-column scan: each column's highest and lowest value, the one that came first
// first, ties to the earliest, a missing value (NaN) never an extreme unless it opens
// its column; with the baseline vectors as well as the widest the processor has.
TEST(ChartTraceTest, LongColumnsKeepTheirEarliestExtremes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        int n;
        double width;
        std::function<float(int)> value;
    };
    const Case cases[] = {
        {"noise", 100003, 97, [](int i) { return static_cast<float>((i * 7919 % 1009) / 1009.0); }},
        {"ties across lanes", 64000, 100, [](int i) { return static_cast<float>(i % 5 == 3 ? 1.0 : (i % 11 == 4 ? -1.0 : 0.0)); }},
        {"falling", 5000, 33, [](int i) { return -static_cast<float>(i); }},
        {"rising", 5000, 33, [](int i) { return static_cast<float>(i); }},
        {"flat", 4096, 64, [](int) { return 0.25f; }},
        {"NaN inside", 20000, 50, [nan](int i) { return i % 13 == 0 ? nan : static_cast<float>(std::sin(i * 0.01)); }},
        {"NaN opening columns", 20000, 50, [nan](int i) { return i % 400 == 0 ? nan : static_cast<float>(i % 17); }},
        {"short columns", 3000, 1000, [](int i) { return static_cast<float>(i % 3); }},
        {"columns about as long as the scan's step", 3250, 100, [](int i) { return static_cast<float>(i * 37 % 11); }},
        {"infinities", 30000, 70,
         [](int i) {
             const float inf = std::numeric_limits<float>::infinity();
             return i % 29 == 5 ? inf : (i % 31 == 7 ? -inf : static_cast<float>(std::sin(i * 0.02)));
         }},
        {"signed zeros", 20000, 64,
         [](int i) { return i % 97 == 50 ? 0.5f : (i % 89 == 10 ? -0.5f : (i % 2 ? -0.0f : 0.0f)); }},
        {"the highest twice, the lowest between", 40000, 100,
         [](int i) { return i % 400 == 90 || i % 400 == 310 ? 1.0f : (i % 400 == 200 ? -1.0f : 0.0f); }},
        {"NaN at each column's end", 12800, 100,
         [nan](int i) { return i % 128 >= 120 ? nan : static_cast<float>(i % 128 == 0 ? 0 : (i * 13 % 7)); }},
    };
    for (const bool baseline : {false, true})
    {
        vgf::LimitToBaselineVectors(baseline);
        for (const Case& c : cases)
        {
            std::vector<float> values(static_cast<size_t>(c.n));
            for (int i = 0; i < c.n; ++i)
                values[static_cast<size_t>(i)] = c.value(i);
            CPoints out;
            const double height = 100.0;
            CChartTrace::BuildTrace(values.data(), c.n, c.width, height, out);
            const int columns = static_cast<int>(c.width);
            ASSERT_EQ(out.size(), 2u * static_cast<size_t>(columns)) << c.name;
            for (int col = 0; col < columns; ++col)
            {
                const int from = static_cast<int>(std::floor(col * (c.n / c.width)));
                const int to = std::min(static_cast<int>(std::floor((col + 1) * (c.n / c.width))), c.n);
                int hiAt = from, loAt = from;
                for (int i = from + 1; i < to; ++i)
                {
                    if (values[static_cast<size_t>(i)] > values[static_cast<size_t>(hiAt)])
                        hiAt = i;
                    if (values[static_cast<size_t>(i)] < values[static_cast<size_t>(loAt)])
                        loAt = i;
                }
                const int firstAt = std::min(hiAt, loAt), secondAt = firstAt == hiAt ? loAt : hiAt;
                auto row = [&](int i) {
                    return static_cast<double>(static_cast<float>(height - height * values[static_cast<size_t>(i)]));
                };
                const wxPoint2DDouble first(col, row(firstAt)), second(col, row(secondAt));
                ASSERT_TRUE(SamePoint(out[2 * static_cast<size_t>(col)], first))
                    << c.name << " column " << col << " baseline " << baseline;
                ASSERT_TRUE(SamePoint(out[2 * static_cast<size_t>(col) + 1], second))
                    << c.name << " column " << col << " baseline " << baseline;
            }
        }
    }
    vgf::LimitToBaselineVectors(false);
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

// Long columns take their extremes from the extremes the display keeps for each
// block of its samples. The points must be those of the rule sample by sample, over
// the channel's own normalised values: for the whole display and for runs of it
// that start anywhere (overlaid sweeps), with ties, samples without a value (also
// opening a column), infinities and an inverted range.
TEST_F(ChartTraceChannelTest, LongColumnsShowTheExtremesOfEverySampleInTheirOrder)
{
    std::vector<float> raw(40000);
    uint32_t seed = 99;
    auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    for (size_t i = 0; i < raw.size(); ++i)
    {
        double v = std::sin(i * 0.002) * 2.0 + (random() - 0.5);
        if (i > 20000)
            v = std::round(v * 2.0) / 2.0;   // ties: extremes repeat within a column
        raw[i] = static_cast<float>(v);
    }
    for (size_t i = 3000; i < 3400; ++i)
        raw[i] = std::nanf("");
    raw[5714] = std::nanf("");   // the first sample of a column of the width-7 display
    raw[9001] = std::numeric_limits<float>::infinity();
    raw[12345] = -std::numeric_limits<float>::infinity();
    struct CRun
    {
        int first, n;
        double width;
    };
    const CRun runs[] = {{0, 40000, 7}, {0, 40000, 33.5}, {0, 40000, 150}, {0, 39999, 64},
                         {1, 30000, 90}, {63, 20000, 9.25}, {2900, 1000, 3}, {17001, 12345, 40}};
    for (double top : {3.0, -3.0})
    {
        CChannelUnitsSettings settings;
        settings.SetTop(top);
        settings.SetBottom(-top);
        auto channel = MakeChannel(raw, &settings);
        std::vector<float> normalised(raw.size());
        for (size_t i = 0; i < raw.size(); ++i)
            normalised[i] = channel->GetNormalizedValue(static_cast<int>(i));
        for (const CRun& run : runs)
        {
            const std::string where = "top " + std::to_string(top) + " first " + std::to_string(run.first) + " n " +
                                      std::to_string(run.n) + " width " + std::to_string(run.width);
            CPoints expected, actual;
            CChartTrace::BuildTrace(normalised.data() + run.first, run.n, run.width, 100, expected);
            if (run.first == 0 && run.n == static_cast<int>(raw.size()))
                CChartTrace::BuildDisplayTrace(*channel, run.n, run.width, 100, actual);
            else
                CChartTrace::BuildStoredTrace(*channel, channel->GetDisplayBuffer(), run.first, run.n, run.width, 100,
                                              actual);
            ASSERT_EQ(actual.size(), expected.size()) << where;
            for (size_t k = 0; k < actual.size(); ++k)
            {
                EXPECT_EQ(actual[k].m_x, expected[k].m_x) << where << " point " << k;
                const double a = actual[k].m_y, e = expected[k].m_y;
                EXPECT_TRUE((std::isnan(a) && std::isnan(e)) || a == e || std::abs(a - e) < 1e-3)
                    << where << " point " << k << ": " << a << ", by the rule " << e;
            }
        }
    }
}

TEST_F(ChartTraceChannelTest, OnlineWindowWrapsAtTheRingEnd)
{
    CDisplayRing ring(1000);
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

// The window is read in bulk; the path must be exactly the one the per-sample
// readers give (same extremes, same order within each column), also where a wide
// range rounds neighbouring samples to one normalised value, and early in a
// recording when part of the ring is not written yet.
TEST_F(ChartTraceChannelTest, OnlineTracesMatchThePerSampleReaders)
{
    struct Ring
    {
        size_t stored;   // of a ring of 1000
        double top;
        double bottom;
    };
    const Ring rings[] = {{900, 1.5, -1.25}, {1000, 1.5, -1.25}, {1000, 1e6, -1e6}, {1000, -1.0, 1.0}};
    struct Case
    {
        int start;
        int n;
        double width;
    };
    const Case cases[] = {{850, 1000, 333}, {850, 1000, 1000}, {-7, 120, 400}, {950, 3, 400}, {100, 1000, 77}};
    for (const Ring& r : rings)
    {
        CDisplayRing ring(r.stored);
        for (size_t i = 0; i < ring.size(); ++i)
            ring[i] = static_cast<float>(std::sin(static_cast<double>(i) * 0.05) * 0.9 + ((i * 7919) % 13) * 0.01);
        ring[40] = std::nanf("");
        ring[41] = std::numeric_limits<float>::infinity();
        CChannelUnitsSettings overlaySettings;
        auto channel = MakeChannel({});
        auto overlay = MakeChannel({}, &overlaySettings);
        channel->SetScale(r.top, r.bottom);
        channel->AttachOnlineBuffer(&ring, static_cast<int>(r.stored), 1000, nullptr);
        overlay->AttachOnlineBuffer(&ring, static_cast<int>(r.stored), 1000, nullptr);
        for (const Case& c : cases)
        {
            std::vector<float> normalised, scaled;
            for (int k = 0; k < c.n; ++k)
            {
                const int position = ((c.start + k) % 1000 + 1000) % 1000;
                normalised.push_back(channel->GetOnlineNormalizedValue(position));
                scaled.push_back(static_cast<float>((overlay->GetOnlineValue(position) - r.bottom) / (r.top - r.bottom)));
            }
            const std::string where = "ring " + std::to_string(r.stored) + " top " + std::to_string(r.top) +
                                      " start " + std::to_string(c.start) + " width " + std::to_string(c.width);
            CPoints expected, actual;
            CChartTrace::BuildTrace(normalised.data(), c.n, c.width, 200, expected);
            CChartTrace::BuildOnlineTrace(*channel, c.start, c.n, 1000, c.width, 200, actual);
            ASSERT_EQ(actual.size(), expected.size()) << where;
            for (size_t k = 0; k < actual.size(); ++k)
                EXPECT_TRUE(SamePoint(actual[k], expected[k])) << where << " point " << k;
            CChartTrace::BuildTrace(scaled.data(), c.n, c.width, 200, expected);
            CChartTrace::BuildOnlineOverlay(*overlay, c.start, c.n, 1000, r.top, r.bottom, c.width, 200, actual);
            ASSERT_EQ(actual.size(), expected.size()) << where;
            for (size_t k = 0; k < actual.size(); ++k)
                EXPECT_TRUE(SamePoint(actual[k], expected[k])) << where << " overlay point " << k;
        }
        channel->AttachOnlineBuffer(nullptr, 0, 0, nullptr);
        overlay->AttachOnlineBuffer(nullptr, 0, 0, nullptr);
    }
}

// Samples of the window before `first` (not of the run being shown) get no
// points; every other point stands where the whole window puts it, and a pixel
// column shows the extremes of its samples of the run only.
TEST_F(ChartTraceChannelTest, OnlineTraceLeavesOutTheSamplesBeforeTheRun)
{
    CDisplayRing ring(1000);
    for (size_t i = 0; i < ring.size(); ++i)
        ring[i] = static_cast<float>(std::sin(static_cast<double>(i) * 0.07) * 0.45 + 0.5 + ((i * 31) % 11) * 0.004);
    auto channel = MakeChannel({});
    channel->SetScale(1.0, 0.0);
    channel->AttachOnlineBuffer(&ring, 1000, 1000, nullptr);
    constexpr double H = 200.0;
    struct Case
    {
        int start, n;
        double width;
        int first;
    };
    const Case cases[] = {{900, 120, 400, 0}, {900, 120, 400, 1}, {900, 120, 400, 70}, {900, 120, 400, 119},
                          {900, 120, 400, 120}, {850, 1000, 333, 0}, {850, 1000, 333, 401}, {850, 1000, 333, 999},
                          {850, 1000, 333, 1000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("n " + std::to_string(c.n) + " first " + std::to_string(c.first));
        std::vector<double> v;
        for (int k = 0; k < c.n; ++k)
            v.push_back(channel->GetOnlineNormalizedValue((c.start + k) % 1000));
        CPoints expected;
        if (c.n <= c.width)
        {
            for (int i = c.first; i < c.n; ++i)
                expected.emplace_back(static_cast<float>(i) / static_cast<float>(c.n - 1) * c.width, H - H * v[i]);
        }
        else
        {
            const double r = c.n / c.width;
            for (int col = 0; col < static_cast<int>(c.width); ++col)
            {
                const int from = std::max(c.first, static_cast<int>(std::floor(col * r)));
                const int to = std::min(c.n, static_cast<int>(std::floor((col + 1) * r)));
                if (from >= to)
                    continue;
                int hi = from, lo = from;
                for (int j = from; j < to; ++j)
                {
                    if (v[j] > v[hi])
                        hi = j;
                    if (v[j] < v[lo])
                        lo = j;
                }
                for (int j : {std::min(hi, lo), std::max(hi, lo)})
                    expected.emplace_back(col, H - H * v[j]);
            }
        }
        CPoints actual;
        CChartTrace::BuildOnlineTrace(*channel, c.start, c.n, 1000, c.width, H, actual, c.first);
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t k = 0; k < actual.size(); ++k)
        {
            EXPECT_NEAR(actual[k].m_x, expected[k].m_x, 1e-4) << k;
            EXPECT_NEAR(actual[k].m_y, expected[k].m_y, 1e-3) << k;
        }
    }
    channel->AttachOnlineBuffer(nullptr, 0, 0, nullptr);
}

namespace
{
// Draws a grid, the decimated trace of `values` and a line over it into a fresh
// bitmap; `direct` chooses the pixel writer or the box filler for the trace. The
// context is shifted and clipped as given.
struct CPixelCase
{
    const char* name;
    std::vector<float> values;
    wxColour colour;
    int penWidth;
    wxPoint shift;
    wxRect clip;   // empty: no clip
};

// A white w x h bitmap drawn by `draw` through an unantialiased context, clipped
// (unless the clip is empty) and then shifted.
wxImage DrawOnWhite(int w, int h, const wxRect& clip, const wxPoint& shift,
                    const std::function<void(wxGraphicsContext&)>& draw)
{
    wxBitmap bitmap(w, h, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
        if (!clip.IsEmpty())
            gc->Clip(clip.x, clip.y, clip.width, clip.height);
        gc->Translate(shift.x, shift.y);
        draw(*gc);
    }
    return bitmap.ConvertToImage();
}

wxImage RenderTrace(const CPixelCase& c, bool direct, bool* wroteDirectly = nullptr)
{
    const int w = 240, h = 120;
    return DrawOnWhite(w, h, c.clip, c.shift, [&](wxGraphicsContext& gc) {
        gc.SetPen(*wxThePenList->FindOrCreatePen(wxColour(200, 200, 200), 1, wxPENSTYLE_SOLID));
        gc.StrokeLine(0, 60.5, w, 60.5);
        CPoints points;
        CChartTrace::BuildTrace(c.values.data(), static_cast<int>(c.values.size()), w - 20, h - 20, points);
        CChartTrace::CSpans spans;
        CChartTrace::BuildColumnSpans(points, std::max(c.penWidth, 1) / 2.0, spans);
        bool wrote = false;
        if (direct)
            wrote = CChartTrace::WriteColumnSpans(gc, spans, c.colour);
        else
            CChartTrace::FillColumnSpans(gc, spans, c.colour);
        if (wroteDirectly)
            *wroteDirectly = wrote;
        // Drawing through the context afterwards lands on top of the written pixels.
        gc.SetPen(*wxThePenList->FindOrCreatePen(*wxBLUE, 1, wxPENSTYLE_SOLID));
        gc.StrokeLine(30.5, 0, 30.5, h);
    });
}

std::vector<float> Signal(int n, int kind)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const double t = i;
        double x = 0;
        switch (kind)
        {
        case 0: x = 0.5 + 0.4 * std::sin(t * 0.002) + ((i * 7919) % 101) * 0.0005; break;   // slow
        case 1: x = 0.5 + 0.45 * std::sin(t * 0.7); break;                                 // full height
        case 2: x = (i / 500) % 2 ? 1.8 : -0.9; break;                                     // beyond the chart
        default: x = i % 997 == 0 ? 1e30 : i % 1499 == 0 ? NAN : 0.3; break;             // absurd samples
        }
        v[static_cast<size_t>(i)] = static_cast<float>(x);
    }
    return v;
}
}   // namespace

TEST_F(ChartTraceChannelTest, PixelWriterSetsTheSamePixelsAsTheBoxFiller)
{
    const std::vector<CPixelCase> cases = {
        {"slow", Signal(20000, 0), wxColour(255, 0, 0), 1, {0, 0}, {}},
        {"full height, wide pen", Signal(20000, 1), wxColour(0, 128, 64), 3, {0, 0}, {}},
        {"beyond the chart", Signal(5000, 2), wxColour(10, 20, 30), 2, {0, 0}, {}},
        {"absurd values", Signal(9000, 3), wxColour(90, 0, 90), 1, {0, 0}, {}},
        {"shifted", Signal(20000, 1), wxColour(255, 0, 0), 2, {7, 11}, {}},
        {"clipped", Signal(20000, 1), wxColour(255, 0, 0), 2, {0, 0}, {40, 15, 120, 50}},
        {"shifted and clipped", Signal(20000, 0), wxColour(0, 0, 0), 1, {-5, 3}, {0, 30, 100, 200}},
    };
    for (const CPixelCase& c : cases)
    {
        bool direct = false;
        const wxImage fast = RenderTrace(c, true, &direct);
        const wxImage reference = RenderTrace(c, false);
        EXPECT_TRUE(direct) << c.name << ": the pixel writer did not run";
        ASSERT_EQ(fast.GetWidth(), reference.GetWidth());
        int differing = 0, coloured = 0;
        for (int y = 0; y < fast.GetHeight(); ++y)
            for (int x = 0; x < fast.GetWidth(); ++x)
            {
                if (IsColour(reference, x, y, c.colour))
                    ++coloured;
                if (!IsColour(fast, x, y, wxColour(reference.GetRed(x, y), reference.GetGreen(x, y),
                                                   reference.GetBlue(x, y))))
                    ++differing;
            }
        EXPECT_EQ(differing, 0) << c.name;
        EXPECT_GT(coloured, 100) << c.name << ": the trace is not drawn at all";
        // The line drawn afterwards stays on top of the trace.
        if (c.clip.IsEmpty())
            EXPECT_TRUE(IsColour(fast, 30 + c.shift.x, 50, *wxBLUE)) << c.name;
    }
}

namespace
{
// Distance from q to the segment from a to b.
double DistanceToSegment(const wxPoint2DDouble& q, const wxPoint2DDouble& a, const wxPoint2DDouble& b)
{
    const double dx = b.m_x - a.m_x, dy = b.m_y - a.m_y;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((q.m_x - a.m_x) * dx + (q.m_y - a.m_y) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(q.m_x - a.m_x - t * dx, q.m_y - a.m_y - t * dy);
}
}   // namespace

// A trace with fewer samples than columns, written as pixels, covers the pixels
// whose centres lie within half the pen's width of its path (worked out pixel by
// pixel here): shallow, steep and flat lines, lines on and between whole pixels,
// pens of odd and even width, with the toolkit's half-pixel offset on and off, in
// a shifted and a clipped context. A sample without a value breaks the line. The
// toolkit's unantialiased stroke of the same path sets the same pixels, except
// that at sharp turns it also fills some of the wedge between the two lines.
TEST_F(ChartTraceChannelTest, LineWriterSetsThePixelsWithinHalfThePenOfThePath)
{
    struct Case
    {
        const char* name;
        std::vector<float> values;
        int penWidth;
        bool offset;
        wxPoint shift;
        wxRect clip;   // empty: no clip
    };
    auto wave = [](int n, double step, double depth) {
        std::vector<float> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            v[static_cast<size_t>(i)] = static_cast<float>(0.5 + depth * std::sin(i * step));
        return v;
    };
    std::vector<float> flat(60, 0.5f);
    std::vector<float> steps(90);
    for (size_t i = 0; i < steps.size(); ++i)
        steps[i] = static_cast<float>((i / 9) % 3) * 0.3f + 0.1f;
    std::vector<float> gaps = wave(150, 0.3, 0.4);
    for (size_t i : {size_t{20}, size_t{21}, size_t{70}, size_t{72}, size_t{149}})
        gaps[i] = NAN;
    const std::vector<Case> cases = {
        {"shallow", wave(200, 0.02, 0.2), 1, true, {0, 0}, {}},
        {"steep", wave(200, 0.9, 0.45), 1, true, {0, 0}, {}},
        {"flat", flat, 1, true, {0, 0}, {}},
        {"steps", steps, 1, true, {0, 0}, {}},
        {"no offset", wave(200, 0.9, 0.45), 1, false, {0, 0}, {}},
        {"even pen", wave(200, 0.25, 0.45), 2, true, {0, 0}, {}},
        {"wide pen", wave(120, 0.25, 0.45), 3, true, {0, 0}, {}},
        {"beyond the chart", wave(200, 0.1, 1.2), 1, true, {0, 0}, {}},
        {"shifted and clipped", wave(200, 0.5, 0.45), 1, true, {6, -3}, {30, 20, 120, 60}},
        {"gaps", gaps, 1, true, {0, 0}, {}},
    };
    const wxColour colour(0, 0, 200);
    const int w = 240, h = 120;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPoints points;
        CChartTrace::BuildTrace(c.values.data(), static_cast<int>(c.values.size()), w - 20, h - 20, points);
        ASSERT_EQ(points.size(), c.values.size());
        // The toolkit shifts odd pens by half a pixel when its offset is on.
        const double shift = c.offset && c.penWidth % 2 == 1 ? 0.5 : 0.0;
        auto render = [&](bool direct, bool* wrote) {
            return DrawOnWhite(w, h, c.clip, c.shift, [&](wxGraphicsContext& gc) {
                gc.EnableOffset(c.offset);
                if (direct)
                {
                    CChartTrace::CSpans spans;
                    *wrote = CChartTrace::BuildLineSpans(points, c.penWidth / 2.0, 0.5 - shift, spans) &&
                             CChartTrace::WriteColumnSpans(gc, spans, colour);
                    return;
                }
                gc.SetPen(*wxThePenList->FindOrCreatePen(colour, c.penWidth, wxPENSTYLE_SOLID));
                wxGraphicsPath path = gc.CreatePath();
                bool open = false;
                for (const wxPoint2DDouble& p : points)
                {
                    if (std::isnan(p.m_y))
                    {
                        open = false;
                        continue;
                    }
                    if (!open)
                        path.MoveToPoint(p);
                    path.AddLineToPoint(p);
                    open = true;
                }
                gc.StrokePath(path);
            });
        };
        bool wrote = false;
        const wxImage fast = render(true, &wrote);
        const wxImage stroked = render(false, nullptr);
        EXPECT_TRUE(wrote) << "the pixel writer did not run";
        int covered = 0, wrong = 0, notStroked = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // The pixel's centre in the points' coordinates.
                const wxPoint2DDouble centre(x + 0.5 - shift - c.shift.x, y + 0.5 - shift - c.shift.y);
                double distance = std::numeric_limits<double>::infinity();
                for (size_t k = 0; k < points.size(); ++k)
                {
                    if (std::isnan(points[k].m_y))
                        continue;
                    const bool joined = k + 1 < points.size() && !std::isnan(points[k + 1].m_y);
                    const wxPoint2DDouble& end = joined ? points[k + 1] : points[k];
                    if (std::min(points[k].m_x, end.m_x) > centre.m_x + c.penWidth ||
                        std::max(points[k].m_x, end.m_x) < centre.m_x - c.penWidth)
                        continue;
                    distance = std::min(distance, DistanceToSegment(centre, points[k], end));
                }
                const bool inClip = c.clip.IsEmpty() || c.clip.Contains(x, y);
                const bool drawn = IsColour(fast, x, y, colour);
                // A centre on the edge may fall either way.
                if (std::fabs(distance - c.penWidth / 2.0) < 1e-6)
                    continue;
                const bool expected = inClip && distance < c.penWidth / 2.0;
                covered += expected ? 1 : 0;
                wrong += drawn != expected ? 1 : 0;
                notStroked += drawn && !IsColour(stroked, x, y, colour) ? 1 : 0;
            }
        EXPECT_GT(covered, 50) << "the path covers almost nothing";
        EXPECT_EQ(wrong, 0) << "of " << covered;
        EXPECT_LE(notStroked, std::max(4, covered / 50)) << "of " << covered;
    }
}

TEST_F(ChartTraceChannelTest, PixelWriterLeavesTranslucentColoursToTheFiller)
{
    CPixelCase c{"translucent", Signal(20000, 1), wxColour(255, 0, 0, 128), 1, {0, 0}, {}};
    bool direct = true;
    const wxImage image = RenderTrace(c, true, &direct);
    EXPECT_FALSE(direct);
    // Nothing was written: the area stays white.
    EXPECT_TRUE(IsColour(image, 100, 20, *wxWHITE));
    EXPECT_TRUE(IsColour(image, 100, 90, *wxWHITE));
}

// Several traces written in one pass: every pixel shows the last trace that covers
// it, as when the box filler draws them one after the other. The traces overlap
// over most of the height, and some spans nest in or touch others.
TEST_F(ChartTraceChannelTest, LayeredPixelWriterPaintsLaterTracesOverEarlierOnes)
{
    const int w = 200, h = 150;
    const wxColour colours[] = {wxColour(255, 0, 0), wxColour(0, 160, 0), wxColour(0, 0, 255), wxColour(90, 90, 0)};
    std::vector<CChartTrace::CSpans> spans(4);
    for (int k = 0; k < 4; ++k)
    {
        for (int x = 0; x < w; ++x)
        {
            // Pseudo-random spans of every kind of overlap, a few beyond the bitmap.
            const int a = (x * 37 + k * 53) % (h + 20) - 10;
            const int b = (x * 91 + k * 17) % (h + 20) - 10;
            const int top = std::min(a, b);
            spans[static_cast<size_t>(k)].push_back({x, top, std::max(std::max(a, b), top + 1)});
        }
    }
    auto render = [&](bool direct, const wxRect& clip, bool* wrote) {
        return DrawOnWhite(w, h, clip, wxPoint(3, -4), [&](wxGraphicsContext& gc) {
            std::vector<CChartTrace::CSpanLayer> layers;
            for (size_t k = 0; k < spans.size(); ++k)
                layers.push_back({&spans[k], colours[k]});
            if (direct)
                *wrote = CChartTrace::WriteColumnSpans(gc, layers);
            else
                for (size_t k = 0; k < spans.size(); ++k)
                    CChartTrace::FillColumnSpans(gc, spans[k], colours[k]);
        });
    };
    for (const wxRect& clip : {wxRect(), wxRect(20, 10, 150, 90)})
    {
        bool wrote = false;
        const wxImage fast = render(true, clip, &wrote);
        const wxImage reference = render(false, clip, nullptr);
        EXPECT_TRUE(wrote);
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (!IsColour(fast, x, y, wxColour(reference.GetRed(x, y), reference.GetGreen(x, y), reference.GetBlue(x, y))))
                    ++differing;
        EXPECT_EQ(differing, 0) << "clip " << clip.width;
    }
}


namespace
{
// The pixels of spans within columns [0, columns) and rows [0, rows), as a sorted list.
std::vector<std::pair<int, int>> PixelsOfSpans(const CChartTrace::CSpans& spans, int columns, int rows)
{
    std::vector<std::pair<int, int>> pixels;
    for (const CChartTrace::CColumnSpan& span : spans)
        for (int y = std::max(span.top, 0); y < std::min(span.bottom, rows); ++y)
            if (span.x >= 0 && span.x < columns)
                pixels.emplace_back(span.x, y);
    std::sort(pixels.begin(), pixels.end());
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    return pixels;
}
}   // namespace

// Two sweeps of four samples over two columns, range 0 to 10 on a chart 10 high
// (a sample v lies at height 10 - v), pen 2 (half width 1). By hand: sweep 1, 3, 7, 5
// gives column 0 the pair 9, 7 joined to the next column's first point 3, rows
// floor(3 - 1 + 0.5) = 2 to floor(9 + 1 + 0.5) = 10; column 1 the pair 3, 5, rows 2
// to 6. Sweep 9, 9, 0, 0 gives column 0 rows 0 to 11 (cut to 10) and column 1 rows 9
// to 11 (cut to 10). Denser sweeps (three samples a column) take the column path:
// 2, 4, 6 | 8, 8, 8 gives column 0 the pair 8, 4 joined to 2 (rows 1 to 9) and
// column 1 rows 1 to 3.
TEST_F(ChartTraceChannelTest, OverlaidSweepsAreTheUnionOfTheirBands)
{
    CChannelUnitsSettings settings;
    settings.SetTop(10.0);
    settings.SetBottom(0.0);
    struct Case
    {
        const char* name;
        std::vector<float> samples;
        std::vector<CChartTrace::CStoredRun> runs;
        CChartTrace::CSpans expected;
    };
    const std::vector<Case> cases = {
        {"two dense sweeps", {1, 3, 7, 5, 9, 9, 0, 0}, {{0, 4, 2.0}, {4, 4, 2.0}}, {{0, 0, 10}, {1, 2, 6}, {1, 9, 10}}},
        {"one sweep", {1, 3, 7, 5}, {{0, 4, 2.0}}, {{0, 2, 10}, {1, 2, 6}}},
        {"three samples a column", {2, 4, 6, 8, 8, 8}, {{0, 6, 2.0}}, {{0, 1, 9}, {1, 1, 3}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto channel = MakeChannel(c.samples, &settings);
        CChartTrace::CSpans spans;
        std::vector<CChartTrace::CStoredRun> rest;
        CChartTrace::BuildUnionSpans(*channel, channel->GetDisplayBuffer(), c.runs, 2.0, 10.0, 1.0, spans, rest);
        EXPECT_TRUE(rest.empty());
        ASSERT_EQ(spans.size(), c.expected.size());
        for (size_t k = 0; k < spans.size(); ++k)
        {
            EXPECT_EQ(spans[k].x, c.expected[k].x) << k;
            EXPECT_EQ(spans[k].top, c.expected[k].top) << k;
            EXPECT_EQ(spans[k].bottom, c.expected[k].bottom) << k;
        }
    }
}

// The union of many sweeps covers exactly the pixels their bands cover when each
// is built and filled on its own (as before the union was taken), on any processor
// variant: denser and sparser sweeps, an inverted range, missing and absurd
// samples, tall charts (several words of rows a column) and pens of several widths.
TEST_F(ChartTraceChannelTest, OverlaidSweepsCoverWhatEachSweepCovers)
{
    struct Case
    {
        const char* name;
        int sweeps;
        int length;
        double width;
        double height;
        double top;
        int pen;
        bool oddSamples;
    };
    const Case cases[] = {
        {"scope sweeps on a short chart", 300, 1000, 800.0, 40.0, 1.0, 2, false},
        {"a tall chart", 60, 1000, 700.0, 300.0, 1.0, 3, false},
        {"inverted range", 80, 900, 600.0, 64.0, -1.0, 1, false},
        {"several samples a column", 50, 5000, 640.5, 50.0, 1.0, 2, false},
        {"missing and absurd samples", 40, 1000, 800.0, 40.0, 1.0, 2, true},
        {"sweeps not denser than the chart", 10, 300, 800.0, 40.0, 1.0, 2, false},
    };
    for (bool baseline : {false, true})
    {
        vgf::LimitToBaselineVectors(baseline);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (baseline ? " (baseline)" : ""));
            CChannelUnitsSettings settings;
            settings.SetTop(c.top);
            settings.SetBottom(-c.top);
            std::vector<float> samples;
            std::vector<CChartTrace::CStoredRun> runs;
            uint32_t seed = 12345;
            auto random = [&seed] {
                seed = seed * 1664525u + 1013904223u;
                return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
            };
            for (int s = 0; s < c.sweeps; ++s)
            {
                // Sweeps of slightly different lengths take slightly different widths.
                const int length = c.length - (s % 3) * 7;
                runs.push_back({static_cast<int>(samples.size()), length, c.width * (length - 1) / (c.length - 1)});
                for (int i = 0; i < length; ++i)
                {
                    double v = 0.6 * std::sin(0.013 * i + 0.3 * s) + 0.5 * (random() - 0.5);
                    if (c.oddSamples && i % 97 == 5)
                        v = (s + i) % 3 == 0 ? NAN : (s + i) % 3 == 1 ? 1e30 : -7.0;
                    samples.push_back(static_cast<float>(v));
                }
            }
            auto channel = MakeChannel(samples, &settings);
            const CSampleStore& store = channel->GetDisplayBuffer();
            const int columns = static_cast<int>(std::ceil(c.width));
            const int rows = static_cast<int>(std::ceil(c.height));
            const double half = c.pen / 2.0;

            CChartTrace::CSpans spans;
            std::vector<CChartTrace::CStoredRun> rest;
            CChartTrace::BuildUnionSpans(*channel, store, runs, c.width, c.height, half, spans, rest);
            // Each sweep alone, as the chart drew them before.
            CChartTrace::CSpans each;
            size_t alone = 0;
            for (const CChartTrace::CStoredRun& run : runs)
            {
                CPoints points;
                CChartTrace::BuildStoredTrace(*channel, store, run.first, run.length, run.width, c.height, points);
                if (!(run.length > run.width))
                    continue;
                ++alone;
                CChartTrace::CSpans one;
                CChartTrace::BuildColumnSpans(points, half, one);
                each.insert(each.end(), one.begin(), one.end());
            }
            EXPECT_EQ(rest.size(), runs.size() - alone) << "the sweeps not denser than the chart are left over";
            const auto expected = PixelsOfSpans(each, columns, rows);
            EXPECT_EQ(PixelsOfSpans(spans, columns, rows), expected);
            if (alone > 0)
                EXPECT_GT(expected.size(), static_cast<size_t>(columns));
        }
    }
    vgf::LimitToBaselineVectors(false);
}

}  // namespace ChartTraceTestFile

namespace ChartTraceTestFile
{
namespace
{
// The pixels of overlaid sweeps worked out from the definition of a decimated
// trace, sample by sample: column c of a run of n samples over `width` holds
// samples floor(c n / width) up to floor((c + 1) n / width); its band reaches from
// its own samples to the next column's first one, rows floor(y - half + 0.5) up to
// floor(y + half + 0.5) (at least one row), y = h - h (v - bottom) / range with the
// normalised value and y rounded to float as the chart rounds them.
std::vector<std::pair<int, int>> BruteForceUnion(const std::vector<float>& samples,
                                                 const std::vector<CChartTrace::CStoredRun>& runs, double chartWidth,
                                                 double height, double bottom, double range, double half)
{
    const int columns = static_cast<int>(std::ceil(chartWidth));
    const int rows = static_cast<int>(std::ceil(height));
    std::vector<std::vector<bool>> lit(static_cast<size_t>(columns), std::vector<bool>(static_cast<size_t>(rows)));
    auto y = [&](float v) {
        const float normalised = static_cast<float>((static_cast<double>(v) - bottom) / range);
        return static_cast<double>(static_cast<float>(height - height * normalised));
    };
    for (const CChartTrace::CStoredRun& run : runs)
    {
        const int count = static_cast<int>(std::floor(run.width));
        const long double r = static_cast<long double>(run.length) / run.width;
        for (int c = 0; c < count; ++c)
        {
            const int from = static_cast<int>(std::floor(c * r));
            const int to = std::min(static_cast<int>(std::floor((c + 1) * r)), run.length);
            if (from >= to)
                continue;
            double lo = HUGE_VAL, hi = -HUGE_VAL;
            const int joined = c + 1 < count && to < run.length ? to + 1 : to;
            for (int i = from; i < joined; ++i)
            {
                const double at = y(samples[static_cast<size_t>(run.first + i)]);
                lo = std::min(lo, at);
                hi = std::max(hi, at);
            }
            const double top = std::floor(lo - half + 0.5);
            const double end = std::max(std::floor(hi + half + 0.5), top + 1);
            for (double row = std::max(top, 0.0); row < std::min(end, static_cast<double>(rows)); ++row)
                if (c < columns)
                    lit[static_cast<size_t>(c)][static_cast<size_t>(row)] = true;
        }
    }
    std::vector<std::pair<int, int>> pixels;
    for (int c = 0; c < columns; ++c)
        for (int row = 0; row < rows; ++row)
            if (lit[static_cast<size_t>(c)][static_cast<size_t>(row)])
                pixels.emplace_back(c, row);
    return pixels;
}
}   // namespace

// Many sweeps of up to two samples a pixel column, as a scope chart overlays them,
// against the union worked out sample by sample: values that fall on row edges
// (where rounding decides the row), ranges whose bottom is no float or lies far
// from zero, fractional chart sizes, tall charts, pens of several widths, absurd
// values, and sweeps of many lengths at once.
TEST_F(ChartTraceChannelTest, OverlaidSweepsMatchTheirBandsWorkedOutSampleBySample)
{
    enum Values
    {
        SMOOTH,
        ON_ROW_EDGES,
        FAR_OFF,
    };
    struct Case
    {
        const char* name;
        int sweeps;
        std::vector<int> lengths;   // taken in turn
        double width;
        double height;
        double bottom;
        double top;
        int pen;
        Values values;
    };
    const Case cases[] = {
        {"scope sweeps", 200, {1000}, 800.0, 40.0, -1.0, 1.0, 1, SMOOTH},
        {"on row edges, pen 1", 60, {1000}, 800.0, 40.0, -1.0, 1.0, 1, ON_ROW_EDGES},
        {"on row edges, pen 2", 60, {1000}, 800.0, 40.0, -1.0, 1.0, 2, ON_ROW_EDGES},
        {"on row edges, pen 3", 60, {1000}, 800.0, 40.0, -1.0, 1.0, 3, ON_ROW_EDGES},
        {"on row edges, pen 16", 30, {1000}, 800.0, 40.0, -1.0, 1.0, 16, ON_ROW_EDGES},
        {"on row edges, pen 20", 30, {1000}, 800.0, 40.0, -1.0, 1.0, 20, ON_ROW_EDGES},
        {"bottom no float", 60, {999}, 700.0, 37.0, -0.3, 0.7, 2, ON_ROW_EDGES},
        {"narrow range far from zero", 40, {1000}, 800.0, 40.0, 1000.1, 1000.1001, 2, ON_ROW_EDGES},
        {"inverted range", 60, {1000}, 800.0, 40.0, 1.0, -1.0, 2, ON_ROW_EDGES},
        {"fractional sizes", 60, {1000}, 640.5, 40.5, -1.0, 1.0, 2, ON_ROW_EDGES},
        {"height no float", 30, {1000}, 640.0, 40.3, -1.0, 1.0, 2, ON_ROW_EDGES},
        {"tall chart", 30, {1000}, 800.0, 200.0, -1.0, 1.0, 2, ON_ROW_EDGES},
        {"far off values", 60, {1000}, 800.0, 40.0, -1.0, 1.0, 2, FAR_OFF},
        {"two lengths in turn", 60, {1000, 993}, 800.0, 40.0, -1.0, 1.0, 2, SMOOTH},
        {"six lengths in turn", 90, {1000, 990, 980, 970, 960, 950}, 800.0, 40.0, -1.0, 1.0, 2, ON_ROW_EDGES},
    };
    for (bool baseline : {false, true})
    {
        vgf::LimitToBaselineVectors(baseline);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (baseline ? " (baseline)" : ""));
            CChannelUnitsSettings settings;
            settings.SetTop(c.top);
            settings.SetBottom(c.bottom);
            const double range = c.top - c.bottom;
            uint32_t seed = 777;
            auto random = [&seed] {
                seed = seed * 1664525u + 1013904223u;
                return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
            };
            std::vector<float> samples;
            std::vector<CChartTrace::CStoredRun> runs;
            const int longest = *std::max_element(c.lengths.begin(), c.lengths.end());
            for (int s = 0; s < c.sweeps; ++s)
            {
                const int length = c.lengths[static_cast<size_t>(s) % c.lengths.size()];
                runs.push_back({static_cast<int>(samples.size()), length, c.width * (length - 1) / (longest - 1)});
                for (int i = 0; i < length; ++i)
                {
                    // A fraction of the range from the bottom.
                    double f = 0.5 + 0.45 * std::sin(0.011 * i + 0.37 * s) + 0.1 * (random() - 0.5);
                    if (c.values == ON_ROW_EDGES && random() < 0.7)
                        f = 1.0 - std::round(random() * (2 * c.height + 8) - 4) / (2 * c.height);
                    float v = static_cast<float>(c.bottom + range * f);
                    if (c.values == ON_ROW_EDGES && random() < 0.3)
                        v = std::nextafter(v, random() < 0.5 ? -HUGE_VALF : HUGE_VALF);
                    if (c.values == FAR_OFF && i % 13 == 0)
                        v = static_cast<float>((i / 13) % 4 == 0 ? 1e30 : (i / 13) % 4 == 1 ? -3e7 : (i / 13) % 4 == 2 ? 1.2e6 : -40.0);
                    samples.push_back(v);
                }
            }
            auto channel = MakeChannel(samples, &settings);
            const int columns = static_cast<int>(std::ceil(c.width));
            const int rows = static_cast<int>(std::ceil(c.height));
            const double half = c.pen / 2.0;
            CChartTrace::CSpans spans;
            std::vector<CChartTrace::CStoredRun> rest;
            CChartTrace::BuildUnionSpans(*channel, channel->GetDisplayBuffer(), runs, c.width, c.height, half, spans,
                                         rest);
            EXPECT_TRUE(rest.empty());
            const auto expected = BruteForceUnion(samples, runs, c.width, c.height, c.bottom, range, half);
            EXPECT_GT(expected.size(), static_cast<size_t>(columns));
            EXPECT_EQ(PixelsOfSpans(spans, columns, rows), expected);
        }
    }
    vgf::LimitToBaselineVectors(false);
}
}   // namespace ChartTraceTestFile
