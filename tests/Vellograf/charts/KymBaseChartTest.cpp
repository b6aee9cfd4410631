/*
 * Drives real chart windows with made-up mouse events and channel data, then checks the outcome
 * through the chart's fields, its events and the pixels it paints. Most tests build a chart of
 * known pixel size through the fixture, so each expected fraction is a pixel coordinate divided by
 * width or height. Send passes an event to the chart and flushes pending events, after which the
 * counters can be read. Some tests also go through the shared display state, which has to be
 * filled before the chart is pressed or rendered.
 */
#include "ChartTestFixture.h"

#include "charts/ChartEvents.h"
#include "channels/Mark.h"

#include <deque>

namespace KymBaseChartTestFile
{

namespace
{

struct CEventCounter
{
    int moved = 0;
    int dclick = 0;
    int vertical = 0;
    // The lambdas capture this, so the counter must stay at the same address for as long as the
    // chart can send events. None of them calls Skip, so a handled event goes no further.
    void Attach(wxEvtHandler& chart)
    {
        chart.Bind(wxEVT_CHART_CURSOR_MOVED, [this](wxCommandEvent&) { ++moved; });
        chart.Bind(wxEVT_CHART_DOUBLE_CLICK, [this](wxCommandEvent&) { ++dclick; });
        chart.Bind(wxEVT_CHART_VERTICAL_DRAG, [this](wxCommandEvent&) { ++vertical; });
    }
};
}   // namespace

class KymBaseChartTest : public CChartTestBase
{
protected:
    // The chart is created as a child of m_frame, which owns it, so no test deletes one. Charts
    // made in the same test all report to m_counter.
    CkymBaseChart* MakeChart(int w = 200, int h = 100)
    {
        auto* chart = new CkymBaseChart(m_frame, 1234);
        chart->ApplySize(w, h);
        m_counter.Attach(*chart);
        return chart;
    }
    void Send(CkymBaseChart& chart, wxMouseEvent event)
    {
        chart.HandleMouse(event);
        // Events that the chart queues instead of sending at once are delivered here; without this
        // the counts could be checked too early.
        wxTheApp->ProcessPendingEvents();
    }
    CEventCounter m_counter;
};

TEST_F(KymBaseChartTest, NewChartAndCursorSetters)
{
    auto* chart = new CkymBaseChart(m_frame, wxID_ANY);
    EXPECT_EQ(chart->GetCursorMode(), 1);
    EXPECT_EQ(chart->GetCursorCount(), 2);
    EXPECT_FLOAT_EQ(chart->m_cursor_frac[0], -0.5f);
    EXPECT_FLOAT_EQ(chart->m_cursor_frac[1], 0.5f);
    int number = 7;
    ChartCursorEntry entry;
    EXPECT_EQ(chart->GetSelectedCursor(number, entry), CkymBaseChart::NO_SELECTED_CURSOR);

    std::vector<float> twenty(20, 5.0f);
    // Twenty values are offered and 16 are taken: the return value is the number kept, not the
    // number passed.
    EXPECT_EQ(chart->SetCursorValues(1, twenty, 11, {"a"}, true, {0.5f}, *wxBLACK), 16);

    chart->SetCursorValues(1, {0, 0}, 101, {}, true, {}, *wxBLACK);
    // With 101 samples the positions are indices over 100 intervals, so 10 and 30 become 0.1 and
    // 0.3.
    chart->SetCursorPositions(10, 30);
    EXPECT_FLOAT_EQ(chart->m_cursor_frac[0], 0.1f);
    EXPECT_FLOAT_EQ(chart->m_cursor_frac[1], 0.3f);
    chart->SetCursorValues(2, {0, 0}, 101, {}, true, {}, *wxBLACK);
    // In mode 2 positions are levels from 1 at the top to -1 at the bottom, and the fraction is (1
    // - level) / 2, measured downward.
    chart->SetCursorPositions(1, -1);
    EXPECT_FLOAT_EQ(chart->m_cursor_frac[0], 0.0f);
    EXPECT_FLOAT_EQ(chart->m_cursor_frac[1], 1.0f);

    std::deque<float> a, b, c;
    // One colour is given for three series; the other two must be filled up with the trace colour.
    chart->SetDataSeries({&a, &b, &c}, {wxColour(1, 2, 3)});
    ASSERT_EQ(chart->GetSeriesColours().size(), 3u);
    EXPECT_EQ(chart->GetSeriesColours()[1], chart->GetTraceColour());
    EXPECT_EQ(chart->GetSeriesColours()[2], chart->GetTraceColour());
    EXPECT_EQ(chart->m_graph_style, 6);
}

// Hue is in degrees, saturation and value run from 0 to 1, and the results from 0 to 255 without
// rounding. For hue 60 at half saturation the lowest channel is 1 * (1 - 0.5) * 255 = 127.5.
TEST(KymBaseChartHsvTest, Conversions)
{
    struct Case { float h, s, v, r, g, b; };
    const Case cases[] = {
        {0, 0, 0.5f, 127.5f, 127.5f, 127.5f},
        {120, 1, 1, 0, 255, 0},
        {0, 1, 1, 255, 0, 0},
        {240, 1, 1, 0, 0, 255},
        {300, 1, 1, 255, 0, 255},
        {60, 0.5f, 1, 255, 255, 127.5f},
    };
    for (const Case& c : cases)
    {
        // Starting from -1, which no conversion yields, shows up an output that was never written.
        float r = -1, g = -1, b = -1;
        CkymBaseChart::HsvToRgb(r, g, b, c.h, c.s, c.v);
        EXPECT_NEAR(r, c.r, 1e-3) << c.h;
        EXPECT_NEAR(g, c.g, 1e-3) << c.h;
        EXPECT_NEAR(b, c.b, 1e-3) << c.h;
    }
}

TEST_F(KymBaseChartTest, VerticalCursorDragWithTolerance)
{
    CkymBaseChart* chart = MakeChart(200, 100);
    chart->m_cursor_frac[0] = 0.25f;
    chart->m_cursor_frac[1] = 0.75f;
    // Exactly the tolerance away: no hit.
    Send(*chart, Mouse(wxEVT_LEFT_DOWN, 55, 10, true));
    EXPECT_EQ(chart->GetHitCursor(), -1);
    Send(*chart, Mouse(wxEVT_LEFT_UP, 55, 10, false));
    // The first cursor stands at 0.25 * 200 = 50, so 53 is 3 pixels off and hits. Hit numbers
    // count from 1, while m_cursor_frac counts from 0.
    Send(*chart, Mouse(wxEVT_LEFT_DOWN, 53, 10, true));
    EXPECT_EQ(chart->GetHitCursor(), 1);
    EXPECT_EQ(m_counter.moved, 0);
    Send(*chart, Mouse(wxEVT_MOTION, 80, 10, true));
    EXPECT_FLOAT_EQ(chart->m_cursor_frac[0], 0.4f);
    EXPECT_FLOAT_EQ(chart->m_cursor_frac[1], 0.75f);
    EXPECT_EQ(m_counter.moved, 1);
    // Outside the tolerance band the drag goes on; a negative x clamps to 0.
    Send(*chart, Mouse(wxEVT_MOTION, -30, 10, true));
    EXPECT_FLOAT_EQ(chart->m_cursor_frac[0], 0.0f);
    Send(*chart, Mouse(wxEVT_LEFT_UP, -30, 10, false));
    // This motion follows the release, so it must neither move the cursor nor raise the count
    // above the two earlier moves.
    Send(*chart, Mouse(wxEVT_MOTION, 100, 10, true));
    EXPECT_FLOAT_EQ(chart->m_cursor_frac[0], 0.0f);
    EXPECT_EQ(m_counter.moved, 2);
}

TEST_F(KymBaseChartTest, HorizontalDragMeasureAndDoubleClick)
{
    CkymBaseChart* chart = MakeChart(100, 100);
    chart->SetCursorValues(2, {0.0f, 0.0f}, 0, {}, true, {}, *wxBLUE);
    chart->m_cursor_frac[0] = 0.5f;
    chart->m_cursor_frac[1] = 0.9f;
    Send(*chart, Mouse(wxEVT_LEFT_DOWN, 10, 52, true));
    // Row 25 of 100 gives fraction 0.25, and the level is 1 - 2 * 0.25 = 0.5.
    Send(*chart, Mouse(wxEVT_MOTION, 10, 25, true));
    EXPECT_FLOAT_EQ(chart->m_cursor_frac[0], 0.25f);
    EXPECT_FLOAT_EQ(chart->m_cursor_pos[0], 0.5f);

    CkymBaseChart* measure = MakeChart(100, 200);
    measure->SetCursorMode(0, 1, 3, false);
    CEventCounter counter;
    // wxWidgets calls the handler bound last first, so this counter takes the events ahead of
    // m_counter and counts this chart alone.
    counter.Attach(*measure);
    Send(*measure, Mouse(wxEVT_LEFT_DOWN, 10, 100, true));
    Send(*measure, Mouse(wxEVT_MOTION, 10, 80, true));
    // Dragging up from row 100 to row 80 covers 20 of 200 rows, and upward counts as positive.
    // Repeating the same position sends no second event.
    EXPECT_FLOAT_EQ(measure->m_drag_fraction, 0.1f);
    EXPECT_EQ(counter.vertical, 1);
    Send(*measure, Mouse(wxEVT_MOTION, 10, 80, true));
    EXPECT_EQ(counter.vertical, 1);

    CkymBaseChart* clicked = MakeChart(100, 100);
    CEventCounter clicks;
    clicks.Attach(*clicked);
    Send(*clicked, Mouse(wxEVT_LEFT_DCLICK, 50, 25, false));
    EXPECT_FLOAT_EQ(clicked->m_dclick_x, 0.5f);
    // The stored y runs upward, so row 25 of 100 gives 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(clicked->m_dclick_y, 0.75f);
    EXPECT_EQ(clicks.dclick, 1);
}

TEST_F(KymBaseChartTest, PolygonEdgesAreDragged)
{
    // A press at (x0, y0) is dragged to (x1, y1); a and b index the two corners of the edge, and
    // vertical tells whether x or y must reach value.
    struct Case { int x0, y0, x1, y1; size_t a, b; bool vertical; double value; };
    const Case cases[] = {
        {21, 50, 30, 50, 0, 1, true, 0.3},    // left edge
        {50, 21, 50, 30, 1, 2, false, 0.7},   // top edge (y = 0.8 upward)
    };
    for (const Case& c : cases)
    {
        CkymBaseChart* chart = MakeChart(100, 100);
        chart->SetPolygonCursor({{0.2, 0.2}, {0.2, 0.8}, {0.8, 0.8}, {0.8, 0.2}}, *wxBLUE);
        // Each press lands one pixel from its edge, which lies at column 20 or row 20, so it falls
        // within the tolerance.
        Send(*chart, Mouse(wxEVT_LEFT_DOWN, c.x0, c.y0, true));
        Send(*chart, Mouse(wxEVT_MOTION, c.x1, c.y1, true));
        const ChartPointList& p = chart->GetPolygon();
        if (c.vertical)
        {
            EXPECT_DOUBLE_EQ(p[c.a].x, c.value);
            EXPECT_DOUBLE_EQ(p[c.b].x, c.value);
            // Point 2 lies on the opposite edge and must stay put: the drag moves one edge, not
            // the whole polygon.
            EXPECT_DOUBLE_EQ(p[2].x, 0.8);
        }
        else
        {
            EXPECT_DOUBLE_EQ(p[c.a].y, c.value);
            EXPECT_DOUBLE_EQ(p[c.b].y, c.value);
            EXPECT_DOUBLE_EQ(p[0].y, 0.2);
        }
    }
    EXPECT_EQ(m_counter.moved, 2);
}

TEST_F(KymBaseChartTest, NudgeMovesTheSelectedSharedCursorWithinTheDisplay)
{
    auto channel = MakeChannel(std::vector<float>(100, 0.5f));
    CkymBaseChart* chart = MakeChart(100, 50);
    chart->SetDisplayChannel(channel.get());
    DisplayState().SetCursorIndices(10, 97, false);
    chart->m_cursor_frac[0] = 10.0f / 99;
    chart->m_cursor_frac[1] = 97.0f / 99;
    chart->m_cursor_pos[1] = 97;
    // The second cursor is drawn at 97 / 99 * 100, about 97.98, so a press at 98 selects it. The
    // nudge needs that selection.
    Send(*chart, Mouse(wxEVT_LEFT_DOWN, 98, 10, true));
    ASSERT_EQ(chart->GetHitCursor(), 2);
    // 97 + 5 would be 102, but the last of the 100 samples has index 99, so the cursor stops
    // there. The shared state must follow, with the other cursor unchanged.
    chart->NudgeSelection(5);
    EXPECT_FLOAT_EQ(chart->m_cursor_pos[1], 99.0f);
    EXPECT_EQ(DisplayState().m_cursor2, 99);
    EXPECT_EQ(DisplayState().m_cursor1, 10);
}

TEST_F(KymBaseChartTest, SampleRowsAndDefaultGridArePainted)
{
    // Row 0 at 0.75 in the trace colour, rows 1 and 2 at 0.25 and 0.5 in the row colour.
    const int n = 100;
    // The three rows lie end to end, n values each. A value v is painted near row (1 - v) * 100,
    // so 0.75 appears around row 25.
    std::vector<float> data;
    for (float v : {0.75f, 0.25f, 0.5f})
        data.insert(data.end(), n, v);
    CkymBaseChart* chart = MakeChart(200, 100);
    chart->SetCursorMode(0, 1, 1, false);
    chart->SetTraceColours(wxColour(255, 0, 0), wxColour(0, 128, 0));
    chart->SetData(data.data(), n, 3, nullptr);
    const wxImage image = chart->GetBitmap().ConvertToImage();
    ASSERT_EQ(image.GetWidth(), 200);
    for (int x : {3, 110, 196})
    {
        EXPECT_TRUE(ColumnHas(image, x, 24, 26, wxColour(255, 0, 0))) << x;
        EXPECT_TRUE(ColumnHas(image, x, 74, 76, wxColour(0, 128, 0))) << x;
        EXPECT_TRUE(ColumnHas(image, x, 49, 51, wxColour(0, 128, 0))) << x;
        EXPECT_TRUE(IsColour(image, x, 40, *wxWHITE)) << x;
    }
    // 8 x 8 grid: lines at multiples of 25 px across, none at 0; the last on the edge.
    const wxColour grid(220, 220, 220);
    EXPECT_TRUE(IsColour(image, 25, 5, grid));
    EXPECT_TRUE(IsColour(image, 175, 5, grid));
    // Eight cells over 100 rows are 12.5 pixels high, so the third line falls at 37.5 and either
    // neighbouring row may carry it.
    EXPECT_TRUE(ColumnHas(image, 5, 36, 39, grid));
    EXPECT_FALSE(IsColour(image, 12, 5, grid));
}

TEST_F(KymBaseChartTest, ArtifactRangeClearsInclusionFlags)
{
    auto channel = MakeChannel(std::vector<float>(100, 0.5f));
    CMarkList marks;
    CMark start;
    start.SetKind(MARK_KIND_RANGE_START);
    start.SetDisplayIndex(10);
    CMark end;
    end.SetKind(MARK_KIND_RANGE_END);
    end.SetDisplayIndex(20);
    marks.push_back(start);
    marks.push_back(end);
    DisplayState().SetMarkList(&marks);
    CkymBaseChart* chart = MakeChart(200, 100);
    chart->SetDisplayChannel(channel.get());
    const wxImage image = chart->RenderBitmap(200, 100).ConvertToImage();
    // The mask is read after rendering, since drawing is what brings it up to date. The start
    // index is excluded from the kept samples and the end index is kept again, so 10 to 19 are
    // false.
    const std::vector<bool>& flags = channel->GetSampleMask();
    ASSERT_EQ(flags.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(flags[static_cast<size_t>(i)], i < 10 || i >= 20) << i;
    // The region outline runs from 10 % to 20 % of the width.
    const wxColour mark = CkymBaseChart::SharedSettings().m_mark_cursor_colour;
    // At 200 pixels for 100 samples, indices 10 and 20 fall on columns 20 and 40.
    EXPECT_TRUE(ColumnHas(image, 20, 60, 90, mark));
    EXPECT_TRUE(ColumnHas(image, 40, 60, 90, mark));

    // Without its end the region runs to the edge and no flag list is made.
    marks.pop_back();
    // The display state was given the address of marks, so the shortened list takes effect at this
    // second rendering.
    chart->RenderBitmap(200, 100);
    EXPECT_TRUE(channel->GetSampleMask().empty());
}

}  // namespace KymBaseChartTestFile
