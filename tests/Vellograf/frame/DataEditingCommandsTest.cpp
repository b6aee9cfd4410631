// The edit commands of the running frame and main window on a document of four
// sweeps (block b's channel 0 holds 1000 b + i at sample i, 10 s at 100 Hz each):
// the real dialogs are answered through the toolkit's modal-dialog hook, and the
// test reads what the user sees afterwards (the sweep grid's labels, the blocks
// the chart shows).
#include "frame/MainFrame.h"
#include "mainwin/ProMainWindow.h"

#include "DialogAnswers.h"
#include "FourSweepsFrameFixture.h"
#include "channelfunctions/ArtifactMarkingDialog.h"
#include "mainwin/MainChartPanel.h"
#include "mainwin/MainWinChView.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "kymBase/datamodule/CountingBlocks.h"
#include "kymBase/datamodule/RecordingOracle.h"

#include <gtest/gtest.h>
#include <wx/choicdlg.h>
#include <wx/grid.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>
#include <wx/textdlg.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <tuple>
#include <vector>

namespace
{
constexpr auto Reply = &CDialogAnswers::Reply;
constexpr auto EnterText = &CDialogAnswers::EnterText;

CDialogAnswers::Answer Choose(int index)
{
    return [index](wxDialog* dialog) {
        auto* choice = dynamic_cast<wxSingleChoiceDialog*>(dialog);
        if (!choice)
            return static_cast<int>(wxID_CANCEL);
        choice->SetSelection(index);
        return static_cast<int>(wxID_OK);
    };
}

class DataEditingCommandsTest : public CFourSweepsFrameFixture
{
protected:
    std::vector<wxString> GridLabels() const
    {
        std::vector<wxString> labels;
        wxGrid* grid = m_window->GetSweepGrid();
        for (int i = 0; i < grid->GetNumberCols(); ++i)
            labels.push_back(grid->GetColLabelValue(i));
        return labels;
    }
    // The first sample and the length of every block, in order.
    std::vector<std::pair<float, size_t>> Blocks()
    {
        std::vector<std::pair<float, size_t>> out;
        for (COnlineBlock& block : Module().GetBlockList())
        {
            const CDataChannel* channel = block.FindDataChannel(0);
            out.emplace_back(channel->GetSample(0), channel->GetSamples().size());
        }
        return out;
    }
    void WindowCommand(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_window);
        m_window->GetEventHandler()->ProcessEvent(event);
    }

    CDialogAnswers m_dialogs;
};
} // namespace

TEST_F(DataEditingCommandsTest, SweepGridShowsOneLabelPerSweep)
{
    EXPECT_TRUE(m_window->GetSweepGrid()->IsShown());
    EXPECT_FALSE(m_window->GetDisplayScrollBar()->IsShown());
    std::vector<wxString> titles;
    for (COnlineBlock& block : Module().GetBlockList())
        titles.push_back(block.GetTitle());
    EXPECT_EQ(GridLabels(), titles);
    EXPECT_EQ(m_window->GetSelectedSweep(), 3); // none was selected: the last one
}

TEST_F(DataEditingCommandsTest, DeleteFromTheSweepMenuAsksThenRemovesTheSweep)
{
    const std::vector<wxString> before = GridLabels();
    ASSERT_EQ(before.size(), 4u);

    // Declined: nothing changes.
    m_dialogs.answers = {Reply(wxID_NO)};
    m_window->SetContextSweep(1);
    WindowCommand(CProMainWindow::ID_SWEEP_DELETE);
    ASSERT_EQ(m_dialogs.titles, (std::vector<wxString>{"Delete Sweep"}));
    EXPECT_EQ(m_dialogs.messages.back(), "Are you sure you want to delete " + before[1] + "?");
    EXPECT_EQ(GridLabels().size(), 4u);

    m_dialogs.answers = {Reply(wxID_YES)};
    m_window->SetContextSweep(1);
    WindowCommand(CProMainWindow::ID_SWEEP_DELETE);
    EXPECT_EQ(GridLabels().size(), 3u);
    EXPECT_EQ(Blocks(), (std::vector<std::pair<float, size_t>>{{0.0f, 1000}, {2000.0f, 1000}, {3000.0f, 1000}}));
    // The last sweep was the selected one: it still is, one place further up.
    EXPECT_EQ(m_window->GetSelectedSweep(), 2);
}

