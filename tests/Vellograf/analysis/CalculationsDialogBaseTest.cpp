// The common analysis-window frame in the running main frame: opened from the
// analysis menu, reused after closing, Sync, the idle work, the results sheet
// as the user reads it, Table Options, copies, exports and templates.
#include "TestAnalysisDialog.h"
#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/frame/ScriptedAnalysisUi.h"

#include "analysis/AnalysisDialogRegistry.h"
#include "analysis/OfflineCalculationsOptionsDialog.h"
#include "shared/ResultsSheet.h"
#include "charts/ChartEvents.h"
#include "charts/XYDataChart.h"
#include "frame/MainFrame.h"
#include "shared/AppResources.h"
#include "charts/MultiYAxisPanel.h"
#include "shared/HtmlDialog.h"
#include "support/ColumnsOnScreen.h"
#include "support/CommaLocale.h"
#include "support/FullFolder.h"

#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/listbox.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace CalculationsDialogBaseTestFile
{

namespace
{
constexpr int BP_COMMAND = 11136;   // Analysis menu: blood pressure, kind 1
constexpr int KIND = 1;

// Binary mode keeps CR LF pairs as they are on disk, which the line-end checks rely on. A file
// that cannot be opened gives an empty string, not an error.
std::string ReadBytes(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A reader written from RFC 4180 (with a blank after each comma skipped):
// the records of a CSV text, each a list of fields.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text)
{
    // A quoted field is consumed whole by an inner loop, so commas and line breaks inside quotes
    // never reach the separator checks further down.
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    size_t i = 0;
    // True at the start of the text and right after a comma or line end, so just one blank is
    // dropped there. For ",  Spike " the first blank goes and the field reads " Spike ".
    bool at_field_start = true;
    while (i < text.size())
    {
        const char c = text[i];
        if (at_field_start && c == ' ')
        {
            ++i;
            at_field_start = false;
            continue;
        }
        // The skipped blank has already cleared at_field_start, so the empty field is tested as
        // well. Without it the quote in ', "beat' would be taken as an ordinary character.
        if ((at_field_start || field.empty()) && c == '"')
        {
            ++i;
            while (i < text.size())
            {
                // A doubled quote stands for one quote inside the field, so both characters are
                // consumed: "beat ""A"", first" in quotes is read as beat "A", first.
                if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"')
                {
                    field += '"';
                    i += 2;
                }
                else if (text[i] == '"')
                {
                    ++i;
                    break;
                }
                else
                    field += text[i++];
            }
            at_field_start = false;
            continue;
        }
        if (c == ',')
        {
            record.push_back(field);
            field.clear();
            at_field_start = true;
            ++i;
            continue;
        }
        // Only CR LF ends a record; a lone LF stays in the field, so a file with bare LF line ends
        // would fail the record comparisons. An empty line gives a record with one empty field,
        // not an empty record.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
        {
            record.push_back(field);
            records.push_back(record);
            record.clear();
            field.clear();
            at_field_start = true;
            i += 2;
            continue;
        }
        field += c;
        at_field_start = false;
        ++i;
    }
    // Takes a last record that has no line end. Text that finishes with CR LF leaves both field
    // and record empty here, so no extra record appears and records.back() is the last real line.
    if (!field.empty() || !record.empty())
    {
        record.push_back(field);
        records.push_back(record);
    }
    return records;
}

// Runs each test against a real main frame whose window for KIND is swapped for
// CTestAnalysisDialog, which logs its calls and opens up its members. File dialogs and the
// clipboard are replaced through static hooks, so no test waits for a user.
class AnalysisWindowTest : public CAnalysisFrameFixture
{
protected:
    void SetUp() override
    {
        CAnalysisFrameFixture::SetUp();
        m_frame->SetAnalysisCommandUi(nullptr);   // the program's own: the registry
        // The registry is one shared instance that outlives the test, so the factory has to be
        // read before Register replaces it; TearDown puts it back.
        m_program_window = CAnalysisDialogRegistry::Instance().Get(KIND);
        CAnalysisDialogRegistry::Instance().Register(
            KIND, [](wxWindow* parent, int id, const wxString& title, const wxSize& size, long style, int) {
                return new CTestAnalysisDialog(parent, id, title, size, style);
            });
        // The base name of this path, without folder and extension, is what the window title and
        // the first line of copies and exports show: "Test Analysis : rat 7".
        m_doc->SetFilePath(wxFileName(wxString((m_dir.Path() / "rat 7.kymdata").string())).GetFullPath());
        AddFlatBlock(3000);   // 30 s at 100 samples per second
    }
    // The file chooser captures this fixture and the clipboard sinks capture locals of a test by
    // reference. Both hooks are static, so they are cleared here before the next test can reach
    // them.
    void TearDown() override
    {
        CAnalysisDialogRegistry::Instance().Register(KIND, m_program_window);
        CCalculationsDialogBase::SetFileChooser(nullptr);
        CCalculationsDialogBase::SetClipboardSink(nullptr);
        CAnalysisFrameFixture::TearDown();
    }

    // Opens the window by the menu command, as a user does, so a repeated call gives back the same
    // window. The result is null when the frame has no window for the kind or one of another
    // class, hence the ASSERT after each call.
    CTestAnalysisDialog* Open()
    {
        Command(BP_COMMAND);
        return dynamic_cast<CTestAnalysisDialog*>(m_frame->GetAnalysisDialog(KIND));
    }
    // The four rows of the hand computation: (time, amplitude, rate), ticked.
    static void FillFourRows(CTestAnalysisDialog& d)
    {
        // The rate -1.0 of the second row means "no value", while the amplitude -1.0 of the fourth
        // is an ordinary number. The third row is unticked, so its 4.5 and 90 appear in the sheet
        // but must stay out of the statistics.
        d.SetRows({{0.5, 1.0, 60.0}, {1.25, 2.0, -1.0}, {2.0, 4.5, 90.0}, {3.0, -1.0, 80.0}},
                  {true, true, false, true});
        d.UpdateResultsTable();
    }
    // Parameters 1 and 3 shown, one ticked row: Time 0.50 s, Rate 60.0 bpm.
    static void ShowOneRowOfColumnsOneAndThree(CTestAnalysisDialog& d)
    {
        // Mask bits are parameter numbers counted from 1: Time 1, Amplitude 2, Rate 3.
        // OnUpdateTableColumns has to follow a mask change so that the sheet gets its new columns,
        // here Sel, Time and Rate, before the rows are filled in.
        d.m_calc_data.m_column_mask.reset();
        d.m_calc_data.m_column_mask.set(1).set(3);
        d.OnUpdateTableColumns();
        d.SetRows({{0.5, 1.0, 60.0}}, {true});
        d.UpdateResultsTable();
    }
    // Gives the cell texts without the row label. With n results the sheet has the units in row 0,
    // results in rows 1 to n, a blank row, then #, Mean, SD, Max and Min, so Mean is row n + 3:
    // row 7 for four results, row 6 for three.
    static std::vector<wxString> Row(const CResultsSheet& sheet, int row)
    {
        std::vector<wxString> cells;
        for (int c = 0; c < sheet.GetColCount(); ++c)
            cells.push_back(sheet.GetCellText(row, c));
        return cells;
    }
    // Every file the file dialogs are asked for gets this answer.
    void AnswerFiles(const wxString& path, int filter)
    {
        // A later call replaces the earlier answer but m_requests keeps growing, so tests that
        // export several times look at its last entry. The filter is a 0-based index into the file
        // kinds: 0 CSV, 1 text, 2 PNG and 3 JPEG for an export.
        CCalculationsDialogBase::SetFileChooser(
            [this, path, filter](wxWindow*, const CCalculationsDialogBase::SFileRequest& request) {
                m_requests.push_back(request);
                return CCalculationsDialogBase::SFileChoice{true, path, filter};
            });
    }
    // Only joins the path and creates nothing, so a name with a folder that does not exist serves
    // as a target that cannot be written.
    wxString TempPath(const char* name) const { return wxString((m_dir.Path() / name).string()); }

    std::vector<CCalculationsDialogBase::SFileRequest> m_requests;
    CAnalysisDialogRegistry::Factory m_program_window;   // the kind's own window, put back afterwards
};
} // namespace

TEST_F(AnalysisWindowTest, TheAnalysisMenuOpensTheWindowAndClosingHidesItForReuse)
{
    ASSERT_NE(m_frame->GetMenuBar()->FindItem(BP_COMMAND), nullptr);
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsShown());
    EXPECT_EQ(d->GetId(), 11028 + KIND);
    EXPECT_EQ(d->GetTitle(), "Test Analysis : rat 7");
    // The log keeps calls in order; building the controls has to come before anything that reads
    // or fills them.
    EXPECT_EQ(d->calls.front(), "CreateControls");

    // The user changes a setting and closes the window: the setting is stored
    // in the data module under the kind and the window is only hidden.
    d->m_setting_box->SetValue("42.5");
    d->Close();
    // wxWidgets deletes destroyed top-level windows in idle time. Running it here makes a close
    // that destroys the window show up, instead of leaving a pointer that still happens to work.
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(d->IsShown());
    EXPECT_EQ(Module().GetOfflineCalcData(KIND).GetParameter(0), 42.5);
    EXPECT_EQ(m_frame->GetAnalysisDialog(KIND), d);

    // The next command shows the same window, bound again.
    Module().SetOfflineCalcData([] {
        // Changes the stored record while the window is hidden. Reopening has to read it again:
        // the box must show 7, not the 42.5 it held when it was closed.
        COfflineCalcData r;
        r.m_analysis_type = KIND;
        r.m_parameters = {7.0};
        return r;
    }());
    CTestAnalysisDialog* again = Open();
    EXPECT_EQ(again, d);
    EXPECT_TRUE(d->IsShown());
    EXPECT_EQ(d->m_setting_box->GetValue(), "7");
    // Counts the analysis windows among the frame's children, so a second one made and left behind
    // would be noticed even though the frame returns the first.
    int windows = 0;
    for (wxWindow* child : m_frame->GetChildren())
        windows += dynamic_cast<CCalculationsDialogBase*>(child) != nullptr;
    EXPECT_EQ(windows, 1);

    // "&OK" stores and hides the same way.
    d->m_setting_box->SetValue("3");
    ClickButton(d, wxID_OK);
    EXPECT_FALSE(d->IsShown());
    EXPECT_EQ(Module().GetOfflineCalcData(KIND).GetParameter(0), 3.0);
}

TEST_F(AnalysisWindowTest, AKindWithoutAWindowIsReportedAsNotAvailable)
{
    // This comes before any window is opened, so the frame has nothing to reuse and must ask the
    // registry. TearDown registers the kind again.
    CAnalysisDialogRegistry::Instance().Unregister(KIND);
    Command(BP_COMMAND);
    EXPECT_EQ(m_frame->GetAnalysisDialog(KIND), nullptr);
    EXPECT_TRUE(m_log.Has("The blood pressure analysis window is not available yet."));
}

TEST_F(AnalysisWindowTest, SyncShowsTheRangeTheWindowWasOpenedOnInTheMainWindow)
{
    m_doc->SetDisplayStartTime(12.5);
    m_doc->SetDisplayTime(10.0);
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    // The window takes the displayed range when it opens: start 12.5, end 12.5 + 10 = 22.5.
    EXPECT_DOUBLE_EQ(d->m_selection_start, 12.5);
    EXPECT_DOUBLE_EQ(d->m_selection_end, 22.5);

    m_doc->SetDisplayStartTime(0.0);
    m_doc->SetDisplayTime(5.0);
    // Read after the two setters, so any increase found below comes from Sync and not from moving
    // the display. Sync turns the range back into a start and a width: 22.5 - 12.5 = 10.
    const int redraws = m_frame->GetEventCounts().redraw;
    ClickButton(d, CCalculationsDialogBase::ID_SYNC);
    EXPECT_DOUBLE_EQ(m_doc->GetDisplayStartTime(), 12.5);
    EXPECT_DOUBLE_EQ(m_doc->GetDisplayTime(), 10.0);
    EXPECT_GT(m_frame->GetEventCounts().redraw, redraws);

    // A negative start counts from 0; without an end nothing moves.
    d->m_selection_start = -1.0;
    d->m_selection_end = 5.0;
    ClickButton(d, CCalculationsDialogBase::ID_SYNC);
    // The corrected start is written back to the window, not just used for the display, and the
    // width is then 5 - 0 = 5.
    EXPECT_DOUBLE_EQ(d->m_selection_start, 0.0);
    EXPECT_DOUBLE_EQ(m_doc->GetDisplayStartTime(), 0.0);
    EXPECT_DOUBLE_EQ(m_doc->GetDisplayTime(), 5.0);
    d->m_selection_start = -1.0;
    d->m_selection_end = 0.0;
    ClickButton(d, CCalculationsDialogBase::ID_SYNC);
    // With start and end both at 0 there is no range to show, so the display keeps its 5 seconds
    // instead of shrinking to nothing.
    EXPECT_DOUBLE_EQ(m_doc->GetDisplayTime(), 5.0);
}

TEST_F(AnalysisWindowTest, ABurstOfCursorMovesCostsOneRecalculationThenGraphThenTable)
{
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    // Opening the window may leave updates waiting for idle time. They are worked off first and
    // the log cleared, so that only the effect of the cursor moves is counted.
    wxTheApp->ProcessIdle();
    d->calls.clear();
    for (int i = 0; i < 5; ++i)
    {
        // A hand-made event carries no sender, so the chart is set as its object. As a command
        // event it travels from the chart up to the dialog, the same way a real cursor move does.
        wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, CCalculationsDialogBase::ID_DATA_CHART);
        moved.SetEventObject(d->m_data_chart);
        d->m_data_chart->ProcessWindowEvent(moved);
    }
    EXPECT_TRUE(d->calls.empty());
    wxIdleEvent idle;
    d->ProcessWindowEvent(idle);
    EXPECT_EQ(d->calls, (std::vector<std::string>{"Recalculate", "UpdateGraph", "UpdateResultsTable"}));
    // The first idle event has used up the requests, so a second one must find nothing to do and
    // the log stays at three calls.
    d->ProcessWindowEvent(idle);
    EXPECT_EQ(d->calls.size(), 3u);
}

