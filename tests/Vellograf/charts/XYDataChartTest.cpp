/*
 * Checks CXYDataChart in two ways: series are drawn into a bitmap whose pixels are probed, and
 * mouse events are handed to the chart whose cursor fields are then read. The fixture makes a
 * chart without grid lines or cursors before each test. Drawing tests go through Render, which
 * sets the data before it draws; mouse tests go through Send, which also flushes queued
 * notifications. Outside the stacked style, values 0..1 span the bitmap with y counted from the
 * bottom, so {0.25, 0.9} in 200 x 200 lands at pixel (50, 20).
 */
#include "ChartTestFixture.h"

#include "charts/ChartEvents.h"
#include "charts/XYDataChart.h"

#include <cmath>
#include <numbers>

namespace XYDataChartTestFile
{

namespace
{
const wxColour BLUE(0, 0, 255);
const wxColour GREEN(0, 255, 0);
// The chart's own fallback colours: TRACE for the first series and GREY for later ones when the
// caller gives none.
const wxColour TRACE(200, 100, 100);
const wxColour GREY(100, 100, 100);
}   // namespace

class XYDataChartTest : public CChartTestBase
{
protected:
    void SetUp() override
    {
        CChartTestBase::SetUp();
        // No grid lines, so every coloured pixel is data or a cursor.
        CkymBaseChart::SharedSettings().m_grid_x_divisions = 0;
        CkymBaseChart::SharedSettings().m_grid_y_divisions = 0;
        // The id 55 comes back in the cursor-moved event, where the mouse test checks it.
        m_chart = new CXYDataChart(m_frame, 55);
        m_chart->SetCursorValues(1, {}, 1, {}, false, {}, BLUE);   // no cursors
    }
    // Counts the pixels of one colour.
    static int Count(const wxImage& image, const wxColour& c)
    {
        int n = 0;
        for (int x = 0; x < image.GetWidth(); ++x)
            for (int y = 0; y < image.GetHeight(); ++y)
                n += IsColour(image, x, y, c) ? 1 : 0;
        return n;
    }
    // The default size makes the expected pixels easy to work out: a fraction times 200 gives the
    // column, and 200 minus that gives the row.
    wxImage Render(const std::vector<const ChartPointList*>& series, std::vector<wxColour> colours,
                   std::vector<int> styles, int w = 200, int h = 200)
    {
        m_chart->SetData(series, std::move(colours), std::move(styles));
        return m_chart->RenderBitmap(w, h).ConvertToImage();
    }
    // Taken by value, so a temporary from Mouse() can be passed and still reaches HandleMouse as a
    // named object.
    void Send(wxMouseEvent e)
    {
        m_chart->HandleMouse(e);
        // Notifications the chart has queued reach their handlers only when pending events are
        // processed; without this the counters in the mouse test could be read too early.
        wxTheApp->ProcessPendingEvents();
    }

