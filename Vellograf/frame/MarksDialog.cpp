/*
 * Lets the user edit a document's marks and preset mark texts on two notebook pages, then hands
 * both lists back. FillMarksTable copies the marks in and keeps the ones it does not list aside in
 * m_other_rows. The marks grid holds no rows of its own: its table asks MarkCellText, which goes
 * through the index m_table_rows into m_listed_rows. Handlers that delete, reorder, show or hide
 * rows change m_listed_rows and then call RefreshMarkRows. UpdateDocumentMarks commits an open
 * cell editor, joins the two row lists again in time order and reads the presets from their sheet.
 * The controls must exist, through Create, before any of this runs.
 */
#include "frame/MarksDialog.h"

#include "frame/MarksTable.h"

#include "analysis/TextLineReader.h"
#include "data/Block.h"
#include "foundation/CFormat.h"
#include "foundation/HtmlEscape.h"
#include "foundation/SharedConstants.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"
#include "shared/HtmlPrinter.h"

#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string_view>

wxIMPLEMENT_DYNAMIC_CLASS(CMarksDialog, wxDialog);

// The grid entries carry the marks sheet's id, so events of the preset sheet do not reach these
// handlers; that sheet gets its own binding in CreateControls. Both print buttons lead to OnPrint,
// which prints the page in front.
wxBEGIN_EVENT_TABLE(CMarksDialog, wxDialog)
    EVT_SIZE(CMarksDialog::OnSize)
    EVT_GRID_CMD_LABEL_LEFT_CLICK(CMarksDialog::ID_MARKS_SHEET, CMarksDialog::OnSortColumn)
    EVT_GRID_CMD_LABEL_RIGHT_CLICK(CMarksDialog::ID_MARKS_SHEET, CMarksDialog::OnColumnMenu)
    EVT_GRID_CMD_CELL_CHANGED(CMarksDialog::ID_MARKS_SHEET, CMarksDialog::OnCellValueChanged)
    EVT_BUTTON(CMarksDialog::ID_DELETE, CMarksDialog::OnDelete)
    EVT_BUTTON(CMarksDialog::ID_GO_TO_MARK, CMarksDialog::OnGoToMark)
    EVT_BUTTON(CMarksDialog::ID_EXPORT, CMarksDialog::OnExport)
    EVT_MENU(CMarksDialog::ID_SHOW_ALL, CMarksDialog::OnShowAll)
    EVT_MENU(CMarksDialog::ID_HIDE_ALL, CMarksDialog::OnHideAll)
    EVT_MENU(CMarksDialog::ID_TIME_OF_DAY, CMarksDialog::OnTimeOfDay)
    EVT_MENU(CMarksDialog::ID_TIME_OF_FILE, CMarksDialog::OnTimeOfFile)
    EVT_BUTTON(CMarksDialog::ID_ADD_PRESET, CMarksDialog::OnAddPreset)
    EVT_BUTTON(CMarksDialog::ID_DELETE_PRESET, CMarksDialog::OnDeletePreset)
    EVT_BUTTON(CMarksDialog::ID_PRINT_PRESETS, CMarksDialog::OnPrint)
    EVT_BUTTON(CMarksDialog::ID_PRINT_MARKS, CMarksDialog::OnPrint)
wxEND_EVENT_TABLE()

namespace
{
constexpr int PRESET_FUNCTION_KEYS = 12;
constexpr int PRESET_ALT_KEYS = 10;
// The caption of the dialog's message boxes, as the program's other editors show it.
const wxString MARKS_MESSAGE_CAPTION = wxS("Message");

// Initial and least widths of the marks table's columns at a scale of 1.
struct SMarksColumn
{
    // Null gives the column a blank heading.
    const char* label;
    // 0 hides the column while its cells can still be read, which export and printing rely on for
    // the time column not on display.
    int width;
    int least;
};
// Indexed by the COL_ constants, so the entries must stay in the order of those constants.
const SMarksColumn MARKS_COLUMNS[CMarksDialog::COL_COUNT] = {
    {"Time", 70, 0}, {"File Time", 0, 0},  {"Mark", 300, 40}, {"Channel", 160, 150},
    {"Show", 40, 20}, {nullptr, 0, 0},     {nullptr, 0, 0},   {"Ch. Value", 120, 40},
};

// The columns exported and printed, in their order.
const int MARKS_OUTPUT_COLUMNS[] = {CMarksDialog::COL_MARK, CMarksDialog::COL_FILE_TIME, CMarksDialog::COL_TIME,
                                    CMarksDialog::COL_CHANNEL, CMarksDialog::COL_VALUE};

// A field as a delimited file carries it: in a comma-separated file a field
// holding a comma, a quote or a blank at either end is quoted (quotes doubled),
// so that any reader gets the mark's text back whole; a tab-separated field
// cannot hold a tab, which becomes a blank.
wxString MarksExportField(const wxString& text, const wxString& separator)
{
    // The text file has no quoting, so the separator itself is the one character that has to go.
    if (separator == wxS("\t"))
    {
        wxString field = text;
        field.Replace(wxS("\t"), wxS(" "));
        return field;
    }
    // The test for an empty text comes first, because text[0] and Last() need at least one
    // character.
    const bool quote = text.find_first_of(wxS(",\"")) != wxString::npos ||
                       (!text.empty() && (text[0] == ' ' || text.Last() == ' '));
    if (!quote)
        return text;
    // The inner quotes are doubled before the outer ones are added, or the outer pair would be
    // doubled too. For example, the text say "hi", now becomes "say ""hi"", now".
    wxString field = text;
    field.Replace(wxS("\""), wxS("\"\""));
    return wxS("\"") + field + wxS("\"");
}
} // namespace

