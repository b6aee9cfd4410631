// The marks list as the user works it: which rows it lists, the orders of its
// column clicks, edits of text, channel and visibility, deleting and going to
// marks, the export files and the printed page (texts from marks escaped), and
// the preset texts with their channel suffixes.
#include "frame/MarksDialog.h"

#include "DialogAnswers.h"
#include "shared/HtmlPrinter.h"
#include "Vellograf/shared/HtmlPrintRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <memory>
#include <vector>

namespace MarksDialogTestFile
{

namespace
{

// Works the marks dialog through its own controls: each test fills it from a list of marks, sends
// the clicks, menu commands or cell edits, and then reads the grid, the files, the printed pages
// or the rows handed back. The dialog is never shown; message boxes and file questions take their
// replies from a queue that must be filled before the click that raises them. Marks in the list
// and marks kept out of it are stored apart and come back together from UpdateDocumentMarks. Most
// expectations rest on the same five marks, whose rows are addressed by position, so a change to
// that list or its order reaches many tests.
wxArrayString Strings(std::initializer_list<const char*> texts)
{
    wxArrayString strings;
    for (const char* text : texts)
        strings.Add(wxString::FromUTF8(text));
    return strings;
}

// Every time of day expected below is this start plus the mark's seconds: 30.0 gives 10:00:30.000.
const wxDateTime FILE_START(2, wxDateTime::Mar, 2026, 10, 0, 0, 0);

// Builds one mark. A negative width stands for the full text length, 0 makes a hidden mark, and a
// positive width is kept even when it is shorter than the text.
MarkTimeEntry Row(double time, const wxString& text, int32_t channel, int32_t id, int32_t width = -1,
                  int32_t kind = 0, double value = 0.0)
{
    MarkTimeEntry row;
    row.m_time = time;
    row.m_mark_value = text;
    row.m_channel = channel;
    row.m_width = width < 0 ? static_cast<int32_t>(text.length()) : width;
    // Adding 0.5 before the cast rounds to the nearest millisecond instead of cutting off: 1.5 s
    // becomes 1500.5 and then 1500.
    row.m_date_time = FILE_START + wxTimeSpan::Milliseconds(static_cast<wxLongLong>(time * 1000.0 + 0.5));
    row.m_mark_id = id;
    row.m_value = value;
    row.m_kind = kind;
    return row;
}

// Holds one unshown dialog with its parent frame, the marks last filled in, the queued dialog
// replies and a temporary folder for exports.
class MarksDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_parent = new wxFrame(nullptr, wxID_ANY, wxS("parent"));
        m_dialog = std::make_unique<CMarksDialog>(m_parent, CMarksDialog::ID_DIALOG, wxS("Marks Dialog"),
                                                  wxDefaultPosition, wxSize(800, 600),
                                                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    }
    void TearDown() override
    {
        // The dialog must go before its parent. A parent window deletes its children, and the
        // unique_ptr would then delete the dialog a second time.
        m_dialog.reset();
        m_parent->Destroy();
    }

    // Three shown marks out of time order, one hidden and one of a kind never listed.
    void FillThree(const wxArrayString& presets = {})
    {
        // By time the listed marks are "B" (10 s, id 12), "a" (20 s, id 13) and "b" (30 s, id 11),
        // which makes them rows 0, 1 and 2. The width 0 hides the mark with id 14, and the kind
        // 900 keeps id 15 out of the list.
        m_marks = {Row(30.0, wxS("b"), 2, 11, -1, 0, 1.5), Row(10.0, wxS("B"), -1, 12), Row(20.0, wxS("a"), 0, 13),
                   Row(15.0, wxS("hidden"), -1, 14, 0), Row(25.0, wxS("pulse"), -1, 15, -1, 900)};
        m_dialog->FillMarksTable(m_marks, m_channels, FILE_START, presets, wxS("/data/run <1>.kymdata"));
    }
    wxGrid& Sheet() { return *m_dialog->GetMarksSheet(); }
    // Reads the cells from top to bottom as they stand now, so the result gives the row order as
    // well as the contents.
    std::vector<wxString> Column(int col)
    {
        std::vector<wxString> cells;
        for (int r = 0; r < Sheet().GetNumberRows(); ++r)
            cells.push_back(Sheet().GetCellValue(r, col));
        return cells;
    }
    // Types into a cell as the editor does: the value, then the notification.
    void Edit(wxGrid& grid, int row, int col, const wxString& text)
    {
        // SetCellValue changes the cell without sending an event, so the change event is sent by
        // hand; without it the dialog would not learn of the edit.
        grid.SetCellValue(row, col, text);
        wxGridEvent changed(grid.GetId(), wxEVT_GRID_CELL_CHANGED, &grid, row, col);
        grid.ProcessWindowEvent(changed);
    }
    void SelectRows(wxGrid& grid, std::initializer_list<int> rows)
    {
        // SelectRow with true adds to the selection, so the old one has to be cleared first. An
        // empty list leaves no row selected.
        grid.ClearSelection();
        for (int r : rows)
            grid.SelectRow(r, true);
    }
    // Finds a mark by its id, since positions change with sorting and merging. The pointer leads
    // into the given vector and is null when the id is absent.
    const MarkTimeEntry* Handed(int32_t id, const std::vector<MarkTimeEntry>& rows)
    {
        for (const MarkTimeEntry& row : rows)
            if (row.m_mark_id == id)
                return &row;
        return nullptr;
    }

