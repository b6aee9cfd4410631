// The main recording window's tool panels: each show and hide operation puts
// its bar on screen or takes it away (read from the windows the user sees),
// the queries the frame's check marks ask agree, the view's panel bits show
// them on a view change, and the window's bits of the document's tool-bar mask
// are applied and saved as the mask's owner expects.
#include "mainwin/ProMainWindow.h"

#include "../document/RecordedDocumentFixture.h"
#include "../frame/SweepDocumentFixture.h"
#include "channels/DacChannelSettings.h"
#include "datamodule/DataModule.h"
#include "analysis/KymOnlineCalcData.h"
#include "document/DocumentContainer.h"
#include "erg/ERGStimulatorPanel.h"
#include "frame/MainFrame.h"
#include "charts/KymChGraph.h"
#include "mainwin/MainChartPanel.h"
#include "shared/MainWinChView.h"
#include "mainwin/StimToolBarPanel.h"
#include "support/OnScreenText.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/stattext.h>

#include <functional>

namespace ToolPanelsTestFile
{

namespace
{
class ToolPanelsTest : public CRecordedDocumentFixture
{
protected:
    void SetUp() override
    {
        CRecordedDocumentFixture::SetUp();
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("panels"), wxDefaultPosition, wxSize(900, 600));
        m_window = new CProMainWindow(m_frame, CProMainWindow::ID_PRO_MAIN_WINDOW, wxDefaultPosition,
                                      wxDefaultSize, 0, m_doc.get());
        m_frame->Show();
        m_doc->GetDocumentKeys().toolbarVisible = 0;
    }
    void TearDown() override
    {
        m_frame->Destroy();
        m_frame = nullptr;
        wxTheApp->ProcessIdle();
        CRecordedDocumentFixture::TearDown();
    }

    void SetOutputs(std::initializer_list<int> modes)
    {
        std::vector<CDacChannelSettings>& outputs = m_doc->GetDacSettings(false);
        outputs.clear();
        for (int mode : modes)
        {
            CDacChannelSettings output;
            output.m_mode = mode;
            outputs.push_back(output);
        }
    }

    wxFrame* m_frame = nullptr;
    CProMainWindow* m_window = nullptr;
};

// The running frame, whose main window charts a channel of the document.
class ToolBarMaskTest : public CSweepDocumentFixture
{
};
} // namespace

TEST_F(ToolPanelsTest, EachBarIsShownAndHiddenByItsOperation)
{
    struct Case
    {
        const char* name;
        std::function<bool(CProMainWindow&, bool)> show;
        std::function<bool(CProMainWindow&)> query;
        std::function<wxWindow*(CProMainWindow&)> bar;
        const char* text;
        int bpBits;
    };
    const Case cases[] = {
        {"PV loop", [](CProMainWindow& w, bool s) { return w.ShowPVLoopPanel(s, true); },
         [](CProMainWindow& w) { return w.IsPVLoopPanelShown(); }, [](CProMainWindow& w) { return w.GetPVLoopBar(); },
         "PVLoop", 0},
        {"OSB", [](CProMainWindow& w, bool s) { return w.ShowOSBPanel(s, true); },
         [](CProMainWindow& w) { return w.IsOSBPanelShown(); }, [](CProMainWindow& w) { return w.GetOSBBar(); },
         "OSB:", 0},
        {"BP 1", [](CProMainWindow& w, bool s) { return w.ShowBPPanel(0, s, true); },
         [](CProMainWindow& w) { return w.GetToolBarsVisibility() != 0; },
         [](CProMainWindow& w) { return w.GetBPBar(0); }, "BP. Calc:", 0x1},
        {"BP 6", [](CProMainWindow& w, bool s) { return w.ShowBPPanel(5, s, true); },
         [](CProMainWindow& w) { return w.GetToolBarsVisibility() != 0; },
         [](CProMainWindow& w) { return w.GetBPBar(5); }, "BP. Calc:", 0x20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.query(*m_window));
        EXPECT_TRUE(c.show(*m_window, true));
        EXPECT_TRUE(c.query(*m_window));
        EXPECT_EQ(OnScreenText(c.bar(*m_window)), c.text);
        EXPECT_EQ(m_window->GetToolBarsVisibility(), c.bpBits);
        EXPECT_FALSE(c.show(*m_window, false));
        EXPECT_FALSE(c.query(*m_window));
        EXPECT_EQ(OnScreenText(c.bar(*m_window)), wxString());
    }
    // Two blood-pressure bars at once: bits 2 and 7.
    m_window->ShowBPPanel(2, true, true);
    m_window->ShowBPPanel(7, true, true);
    EXPECT_EQ(m_window->GetToolBarsVisibility(), 0x84);
    EXPECT_FALSE(m_window->ShowBPPanel(8, true, true));
    EXPECT_EQ(m_window->GetToolBarsVisibility(), 0x84);

    // The breath-by-breath bar comes and goes on request; the mixing-chamber bar
    // stays hidden.
    EXPECT_TRUE(m_window->ShowMetabolicPanel(true));
    EXPECT_TRUE(m_window->IsMetabolicPanelShown());
    EXPECT_TRUE(m_window->FindWindow(CProMainWindow::ID_METABOLIC_BAR)->IsShown());
    EXPECT_FALSE(m_window->FindWindow(CProMainWindow::ID_METABOLIC_BAR_2)->IsShown());
    EXPECT_FALSE(m_window->ShowMetabolicPanel(false));
    EXPECT_FALSE(m_window->IsMetabolicPanelShown());
    EXPECT_FALSE(m_window->FindWindow(CProMainWindow::ID_METABOLIC_BAR)->IsShown());

    m_window->ShowPVLoopPanel(true, true);
    m_window->ShowOSBPanel(true, true);
    m_window->HideOnlineBars();
    EXPECT_FALSE(m_window->IsPVLoopPanelShown());
    EXPECT_FALSE(m_window->IsOSBPanelShown());
    EXPECT_EQ(m_window->GetToolBarsVisibility(), 0x84); // the blood-pressure bars stay
}

