// The stacked channel charts: heights by size factor and after a sash drag,
// view changes that keep the created slots, hit tests for dropped marks, and
// the recorded signal of the simulated recorder in the offscreen picture.
#include "mainwin/MainChartPanel.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymChGraph.h"
#include "shared/MainWinChView.h"
#include "../document/RecordedDocumentFixture.h"
#include "support/ScreenShot.h"

#include <wx/frame.h>
#include <wx/image.h>

#include <cmath>
#include <deque>
#include <set>
#include <memory>
#include <vector>

namespace MainChartPanelTestFile
{

namespace
{
using namespace recording_oracle;

class MainChartPanelTest : public CRecordedDocumentFixture
{
protected:
    void SetUp() override
    {
        CRecordedDocumentFixture::SetUp();
        ResetDisplayState();
        CkymBaseChart::ResetSharedState();
        m_frame = new wxFrame(nullptr, wxID_ANY, "charts", wxDefaultPosition, wxSize(800, 700));
        m_panel = new CMainChartPanel(0, m_frame, CMainChartPanel::MAIN_PANEL_ID, wxPoint(0, 0), wxSize(400, 300),
                                      wxTAB_TRAVERSAL, m_doc.get());
    }
    void TearDown() override
    {
        m_frame->Destroy();
        m_frame = nullptr;
        // The frame goes at the next idle time: before the document and its display
        // channels do, or the next test's event loop paints charts of freed channels.
        wxTheApp->ProcessIdle();
        CkymBaseChart::ResetSharedState();
        CRecordedDocumentFixture::TearDown();
    }

    // The current view shows charts with these size factors (no channels).
    void ShowFactors(const std::vector<float>& factors, int panelHeight)
    {
        auto& list = m_doc->GetCurrentView().m_chart_channels;
        list.clear();
        for (float f : factors)
        {
            Dspl_Channel_info entry;
            entry.m_size_factor = f;
            list.push_back(entry);
        }
        m_panel->SetSize(0, 0, 400, panelHeight);
        m_panel->ChangeView();
    }

    std::vector<int> Heights() const
    {
        std::vector<int> heights;
        for (int i = 0; i < m_panel->GetBoundCount(); ++i)
            heights.push_back(m_panel->GetSashWindow(i)->GetSize().GetHeight());
        return heights;
    }

    std::vector<float> Factors()
    {
        std::vector<float> factors;
        for (const auto& entry : m_doc->GetCurrentView().m_chart_channels)
            factors.push_back(entry.m_size_factor);
        return factors;
    }

    // Every chart's trace crosses it: most columns of its area in the offscreen
    // picture hold the channel's colour. Live, a window of which only the last
    // `share` holds samples of the recording has them in that part only.
    void ExpectTraces(const std::vector<Dspl_Channel_info>& list, const char* what, double share = 1.0)
    {
        wxBitmap bitmap;
        m_panel->GetChartsBitmap(bitmap);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetDepth(), 24);
        const wxImage image = bitmap.ConvertToImage();
        for (size_t i = 0; i < list.size(); ++i)
        {
            ASSERT_NE(list[i].m_display_channel, nullptr);
            const wxColour colour = list[i].m_display_channel->GetColour();
            const wxRect area(m_panel->GetSashWindow(static_cast<int>(i))->GetPosition() +
                                  m_panel->GetChart(static_cast<int>(i))->GetPosition(),
                              m_panel->GetChart(static_cast<int>(i))->GetSize());
            const int empty = area.x + static_cast<int>(area.width * (1.0 - share)) - 2;
            int columns = 0;
            int early = 0;
            for (int x = area.x; x < area.GetRight(); ++x)
                for (int y = area.y; y <= area.GetBottom(); ++y)
                    if (image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                        image.GetBlue(x, y) == colour.Blue())
                    {
                        ++columns;
                        early += x < empty;
                        break;
                    }
            EXPECT_GT(columns, area.width * share * 8 / 10) << what << " chart " << i;
            EXPECT_EQ(early, 0) << what << " chart " << i << ": a trace before the recording's first sample";
        }
    }

    wxFrame* m_frame = nullptr;
    CMainChartPanel* m_panel = nullptr;
};

} // namespace