TEST_F(AnalysisWindowTest, TheSheetShowsValuesUnitsAndStatisticsOverTickedRows)
{
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    FillFourRows(*d);
    const CResultsSheet& s = *d->m_results_sheet;
    ASSERT_EQ(s.GetColCount(), 4);
    // One units row, four results and six rows below them: a blank one, #, Mean, SD, Max and Min.
    ASSERT_EQ(s.GetRowCount(), 1 + 4 + 6);
    EXPECT_EQ(s.GetCornerLabel(), "*");
    const std::vector<wxString> labels{s.GetColLabel(0), s.GetColLabel(1), s.GetColLabel(2), s.GetColLabel(3)};
    EXPECT_EQ(labels, (std::vector<wxString>{"Sel", "Time", "Amp", "Rate"}));
    EXPECT_EQ(s.GetRowLabel(0), "units");
    EXPECT_EQ(s.GetRowLabel(1), "1");
    EXPECT_EQ(s.GetRowLabel(4), "4");

    // Hand computation over the ticked rows 1, 2 and 4: amplitude 1, 2, -1
    // (n 3, mean 2/3, population SD sqrt(14/9)); rate 60 and 80 (the -1 of
    // row 2 is "no value"), n 2, mean 70, SD 10.
    const std::vector<std::vector<wxString>> expected{
        {"", "s of file", "mV", "bpm"}, // the time column names what its times count from
        {"Yes", "0.50", "1.000", "60.0"},
        {"Yes", "1.25", "2.000", ""},
        {"No", "2.00", "4.500", "90.0"},
        {"Yes", "3.00", "-1.000", "80.0"},
        {"", "", "", ""},
        {"#", "", "3", "2"},
        {"Mean", "", "0.667", "70.0"},
        {"SD", "", "1.247", "10.0"},
        {"Max", "", "2.000", "80.0"},
        {"Min", "", "-1.000", "60.0"},
    };
    for (int r = 0; r < static_cast<int>(expected.size()); ++r)
        EXPECT_EQ(Row(s, r), expected[static_cast<size_t>(r)]) << "row " << r;

    // The fill without statistics has the units and result rows only.
    d->FillResultsTable();
    EXPECT_EQ(s.GetRowCount(), 1 + 4);
    EXPECT_EQ(Row(s, 4), expected[4]);
    // Brings the statistics rows back, since the checks below read rows 6 to 10 and the plain fill
    // has just cut the sheet to five rows.
    d->UpdateResultsTable();

    // Unticking every row leaves the statistics blank (count 0), never NaN.
    for (unsigned j = 0; j < 4; ++j)
        d->m_row_list->Check(j, false);
    d->UpdateResultsTable();
    EXPECT_EQ(Row(s, 6), (std::vector<wxString>{"#", "", "0", "0"}));
    // Joining the Amp and Rate texts tests both at once: the result is empty only if both cells
    // are blank.
    for (int r = 7; r <= 10; ++r)
        EXPECT_EQ(Row(s, r)[2] + Row(s, r)[3], "") << "row " << r;

    // No rows at all: the units row and the six statistics rows.
    d->SetRows({}, {});
    d->UpdateResultsTable();
    EXPECT_EQ(s.GetRowCount(), 1 + 6);
    // Without results the statistics move up: units in row 0, the blank row in row 1, and "#" in
    // row 2 instead of row 6.
    EXPECT_EQ(Row(s, 2), (std::vector<wxString>{"#", "", "0", "0"}));
}