    wxFrame* m_parent = nullptr;
    std::unique_ptr<CMarksDialog> m_dialog;
    std::vector<MarkTimeEntry> m_marks;
    // Channel numbers count from 0 while the labels count from 1: 0 appears as A1:ECG, 2 as
    // A3:Pressure and 128 as C1:Rate. The mark channel -1 has no entry here and appears as All.
    std::map<int, wxString> m_channels{{0, wxS("ECG")}, {2, wxS("Pressure")}, {128, wxS("Rate")}};
    CDialogAnswers m_answers;
    CTempDir m_dir;
};
} // namespace

TEST_F(MarksDialogTest, ListsTheShownMarksByTimeWithTheirCells)
{
    FillThree();
    EXPECT_EQ(m_dialog->GetTitle(), wxS("Marks Dialog"));
    ASSERT_EQ(Sheet().GetNumberRows(), 3);
    EXPECT_EQ(Column(CMarksDialog::COL_MARK), (std::vector<wxString>{"B", "a", "b"}));
    // The hidden mark and the one of kind 900 are not dropped but kept beside the table.
    EXPECT_EQ(m_dialog->GetOtherRows().size(), 2u);
    // The cells of the 30 s mark, by hand: local 10:00:30.000, 30 s into the file.
    EXPECT_EQ(Sheet().GetCellValue(2, CMarksDialog::COL_TIME), wxS("10:00:30.000"));
    EXPECT_EQ(Sheet().GetCellValue(2, CMarksDialog::COL_FILE_TIME), wxS("30.000000"));
    EXPECT_EQ(Sheet().GetCellValue(2, CMarksDialog::COL_CHANNEL), wxS("A3:Pressure"));
    EXPECT_EQ(Sheet().GetCellValue(0, CMarksDialog::COL_CHANNEL), wxS("All"));
    // Show is 1 because the width is not 0. The two cells checked after it are the mark's id, 11,
    // and its width, 1 for the one letter "b".
    EXPECT_EQ(Sheet().GetCellValue(2, CMarksDialog::COL_SHOW), wxS("1"));
    EXPECT_EQ(Sheet().GetCellValue(2, CMarksDialog::COL_NUMBER), wxS("11"));
    EXPECT_EQ(Sheet().GetCellValue(2, CMarksDialog::COL_LENGTH), wxS("1"));
    EXPECT_EQ(Sheet().GetCellValue(2, CMarksDialog::COL_VALUE), wxS("1.500000"));
    // All comes first, then the channels in the ascending key order of the map.
    EXPECT_EQ(m_dialog->GetChannelLabels(), (std::vector<wxString>{"All", "A1:ECG", "A3:Pressure", "C1:Rate"}));
    // File time and the two numbers start hidden; the row labels are 30 px.
    EXPECT_EQ(Sheet().GetColSize(CMarksDialog::COL_FILE_TIME), 0);
    // A column width of 0 is how the dialog hides a column; its cells can still be read, as above.
    EXPECT_EQ(Sheet().GetColSize(CMarksDialog::COL_NUMBER), 0);
    EXPECT_EQ(Sheet().GetColSize(CMarksDialog::COL_LENGTH), 0);
    EXPECT_GT(Sheet().GetColSize(CMarksDialog::COL_TIME), 0);
    EXPECT_EQ(Sheet().GetColLabelValue(CMarksDialog::COL_VALUE), wxS("Ch. Value"));
    EXPECT_TRUE(Sheet().IsReadOnly(0, CMarksDialog::COL_TIME));

    // Hidden and never-listed marks come back unchanged after OK.
    std::vector<MarkTimeEntry> back;
    wxArrayString presets;
    m_dialog->UpdateDocumentMarks(back, presets);
    // Three listed rows plus the two kept aside.
    ASSERT_EQ(back.size(), 5u);
    // The two groups are merged by time, giving 10, 15, 20, 25 and 30 s. Equal neighbours would
    // pass as well.
    for (size_t i = 1; i < back.size(); ++i)
        EXPECT_LE(back[i - 1].m_time, back[i].m_time);
    // Handed may return null, and the next line dereferences its result.
    ASSERT_NE(Handed(14, back), nullptr);
    EXPECT_EQ(Handed(14, back)->m_width, 0);
    EXPECT_EQ(Handed(15, back)->m_kind, 900);
}

