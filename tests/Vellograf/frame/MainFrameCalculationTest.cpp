// The detection and calculation commands of the running frame on a real
// document: AutoFind steps the cursors over the recording and writes one line
// per hit to the journal or appends them to a file (comma-separated for a
// ".csv" name); AutoMark Peaks puts marks on the peaks of the samples; the
// advanced calculations of the chart's channel remember their parameter masks;
// the stimulus-response export writes one file per stimulus and opens its folder.
#include "DialogAnswers.h"
#include "analysis/StimulusResponseDialog.h"
#include "ScriptedAnalysisUi.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymChGraph.h"
#include "mainwin/MainChartPanel.h"
#include "mainwin/ProMainWindow.h"
#include "frame/AutoFindProgress.h"
#include "analysis/FindDialog.h"
#include "channels/Mark.h"
#include "support/TempDir.h"

#include <wx/ffile.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace MainFrameCalculationTestFile
{

namespace
{
class MainFrameCalculationTest : public CAnalysisFrameFixture
{
protected:
    void SetUp() override
    {
        CAnalysisFrameFixture::SetUp();
        // Without a journal the lines wait in the frame, where the tests read them.
        m_frame->SetJournal(nullptr);
    }
    // Three hits of half a second, each starting where the last one ended.
    void ScriptThreeHalfSecondSteps(bool toFile, const wxString& path)
    {
        m_analysis_ui.find_edit = [toFile, path](CVgfDocument& doc, SAutoFindTarget& target) {
            CFindCalculation find;
            find.m_cursor1.rule = 1;   // from the other cursor
            find.m_cursor2.rule = 0;
            find.m_cursor2.time = 0.5f;
            find.m_repeat_mode = 0;
            find.m_repeat_count = 3;
            doc.GetDataModule().SetFindCalculation(find);
            target.export_to_file = toFile;
            target.path = path;
        };
    }
    void PlaceCursors(int32_t first, int32_t second)
    {
        DisplayState().m_cursor1 = first;
        DisplayState().m_cursor2 = second;
    }
    double CursorTime(bool second) const
    {
        int32_t c1 = 0;
        int32_t c2 = 0;
        DisplayState().GetCursorIndexRange(&c1, &c2);
        return (second ? c2 : c1) / m_doc->GetDataModule().GetCurrentMaxSpeed() +
               m_doc->GetDataModule().GetDisplayStart();
    }
    static std::vector<wxString> Lines(const wxString& text)
    {
        std::vector<wxString> lines;
        wxStringTokenizer tokens(text, "\r\n", wxTOKEN_STRTOK);
        while (tokens.HasMoreTokens())
            lines.push_back(tokens.GetNextToken());
        return lines;
    }
    static wxString ReadFile(const wxString& path)
    {
        wxFFile file(path, "rb");
        wxString text;
        if (file.IsOpened())
            file.ReadAll(&text);
        return text;
    }
    wxString TempPath(const char* name) const { return wxString((m_dir.Path() / name).string()); }
};

class CFolderOpeningFrame : public CMainFrame
{
public:
    using CMainFrame::CMainFrame;
    std::vector<wxString> opened;
    bool OpenHelperFile(const wxString& path) override
    {
        opened.push_back(path);
        return true;
    }
};
} // namespace

TEST_F(MainFrameCalculationTest, AutoFindToTheJournalStepsTheCursorsAndCountsTheHits)
{
    AddFlatBlock();
    ScriptThreeHalfSecondSteps(false, wxString());
    PlaceCursors(20, 50);   // the second cursor at 0.5 s
    Command(11121);
    EXPECT_EQ(m_analysis_ui.asked, 1);
    EXPECT_EQ(Status(), "AutoFind Cycle #3");
    // The third half-second step: 1.5 s to 2 s.
    EXPECT_NEAR(CursorTime(false), 1.5, 0.05);
    EXPECT_NEAR(CursorTime(true), 2.0, 0.05);
    // The title line, then one line per hit, each with the tab separator.
    const std::vector<wxString> lines = Lines(m_frame->GetJournalResults());
    ASSERT_EQ(lines.size(), 4u) << m_frame->GetJournalResults();
    for (const wxString& line : lines)
        EXPECT_TRUE(line.Contains("\t")) << line;
    EXPECT_TRUE(m_log.messages.empty()) << m_log.messages.front();
}

// Over ramps whose samples are their own times (A: t volts, B: 2t volts), each hit's
// line holds every channel's chosen function between the hit's cursors, worked out
// by hand: A's Mean over the half second from s to s + 0.5 is s + 0.25, B's V2-V1 is
// 2 x 0.5 = 1. The main window's charts show the same text at their top right.
TEST_F(MainFrameCalculationTest, AutoFindWritesEachChannelsFunctionBetweenTheHitsCursors)
{
    std::vector<float> a(300);
    std::vector<float> b(300);
    for (size_t i = 0; i < a.size(); ++i)
    {
        a[i] = static_cast<float>(i) / 100.0f;
        b[i] = 2.0f * a[i];
    }
    AddBlock({a, b});
    m_frame->OnFileChanged();
    CDisplayChannel* first = Module().FindDsplChannelByMappedIndex(0);
    CDisplayChannel* second = Module().FindDsplChannelByMappedIndex(1);
    ASSERT_TRUE(first && second && first->GetSettings() && second->GetSettings());
    first->GetSettings()->SetChartFunctionIndex(5);   // Mean
    second->GetSettings()->SetChartFunctionIndex(0);  // V2-V1
    Module().GetDisplaySettings().m_data_separator = 1;   // tab
    ScriptThreeHalfSecondSteps(false, wxString());
    PlaceCursors(20, 50);   // 0.2 s and 0.5 s
    Command(11121);
    ASSERT_EQ(Status(), "AutoFind Cycle #3");
    const std::vector<wxString> lines = Lines(m_frame->GetJournalResults());
    ASSERT_EQ(lines.size(), 4u) << m_frame->GetJournalResults();
    const wxString titleA = first->GetTitle();
    const wxString titleB = second->GetTitle();
    EXPECT_EQ(lines[1], titleA + "\t0.750\t" + titleB + "\t1.000\t");
    EXPECT_EQ(lines[2], titleA + "\t1.250\t" + titleB + "\t1.000\t");
    EXPECT_EQ(lines[3], titleA + "\t1.750\t" + titleB + "\t1.000\t");
    for (const wxString& line : lines)
        EXPECT_FALSE(line.Contains("V2-V1 = 1.00000")) << line;

    // What the charts show after the last hit (1.5 s to 2 s), once the window drew it.
    CMainChartPanel* panel = m_frame->GetProMainWindow()->GetChartPanel();
    panel->UpdateFnValues();
    ASSERT_NE(panel->GetChart(0), nullptr);
    ASSERT_NE(panel->GetChart(1), nullptr);
    EXPECT_EQ(panel->GetChart(0)->GetValueText(), "Mean= 1.750 " + first->GetUnitsText());
    EXPECT_EQ(panel->GetChart(1)->GetValueText(), "V2-V1= 1.000 " + second->GetUnitsText());
}

TEST_F(MainFrameCalculationTest, AutoFindToAFileUsesCommasForCsvNamesAndRestoresTheSeparator)
{
    AddFlatBlock();
    struct SCase
    {
        const char* name;
        const char* separator;
    };
    // The extension test is case-sensitive: capitals keep the user's tab.
    for (const SCase& c : {SCase{"hits.csv", ", "}, SCase{"HITS.CSV", "\t"}, SCase{"hits.txt", "\t"}})
    {
        SCOPED_TRACE(c.name);
        const wxString path = TempPath(c.name);
        Module().GetDisplaySettings().m_data_separator = 1;   // tab
        ScriptThreeHalfSecondSteps(true, path);
        // Two runs append: each writes its title line and its three hits.
        for (int run = 0; run < 2; ++run)
        {
            PlaceCursors(20, 49);
            Command(11121);
        }
        EXPECT_EQ(Module().GetDisplaySettings().m_data_separator, 1);
        const wxString text = ReadFile(path);
        const std::vector<wxString> lines = Lines(text);
        ASSERT_EQ(lines.size(), 8u) << text;
        EXPECT_EQ(lines[0], lines[4]);
        for (const wxString& line : lines)
        {
            EXPECT_TRUE(line.Contains(c.separator)) << line;
            if (wxString(c.separator) != "\t")
                EXPECT_FALSE(line.Contains("\t")) << line;
        }
    }
    EXPECT_TRUE(m_frame->GetJournalResults().empty());
}

TEST_F(MainFrameCalculationTest, AutoFindWithoutAHitWritesOnlyTheTitleLine)
{
    AddFlatBlock();
    m_analysis_ui.find_edit = [](CVgfDocument& doc, SAutoFindTarget& target) {
        CFindCalculation find;
        find.m_repeat_count = 0;   // nothing may be found
        doc.GetDataModule().SetFindCalculation(find);
        target.export_to_file = false;
    };
    Command(11121);
    EXPECT_EQ(Status(), "Starting AutoFind");
    EXPECT_EQ(Lines(m_frame->GetJournalResults()).size(), 1u) << m_frame->GetJournalResults();
}

TEST_F(MainFrameCalculationTest, AutoFindRefusalsAndCancel)
{
    // No recorded time: not even the dialog.
    Command(11121);
    EXPECT_EQ(m_analysis_ui.asked, 0);
    EXPECT_TRUE(m_log.messages.empty());

    AddFlatBlock();
    m_analysis_ui.answer = EAnalysisDialogResult::Cancel;
    Command(11121);
    EXPECT_EQ(m_analysis_ui.asked, 1);
    EXPECT_TRUE(m_frame->GetJournalResults().empty());
    EXPECT_NE(Status(), "Starting AutoFind");
}

TEST_F(MainFrameCalculationTest, AutoFindToAFileThatCannotBeWrittenSaysSoAndStillSteps)
{
    AddFlatBlock();
    const wxString path = TempPath("missing") + "/hits.txt";
    ScriptThreeHalfSecondSteps(true, path);
    PlaceCursors(20, 49);
    Command(11121);
    EXPECT_EQ(Status(), "AutoFind Cycle #3");
    EXPECT_NEAR(CursorTime(false), 1.5, 0.05);
    ASSERT_EQ(m_log.messages.size(), 1u);
    EXPECT_TRUE(m_log.messages[0].Contains(path)) << m_log.messages[0];
    EXPECT_FALSE(wxFileExists(path));
    EXPECT_TRUE(m_frame->GetJournalResults().empty());
}

TEST_F(MainFrameCalculationTest, AutoFindCancelledTakesBackEveryMarkItPlaced)
{
    AddFlatBlock(10000);   // 100 s
    COnlineBlock& block = Module().GetBlockList().front();
    ASSERT_EQ(block.CBlock::AddMark(wxT("keep"), 5, -1), 0);
    auto marks = [&] {
        std::vector<std::pair<wxString, int32_t>> list;
        for (const CMark& mark : block.GetMarks())
            list.emplace_back(mark.GetMarkValue(), mark.GetDatapointIndex());
        return list;
    };
    const auto before = marks();
    m_analysis_ui.find_edit = [](CVgfDocument& doc, SAutoFindTarget& target) {
        CFindCalculation find;
        find.m_cursor1.rule = 1;
        find.m_cursor2.rule = 0;
        find.m_cursor2.time = 0.5f;
        find.m_repeat_count = 150;
        find.m_add_mark1 = true;
        find.m_mark_label1 = wxT("hit");
        doc.GetDataModule().SetFindCalculation(find);
        target.export_to_file = false;
    };
    // The user presses Cancel as soon as the progress shows.
    CAutoFindProgress& progress = *m_frame->GetAutoFindProgress();
    progress.SetShowDelay(0);
    int shown = 0;
    progress.m_on_update = [&shown](wxProgressDialog& dialog) {
        ++shown;
        wxWindow* cancel = dialog.FindWindow(wxID_CANCEL);
        ASSERT_NE(cancel, nullptr);
        wxCommandEvent press(wxEVT_BUTTON, wxID_CANCEL);
        press.SetEventObject(cancel);
        cancel->ProcessWindowEvent(press);
    };
    PlaceCursors(20, 49);
    Command(11121);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Status(), "AutoFind cancelled");
    EXPECT_EQ(marks(), before);
    EXPECT_EQ(progress.GetDialog(), nullptr);
    // The all-blocks list the marks dialog reads has no "hit" either.
    for (const MarkTimeEntry& row : m_doc->GetMarks(false))
        EXPECT_FALSE(row.m_mark_value.StartsWith("hit")) << row.m_mark_value;

    // Not cancelled, the run keeps one numbered mark per region (it starts
    // elsewhere: a search refuses the region it found last).
    progress.m_on_update = nullptr;
    progress.SetShowDelay(CAutoFindProgress::DEFAULT_SHOW_DELAY * 1000);
    PlaceCursors(20, 69);
    Command(11121);
    const auto after = marks();
    ASSERT_EQ(after.size(), 151u);
    EXPECT_EQ(after.front(), before.front());
    EXPECT_EQ(after[1].first, "hit1");
    EXPECT_EQ(after.back().first, "hit150");
}