// A row's time is a moment of the recording (seconds on the display's axis), shown in
// the window's time format over the base the main window's time mode chooses. The
// fixture's block of 30 s begun at 03:04:05 and a second of 4000 s begun at 03:04:45
// (10 s after the first ended): 1.2345 s is 1.234 s into the first block; 31.5 s is
// 1.5 s into the second, 41.5 s after the recording began; 61 s is 31 s into the
// second, at 03:05:16; 3725.5 s is 3695.5 s into it, 3735.5 s (1:02:15) after the start.
TEST_F(AnalysisWindowTest, TheTimeColumnReadsAsChosen)
{
    // 400000 samples at 100 per second make the second block of 4000 s. On the display axis it
    // follows the first directly at 30 s, so the 10 s pause shows only in times counted from the
    // file start: 31.5 gives 1.5 + 40 = 41.50.
    AddFlatBlock(400000);
    const wxDateTime start(2, wxDateTime::Jan, 2024, 3, 4, 5, 0);
    auto block = Module().GetBlockList().begin();
    block->GetAcquisitionSettings().SetStartTime(start);
    (++block)->GetAcquisitionSettings().SetStartTime(start + wxTimeSpan::Seconds(40));
    Module().UpdateBlockList();
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    const struct
    {
        // In these cases format 0 gives seconds, 1 date and time, 2 hours, minutes and seconds.
        // Mode 0 counts from the file start, 1 from the start of the block holding the moment, 2
        // gives the clock time. With format 1 the base reads "time of day" whichever of modes 0
        // and 1 is set.
        int format;
        int mode;
        double seconds;
        const char* text;
        const char* base;
    } cases[] = {
        {0, 0, 1.2345, "1.23", "s of file"},
        {0, 1, 1.2345, "1.23", "s of block"},
        {0, 0, 31.5, "41.50", "s of file"},
        {0, 1, 31.5, "1.50", "s of block"},
        {0, 2, 61.0, "03:05:16.000", "time of day"},
        {2, 0, 3725.5, "01:02:15", "h:m:s of file"},
        {2, 1, 3725.5, "01:01:35", "h:m:s of block"},
        {2, 1, 125.9, "01:35", "h:m:s of block"},
        {1, 0, 1.2345, "2024-01-02 03:04:06.234", "time of day"},
        {1, 1, 61.0, "2024-01-02 03:05:16.000", "time of day"},
    };
    // Times are cut, not rounded: 125.9 s is 95.9 s into the second block and reads 01:35. That
    // case also shows that the hours are left out when they are zero.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.mode << " " << c.seconds);
        // The mode belongs to the data module and the format to the window. Both are set before
        // UpdateResultsTable, which writes the time texts and the units cell checked below.
        Module().SetTimeMode(c.mode);
        d->m_time_format = c.format;
        d->SetRows({{c.seconds, 1.0, 1.0}}, {true});
        d->UpdateResultsTable();
        EXPECT_EQ(d->m_results_sheet->GetCellText(1, 1), c.text);
        EXPECT_EQ(d->m_results_sheet->GetCellText(0, 1), c.base);
    }
}

TEST_F(AnalysisWindowTest, TableOptionsChoosesColumnsAndTimeDisplayAndCancelChangesNothing)
{
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    FillFourRows(*d);
    // Answers the modal dialogs opened by the clicks below, which would otherwise wait for a user.
    // It records their titles and messages for the checks.
    CDialogAnswers answers;
    answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
    ClickButton(d, CCalculationsDialogBase::ID_TABLE_OPTIONS);
    EXPECT_EQ(d->m_results_sheet->GetColCount(), 4);

    std::vector<wxString> offered;
    // Runs while the dialog is open, and its return value is the button that closes it. If another
    // dialog turns up it cancels and leaves the offered list empty, so the comparison below fails
    // instead of a null pointer being used.
    answers.answers.push_back([&offered](wxDialog* dialog) {
        auto* options = dynamic_cast<COfflineCalculationsOptionsDialog*>(dialog);
        if (!options)
            return static_cast<int>(wxID_CANCEL);
        for (unsigned i = 0; i < options->GetParameterList()->GetCount(); ++i)
            offered.push_back(options->GetParameterList()->GetString(i));
        // List entries count from 0 and mask bits from 1, so entry 1 is parameter 2, the bit
        // tested below.
        options->GetParameterList()->Deselect(1);   // "Amplitude"
        options->GetTimeChoice()->SetSelection(0);
        return static_cast<int>(wxID_OK);
    });
    ClickButton(d, CCalculationsDialogBase::ID_TABLE_OPTIONS);
    EXPECT_EQ(answers.titles.back(), "Offline Calculations Options Dialog");
    EXPECT_EQ(offered, (std::vector<wxString>{"Time of the cycle", "Amplitude", "Heart rate"}));
    const CResultsSheet& s = *d->m_results_sheet;
    // Sel is not a parameter and always takes the first column, so two chosen parameters give
    // three columns and Rate moves from column 3 to 2.
    ASSERT_EQ(s.GetColCount(), 3);
    EXPECT_EQ(s.GetColLabel(2), "Rate");
    EXPECT_EQ(Row(s, 1), (std::vector<wxString>{"Yes", "0.50", "60.0"}));
    EXPECT_EQ(d->m_time_format, 0);
    EXPECT_FALSE(d->m_calc_data.m_column_mask.test(2));

    // The choice goes into the data module with the window's record.
    d->Close();
    EXPECT_FALSE(Module().GetOfflineCalcData(KIND).m_column_mask.test(2));
}