TEST_F(MarksDialogTest, ColumnClicksSortAsTheLabelsPromise)
{
    FillThree();
    struct SClick
    {
        int col;
        std::vector<wxString> marks;
    };
    // Starts by time ascending; a first click on Time turns it round; texts
    // compare by character code (capitals first); Show sorts nothing but
    // becomes the last sorted column; channels sort by number (-1 first).
    const SClick clicks[] = {
        {CMarksDialog::COL_TIME, {"b", "a", "B"}},      {CMarksDialog::COL_TIME, {"B", "a", "b"}},
        {CMarksDialog::COL_MARK, {"B", "a", "b"}},      {CMarksDialog::COL_MARK, {"b", "a", "B"}},
        {CMarksDialog::COL_SHOW, {"b", "a", "B"}},      {CMarksDialog::COL_TIME, {"B", "a", "b"}},
        {CMarksDialog::COL_CHANNEL, {"B", "a", "b"}},   {CMarksDialog::COL_CHANNEL, {"b", "a", "B"}},
        {CMarksDialog::COL_FILE_TIME, {"B", "a", "b"}}, {CMarksDialog::COL_VALUE, {"B", "a", "b"}},
        {-1, {"B", "a", "b"}},
    };
    // The clicks build on each other, so the order of the table matters. The second click on Mark
    // leaves b, a, B; Show keeps that order but is now the last column, so the next click on Time
    // starts ascending again instead of turning round. The -1 at the end is a click outside the
    // columns and leaves the rows alone.
    for (const SClick& click : clicks)
    {
        // Row -1 marks the event as a click on a column label and not on a cell.
        wxGridEvent label(Sheet().GetId(), wxEVT_GRID_LABEL_LEFT_CLICK, &Sheet(), -1, click.col);
        Sheet().ProcessWindowEvent(label);
        EXPECT_EQ(Column(CMarksDialog::COL_MARK), click.marks) << "after a click on column " << click.col;
    }
    // A stable sort: equal channels keep their order, deleted rows move along.
    m_marks = {Row(1.0, wxS("x1"), 0, 1), Row(2.0, wxS("x2"), 0, 2), Row(3.0, wxS("y"), -1, 3)};
    m_dialog->FillMarksTable(m_marks, m_channels, FILE_START, {}, wxString());
    // Both x marks are on channel 0 and y is on -1, so y moves to the front while x1 stays before
    // x2.
    m_dialog->SortByColumn(CMarksDialog::COL_CHANNEL);
    EXPECT_EQ(Column(CMarksDialog::COL_MARK), (std::vector<wxString>{"y", "x1", "x2"}));
}

TEST_F(MarksDialogTest, EditsReachTheRowsAsTheirColumnsMean)
{
    FillThree();
    // Row 1 is "a" (20 s, channel 0, id 13); row 0 "B" (id 12).
    Edit(Sheet(), 1, CMarksDialog::COL_MARK, wxS("eightltr"));
    // Hiding through the cell sets the width to 0; the mark stays in the table and can still be
    // edited.
    Edit(Sheet(), 0, CMarksDialog::COL_SHOW, wxS("0"));
    Edit(Sheet(), 0, CMarksDialog::COL_MARK, wxS("quiet"));   // hidden stays hidden
    // All is turned back into the channel number -1, and the label in the next edit into 2.
    Edit(Sheet(), 2, CMarksDialog::COL_CHANNEL, wxS("All"));
    Edit(Sheet(), 1, CMarksDialog::COL_CHANNEL, wxS("A3:Pressure"));
    // A label that matches no channel leaves the mark's channel as it was, here -1.
    Edit(Sheet(), 0, CMarksDialog::COL_CHANNEL, wxS("no such channel"));
    Edit(Sheet(), 0, CMarksDialog::COL_VALUE, wxS("99"));   // plain text: no row changes
    EXPECT_TRUE(m_dialog->HasChanges());
    std::vector<MarkTimeEntry> back;
    wxArrayString presets;
    m_dialog->UpdateDocumentMarks(back, presets);
    EXPECT_EQ(Handed(13, back)->m_mark_value, wxS("eightltr"));
    // Editing the text of a shown mark gives it the new text's full length, 8 for "eightltr", in
    // place of the former 1.
    EXPECT_EQ(Handed(13, back)->m_width, 8);
    EXPECT_EQ(Handed(13, back)->m_channel, 2);
    EXPECT_EQ(Handed(12, back)->m_mark_value, wxS("quiet"));
    EXPECT_EQ(Handed(12, back)->m_width, 0);
    EXPECT_EQ(Handed(12, back)->m_channel, -1);
    EXPECT_EQ(Handed(12, back)->m_value, 0.0);
    EXPECT_EQ(Handed(11, back)->m_channel, -1);
}