TEST_F(MainChartPanelTest, StacksChartsBySizeFactorAndKeepsTheMinimumHeight)
{
    struct Case
    {
        std::vector<float> factors;
        int height;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {{1.0f, 1.0f, 2.0f}, 451, {117, 117, 217}},
        {{0.0f, 1.0f}, 234, {17, 217}},   // one chart minimised
        {{1.0f, 1.0f, 1.0f}, 300, {100, 100, 100}},
        {{0.0f, 0.0f}, 200, {17, 17}},    // every chart minimised: no division by zero
        {{1.0f}, 50, {50}},
    };
    for (const Case& c : cases)
    {
        ShowFactors(c.factors, c.height);
        EXPECT_EQ(Heights(), c.expected) << "height " << c.height;
        // The charts lie one below the other without gaps.
        int y = 0;
        for (int i = 0; i < m_panel->GetBoundCount(); ++i)
        {
            EXPECT_EQ(m_panel->GetSashWindow(i)->GetPosition().y, y);
            EXPECT_EQ(m_panel->GetSashWindow(i)->GetSize().GetWidth(), 400);
            y += m_panel->GetSashWindow(i)->GetSize().GetHeight();
        }
    }
}

TEST_F(MainChartPanelTest, SashDragTakesTheHeightFromTheChartsBelowAndStoresNewFactors)
{
    ShowFactors({1.0f, 1.0f, 1.0f}, 300);
    m_panel->DragSash(0, 150);
    EXPECT_EQ(Heights(), (std::vector<int>{150, 50, 100}));
    const std::vector<float> factors = Factors();
    ASSERT_EQ(factors.size(), 3u);
    EXPECT_NEAR(factors[0], 133.0f / 249.0f, 1e-5);
    EXPECT_NEAR(factors[1], 33.0f / 249.0f, 1e-5);
    EXPECT_NEAR(factors[2], 83.0f / 249.0f, 1e-5);

    // Beyond the panel: capped at 300 - 3 x 17; the charts below shrink in turn.
    ShowFactors({1.0f, 1.0f, 1.0f}, 300);
    m_panel->DragSash(0, 250);
    const std::vector<int> heights = Heights();
    EXPECT_EQ(heights[0], 249);
    EXPECT_EQ(heights[1], 17);
    EXPECT_EQ(heights[2], 34);

    // The last chart has no sash below it; an out-of-range slot changes nothing.
    ShowFactors({1.0f, 1.0f}, 200);
    m_panel->DragSash(1, 30);
    m_panel->DragSash(7, 30);
    EXPECT_EQ(Factors(), (std::vector<float>{1.0f, 1.0f}));

    // Every chart dragged to the minimum: the factors stay usable.
    ShowFactors({1.0f, 1.0f}, 200);
    m_panel->DragSash(0, 5);
    for (float f : Factors())
        EXPECT_TRUE(std::isfinite(f));
}

TEST_F(MainChartPanelTest, AShorterViewKeepsTheSlotsAndHidesTheSurplus)
{
    ShowFactors({1, 1, 1, 1, 1}, 400);
    ASSERT_EQ(m_panel->GetCreatedCount(), 5);
    EXPECT_TRUE(m_panel->GetSashWindow(3)->GetSashVisible(wxSASH_BOTTOM));
    EXPECT_FALSE(m_panel->GetSashWindow(4)->GetSashVisible(wxSASH_BOTTOM));

    ShowFactors({1, 1}, 400);
    EXPECT_EQ(m_panel->GetCreatedCount(), 5);
    EXPECT_TRUE(m_panel->GetSashWindow(0)->IsShown());
    EXPECT_TRUE(m_panel->GetSashWindow(1)->IsShown());
    for (int i = 2; i < 5; ++i)
    {
        EXPECT_FALSE(m_panel->GetSashWindow(i)->IsShown());
        EXPECT_EQ(m_panel->GetChart(i)->GetDisplayChannel(), nullptr);
    }
    EXPECT_TRUE(m_panel->GetSashWindow(0)->GetSashVisible(wxSASH_BOTTOM));
    EXPECT_FALSE(m_panel->GetSashWindow(1)->GetSashVisible(wxSASH_BOTTOM));
}