TEST_F(MainFrameCalculationTest, AutoFindOpensTheFindDialogWithItsRepeatGroup)
{
    AddFlatBlock();
    m_frame->SetAnalysisCommandUi(nullptr);
    const wxString path = TempPath("auto.csv");
    CFindCalculation find;
    find.m_repeat_mode = 0;
    find.m_repeat_count = 1;
    find.m_export_file_name = path;
    Module().SetFindCalculation(find);

    struct SCase
    {
        int answer;
        const char* status;
        size_t lines;   // in the export file afterwards
    };
    // Cancel runs nothing. Find in time mode, selecting 0.5 s every 0.5 s three
    // times: the first region starts at the first cursor (0.2 s), the third at
    // 1.2 s; the title line and one line per hit are appended to the file.
    const SCase cases[] = {{wxID_CANCEL, "", 0}, {wxID_OK, "AutoFind Cycle #3", 4}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.answer);
        m_frame->SetStatusText(wxString(), 0);
        PlaceCursors(20, 49);
        bool repeatShown = false;
        wxString title;
        CDialogAnswers answers;
        answers.answers.push_back([&](wxDialog* dialog) {
            title = dialog->GetTitle();
            wxWindow* group = dialog->FindWindow(CFindDialog::ID_REPEAT_PANEL);
            repeatShown = group && group->IsShown();
            for (int id : {CFindDialog::ID_TIME_SELECT, CFindDialog::ID_TIME_EVERY})
                if (auto* box = dynamic_cast<wxSpinCtrlDouble*>(dialog->FindWindow(id)))
                    box->SetValue(0.5);
            if (auto* count = dynamic_cast<wxSpinCtrl*>(dialog->FindWindow(CFindDialog::ID_REPEAT_COUNT)))
                count->SetValue(3);
            return c.answer;
        });
        Command(11121);
        EXPECT_EQ(title, "Find Dialog");
        EXPECT_TRUE(repeatShown);
        EXPECT_EQ(Status(), c.status);
        const wxString text = wxFileExists(path) ? ReadFile(path) : wxString();
        EXPECT_EQ(Lines(text).size(), c.lines) << text;
    }
    EXPECT_EQ(Module().GetFindCalculation().m_repeat_count, 3);
    EXPECT_NEAR(CursorTime(false), 1.2, 0.05);
    EXPECT_NEAR(CursorTime(true), 1.7, 0.05);
    EXPECT_TRUE(m_log.messages.empty()) << m_log.messages.front();
}