TEST_F(MarksDialogTest, ShowAndHideAllAndShowAgainGiveTheFullLength)
{
    // The first mark has a width of 3 although its text has 9 characters, so the test can tell a
    // restored width from a full one.
    m_marks = {Row(1.0, wxS("long text"), -1, 1, 3), Row(2.0, wxS("ab"), -1, 2)};
    m_dialog->FillMarksTable(m_marks, m_channels, FILE_START, {}, wxString());
    wxCommandEvent hide(wxEVT_MENU, CMarksDialog::ID_HIDE_ALL);
    m_dialog->ProcessWindowEvent(hide);
    EXPECT_EQ(Column(CMarksDialog::COL_SHOW), (std::vector<wxString>{"0", "0"}));
    Edit(Sheet(), 0, CMarksDialog::COL_SHOW, wxS("1"));
    // Showing a hidden mark takes the length of the text, 9; the width of 3 it had before hiding
    // does not come back.
    EXPECT_EQ(Sheet().GetCellValue(0, CMarksDialog::COL_LENGTH), wxS("9"));
    wxCommandEvent show(wxEVT_MENU, CMarksDialog::ID_SHOW_ALL);
    m_dialog->ProcessWindowEvent(show);
    // Show All follows the same rule for each row: 9 for "long text" and 2 for "ab".
    EXPECT_EQ(Column(CMarksDialog::COL_LENGTH), (std::vector<wxString>{"9", "2"}));
    // The time columns trade places.
    wxCommandEvent file(wxEVT_MENU, CMarksDialog::ID_TIME_OF_FILE);
    m_dialog->ProcessWindowEvent(file);
    // The two time columns exclude each other: showing one sets the other's width to 0.
    EXPECT_EQ(Sheet().GetColSize(CMarksDialog::COL_TIME), 0);
    EXPECT_GT(Sheet().GetColSize(CMarksDialog::COL_FILE_TIME), 0);
    wxCommandEvent day(wxEVT_MENU, CMarksDialog::ID_TIME_OF_DAY);
    m_dialog->ProcessWindowEvent(day);
    EXPECT_GT(Sheet().GetColSize(CMarksDialog::COL_TIME), 0);
    EXPECT_EQ(Sheet().GetColSize(CMarksDialog::COL_FILE_TIME), 0);
}

TEST_F(MarksDialogTest, DeleteAsksAndFlagsOnlyTheWholeSelectedRows)
{
    FillThree();
    // No: nothing goes.
    SelectRows(Sheet(), {0, 2});
    // The reply is queued before the click because the question is asked and answered while the
    // click is handled.
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_NO));
    ClickButton(m_dialog.get(), CMarksDialog::ID_DELETE);
    ASSERT_EQ(m_answers.messages.size(), 1u);
    EXPECT_EQ(m_answers.messages[0], wxS("Are you sure you want to delete the selected Marks?"));
    EXPECT_EQ(Sheet().GetNumberRows(), 3);
    // A single selected cell is no row.
    Sheet().ClearSelection();
    // A block from row 1, column 2 to the same cell selects that cell alone.
    Sheet().SelectBlock(1, 2, 1, 2);
    // The queued reply is Yes, so it is the missing row selection that keeps the marks, not a
    // refusal.
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    ClickButton(m_dialog.get(), CMarksDialog::ID_DELETE);
    EXPECT_EQ(Sheet().GetNumberRows(), 3);
    // Yes with rows 0 and 2 selected: "B" and "b" go, "a" stays unselected.
    SelectRows(Sheet(), {0, 2});
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    ClickButton(m_dialog.get(), CMarksDialog::ID_DELETE);
    // The deleted rows leave the table at once, so "a" moves from row 1 to row 0.
    EXPECT_EQ(Column(CMarksDialog::COL_MARK), (std::vector<wxString>{"a"}));
    EXPECT_TRUE(Sheet().GetSelectedRows().empty());
    std::vector<MarkTimeEntry> back;
    wxArrayString presets;
    m_dialog->UpdateDocumentMarks(back, presets);
    // Deleted marks are still handed back, all five in number. An invalid date-time is their sign,
    // so whoever takes the list must test it before treating a row as a live mark.
    ASSERT_EQ(back.size(), 5u);
    EXPECT_FALSE(Handed(11, back)->m_date_time.IsValid());
    EXPECT_FALSE(Handed(12, back)->m_date_time.IsValid());
    EXPECT_TRUE(Handed(13, back)->m_date_time.IsValid());
    // Sorting keeps the deleted rows out of the table.
    m_dialog->SortByColumn(CMarksDialog::COL_MARK);
    EXPECT_EQ(Column(CMarksDialog::COL_MARK), (std::vector<wxString>{"a"}));
}

