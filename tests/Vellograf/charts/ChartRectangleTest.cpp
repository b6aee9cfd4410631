// The editable rectangle of the charts: which part lies under the pointer, how a
// drag moves it, and the events a drag sends. The rectangle (0.2, 0.2) .. (0.8, 0.8)
// on a 100 x 100 plot lies at pixels x 20 .. 80 and y 20 .. 80 (y downward), its
// corners in the order lower left, lower right, upper right, upper left; the
// expected grips are read off that picture by hand.
#include "ChartTestFixture.h"

#include "charts/ChartEvents.h"
#include "charts/ChartRectangle.h"
#include "charts/XYDataChart.h"

namespace ChartRectangleTestFile
{
namespace
{
const ChartPointList BOX = {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}};
// One bit per edge, bit n-1 for edge n. Edge n ends at corner n-1 and starts at the corner before
// it, so edge 1 runs from corner 3 to corner 0. A corner grip is the OR of the two edges that meet
// there: lower right is E2 | E3 = 6.
constexpr unsigned E1 = 1, E2 = 2, E3 = 4, E4 = 8;
} // namespace

TEST(ChartRectangle, GripsCornersEdgesAndBody)
{
    const struct
    {
        const char* what;
        // Given per case, so that degenerate shapes can stand beside BOX: no width, three corners,
        // a slanted side.
        ChartPointList corners;
        // Pointer in pixels with y downward, while the corners are fractions with y upward: pixel
        // row 80 of 100 is the fraction 0.2, the bottom edge.
        double x, y;
        unsigned edges;
        bool body;
    } cases[] = {
        {"left edge (edge 1, ends at corner 0)", BOX, 20, 50, E1, false},
        {"bottom edge (edge 2)", BOX, 50, 80, E2, false},
        {"right edge (edge 3)", BOX, 80, 50, E3, false},
        {"top edge (edge 4)", BOX, 50, 20, E4, false},
        {"lower left corner", BOX, 20, 80, E1 | E2, false},
        {"lower right corner", BOX, 80, 80, E2 | E3, false},
        {"upper right corner", BOX, 80, 20, E3 | E4, false},
        {"upper left corner", BOX, 20, 20, E4 | E1, false},
        {"near a corner both ways", BOX, 24, 76, E1 | E2, false},
        {"beyond the corner along the edge", BOX, 20, 84, E1 | E2, false},
        {"4 px inside the left edge", BOX, 24, 50, E1, false},
        {"5 px inside: the body", BOX, 25, 50, 0, true},
        {"5 px outside: nothing", BOX, 15, 50, 0, false},
        {"4 px outside the left edge", BOX, 16, 50, E1, false},
        {"middle", BOX, 50, 50, 0, true},
        {"far outside", BOX, 5, 5, 0, false},
        {"past the edge's end", BOX, 20, 90, 0, false},
        {"narrow box: the nearer edge", {{0.5, 0.2}, {0.52, 0.2}, {0.52, 0.8}, {0.5, 0.8}}, 52, 50, E3, false},
        {"no width: still its edges", {{0.5, 0.2}, {0.5, 0.2}, {0.5, 0.8}, {0.5, 0.8}}, 50, 50, E1, false},
        {"three corners: no rectangle", {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}}, 20, 50, 0, false},
        {"slanted: no rectangle", {{0.2, 0.2}, {0.8, 0.3}, {0.8, 0.8}, {0.2, 0.8}}, 20, 50, 0, false},
    };
    for (const auto& c : cases)
    {
        // The last argument is the reach in pixels and is exclusive: 4 px off an edge still grips
        // it, 5 px does not. The reach also extends past an edge's end, so (20, 84) takes both
        // edges of the lower left corner and (20, 90) takes none. When opposite edges are both in
        // reach, the nearer wins; with no width at all the tie goes to edge 1.
        const ChartRectangleGrip grip = GripChartRectangle(c.corners, c.x, c.y, 100, 100, 5);
        EXPECT_EQ(grip.edges, c.edges) << c.what;
        // Edges go before the body: a point inside the box but within reach of an edge, such as x
        // = 24, must not report the body as well.
        EXPECT_EQ(grip.body, c.body) << c.what;
    }
}