TEST_F(AnalysisWindowTest, ClickingAResultRowSelectsItsCycleAndOtherRowsDoNothing)
{
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    FillFourRows(*d);
    // Moving the grid cursor raises the same cell-selected event as a user's click. Sheet row r
    // belongs to list entry r - 1, so row 3 selects entry 2.
    d->m_results_sheet->SetGridCursor(3, 2);   // result row 3 under the units row
    EXPECT_EQ(d->m_row_list->GetSelection(), 2);
    EXPECT_TRUE(d->m_graph_update_requested);
    // Row 7 would map to entry 6 and row 0 to entry -1, neither of which exists. The list must
    // keep entry 2 for both.
    d->m_results_sheet->SetGridCursor(7, 2);   // "Mean"
    EXPECT_EQ(d->m_row_list->GetSelection(), 2);
    d->m_results_sheet->SetGridCursor(0, 2);   // units
    EXPECT_EQ(d->m_row_list->GetSelection(), 2);
}

TEST_F(AnalysisWindowTest, CopyPutsTitleHeaderAndSheetOnTheClipboard)
{
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    ShowOneRowOfColumnsOneAndThree(*d);
    wxString copied;
    // The sink stands in for the system clipboard and gets either a text or a picture, so the text
    // pointer can be null. Returning true reports the copy as done.
    CCalculationsDialogBase::SetClipboardSink([&copied](const wxString* text, const wxBitmap*) {
        copied = text ? *text : wxString();
        return true;
    });
    ClickButton(d, CCalculationsDialogBase::ID_COPY);
    // Cells are joined by tabs and row labels are left out, so the empty statistics row is two
    // tabs between three empty cells. The SD of a single value is 0.0, not blank, because the
    // population formula divides by n = 1.
    EXPECT_EQ(copied, "Test Analysis : rat 7\n"
                      "Sel\tTime\tRate\n"
                      "\ts of file\tbpm\n"
                      "Yes\t0.50\t60.0\n"
                      "\t\t\n"
                      "#\t\t1\n"
                      "Mean\t\t60.0\n"
                      "SD\t\t0.0\n"
                      "Max\t\t60.0\n"
                      "Min\t\t60.0"
                      "\n\n");

    // "Copy Selection" of two cells of one row: their column labels, then the cells.
    d->m_results_sheet->ClearSelection();
    // Row 1, columns 1 to 2, with the corners given as top, left, bottom, right. In the copied
    // text the label line has a tab after its last label, while the cell line ends without one.
    d->m_results_sheet->SelectBlock(1, 1, 1, 2);
    wxCommandEvent copy_selection(wxEVT_MENU, CCalculationsDialogBase::ID_TABLE_COPY_SELECTION);
    d->ProcessWindowEvent(copy_selection);
    EXPECT_EQ(copied, "Time\tRate\t\n0.50\t60.0\n");
}

TEST_F(AnalysisWindowTest, CsvAndTextExportsReadBackAsTheSheetShowsThem)
{
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    FillFourRows(*d);
    // Texts from marks and files may hold the separator, quotes and line breaks.
    d->m_row_names = {"beat \"A\", first", "b", "c", "d"};
    d->m_text_after_table = "Note: 1, 2\n";
    d->UpdateResultsTable();

    const wxString csv = TempPath("out.csv");
    AnswerFiles(csv, 0);
    ClickButton(d, CCalculationsDialogBase::ID_EXPORT);
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].default_name, "test_results");
    EXPECT_TRUE(m_requests[0].wildcard.StartsWith("Comma Separated Text File (*.csv)|*.csv|"));
    const std::string bytes = ReadBytes(csv);
    ASSERT_FALSE(bytes.empty());
    // The first LF must come right after the first CR. If the file had no line end at all, find
    // would give npos on the left and npos + 1, which wraps to 0, on the right, so the check fails
    // then too.
    EXPECT_EQ(bytes.find("\n"), bytes.find("\r\n") + 1);   // CR LF line ends
    const auto records = ParseCsv(bytes);
    // At least the title, the column labels, the 11 sheet rows and the note: 1 + 1 + 11 + 1 = 14.
    // The ASSERT also protects the fixed indices below.
    ASSERT_GE(records.size(), 14u);
    EXPECT_EQ(records[0], (std::vector<std::string>{"Test Analysis : rat 7"}));
    EXPECT_EQ(records[1], (std::vector<std::string>{"Sel", "Time", "Amp", "Rate"}));
    EXPECT_EQ(records[2], (std::vector<std::string>{"", "s of file", "mV", "bpm"}));
    EXPECT_EQ(records[3], (std::vector<std::string>{"Yes", "beat \"A\", first", "1.000", "60.0"}));
    // Title and labels come before the sheet, so sheet row r is record r + 2 and Mean, row 7, is
    // record 9.
    EXPECT_EQ(records[9], (std::vector<std::string>{"Mean", "", "0.667", "70.0"}));
    EXPECT_EQ(records.back(), (std::vector<std::string>{"Note: 1, 2"}));

    const wxString txt = TempPath("out.txt");
    AnswerFiles(txt, 1);
    ClickButton(d, CCalculationsDialogBase::ID_EXPORT);
    const std::string text = ReadBytes(txt);
    // The text file separates by tabs, so the comma and the quotes in the name are written as they
    // are, without quoting. Only the line ends differ from the copied text.
    EXPECT_NE(text.find("Sel\tTime\tAmp\tRate\r\n\ts of file\tmV\tbpm\r\nYes\tbeat \"A\", first\t1.000\t60.0\r\n"),
              std::string::npos);
}

// A value that rounds to zero shows as zero, without a minus: in the sheet, its
// statistics and the HTML table the reports take (a power channel near 0 W
// averages to -0.004 W). Rate -1 is "no value".
TEST_F(AnalysisWindowTest, AValueThatRoundsToZeroShowsNoMinus)
{
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    d->SetRows({{0.5, -0.0004, -0.04}, {1.0, -0.0002, -0.02}, {1.5, -0.02, -1.0}}, {true, true, true});
    d->UpdateResultsTable();
    const CResultsSheet& s = *d->m_results_sheet;
    // At three decimals -0.0004 would read "-0.000" and at one decimal -0.04 would read "-0.0";
    // both must lose the minus. The -0.02 of the third row is still -0.020 after rounding, so it
    // keeps its sign.
    EXPECT_EQ(Row(s, 1), (std::vector<wxString>{"Yes", "0.50", "0.000", "0.0"}));
    EXPECT_EQ(Row(s, 3), (std::vector<wxString>{"Yes", "1.50", "-0.020", ""}));
    // Mean amplitude -0.02067; rates -0.04 and -0.02: mean -0.03, max -0.02.
    EXPECT_EQ(Row(s, 6), (std::vector<wxString>{"Mean", "", "-0.007", "0.0"}));
    // The largest amplitude is -0.0002 and the largest rate -0.02. Both are below zero and round
    // to zero, so the statistics need the same treatment as the result rows.
    EXPECT_EQ(Row(s, 8), (std::vector<wxString>{"Max", "", "0.000", "0.0"}));
    const wxString html = d->GetResultsTableHtml(2);
    // The "<" of the closing tag is part of the search text, so a proper value such as -0.020 does
    // not count as a match.
    EXPECT_EQ(html.Find("-0.0<"), wxNOT_FOUND) << html;
    EXPECT_EQ(html.Find("-0.000<"), wxNOT_FOUND) << html;
    EXPECT_NE(html.Find("<td>Yes</td><td>0.50</td><td>0.000</td><td>0.0</td>"), wxNOT_FOUND) << html;
}