TEST_F(MainChartPanelTest, RendersTheRecordedSignalOfEveryChannelAndHitTestsTheCharts)
{
    PlugRecorder();
    CAcquisitionSettings& settings = Module().GetAcquisitionSettings();
    for (int analog = 0; analog < 4; ++analog)
        settings.SetChannelOption(analog, 1);
    ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
    // One chart per recorded channel.
    auto& list = m_doc->GetCurrentView().m_chart_channels;
    list.clear();
    for (CDisplayChannel* channel : Module().GetDisplayChannelList())
        list.emplace_back(channel->GetMappedIndex());
    ASSERT_GE(list.size(), 3u);
    m_panel->SetSize(0, 0, 400, 120 * static_cast<int>(list.size()));

    ASSERT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
    RecordOneSecond();
    RecordOneSecond();
    ASSERT_TRUE(recording_oracle::WaitFor([&] { return Module().GetRecordedPointCount() >= 2000; }));
    // Live: the charts draw the newest samples of the online rings, the two
    // seconds recorded at the right of the display's width.
    m_panel->ChangeView();
    m_panel->EnterRecordingMode();
    EXPECT_TRUE(CkymBaseChart::IsOnline());
    ExpectTraces(list, "live", 2.0 / m_doc->GetDisplayTime());
    m_panel->LeaveRecordingMode();
    EXPECT_FALSE(CkymBaseChart::IsOnline());
    ASSERT_EQ(m_doc->Stop(), 0);

    m_doc->SetDisplayStartTime(0.0);
    ASSERT_EQ(m_doc->SetDisplayTime(1.0), 0);
    m_panel->ChangeView();
    ExpectTraces(list, "recorded");

    // Hit test: the third chart's channel, with the height within it.
    const wxRect third = m_panel->GetSashWindow(2)->GetRect();
    int channel = -2;
    double height = -1.0;
    const wxPoint inThird(50, third.y + 16 + third.height / 2);
    ASSERT_EQ(m_panel->HitTestChart(inThird, channel, height), 0);
    EXPECT_EQ(channel, list[2].m_channel);
    const double graph = m_panel->GetChart(2)->GetSize().GetHeight();
    EXPECT_NEAR(height, (16 + third.height / 2 - m_panel->GetChart(2)->GetPosition().y) / graph, 1e-9);
    EXPECT_EQ(m_panel->HitTestChart(wxPoint(50, 100000), channel, height), CMainChartPanel::HIT_NO_CHART);
    EXPECT_EQ(channel, -1);
}

// The data module rebuilds its display channels whenever the settings change
// (the old ones are freed); until the view is bound again, the charts show no
// channel rather than reading the freed ones, and then they show the new ones.
TEST_F(MainChartPanelTest, ChartsLetGoOfDisplayChannelsTheDataModuleRebuilt)
{
    PlugRecorder();
    ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
    auto& list = m_doc->GetCurrentView().m_chart_channels;
    list.clear();
    for (CDisplayChannel* channel : Module().GetDisplayChannelList())
        list.emplace_back(channel->GetMappedIndex());
    m_panel->SetSize(0, 0, 400, 360);
    m_panel->ChangeView();
    ExpectTraces(list, "bound");
    const int n = m_panel->GetBoundCount();
    ASSERT_GE(n, 3);

    for (const char* change : {"settings applied", "settings applied again"})
    {
        SCOPED_TRACE(change);
        ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(m_panel->GetChart(i)->GetDisplayChannel(), nullptr) << i;
        // Painting and a picture of the charts read nothing freed.
        wxBitmap bitmap;
        m_panel->GetChartsBitmap(bitmap);
        EXPECT_TRUE(bitmap.IsOk());
        int channel = -2;
        double height = 0.0;
        EXPECT_EQ(m_panel->HitTestChart(wxPoint(50, 16 + 10), channel, height), 0);
        EXPECT_EQ(channel, list[0].m_channel);
    }
    m_doc->ResolveViewChannels();
    m_panel->ChangeView();
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(m_panel->GetChart(i)->GetDisplayChannel(), list[static_cast<size_t>(i)].m_display_channel) << i;
    ExpectTraces(list, "bound again");
}

TEST_F(MainChartPanelTest, ChartMenuSizesActOnTheCurrentChartOnly)
{
    ShowFactors({1.0f, 1.0f}, 234);
    auto send = [&](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        m_panel->GetEventHandler()->ProcessEvent(event);
    };
    // No chart clicked yet, or one beyond the shown list: nothing changes.
    send(CMainChartPanel::ID_MINIMIZE);
    m_panel->SetCurrentSlot(5);
    send(CMainChartPanel::ID_MINIMIZE);
    EXPECT_EQ(Heights(), (std::vector<int>{117, 117}));

    // A click makes the chart current.
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetEventObject(m_panel->GetChart(0));
    m_panel->GetChart(0)->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(m_panel->GetCurrentSlot(), 0);
    send(CMainChartPanel::ID_MINIMIZE);
    EXPECT_EQ(Heights(), (std::vector<int>{17, 217}));
    send(CMainChartPanel::ID_RESTORE_SIZE);
    EXPECT_EQ(Heights(), (std::vector<int>{117, 117}));
}