    CXYDataChart* m_chart = nullptr;
};

TEST_F(XYDataChartTest, SetDataPadsColoursAndStyles)
{
    const ChartPointList pts = {{0, 0}, {1, 1}};
    // The default style from the third series on; it depends on the shared line width, so it is
    // computed here and not written as a number.
    const int line = CkymBaseChart::SharedSettings().m_graph_line_width + 2;
    const wxColour c1(1, 2, 3);
    struct Case
    {
        const char* name;
        size_t series;
        std::vector<wxColour> colours;
        std::vector<int> styles;
        std::vector<wxColour> expectedColours;
        std::vector<int> expectedStyles;
    };
    // An empty colour list starts as {TRACE} and an empty style list as {0, 1}, even with no
    // series; both are then padded to the series count with GREY and the line style. A list that
    // has entries is padded directly, so after the single style 7 comes the line style, not 1.
    // Longer lists are not cut.
    const std::vector<Case> cases = {
        {"nothing given", 3, {}, {}, {TRACE, GREY, GREY}, {0, 1, line}},
        {"one colour", 2, {c1}, {7}, {c1, GREY}, {7, line}},
        {"no series", 0, {}, {}, {TRACE}, {0, 1}},
        {"more than needed", 1, {c1, c1}, {3, 4}, {c1, c1}, {3, 4}},
    };
    for (const Case& c : cases)
    {
        m_chart->SetData(std::vector<const ChartPointList*>(c.series, &pts), c.colours, c.styles);
        EXPECT_EQ(m_chart->m_series_colours, c.expectedColours) << c.name;
        EXPECT_EQ(m_chart->m_series_styles, c.expectedStyles) << c.name;
        EXPECT_EQ(m_chart->m_graph_style, 6) << c.name;
        EXPECT_EQ(m_chart->m_xy_series.size(), c.series) << c.name;
        EXPECT_EQ(m_chart->GetDisplayChannel(), nullptr);
    }
}

TEST_F(XYDataChartTest, DrawsALoopAndDefaultStyles)
{
    // Centre 0.5 and radius 0.4 give a circle around pixel (100, 100) with radius 80. Point 360
    // falls on point 0, which closes it. Here x runs backwards over half the points, so the chart
    // must join them in list order.
    ChartPointList circle;
    for (int i = 0; i <= 360; ++i)
    {
        const double a = i * std::numbers::pi / 180.0;
        circle.push_back({0.5 + 0.4 * std::cos(a), 0.5 + 0.4 * std::sin(a)});
    }
    wxImage image = Render({&circle}, {BLUE}, {4});
    // The four extremes and one diagonal point: at 45 degrees the offset is 80 * 0.707 = 57,
    // giving (157, 43).
    for (auto [x, y] : {std::pair{180, 100}, {100, 20}, {20, 100}, {100, 180}, {157, 43}})
        EXPECT_TRUE(NearHas(image, x, y, 1, BLUE)) << x << "," << y;
    // An empty middle shows that the loop is neither filled nor crossed by a stray chord.
    EXPECT_EQ(Count(image.GetSubImage(wxRect(70, 70, 60, 60)), BLUE), 0);

    // No colours and styles: dots in the trace colour, segments and a polyline in grey.
    const ChartPointList dots = {{0.25, 0.5}};
    // Value 0.9 lies in row 20 and the segment spans columns 20 to 80, so its middle is (50, 20).
    // The polyline below lies in row 180 with its middle at column 150.
    const ChartPointList segments = {{0.1, 0.9}, {0.4, 0.9}};
    const ChartPointList polyline = {{0.6, 0.1}, {0.9, 0.1}};
    // The null entry is skipped but keeps its place, so the polyline is the fourth series and
    // takes the padded line style.
    image = Render({&dots, &segments, nullptr, &polyline}, {}, {});
    EXPECT_TRUE(NearHas(image, 50, 100, 2, TRACE));
    // Radius 1 with a 2-pixel pen covers the centre pixel; nothing 4 pixels away.
    EXPECT_TRUE(IsColour(image, 50, 100, TRACE));
    EXPECT_FALSE(IsColour(image, 54, 100, TRACE));
    EXPECT_TRUE(NearHas(image, 50, 20, 1, GREY));
    EXPECT_TRUE(NearHas(image, 150, 180, 1, GREY));
    EXPECT_EQ(m_chart->GetNumPoints(), 2);   // the last series drawn
}

TEST_F(XYDataChartTest, StylesDrawWhatTheirCodesSay)
{
    const ChartPointList one = {{0.5, 0.5}};
    // Style 5 needs two points; style 0 draws one dot.
    EXPECT_EQ(Count(Render({&one}, {BLUE}, {5}), BLUE), 0);
    EXPECT_GT(Count(Render({&one}, {BLUE}, {0}), BLUE), 0);
    // Unknown codes and 15 draw nothing.
    const ChartPointList two = {{0.1, 0.5}, {0.9, 0.5}};
    for (int style : {15, 17, -1, 99})
        EXPECT_EQ(Count(Render({&two}, {BLUE}, {style}), BLUE), 0) << style;

    // Style 1 on five points: segments 0-1 and 2-3 only.
    const ChartPointList five = {{0.1, 0.9}, {0.9, 0.9}, {0.1, 0.5}, {0.9, 0.5}, {0.5, 0.1}};
    // In pixels the points are (20, 20), (180, 20), (20, 100), (180, 100) and (100, 180). Points
    // are used in pairs, so the fifth has no partner and leaves no mark; (140, 140) is the middle
    // of the line that would join it to the fourth.
    wxImage image = Render({&five}, {BLUE}, {1});
    EXPECT_TRUE(NearHas(image, 100, 20, 1, BLUE));
    EXPECT_TRUE(NearHas(image, 100, 100, 1, BLUE));
    EXPECT_FALSE(NearHas(image, 140, 140, 3, BLUE));   // no line from point 3 to 4
    EXPECT_FALSE(NearHas(image, 100, 180, 3, BLUE));

    // Style 14 fills under the points but the last: down to the bottom at x = 0.5.
    const ChartPointList area = {{0, 0.5}, {0.5, 1}, {1, 0.5}};
    // The edge rises from (0, 100) to (100, 0). At column 90 it is in row 10, so row 30 is filled;
    // at column 20 it is in row 80, so row 40 stays clear.
    image = Render({&area}, {BLUE}, {14});
    EXPECT_TRUE(IsColour(image, 50, 180, BLUE));
    EXPECT_TRUE(IsColour(image, 90, 30, BLUE));
    EXPECT_FALSE(IsColour(image, 150, 180, BLUE));
    EXPECT_FALSE(IsColour(image, 20, 40, BLUE));   // above the edge from (0, 0.5) to (0.5, 1)
    // Three points were given, but this style leaves out the last, and the count follows what is
    // drawn.
    EXPECT_EQ(m_chart->GetNumPoints(), 2);
}

TEST_F(XYDataChartTest, StackedSeriesAreShiftedAndColouredByValue)
{
    const ChartPointList flat = {{0, 0}, {0.5, 0}, {1, 0}};
    const ChartPointList high = {{0, 1}, {1, 1}};
    // Two series in a plot of 180 x 180: the first along y = 180, the second 10
    // pixels right and up. Value 0 is green, +1 red.
    wxImage image = Render({&flat, &flat}, {}, {16, 16});
    EXPECT_TRUE(NearHas(image, 5, 180, 1, GREEN));
    EXPECT_TRUE(NearHas(image, 175, 180, 1, GREEN));
    // The first series ends at column 180 and the second starts at column 10, so (186, 180) and
    // (5, 170) are clear only if each series keeps to its own shifted span.
    EXPECT_FALSE(NearHas(image, 186, 180, 1, GREEN));
    EXPECT_TRUE(NearHas(image, 186, 170, 1, GREEN));
    EXPECT_FALSE(NearHas(image, 5, 170, 1, GREEN));
    image = Render({&high}, {}, {16});
    EXPECT_TRUE(NearHas(image, 100, 0, 1, wxColour(255, 0, 0)));
}

TEST_F(XYDataChartTest, CursorValuesAndPositions)
{
    std::vector<float> twenty(20, 10.0f);
    // Twenty positions go in and 16 are kept; the return value is the number kept.
    EXPECT_EQ(m_chart->SetCursorValues(1, twenty, 200, {}, true, {}, BLUE), 16);
    EXPECT_EQ(m_chart->GetCursorEntries().size(), 16u);

    struct Case
    {
        std::vector<float> positions;
        int scale;
        std::vector<float> fractions;
    };
    // A fraction is the position divided by the scale, as in 50 / 200 = 0.25.
    const std::vector<Case> cases = {
        {{50.0f}, 200, {0.25f}},
        {{0.0f, 100.0f, 200.0f}, 200, {0.0f, 0.5f, 1.0f}},
        {{0.5f}, 0, {0.5f}},     // a scale of 0 counts as 1
        {{0.5f}, -7, {0.5f}},
        {{}, 10, {}},
    };
    for (const Case& c : cases)
    {
        m_chart->SetCursorValues(2, c.positions, c.scale, {"a"}, false, {0.3f}, BLUE);
        // Starts with a stale value to show that the call replaces the contents, down to an empty
        // vector when there are no cursors.
        std::vector<float> out = {9.0f};
        EXPECT_EQ(m_chart->GetCursorPositions(out), 0);
        ASSERT_EQ(out.size(), c.fractions.size());
        for (size_t k = 0; k < out.size(); ++k)
        {
            EXPECT_FLOAT_EQ(out[k], c.fractions[k]);
            EXPECT_FLOAT_EQ(m_chart->m_cursor_pos[k], c.fractions[k]);
            EXPECT_FLOAT_EQ(m_chart->GetCursorEntries()[k].m_fraction, c.fractions[k]);
            // Only one label height is given, so later cursors get 0.
            EXPECT_FLOAT_EQ(m_chart->GetCursorEntries()[k].m_label_height, k == 0 ? 0.3f : 0.0f);
        }
        EXPECT_EQ(m_chart->GetNumPoints(), std::max(c.scale, 1));
    }
    EXPECT_EQ(m_chart->GetCursorEntries()[0].m_label, "a");
}

TEST_F(XYDataChartTest, MouseDragsMovableCursorsOnly)
{
    m_chart->ApplySize(200, 100);
    // Running totals over the whole test: each expected count includes the moves of the earlier
    // steps.
    int moved = 0, dclicks = 0, vertical = 0;
    m_chart->Bind(wxEVT_CHART_CURSOR_MOVED, [&](wxCommandEvent& e) { ++moved; EXPECT_EQ(e.GetId(), 55); });
    m_chart->Bind(wxEVT_CHART_DOUBLE_CLICK, [&](wxCommandEvent&) { ++dclicks; });
    m_chart->Bind(wxEVT_CHART_VERTICAL_DRAG, [&](wxCommandEvent&) { ++vertical; });

    // Mode 1: cursor 1 at 0.25 (x = 50) dragged to x = 80, then past the left edge.
    m_chart->SetCursorValues(1, {50.0f, 150.0f}, 200, {}, true, {}, BLUE);
    // One pixel beside the cursor still counts as a hit. Hit cursors are numbered from 1, while
    // the arrays start at 0.
    Send(Mouse(wxEVT_LEFT_DOWN, 51, 10, true));
    EXPECT_EQ(m_chart->GetHitCursor(), 1);
    Send(Mouse(wxEVT_MOTION, 80, 10, true));
    // Column 80 of 200 is 0.4, and on the scale of 200 the entry's position becomes 80 again.
    EXPECT_FLOAT_EQ(m_chart->m_cursor_frac[0], 0.4f);
    EXPECT_FLOAT_EQ(m_chart->m_cursor_pos[0], 0.4f);
    EXPECT_FLOAT_EQ(m_chart->GetCursorEntries()[0].m_position, 80.0f);
    // A drag beyond the edge is held at fraction 0 and still reported as a move.
    Send(Mouse(wxEVT_MOTION, -20, 10, true));
    EXPECT_FLOAT_EQ(m_chart->m_cursor_frac[0], 0.0f);
    EXPECT_EQ(moved, 2);
    Send(Mouse(wxEVT_LEFT_UP, -20, 10, false));

    // An entry that is not movable is neither hit nor moved; its neighbour is.
    ChartCursorEntry fixed, loose;
    fixed.m_position = 50;
    loose.m_position = 150;
    loose.m_movable = true;
    m_chart->SetCursorEntries(1, {fixed, loose}, 201, BLUE);
    const float before = m_chart->m_cursor_frac[0];
    Send(Mouse(wxEVT_LEFT_DOWN, 50, 10, true));
    Send(Mouse(wxEVT_MOTION, 90, 10, true));
    EXPECT_FLOAT_EQ(m_chart->m_cursor_frac[0], before);
    EXPECT_EQ(moved, 2);
    Send(Mouse(wxEVT_LEFT_DOWN, 150, 10, true));
    Send(Mouse(wxEVT_MOTION, 160, 10, true));
    EXPECT_FLOAT_EQ(m_chart->m_cursor_frac[1], 0.8f);
    EXPECT_EQ(moved, 3);

    // Mode 2: rows; the position is the fraction too.
    m_chart->SetCursorValues(2, {25.0f}, 100, {}, true, {}, BLUE);
    // Rows are measured from the top here: row 25 of 100 hits the cursor at 0.25, and row 50 moves
    // it to 0.5.
    Send(Mouse(wxEVT_LEFT_DOWN, 10, 25, true));
    Send(Mouse(wxEVT_MOTION, 10, 50, true));
    EXPECT_FLOAT_EQ(m_chart->m_cursor_frac[0], 0.5f);
    EXPECT_FLOAT_EQ(m_chart->m_cursor_pos[0], 0.5f);

    // Mode 3: the drag measure, cursor 1's position untouched.
    m_chart->SetCursorValues(3, {25.0f}, 100, {}, true, {}, BLUE);
    const float pos = m_chart->m_cursor_pos[0];
    Send(Mouse(wxEVT_LEFT_DOWN, 10, 60, true));
    Send(Mouse(wxEVT_MOTION, 10, 40, true));
    // Dragging up from row 60 to row 40 gives (60 - 40) / 100 = 0.2, so upward is positive.
    EXPECT_FLOAT_EQ(m_chart->m_drag_fraction, 0.2f);
    EXPECT_FLOAT_EQ(m_chart->m_cursor_pos[0], pos);
    EXPECT_EQ(vertical, 1);

    // Double click works with cursors that cannot move.
    m_chart->SetCursorValues(1, {50.0f}, 200, {}, false, {}, BLUE);
    wxMouseEvent dclick = Mouse(wxEVT_LEFT_DCLICK, 50, 25, false);
    Send(dclick);
    EXPECT_FLOAT_EQ(m_chart->m_dclick_x, 0.25f);
    // Unlike the row cursors, the double click's y is counted from the bottom: 1 - 25 / 100 =
    // 0.75.
    EXPECT_FLOAT_EQ(m_chart->m_dclick_y, 0.75f);
    EXPECT_EQ(dclicks, 1);
}

}  // namespace XYDataChartTestFile
