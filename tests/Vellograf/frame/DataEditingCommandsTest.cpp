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
#include "shared/MainWinChView.h"
#include "mainwin/MultiButton.h"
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

namespace DataEditingCommandsTestFile
{

namespace
{
constexpr auto Reply = &CDialogAnswers::Reply;
constexpr auto EnterText = &CDialogAnswers::EnterText;

constexpr auto Choose = &CDialogAnswers::Choose;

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
    m_dialogs.answers = {Reply(wxID_YES)};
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

    // Edit Block > Edit Block Name renames the block under the first cursor. The
    // window shows its selected sweep again after the command: the first one
    // is shown anew, from its start.
    m_doc->SetCurrentBlock(0);
    ASSERT_EQ(Module().GetDisplayStart(), 0.0);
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

namespace
{
// A chart recording of two blocks of 10 s at 256 samples per second (block b's
// channel 0 holds 1000 b + i at sample i), begun at 9:00:00 and 9:00:10, all 20 s
// on show in the shown frame.
class RecordingEditingTest : public CSweepDocumentFixture
{
protected:
    static constexpr double RATE = 256.0;
    static constexpr int POINTS = 2560;

    void SetUp() override
    {
        CSweepDocumentFixture::SetUp();
        RecordTwoChartBlocks(RATE, POINTS);
        m_window = m_frame->GetProMainWindow();
        ChartChannelZero();
        ShowFromStart(20.0);
        ASSERT_EQ(DisplayState().m_num_data_points, 20 * 256);
    }
    // A fresh frame and document with the recording, for the next case of a table.
    void Restart()
    {
        TearDown();
        SetUp();
        m_dialogs.titles.clear();
        m_dialogs.messages.clear();
        m_ui_script.questions = 0;
    }
    // The command, then the window's redraw at idle time.
    void Run(int id)
    {
        Command(id);
        for (int i = 0; i < 6000 && m_window->IsRedrawNeeded(); ++i)
        {
            wxTheApp->Yield(true);
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
    }
    // The first sample, the length and the rate of every block, in order.
    std::vector<std::tuple<float, size_t, double>> Blocks()
    {
        std::vector<std::tuple<float, size_t, double>> out;
        for (COnlineBlock& block : Module().GetBlockList())
        {
            const CDataChannel* channel = block.FindDataChannel(0);
            out.emplace_back(channel->GetSample(0), channel->GetSamples().size(), block.GetRate());
        }
        return out;
    }
    std::pair<int32_t, int32_t> Cursors() const { return {DisplayState().m_cursor1, DisplayState().m_cursor2}; }
    wxString Readout() const { return m_window->GetT2T1Button()->GetLabel(); }
    // The audit trail's messages that name a block edit.
    std::vector<wxString> AuditedEdits()
    {
        std::vector<wxString> lines;
        for (const CAuditTrailEntry& entry : Module().GetAuditTrail())
            if (entry.m_message.StartsWith("Downsample") || entry.m_message.StartsWith("Crop"))
                lines.push_back(entry.m_message);
        return lines;
    }
    std::vector<wxString> DownsampledTo(const wxString& rate)
    {
        std::vector<wxString> lines;
        for (COnlineBlock& block : Module().GetBlockList())
            lines.push_back("Downsample Block" + block.GetTitle() + " to " + rate);
        return lines;
    }

    CProMainWindow* m_window = nullptr;
    CDialogAnswers m_dialogs;
};
} // namespace

// 256 samples per second cannot become 200 by averaging whole groups: the user is
// told which rate is within reach, and nothing changes (not even the cursors).
TEST_F(RecordingEditingTest, DownSampleToAnUnreachableRateIsRefused)
{
    DisplayState().SetCursors(1280, 3200); // 5 s and 12.5 s
    m_dialogs.answers = {Reply(wxID_YES), Choose(7)}; // the whole file, "200"
    Run(11175);
    ASSERT_EQ(m_dialogs.titles, (std::vector<wxString>{"Downsample File", "DownSample Block", "DownSample Block"}));
    EXPECT_EQ(m_dialogs.messages.back(),
              "256 samples per second cannot be lowered to 200 samples per second: averaging takes whole groups of "
              "samples, and the highest lower rate it reaches is 128 samples per second (groups of 2).\n"
              "Nothing has been changed.");
    EXPECT_EQ(Blocks(), (std::vector<std::tuple<float, size_t, double>>{{0.0f, POINTS, RATE}, {1000.0f, POINTS, RATE}}));
    EXPECT_EQ(m_window->GetSpeedLabel()->GetLabel(), "Speed: 256 s/sec");
    EXPECT_TRUE(AuditedEdits().empty());
    EXPECT_EQ(Cursors(), (std::pair<int32_t, int32_t>{1280, 3200}));
}

// 100 is reached only as 128 (groups of 2): asked, then done. The cursors stay at
// their times, the audit trail and the saved file name the rate the data have.
TEST_F(RecordingEditingTest, DownSampleSaysTheRateItReachesAndKeepsTheCursorTimes)
{
    DisplayState().SetCursors(1280, 3200); // 5 s and 12.5 s
    // Declined: nothing changes.
    m_dialogs.answers = {Reply(wxID_YES), Choose(6), Reply(wxID_NO)};
    Run(11175);
    ASSERT_EQ(m_dialogs.titles.size(), 3u);
    EXPECT_EQ(m_dialogs.messages.back(),
              "256 samples per second cannot be lowered to exactly 100 samples per second: averaging groups of 2 "
              "samples gives 128 samples per second.\n\nDownsample to 128 samples per second?");
    EXPECT_EQ(Blocks(), (std::vector<std::tuple<float, size_t, double>>{{0.0f, POINTS, RATE}, {1000.0f, POINTS, RATE}}));
    EXPECT_TRUE(AuditedEdits().empty());

    m_dialogs.answers = {Reply(wxID_YES), Choose(6), Reply(wxID_YES)};
    Run(11175);
    // Means of pairs: (0 + 1) / 2 and (1000 + 1001) / 2 first.
    EXPECT_EQ(Blocks(), (std::vector<std::tuple<float, size_t, double>>{{0.5f, POINTS / 2, 128.0},
                                                                        {1000.5f, POINTS / 2, 128.0}}));
    EXPECT_EQ(m_window->GetSpeedLabel()->GetLabel(), "Speed: 128 s/sec");
    // 5 s and 12.5 s at 128 samples per second.
    EXPECT_EQ(Cursors(), (std::pair<int32_t, int32_t>{640, 1600}));
    EXPECT_TRUE(Readout().Contains("5.000 sec") && Readout().Contains("12.500 sec") && Readout().Contains("7.500 sec"))
        << Readout();
    EXPECT_EQ(AuditedEdits(), DownsampledTo("128"));

    // Saved and opened again: the file holds the data at 128 and the same trail.
    const wxString path = wxString::FromUTF8((m_dir.Path() / "halved.kymdata").string());
    m_ui_script.save_path = path;
    m_ui_script.save_filter = 0;
    ASSERT_TRUE(m_frame->SaveFileAs(true));
    Run(ID_FILE_NEW);
    ASSERT_TRUE(Module().GetBlockList().empty());
    m_ui_script.open_path = path;
    Run(ID_FILE_OPEN);
    ASSERT_EQ(m_frame->GetFilePath(), path);
    EXPECT_EQ(Blocks(), (std::vector<std::tuple<float, size_t, double>>{{0.5f, POINTS / 2, 128.0},
                                                                        {1000.5f, POINTS / 2, 128.0}}));
    EXPECT_EQ(AuditedEdits(), DownsampledTo("128"));
}

// Crop Data cuts every block at once: it says so and waits for Yes. Afterwards
// the cursors are apart again, at one and two thirds of the display.
TEST_F(RecordingEditingTest, CropDataAsksFirstAndLeavesTheCursorsApart)
{
    DisplayState().SetCursors(1280, 3840); // 5 s and 15 s
    const auto whole = std::vector<std::tuple<float, size_t, double>>{{0.0f, POINTS, RATE}, {1000.0f, POINTS, RATE}};
    m_dialogs.answers = {Reply(wxID_NO)};
    Run(11174);
    ASSERT_EQ(m_dialogs.titles, (std::vector<wxString>{"Crop Data"}));
    EXPECT_EQ(m_dialogs.messages.back(),
              "Crop Data keeps only the data between the cursors, from 5.000 s to 15.000 s of the recording, and "
              "deletes the rest of every block: 10.000 s of the 20.000 s recorded.\nThis cannot be undone.\n\n"
              "Crop the data?");
    EXPECT_EQ(Blocks(), whole);
    EXPECT_EQ(Cursors(), (std::pair<int32_t, int32_t>{1280, 3840}));

    m_dialogs.answers = {Reply(wxID_YES)};
    Run(11174);
    // Samples 1280 .. 2559 of the first block and 0 .. 1279 of the second.
    EXPECT_EQ(Blocks(), (std::vector<std::tuple<float, size_t, double>>{{1280.0f, 1280, RATE}, {1000.0f, 1280, RATE}}));
    // The 10 s left fill the display: 2560 points, cursors at 853 and 1706.
    ASSERT_EQ(DisplayState().m_num_data_points, 2560);
    EXPECT_EQ(Cursors(), (std::pair<int32_t, int32_t>{853, 1706}));
    EXPECT_FALSE(Readout().EndsWith("= 0")) << Readout();
    EXPECT_EQ(AuditedEdits(), (std::vector<wxString>{"Crop data between cursors: 5.000 s to 15.000 s of the recording"}));
    EXPECT_TRUE(Module().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT);

    // Two samples left: the display keeps its least width of ten points, and the
    // cursors go to the thirds of the two samples, not past the end of the data.
    DisplayState().SetCursors(1280, 1282);
    m_dialogs.answers = {Reply(wxID_YES)};
    Run(11174);
    EXPECT_EQ(Blocks(), (std::vector<std::tuple<float, size_t, double>>{{1000.0f, 2, RATE}}));
    EXPECT_EQ(DisplayState().m_num_data_points, 10);
    EXPECT_EQ(Cursors(), (std::pair<int32_t, int32_t>{0, 1}));
    EXPECT_FALSE(Readout().EndsWith("= 0")) << Readout();
}

// After an Edit Block operation the cursors stand at the moments they marked
// when those are still in the data, else at the thirds of the display.
TEST_F(RecordingEditingTest, EditBlockKeepsTheCursorsWhereTheirMomentsRemain)
{
    struct Case
    {
        const char* name;
        std::vector<CDialogAnswers::Answer> answers;
        int points;                       // 256 per second of data left
        std::pair<int32_t, int32_t> cursors;
    };
    const std::vector<Case> cases = {
        // The cursors at 2 s and 4 s of the first block.
        {"rename", {Choose(0), EnterText("Rest")}, 5120, {512, 1024}},
        {"delete to first cursor", {Choose(2)}, 4608, {0, 512}},          // 2 s go: 0 s and 2 s
        {"delete from second cursor", {Choose(3)}, 3584, {1194, 2389}},   // 4 s is the end now
        {"crop between the cursors", {Choose(4)}, 3072, {1024, 2048}},
        {"delete between the cursors", {Choose(5)}, 4608, {1536, 3072}},  // 2 s is gone
        {"delete the block", {Choose(1), Reply(wxID_YES)}, 2560, {853, 1706}},
        {"deletion declined", {Choose(1), Reply(wxID_NO)}, 5120, {512, 1024}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Restart();
        DisplayState().SetCursors(512, 1024);
        m_dialogs.answers.assign(c.answers.begin(), c.answers.end());
        Run(11173);
        EXPECT_EQ(DisplayState().m_num_data_points, c.points);
        EXPECT_EQ(Cursors(), c.cursors);
    }
}

// Default Setting starts a new, empty document: with a recording on show it asks
// first; declined (or the save question cancelled) the recording stays.
TEST_F(RecordingEditingTest, DefaultSettingAsksBeforeClosingTheRecording)
{
    struct Case
    {
        int answer;
        ESaveAnswer save;
        size_t blocks;
        int save_questions;
    };
    const std::vector<Case> cases = {
        {wxID_NO, ESaveAnswer::No, 2, 0},
        {wxID_YES, ESaveAnswer::Cancel, 2, 1},
        {wxID_YES, ESaveAnswer::No, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        Restart();
        Module().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
        m_ui_script.answer = c.save;
        m_dialogs.answers = {Reply(c.answer)};
        Run(11177);
        ASSERT_EQ(m_dialogs.titles, (std::vector<wxString>{"Default Setting"}));
        EXPECT_EQ(m_dialogs.messages.back(), "The default settings start a new, empty document: the recording shown "
                                             "now is closed.\n\nClose the recording and load the default settings?");
        EXPECT_EQ(m_ui_script.questions, c.save_questions);
        EXPECT_EQ(Module().GetBlockList().size(), c.blocks);
        if (c.blocks > 0)
            EXPECT_EQ(DisplayState().m_num_data_points, 20 * 256) << "the recording is no longer shown";
    }
}

}  // namespace DataEditingCommandsTestFile