TEST_F(MarksDialogTest, GoToMarkTakesTheFirstAndLastSelectedRows)
{
    FillThree();
    // Nothing selected: a message, the dialog stays, no times.
    ClickButton(m_dialog.get(), CMarksDialog::ID_GO_TO_MARK);
    ASSERT_EQ(m_answers.messages.size(), 1u);
    EXPECT_EQ(m_answers.messages[0], wxS("Please Select the complete mark row to GoTo a Mark"));
    EXPECT_EQ(m_answers.titles.back(), wxS("Message"));
    // -1.0 stands for no time, in the start as well as in the end.
    EXPECT_EQ(m_dialog->m_goto_start, -1.0);
    EXPECT_NE(m_dialog->GetReturnCode(), wxID_OK);

    SelectRows(Sheet(), {1});
    ClickButton(m_dialog.get(), CMarksDialog::ID_GO_TO_MARK);
    EXPECT_EQ(m_dialog->m_goto_start, 20.0);
    // One selected row gives a place and not a span: the start is 20 s and the end keeps -1.0.
    EXPECT_EQ(m_dialog->m_goto_end, -1.0);
    EXPECT_EQ(m_dialog->GetReturnCode(), wxID_OK);

    SelectRows(Sheet(), {0, 1, 2});
    ClickButton(m_dialog.get(), CMarksDialog::ID_GO_TO_MARK);
    // With several rows the span runs from the first selected mark to the last; the 20 s mark
    // between them plays no part.
    EXPECT_EQ(m_dialog->m_goto_start, 10.0);
    EXPECT_EQ(m_dialog->m_goto_end, 30.0);
}

TEST_F(MarksDialogTest, ExportTargetsFollowTheNameAndTheFilter)
{
    struct SCase
    {
        const char* chosen;
        // Index of the file type in the save dialog: the cases below pair 0 with .txt and tabs,
        // and 1 with .csv and a comma and space.
        int filter;
        const char* path;
        const char* separator;
    };
    // A name ending in .txt keeps its ending and gets tabs even under filter 1. Otherwise the
    // filter decides and replaces a different ending: m.csv under filter 0 becomes m.txt. The test
    // for .txt minds the case, so m.TXT under filter 1 becomes m.csv. A name without an ending
    // gets one added.
    const SCase cases[] = {
        {"/tmp/MarksData", 1, "/tmp/MarksData.csv", ", "},   {"/tmp/m.txt", 1, "/tmp/m.txt", "\t"},
        {"/tmp/m.dat", 0, "/tmp/m.txt", "\t"},               {"/tmp/m.csv", 0, "/tmp/m.txt", "\t"},
        {"/tmp/m.dat", 1, "/tmp/m.csv", ", "},               {"/tmp/m.TXT", 1, "/tmp/m.csv", ", "},
    };
    for (const SCase& c : cases)
    {
        wxString path;
        wxString separator;
        CMarksDialog::ExportTarget(wxString::FromUTF8(c.chosen), c.filter, path, separator);
        EXPECT_EQ(path, wxString::FromUTF8(c.path)) << c.chosen << " " << c.filter;
        EXPECT_EQ(separator, wxString::FromUTF8(c.separator)) << c.chosen << " " << c.filter;
    }
}

