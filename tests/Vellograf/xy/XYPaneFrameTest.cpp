// The XY pane in the real frame over a recording from the simulated KYM366:
// opened by "XY View", it follows the live recording as the frame redraws, and
// when the recording stops it shows the recorded display.
#include "../frame/ScriptedFileUi.h"
#include "../frame/DialogAnswers.h"
#include "../mainwin/ChartMenuChoice.h"
#include "../mainwin/FrameDocumentFixture.h"

#include "charts/KymOnlineXYChart.h"
#include "foundation/Colours.h"
#include "xy/OnlineXYpanel.h"

#include <wx/combobox.h>

#include <cmath>
#include <map>

namespace XYPaneFrameTestFile
{

namespace
{
// Pixels of the colour in the picture, and how many of them lie further than
// `slack` pixels from the rising diagonal (from bottom left to top right).
struct SDiagonalInk
{
    int on = 0;
    int off = 0;
};

SDiagonalInk DiagonalInk(const wxImage& image, const wxColour& colour, double slack)
{
    SDiagonalInk ink;
    const double w = image.GetWidth(), h = image.GetHeight();
    for (int x = 0; x < image.GetWidth(); ++x)
        for (int y = 0; y < image.GetHeight(); ++y)
            if (image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                image.GetBlue(x, y) == colour.Blue())
            {
                const double expected = h - x * h / w;
                (std::abs(y - expected) > slack ? ink.off : ink.on) += 1;
            }
    return ink;
}
}   // namespace

class XYPaneFrameTest : public CFrameDocumentFixture
{
};

TEST_F(XYPaneFrameTest, PaneFollowsTheRecordingAndThenShowsTheRecordedDisplay)
{
    MakeFrame(wxSize(1100, 700));
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    ASSERT_NO_FATAL_FAILURE(ShowEveryChannel());
    CDisplaySettings& settings = CkymBaseChart::SharedSettings();
    settings.m_graph_background = *wxWHITE;
    settings.m_grid_colour = wxColour(220, 220, 220);

    // View > XY View, then the analog input against itself.
    wxCommandEvent open(wxEVT_MENU, 11092);
    m_frame->GetEventHandler()->ProcessEvent(open);
    ASSERT_TRUE(m_frame->IsXYPaneShown());
    COnlineXYpanel* pane = m_frame->GetXYPanel();
    m_doc->GetCurrentView().m_xy_channel_x = 0;
    m_doc->GetCurrentView().m_xy_channel_y = 0;
    pane->UpdateChannelChoices();
    ASSERT_NE(pane->GetXDisplayChannel(), nullptr);
    CkymOnlineXYChart* chart = pane->GetChart();

    CProMainWindow* window = m_frame->GetProMainWindow();
    window->StartRecording(true);
    ASSERT_TRUE(Pump([&] { return window->GetRecordingState() == CProMainWindow::STATE_RECORDING; }));
    ASSERT_TRUE(CkymBaseChart::IsOnline());
    // The frame redraws the pane with each new batch of samples.
    const int redrawsBefore = pane->GetGraphUpdateCount();
    // Two seconds at 1000 samples per second, a tenth at a time as a recorder
    // delivers them.
    for (int32_t expected = 100; expected <= 2000; expected += 100)
    {
        m_usb->Recorders().front()->AdvanceClock(100 * 1000);
        ASSERT_TRUE(Pump([&] { return Module().GetRecordedPointCount() >= expected; }));
    }
    ASSERT_TRUE(Pump([&] { return pane->GetGraphUpdateCount() > redrawsBefore + 1; }));

    // Stopped, the pane paints the recorded display: the sine against itself on
    // the diagonal, in the first block's colour.
    const int paints = chart->GetPaintCount();
    const int stops = m_frame->GetEventCounts().recording_stopped[0];
    ASSERT_TRUE(Module().IsAcquiring());
    ASSERT_EQ(window->StopRecording(true), 0);
    ASSERT_TRUE(Pump([&] { return m_frame->GetEventCounts().recording_stopped[0] > stops; }));
    EXPECT_FALSE(CkymBaseChart::IsOnline());
    ASSERT_TRUE(Pump([&] { return chart->GetPaintCount() > paints; })) << "the pane was not repainted after the stop";
    pane->GetXDisplayChannel()->AutoScale(false);
    pane->UpdateGraph();
    const SDiagonalInk ink = DiagonalInk(chart->GetBitmap().ConvertToImage(), *GetPaletteColour(0), 4.0);
    EXPECT_GT(ink.on, 50);
    EXPECT_EQ(ink.off, 0);
}

// Each view remembers whether the pane is open: XY View writes it into the
// current view, and a view change shows or hides the pane as that view says.
TEST_F(XYPaneFrameTest, EachViewRemembersWhetherThePaneIsOpen)
{
    MakeFrame(wxSize(1100, 700));
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    ASSERT_NO_FATAL_FAILURE(ShowEveryChannel());
    const int first = m_doc->GetCurrentViewIndex();
    ASSERT_FALSE(m_frame->IsXYPaneShown());
    wxCommandEvent toggle(wxEVT_MENU, 11092);
    m_frame->GetEventHandler()->ProcessEvent(toggle);
    ASSERT_TRUE(m_frame->IsXYPaneShown());
    EXPECT_EQ(m_doc->GetCurrentView().m_shown_panels & 0x1u, 0x1u);

    // A second view without the pane.
    ASSERT_EQ(m_doc->CreateNewView(), 0);
    const int second = m_doc->GetCurrentViewIndex();
    ASSERT_NE(second, first);
    m_doc->GetCurrentView().m_shown_panels &= ~0x1u;
    m_frame->ViewChanged();
    EXPECT_FALSE(m_frame->IsXYPaneShown());
    // Back to the first: open again.
    m_doc->SetCurrentView(first);
    m_frame->ViewChanged();
    EXPECT_TRUE(m_frame->IsXYPaneShown());
    // Closing it clears the first view's flag only.
    m_frame->GetEventHandler()->ProcessEvent(toggle);
    EXPECT_FALSE(m_frame->IsXYPaneShown());
    EXPECT_EQ(m_doc->GetViews()[static_cast<size_t>(first)].m_shown_panels & 0x1u, 0u);
}

// The pane open from the start, before the recorder's channels exist (as the last
// layout shows it at start-up), then a recording opened, as the crash recovery
// opens its data: the pane's lists hold the file's channels with the view's pair
// chosen, so the user can pick another.
TEST_F(XYPaneFrameTest, APaneOpenBeforeTheChannelsListsThoseOfTheFileOpened)
{
    MakeFrame(wxSize(1100, 700));
    CScriptedFileUi ui;
    m_frame->SetFileCommandUi(&ui);
    Command(11092);
    ASSERT_TRUE(m_frame->IsXYPaneShown());
    COnlineXYpanel* pane = m_frame->GetXYPanel();
    ASSERT_EQ(pane->GetXList()->GetCount(), 0u);
    ASSERT_NO_FATAL_FAILURE(RecordOneBlock());
    ASSERT_NO_FATAL_FAILURE(ShowEveryChannel());
    m_doc->GetCurrentView().m_xy_channel_x = 0;
    m_doc->GetCurrentView().m_xy_channel_y = 0;
    std::map<int, wxString> titles;
    m_doc->GetChannelTitleMap(titles);
    ASSERT_GT(titles.size(), 1u);
    const wxString path = wxString::FromUTF8((m_dir.Path() / "loop.kymdata").string());
    ui.save_path = path;
    ASSERT_TRUE(m_frame->SaveFileAs(true));

    m_frame->OpenFile(path);
    ASSERT_TRUE(m_frame->IsXYPaneShown());
    for (wxComboBox* list : {pane->GetXList(), pane->GetYList()})
    {
        ASSERT_EQ(list->GetCount(), titles.size());
        EXPECT_EQ(list->GetString(0), titles.begin()->second);
        EXPECT_EQ(list->GetStringSelection(), titles.at(0));
    }
    EXPECT_NE(pane->GetXDisplayChannel(), nullptr);
}
}  // namespace XYPaneFrameTestFile