// Auto Find used again, as a user does: Time mode, Select 1 s, Every 2 s, Number
// 5 on 30 s at 100/s from a cursor at 0.2 s. Each run writes its five rows, the
// second from where the first left the cursors (8.2 s, its first region where
// the cursor is), the third after two Find Next steps (2 s each); the dialog
// opens again with the 1 and 2 the user set.
TEST_F(MainFrameCalculationTest, AutoFindRunAgainWritesEveryRegionAndKeepsTheTimeBoxes)
{
    AddFlatBlock(3000);
    m_frame->SetAnalysisCommandUi(nullptr);
    PlaceCursors(20, 49);
    struct SRun
    {
        int find_next_steps;   // Find Next (Ctrl+F) steps before the run
        double last_start;     // the run's fifth region, 1 s long
    };
    const SRun runs[] = {{0, 8.2}, {0, 16.2}, {2, 28.2}};
    size_t lines_before = 0;
    for (size_t k = 0; k < std::size(runs); ++k)
    {
        SCOPED_TRACE(k);
        for (int step = 0; step < runs[k].find_next_steps; ++step)
            Command(11120);
        double shown_select = -1.0;
        double shown_every = -1.0;
        CDialogAnswers answers;
        answers.answers.push_back([&](wxDialog* dialog) {
            auto* find = dynamic_cast<CFindDialog*>(dialog);
            auto* select = dynamic_cast<wxSpinCtrlDouble*>(dialog->FindWindow(CFindDialog::ID_TIME_SELECT));
            auto* every = dynamic_cast<wxSpinCtrlDouble*>(dialog->FindWindow(CFindDialog::ID_TIME_EVERY));
            auto* count = dynamic_cast<wxSpinCtrl*>(dialog->FindWindow(CFindDialog::ID_REPEAT_COUNT));
            if (!find || !select || !every || !count)
                return static_cast<int>(wxID_CANCEL);
            shown_select = select->GetValue();
            shown_every = every->GetValue();
            if (k == 0)
            {
                find->SelectFindMode(CFindDialog::MODE_TIME);
                select->SetValue(1.0);
                every->SetValue(2.0);
                count->SetValue(5);
            }
            return static_cast<int>(wxID_OK);
        });
        Command(11121);
        if (k > 0)
        {
            EXPECT_DOUBLE_EQ(shown_select, 1.0);
            EXPECT_DOUBLE_EQ(shown_every, 2.0);
        }
        EXPECT_EQ(Status(), "AutoFind Cycle #5");
        const std::vector<wxString> lines = Lines(m_frame->GetJournalResults());
        // The title line and one line per region.
        EXPECT_EQ(lines.size() - lines_before, 6u) << m_frame->GetJournalResults();
        lines_before = lines.size();
        EXPECT_NEAR(CursorTime(false), runs[k].last_start, 0.015);
        EXPECT_NEAR(CursorTime(true), runs[k].last_start + 1.0, 0.015);
    }
    EXPECT_TRUE(m_log.messages.empty()) << m_log.messages.front();
}