TEST(ChartRectangle, DragMovesTheGrippedPart)
{
    const struct
    {
        const char* what;
        ChartRectangleGrip grip;
        // An edge or corner grip uses fx, fy, the pointer as a fraction of the plot; a body grip
        // uses dx, dy, the shift. A single edge takes just one coordinate: the left edge goes to x
        // = 0.3 and ignores fy = 0.5.
        double fx, fy, dx, dy;
        // Corners keep their places in the list even when the top edge is dragged below the bottom
        // one. An edge is clamped to the plot, 1.4 becoming 1.0. A body keeps its size, so its
        // shift of 0.5 is cut to 0.2, where 0.8 reaches 1.0.
        ChartPointList expected;
    } cases[] = {
        {"left edge", {E1, false}, 0.3, 0.5, 0, 0, {{0.3, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.3, 0.8}}},
        {"bottom edge", {E2, false}, 0.5, 0.1, 0, 0, {{0.2, 0.1}, {0.8, 0.1}, {0.8, 0.8}, {0.2, 0.8}}},
        {"right edge past the plot", {E3, false}, 1.4, 0.5, 0, 0, {{0.2, 0.2}, {1.0, 0.2}, {1.0, 0.8}, {0.2, 0.8}}},
        {"top edge below the bottom", {E4, false}, 0.5, 0.1, 0, 0, {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.1}, {0.2, 0.1}}},
        {"upper right corner", {E3 | E4, false}, 0.9, 0.95, 0, 0, {{0.2, 0.2}, {0.9, 0.2}, {0.9, 0.95}, {0.2, 0.95}}},
        {"body", {0, true}, 0, 0, 0.125, -0.125, {{0.325, 0.075}, {0.925, 0.075}, {0.925, 0.675}, {0.325, 0.675}}},
        {"body stops at the plot's edge", {0, true}, 0, 0, 0.5, 0.5, {{0.4, 0.4}, {1.0, 0.4}, {1.0, 1.0}, {0.4, 1.0}}},
    };
    for (const auto& c : cases)
    {
        // A fresh copy for each case, because the drag changes the list in place.
        ChartPointList box = BOX;
        EXPECT_TRUE(DragChartRectangle(box, c.grip, c.fx, c.fy, c.dx, c.dy)) << c.what;
        ASSERT_EQ(box.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(box[i].x, c.expected[i].x, 1e-12) << c.what << " corner " << i;
            EXPECT_NEAR(box[i].y, c.expected[i].y, 1e-12) << c.what << " corner " << i;
        }
    }
    ChartPointList box = BOX;
    // The result tells whether anything changed: an empty grip ignores even a nonzero shift, and
    // an edge already at 0.2 does not count as moved.
    EXPECT_FALSE(DragChartRectangle(box, {}, 0.5, 0.5, 0.1, 0.1));
    EXPECT_FALSE(DragChartRectangle(box, {E1, false}, 0.2, 0.5, 0, 0)); // to where it is
}

class ChartRectangleEventsTest : public CChartTestBase
{
protected:
    CXYDataChart* MakeChart()
    {
        auto* chart = new CXYDataChart(m_frame, 4321);
        // With 100 pixels each way, a pixel is a hundredth of the plot, so expected fractions can
        // be read straight from the mouse positions.
        chart->ApplySize(100, 100);
        chart->Bind(wxEVT_CHART_CURSOR_MOVED, [this](wxCommandEvent& e) {
            ++m_moved;
            EXPECT_EQ(e.GetId(), 4321);
        });
        chart->Bind(wxEVT_CHART_GRAPH_EDITED, [this](wxCommandEvent& e) {
            ++m_edited;
            EXPECT_EQ(e.GetId(), 4321);
        });
        return chart;
    }
    // Runs the pending events right after the mouse handler, so that notices the chart has queued
    // are counted before the next check.
    static void Send(CkymBaseChart& chart, wxMouseEvent event)
    {
        chart.HandleMouse(event);
        wxTheApp->ProcessPendingEvents();
    }
    // Counted over every chart a test makes, so a test that loops over cases has to zero both
    // counters for each new chart.
    int m_moved = 0;
    int m_edited = 0;
};