TEST_F(MarksDialogTest, ExportWritesTheCellsWithEveryTextWhole)
{
    // The texts hold what could break a line of the export: a comma and quotes, a tab, and letters
    // outside ASCII.
    m_marks = {Row(1.5, wxS("stim, left \"A\""), 0, 1, -1, 0, -2.25), Row(3.0, wxS("tab\there"), -1, 2),
               Row(4.0, wxS("Grüße"), 2, 3)};
    m_dialog->FillMarksTable(m_marks, m_channels, FILE_START, {}, wxString());
    struct SCase
    {
        const char* separator;
        bool all;
        std::vector<int> selected;
        const char* expected;
    };
    // By hand: text, file time, time of day, channel, value, each followed by
    // the separator; CR LF line ends; a comma-separated field that holds a
    // comma or a quote is quoted, a tab-separated one loses its tab.
    const SCase cases[] = {
        {"\t", true, {},
         "MarkValue\tFile Time\tReal Time\tChannel\tCh Value\t\r\n"
         "stim, left \"A\"\t1.500000\t10:00:01.500\tA1:ECG\t-2.250000\t\r\n"
         "tab here\t3.000000\t10:00:03.000\tAll\t0.000000\t\r\n"
         "Grüße\t4.000000\t10:00:04.000\tA3:Pressure\t0.000000\t\r\n"},
        {", ", false, {0, 2},
         "MarkValue, File Time, Real Time, Channel, Ch Value, \r\n"
         "\"stim, left \"\"A\"\"\", 1.500000, 10:00:01.500, A1:ECG, -2.250000, \r\n"
         "Grüße, 4.000000, 10:00:04.000, A3:Pressure, 0.000000, \r\n"},
        {", ", false, {}, "MarkValue, File Time, Real Time, Channel, Ch Value, \r\n"},
    };
    // The cases share the dialog and the file name, so each run also has to replace what the one
    // before it wrote.
    for (const SCase& c : cases)
    {
        // Clears the rows the previous case selected. In the last case nothing is selected and not
        // all marks are asked for, which leaves the heading line alone.
        SelectRows(Sheet(), {});
        for (int r : c.selected)
            Sheet().SelectRow(r, true);
        const wxString path = wxString((m_dir.Path() / "marks.out").string());
        wxString error;
        ASSERT_TRUE(m_dialog->WriteExportFile(path, wxString::FromUTF8(c.separator), c.all, error)) << error;
        // Binary mode keeps the CR LF pairs as written; text mode could turn them into single line
        // feeds on Windows.
        wxFFile file(path, "rb");
        std::string bytes(static_cast<size_t>(file.Length()), '\0');
        file.Read(bytes.data(), bytes.size());
        // The comparison is by bytes, so it covers the UTF-8 form of the umlaut and the sharp s as
        // well as the line ends. In the comma case the quotes inside the quoted field are doubled.
        EXPECT_EQ(bytes, c.expected);
    }
}

TEST_F(MarksDialogTest, ExportByTheButtonsSaysCompletedOnlyWhenWritten)
{
    FillThree();
    const wxString good = wxString((m_dir.Path() / "list").string());
    // The replies are used up in the order of the questions: first which marks, then which file.
    m_answers.answers.push_back(CDialogAnswers::Choose(1));   // All Marks
    m_answers.answers.push_back(CDialogAnswers::ChooseFile(good + wxS(".txt")));
    ClickButton(m_dialog.get(), CMarksDialog::ID_EXPORT);
    // Three dialogs in all: the choice of marks, the file question and the closing message. Only
    // the last counts as a message.
    ASSERT_EQ(m_answers.titles.size(), 3u);
    EXPECT_EQ(m_answers.titles[0], wxS("Marks Export Dialog"));
    ASSERT_EQ(m_answers.messages.size(), 1u);
    EXPECT_EQ(m_answers.messages[0], wxS("Marks Export Completed."));
    wxFFile written(good + wxS(".txt"), "rb");
    wxString text;
    ASSERT_TRUE(written.ReadAll(&text));
    // One heading line and one line for each of the three listed marks; the two kept out of the
    // table are not exported even with All Marks.
    EXPECT_EQ(text.Freq('\n'), 4);

    // A path that cannot take a file (a folder stands there): the reason, and
    // the folder is left as it was.
    const wxString taken = wxString((m_dir.Path() / "taken.txt").string());
    ASSERT_TRUE(wxMkdir(taken));
    wxString error;
    // Called directly, without the buttons, so the error text can be read from the out parameter.
    EXPECT_FALSE(m_dialog->WriteExportFile(taken, wxS("\t"), true, error));
    EXPECT_TRUE(error.Contains(wxS("could not be written"))) << error;
    EXPECT_TRUE(error.Contains(taken)) << error;
    EXPECT_TRUE(wxDirExists(taken));

    // Cancel at the first question writes nothing.
    m_answers.messages.clear();
    // A single reply is enough, since cancelling the first question means that the file question
    // is not reached.
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
    ClickButton(m_dialog.get(), CMarksDialog::ID_EXPORT);
    EXPECT_TRUE(m_answers.messages.empty());
}