// The Auto Find dialog offers the journal or a file as the target: choosing
// "Export to File" asks for the file ("Redirect AutoFind Data"), and the run
// writes there; choosing "Export to Journal" sends the lines to the journal and
// forgets the file.
TEST_F(MainFrameCalculationTest, AutoFindDialogChoosesTheJournalOrAFile)
{
    AddFlatBlock();
    m_frame->SetAnalysisCommandUi(nullptr);
    const wxString path = TempPath("chosen.txt");
    struct SCase
    {
        bool to_file;
        int32_t cursor;   // where the first cursor starts (a region not found before)
        size_t file_lines;
        size_t journal_lines;
    };
    for (const SCase& c : {SCase{true, 20, 2, 0}, SCase{false, 100, 2, 2}})
    {
        SCOPED_TRACE(c.to_file);
        PlaceCursors(c.cursor, c.cursor + 29);
        std::vector<wxString> titles;
        wxString labels;
        CDialogAnswers answers;
        answers.answers.push_back([&](wxDialog* dialog) {
            auto* journal = dynamic_cast<wxRadioButton*>(dialog->FindWindow(CFindDialog::ID_EXPORT_JOURNAL));
            auto* file = dynamic_cast<wxRadioButton*>(dialog->FindWindow(CFindDialog::ID_EXPORT_FILE));
            if (!journal || !file)
                return static_cast<int>(wxID_CANCEL);
            labels = journal->GetLabel() + "|" + file->GetLabel();
            // One region of half a second from the first cursor.
            for (int id : {CFindDialog::ID_TIME_SELECT, CFindDialog::ID_TIME_EVERY})
                if (auto* box = dynamic_cast<wxSpinCtrlDouble*>(dialog->FindWindow(id)))
                    box->SetValue(0.5);
            if (auto* count = dynamic_cast<wxSpinCtrl*>(dialog->FindWindow(CFindDialog::ID_REPEAT_COUNT)))
                count->SetValue(1);
            if (auto* find = dynamic_cast<CFindDialog*>(dialog))
                find->m_choose_export_file = [&](const wxString& title, const wxString&) {
                    titles.push_back(title);
                    return path;
                };
            wxRadioButton* chosen = c.to_file ? file : journal;
            chosen->SetValue(true);
            wxCommandEvent click(wxEVT_RADIOBUTTON, chosen->GetId());
            click.SetEventObject(chosen);
            chosen->ProcessWindowEvent(click);
            return static_cast<int>(wxID_OK);
        });
        Command(11121);
        EXPECT_EQ(labels, "Export to Journal|Export to File");
        EXPECT_EQ(Status(), "AutoFind Cycle #1");
        const wxString text = wxFileExists(path) ? ReadFile(path) : wxString();
        EXPECT_EQ(Lines(text).size(), c.file_lines) << text;
        EXPECT_EQ(Lines(m_frame->GetJournalResults()).size(), c.journal_lines) << m_frame->GetJournalResults();
        EXPECT_EQ(Module().GetFindCalculation().m_export_file_name, c.to_file ? path : wxString());
        if (c.to_file)
            EXPECT_EQ(titles, std::vector<wxString>{"Redirect AutoFind Data"});
        else
            EXPECT_TRUE(titles.empty());
    }
}