namespace XYPaneFrameTestFile
{
// The pane closed with its own close button stays closed: adding a channel
// function from a chart's menu (which brings new settings and the view again)
// does not open it, and XY View opens it once more.
TEST_F(XYPaneFrameTest, APaneClosedByItsButtonStaysClosedWhenAFunctionIsAdded)
{
    MakeFrame(wxSize(1100, 700));
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    ASSERT_NO_FATAL_FAILURE(ShowEveryChannel());
    wxCommandEvent toggle(wxEVT_MENU, 11092);
    m_frame->GetEventHandler()->ProcessEvent(toggle);
    ASSERT_TRUE(m_frame->IsXYPaneShown());

    // The pane's close button, as the docking manager handles its click.
    wxAuiManager& manager = m_frame->GetAuiManager();
    wxAuiPaneInfo& pane = manager.GetPane(m_frame->GetXYPanel());
    wxAuiManagerEvent close(wxEVT_AUI_PANE_CLOSE);
    close.SetManager(&manager);
    close.SetPane(&pane);
    manager.ProcessEvent(close);
    ASSERT_FALSE(close.GetVeto());
    manager.ClosePane(pane);
    wxTheApp->Yield(true);
    ASSERT_FALSE(m_frame->IsXYPaneShown());

    CMainChartPanel* panel = m_frame->GetProMainWindow()->GetChartPanel();
    CDialogAnswers answers;
    for (const char* function : {"Derivative", "Integral"})
    {
        panel->SetCurrentSlot(0);
        const std::unique_ptr<wxMenu> menu(panel->BuildChartMenu(0));
        answers.answers.push_back(CDialogAnswers::Reply(wxID_OK));
        const size_t before = m_doc->GetAcquisitionSettings().GetCompChannelSettings().size();
        ChooseChartMenuItem(*panel, *menu, function);
        Pump([&] { return !m_frame->GetProMainWindow()->IsRedrawNeeded(); });
        EXPECT_GT(m_doc->GetAcquisitionSettings().GetCompChannelSettings().size(), before) << function;
        EXPECT_FALSE(m_frame->IsXYPaneShown()) << function;
        EXPECT_FALSE(m_frame->GetXYPanel()->IsShownOnScreen()) << function;
    }
    m_frame->GetEventHandler()->ProcessEvent(toggle);
    EXPECT_TRUE(m_frame->IsXYPaneShown());
    EXPECT_TRUE(m_frame->GetXYPanel()->IsShownOnScreen());
}
} // namespace XYPaneFrameTestFile