// The CSV file is the copied text with ", " for every tab, the settings text above
// the table too, and CR LF line ends; the text file keeps the tabs.
TEST_F(AnalysisWindowTest, TheCsvExportTurnsEveryTabOfTheTextIntoACommaAndABlank)
{
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    ShowOneRowOfColumnsOneAndThree(*d);
    // A settings text as the analysis windows build it.
    d->m_text_before_table = " SPIKE Analysis\n\nChannel: \t Spike \nSettings:\n\tBin Size: \t1\t sec\n";
    d->m_text_after_table = "Note:\tsee above\n";

    const wxString csv = TempPath("settings.csv");
    AnswerFiles(csv, 0);
    ClickButton(d, CCalculationsDialogBase::ID_EXPORT);
    EXPECT_EQ(ReadBytes(csv), "Test Analysis : rat 7\r\n"
                              " SPIKE Analysis\r\n"
                              "\r\n"
                              "Channel: ,  Spike \r\n"
                              "Settings:\r\n"
                              ", Bin Size: , 1,  sec\r\n"
                              "Sel, Time, Rate\r\n"
                              ", s of file, bpm\r\n"
                              "Yes, 0.50, 60.0\r\n"
                              ", , \r\n"
                              "#, , 1\r\n"
                              "Mean, , 60.0\r\n"
                              "SD, , 0.0\r\n"
                              "Max, , 60.0\r\n"
                              "Min, , 60.0\r\n"
                              "\r\n"
                              "Note:, see above\r\n");

    const wxString txt = TempPath("settings.txt");
    AnswerFiles(txt, 1);
    ClickButton(d, CCalculationsDialogBase::ID_EXPORT);
    const std::string text = ReadBytes(txt);
    EXPECT_NE(text.find("\r\nChannel: \t Spike \r\nSettings:\r\n\tBin Size: \t1\t sec\r\nSel\tTime\tRate\r\n"),
              std::string::npos)
        << text;
}

TEST_F(AnalysisWindowTest, AFailedOrEmptyExportIsReportedAndWritesNothing)
{
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    FillFourRows(*d);
    CDialogAnswers answers;
    // The folder does not exist, so the file cannot be created there. The message has to name the
    // full path the user chose.
    const wxString unwritable = TempPath("no such folder/out.csv");
    AnswerFiles(unwritable, 0);
    ClickButton(d, CCalculationsDialogBase::ID_EXPORT);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_TRUE(answers.messages[0].Contains(unwritable)) << answers.messages[0];
    EXPECT_TRUE(answers.messages[0].Contains("could not be written"));

    d->SetRows({}, {});
    // With no results the sheet still holds its units and statistics rows, so the export has to go
    // by the number of results and not by whether the sheet is empty.
    d->UpdateResultsTable();
    const wxString empty = TempPath("empty.csv");
    AnswerFiles(empty, 0);
    ClickButton(d, CCalculationsDialogBase::ID_EXPORT);
    ASSERT_EQ(answers.messages.size(), 2u);
    EXPECT_EQ(answers.messages[1], "There are no results to export.");
    EXPECT_FALSE(wxFileExists(empty));

    // A window without average data says so instead of leaving the user guessing.
    AnswerFiles(TempPath("average.txt"), 0);
    wxCommandEvent average(wxEVT_MENU, CCalculationsDialogBase::ID_EXPORT_AVERAGE_DATA);
    d->ProcessWindowEvent(average);
    // The messages pile up over the whole test, so each refused export must raise the count by
    // exactly one: 1, 2, 3.
    ASSERT_EQ(answers.messages.size(), 3u);
    EXPECT_EQ(answers.messages[2], "This analysis has no average data to export.");
    EXPECT_TRUE(m_requests.back().wildcard.StartsWith("Comma Separated Text File (*.csv)|*.csv|"));
}

// The results and the graph exported onto a full disk: the box names the file
// and the system's reason, the old file stays whole and nothing is left beside it.
TEST_F(AnalysisWindowTest, AnExportOntoAFullDiskSaysWhyAndKeepsTheOldFile)
{
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    FillFourRows(*d);
    // Lets the graph finish its waiting updates before the picture export takes it.
    wxTheApp->ProcessIdle();
    const struct
    {
        int filter;
        const char* name;
    } cases[] = {{0, "out.csv"}, {1, "out.txt"}, {2, "graph.png"}};
    std::vector<std::pair<std::string, std::string>> old_files;
    for (const auto& c : cases)
        old_files.emplace_back(c.name, std::string("old ") + c.name);
    // The folder starts with one old file per case, each holding "old " and its own name, so a
    // later read can tell an untouched file from an emptied or half-written one.
    const CFullFolder full(m_dir.Path() / "full", old_files);
    CDialogAnswers answers;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared for each case so that exactly one message, the one for this file, is expected
        // every time.
        answers.messages.clear();
        const wxString path = wxString::FromUTF8((full.Path() / c.name).string());
        AnswerFiles(path, c.filter);
        ClickButton(d, CCalculationsDialogBase::ID_EXPORT);
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_TRUE(answers.messages[0].StartsWith("The file " + path + " could not be written.\nCannot "))
            << answers.messages[0];
        // Two endings are accepted because buffered output can fail either while it is being
        // written or only when it is flushed to the disk. Both must carry the path and the
        // system's text for a full disk.
        EXPECT_TRUE(answers.messages[0].EndsWith(" " + path + ": No space left on device.") ||
                    answers.messages[0].EndsWith(" " + path + " to the disk: No space left on device."))
            << answers.messages[0];
        EXPECT_EQ(ReadBytes(path), std::string("old ") + c.name);
    }
    // Looks for anything left behind, such as a partly written temporary file. Apart from the
    // filler only the three old files may be there.
    for (const auto& entry : std::filesystem::directory_iterator(full.Path()))
    {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "filler" || std::any_of(std::begin(cases), std::end(cases),
                                                    [&](const auto& c) { return name == c.name; }))
            << name;
    }
}