TEST_F(MainFrameCalculationTest, AutoMarkPeaksMarksEachPeakOfTheSamples)
{
    // Triangles of height 10 on a zero line, their tops at samples 55 and 155.
    std::vector<float> samples(300, 0.0f);
    for (int top : {55, 155})
        for (int k = -5; k <= 5; ++k)
            samples[static_cast<size_t>(top + k)] = 10.0f - 2.0f * static_cast<float>(std::abs(k));
    AddBlock({samples});
    m_analysis_ui.peak_edit = [](CPeakAnalysisSettings& s) {
        s.m_start_mark = -1;
        s.m_end_mark = -1;
        s.m_channel = 0;
        s.m_start_threshold = 5.0;
        s.m_end_threshold = 5.0;
        s.m_parameters[CPeakAnalysisSettings::PARAM_START_MODE] = CPeakAnalysisSettings::MODE_RISING;
        s.m_parameters[CPeakAnalysisSettings::PARAM_END_MODE] = CPeakAnalysisSettings::MODE_FALLING;
        s.m_flags |= CPeakAnalysisSettings::MARK_MAXIMUM;
    };
    const int redraws = m_frame->GetEventCounts().redraw;
    Command(CVgfDocument::ID_AUTOMARK_PEAKS);
    EXPECT_EQ(m_frame->GetEventCounts().redraw, redraws + 1);
    const std::vector<MarkTimeEntry>& marks = Module().GetAllMarks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].m_mark_value, "Peak_Max#1");
    EXPECT_NEAR(marks[0].m_time, 0.55, 0.011);
    EXPECT_EQ(marks[1].m_mark_value, "Peak_Max#2");
    EXPECT_NEAR(marks[1].m_time, 1.55, 0.011);

    // Cancelled: no further marks, but the window is still redrawn.
    m_analysis_ui.answer = EAnalysisDialogResult::Cancel;
    Command(CVgfDocument::ID_AUTOMARK_PEAKS);
    EXPECT_EQ(Module().GetAllMarks().size(), 2u);
    EXPECT_EQ(m_frame->GetEventCounts().redraw, redraws + 2);
}