// While recording, each new-data event repaints the charts alone: the sash
// windows around them draw nothing of their own then, and the panel on the screen
// stays exactly as a full repaint draws it, borders and sashes included.
TEST_F(MainChartPanelTest, LiveRepaintsLeaveThePanelAsAFullRepaintDrawsIt)
{
    constexpr int N = 4000;
    CkymBaseChart::SharedSettings().m_graph_line_width = 1;
    std::vector<CChannelUnitsSettings> settings(3);
    std::vector<std::unique_ptr<CDisplayChannel>> channels;
    std::vector<CDisplayRing> rings(3, CDisplayRing(N));
    auto fill = [&](double phase) {
        for (size_t k = 0; k < rings.size(); ++k)
            for (int i = 0; i < N; ++i)
                rings[k][static_cast<size_t>(i)] = static_cast<float>(0.5 + 0.4 * std::sin(i * 0.01 * (k + 1) + phase));
    };
    fill(0.0);
    auto& list = m_doc->GetCurrentView().m_chart_channels;
    list.clear();
    for (size_t k = 0; k < rings.size(); ++k)
    {
        settings[k].SetTop(1.0);
        settings[k].SetBottom(0.0);
        settings[k].SetColour(wxColour(static_cast<unsigned char>(80 * k), 0, 160));
        channels.push_back(std::make_unique<CDisplayChannel>(static_cast<uint32_t>(k), DISPLAY_KIND_ANALOG, &settings[k]));
        channels.back()->AttachOnlineBuffer(&rings[k], N, N, nullptr);
        Dspl_Channel_info entry(static_cast<int>(k));
        entry.m_display_channel = channels.back().get();
        list.push_back(entry);
    }
    CDisplayState& state = DisplayState();
    state.m_buffer_start_index = 0;
    state.m_num_online_points = N;
    state.m_num_data_points = N;

    // Away from the corner where other tests' windows appear.
    m_frame->SetSize(820, 640, 420, 260);
    m_frame->Show();
    m_panel->SetSize(0, 0, 400, 240);
    m_panel->ChangeView();
    m_panel->EnterRecordingMode();
    // Each chart shows its newest value from the start, as every redraw then does.
    m_panel->UpdateFnValues();
    auto area = [this]() { return wxRect(m_panel->GetScreenPosition(), m_panel->GetClientSize()); };
    auto paints = [this]() {
        int total = 0;
        for (int i = 0; i < m_panel->GetBoundCount(); ++i)
            total += m_panel->GetChart(i)->GetPaintCount();
        return total;
    };
    // Other tests' windows share the screen: ours is raised before each capture.
    auto onTop = [this](std::function<bool()> condition) {
        return [this, condition]() {
            m_frame->Raise();
            return condition();
        };
    };
    // The whole panel painted, and the screen settled.
    m_frame->Refresh();
    m_frame->Update();
    wxImage previous;
    const wxImage full = WaitForScreen(area, onTop([&]() { return paints() >= 3; }), [&](const wxImage& screen) {
        const bool settled = DifferingPixels(screen, previous) == 0;
        previous = screen;
        return settled;
    });
    ASSERT_TRUE(full.IsOk());

    // New data: the charts change on the screen ...
    fill(1.0);
    int before = paints();
    m_panel->RedrawCharts();
    const wxImage moved = WaitForScreen(area, onTop([&]() { return paints() >= before + 3; }),
                                        [&](const wxImage& screen) { return DifferingPixels(screen, full) > 0; });
    EXPECT_GT(DifferingPixels(moved, full), 0);
    // ... and with the first data again the screen is the full repaint's, pixel for pixel.
    fill(0.0);
    before = paints();
    m_panel->RedrawCharts();
    const wxImage back = WaitForScreen(area, onTop([&]() { return paints() >= before + 3; }),
                                       [&](const wxImage& screen) { return DifferingPixels(screen, full) == 0; });
    EXPECT_EQ(DifferingPixels(back, full), 0);
    // A repaint that exposes a sash window's own rows as well as its children's
    // draws them again: not left to the window's plain background.
    before = paints();
    wxWindow* firstSash = m_panel->GetSashWindow(0);
    firstSash->RefreshRect(wxRect(firstSash->GetClientSize()));
    const wxImage exposed = WaitForScreen(area, onTop([&]() { return paints() >= before + 1; }),
                                          [&](const wxImage& screen) { return DifferingPixels(screen, full) == 0; });
    EXPECT_EQ(DifferingPixels(exposed, full), 0);
    // The sash below the first chart is drawn: its rows below the chart are not one
    // flat colour (a highlight line over the sash's face).
    const wxRect sash = m_panel->GetSashWindow(0)->GetRect();
    const int chartBottom = sash.y + m_panel->GetChart(0)->GetRect().GetBottom();
    std::set<unsigned long> shades;
    for (int y = chartBottom + 1; y <= sash.GetBottom(); ++y)
        shades.insert((static_cast<unsigned long>(full.GetRed(5, y)) << 16) |
                      (static_cast<unsigned long>(full.GetGreen(5, y)) << 8) | full.GetBlue(5, y));
    EXPECT_GE(shades.size(), 2u);

    m_panel->LeaveRecordingMode();
    for (auto& channel : channels)
        channel->AttachOnlineBuffer(nullptr, 0, 0, nullptr);
}

}  // namespace MainChartPanelTestFile