// The stimulator and blood-pressure bars are made as they are first shown, in
// any order; each still shows in its own place, and the keyboard passes them in
// that order.
TEST_F(ToolPanelsTest, BarsShownInAnyOrderStandInTheirPlaces)
{
    m_window->ShowBPPanel(6, true, true);
    m_window->ShowBPPanel(1, true, true);
    m_window->ShowOSBPanel(true, true);
    SetOutputs({0, 1});
    ASSERT_TRUE(m_window->ShowStimToolbar(true));
    m_window->Layout();
    wxWindow* stimulator = m_window->GetStimToolbarPanel();
    wxWindow* second = m_window->GetBPBar(1);
    wxWindow* seventh = m_window->GetBPBar(6);
    wxWindow* osb = m_window->GetOSBBar();
    ASSERT_TRUE(stimulator->IsShown() && second->IsShown() && seventh->IsShown() && osb->IsShown());
    EXPECT_LT(stimulator->GetPosition().y, second->GetPosition().y) << "the stimulator bar comes first";
    EXPECT_LT(second->GetPosition().y, seventh->GetPosition().y);
    EXPECT_LT(seventh->GetPosition().y, osb->GetPosition().y);
    EXPECT_LT(osb->GetPosition().y, m_window->GetSpeedLabel()->GetPosition().y) << "the bars stand above the top row";
    EXPECT_GE(seventh->GetPosition().y, second->GetPosition().y + second->GetSize().y) << "no two bars overlap";
    const wxWindowList& order = m_window->GetChildren();
    EXPECT_EQ(order.IndexOf(stimulator), 0);
    EXPECT_LT(order.IndexOf(m_window->GetPVLoopBar()), order.IndexOf(second));
    EXPECT_LT(order.IndexOf(second), order.IndexOf(seventh));
    EXPECT_LT(order.IndexOf(seventh), order.IndexOf(osb));
}

// A recording runs the blood-pressure calculations of the shown bars only: one
// whose bar was never made (the bars are made as they are first shown) is off.
TEST_F(ToolPanelsTest, ARecordingRunsTheCalculationsOfTheShownBarsOnly)
{
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    const auto& list = m_doc->GetDataModule().GetOnlineCalcList();
    ASSERT_GT(list.size(), static_cast<size_t>(CProMainWindow::BP_BAR_COUNT));
    for (int i = 0; i < CProMainWindow::BP_BAR_COUNT; ++i)
    {
        ASSERT_NE(list[static_cast<size_t>(1 + i)], nullptr);
        list[static_cast<size_t>(1 + i)]->m_switched_on = 1;
    }
    m_window->ShowBPPanel(2, true, true);
    m_window->ShowBPPanel(5, true, true);
    m_window->ShowBPPanel(5, false, true); // made, then hidden again
    m_window->StartRecording(false);
    for (int i = 0; i < CProMainWindow::BP_BAR_COUNT; ++i)
        EXPECT_EQ(list[static_cast<size_t>(1 + i)]->m_switched_on, i == 2 ? 1 : 0) << "bar " << i;
    m_doc->Stop();
}