TEST_F(MainFrameCalculationTest, AutoMarkPeaksWithoutDataWarnsAndAsksNothing)
{
    Command(CVgfDocument::ID_AUTOMARK_PEAKS);
    EXPECT_EQ(m_analysis_ui.asked, 0);
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages.front(), "Warning!!!. No data recorded in file.");
}

TEST_F(MainFrameCalculationTest, AdvancedCalculationsWorkOnTheChartsChannelAndRememberTheMask)
{
    AddFlatBlock();
    // Without a context channel nothing is asked.
    m_doc->SetMenuChannel(-1);
    Command(13486);
    EXPECT_EQ(m_analysis_ui.asked, 0);

    m_doc->SetMenuChannel(0);
    ASSERT_NE(m_doc->FindDsplChannelByMappedIndex(0), nullptr);
    const int commands[] = {13486, 13487, 13488, 13489};
    for (int mode = 0; mode < 4; ++mode)
    {
        SCOPED_TRACE(mode);
        m_analysis_ui.answer = EAnalysisDialogResult::Ok;
        m_analysis_ui.mask_chosen = 0x10u + static_cast<uint32_t>(mode);
        m_analysis_ui.results = wxString::Format("result %d\r\n", mode);
        Command(commands[mode]);
        EXPECT_EQ(m_analysis_ui.mode, mode);
        EXPECT_EQ(m_analysis_ui.last_title, "Spirometry Calculations");
        EXPECT_EQ(m_analysis_ui.separator, "\t");
        EXPECT_EQ(m_analysis_ui.mask_offered, 0u);
        EXPECT_EQ(m_frame->GetAdvancedCalcMask(mode), 0x10u + static_cast<uint32_t>(mode));

        // Cancelled: the dialog is offered the remembered mask, which stays.
        m_analysis_ui.answer = EAnalysisDialogResult::Cancel;
        m_analysis_ui.mask_chosen = 0xffu;
        Command(commands[mode]);
        EXPECT_EQ(m_analysis_ui.mask_offered, 0x10u + static_cast<uint32_t>(mode));
        EXPECT_EQ(m_frame->GetAdvancedCalcMask(mode), 0x10u + static_cast<uint32_t>(mode));
    }
    EXPECT_EQ(m_frame->GetJournalResults(), "result 0\r\nresult 1\r\nresult 2\r\nresult 3\r\n");
}

TEST_F(MainFrameCalculationTest, StimulusResponseExportWritesOneFilePerStimulusAndOpensTheFolder)
{
    m_frame->Destroy();
    auto* frame = new CFolderOpeningFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition, wxSize(800, 600),
                                          wxDEFAULT_FRAME_STYLE, m_doc.get());
    m_frame = frame;
    m_frame->SetFileCommandUi(&m_ui_script);
    m_frame->SetAnalysisCommandUi(&m_analysis_ui);
    m_frame->UseUnattendedFileUi();
    AddFlatBlock();

    const std::filesystem::path folder = m_dir.Path() / "responses";
    std::filesystem::create_directories(folder);
    m_analysis_ui.stim_file = wxString((folder / "run.csv").string());
    m_analysis_ui.stim_edit = [](CStimRespMeasurementSettings& s) {
        for (const char* name : {"light", "tone", "touch"})
        {
            CStimRespStimulus stimulus;
            stimulus.m_name = name;
            s.m_stimuli.push_back(stimulus);
        }
    };
    // Cancelled file chooser: nothing written.
    m_analysis_ui.stim_file.clear();
    Command(CVgfDocument::ID_STIMULUS_RESPONSE);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_TRUE(frame->opened.empty());

    m_analysis_ui.stim_file = wxString((folder / "run.csv").string());
    Command(CVgfDocument::ID_STIMULUS_RESPONSE);
    for (const char* name : {"run_light.csv", "run_tone.csv", "run_touch.csv"})
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(folder / "run.csv"));
    ASSERT_EQ(frame->opened.size(), 1u);
    EXPECT_EQ(frame->opened.front(), wxString(folder.string()));
    EXPECT_EQ(m_doc->GetDataModule().GetStimRespSettings().m_stimuli.size(), 3u);
    EXPECT_FALSE(m_analysis_ui.titles.empty());
}