TEST_F(MarksDialogTest, PrintSendsOnePageWithEveryTextEscaped)
{
    // The recorder has to be in place before the first print click, as it collects the pages that
    // the clicks produce.
    CHtmlPrintRecorder printer;
    m_marks = {Row(1.0, wxS("<img src=http://example.invalid/x.png>&"), -1, 1)};
    // The preset holds both markup and a channel suffix; the printed row has the text escaped and
    // leaves ^A1 out.
    m_dialog->FillMarksTable(m_marks, m_channels, FILE_START, wxArrayString(1, wxS("<b>bold</b>^A1")),
                             wxS("/data/<run>.kymdata"));
    ClickButton(m_dialog.get(), CMarksDialog::ID_PRINT_MARKS);
    ASSERT_EQ(printer.pages.size(), 1u);
    EXPECT_EQ(printer.bases[0], wxString());
    EXPECT_EQ(printer.pages[0],
              wxS("<html><body>\n<h2>/data/&lt;run&gt;.kymdata</h2><table border='1'><tr><th>MarkValue</th>"
                  "<th>File Time</th><th>Real Time</th><th>Channel</th><th>Ch Value</th></tr>\n"
                  "<tr><td>&lt;img src=http://example.invalid/x.png&gt;&amp;</td><td>1.000000</td>"
                  "<td>10:00:01.000</td><td>All</td><td>0.000000</td></tr>\n</table>\n</body>\n</html>\n"));
    // Page 1 of the notebook holds the presets and page 0 the marks.
    m_dialog->GetNotebook()->SetSelection(1);
    ClickButton(m_dialog.get(), CMarksDialog::ID_PRINT_PRESETS);
    ASSERT_EQ(printer.pages.size(), 2u);
    EXPECT_EQ(printer.pages[1], wxS("<html><body>\n<h2>/data/&lt;run&gt;.kymdata</h2><table border='1'><tr>"
                                    "<th>Fn Key</th><th>Preset Mark Text</th></tr>\n"
                                    "<tr><td>F1</td><td>&lt;b&gt;bold&lt;/b&gt;</td></tr>\n"
                                    "</table>\n</body>\n</html>\n"));

    // An empty list prints the header row only.
    m_dialog->FillMarksTable({}, m_channels, FILE_START, {}, wxS("t"));
    m_dialog->GetNotebook()->SetSelection(0);
    ClickButton(m_dialog.get(), CMarksDialog::ID_PRINT_MARKS);
    ASSERT_EQ(printer.pages.size(), 3u);
    // The five line feeds follow the opening tags, the heading row, and the closing table, body
    // and html tags. Each mark would add one more.
    EXPECT_EQ(printer.pages[2].Freq('\n'), 5) << printer.pages[2];
    EXPECT_FALSE(printer.pages[2].Contains(wxS("<td>")));
}

TEST_F(MarksDialogTest, PresetRowsShowTextAndChannelAndComeBackWhole)
{
    wxArrayString presets;
    // 23 presets are one more than there are keys: rows 0 to 11 are F1 to F12, rows 12 to 21 are
    // Alt0 to Alt9, and row 22 has only a dash.
    for (int i = 0; i < 23; ++i)
        presets.Add(wxString::Format(wxS("p%d"), i));
    presets[0] = wxS("Test^A3");
    presets[1] = wxS("End^");
    presets[2] = wxS("a^b^c");
    FillThree(presets);
    wxGrid& sheet = *m_dialog->GetPresetSheet();
    ASSERT_EQ(sheet.GetNumberRows(), 23);
    EXPECT_EQ(sheet.GetCornerLabelValue(), wxS("Fn Key"));
    EXPECT_EQ(sheet.GetRowLabelValue(0), wxS("F1"));
    EXPECT_EQ(sheet.GetRowLabelValue(11), wxS("F12"));
    EXPECT_EQ(sheet.GetRowLabelValue(12), wxS("Alt0"));
    EXPECT_EQ(sheet.GetRowLabelValue(21), wxS("Alt9"));
    EXPECT_EQ(sheet.GetRowLabelValue(22), wxS("-"));
    // A preset is split at its first caret, so "a^b^c" shows as "a" and "b^c". A caret with
    // nothing behind it stays part of the text, and the channel is then All.
    const std::pair<const char*, const char*> shown[] = {{"Test", "A3"}, {"End^", "All"}, {"a", "b^c"}, {"p3", "All"}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(sheet.GetCellValue(i, 0), shown[i].first);
        EXPECT_EQ(sheet.GetCellValue(i, 1), shown[i].second);
    }
    // A channel typed into row 3 comes back after a caret.
    Edit(sheet, 3, 1, wxS("C2"));
    std::vector<MarkTimeEntry> back;
    wxArrayString handed;
    m_dialog->UpdateDocumentMarks(back, handed);
    ASSERT_EQ(handed.size(), 23u);
    // The presets nobody edited come back exactly as they were filled in, the odd carets included.
    EXPECT_EQ(handed[0], wxS("Test^A3"));
    EXPECT_EQ(handed[1], wxS("End^"));
    EXPECT_EQ(handed[2], wxS("a^b^c"));
    // C2 belongs to none of the channels filled in, yet it is kept as typed: the channel cell of a
    // preset is not checked against the list.
    EXPECT_EQ(handed[3], wxS("p3^C2"));
    EXPECT_EQ(handed[22], wxS("p22"));
}