namespace
{
// The order of the rows by a key, stable, found on a compact array of keys:
// comparing through the rows themselves (a hundred bytes each) would miss the
// cache on every comparison of a long list.
template <class Key>
std::vector<uint32_t> StableOrder(const std::vector<MarkTimeEntry>& rows, bool ascending, Key key)
{
    using Value = decltype(key(rows.front()));
    // Each key travels with the index of its row, so that after sorting the second members spell
    // out the order.
    std::vector<std::pair<Value, uint32_t>> keyed;
    keyed.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        keyed.emplace_back(key(rows[i]), static_cast<uint32_t>(i));
    // Descending swaps the comparison instead of reversing the ascending result, which keeps rows
    // with equal keys in their present order. With the keys 5, 3, 5 ascending gives 1, 0, 2 and
    // descending gives 0, 2, 1; a reversal would give 2, 0, 1.
    if (ascending)
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    else
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
    // Place n of the result holds the old index of the row that belongs there, which is the form
    // ApplyOrder takes.
    std::vector<uint32_t> order;
    order.reserve(keyed.size());
    for (const auto& entry : keyed)
        order.push_back(entry.second);
    return order;
}

// The rows put in the order, each moved once.
void ApplyOrder(std::vector<MarkTimeEntry>& rows, const std::vector<uint32_t>& order)
{
    // An empty order means "leave the rows as they are". SortByColumn uses this for the columns
    // that have no sort key.
    if (order.empty())
        return;
    std::vector<MarkTimeEntry> sorted;
    sorted.reserve(rows.size());
    // The order must name each row exactly once: an index missing from it loses its row, and a
    // repeated one would add a row already moved from.
    for (uint32_t i : order)
        sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
}

// Compares by the same key as TimeOrder, so the is_sorted checks agree with the sort they may
// save. It must stay a strict "less": with "less or equal", two marks at the same time would count
// as unsorted.
bool EarlierRow(const MarkTimeEntry& a, const MarkTimeEntry& b)
{
    return a.m_time < b.m_time;
}

// Sorts by m_time, the position on the joined time axis, and not by the real time. A deleted row,
// whose m_date_time is invalid, therefore still has its place.
std::vector<uint32_t> TimeOrder(const std::vector<MarkTimeEntry>& rows, bool ascending)
{
    return StableOrder(rows, ascending, [](const MarkTimeEntry& row) { return row.m_time; });
}
} // namespace

// Leaves the dialog without window or controls until Create is called.
CMarksDialog::CMarksDialog() = default;

// The size is scaled here and not in Create, so a caller that uses the default constructor and
// Create passes a size already scaled.
CMarksDialog::CMarksDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                           const wxSize& size, long style)
{
    Create(parent, id, title, pos, ScaledDialogSize(size), style);
}

CMarksDialog::~CMarksDialog() = default;