// The menu command with the program's own dialogs: the stimulus-response dialog,
// answered by a user who defines one stimulus and one response, then the file
// chooser; the table holds the means worked out by hand
// (channel 0 holds i at sample i, 100 Hz: the mean of 10..14 is 12).
TEST_F(MainFrameCalculationTest, StimulusResponseFromTheMenuWithTheProgramsOwnDialogs)
{
    // The old frame goes first: going later it would take the data module's host with it.
    m_frame->Destroy();
    wxTheApp->ProcessIdle();
    auto* frame = new CFolderOpeningFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition, wxSize(800, 600),
                                          wxDEFAULT_FRAME_STYLE, m_doc.get());
    m_frame = frame;
    m_frame->SetFileCommandUi(&m_ui_script);
    m_frame->SetAnalysisCommandUi(nullptr);
    m_frame->UseUnattendedFileUi();
    std::vector<float> ramp(300);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i);
    AddBlock({ramp});
    CBlock& block = Module().GetBlockList().front();
    block.GetAcquisitionSettings().SetStartTime(wxDateTime(1, wxDateTime::Jan, 2024, 10, 0, 0));
    block.AddMark("S1", 10, -1);
    block.AddMark("X", 30, -1);
    block.AddMark("S2", 50, -1);
    const std::filesystem::path folder = m_dir.Path() / "tables";
    std::filesystem::create_directories(folder);

    CDialogAnswers answers;
    wxString title;
    answers.answers.push_back([&](wxDialog* shown) {
        auto* dialog = dynamic_cast<CStimulusResponseDialog*>(shown);
        if (!dialog)
            return static_cast<int>(wxID_CANCEL);
        title = dialog->GetTitle();
        ClickButton(dialog, CStimulusResponseDialog::ID_ADD_STIMULUS);
        dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(CStimulusResponseDialog::ID_STIMULUS_NAME, dialog))
            ->SetValue("tone");
        dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(CStimulusResponseDialog::ID_MASK, dialog))->SetValue("S?");
        ClickButton(dialog, CStimulusResponseDialog::ID_SAVE_STIMULUS);
        ClickButton(dialog, CStimulusResponseDialog::ID_ADD_RESPONSE);
        dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(CStimulusResponseDialog::ID_RESPONSE_NAME, dialog))
            ->SetValue("Mean");
        dynamic_cast<wxSpinCtrlDouble*>(wxWindow::FindWindowById(CStimulusResponseDialog::ID_TO, dialog))
            ->SetValue(0.05);
        ClickButton(dialog, CStimulusResponseDialog::ID_SAVE_RESPONSE);
        return static_cast<int>(wxID_OK);
    });
    answers.answers.push_back(CDialogAnswers::ChooseFile(wxString::FromUTF8((folder / "run.csv").string())));
    m_log.messages.clear();
    Command(CVgfDocument::ID_STIMULUS_RESPONSE);
    EXPECT_EQ(title, "Stimulus Response Dialog");
    // Unattended, the closing message goes to the log.
    ASSERT_EQ(m_log.messages.size(), 1u);
    EXPECT_TRUE(m_log.messages.front().EndsWith("Exported Stimulus Response Data to file.")) << m_log.messages.front();
    const std::vector<wxString> lines = Lines(ReadFile(wxString::FromUTF8((folder / "run_tone.csv").string())));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "tone, Match Mark: S?, Correct Response Channel: None");
    EXPECT_EQ(lines[2], "Time,Mark,Stim Offset(ms),Mean,");
    EXPECT_EQ(lines[3], "2024-01-01 10:00:00.100,S1,-,12,");
    EXPECT_EQ(lines[4], "2024-01-01 10:00:00.500,S2,-,52,");
    ASSERT_EQ(frame->opened.size(), 1u);
    EXPECT_EQ(frame->opened.front(), wxString::FromUTF8(folder.string()));
    EXPECT_EQ(Module().GetStimRespSettings().m_stimuli.at(0).m_name, "tone");
}