TEST_F(DataEditingCommandsTest, TitleFromTheSweepMenuRenamesTheLabel)
{
    m_dialogs.answers = {EnterText("Baseline")};
    m_window->SetContextSweep(2);
    WindowCommand(CProMainWindow::ID_SWEEP_TITLE);
    ASSERT_EQ(m_dialogs.titles, (std::vector<wxString>{"Edit Sweep Title"}));
    const std::vector<wxString> labels = GridLabels();
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_TRUE(labels[2].Contains("Baseline")) << labels[2];

    // Cancelled: the label stays.
    m_window->SetContextSweep(2);
    WindowCommand(CProMainWindow::ID_SWEEP_TITLE);
    EXPECT_EQ(GridLabels(), labels);
}

TEST_F(DataEditingCommandsTest, ToolsMenuEditsTheBlocksBetweenTheCursors)
{
    // Crop Data with the cursors at 15 s and 25 s keeps the second half of block 1
    // and the first half of block 2. The cursors count from the display's start,
    // which the first sweep puts at 0 s.
    m_doc->SetCurrentBlock(0);
    ASSERT_EQ(Module().GetDisplayStart(), 0.0);
    DisplayState().SetCursors(1500, 2500);
    Command(11174);
    ASSERT_EQ(Blocks(), (std::vector<std::pair<float, size_t>>{{1500.0f, 500}, {2000.0f, 500}}));
    EXPECT_EQ(GridLabels().size(), Module().GetBlockList().size());

    // Edit Block, cancelled at the choice: nothing changes, the window is redrawn.
    m_doc->SetCurrentBlock(0);
    ASSERT_EQ(Module().GetDisplayStart(), 0.0);
    DisplayState().SetCursors(200, 300);
    const int redraws = m_frame->GetEventCounts().redraw;
    Command(11173);
    ASSERT_FALSE(m_dialogs.titles.empty());
    EXPECT_EQ(m_dialogs.titles.back(), "Edit Block");
    ASSERT_EQ(Module().GetBlockList().size(), 2u);
    EXPECT_GT(m_frame->GetEventCounts().redraw, redraws);

    // Edit Block > Edit Block Name renames the block under the first cursor.
    m_dialogs.answers = {Choose(0), EnterText("Cropped")};
    Command(11173);
    ASSERT_EQ(Module().GetBlockList().size(), 2u);
    EXPECT_TRUE(Module().GetBlockList().front().GetTitle().Contains("Cropped"));
    EXPECT_TRUE(GridLabels().front().Contains("Cropped"));
}

TEST_F(DataEditingCommandsTest, EditCommandsNoLongerReportNotAvailable)
{
    m_dialogs.answers = {};
    for (int id : {11173, 11174, 11175})
        Command(id);
    for (const wxString& message : m_log.messages)
        EXPECT_FALSE(message.Contains("not available")) << message;
}

namespace
{
using Interval = std::tuple<uint64_t, uint64_t, int32_t>; // start, end, channel
using Intervals = std::vector<Interval>;
} // namespace