TEST_F(ToolPanelsTest, StimulatorPanelAppearsOnlyWithAnOutputToOffer)
{
    struct Case
    {
        const char* name;
        std::initializer_list<int> modes;
        bool shown;
    };
    const Case cases[] = {{"no outputs", {}, false}, {"all off", {0, 0}, false}, {"one in use", {0, 1}, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetOutputs(c.modes);
        EXPECT_EQ(m_window->ShowStimToolbar(true), c.shown);
        EXPECT_EQ(m_window->IsStimToolbarShown(), c.shown);
        EXPECT_EQ(OnScreenText(m_window->GetStimToolbarPanel()),
                  c.shown ? wxString("Amp") : wxString());
        EXPECT_FALSE(m_window->ShowStimToolbar(false));
        EXPECT_FALSE(m_window->IsStimToolbarShown());
    }
}

TEST_F(ToolPanelsTest, ErgPanelSplitsTheChartsAtItsWidth)
{
    wxSplitterWindow* splitter = m_window->GetSplitter();
    EXPECT_TRUE(m_window->ShowERGStimulationPanel(true));
    EXPECT_TRUE(m_window->IsERGStimPanelShown());
    ASSERT_TRUE(splitter->IsSplit());
    EXPECT_EQ(splitter->GetSplitMode(), wxSPLIT_VERTICAL);
    EXPECT_EQ(splitter->GetWindow1(), m_window->GetErgPanel());
    EXPECT_EQ(splitter->GetWindow2(), m_window->GetChartHost());
    // At least 410 (scaled); wider for the panel's controls only while the charts keep half.
    const int least = static_cast<int>(410 * ui_scale_factor);
    EXPECT_GE(splitter->GetSashPosition(), least);
    EXPECT_LE(splitter->GetSashPosition(), std::max(least, m_window->GetClientSize().x / 2));
    // The panel's own controls are what the user sees there.
    EXPECT_TRUE(m_window->GetErgStimulatorPanel()->GetChartModeButton()->IsShownOnScreen());
    EXPECT_EQ(m_window->GetErgStimulatorPanel()->GetChartModeButton()->GetLabel(), "Chart Mode");
    EXPECT_FALSE(m_window->ShowERGStimulationPanel(false));
    EXPECT_FALSE(m_window->IsERGStimPanelShown());
    EXPECT_FALSE(splitter->IsSplit());
    EXPECT_EQ(splitter->GetWindow1(), m_window->GetChartHost());
}

TEST_F(ToolPanelsTest, AViewChangeShowsThePanelsTheViewNames)
{
    SetOutputs({2});
    struct Case
    {
        uint32_t panels;
        bool stim, pvLoop, erg;
    };
    // View bits: 0x10 stimulator tool panel, 0x8 PV-loop bar, 0x20 ERG panel.
    const Case cases[] = {{0x10, true, false, false}, {0x8 | 0x20, false, true, true}, {0x0, false, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.panels);
        m_doc->GetCurrentView().m_shown_panels = c.panels;
        m_window->OnViewChanged();
        EXPECT_EQ(m_window->IsStimToolbarShown(), c.stim);
        EXPECT_EQ(m_window->IsPVLoopPanelShown(), c.pvLoop);
        EXPECT_EQ(m_window->IsERGStimPanelShown(), c.erg);
        EXPECT_EQ(m_window->GetErgPanel()->IsShownOnScreen(), c.erg);
    }
    // Each view change saved what it showed: the stimulator and PV-loop bits stay.
    EXPECT_EQ(m_doc->GetDocumentKeys().toolbarVisible & 0x9u, 0x9u);
}

TEST_F(ToolBarMaskTest, BitsAreAppliedAndOnlyAddedWhenSaved)
{
    // Value grids belong to charts: a document whose view charts a channel.
    AddCountingSweeps(2);
    ChartChannelZero();
    CProMainWindow* window = m_frame->GetProMainWindow();
    ASSERT_GT(window->GetChartPanel()->GetCreatedCount(), 0);
    std::vector<CDacChannelSettings>& outputs = m_doc->GetDacSettings(false);
    outputs.assign(1, CDacChannelSettings());
    outputs[0].m_mode = 1;
    uint32_t& mask = m_doc->GetDocumentKeys().toolbarVisible;
    struct Case
    {
        uint32_t applied;
        bool stim, pvLoop, grids;
    };
    // 0x1 stimulator tool panel, 0x8 PV-loop bar, 0x10 value grids hidden.
    const Case cases[] = {{0x1, true, false, true}, {0x8 | 0x10, false, true, false}, {0x0, false, false, true},
                          {0x19, true, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.applied);
        mask = c.applied;
        window->ApplyToolBarsVisibility();
        EXPECT_EQ(window->IsStimToolbarShown(), c.stim);
        EXPECT_EQ(window->IsPVLoopPanelShown(), c.pvLoop);
        EXPECT_EQ(window->IsValueGridShown(), c.grids);
    }
    // Saving adds the shown bars' bits and never clears one.
    mask = 0x4000;
    window->ShowStimToolbar(false);
    window->ShowPVLoopPanel(true, true);
    window->ShowValueGrids(1);
    window->SaveToolBarsVisibility();
    EXPECT_EQ(mask, 0x4008u);
    window->ShowPVLoopPanel(false, true);
    window->ShowStimToolbar(true);
    window->ShowValueGrids(0);
    window->SaveToolBarsVisibility();
    EXPECT_EQ(mask, 0x4019u);
}

namespace
{
// Pixels of the chart's top left corner, where its title is written while the
// value grids are hidden, that differ from the corner's first pixel.
int TitleCornerInk(CMainChartPanel& panel)
{
    const wxImage image = panel.GetChart(0)->RenderBitmap(400, 120).ConvertToImage();
    int ink = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 60; ++x)
            ink += image.GetRed(x, y) != image.GetRed(59, 13) || image.GetGreen(x, y) != image.GetGreen(59, 13) ||
                   image.GetBlue(x, y) != image.GetBlue(59, 13);
    return ink;
}
} // namespace

