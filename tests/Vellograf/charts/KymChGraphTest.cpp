/*
 * Renders charts to bitmaps and reads pixels back to check where traces, cursors and backgrounds
 * land, and feeds mouse events straight into a chart to check the state they change. Each test
 * builds channels from constant or simple samples, sets the shared display state, binds the
 * channels to a chart and then renders, since the picture depends on all of these. With a range of
 * 0 to 1, a value v is expected at row height * (1 - v), so 0.25 lies at row 75 of 100. Cursor
 * positions, sweeps and the online window belong to the display state rather than to the chart, so
 * tests set and read them there.
 */
#include "ChartTestFixture.h"

#include "charts/ChartEvents.h"
#include "charts/KymChGraph.h"
#include "charts/KymMultiChart.h"
#include "charts/KymScopeMultiChart.h"
#include "shared/MainWinChView.h"

#include <deque>

namespace KymChGraphTestFile
{

namespace
{
// Trace colour expected of a channel made without settings of its own.
const wxColour RED(255, 0, 0);
// Colour expected of the earlier sweeps in the scope chart, where the current sweep is looked for
// in RED.
const wxColour GREY(175, 175, 175);

}   // namespace

class KymChGraphTest : public CChartTestBase
{
};

TEST_F(KymChGraphTest, RendersAKnownSignalOffscreen)
{
    // First half at 0.25, second half at 0.75 of the range, 4000 samples in 200
    // pixels (decimated), no cursors.
    std::vector<float> samples(4000, 0.25f);
    std::fill(samples.begin() + 2000, samples.end(), 0.75f);
    auto channel = MakeChannel(samples);
    DisplayState().m_cursor_mode = 0;
    // Created as a child of m_frame: wxWidgets parents delete their child windows, so the test
    // does not delete it.
    auto* graph = new CkymChGraph(m_frame, wxID_ANY);
    graph->SetSharedOption(true);   // no title text over the trace
    graph->SetDisplayChannels(channel.get(), nullptr);
    const wxImage image = graph->RenderBitmap(200, 100).ConvertToImage();
    ASSERT_TRUE(image.IsOk());
    // Each column covers 20 samples, so columns below 100 hold only samples before 2000. The level
    // is checked one row either side of 75, and the rows above must be free of the trace.
    for (int x : {5, 40, 90})
    {
        EXPECT_TRUE(ColumnHas(image, x, 74, 76, RED)) << x;
        EXPECT_FALSE(ColumnHas(image, x, 0, 70, RED)) << x;
        EXPECT_TRUE(IsColour(image, x, 30, *wxWHITE)) << x;
    }
    for (int x : {110, 160, 195})
    {
        EXPECT_TRUE(ColumnHas(image, x, 24, 26, RED)) << x;
        EXPECT_FALSE(ColumnHas(image, x, 30, 99, RED)) << x;
        EXPECT_TRUE(IsColour(image, x, 80, *wxWHITE)) << x;
    }
    // The step joins both levels at the middle column.
    EXPECT_TRUE(ColumnHas(image, 100, 30, 70, RED) || ColumnHas(image, 99, 30, 70, RED));
}

TEST_F(KymChGraphTest, SharedCursorsAndMediaLineAreDrawnOverTheCachedTrace)
{
    // With 101 samples, index 25 is exactly a quarter of the way from first to last, column 50 of
    // 200, and index 75 is column 150. The trace runs at row 50, clear of the rows 5 to 20 where
    // the cursors are looked for.
    auto channel = MakeChannel(std::vector<float>(101, 0.5f));
    DisplayState().SetCursorIndices(25, 75, false);
    CkymBaseChart::ShowMediaLine(true);
    auto* graph = new CkymChGraph(m_frame, wxID_ANY);
    graph->SetSharedOption(true);   // no title text over the trace
    graph->ApplySize(200, 100);
    graph->SetDisplayChannels(channel.get(), nullptr);
    const wxColour blue(0, 0, 255);
    const wxColour green(0, 255, 0);
    wxImage image = graph->GetBitmap().ConvertToImage();
    EXPECT_TRUE(ColumnHas(image, 50, 5, 20, blue));
    EXPECT_TRUE(ColumnHas(image, 150, 5, 20, blue));
    EXPECT_TRUE(IsColour(image, 100, 10, green));   // media position 0.5
    EXPECT_EQ(graph->GetTraceBitmapBuilds(), 1);

    // Moving the cursors repaints from the cache; a size change rebuilds once.
    DisplayState().SetCursorIndices(10, 75, false);
    image = graph->GetBitmap().ConvertToImage();
    EXPECT_TRUE(ColumnHas(image, 20, 5, 20, blue));
    EXPECT_FALSE(ColumnHas(image, 50, 5, 20, blue));
    EXPECT_EQ(graph->GetTraceBitmapBuilds(), 1);
    EXPECT_EQ(graph->GetBackgroundBitmapBuilds(), 1);
    graph->ApplySize(300, 100);
    // The second call has to reuse what the first one built: the counters go from 1 to 2, not to
    // 3.
    graph->GetBitmap();
    graph->GetBitmap();
    EXPECT_EQ(graph->GetTraceBitmapBuilds(), 2);
    EXPECT_EQ(graph->GetBackgroundBitmapBuilds(), 2);
}

// The chart keeps its pictures from one frame to the next: a new frame shows
// nothing of the trace before it, and its corner is the background. (A colour
// picked in the preferences is opaque.)
TEST_F(KymChGraphTest, AFrameShowsNothingOfTheFrameBefore)
{
    constexpr int WIDTH = 120, HEIGHT = 80;
    const wxColour backgrounds[] = {*wxWHITE, wxColour(20, 40, 60)};
    for (const wxColour& background : backgrounds)
    {
        CkymBaseChart::SharedSettings().m_graph_background = background;
        auto channel = MakeChannel(Sawtooth(5000, 50));
        DisplayState().m_cursor_mode = 0;
        auto* graph = new CkymChGraph(m_frame, wxID_ANY);
        graph->SetSharedOption(true);   // no title text over the trace
        graph->SetDisplayChannels(channel.get(), nullptr);
        const std::string what = "background " + background.GetAsString(wxC2S_CSS_SYNTAX).utf8_string();
        // Proves that the first frame really holds a trace; without this, finding no red
        // afterwards would mean nothing.
        ASSERT_GT(CountColour(graph->RenderBitmap(WIDTH, HEIGHT).ConvertToImage(), RED), WIDTH) << what;
        graph->SetDisplayChannels(nullptr, nullptr);
        graph->Redraw();
        // Rendered at the same size as the first frame, so a size change cannot be what clears the
        // old trace.
        const wxImage after = graph->RenderBitmap(WIDTH, HEIGHT).ConvertToImage();
        EXPECT_EQ(CountColour(after, RED), 0) << what;
        EXPECT_TRUE(IsColour(after, 0, 0, background)) << what;
        EXPECT_TRUE(IsColour(after, WIDTH - 1, HEIGHT - 1, background)) << what;
        graph->Destroy();
    }
}

TEST_F(KymChGraphTest, OnlineTraceReadsTheRingWindow)
{
    // Ring of 1000: the window starts at 900 and wraps; the wrapped part is high.
    CDisplayRing ring(1000, 0.25f);
    // The window covers ring positions 900 to 999 and then 0 to 99. At one point per column,
    // columns 0 to 99 show 0.25 (row 75) and columns 100 to 199 show 0.75 (row 25).
    std::fill(ring.begin(), ring.begin() + 100, 0.75f);
    // The channel's own samples are 0, which belongs at the bottom edge, so red at rows 75 and 25
    // can only come from the ring.
    auto channel = MakeChannel(std::vector<float>(200, 0.0f));
    channel->AttachOnlineBuffer(&ring, 1000, 1000, nullptr);
    CDisplayState& state = DisplayState();
    state.m_buffer_start_index = 900;
    state.m_num_online_points = 200;
    auto* graph = new CkymChGraph(m_frame, wxID_ANY);
    graph->SetSharedOption(true);   // no title text over the trace
    graph->SetDisplayChannels(channel.get(), nullptr);
    graph->SetCursorMode(0, 1, 5, true);
    const wxImage image = graph->RenderBitmap(200, 100).ConvertToImage();
    EXPECT_TRUE(ColumnHas(image, 40, 74, 76, RED));
    EXPECT_TRUE(ColumnHas(image, 160, 24, 26, RED));
    EXPECT_FALSE(ColumnHas(image, 160, 70, 80, RED));
    // The channel holds the address of a local ring, so it is detached before the ring goes out of
    // scope.
    channel->AttachOnlineBuffer(nullptr, 0, 0, nullptr);
}

TEST_F(KymChGraphTest, MouseMovesSharedCursorsPansAndShiftsTheRange)
{
    auto channel = MakeChannel(std::vector<float>(1000, 0.5f));
    DisplayState().SetCursorIndices(100, 500, false);
    auto* graph = new CkymChGraph(m_frame, 77);
    graph->ApplySize(500, 100);
    graph->SetDisplayChannels(channel.get(), nullptr);
    graph->GetBitmap();   // fractions follow the shared pair when drawn
    int moved = 0, vertical = 0;
    graph->Bind(wxEVT_CHART_CURSOR_MOVED, [&](wxCommandEvent& e) { ++moved; EXPECT_EQ(e.GetId(), 77); });
    graph->Bind(wxEVT_CHART_VERTICAL_DRAG, [&](wxCommandEvent&) { ++vertical; });
    // Pending events are processed after each mouse event, so that notifications the chart has
    // queued reach the counters before the next check.
    auto send = [&](wxMouseEvent e) { graph->HandleMouse(e); wxTheApp->ProcessPendingEvents(); };

    // Drag cursor 1 (x = 50) past cursor 2: the pair swaps and the drag follows.
    send(Mouse(wxEVT_LEFT_DOWN, 51, 10, true));
    // Column 300 of 500 is index 600 of 1000, beyond cursor 2 at 500. The pair stays in ascending
    // order as 500 and 600, and the held cursor is now number 2.
    send(Mouse(wxEVT_MOTION, 300, 10, true));
    EXPECT_EQ(DisplayState().m_cursor1, 500);
    EXPECT_EQ(DisplayState().m_cursor2, 600);
    EXPECT_EQ(graph->GetHitCursor(), 2);
    EXPECT_TRUE(DisplayState().m_cursor_dragging);
    EXPECT_EQ(moved, 1);
    send(Mouse(wxEVT_LEFT_UP, 300, 10, false));
    EXPECT_FALSE(DisplayState().m_cursor_dragging);

    // Ctrl-drag 10 pixels right on 500 pixels showing 1000 points: 20 points.
    DisplayState().m_pending_scroll = 0.0;
    send(Mouse(wxEVT_LEFT_DOWN, 400, 10, true, true));
    send(Mouse(wxEVT_MOTION, 410, 10, true, true));
    EXPECT_DOUBLE_EQ(DisplayState().m_pending_scroll, 20.0);
    send(Mouse(wxEVT_LEFT_UP, 410, 10, false));

    // A vertical drag away from the cursors shifts the range by half its span per
    // chart height.
    send(Mouse(wxEVT_LEFT_DOWN, 400, 0, true));
    // Column 400 is index 800, well away from the cursors at 500 and 600. Dragging down the full
    // height of 100 moves the range 0..1 up by 0.5 to 0.5..1.5, so the trace moves down with the
    // mouse.
    send(Mouse(wxEVT_MOTION, 400, 100, true));
    EXPECT_NEAR(channel->GetYMax(), 1.5, 1e-6);
    EXPECT_NEAR(channel->GetYMin(), 0.5, 1e-6);
    EXPECT_EQ(vertical, 1);
}

TEST_F(KymChGraphTest, MultiChartDrawsEveryViewChannel)
{
    // MakeChannel is given the address of these settings, so they are declared before the channels
    // and outlive them.
    CChannelUnitsSettings other;
    other.SetTop(1.0);
    other.SetBottom(0.0);
    other.SetColour(wxColour(0, 0, 200));
    auto a = MakeChannel(std::vector<float>(100, 0.25f));
    auto b = MakeChannel(std::vector<float>(100, 0.75f), &other);
    auto* chart = new CKymMultiChart(m_frame, wxID_ANY);
    // The null entry is passed over, and the last real channel is returned and becomes the display
    // channel.
    EXPECT_EQ(chart->SetViewChannels({a.get(), nullptr, b.get()}), b.get());
    EXPECT_EQ(chart->GetDisplayChannel(), b.get());
    chart->SetCursorMode(0, 1, 1, false);
    const wxImage image = chart->RenderBitmap(200, 100).ConvertToImage();
    EXPECT_TRUE(ColumnHas(image, 100, 74, 76, RED));
    EXPECT_TRUE(ColumnHas(image, 100, 24, 26, wxColour(0, 0, 200)));
    CMainWinChView view;
    view.m_chart_channels.resize(2);
    view.m_chart_channels[0].m_display_channel = a.get();
    EXPECT_EQ(chart->SetView(&view), a.get());
    // The second entry was given no channel but still counts in the list, while SetView returned
    // the last real one, a.
    EXPECT_EQ(chart->GetViewChannels().size(), 2u);
    EXPECT_EQ(chart->SetView(nullptr), nullptr);
    EXPECT_TRUE(chart->GetViewChannels().empty());
    EXPECT_EQ(chart->GetDisplayChannel(), nullptr);
}

TEST_F(KymChGraphTest, ScopeChartDrawsEarlierSweepsAndAverage)
{
    // Sweeps of 100 points: current 0.8, then 0.5, 0.2, 0.1.
    std::vector<float> samples;
    // Sweeps lie end to end with the current one first. On 100 rows they belong at rows 20, 50, 80
    // and 90.
    for (float v : {0.8f, 0.5f, 0.2f, 0.1f})
        samples.insert(samples.end(), 100, v);
    auto channel = MakeChannel(samples);
    DisplayState().m_num_data_points = 100;
    // An end is the index just past a sweep: 100 closes samples 0 to 99.
    for (int end : {100, 200, 300, 400})
        DisplayState().AddSweepEnd(end);
    struct Case { int sweeps; bool second, third, fourth; };
    for (const Case& c : {Case{4, true, true, true}, Case{2, true, false, false}})
    {
        // The count includes the current sweep, so 2 leaves just the 0.5 sweep in grey beside it.
        DisplayState().m_num_sweeps = c.sweeps;
        auto* chart = new CKymScopeMultiChart(m_frame, wxID_ANY);
        chart->SetDisplayChannel(channel.get());
        chart->SetCursorMode(0, 1, 1, false);
        const wxImage image = chart->RenderBitmap(200, 100).ConvertToImage();
        EXPECT_TRUE(ColumnHas(image, 100, 19, 21, RED));
        // Comparing with the flag checks absence as well as presence: a sweep beyond the count
        // must leave no grey at its row.
        EXPECT_EQ(ColumnHas(image, 100, 49, 51, GREY), c.second) << c.sweeps;
        EXPECT_EQ(ColumnHas(image, 100, 79, 81, GREY), c.third) << c.sweeps;
        EXPECT_EQ(ColumnHas(image, 100, 89, 91, GREY), c.fourth) << c.sweeps;
        chart->Destroy();
    }
}

}  // namespace KymChGraphTestFile