bool CMarksDialog::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                          const wxSize& size, long style)
{
    // Command events of the buttons and menus stop at the dialog instead of travelling on to the
    // parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, title, pos, size, style, wxS("dialog"));
    // Comes after the window exists, since the controls take it as their parent and the help text
    // is wrapped to its client width.
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void CMarksDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    m_notebook = new wxNotebook(this, ID_NOTEBOOK);
    top->Add(m_notebook, 1, wxEXPAND | wxALL, 5);

    // The marks page.
    auto* marksPage = new wxPanel(m_notebook, ID_MARKS_PAGE);
    auto* marksColumn = new wxBoxSizer(wxVERTICAL);
    marksPage->SetSizer(marksColumn);
    m_marks_sheet = new wxGrid(marksPage, ID_MARKS_SHEET);
    // The table gets a callback in place of texts, so a long list is not copied into cells; a
    // cell's text is made when it is asked for.
    m_marks_table = new CMarksTable(
        COL_COUNT, [this](int row, int col) { return MarkCellText(row, col); }, COL_SHOW);
    // With true the grid owns the table and deletes it, so m_marks_table must not be deleted here.
    // The table has to be set before SetupMarksColumns, because the grid takes its columns from
    // it.
    m_marks_sheet->SetTable(m_marks_table, true, wxGrid::wxGridSelectCells);
    SetupMarksColumns();
    marksColumn->Add(m_marks_sheet, 1, wxEXPAND | wxALL, 5);
    auto* marksRow = new wxBoxSizer(wxHORIZONTAL);
    marksColumn->Add(marksRow, 0, wxEXPAND, 0);
    auto* marksButtons = new wxBoxSizer(wxHORIZONTAL);
    marksRow->Add(marksButtons, 0, wxALIGN_CENTER_VERTICAL, 0);
    for (const auto& [id, label] : {std::pair{ID_DELETE, _("Delete")}, std::pair{ID_GO_TO_MARK, _("Go To Mark")},
                                    std::pair{ID_EXPORT, _("Export")}, std::pair{ID_PRINT_MARKS, _("Print")}})
        marksButtons->Add(new wxButton(marksPage, id, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_notebook->AddPage(marksPage, _("Marks"));

    // The preset page.
    auto* presetPage = new wxPanel(m_notebook, ID_PRESET_PAGE);
    auto* presetColumn = new wxBoxSizer(wxVERTICAL);
    presetPage->SetSizer(presetColumn);
    auto* presetRow = new wxBoxSizer(wxHORIZONTAL);
    presetColumn->Add(presetRow, 0, wxEXPAND, 0);
    m_preset_text = new wxTextCtrl(presetPage, ID_PRESET_TEXT, wxEmptyString);
    presetRow->Add(m_preset_text, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // A stand-by list with "All" alone; FillMarksTable replaces it with the document's channels.
    const wxString all[] = {_("All")};
    m_preset_channel = new wxComboBox(presetPage, ID_PRESET_CHANNEL, all[0], wxDefaultPosition, wxDefaultSize, 1,
                                      all, wxCB_READONLY);
    m_preset_channel->SetSelection(0);
    presetRow->Add(m_preset_channel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    for (const auto& [id, label] : {std::pair{ID_ADD_PRESET, _("Add")}, std::pair{ID_DELETE_PRESET, _("Delete")},
                                    std::pair{ID_PRINT_PRESETS, _("Print")}})
        presetRow->Add(new wxButton(presetPage, id, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_preset_sheet = new wxGrid(presetPage, ID_PRESET_SHEET);
    // Starts without rows; FillMarksTable brings the row count to the number of presets. Column 0
    // is the text, column 1 the channel.
    m_preset_sheet->CreateGrid(0, 2);
    m_preset_sheet->SetCornerLabelValue(wxS("Fn Key"));
    m_preset_sheet->SetRowLabelSize(ScaledPixels(50));
    m_preset_sheet->SetColLabelValue(0, _("Preset Mark Text"));
    m_preset_sheet->SetColLabelValue(1, _("Channel"));
    m_preset_sheet->SetColSize(0, ScaledPixels(600));
    presetColumn->Add(m_preset_sheet, 1, wxEXPAND | wxALL, 5);
    // Just notes that something changed. UpdateDocumentMarks reads the edited texts from the sheet
    // itself.
    m_preset_sheet->Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent& event) {
        m_changed = true;
        event.Skip();
    });
    // Added second, which makes it page 1, the number BuildPrintPage tests for.
    m_notebook->AddPage(presetPage, _("Preset Marks"));

    auto* help = new wxStaticText(this, wxID_STATIC,
                                  _("Mark with a ^followed By A (Raw Data), D( Digital Input), S(Stimulator, "
                                    "C(computed) and Channel Number will be assigned to that channel.\n ie Test^A3, "
                                    "will place a Mark 'Test' on Raw Data Channel 3., Test^C2, will place a Mark "
                                    "'Test' on computed Data Channel 2"));
    // Broken into lines that fit the dialog, so that the sizer gives the help
    // its full height (a label the toolkit wraps by itself loses its last line).
    help->Wrap(std::max(200, GetClientSize().GetWidth() - 20));
    top->Add(help, 0, wxALL, 5);
    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND, 0);
}

// Serves both time columns, since one takes the other's place. At a scale of 1, a time measuring
// 75 pixels gives 75 + 10 = 85, more than the 70 of the column table; one measuring 50 gives 60,
// and the 70 stands.
int CMarksDialog::TimeColumnWidth() const
{
    // The width asked for at a scale of 1 cuts the milliseconds off in the
    // desktop's usual fonts: the column takes what the widest time needs.
    const int text = m_marks_sheet->GetTextExtent(wxS("00:00:00.000")).GetWidth() + ScaledPixels(10);
    return std::max(ScaledPixels(MARKS_COLUMNS[COL_TIME].width), text);
}

void CMarksDialog::SetupMarksColumns()
{
    m_marks_sheet->SetRowLabelSize(ScaledPixels(30));
    // The grid's own lower limit would otherwise keep columns from shrinking to nothing; the
    // limits for single columns follow in the loop.
    m_marks_sheet->SetColMinimalAcceptableWidth(0);
    for (int col = 0; col < COL_COUNT; ++col)
    {
        const SMarksColumn& c = MARKS_COLUMNS[col];
        m_marks_sheet->SetColLabelValue(col, c.label ? wxGetTranslation(c.label) : wxString());
        m_marks_sheet->SetColMinimalWidth(col, ScaledPixels(c.least));
        m_marks_sheet->SetColSize(col, col == COL_TIME ? TimeColumnWidth() : ScaledPixels(c.width));
    }
}

// Takes over a document's marks, channels and presets, replacing what was shown before. Rows,
// channel lists, columns and presets are set in that order, because the later steps read what the
// earlier ones stored.
void CMarksDialog::FillMarksTable(const std::vector<MarkTimeEntry>& marks, const std::map<int, wxString>& channels,
                                  const wxDateTime& fileStart, const wxArrayString& presets, const wxString& title)
{
    m_title = title;
    m_file_start_time = fileStart;
    m_presets = presets;
    m_listed_rows.clear();
    m_other_rows.clear();
    for (const MarkTimeEntry& row : marks)
    {
        if (!row.IsVisible())
        {
            // Kept unchanged and unseen; UpdateDocumentMarks returns these rows with the others,
            // so they are not lost by opening the dialog.
            m_other_rows.push_back(row);
            continue;
        }
        m_listed_rows.push_back(row);
        // A row without its real time would count as deleted and lose its mark
        // after OK: it is given one on the joined time axis instead.
        MarkTimeEntry& listed = m_listed_rows.back();
        if (!listed.m_date_time.IsValid())
            listed.m_date_time =
                AddBlockSeconds(fileStart.IsValid() ? fileStart : wxDateTime(static_cast<time_t>(0)), listed.m_time);
    }

    // The two lists run in parallel, and the combo box below is filled in the same order, so one
    // index serves all three. Index 0 is "All" with the channel number -1.
    m_channel_labels.assign(1, _("All"));
    m_channel_numbers.assign(1, -1);
    for (const auto& [number, channelTitle] : channels)
    {
        m_channel_labels.push_back(AppResources::GetChannelLabel(number) + wxS(":") + channelTitle);
        m_channel_numbers.push_back(number);
    }
    m_preset_channel->Clear();
    for (const wxString& label : m_channel_labels)
        m_preset_channel->Append(label);
    m_preset_channel->SetSelection(0);

    // Puts the starting widths back on each fill, so a "Time of File" view returns to the time of
    // day.
    SetupMarksColumns();
    if (!m_listed_rows.empty())
    {
        // The grid takes ownership of an attribute given to SetColAttr, so these are created anew
        // on each fill and not released here.
        auto* readOnly = new wxGridCellAttr;
        readOnly->SetReadOnly();
        m_marks_sheet->SetColAttr(COL_TIME, readOnly);
        wxArrayString choices;
        for (const wxString& label : m_channel_labels)
            choices.Add(label);
        auto* channel = new wxGridCellAttr;
        // The value true lets the user type a text outside the list; OnCellValueChanged ignores
        // one that matches no label. The editor is rebuilt here because the channels may differ
        // between fills.
        channel->SetEditor(new wxGridCellChoiceEditor(choices, true));
        m_marks_sheet->SetColAttr(COL_CHANNEL, channel);
        auto* show = new wxGridCellAttr;
        show->SetRenderer(new wxGridCellBoolRenderer);
        show->SetEditor(new wxGridCellBoolEditor);
        m_marks_sheet->SetColAttr(COL_SHOW, show);
        // The document's list is in time order already, as a rule.
        if (!std::is_sorted(m_listed_rows.begin(), m_listed_rows.end(), EarlierRow))
            ApplyOrder(m_listed_rows, TimeOrder(m_listed_rows, true));
    }
    RefreshMarkRows();

    // The row count is matched first, since FillPresetTable writes into existing rows only. With 5
    // rows and 3 presets, rows 3 and 4 are deleted.
    const int rows = m_preset_sheet->GetNumberRows();
    const int wanted = static_cast<int>(m_presets.size());
    if (wanted > rows)
        m_preset_sheet->AppendRows(wanted - rows);
    else if (wanted < rows)
        m_preset_sheet->DeleteRows(wanted, rows - wanted);
    FillPresetTable();
}

// Finds the label by a search through the parallel lists. A channel the document does not list is
// shown with the first label, "All"; the mark keeps its own number, as this affects the display
// alone.
wxString CMarksDialog::ChannelLabelOf(int32_t channel) const
{
    for (size_t i = 0; i < m_channel_numbers.size(); ++i)
        if (m_channel_numbers[i] == channel)
            return m_channel_labels[i];
    return m_channel_labels.empty() ? _("All") : m_channel_labels.front();
}

// Supplies the marks table with its texts, and through the grid also the export and the printed
// page. A row outside the table gives an empty text.
wxString CMarksDialog::MarkCellText(int row, int col) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_table_rows.size())
        return wxString();
    // Two steps: the table row gives an index in m_table_rows, and that index gives the mark.
    const MarkTimeEntry& mark = m_listed_rows[m_table_rows[static_cast<size_t>(row)]];
    switch (col)
    {
    // %l is the toolkit's own format for milliseconds.
    case COL_TIME: return mark.m_date_time.IsValid() ? mark.m_date_time.Format(wxS("%H:%M:%S.%l")) : wxString();
    case COL_FILE_TIME:
    {
        // m_time is the fallback when either real time is missing. Otherwise the cell shows the
        // real distance from the file's start: a start at 10:00:00.000 and a mark at 10:01:05.250
        // are 65250 ms apart, shown as 65.250000. GetMilliseconds returns the whole span, not its
        // part below a second.
        double seconds = mark.m_time;
        if (mark.m_date_time.IsValid() && m_file_start_time.IsValid())
            seconds = (mark.m_date_time - m_file_start_time).GetMilliseconds().ToDouble() / 1000.0;
        return FormatCLocale("%f", seconds);
    }
    case COL_MARK: return mark.m_mark_value;
    case COL_CHANNEL: return ChannelLabelOf(mark.m_channel);
    // The width doubles as the visibility flag: 0 is hidden, anything else is shown.
    case COL_SHOW: return mark.m_width != 0 ? wxS("1") : wxS("0");
    case COL_NUMBER: return FormatCLocale("%d", static_cast<int>(mark.m_mark_id));
    case COL_LENGTH: return FormatCLocale("%d", static_cast<int>(mark.m_width));
    case COL_VALUE: return FormatCLocale("%f", mark.m_value);
    default: return wxString();
    }
}

// Rebuilds the index from table rows to m_listed_rows, leaving out deleted rows, which are those
// without a valid real time. Of four rows with the second deleted, the index holds 0, 2, 3, so
// table row 1 shows listed row 2. It must run after any reordering or deletion, or the table would
// show, and edits would reach, the wrong marks.
void CMarksDialog::RefreshMarkRows()
{
    m_table_rows.clear();
    m_table_rows.reserve(m_listed_rows.size());
    for (size_t i = 0; i < m_listed_rows.size(); ++i)
        if (m_listed_rows[i].m_date_time.IsValid())
            m_table_rows.push_back(static_cast<uint32_t>(i));
    // Mark texts hold no line breaks: every row keeps the one-line height.
    m_marks_table->Reset(static_cast<int>(m_table_rows.size()));
}

// The row's position decides its key: rows 0 to 11 give F1 to F12, rows 12 to 21 give Alt0 to
// Alt9, and from row 22 on a preset has no key and shows "-".
wxString CMarksDialog::PresetRowLabel(int row)
{
    if (row < PRESET_FUNCTION_KEYS)
        return wxString::Format(wxS("F%d"), row + 1);
    if (row < PRESET_FUNCTION_KEYS + PRESET_ALT_KEYS)
        return wxString::Format(wxS("Alt%d"), row - PRESET_FUNCTION_KEYS);
    return wxS("-");
}

// Writes m_presets into the sheet, as far as both have rows; callers that add or remove a preset
// change the row count themselves.
void CMarksDialog::FillPresetTable()
{
    const int rows = m_preset_sheet->GetNumberRows();
    for (int i = 0; i < rows && static_cast<size_t>(i) < m_presets.size(); ++i)
    {
        m_preset_sheet->SetRowLabelValue(i, PresetRowLabel(i));
        wxString text = m_presets[static_cast<size_t>(i)];
        wxString channel = _("All");
        const size_t caret = text.find('^');
        // A preset is split at its first caret: "Test^A3" becomes the text "Test" and the channel
        // "A3". A caret at the very end names no channel, so "Test^" stays whole, with the channel
        // "All".
        if (caret != wxString::npos && caret + 1 < text.length())
        {
            channel = text.Mid(caret + 1);
            text = text.Left(caret);
        }
        m_preset_sheet->SetCellValue(i, 0, text);
        m_preset_sheet->SetCellValue(i, 1, channel);
    }
}

// Returns one flag per grid row, 1 where the row is selected across its full width.
std::vector<char> CMarksDialog::WholeSelectedRows(const wxGrid& grid)
{
    std::vector<char> selected(static_cast<size_t>(std::max(0, grid.GetNumberRows())), 0);
    // The toolkit lists row blocks only in its row-selection mode; in cell mode
    // a whole row is a block that spans every column (a click on its label).
    const int lastCol = grid.GetNumberCols() - 1;
    for (const wxGridBlockCoords& block : grid.GetSelectedBlocks())
    {
        // A block that leaves out a column does not count: in the two-column preset sheet, a
        // selected text cell alone does not select its row.
        if (block.GetLeftCol() > 0 || block.GetRightCol() < lastCol)
            continue;
        // Clipped to the existing rows at both ends; overlapping blocks merely set the same flag
        // again.
        for (int row = std::max(0, block.GetTopRow()); row <= block.GetBottomRow(); ++row)
            if (static_cast<size_t>(row) < selected.size())
                selected[static_cast<size_t>(row)] = 1;
    }
    return selected;
}

void CMarksDialog::OnSize(wxSizeEvent&)
{
    // The event is not skipped, so the layout is done here.
    Layout();
    Refresh();
}

void CMarksDialog::OnSortColumn(wxGridEvent& event)
{
    // A row label selects its row, as the toolkit does it.
    if (event.GetCol() < 0)
    {
        event.Skip();
        return;
    }
    // The event is not skipped here, which keeps the grid from selecting the column as it does by
    // default.
    SortByColumn(event.GetCol());
}


void CMarksDialog::SortByColumn(int col)
{
    if (col < 0)
        return;
    // A click on another column starts ascending; a further click on the same one turns the
    // direction round.
    const bool ascending = col != m_sort_column || !m_sort_ascending;
    m_sort_column = col;
    m_sort_ascending = ascending;
    // Stays empty for a column without a sort key, and ApplyOrder then leaves the rows alone.
    std::vector<uint32_t> order;
    if (m_listed_rows.empty())
        order.clear();
    else if (col == COL_TIME || col == COL_FILE_TIME)
        order = TimeOrder(m_listed_rows, ascending);
    else if (col == COL_MARK)
        // Ordinal order of the character codes, as wxString::compare gives it.
        order = StableOrder(m_listed_rows, ascending, [](const MarkTimeEntry& row) {
            // The key is a view into the row's own string, not a copy. The order must therefore be
            // complete before ApplyOrder moves the rows, and nothing may change a mark's text
            // while it is being found.
            return std::wstring_view(row.m_mark_value.wc_str(), row.m_mark_value.length());
        });
    else if (col == COL_CHANNEL)
        order = StableOrder(m_listed_rows, ascending, [](const MarkTimeEntry& row) { return row.m_channel; });
    ApplyOrder(m_listed_rows, order);
    // The arrow in the heading appears just for the columns that really sort.
    if (col == COL_TIME || col == COL_FILE_TIME || col == COL_MARK || col == COL_CHANNEL)
        m_marks_sheet->SetSortingColumn(col, ascending);
    else
        m_marks_sheet->UnsetSortingColumn();
    // The order changed under the index, and a deleted row may have moved, so the index is built
    // again.
    RefreshMarkRows();
}

void CMarksDialog::OnColumnMenu(wxGridEvent& event)
{
    const int col = event.GetCol();
    wxMenu menu;
    if (col == COL_SHOW)
    {
        menu.Append(ID_SHOW_ALL, _("Show All"));
        menu.Append(ID_HIDE_ALL, _("Hide All"));
    }
    else if (col == COL_TIME || col == COL_FILE_TIME)
    {
        // One time column is visible at a time, so the column clicked tells which display is in
        // force and gets the check mark.
        menu.AppendCheckItem(ID_TIME_OF_DAY, _("Time of Day"))->Check(col == COL_TIME);
        menu.AppendCheckItem(ID_TIME_OF_FILE, _("Time of File"))->Check(col == COL_FILE_TIME);
    }
    else
        return;
    // PopupMenu returns after the menu has closed, so a menu on the stack lives long enough. The
    // choice arrives through the event table.
    PopupMenu(&menu);
}

void CMarksDialog::OnCellValueChanged(wxGridEvent& event)
{
    const int row = event.GetRow();
    const int col = event.GetCol();
    if (row < 0 || static_cast<size_t>(row) >= m_table_rows.size())
        return;
    // Asks the grid for the text, because the string carried by a cell-changed event is the old
    // value.
    const wxString text = m_marks_sheet->GetCellValue(row, col);
    MarkTimeEntry& mark = m_listed_rows[m_table_rows[static_cast<size_t>(row)]];
    switch (col)
    {
    case COL_MARK:
        mark.m_mark_value = text;
        // A hidden mark stays hidden.
        if (mark.m_width > 0)
            mark.m_width = static_cast<int32_t>(text.length());
        m_changed = true;
        break;
    case COL_CHANNEL:
        // A text that matches no label leaves the mark's channel, and the changed flag, as they
        // were.
        for (size_t i = 0; i < m_channel_labels.size(); ++i)
            if (m_channel_labels[i] == text)
            {
                mark.m_channel = m_channel_numbers[i];
                m_changed = true;
                break;
            }
        break;
    case COL_SHOW:
        // Only the text "0" hides the mark. Showing it again needs no stored width, since the
        // length of the text gives it back: 4 for "Test".
        mark.m_width = text == wxS("0") ? 0 : static_cast<int32_t>(mark.m_mark_value.length());
        m_changed = true;
        break;
    default: break;
    }
}

void CMarksDialog::OnDelete(wxCommandEvent&)
{
    if (wxMessageBox(_("Are you sure you want to delete the selected Marks?"), _("Delete Marks"),
                     wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
    const std::vector<char> selected = WholeSelectedRows(*m_marks_sheet);
    int deleted = 0;
    for (size_t i = 0; i < m_table_rows.size() && i < selected.size(); ++i)
        if (selected[i])
        {
            // The row is not erased but loses its real time, which marks it as deleted. Erasing
            // would shift the indices in m_table_rows while the loop still uses them.
            // UpdateDocumentMarks hands the row out in this state.
            m_listed_rows[m_table_rows[i]].m_date_time = wxDateTime();
            ++deleted;
        }
    // Without a fully selected row nothing changed, so the changed flag stays as it is.
    if (deleted == 0)
        return;
    m_changed = true;
    // The selection belonged to the rows now gone: it must not pass to the rows
    // that move up into their places.
    m_marks_sheet->ClearSelection();
    RefreshMarkRows();
}

// Stores the times of the selected rows in m_goto_start and m_goto_end and closes the dialog with
// the same code as the OK button. A value of -1 means not set.
void CMarksDialog::OnGoToMark(wxCommandEvent&)
{
    m_goto_start = -1.0;
    m_goto_end = -1.0;
    const std::vector<char> selected = WholeSelectedRows(*m_marks_sheet);
    bool first = true;
    for (size_t i = 0; i < m_table_rows.size() && i < selected.size(); ++i)
    {
        if (!selected[i])
            continue;
        const double time = m_listed_rows[m_table_rows[i]].m_time;
        // The first selected row gives the start and each further one overwrites the end, so the
        // last one wins. Rows at 2.0, 5.0 and 9.0 give 2.0 and 9.0; a single row leaves the end at
        // -1. Rows are taken in table order.
        if (first)
            m_goto_start = time;
        else
            m_goto_end = time;
        first = false;
    }
    if (first)
    {
        wxMessageBox(_("Please Select the complete mark row to GoTo a Mark"), MARKS_MESSAGE_CAPTION,
                     wxOK | wxCENTRE, this);
        return;
    }
    SetReturnCode(wxID_OK);
    // EndModal is valid only for a dialog run with ShowModal; one shown in any other way is hidden
    // instead.
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}

// Settles format and extension together. A name with a txt extension or the first filter gives a
// tab-separated txt file, anything else a comma-separated csv file. With the second filter,
// "marks" becomes "marks.csv", while "marks.txt" stays as it is and gets tabs.
void CMarksDialog::ExportTarget(const wxString& chosen, int filterIndex, wxString& path, wxString& separator)
{
    wxFileName name(chosen);
    if (!name.GetExt().Contains(wxS("txt")) && filterIndex != 0)
    {
        separator = wxS(", ");
        name.SetExt(wxS("csv"));
    }
    else
    {
        separator = wxS("\t");
        name.SetExt(wxS("txt"));
    }
    path = name.GetFullPath();
}

// Writes the rows as the grid shows them, so deleted marks are left out, hidden ones are included,
// and the order is the current sort. Returns false and sets error when the file could not be
// written; error is otherwise untouched.
bool CMarksDialog::WriteExportFile(const wxString& path, const wxString& separator, bool allRows,
                                   wxString& error) const
{
    const std::vector<char> selected = WholeSelectedRows(*m_marks_sheet);
    wxString text;
    // The headings must stay in the order of MARKS_OUTPUT_COLUMNS. Each one, like each field
    // below, is followed by the separator, the last on the line included.
    for (const char* heading : {"MarkValue", "File Time", "Real Time", "Channel", "Ch Value"})
        text << heading << separator;
    text << wxS("\r\n");
    const int rows = m_marks_sheet->GetNumberRows();
    for (int i = 0; i < rows; ++i)
    {
        if (!allRows && !(static_cast<size_t>(i) < selected.size() && selected[static_cast<size_t>(i)]))
            continue;
        for (int col : MARKS_OUTPUT_COLUMNS)
            text << MarksExportField(m_marks_sheet->GetCellValue(i, col), separator) << separator;
        text << wxS("\r\n");
    }
    // Held in a variable because the writer below uses its data and length; the length is in
    // bytes, which for UTF-8 can exceed the number of characters.
    const wxScopedCharBuffer bytes = text.utf8_str();
    const bool written = SaveFileAtomically(path, [&](wxOutputStream& out) {
        out.Write(bytes.data(), bytes.length());
        // A short write counts as a failure, even if the stream itself reports none.
        return out.IsOk() && out.LastWrite() == bytes.length();
    });
    if (!written)
        error = wxString::Format(_("The marks could not be written to %s."), path);
    return written;
}

void CMarksDialog::OnExport(wxCommandEvent&)
{
    wxArrayString choices;
    choices.Add(_("Selected Marks Only"));
    choices.Add(_("All Marks"));
    wxSingleChoiceDialog which(this, wxEmptyString, _("Marks Export Dialog"), choices, nullptr,
                               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxOK | wxCANCEL |
                                   wxCENTRE);
    which.SetSelection(0);
    if (which.ShowModal() != wxID_OK)
        return;
    // Index 1 is "All Marks", in the order the choices were added above.
    const bool allRows = which.GetSelection() == 1;
    // The text filter must stay first, because ExportTarget takes filter index 0 to mean a text
    // file.
    wxFileDialog chooser(this, _("Marks Export File"), wxEmptyString, wxS("MarksData"),
                         TXT_FILE_FILTER + wxS("|") + CSV_FILE_FILTER, wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                         wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
    // A chooser that hands back no name (it could not take the folder) must not
    // write ".txt" into the program's folder.
    if (chooser.ShowModal() != wxID_OK || wxFileName(chooser.GetPath()).GetName().empty())
        return;
    wxString path;
    wxString separator;
    ExportTarget(chooser.GetPath(), chooser.GetFilterIndex(), path, separator);
    wxString error;
    if (!WriteExportFile(path, separator, allRows, error))
    {
        wxMessageBox(error, MARKS_MESSAGE_CAPTION, wxOK | wxICON_ERROR | wxCENTRE, this);
        return;
    }
    wxMessageBox(_("Marks Export Completed."), MARKS_MESSAGE_CAPTION, wxOK | wxCENTRE, this);
}

void CMarksDialog::OnShowAll(wxCommandEvent&)
{
    if (m_listed_rows.empty())
        return;
    // Sets the width from the text's length, the same rule as for a single mark in
    // OnCellValueChanged.
    for (MarkTimeEntry& mark : m_listed_rows)
        mark.m_width = static_cast<int32_t>(mark.m_mark_value.length());
    m_changed = true;
    RefreshMarkRows();
}

void CMarksDialog::OnHideAll(wxCommandEvent&)
{
    if (m_listed_rows.empty())
        return;
    // Nothing is lost by the 0: OnShowAll works the width out again from the text.
    for (MarkTimeEntry& mark : m_listed_rows)
        mark.m_width = 0;
    m_changed = true;
    RefreshMarkRows();
}

void CMarksDialog::OnTimeOfDay(wxCommandEvent&)
{
    // The column not on display gets the width 0; its cells stay readable for export and printing.
    m_marks_sheet->SetColSize(COL_FILE_TIME, 0);
    m_marks_sheet->SetColSize(COL_TIME, TimeColumnWidth());
}

void CMarksDialog::OnTimeOfFile(wxCommandEvent&)
{
    m_marks_sheet->SetColMinimalWidth(COL_TIME, 0);
    m_marks_sheet->SetColSize(COL_TIME, 0);
    m_marks_sheet->SetColSize(COL_FILE_TIME, TimeColumnWidth());
}

void CMarksDialog::OnAddPreset(wxCommandEvent&)
{
    // The row comes first, since FillPresetTable fills existing rows only and sheet and m_presets
    // must keep the same count.
    m_preset_sheet->AppendRows(1);
    wxString text = m_preset_text->GetValue();
    const int chosen = m_preset_channel->GetSelection();
    // Index 0 is "All" and a missing selection is -1; both leave the text without a channel.
    // Otherwise the label follows a caret, as in "Test^A3", the form FillPresetTable splits again.
    if (chosen > 0 && static_cast<size_t>(chosen) < m_channel_numbers.size())
        text << wxS("^") << AppResources::GetChannelLabel(m_channel_numbers[static_cast<size_t>(chosen)]);
    m_presets.Add(text);
    m_changed = true;
    FillPresetTable();
    m_preset_text->SetFocus();
}

void CMarksDialog::OnDeletePreset(wxCommandEvent&)
{
    const std::vector<char> selected = WholeSelectedRows(*m_preset_sheet);
    // Deletes one preset per click, the topmost of the selected rows.
    const auto first = std::find(selected.begin(), selected.end(), 1);
    if (first == selected.end())
    {
        wxMessageBox(_("Please select a row, by clicking on the first column."), MARKS_MESSAGE_CAPTION,
                     wxOK | wxCENTRE, this);
        FillPresetTable();
        return;
    }
    const int row = static_cast<int>(first - selected.begin());
    // The same row leaves both the list and the sheet, because the two are matched by index.
    if (static_cast<size_t>(row) < m_presets.size())
        m_presets.RemoveAt(static_cast<size_t>(row));
    m_preset_sheet->DeleteRows(row, 1);
    m_preset_sheet->ClearSelection();
    // Selects the row above, so that a further click on Delete goes on upwards.
    if (row > 0)
        m_preset_sheet->SelectRow(row - 1);
    m_changed = true;
    // The presets below move up by one row and so change keys: what was on F3 after deleting F2 is
    // now on F2.
    FillPresetTable();
}

// Builds the HTML for the page in front. Cell texts and the title are escaped, since a mark may
// hold characters such as < or &.
wxString CMarksDialog::BuildPrintPage() const
{
    wxString page;
    // The first heading cell is opened here for both tables; each branch begins with its text and
    // closes it.
    page << wxS("<html><body>\n") << wxS("<h2>") << EscapeHtml(m_title) << wxS("</h2>") << wxS("<table border='1'>")
         << wxS("<tr>") << wxS("<th>");
    // Page 1 holds the presets; any other value, also no selection at all, prints the marks.
    if (m_notebook->GetSelection() != 1)
    {
        page << wxS("MarkValue") << wxS("</th>") << wxS("<th>") << wxS("File Time") << wxS("</th>") << wxS("<th>")
             << wxS("Real Time") << wxS("</th>") << wxS("<th>") << wxS("Channel") << wxS("</th>") << wxS("<th>")
             << wxS("Ch Value") << wxS("</th>") << wxS("</tr>\n");
        // Prints the table's rows in their current order, under headings that must match
        // MARKS_OUTPUT_COLUMNS.
        const int rows = m_marks_sheet->GetNumberRows();
        for (int i = 0; i < rows; ++i)
        {
            page << wxS("<tr>");
            for (int col : MARKS_OUTPUT_COLUMNS)
                page << wxS("<td>") << EscapeHtml(m_marks_sheet->GetCellValue(i, col)) << wxS("</td>");
            page << wxS("</tr>\n");
        }
    }
    else
    {
        page << wxS("Fn Key") << wxS("</th>") << wxS("<th>") << _("Preset Mark Text") << wxS("</th>")
             << wxS("</tr>\n");
        const int rows = m_preset_sheet->GetNumberRows();
        for (int i = 0; i < rows; ++i)
            page << wxS("<tr>") << wxS("<td>") << EscapeHtml(m_preset_sheet->GetRowLabelValue(i)) << wxS("</td>")
                 << wxS("<td>") << EscapeHtml(m_preset_sheet->GetCellValue(i, 0)) << wxS("</td>") << wxS("</tr>\n");
    }
    page << wxS("</table>\n") << wxS("</body>\n</html>\n");
    return page;
}

void CMarksDialog::OnPrint(wxCommandEvent&)
{
    IHtmlPrinter* printer = IHtmlPrinter::Get();
    // Without a printer object the user is told, and no page is built.
    if (printer == nullptr)
    {
        wxMessageBox(_("Printing is not available."), MARKS_MESSAGE_CAPTION, wxOK | wxICON_ERROR | wxCENTRE, this);
        return;
    }
    printer->PrintHtml(BuildPrintPage(), wxEmptyString);
}

// Replaces the contents of both arguments with the dialog's state. Deleted marks are among those
// returned, recognisable by their invalid m_date_time.
void CMarksDialog::UpdateDocumentMarks(std::vector<MarkTimeEntry>& marks, wxArrayString& presets)
{
    // A cell still being edited has not reached its mark yet. Saving it raises the cell-changed
    // event, through which OnCellValueChanged stores the text, so this must come before the rows
    // are copied.
    if (m_marks_sheet->IsCellEditControlShown())
    {
        m_marks_sheet->SaveEditControlValue();
        m_marks_sheet->HideCellEditControl();
    }
    marks.clear();
    marks.reserve(m_listed_rows.size() + m_other_rows.size());
    marks.insert(marks.end(), m_listed_rows.begin(), m_listed_rows.end());
    marks.insert(marks.end(), m_other_rows.begin(), m_other_rows.end());
    // Undoes a sort chosen in the table and puts the unlisted rows in their places. The sort is
    // stable: at equal times a listed row stays ahead of an unlisted one.
    if (!std::is_sorted(marks.begin(), marks.end(), EarlierRow))
        ApplyOrder(marks, TimeOrder(marks, true));

    presets.Clear();
    // The same for the preset sheet, whose cells are read directly below.
    if (m_preset_sheet->IsCellEditControlShown())
    {
        m_preset_sheet->SaveEditControlValue();
        m_preset_sheet->HideCellEditControl();
    }
    // Must be the same translated word that FillPresetTable writes, as the comparison decides
    // whether a channel is added.
    const wxString all = _("All");
    for (int i = 0; i < m_preset_sheet->GetNumberRows(); ++i)
    {
        const wxString channel = m_preset_sheet->GetCellValue(i, 1);
        // Reverses the split made by FillPresetTable: "Test" with "A3" becomes "Test^A3", and
        // "Test" with "All" stays "Test".
        if (channel == all)
            presets.Add(m_preset_sheet->GetCellValue(i, 0));
        else
            presets.Add(m_preset_sheet->GetCellValue(i, 0) + wxS("^") + channel);
    }
}
