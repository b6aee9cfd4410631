// The docked XY pane on a document recorded from a simulated KYM366 (analog
// input 0, output 65, digital input 96): its channel lists and the view's pair,
// the loop it puts on the screen for a known pair of traces, its block sheet, and
// a live recording followed without holding up the worker.
#include "XYDocumentFixture.h"
#include "support/ScreenShot.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymOnlineXYChart.h"
#include "foundation/Colours.h"
#include "shared/MainWinChView.h"
#include "charts/AxisPanel.h"
#include "xy/OnlineXYpanel.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace OnlineXYpanelTestFile
{

namespace
{
bool IsColour(const wxImage& image, int x, int y, const wxColour& c)
{
    return x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight() && image.GetRed(x, y) == c.Red() &&
           image.GetGreen(x, y) == c.Green() && image.GetBlue(x, y) == c.Blue();
}

// Whether the colour lies within r pixels of (x, y).
bool NearHas(const wxImage& image, int x, int y, int r, const wxColour& c)
{
    for (int px = x - r; px <= x + r; ++px)
        for (int py = y - r; py <= y + r; ++py)
            if (IsColour(image, px, py, c))
                return true;
    return false;
}

// Pixels of the colour inside the rectangle.
int CountColour(const wxImage& image, const wxRect& rect, const wxColour& c)
{
    int count = 0;
    for (int x = rect.x; x < rect.GetRight(); ++x)
        for (int y = rect.y; y < rect.GetBottom(); ++y)
            count += IsColour(image, x, y, c);
    return count;
}

std::vector<int> StoredChannels(const wxComboBox* list)
{
    std::vector<int> numbers;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        numbers.push_back(static_cast<int>(reinterpret_cast<wxIntPtr>(list->GetClientData(i))));
    return numbers;
}

int SelectedChannel(const wxComboBox* list)
{
    const int i = list->GetSelection();
    return i < 0 ? -1 : static_cast<int>(reinterpret_cast<wxIntPtr>(list->GetClientData(static_cast<unsigned>(i))));
}
}   // namespace

class OnlineXYpanelTest : public CXYDocumentFixture
{
protected:
    void SetUp() override
    {
        CXYDocumentFixture::SetUp();
        // Away from the corners where other tests' windows appear.
        ShowInFrame(wxPoint(200, 500), wxSize(560, 500), [this](wxFrame* frame) {
            m_pane = new COnlineXYpanel(frame, 11196, m_doc.get());
            return m_pane;
        });
    }
    // The recorder with its three channels, each with a trace of its own.
    void PlugRecorderWithTraces()
    {
        ASSERT_NO_FATAL_FAILURE(PlugRecorder());
        ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
        m_doc->OnAcquisitionSettingsChanged();
        ASSERT_NE(Channel(65), nullptr);
    }
    void RecordTwoSeconds()
    {
        ASSERT_NO_FATAL_FAILURE(PlugRecorderWithTraces());
        ASSERT_NO_FATAL_FAILURE(RecordAndShowSeconds(2));
    }
    CMainWinChView& View() { return m_doc->GetCurrentView(); }
    CDisplayChannel* Channel(int number) { return m_doc->FindDsplChannelByMappedIndex(number); }
    // The pair of the current view, as the user sees it after the lists are filled.
    void ChoosePair(int x, int y)
    {
        View().m_xy_channel_x = x;
        View().m_xy_channel_y = y;
        m_pane->UpdateChannelChoices();
    }
    void Pick(wxComboBox* list, int channel)
    {
        const std::vector<int> numbers = StoredChannels(list);
        for (size_t i = 0; i < numbers.size(); ++i)
            if (numbers[i] == channel)
                list->SetSelection(static_cast<int>(i));
        wxCommandEvent event(wxEVT_COMBOBOX, list->GetId());
        event.SetEventObject(list);
        event.SetInt(list->GetSelection());
        list->GetEventHandler()->ProcessEvent(event);
    }
    // The chart on the screen, read once it has painted and `shows` holds.
    wxImage ChartOnScreen(const std::function<bool(const wxImage&)>& shows)
    {
        CkymOnlineXYChart* chart = m_pane->GetChart();
        const int before = chart->GetPaintCount();
        chart->Refresh();
        chart->Update();
        return WaitForScreen([chart]() { return wxRect(chart->GetScreenPosition(), chart->GetClientSize()); },
                             [chart, before]() { return chart->GetPaintCount() > before; }, shows);
    }

    COnlineXYpanel* m_pane = nullptr;
};

TEST_F(OnlineXYpanelTest, ListsShowTheChannelsAndFollowTheViewsPair)
{
    ASSERT_NO_FATAL_FAILURE(RecordTwoSeconds());
    ChoosePair(65, 0);
    // Both lists hold every enabled channel in channel order, by title.
    const std::vector<int> expected = {0, 65, 96};
    EXPECT_EQ(StoredChannels(m_pane->GetXList()), expected);
    EXPECT_EQ(StoredChannels(m_pane->GetYList()), expected);
    for (unsigned i = 0; i < expected.size(); ++i)
    {
        ASSERT_NE(Channel(expected[i]), nullptr);
        EXPECT_EQ(m_pane->GetXList()->GetString(i), Channel(expected[i])->GetTitle());
        EXPECT_EQ(m_pane->GetYList()->GetString(i), Channel(expected[i])->GetTitle());
    }
    EXPECT_EQ(SelectedChannel(m_pane->GetXList()), 65);
    EXPECT_EQ(SelectedChannel(m_pane->GetYList()), 0);
    EXPECT_EQ(m_pane->GetXDisplayChannel(), Channel(65));
    EXPECT_EQ(m_pane->GetYDisplayChannel(), Channel(0));
    EXPECT_TRUE(m_pane->GetChart()->IsShown());
    // The axes show the channels' displayed ranges.
    EXPECT_DOUBLE_EQ(m_pane->GetYAxis()->GetMaximum(), Channel(0)->GetYMax());
    EXPECT_DOUBLE_EQ(m_pane->GetYAxis()->GetMinimum(), Channel(0)->GetYMin());
    EXPECT_DOUBLE_EQ(m_pane->GetXAxis()->GetMaximum(), Channel(65)->GetYMax());
    // Each axis is titled with its channel's title and, in parentheses, its units.
    EXPECT_EQ(m_pane->GetYAxis()->GetTitle(), Channel(0)->GetTitle() + " (" + Channel(0)->GetUnitsText() + ")");
    EXPECT_EQ(m_pane->GetXAxis()->GetTitle(), Channel(65)->GetTitle() + " (" + Channel(65)->GetUnitsText() + ")");
    EXPECT_EQ(m_pane->GetYAxis()->GetMode(), CAxisPanel::AXIS_VERTICAL);
    EXPECT_EQ(m_pane->GetXAxis()->GetMode(), CAxisPanel::AXIS_HORIZONTAL);

    // A choice in a list is written into the view at once.
    Pick(m_pane->GetXList(), 96);
    EXPECT_EQ(View().m_xy_channel_x, 96);
    EXPECT_EQ(m_pane->GetXDisplayChannel(), Channel(96));
    Pick(m_pane->GetYList(), 65);
    EXPECT_EQ(View().m_xy_channel_y, 65);
    EXPECT_EQ(m_pane->GetYDisplayChannel(), Channel(65));

    // Another view keeps its own pair; coming back shows the first one's.
    m_doc->GetViews().push_back(View());
    const int first = m_doc->GetCurrentViewIndex();
    const int second = static_cast<int>(m_doc->GetViews().size()) - 1;
    m_doc->GetViews()[static_cast<size_t>(second)].m_xy_channel_x = 0;
    m_doc->GetViews()[static_cast<size_t>(second)].m_xy_channel_y = 96;
    m_doc->SetCurrentView(second);
    m_pane->OnViewChanged();
    EXPECT_EQ(SelectedChannel(m_pane->GetXList()), 0);
    EXPECT_EQ(SelectedChannel(m_pane->GetYList()), 96);
    m_doc->SetCurrentView(first);
    m_pane->OnViewChanged();
    EXPECT_EQ(SelectedChannel(m_pane->GetXList()), 96);
    EXPECT_EQ(SelectedChannel(m_pane->GetYList()), 65);
}

// The data module builds its display channels anew when the settings change; the
// pane's next redraw draws from the new ones, before the frame's view change.
TEST_F(OnlineXYpanelTest, RedrawAfterTheChannelsWereRebuiltUsesTheNewOnes)
{
    ASSERT_NO_FATAL_FAILURE(RecordTwoSeconds());
    ChoosePair(96, 0);
    ASSERT_EQ(m_pane->GetXDisplayChannel(), Channel(96));
    // Without the output the digital input's trace moves to another place.
    CAcquisitionSettings& settings = Module().GetAcquisitionSettings();
    settings.SetChannelOption(recording_oracle::OUTPUT, 0);
    settings.UpdateChannelMasks(false);
    ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
    ASSERT_EQ(Channel(65), nullptr);
    m_pane->UpdateGraph();
    EXPECT_EQ(m_pane->GetXDisplayChannel(), Channel(96));
    EXPECT_EQ(m_pane->GetYDisplayChannel(), Channel(0));
    EXPECT_EQ(m_pane->GetChart()->GetDisplayChannel(), Channel(0));
    ASSERT_NE(m_pane->GetXDisplayChannel(), nullptr);
    EXPECT_EQ(m_pane->GetXDisplayChannel()->GetChannelIndex(), 96);
}

TEST_F(OnlineXYpanelTest, AnUnchosenPairDrawsNoTrace)
{
    ASSERT_NO_FATAL_FAILURE(RecordTwoSeconds());
    ChoosePair(-1, -1);
    EXPECT_EQ(m_pane->GetXDisplayChannel(), nullptr);
    EXPECT_EQ(m_pane->GetYDisplayChannel(), nullptr);
    EXPECT_EQ(m_pane->GetXList()->GetSelection(), wxNOT_FOUND);
    const int before = m_pane->GetGraphUpdateCount();
    m_pane->UpdateGraph();
    EXPECT_EQ(m_pane->GetGraphUpdateCount(), before);
}

// Cosine against sine over one period, both shown from -1 to +1: a circle through
// the middles of the four edges of the plot, centred, with nothing inside.
TEST_F(OnlineXYpanelTest, SineAgainstCosineShowsACircleOnTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(RecordTwoSeconds());
    const int n = DisplayState().m_num_data_points;
    ASSERT_GE(n, 360);
    for (int number : {0, 65})
    {
        CDisplayChannel* channel = Channel(number);
        ASSERT_NE(channel, nullptr);
        channel->ResetDisplayBuffer(n, 1);
        for (int i = 0; i < n; ++i)
        {
            const double a = 2.0 * std::numbers::pi * i / (n - 1);
            channel->AppendValue(static_cast<float>(number == 0 ? std::cos(a) : std::sin(a)));
        }
        channel->SetScale(1.0, -1.0);
    }
    // The cursors' markers between the points looked at below (the display
    // state is the process's own: an earlier test may have left them anywhere).
    DisplayState().m_cursor1 = static_cast<int>(std::lround((n - 1) * 7.5 / 360.0));
    DisplayState().m_cursor2 = static_cast<int>(std::lround((n - 1) * 187.5 / 360.0));
    ChoosePair(0, 65);
    m_frame->Layout();
    const wxSize size = m_pane->GetChart()->GetClientSize();
    ASSERT_GT(size.x, 100);
    ASSERT_GT(size.y, 100);
    const wxColour trace = *GetPaletteColour(0);
    const double cx = size.x / 2.0, cy = size.y / 2.0, rx = size.x / 2.0, ry = size.y / 2.0;
    const auto onCircle = [&](const wxImage& image, double degrees) {
        const double a = degrees * std::numbers::pi / 180.0;
        const int x = static_cast<int>(std::lround(cx + rx * std::cos(a)));
        const int y = static_cast<int>(std::lround(cy - ry * std::sin(a)));
        return NearHas(image, std::clamp(x, 0, size.x - 1), std::clamp(y, 0, size.y - 1), 3, trace);
    };
    const wxImage screen = ChartOnScreen([&](const wxImage& image) {
        for (int degrees = 0; degrees < 360; degrees += 30)
            if (!onCircle(image, degrees))
                return false;
        return true;
    });
    ASSERT_TRUE(screen.IsOk());
    for (int degrees = 0; degrees < 360; degrees += 15)
        EXPECT_TRUE(onCircle(screen, degrees)) << degrees << " degrees";
    // Well inside the circle and in the corners outside it: no trace.
    const wxRect inside(static_cast<int>(cx - rx * 0.6), static_cast<int>(cy - ry * 0.6), static_cast<int>(rx * 1.2),
                        static_cast<int>(ry * 1.2));
    EXPECT_EQ(CountColour(screen, inside, trace), 0);
    EXPECT_EQ(CountColour(screen, wxRect(0, 0, size.x / 8, size.y / 8), trace), 0);
    EXPECT_EQ(CountColour(screen, wxRect(size.x * 7 / 8, size.y * 7 / 8, size.x / 8 - 1, size.y / 8 - 1), trace), 0);

    // "Show Vector" with the cursors near an eighth and three eighths of the
    // period (about 45 and 135 degrees on the loop).
    const int eighth = (n - 1) / 8;
    DisplayState().SetCursors(eighth, 3 * eighth);
    m_pane->GetVectorBox()->SetValue(true);
    wxCommandEvent tick(wxEVT_CHECKBOX, COnlineXYpanel::ID_SHOW_VECTOR);
    tick.SetInt(1);
    m_pane->GetEventHandler()->ProcessEvent(tick);
    EXPECT_TRUE(m_pane->GetChart()->AreAnglesShown());
    m_pane->GetChart()->RenderBitmap(size.x, size.x);
    const wxString text = m_pane->GetChart()->GetAngleText();
    const wxArrayString lines = wxSplit(text.BeforeLast('\n'), '\n');
    ASSERT_EQ(lines.size(), 2u) << text;
    // On a square plot a sample's angle is its phase: 360 degrees x index / (n - 1).
    const double expected[2] = {360.0 * eighth / (n - 1), 360.0 * 3 * eighth / (n - 1)};
    for (size_t k = 0; k < 2; ++k)
    {
        EXPECT_TRUE(lines[k].StartsWith(k == 0 ? "Cur1 Angle = " : "Cur2 Angle = ")) << lines[k];
        double angle = 0.0;
        ASSERT_TRUE(lines[k].AfterFirst('=').Trim(false).ToCDouble(&angle)) << lines[k];
        EXPECT_NEAR(angle, expected[k], 0.05) << lines[k];
    }
}

TEST_F(OnlineXYpanelTest, BlockSheetSwitchesEachBlocksPartOfTheLoop)
{
    ASSERT_NO_FATAL_FAILURE(RecordTwoSeconds());
    ChoosePair(0, 65);
    const wxArrayString& titles = Module().GetBlockTitles();
    ASSERT_EQ(titles.size(), 1u);
    // A display of one block with two sweep ends: three parts.
    DisplayState().AddSweepEnd(600);
    DisplayState().AddSweepEnd(1200);
    m_pane->OnViewChanged();
    wxGrid* sheet = m_pane->GetSegmentSheet();
    ASSERT_EQ(sheet->GetNumberCols(), 3);
    EXPECT_EQ(sheet->GetColLabelValue(0), titles[0]);
    EXPECT_EQ(sheet->GetColLabelValue(1), wxString());
    EXPECT_EQ(sheet->GetColLabelValue(2), wxString());
    EXPECT_TRUE(m_pane->IsSegmentLabelHighlighted(0));
    EXPECT_FALSE(m_pane->IsSegmentLabelHighlighted(1));
    CkymOnlineXYChart* chart = m_pane->GetChart();
    for (int j = 0; j < 3; ++j)
        EXPECT_TRUE(chart->IsSegmentVisible(j)) << j;

    // A click on the first label hides that part and greys the label; a second
    // click brings both back. Each click redraws.
    const auto click = [&](int column) {
        wxGridEvent event(sheet->GetId(), wxEVT_GRID_LABEL_LEFT_CLICK, sheet, -1, column);
        sheet->GetEventHandler()->ProcessEvent(event);
    };
    int redraws = m_pane->GetGraphUpdateCount();
    click(0);
    EXPECT_FALSE(chart->IsSegmentVisible(0));
    EXPECT_FALSE(m_pane->IsSegmentLabelHighlighted(0));
    EXPECT_EQ(m_pane->GetGraphUpdateCount(), ++redraws);
    click(0);
    EXPECT_TRUE(chart->IsSegmentVisible(0));
    EXPECT_TRUE(m_pane->IsSegmentLabelHighlighted(0));
    EXPECT_EQ(m_pane->GetGraphUpdateCount(), ++redraws);
    // The untitled part toggles too, and its label takes the shown colour when shown again.
    click(2);
    EXPECT_FALSE(chart->IsSegmentVisible(2));
    click(2);
    EXPECT_TRUE(chart->IsSegmentVisible(2));
    EXPECT_TRUE(m_pane->IsSegmentLabelHighlighted(2));
    // Outside the columns nothing happens.
    redraws = m_pane->GetGraphUpdateCount();
    click(3);
    click(-1);
    EXPECT_EQ(m_pane->GetGraphUpdateCount(), redraws);
    DisplayState().ClearSweepEnds();
}

// More blocks than the sheet shows at once: the scroll bar beside it brings the
// later ones into view, a column at a time, and its thumb covers the columns seen.
TEST_F(OnlineXYpanelTest, TheSegmentScrollBarScrollsTheSheetsColumns)
{
    ASSERT_NO_FATAL_FAILURE(RecordTwoSeconds());
    ChoosePair(0, 65);
    constexpr int PARTS = 30;
    for (int j = 1; j < PARTS; ++j)
        DisplayState().AddSweepEnd(40 * j);
    m_pane->OnViewChanged();
    wxGrid* sheet = m_pane->GetSegmentSheet();
    wxScrollBar* bar = m_pane->GetSegmentScroll();
    ASSERT_EQ(sheet->GetNumberCols(), PARTS);
    wxTheApp->ProcessIdle();
    const auto columnLeft = [sheet](int column) {
        int left = 0;
        for (int c = 0; c < column; ++c)
            left += sheet->GetColSize(c);
        return left;
    };
    // The column at the sheet's left edge, and how many from it the sheet shows whole.
    const auto seen = [sheet, columnLeft]() {
        const int left = sheet->CalcUnscrolledPosition(wxPoint(0, 0)).x;
        const int width = sheet->GetGridColLabelWindow()->GetClientSize().x;
        int first = 0;
        while (first < sheet->GetNumberCols() && columnLeft(first) < left)
            ++first;
        int whole = 0;
        while (first + whole < sheet->GetNumberCols() && columnLeft(first + whole + 1) <= left + width)
            ++whole;
        return std::pair<int, int>(first, whole);
    };
    const auto [first0, whole0] = seen();
    EXPECT_EQ(first0, 0);
    ASSERT_GT(whole0, 0);
    ASSERT_LT(whole0, PARTS);
    EXPECT_EQ(bar->GetRange(), PARTS);
    EXPECT_EQ(bar->GetThumbPosition(), 0);
    EXPECT_EQ(bar->GetThumbSize(), whole0);

    const auto scrollTo = [bar](wxEventType type, int position) {
        bar->SetThumbPosition(position);
        wxScrollEvent event(type, bar->GetId(), position, wxHORIZONTAL);
        event.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(event);
    };
    scrollTo(wxEVT_SCROLL_THUMBTRACK, 10);
    EXPECT_EQ(seen().first, 10);
    EXPECT_EQ(sheet->CalcUnscrolledPosition(wxPoint(0, 0)).x, columnLeft(10));
    EXPECT_EQ(bar->GetThumbPosition(), 10);
    // One step on, and the last: the sheet ends with its last column whole.
    scrollTo(wxEVT_SCROLL_LINEDOWN, 11);
    EXPECT_EQ(seen().first, 11);
    scrollTo(wxEVT_SCROLL_THUMBTRACK, PARTS - 1);
    const auto [firstEnd, wholeEnd] = seen();
    EXPECT_EQ(firstEnd + wholeEnd, PARTS);
    EXPECT_EQ(bar->GetThumbPosition() + bar->GetThumbSize(), PARTS);
    // Back to the start.
    scrollTo(wxEVT_SCROLL_TOP, 0);
    EXPECT_EQ(seen().first, 0);
    EXPECT_EQ(sheet->CalcUnscrolledPosition(wxPoint(0, 0)).x, 0);
    DisplayState().ClearSweepEnds();
}

// While recording, the chart draws the newest window of both online rings on the
// GUI thread, as the recording window's charts do, and the worker goes on
// recording. With the same channel on both axes every point lies on the rising
// diagonal of the plot.
TEST_F(OnlineXYpanelTest, LiveLoopFollowsTheRecording)
{
    ASSERT_NO_FATAL_FAILURE(PlugRecorderWithTraces());
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    ChoosePair(0, 0);
    ASSERT_NE(m_pane->GetXDisplayChannel(), nullptr);
    // Live mode of the charts, as the recording window sets it.
    m_pane->GetChart()->SetCursorMode(0, 1, 1, true);
    ASSERT_TRUE(CkymBaseChart::IsOnline());
    m_usb->Recorders().front()->AdvanceClock(2 * 1000 * 1000);
    ASSERT_TRUE(recording_oracle::WaitFor([&] { return Module().GetRecordedPointCount() >= 2000; }));
    // The display window fills as the GUI thread takes the new samples.
    ASSERT_TRUE(recording_oracle::WaitFor([&] {
        wxTheApp->Yield(true);
        return DisplayState().GetOnlineWindow().m_count > 100;
    }));
    Channel(0)->AutoScale(true);
    m_pane->UpdateGraph();
    const wxSize size = m_pane->GetChart()->GetClientSize();
    const wxColour trace = m_pane->GetChart()->GetTraceColour();
    // Ink of the trace anywhere, and none of it away from the diagonal.
    const auto offDiagonal = [&](const wxImage& image) {
        int off = 0;
        for (int x = 0; x < image.GetWidth(); ++x)
            for (int y = 0; y < image.GetHeight(); ++y)
                if (IsColour(image, x, y, trace))
                {
                    const double expectedY = size.y - static_cast<double>(x) * size.y / size.x;
                    off += std::abs(y - expectedY) > 4.0;
                }
        return off;
    };
    // Read until the trace shows alone: the suite's windows share one display, and
    // another test's window can lie over this one for a moment.
    const wxImage first = ChartOnScreen([&](const wxImage& image) {
        return CountColour(image, wxRect(0, 0, image.GetWidth(), image.GetHeight()), trace) > 20 &&
               offDiagonal(image) == 0;
    });
    ASSERT_TRUE(first.IsOk());
    EXPECT_GT(CountColour(first, wxRect(0, 0, first.GetWidth(), first.GetHeight()), trace), 20);
    EXPECT_EQ(offDiagonal(first), 0);
    // The recording goes on while the pane is shown and redrawn.
    const int paints = m_pane->GetChart()->GetPaintCount();
    const int32_t before = Module().GetRecordedPointCount();
    m_usb->Recorders().front()->AdvanceClock(1000 * 1000);
    EXPECT_TRUE(recording_oracle::WaitFor([&] {
        wxTheApp->Yield(true);
        m_pane->UpdateGraph();
        return Module().GetRecordedPointCount() > before && m_pane->GetChart()->GetPaintCount() > paints;
    }));
    CkymBaseChart::ResetSharedState();
    ASSERT_EQ(m_doc->Stop(), 0);
}

}  // namespace OnlineXYpanelTestFile