TEST_F(MarksDialogTest, PresetsAreAddedWithTheirChannelAndDeletedOneAtATime)
{
    FillThree(wxArrayString(1, wxS("first")));
    wxGrid& sheet = *m_dialog->GetPresetSheet();
    auto* text = dynamic_cast<wxTextCtrl*>(m_dialog->FindWindow(CMarksDialog::ID_PRESET_TEXT));
    auto* channel = dynamic_cast<wxComboBox*>(m_dialog->FindWindow(CMarksDialog::ID_PRESET_CHANNEL));
    // A missing control or one of another type gives null from the cast, so the test stops before
    // using it.
    ASSERT_TRUE(text && channel);
    // All and the three channels, in the same order as the labels of the marks table, so index 1
    // is A1:ECG and index 3 is C1:Rate.
    ASSERT_EQ(channel->GetCount(), 4u);
    EXPECT_EQ(channel->GetSelection(), 0);
    text->ChangeValue(wxS("Test"));
    // All is selected, so the preset is stored without a caret.
    ClickButton(m_dialog.get(), CMarksDialog::ID_ADD_PRESET);
    channel->SetSelection(1);   // A1:ECG
    // The text is not typed again: adding a preset leaves "Test" in the field, and this click
    // stores it as "Test^A1".
    ClickButton(m_dialog.get(), CMarksDialog::ID_ADD_PRESET);
    channel->SetSelection(3);   // C1:Rate
    text->ChangeValue(wxString());
    // An empty text is accepted too and gives a preset that is a suffix alone, "^C1".
    ClickButton(m_dialog.get(), CMarksDialog::ID_ADD_PRESET);
    EXPECT_EQ(m_dialog->GetPresets(), Strings({"first", "Test", "Test^A1", "^C1"}));
    ASSERT_EQ(sheet.GetNumberRows(), 4);
    // Only the part of the label before the colon is stored and shown.
    EXPECT_EQ(sheet.GetCellValue(2, 1), wxS("A1"));

    // Without a selected row: the message, nothing deleted.
    sheet.ClearSelection();
    ClickButton(m_dialog.get(), CMarksDialog::ID_DELETE_PRESET);
    ASSERT_EQ(m_answers.messages.size(), 1u);
    EXPECT_EQ(m_answers.messages[0], wxS("Please select a row, by clicking on the first column."));
    EXPECT_EQ(sheet.GetNumberRows(), 4);
    // Two rows selected: only the first goes, the row above it is selected.
    SelectRows(sheet, {1, 3});
    ClickButton(m_dialog.get(), CMarksDialog::ID_DELETE_PRESET);
    // Row 1, "Test", is gone; "^C1" from row 3 is still there although it was selected as well.
    EXPECT_EQ(m_dialog->GetPresets(), Strings({"first", "Test^A1", "^C1"}));
    // Row 0 is the one above the deleted row 1.
    EXPECT_EQ(sheet.GetSelectedRows(), wxArrayInt(1, 0));
    std::vector<MarkTimeEntry> back;
    wxArrayString handed;
    m_dialog->UpdateDocumentMarks(back, handed);
    EXPECT_EQ(handed, Strings({"first", "Test^A1", "^C1"}));
}

TEST_F(MarksDialogTest, AnEmptyListStillAnswersEveryButton)
{
    // Everything is empty here, the start time included, which is an invalid date-time; the dialog
    // must not depend on a valid one when there are no rows.
    m_dialog->FillMarksTable({}, {}, wxDateTime(), {}, wxString());
    EXPECT_EQ(Sheet().GetNumberRows(), 0);
    EXPECT_EQ(m_dialog->GetChannelLabels(), std::vector<wxString>{"All"});
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    ClickButton(m_dialog.get(), CMarksDialog::ID_DELETE);
    ClickButton(m_dialog.get(), CMarksDialog::ID_GO_TO_MARK);
    m_dialog->SortByColumn(CMarksDialog::COL_MARK);
    wxCommandEvent hide(wxEVT_MENU, CMarksDialog::ID_HIDE_ALL);
    m_dialog->ProcessWindowEvent(hide);
    // One message comes from Delete and one from Go To Mark. Sorting and hiding an empty table
    // raise none.
    EXPECT_EQ(m_answers.messages.size(), 2u);
    const wxString path = wxString((m_dir.Path() / "empty.txt").string());
    wxString error;
    // Exporting no marks still succeeds and writes a file holding just the heading line.
    ASSERT_TRUE(m_dialog->WriteExportFile(path, wxS("\t"), true, error));
    wxFFile file(path, "rb");
    wxString text;
    file.ReadAll(&text);
    EXPECT_EQ(text, wxS("MarkValue\tFile Time\tReal Time\tChannel\tCh Value\t\r\n"));
}

} // namespace MarksDialogTestFile
