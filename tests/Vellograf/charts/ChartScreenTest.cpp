// What a chart in a shown window puts on the screen, read back from the X server
// by ImageMagick's `import` (not through the toolkit): pixel for pixel the chart's
// offscreen picture, and a live trace whose every pixel column spans the extremes
// of its samples, computed here from the samples alone.
#include "ChartTestFixture.h"
#include "ColumnLevels.h"
#include "support/ScreenShot.h"

#include "charts/KymChGraph.h"

#include <wx/frame.h>

#include <deque>
#include <functional>

namespace ChartScreenTestFile
{

namespace
{
const wxColour RED(255, 0, 0);
const wxColour BLUE(0, 0, 255);

class ChartScreenTest : public CChartTestBase
{
protected:
    void SetUp() override
    {
        CChartTestBase::SetUp();
        CkymBaseChart::SharedSettings().m_graph_line_width = 1;
        // Away from the corner where other tests' windows appear; nothing else on top.
        m_shown = new wxFrame(nullptr, wxID_ANY, "chart on screen", wxPoint(780, 600), wxSize(440, 260),
                              wxBORDER_NONE | wxFRAME_NO_TASKBAR);
        m_shown->Show();
    }
    void TearDown() override
    {
        m_shown->Destroy();
        CChartTestBase::TearDown();
    }

    // A chart of the given size in the shown window.
    CkymChGraph* MakeChart(int width, int height)
    {
        auto* chart = new CkymChGraph(m_shown, wxID_ANY, wxPoint(10, 10), wxSize(width, height));
        chart->ApplySize(width, height);
        return chart;
    }

    // Repaints the chart and waits (up to a minute on a loaded machine) until the
    // screen shows `expected` where the chart is; returns the last screen read.
    wxImage PaintAndRead(CkymChGraph* chart, const std::function<bool(const wxImage&)>& expected)
    {
        const int before = chart->GetPaintCount();
        chart->Refresh();
        chart->Update();
        return WaitForScreen([chart]() { return wxRect(chart->GetScreenPosition(), chart->GetSize()); },
                             [chart, before]() { return chart->GetPaintCount() > before; }, expected);
    }

    wxFrame* m_shown = nullptr;
};
}   // namespace

// The screen shows exactly the picture the chart draws offscreen (copy, export),
// live and offline, with and without every decoration, and the paint went the
// shared-image road where the back end offers one.
TEST_F(ChartScreenTest, ScreenShowsTheOffscreenPictureExactly)
{
    struct Case
    {
        const char* name;
        bool live;
        int samples;   // in the display (the chart is 400 wide)
        bool title;
        bool overlay;
    };
    const Case cases[] = {
        {"live, decimated, title over the trace", true, 20000, true, false},
        {"live, decimated, with an overlay", true, 20000, false, true},
        {"live, fewer samples than pixels", true, 300, false, false},
        {"offline, cursors and media line", false, 20000, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CkymBaseChart::ShowMediaLine(false);
        std::vector<float> samples(static_cast<size_t>(c.samples));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float>(0.5 + 0.4 * std::sin(i * 0.01) + ((i * 7919) % 101) * 0.0008);
        auto channel = MakeChannel(samples);
        CChannelUnitsSettings overlaySettings;
        overlaySettings.SetTop(1.0);
        overlaySettings.SetBottom(0.0);
        overlaySettings.SetColour(wxColour(0, 140, 0));
        auto overlay = MakeChannel(std::vector<float>(samples.size(), 0.3f), &overlaySettings);
        // The live window: the whole ring, starting a third of the way in (it wraps).
        CDisplayRing ring(samples.size());
        CDisplayRing overlayRing(samples.size(), 0.3f);
        const int start = c.samples / 3;
        for (int i = 0; i < c.samples; ++i)
            ring[static_cast<size_t>((start + i) % c.samples)] = samples[static_cast<size_t>(i)];
        channel->AttachOnlineBuffer(&ring, c.samples, c.samples, nullptr);
        overlay->AttachOnlineBuffer(&overlayRing, c.samples, c.samples, nullptr);
        CDisplayState& state = DisplayState();
        state.m_buffer_start_index = start;
        state.m_num_online_points = c.samples;
        state.m_num_data_points = c.samples;
        if (!c.live)
        {
            state.m_cursor_mode = 2;
            state.SetCursorIndices(c.samples / 4, c.samples / 2, false);
            CkymBaseChart::ShowMediaLine(true);
            state.m_media_marker_position = 0.7;
        }

        CkymChGraph* chart = MakeChart(400, 120);
        chart->SetSharedOption(!c.title);
        chart->SetDisplayChannels(channel.get(), c.overlay ? overlay.get() : nullptr);
        chart->SetCursorMode(c.live ? 0 : 2, 1, 1, c.live);
        const wxImage picture = chart->RenderBitmap(400, 120).ConvertToImage();
        const int sharedBefore = chart->GetSharedImagePaintCount();
        const wxImage screen = PaintAndRead(chart, [&](const wxImage& s) { return DifferingPixels(s, picture) == 0; });
        EXPECT_EQ(DifferingPixels(screen, picture), 0);
        EXPECT_GT(chart->GetSharedImagePaintCount(), sharedBefore);
        // The picture holds what the case draws.
        int traced = 0;
        for (int x = 0; x < 400; ++x)
            traced += ColumnHas(picture, x, 0, 119, RED);
        EXPECT_GT(traced, 390);
        if (!c.live)
            EXPECT_TRUE(ColumnHas(picture, 100, 0, 119, BLUE));

        chart->Destroy();
        channel->AttachOnlineBuffer(nullptr, 0, 0, nullptr);
        overlay->AttachOnlineBuffer(nullptr, 0, 0, nullptr);
    }
}

// A live window of 4000 samples over 200 pixel columns (20 a column), read from a
// ring where it wraps: every column on the screen spans its samples' extremes.
TEST_F(ChartScreenTest, LiveColumnsSpanTheirSamplesExtremes)
{
    constexpr int WIDTH = 200, HEIGHT = 100, PER_COLUMN = 20, N = WIDTH * PER_COLUMN;
    const CColumnLevels levels = CColumnLevels::Make(WIDTH, PER_COLUMN, HEIGHT, [](int c) {
        const int low = (c * 37) % 60 + 5;
        return std::make_pair(low, low + (c * 13) % 30);
    });
    const std::vector<float> samples = levels.Samples();
    auto channel = MakeChannel(samples);
    // A ring one and a half windows long, the window wrapping at its end.
    const int ringLength = N + N / 2;
    const int start = N;
    CDisplayRing ring(static_cast<size_t>(ringLength), 0.0f);
    for (int i = 0; i < N; ++i)
        ring[static_cast<size_t>((start + i) % ringLength)] = samples[static_cast<size_t>(i)];
    channel->AttachOnlineBuffer(&ring, N, ringLength, nullptr);
    CDisplayState& state = DisplayState();
    state.m_buffer_start_index = start;
    state.m_num_online_points = N;
    state.m_num_data_points = N;

    CkymChGraph* chart = MakeChart(WIDTH, HEIGHT);
    chart->SetSharedOption(true);   // no title over the trace
    chart->SetDisplayChannels(channel.get(), nullptr);
    chart->SetCursorMode(0, 1, 1, true);
    const wxImage screen =
        PaintAndRead(chart, [&](const wxImage& s) { return levels.Mismatch(s, RED).empty(); });
    EXPECT_EQ(levels.Mismatch(screen, RED), "");
    chart->Destroy();
    channel->AttachOnlineBuffer(nullptr, 0, 0, nullptr);
}

}  // namespace ChartScreenTestFile