TEST_F(AnalysisWindowTest, TheGraphExportsAsAPictureOfTheChosenKindWhateverTheName)
{
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    wxTheApp->ProcessIdle();
    CDialogAnswers answers;
    const struct
    {
        int filter;
        const char* name;
        // The first bytes of the file tell its real format. A PNG is expected in "graph.txt", so
        // the chosen filter must decide the format and not the extension.
        std::string magic;
    } cases[] = {{2, "graph.txt", "\x89PNG"}, {3, "graph.jpg", "\xFF\xD8\xFF"}};
    for (const auto& c : cases)
    {
        const wxString path = TempPath(c.name);
        AnswerFiles(path, c.filter);
        ClickButton(d, CCalculationsDialogBase::ID_EXPORT);
        EXPECT_EQ(ReadBytes(path).substr(0, c.magic.size()), c.magic) << c.name;
        wxImage image;
        // Loading the picture back proves that the whole file is valid, not just its first bytes;
        // the size must then be that of the graph panel's client area.
        ASSERT_TRUE(image.LoadFile(path));
        EXPECT_EQ(image.GetSize(), d->m_graph_panel->GetClientSize());
    }
    EXPECT_TRUE(answers.messages.empty());
}

TEST_F(AnalysisWindowTest, TheHtmlTableEscapesEveryTextFromMarksAndFiles)
{
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    FillFourRows(*d);
    // One name is a complete tag and the other a bare ampersand, so the angle brackets and "&" are
    // all covered. Expecting "a &amp; b" also rules out escaping the same text twice.
    d->m_row_names = {"<img src=x onerror=alert(1)>", "a & b", "c", "d"};
    d->UpdateResultsTable();
    const wxString html = d->GetResultsTableHtml(0);
    EXPECT_TRUE(html.StartsWith("<h3>Results Table</h3>\n<br><table border='1' style='font-size:10px;'><tr>\n"));
    // The HTML table heads the tick column with "#", while the sheet calls it "Sel".
    EXPECT_TRUE(html.Contains("<th>#</th><th>Time</th><th>Amp</th><th>Rate</th></tr>\n"));
    EXPECT_TRUE(html.Contains("<tr><td>Yes</td><td>&lt;img src=x onerror=alert(1)&gt;</td>"));
    EXPECT_TRUE(html.Contains("<td>a &amp; b</td>"));
    EXPECT_FALSE(html.Contains("<img"));
    // With argument 2 the heading is left out and the text starts straight at the table; with 0 it
    // is there.
    EXPECT_TRUE(d->GetResultsTableHtml(2).StartsWith("<br><table"));
}

TEST_F(AnalysisWindowTest, TemplatesRoundTripAndABadTemplateChangesNothing)
{
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    CDialogAnswers answers;
    const wxString path = TempPath("settings.kymatf");
    // The value is only typed into the box, not stored, so saving the template has to collect the
    // controls' values first. The column mask is changed directly to show that it is saved as
    // well.
    d->m_setting_box->SetValue("12.25");
    d->m_calc_data.m_column_mask.reset(2);
    AnswerFiles(path, 0);
    ClickButton(d, CCalculationsDialogBase::ID_SAVE_TEMPLATE);
    ASSERT_TRUE(wxFileExists(path));
    EXPECT_EQ(m_requests.back().default_name, "test_results");
    EXPECT_EQ(m_requests.back().wildcard, "Kymra Analysis Template file (*.kymatf)|*.kymatf");
    EXPECT_TRUE(wxString(ReadBytes(path)).Trim(false).StartsWith("BEGIN_OFFLINE_CALCULATION_DATA"));

    // Moves both the setting and the columns away from the saved state. Otherwise the checks after
    // loading would pass even if nothing had been loaded.
    d->m_setting_box->SetValue("1");
    d->m_calc_data.m_column_mask.set(2);
    d->OnUpdateTableColumns();
    ClickButton(d, CCalculationsDialogBase::ID_LOAD_TEMPLATE);
    EXPECT_TRUE(answers.messages.empty());
    EXPECT_EQ(d->m_setting_box->GetValue(), "12.25");
    EXPECT_EQ(d->m_results_sheet->GetColCount(), 3);   // Amp is hidden again

    // A damaged file, an empty one and a template of another kind: a clear
    // message each, and the window's settings stay as they are.
    const wxString damaged = TempPath("damaged.kymatf");
    {
        // The inner block closes the file, and so writes it out, before the window tries to load
        // it.
        wxFFile f(damaged, "wb");
        f.Write(wxString("BEGIN_OFFLINE_CALCULATION_DATA: x y z\nNUM_PARAMETERS: banana\n"));
    }
    const wxString empty = TempPath("empty.kymatf");
    wxFFile(empty, "wb").Close();
    const wxString other = TempPath("ecg.kymatf");
    COfflineCalcData ecg;
    // This template is valid in itself and is written by the normal save, so the kind, 2 against
    // the window's 1, is the only ground for refusing it.
    ecg.m_analysis_type = 2;
    wxString error;
    ASSERT_TRUE(ecg.SaveTemplate(other, error));
    for (const wxString& bad : {damaged, empty, other})
    {
        d->m_setting_box->SetValue("5");
        // Copies the box into m_calc_data, so that both hold 5 before the load and a change to
        // either of them by a refused template would show.
        d->SaveParameterData();
        const size_t before = answers.messages.size();
        AnswerFiles(bad, 0);
        ClickButton(d, CCalculationsDialogBase::ID_LOAD_TEMPLATE);
        ASSERT_EQ(answers.messages.size(), before + 1) << bad;
        EXPECT_TRUE(answers.messages.back().StartsWith("Error Loading Analysis Template file")) << bad;
        EXPECT_EQ(d->m_calc_data.GetParameter(0), 5.0);
        EXPECT_EQ(d->m_setting_box->GetValue(), "5");
    }
    // Refers to the last file of the loop, so the template of the other kind has to stay at the
    // end of that list.
    EXPECT_TRUE(answers.messages.back().Contains("Analysis types do not match"));

    // A template that cannot be written is reported.
    AnswerFiles(TempPath("missing/x.kymatf"), 0);
    ClickButton(d, CCalculationsDialogBase::ID_SAVE_TEMPLATE);
    EXPECT_TRUE(answers.messages.back().StartsWith("Error Saving Analysis Template file"));
}

TEST_F(AnalysisWindowTest, TheFrameLaysOutItsPanesAndButtons)
{
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    std::vector<wxString> buttons;
    // wxWidgets lists children in the order they were added, so this fixes the order of the
    // buttons as well as their labels. Only buttons placed directly on the dialog count.
    for (wxWindow* child : d->GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child))
            buttons.push_back(button->GetLabel());
    EXPECT_EQ(buttons, (std::vector<wxString>{"Copy", "Export", "Algorithms", "Table Options", "Load Template",
                                              "Save Template", "Sync", "&OK"}));
    EXPECT_NE(d->m_main_splitter, nullptr);
    EXPECT_NE(d->m_data_chart, nullptr);
    EXPECT_FALSE(d->m_multi_y_axis_panel->IsShown());
    EXPECT_EQ(d->m_xy_graph->GetParent(), d->m_graph_panel);
    EXPECT_EQ(d->m_row_list->GetParent(), d->m_settings_panel);

    // "Algorithms" shows the window's help page.
    CDialogAnswers answers;
    wxString page;
    // Reads the page while the help dialog is still open. If another dialog came up, the text
    // would stay empty and the comparison below would fail.
    answers.answers.push_back([&page](wxDialog* dialog) {
        if (auto* help = dynamic_cast<CHtmlDialog*>(dialog))
            page = help->GetPageText();
        return static_cast<int>(wxID_OK);
    });
    ClickButton(d, CCalculationsDialogBase::ID_ALGORITHMS);
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(answers.titles[0], "Algorithms");
    EXPECT_EQ(page, CTestAnalysisDialog::HELP);

    // The graph menu opens over the XY graph only.
    struct CMenuCounting : CTestAnalysisDialog
    {
        using CTestAnalysisDialog::CTestAnalysisDialog;
        // Counts the request instead of opening a menu, since a real popup would hold the test
        // until someone closed it.
        void OnGraphMenu(wxCommandEvent&) override { ++menus; }
        int menus = 0;
    };
    auto* counting = new CMenuCounting(m_frame, wxID_ANY, "x", wxSize(800, 600), wxDEFAULT_DIALOG_STYLE);
    wxContextMenuEvent over_graph(wxEVT_CONTEXT_MENU, CCalculationsDialogBase::ID_XY_GRAPH);
    counting->m_xy_graph->ProcessWindowEvent(over_graph);
    wxContextMenuEvent over_settings(wxEVT_CONTEXT_MENU, CCalculationsDialogBase::ID_SETTINGS_PANE);
    counting->m_settings_panel->ProcessWindowEvent(over_settings);
    EXPECT_EQ(counting->menus, 1);
    // This window was made directly and not by the menu command, so the test removes it itself.
    counting->Destroy();
}