// "Channel Bars" in the View menu toggles the charts' value grids: the chart
// writes its title only without them, the item's check mark follows, and the
// layout word keeps the hidden state through saving and opening the file.
TEST_F(ToolBarMaskTest, ChannelBarsCommandTogglesTheValueGrids)
{
    AddCountingSweeps(2);
    ChartChannelZero();
    CProMainWindow* window = m_frame->GetProMainWindow();
    ASSERT_GT(window->GetChartPanel()->GetCreatedCount(), 0);
    auto checked = [this] {
        m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        wxMenuItem* item = m_frame->GetMenuBar()->FindItem(11093);
        return item && item->IsChecked();
    };
    uint32_t& word = m_doc->GetDocumentKeys().toolbarVisible;
    window->ShowValueGrids(1);
    const int with_grids = TitleCornerInk(*window->GetChartPanel());
    for (bool shown : {false, true, false})
    {
        SCOPED_TRACE(shown);
        Command(11093);
        EXPECT_EQ(window->IsValueGridShown(), shown);
        EXPECT_EQ(checked(), shown);
        EXPECT_EQ((word & 0x10u) != 0, !shown);
        const int ink = TitleCornerInk(*window->GetChartPanel());
        if (shown)
            EXPECT_EQ(ink, with_grids);
        else
            EXPECT_GT(ink, with_grids + 10) << "the title is written";
    }

    m_ui_script.save_path = wxString::FromUTF8((m_dir.Path() / "grids.kymdata").string());
    ASSERT_TRUE(m_frame->SaveFileAs(true));
    Command(11093);
    ASSERT_TRUE(window->IsValueGridShown());
    m_ui_script.answer = ESaveAnswer::No;
    m_frame->OpenFile(m_ui_script.save_path);
    EXPECT_FALSE(m_frame->GetProMainWindow()->IsValueGridShown());
    EXPECT_FALSE(checked());
    EXPECT_EQ(word & 0x10u, 0x10u);
}

}  // namespace ToolPanelsTestFile
