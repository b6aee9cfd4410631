#include <gtest/gtest.h>

#include "charts/ChartTrace.h"
#include "ChartTestFixture.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <cmath>
#include <deque>
#include <memory>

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

wxImage RenderTrace(const CPixelCase& c, bool direct, bool* wroteDirectly = nullptr)
{
    const int w = 240, h = 120;
    wxBitmap bitmap(w, h, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
        if (!c.clip.IsEmpty())
            gc->Clip(c.clip.x, c.clip.y, c.clip.width, c.clip.height);
        gc->Translate(c.shift.x, c.shift.y);
        gc->SetPen(*wxThePenList->FindOrCreatePen(wxColour(200, 200, 200), 1, wxPENSTYLE_SOLID));
        gc->StrokeLine(0, 60.5, w, 60.5);
        CPoints points;
        CChartTrace::BuildTrace(c.values.data(), static_cast<int>(c.values.size()), w - 20, h - 20, points);
        CChartTrace::CSpans spans;
        CChartTrace::BuildColumnSpans(points, std::max(c.penWidth, 1) / 2.0, spans);
        bool wrote = false;
        if (direct)
            wrote = CChartTrace::WriteColumnSpans(*gc, spans, c.colour);
        else
            CChartTrace::FillColumnSpans(*gc, spans, c.colour);
        if (wroteDirectly)
            *wroteDirectly = wrote;
        // Drawing through the context afterwards lands on top of the written pixels.
        gc->SetPen(*wxThePenList->FindOrCreatePen(*wxBLUE, 1, wxPENSTYLE_SOLID));
        gc->StrokeLine(30.5, 0, 30.5, h);
    }
    return bitmap.ConvertToImage();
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