TEST_F(AnalysisWindowTest, NumbersReadTheSameUnderACommaDecimalLocale)
{
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    CScopedCommaLocale comma;
    VGF_REQUIRE_COMMA_LOCALE(comma);
    // Filled after the locale has changed, because the numbers become text here. With a decimal
    // comma the mean would read "0,667", which in the CSV file would also clash with the
    // separator.
    FillFourRows(*d);
    EXPECT_EQ(Row(*d->m_results_sheet, 7), (std::vector<wxString>{"Mean", "", "0.667", "70.0"}));
    const wxString csv = TempPath("comma.csv");
    AnswerFiles(csv, 0);
    ClickButton(d, CCalculationsDialogBase::ID_EXPORT);
    const auto records = ParseCsv(ReadBytes(csv));
    ASSERT_GE(records.size(), 10u);
    EXPECT_EQ(records[3], (std::vector<std::string>{"Yes", "0.50", "1.000", "60.0"}));
    EXPECT_EQ(records[9], (std::vector<std::string>{"Mean", "", "0.667", "70.0"}));
}

TEST_F(AnalysisWindowTest, TheTableMenuSelectsAllAndCopyGraphGivesThePicture)
{
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    FillFourRows(*d);
    // The menu is built but never attached to a window or shown, so the test owns it and has to
    // delete it.
    std::unique_ptr<wxMenu> menu(d->BuildTableMenu());
    std::vector<wxString> items;
    for (wxMenuItem* item : menu->GetMenuItems())
        items.push_back(item->GetItemLabelText());
    EXPECT_EQ(items, (std::vector<wxString>{"Select All", "AutoSize", "Copy Selection"}));

    wxCommandEvent select_all(wxEVT_MENU, CCalculationsDialogBase::ID_TABLE_SELECT_ALL);
    d->ProcessWindowEvent(select_all);
    // Select All covers the units and statistics rows too: 1 + 4 + 6 rows by 4 columns, 44 cells.
    EXPECT_EQ(d->m_results_sheet->GetSelectedCellList().size(), 11u * 4u);

    wxBitmap copied;
    // The picture is kept only if one is passed. If the command sent text instead, the bitmap
    // would stay invalid and IsOk below would fail.
    CCalculationsDialogBase::SetClipboardSink([&copied](const wxString*, const wxBitmap* bitmap) {
        if (bitmap)
            copied = *bitmap;
        return true;
    });
    wxCommandEvent copy_graph(wxEVT_MENU, CCalculationsDialogBase::ID_COPY_GRAPH);
    d->ProcessWindowEvent(copy_graph);
    ASSERT_TRUE(copied.IsOk());
    EXPECT_EQ(copied.GetSize(), d->m_graph_panel->GetClientSize());
}


namespace
{
// Keeps the labels of every menu popped up through AppResources::PopupMenu.
struct MenuRecorder
{
    std::vector<std::vector<wxString>> menus;
    MenuRecorder()
    {
        // The hook captures this recorder, so it must not outlive it. The destructor takes it out
        // again, also when an ASSERT leaves the test early.
        AppResources::SetPopupHook([this](wxWindow&, wxMenu& menu) {
            std::vector<wxString> items;
            for (wxMenuItem* item : menu.GetMenuItems())
                items.push_back(item->GetItemLabelText());
            menus.push_back(items);
        });
    }
    ~MenuRecorder() { AppResources::SetPopupHook({}); }
};

const std::vector<wxString> GRAPH_MENU = {"Copy Graph", "Set Y axis Scale", "AutoScale the Y axis"};
const std::vector<wxString> TABLE_MENU = {"Select All", "AutoSize", "Copy Selection"};

wxPoint Centre(const wxRect& r) { return r.GetPosition() + wxPoint(r.width / 2, r.height / 2); }
} // namespace

TEST_F(AnalysisWindowTest, ARightClickOnTheGraphAndTheGraphButtonOpenTheSameMenuAndNoOtherWindowDoes)
{
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    // The simulated mouse works in screen coordinates, so the graph has to be visible and laid out
    // first; clicks sent earlier could land elsewhere.
    ASSERT_TRUE(SettleUntil([&] { return d->m_xy_graph->IsShownOnScreen() && d->m_xy_graph->GetScreenRect().width > 20; }));
    MenuRecorder recorder;

    // The user right-clicks into the XY graph.
    wxUIActionSimulator mouse;
    mouse.MouseMove(Centre(d->m_xy_graph->GetScreenRect()));
    mouse.MouseClick(wxMOUSE_BTN_RIGHT);
    // Simulated input arrives through the system's event queue and not inside the call, so the
    // test handles events until the menu has been recorded.
    ASSERT_TRUE(SettleUntil([&] { return recorder.menus.size() == 1; }));
    EXPECT_EQ(recorder.menus[0], GRAPH_MENU);

    // ... and presses the graph-menu button.
    mouse.MouseMove(Centre(d->m_graph_menu_button->GetScreenRect()));
    mouse.MouseClick();
    ASSERT_TRUE(SettleUntil([&] { return recorder.menus.size() == 2; }));
    EXPECT_EQ(recorder.menus[1], recorder.menus[0]);

    // A context-menu request from any other window is ignored.
    for (wxWindow* other : std::vector<wxWindow*>{d->m_data_chart, d->m_results_sheet, d->m_settings_panel, d})
    {
        // Context-menu events travel up to the parent window, so the dialog sees these requests as
        // well and has to tell by the sender that they do not come from the graph.
        wxContextMenuEvent request(wxEVT_CONTEXT_MENU, other->GetId(), wxDefaultPosition);
        request.SetEventObject(other);
        other->ProcessWindowEvent(request);
    }
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(recorder.menus.size(), 2u);
    // The right click and the button each go through OnGraphMenu once. The four other requests
    // must not reach it at all.
    EXPECT_EQ(std::count(d->calls.begin(), d->calls.end(), "OnGraphMenu"), 2);
}