TEST_F(DataEditingCommandsTest, ChartArtifactCommandsMarkAndUnmarkTheBlocks)
{
    CMainChartPanel* panel = m_window->GetChartPanel();
    // The view charts analog channel 0, which the blocks hold.
    auto& charts = m_doc->GetCurrentView().m_chart_channels;
    charts.assign(1, Dspl_Channel_info(0));
    for (CDisplayChannel& display : Module().GetDisplayChannels())
        if (display.GetNumber() == 0)
            charts[0].m_display_channel = &display;
    panel->ChangeView();
    const int slot = 0;
    ASSERT_EQ(panel->GetBoundCount(), 1);
    panel->SetCurrentSlot(slot);
    const int32_t ch = 0;
    auto artifacts = [&] {
        std::vector<Intervals> out;
        for (COnlineBlock& block : Module().GetBlockList())
        {
            Intervals list;
            for (const CArtifact& a : block.GetArtifacts())
                list.emplace_back(a.m_start, a.m_end, a.m_channel);
            out.push_back(list);
        }
        return out;
    };
    auto chartCommand = [&](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(panel);
        panel->GetEventHandler()->ProcessEvent(event);
    };

    // Cursors at 2.5 s (block 0) and 12.5 s (block 1) with the display at 0 s.
    m_doc->SetCurrentBlock(0);
    ASSERT_EQ(Module().GetDisplayStart(), 0.0);
    DisplayState().SetCursors(250, 1250);
    chartCommand(CMainChartPanel::ID_ADD_ARTIFACT);
    EXPECT_EQ(artifacts(), (std::vector<Intervals>{{{250, 1000, ch}}, {{0, 250, ch}}, {}, {}}));

    chartCommand(CMainChartPanel::ID_REMOVE_ARTIFACT); // at the first cursor: block 0's interval
    EXPECT_EQ(artifacts(), (std::vector<Intervals>{{}, {{0, 250, ch}}, {}, {}}));

    chartCommand(CMainChartPanel::ID_ADD_ARTIFACT_ALL);
    EXPECT_EQ(artifacts(), (std::vector<Intervals>{{{250, 1000, -1}}, {{0, 250, ch}, {0, 250, -1}}, {}, {}}));

    chartCommand(CMainChartPanel::ID_DELETE_ALL_ARTIFACTS);
    EXPECT_EQ(artifacts(), (std::vector<Intervals>(4)));

    // The band dialog: valid amplitudes -1 < v < 1500. Block b holds 1000 b + i, so
    // block 1 leaves the band from sample 501 and blocks 2 and 3 lie outside whole.
    float shownUpper = 0, shownLower = 0;
    m_dialogs.answers = {[&](wxDialog* dialog) {
        auto* band = dynamic_cast<CArtifactMarkingDialog*>(dialog);
        if (!band)
            return static_cast<int>(wxID_CANCEL);
        band->GetLimits(shownUpper, shownLower);
        band->GetUpperCtrl()->SetValue(1500.0);
        band->GetLowerCtrl()->SetValue(-1.0);
        return static_cast<int>(wxID_OK);
    }};
    chartCommand(CMainChartPanel::ID_AUTO_ADD_ARTIFACTS);
    ASSERT_EQ(m_dialogs.titles.back(), "Artifact Marking Dialog");
    const CDisplayChannel* shown = charts[static_cast<size_t>(slot)].m_display_channel;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shownUpper, static_cast<float>(shown->GetYMax()));
    EXPECT_EQ(shownLower, static_cast<float>(shown->GetYMin()));
    EXPECT_EQ(artifacts(), (std::vector<Intervals>{{}, {{501, 999, ch}}, {{0, 999, ch}}, {{0, 999, ch}}}));

    // Cancelled: nothing more is marked.
    chartCommand(CMainChartPanel::ID_AUTO_ADD_ARTIFACTS);
    EXPECT_EQ(artifacts(), (std::vector<Intervals>{{}, {{501, 999, ch}}, {{0, 999, ch}}, {{0, 999, ch}}}));
}

// The eye-tracking export of a recording without eye-tracking data tells the user
// so and writes no file, rather than reporting an export that did not happen.
TEST_F(DataEditingCommandsTest, EyeTrackingExportSaysThereIsNothingToExport)
{
    const std::filesystem::path target = m_dir.Path() / "eyes.csv";
    m_ui_script.save_path = wxString::FromUTF8(target.string());
    Command(11160);
    ASSERT_EQ(m_ui_script.save_dialogs, 1);
    EXPECT_FALSE(std::filesystem::exists(target));
    ASSERT_FALSE(m_log.messages.empty());
    EXPECT_TRUE(m_log.messages.back().Contains("no eye-tracking data")) << m_log.messages.back();
    for (const wxString& message : m_log.messages)
        EXPECT_FALSE(message.Contains("not available yet")) << message;
}