TEST_F(ChartRectangleEventsTest, ADragSendsMovesWhileHeldAndOneEditAtTheRelease)
{
    const struct
    {
        const char* what;
        int x0, y0, x1, y1;
        // The number of the edge, from 1, when a single edge is dragged; 0 for a corner or the
        // body, which GetMovedEdges then tells apart. A body drag reports all four edges there,
        // unlike the grip, which has no edge bits for a body.
        int selected;
        unsigned edges;
        // A gripped edge lands on the pointer and does not keep the offset of the press: pressed
        // at x = 21 and released at 30, the left edge stands at 0.3, not 0.29. The body moves by
        // the pointer's travel, 10 pixels right and 10 up, giving +0.1 on both axes.
        ChartPointList expected;
    } cases[] = {
        {"left edge", 21, 50, 30, 60, 1, E1, {{0.3, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.3, 0.8}}},
        {"bottom edge", 50, 79, 40, 90, 2, E2, {{0.2, 0.1}, {0.8, 0.1}, {0.8, 0.8}, {0.2, 0.8}}},
        {"lower right corner", 80, 80, 90, 70, 0, E2 | E3, {{0.2, 0.3}, {0.9, 0.3}, {0.9, 0.8}, {0.2, 0.8}}},
        {"body", 50, 50, 60, 40, 0, E1 | E2 | E3 | E4, {{0.3, 0.3}, {0.9, 0.3}, {0.9, 0.9}, {0.3, 0.9}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CXYDataChart* chart = MakeChart();
        m_moved = m_edited = 0;
        chart->SetBarData(BOX, *wxRED);
        EXPECT_EQ(chart->GetCursorMode(), 4);
        Send(*chart, Mouse(wxEVT_LEFT_DOWN, c.x0, c.y0, true));
        EXPECT_EQ(m_moved, 0);
        // Halfway, then the end: two moves, no edit before the release.
        Send(*chart, Mouse(wxEVT_MOTION, (c.x0 + c.x1) / 2, (c.y0 + c.y1) / 2, true));
        // The halfway point differs from both ends (x = 25 between 21 and 30), so each of the two
        // motions changes the rectangle and earns its own notice.
        Send(*chart, Mouse(wxEVT_MOTION, c.x1, c.y1, true));
        EXPECT_EQ(m_moved, 2);
        EXPECT_EQ(m_edited, 0);
        // Released where the last motion ended, so the release adds an edit but no further move.
        Send(*chart, Mouse(wxEVT_LEFT_UP, c.x1, c.y1, false));
        EXPECT_EQ(m_edited, 1);
        EXPECT_EQ(chart->GetSelectedPoint(), c.selected);
        EXPECT_EQ(chart->GetMovedEdges(), c.edges);
        const ChartPointList& p = chart->GetPolygon();
        // Stops here on a wrong count, before the loop indexes four corners.
        ASSERT_EQ(p.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(p[i].x, c.expected[i].x, 1e-12) << i;
            EXPECT_NEAR(p[i].y, c.expected[i].y, 1e-12) << i;
        }
        // A second release sends nothing more.
        Send(*chart, Mouse(wxEVT_LEFT_UP, c.x1, c.y1, false));
        EXPECT_EQ(m_edited, 1);
    }
}

TEST_F(ChartRectangleEventsTest, TheReleaseTakesTheRectangleWhereTheButtonWasLetGo)
{
    // The toolkit merged the last motions into the release at x = 30.
    CXYDataChart* chart = MakeChart();
    chart->SetBarData(BOX, *wxRED);
    Send(*chart, Mouse(wxEVT_LEFT_DOWN, 21, 50, true));
    Send(*chart, Mouse(wxEVT_MOTION, 25, 50, true));
    Send(*chart, Mouse(wxEVT_LEFT_UP, 30, 50, false));
    // One move for the motion to 25 and one for the release itself, which still had 5 pixels to
    // go.
    EXPECT_EQ(m_moved, 2);
    EXPECT_EQ(m_edited, 1);
    // Would be 0.25 if the release position were ignored. Corner 3 is checked too, being the left
    // edge's other end.
    EXPECT_DOUBLE_EQ(chart->GetPolygon()[0].x, 0.3);
    EXPECT_DOUBLE_EQ(chart->GetPolygon()[3].x, 0.3);
    EXPECT_EQ(chart->GetSelectedPoint(), 1);
}

TEST_F(ChartRectangleEventsTest, APressBesideTheRectangleOrAClickWithoutMoveEditsNothing)
{
    CXYDataChart* chart = MakeChart();
    chart->SetBarData(BOX, *wxRED);
    // Pressed outside, dragged across the left edge and into the body.
    Send(*chart, Mouse(wxEVT_LEFT_DOWN, 5, 50, true));
    // The grip is decided at the press, 15 pixels from the left edge, so crossing that edge later
    // with the button held picks nothing up.
    Send(*chart, Mouse(wxEVT_MOTION, 20, 50, true));
    Send(*chart, Mouse(wxEVT_MOTION, 50, 50, true));
    Send(*chart, Mouse(wxEVT_LEFT_UP, 50, 50, false));
    // Pressed on an edge and released in place.
    Send(*chart, Mouse(wxEVT_LEFT_DOWN, 20, 50, true));
    // The edge was gripped this time, but without a change of the rectangle the release has no
    // edit to report.
    Send(*chart, Mouse(wxEVT_LEFT_UP, 20, 50, false));
    EXPECT_EQ(m_moved, 0);
    EXPECT_EQ(m_edited, 0);
    EXPECT_EQ(chart->GetPolygon().size(), 4u);
    EXPECT_DOUBLE_EQ(chart->GetPolygon()[0].x, 0.2);
}

TEST_F(ChartRectangleEventsTest, APolygonCursorKeepsItsEdgeDragsAndSendsNoEdit)
{
    // The polygon of SetPolygonCursor (the ECG limit box) drags edges as before and
    // sends no edit event.
    CXYDataChart* chart = MakeChart();
    chart->SetPolygonCursor(BOX, *wxBLUE);
    Send(*chart, Mouse(wxEVT_LEFT_DOWN, 21, 50, true));
    Send(*chart, Mouse(wxEVT_MOTION, 30, 50, true));
    Send(*chart, Mouse(wxEVT_LEFT_UP, 30, 50, false));
    // The same press and end point as the left edge case of SetBarData, in a single motion: the
    // move is still told, the edit is not.
    EXPECT_EQ(m_moved, 1);
    EXPECT_EQ(m_edited, 0);
    EXPECT_DOUBLE_EQ(chart->GetPolygon()[0].x, 0.3);
    // Corner 1 belongs to the right edge and has to stay, which shows that the edge was dragged
    // and not the whole box.
    EXPECT_DOUBLE_EQ(chart->GetPolygon()[1].x, 0.8);
}
} // namespace ChartRectangleTestFile