TEST_F(AnalysisWindowTest, TheCornerLabelOpensTheSheetMenuAndRowOrColumnLabelsSelectInstead)
{
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    FillFourRows(*d);
    CResultsSheet& sheet = *d->m_results_sheet;
    ASSERT_TRUE(SettleUntil([&] { return sheet.GetGridCornerLabelWindow()->IsShownOnScreen() &&
                                  sheet.GetGridColLabelWindow()->GetScreenRect().width > 20; }));
    MenuRecorder recorder;
    wxUIActionSimulator mouse;

    mouse.MouseMove(Centre(sheet.GetGridCornerLabelWindow()->GetScreenRect()));
    mouse.MouseClick();
    ASSERT_TRUE(SettleUntil([&] { return recorder.menus.size() == 1; }));
    EXPECT_EQ(recorder.menus[0], TABLE_MENU);

    // The label of column 2: the column is selected, no menu.
    sheet.ClearSelection();
    // The click goes to the middle of the label, because near its edges a wxGrid starts resizing
    // the column instead of selecting it.
    const ScreenColumn column = ColumnOnScreen(sheet, 2);
    mouse.MouseMove(wxPoint(column.left + column.width / 2,
                            sheet.GetGridColLabelWindow()->GetScreenPosition().y + sheet.GetColLabelSize() / 2));
    mouse.MouseClick();
    ASSERT_TRUE(SettleUntil([&] { return sheet.IsInSelection(3, 2); }));
    // The whole column is selected, the units row included, while the neighbouring column stays
    // out.
    EXPECT_TRUE(sheet.IsInSelection(0, 2));
    EXPECT_FALSE(sheet.IsInSelection(3, 1));

    // The label of result row 2 (sheet row 2 under the units row).
    sheet.ClearSelection();
    // CellToRect gives the row's place within the grid. Its y fits the row label window as long as
    // the sheet is not scrolled, as here after a fresh fill.
    const wxRect row = sheet.CellToRect(2, 0);
    mouse.MouseMove(sheet.GetGridRowLabelWindow()->GetScreenPosition() +
                    wxPoint(sheet.GetRowLabelSize() / 2, row.y + row.height / 2));
    mouse.MouseClick();
    ASSERT_TRUE(SettleUntil([&] { return sheet.IsInSelection(2, 3); }));
    EXPECT_FALSE(sheet.IsInSelection(1, 3));
    wxTheApp->ProcessPendingEvents();
    // Handles events still waiting first, so a menu opened late by one of the label clicks would
    // be counted; only the corner's menu may be there.
    EXPECT_EQ(recorder.menus.size(), 1u);
}

TEST_F(AnalysisWindowTest, ACursorMoveOnlyRequestsTheRecalculation)
{
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    wxTheApp->ProcessIdle();
    d->calls.clear();
    // All three requests are cleared so that the checks below show exactly which of them the
    // cursor event sets.
    d->m_recalc_requested = d->m_graph_update_requested = d->m_table_update_requested = false;
    wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, CCalculationsDialogBase::ID_DATA_CHART);
    moved.SetEventObject(d->m_data_chart);
    d->m_data_chart->ProcessWindowEvent(moved);
    EXPECT_TRUE(d->m_recalc_requested);
    EXPECT_FALSE(d->m_graph_update_requested);
    EXPECT_FALSE(d->m_table_update_requested);
    EXPECT_TRUE(d->calls.empty()) << "nothing is computed inside the cursor event";
    wxIdleEvent idle;
    d->ProcessWindowEvent(idle);
    ASSERT_FALSE(d->calls.empty());
    EXPECT_EQ(d->calls.front(), "Recalculate");
    EXPECT_FALSE(d->m_recalc_requested);
}

TEST_F(AnalysisWindowTest, CopySelectionWithoutABlockCopiesTheCellUnderTheCursor)
{
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    FillFourRows(*d);
    wxString copied = "unchanged";
    CCalculationsDialogBase::SetClipboardSink([&copied](const wxString* text, const wxBitmap*) {
        copied = text ? *text : wxString();
        return true;
    });
    // The cursor stays on its cell when the selection is cleared, and that cell is what gets
    // copied. A single cell comes without the column label line that a selected block has.
    d->m_results_sheet->SetGridCursor(3, 2);   // result row 3, "Amp"
    d->m_results_sheet->ClearSelection();
    wxCommandEvent copy_selection(wxEVT_MENU, CCalculationsDialogBase::ID_TABLE_COPY_SELECTION);
    d->ProcessWindowEvent(copy_selection);
    EXPECT_EQ(copied, "4.500\n");
}

// A window the user closed used to come back after every recording, when the
// frame shows its analysis windows again.
TEST_F(AnalysisWindowTest, AClosedWindowStoresLikeOkAndStaysClosedAfterARecording)
{
    // Both ways of closing run on the same window with different values, 11 and 12, so the second
    // pass cannot succeed on what the first one stored.
    for (const bool by_close_box : {true, false})
    {
        SCOPED_TRACE(by_close_box ? "close box" : "OK");
        CTestAnalysisDialog* d = Open();
        ASSERT_NE(d, nullptr);
        d->m_setting_box->SetValue(by_close_box ? "11" : "12");
        if (by_close_box)
            d->Close();
        else
            ClickButton(d, wxID_OK);
        EXPECT_FALSE(d->IsShown());
        EXPECT_EQ(Module().GetOfflineCalcData(KIND).GetParameter(0), by_close_box ? 11.0 : 12.0);

        m_frame->ShowAnalysisDialogs();   // as after a recording
        EXPECT_FALSE(d->IsShown());
        EXPECT_EQ(Open(), d) << "the next command shows the same window";
        EXPECT_TRUE(d->IsShown());
    }
}

TEST_F(AnalysisWindowTest, ClickingAResultRowRunsTheWindowsOwnRowResponse)
{
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    FillFourRows(*d);
    // Filling the rows is logged as well, so the log is cleared to leave only what the click
    // causes.
    d->calls.clear();
    d->m_results_sheet->SetGridCursor(2, 2);
    EXPECT_EQ(d->m_row_list->GetSelection(), 1);
    EXPECT_EQ(d->calls, (std::vector<std::string>{"OnRowSelected"}));
}


TEST_F(AnalysisWindowTest, AutoSizeGivesEachColumnItsWidestTextPlusTenPixelsAsItsMinimum)
{
    CTestAnalysisDialog* d = Open();
    ASSERT_NE(d, nullptr);
    FillFourRows(*d);
    CResultsSheet& sheet = *d->m_results_sheet;
    // Column 2 gets its widest text from a cell and column 3 from its label, so both sources of
    // the width are put to the test.
    sheet.SetCellText(2, 2, "a rather long text in one cell");
    sheet.SetColLabel(3, "a long column title");
    wxCommandEvent autosize(wxEVT_MENU, CCalculationsDialogBase::ID_TABLE_AUTOSIZE);
    d->ProcessWindowEvent(autosize);
    // The toolkit's text extents in the sheet's own fonts.
    wxClientDC cells(sheet.GetGridWindow());
    cells.SetFont(sheet.GetDefaultCellFont());
    wxClientDC labels(sheet.GetGridColLabelWindow());
    labels.SetFont(sheet.GetLabelFont());
    for (int c = 0; c < sheet.GetColCount(); ++c)
    {
        int widest = labels.GetTextExtent(sheet.GetColLabel(c)).x;
        for (int r = 0; r < sheet.GetRowCount(); ++r)
            widest = std::max(widest, cells.GetTextExtent(sheet.GetCellText(r, c)).x);
        EXPECT_EQ(sheet.GetColSize(c), widest + 10) << "column " << c;
    }
    // Confirms that the long texts set above decided the two widths, so the general check did not
    // pass merely on the usual short contents.
    EXPECT_EQ(sheet.GetColSize(2), cells.GetTextExtent("a rather long text in one cell").x + 10);
    EXPECT_EQ(sheet.GetColSize(3), labels.GetTextExtent("a long column title").x + 10);
}

}  // namespace CalculationsDialogBaseTestFile