TEST_F(MainFrameCalculationTest, AdvancedCalculationCommandsOpenTheProgramsOwnDialog)
{
    AddFlatBlock();
    m_frame->SetAnalysisCommandUi(nullptr);
    m_doc->SetMenuChannel(0);
    const std::pair<int, const char*> cases[] = {{13486, "Spirometry Calculations"},
                                                 {13487, "ECG Calculations"},
                                                 {13488, "Blood Pressure Calculations"},
                                                 {13489, "Peak Analysis"}};
    for (const auto& [command, title] : cases)
    {
        CDialogAnswers answers;
        answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
        m_log.messages.clear();
        Command(command);
        ASSERT_EQ(answers.titles.size(), 1u) << command;
        EXPECT_EQ(answers.titles.front(), title);
        EXPECT_TRUE(m_log.messages.empty()) << m_log.messages.front();
    }
    EXPECT_EQ(m_frame->GetJournalResults(), "");
}

namespace
{
class CScriptedGasUi : public CVgfDocument::IGasCalibrationUi
{
public:
    CVgfDocument::GasCalibrationPoints points;
    bool ok = true;
    int dialogs = 0;
    bool RunCalibrationDialog(wxWindow*, CDisplayChannel&, CDisplayChannel&,
                              CVgfDocument::GasCalibrationPoints& out) override
    {
        ++dialogs;
        out = points;
        return ok;
    }
    bool AskRedoOutOfRange() override { return false; }
    void ShowGasCheckList(wxWindow*) override {}
};
} // namespace

TEST_F(MainFrameCalculationTest, GasCalibrationPutsBothRegionsOnTheirReferenceValues)
{
    // O2 on analog 0 and CO2 on analog 1: room air for the first second, the
    // calibration gas from 1.5 s on.
    std::vector<float> o2(300, 1.0f);
    std::vector<float> co2(300, 0.2f);
    for (size_t i = 150; i < 300; ++i)
    {
        o2[i] = 2.0f;
        co2[i] = 1.0f;
    }
    AddBlock({o2, co2});
    // Until the mixing-chamber calculation names its gas channels the user is
    // offered them; cancelled, nothing is calibrated and nothing more is said.
    Module().GetOnlineCalcList()[11 - 1]->m_channels.clear();
    {
        CDialogAnswers answers;
        answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
        Command(CVgfDocument::ID_CALIBRATE_GASES);
        EXPECT_EQ(answers.titles, std::vector<wxString>{"Gas Calibration Channels"});
    }
    EXPECT_TRUE(m_log.messages.empty()) << m_log.messages.front();
    Module().GetOnlineCalcList()[11 - 1]->m_channels = {0, 1};
    double start = 0.0;
    double span = 3.0;
    ASSERT_EQ(Module().FillDisplayChannels(start, span), 0);

    // Without the calibration dialog the user is told, and nothing changes.
    Command(CVgfDocument::ID_CALIBRATE_GASES);
    ASSERT_EQ(m_log.messages.size(), 1u);
    EXPECT_TRUE(m_log.messages.front().EndsWith("The gas calibration dialog is not available yet."))
        << m_log.messages.front();

    CScriptedGasUi gas;
    gas.points.room_start = 10;
    gas.points.room_end = 90;
    gas.points.gas_start = 160;
    gas.points.gas_end = 240;
    gas.points.o2_room = 20.93;
    gas.points.o2_gas = 16.0;
    gas.points.co2_room = 0.04;
    gas.points.co2_gas = 4.0;
    m_doc->SetGasCalibrationUi(&gas);
    m_log.messages.clear();
    const int redraws = m_frame->GetEventCounts().redraw;
    Command(CVgfDocument::ID_CALIBRATE_GASES);
    m_doc->SetGasCalibrationUi(nullptr);
    EXPECT_EQ(gas.dialogs, 1);
    EXPECT_EQ(m_frame->GetEventCounts().redraw, redraws + 2);
    EXPECT_TRUE(m_log.messages.empty()) << m_log.messages.front();

    // What the channels now read in the two regions: the reference values.
    start = 0.0;
    span = 3.0;
    ASSERT_EQ(Module().FillDisplayChannels(start, span), 0);
    CDisplayChannel* o2Channel = Module().FindDsplChannelByMappedIndex(0);
    CDisplayChannel* co2Channel = Module().FindDsplChannelByMappedIndex(1);
    ASSERT_NE(o2Channel, nullptr);
    ASSERT_NE(co2Channel, nullptr);
    // The O2 line passes 0.05 above the room-air value entered.
    EXPECT_NEAR(o2Channel->GetMeanBetween(10, 90), 20.98, 1e-3);
    EXPECT_NEAR(o2Channel->GetMeanBetween(160, 240), 16.0, 1e-3);
    EXPECT_NEAR(co2Channel->GetMeanBetween(10, 90), 0.04, 1e-3);
    EXPECT_NEAR(co2Channel->GetMeanBetween(160, 240), 4.0, 1e-3);
}

}  // namespace MainFrameCalculationTestFile
