// The journal pane's table: the grid, value lines pasted as rows, the table
// file, the clipboard, the two menus and their commands, and export.
#include "journal/JournalPanel.h"
#include "shared/DialogParent.h"
#include "journal/MyRichTextCtrl.h"

#include "data/ExportParameters.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/CheckedFile.h"
#include "foundation/HtmlEscape.h"
#include "shared/GridClipboard.h"
#include "shared/UiScale.h"
#include "shared/KymGrid.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/utils.h>

#include <algorithm>

// Builds the grid with one row and INITIAL_COLUMNS columns as a placeholder until LoadJournalTable
// resets it.
void CJournalPanel::CreateTable(wxWindow* parent)
{
    m_table = new wxGrid(parent, ID_TABLE, wxDefaultPosition, wxDefaultSize, 0, wxT("wxSheet"));
    m_table->CreateGrid(1, INITIAL_COLUMNS);
    // The grid's own lower limit on column widths is lifted, so a column may be narrowed to
    // nothing.
    m_table->SetColMinimalAcceptableWidth(0);
    // The cast drops the fraction: at a scale of 1.25 the label is 62 pixels wide, from 62.5.
    m_table->SetRowLabelSize(static_cast<int>(50 * ui_scale_factor));
}

// Leaves the grid without rows and with the wanted number of columns, at least one. The selection
// goes first, so that it does not refer to rows or columns about to be removed.
void CJournalPanel::ResetTable(int columns)
{
    m_table->ClearSelection();
    if (m_table->GetNumberRows() > 0)
        m_table->DeleteRows(0, m_table->GetNumberRows());
    // A stored count of 0 or less still gives a table with one column.
    columns = std::max(columns, 1);
    if (m_table->GetNumberCols() < columns)
        m_table->AppendCols(columns - m_table->GetNumberCols());
    else if (m_table->GetNumberCols() > columns)
        m_table->DeleteCols(columns, m_table->GetNumberCols() - columns);
    m_table->SetColMinimalAcceptableWidth(0);
    m_table->SetRowLabelSize(static_cast<int>(50 * ui_scale_factor));
    m_table->SetCornerLabelValue(wxT("*"));
}

// In the rectangle x and width count columns, y and height count rows: wxRect(2, 5, 3, 1) yields
// one row with the values of columns 2 to 4 of row 5. The block has to lie inside the table, since
// no index is checked here.
journal_text::Block CJournalPanel::CellsOf(const wxRect& block) const
{
    journal_text::Block cells;
    for (int r = block.y; r < block.y + block.height; ++r)
    {
        journal_text::Row row;
        for (int c = block.x; c < block.x + block.width; ++c)
            row.push_back(m_table->GetCellValue(r, c));
        cells.push_back(std::move(row));
    }
    return cells;
}

journal_text::Block CJournalPanel::GetTableCells() const
{
    return CellsOf(wxRect(0, 0, m_table->GetNumberCols(), m_table->GetNumberRows()));
}

// Cells beyond the table are dropped, unless the table may widen to take them.
void CJournalPanel::PasteBlock(const journal_text::Block& block, int row, int col, bool widen)
{
    // The widest line decides: a line of 60 values pasted at column 0 of a 52-column table adds 8
    // columns. Rows are not added here, so a caller appends them before pasting.
    if (widen)
    {
        size_t widest = 0;
        for (const journal_text::Row& line : block)
            widest = std::max(widest, line.size());
        const int needed = col + static_cast<int>(widest);
        if (needed > m_table->GetNumberCols())
            m_table->AppendCols(needed - m_table->GetNumberCols());
    }
    for (size_t r = 0; r < block.size(); ++r)
    {
        const int target_row = row + static_cast<int>(r);
        if (target_row >= m_table->GetNumberRows())
            break;
        for (size_t c = 0; c < block[r].size(); ++c)
        {
            const int target_col = col + static_cast<int>(c);
            if (target_col >= m_table->GetNumberCols())
                break;
            m_table->SetCellValue(target_row, target_col, block[r][c]);
        }
    }
}

// Copy and cut pass true, so they have a cell to work on without a selection; the delete commands
// and the copy to the editor pass false and then do nothing.
wxRect CJournalPanel::SelectionBlock(bool cursor_when_empty) const
{
    return cursor_when_empty ? GridCopyBlock(*m_table) : SelectionBoundingBlock(*m_table);
}

int CJournalPanel::GetNumberOfTableColumns() const
{
    return m_table->GetNumberCols();
}

// A count below 1 is refused before anything changes. The accepted count is stored in the
// document's display settings, from which LoadJournalTable takes the width of the next table.
bool CJournalPanel::SetNumberOfTableColumns(int columns)
{
    if (columns < 1)
        return false;
    if (m_document)
        m_document->GetDataModule().GetDisplaySettings().m_journal_columns = columns;
    // Columns come and go at the right edge: going from 52 to 40 deletes the 12 columns from index
    // 40 on, together with their values.
    if (m_table->GetNumberCols() < columns)
        m_table->AppendCols(columns - m_table->GetNumberCols());
    else if (m_table->GetNumberCols() > columns)
        m_table->DeleteCols(columns, m_table->GetNumberCols() - columns);
    m_table->ForceRefresh();
    Refresh();
    MarkDocumentModified();
    return true;
}

void CJournalPanel::OnSetNumColumns(wxCommandEvent&)
{
    // The stored count is offered rather than the grid's, which may be larger after a long row
    // widened the table.
    const int current = m_document ? m_document->GetDataModule().GetDisplaySettings().m_journal_columns
                                   : m_table->GetNumberCols();
    const long columns = m_ui->AskNumberOfColumns(current);
    // This passes over both the -1 of a cancelled dialog and a confirmed 0.
    if (columns >= 1)
        SetNumberOfTableColumns(static_cast<int>(columns));
}

// ---- the table file

wxString CJournalPanel::WriteTextFile(const wxString& path, const std::string& bytes)
{
    return CCheckedFile::ReplaceWhole(path, bytes);
}

// Writes every cell of the table, selected or not. An empty path returns at once; a failed write
// is logged with its reason before the code is returned.
int CJournalPanel::SaveJournalTable(const wxString& path)
{
    wxBusyCursor busy;
    if (path.empty())
        return SAVE_NOT_WRITTEN;
    const wxString failure = WriteTextFile(path, journal_text::TableFileBytes(GetTableCells()));
    if (!failure.empty())
    {
        wxLogError(_("The journal table could not be saved to %s.\n%s"), path, failure);
        return SAVE_NOT_WRITTEN;
    }
    return SAVE_DONE;
}

void CJournalPanel::LoadJournalTable(const wxString& path)
{
    // The reset comes before the file is looked at, so a missing, unreadable or empty file leaves
    // a table without rows instead of the previous contents.
    ResetTable(m_document ? m_document->GetDataModule().GetDisplaySettings().m_journal_columns : INITIAL_COLUMNS);
    if (path.empty() || !wxFileName::FileExists(path))
        return;
    std::string bytes;
    {
        // Messages of the toolkit are silenced while the file is opened and read. The inner block
        // ends the silence and closes the file before the parsing starts.
        wxLogNull quiet;
        wxFFile file(path, wxT("rb"));
        if (!file.IsOpened())
            return;
        const wxFileOffset length = file.Length();
        if (length > 0)
        {
            bytes.resize(static_cast<size_t>(length));
            // The second resize cuts the buffer to the bytes actually read, so a short read leaves
            // no zero bytes at the end.
            bytes.resize(file.Read(bytes.data(), bytes.size()));
        }
    }
    const journal_text::Block block = journal_text::ParseTableFile(bytes);
    if (block.empty())
        return;
    // A table that widened for a long row comes back as wide: values past
    // the stored column count are kept, empty cells there are not counted.
    int widest = 0;
    // Each row is scanned from its right end to the last value that is not empty. A row of 60
    // cells whose last value stands at index 55 counts as 56, so a 52-column table gains 4
    // columns.
    for (const journal_text::Row& row : block)
        for (size_t c = row.size(); c > 0; --c)
            if (!row[c - 1].empty())
            {
                widest = std::max(widest, static_cast<int>(c));
                break;
            }
    if (widest > m_table->GetNumberCols())
        m_table->AppendCols(widest - m_table->GetNumberCols());
    // The rows must exist before the paste, because PasteBlock stops at the last row. It is told
    // not to widen, or the empty cells at the row ends would add the columns just left uncounted.
    m_table->AppendRows(static_cast<int>(block.size()));
    PasteBlock(block, 0, 0, false);
}

// ---- clipboard

bool CJournalPanel::PutOnClipboard(const wxString& text)
{
    return PutTextOnClipboard(text);
}

void CJournalPanel::CopyTableToClipboard()
{
    const wxRect block = SelectionBlock(true);
    if (block.IsEmpty())
        return;
    // Copying leaves the table as it is, so the result is not looked at here; the cut depends on
    // it.
    PutOnClipboard(journal_text::CellsToText(CellsOf(block), wxT('\t')) + wxT("\n"));
}

void CJournalPanel::OnCopySelection(wxCommandEvent&)
{
    CopyTableToClipboard();
}

// Puts the block on the clipboard as copying does, then removes it from the table.
void CJournalPanel::CutTableToClipboard()
{
    const wxRect block = SelectionBlock(true);
    if (block.IsEmpty())
        return;
    // Nothing is removed until the clipboard has taken the text; otherwise the values would be
    // lost.
    if (!PutOnClipboard(journal_text::CellsToText(CellsOf(block), wxT('\t')) + wxT("\n")))
        return;
    m_table->ClearSelection();
    MarkDocumentModified();
    // A block over the full width takes its rows away, a narrower one is blanked and the table
    // keeps its shape. With 52 columns, a block 52 wide and 3 high deletes 3 rows, one 51 wide
    // empties 153 cells. In a one-column table, cutting a single cell therefore deletes its row.
    if (block.width == m_table->GetNumberCols())
        m_table->DeleteRows(block.y, block.height);
    else
    {
        for (int r = block.y; r < block.y + block.height; ++r)
            for (int c = block.x; c < block.x + block.width; ++c)
                m_table->SetCellValue(r, c, wxEmptyString);
    }
}

// ---- menus

std::unique_ptr<wxMenu> CJournalPanel::BuildLabelMenu(int row, int col)
{
    // Cleared first, so that a click on a column label does not keep the row of an earlier click.
    // The grid reports column -1 for row labels and for the corner; the corner's row is -1 too,
    // which OnInsertRow takes as "append" and OnDeleteRow ignores.
    m_menu_row = -1;
    auto menu = std::make_unique<wxMenu>();
    if (col == -1)
    {
        m_menu_row = row;
        menu->Append(ID_INSERT_ROW, _("Insert Row"));
        menu->Append(ID_DELETE_ROW, _("Delete Row"));
    }
    menu->Append(ID_DELETE_SELECTED_ROWS, _("Delete Selected Rows"));
    menu->Append(ID_EXPORT_TABLE, _("Export Table..."));
    menu->Append(ID_SET_NUM_COLUMNS, _("Set Num Columns"));
    return menu;
}

// The ids shared with the label menu lead to the same handlers, under partly different captions.
std::unique_ptr<wxMenu> CJournalPanel::BuildCellMenu()
{
    auto menu = std::make_unique<wxMenu>();
    menu->Append(ID_INSERT_ROW, _("Insert Row at End"));
    menu->Append(ID_DELETE_SELECTED_ROWS, _("Delete Selected Rows"));
    menu->Append(ID_DELETE_SELECTED_COLUMNS, _("Delete Selected Columns"));
    menu->Append(ID_COPY_SELECTION_TO_EDITOR, _("Copy Selection to Editor"));
    menu->Append(ID_COPY_SELECTION, _("Copy Selection"));
    menu->Append(ID_EXPORT_TABLE, _("Export Table..."));
    menu->Append(ID_SET_NUM_COLUMNS, _("Set Num Columns"));
    return menu;
}

void CJournalPanel::PopupAtMouse(wxMenu& menu)
{
    // The mouse position is in screen coordinates, while PopupMenu expects those of this panel.
    PopupMenu(&menu, ScreenToClient(wxGetMousePosition()));
}

// The event is not skipped, which keeps the grid from treating the click as a selection of the row
// or column.
void CJournalPanel::OnTableLabelLeftDown(wxGridEvent& event)
{
    // The selection stays as it was, so that the menu's commands act on it.
    std::unique_ptr<wxMenu> menu = BuildLabelMenu(event.GetRow(), event.GetCol());
    // PopupMenu returns once the menu is closed, so the menu may be destroyed at the end of the
    // handler.
    PopupAtMouse(*menu);
}

void CJournalPanel::OnTableCellRightUp(wxGridEvent&)
{
    std::unique_ptr<wxMenu> menu = BuildCellMenu();
    PopupAtMouse(*menu);
}

// ---- row and column commands

void CJournalPanel::OnInsertRow(wxCommandEvent&)
{
    // From the cell menu (or the corner) the row goes after the last row.
    if (m_menu_row < 0 || m_menu_row >= m_table->GetNumberRows())
        m_table->AppendRows(1);
    else
        m_table->InsertRows(m_menu_row, 1);
    MarkDocumentModified();
}

// Deletes the row whose label was clicked, without asking. The index is checked against the
// present row count, and forgotten afterwards because another row may have moved into its place.
void CJournalPanel::OnDeleteRow(wxCommandEvent&)
{
    if (m_menu_row >= 0 && m_menu_row < m_table->GetNumberRows())
    {
        m_table->DeleteRows(m_menu_row, 1);
        MarkDocumentModified();
    }
    m_menu_row = -1;
}

bool CJournalPanel::AskYesNo(const wxString& message, const wxString& caption)
{
    wxMessageDialog dialog(DialogParent(this), message, caption, wxYES_NO | wxICON_QUESTION);
    // Closing the dialog in any way other than Yes counts as No.
    return dialog.ShowModal() == wxID_YES;
}

// Rows or columns of the selection's bounding block, after the user agreed.
void CJournalPanel::DeleteSelected(bool rows)
{
    const wxRect block = SelectionBlock(false);
    const int first = rows ? block.y : block.x;
    const int count = rows ? block.height : block.width;
    const wxString question = rows ? _("Delete Rows %d through %d?") : _("Delete Columns %d through %d?");
    // Without a selection no question is asked. The numbers shown count from 1: a block starting
    // at index 4 with 3 rows asks about rows 5 through 7.
    if (count <= 0 ||
        !AskYesNo(wxString::Format(question, first + 1, first + count), rows ? _("Delete Rows") : _("Delete Columns")))
        return;
    // The block was taken beforehand, so clearing the selection does not change what is deleted.
    m_table->ClearSelection();
    if (rows)
        m_table->DeleteRows(first, count);
    else
        m_table->DeleteCols(first, count);
    MarkDocumentModified();
}

void CJournalPanel::OnDeleteSelectedRows(wxCommandEvent&)
{
    DeleteSelected(true);
    m_menu_row = -1;
}

void CJournalPanel::OnDeleteSelectedColumns(wxCommandEvent&)
{
    DeleteSelected(false);
}

// ---- export and copying into the editor

void CJournalPanel::OnExportTable(wxCommandEvent&)
{
    int filter = 0;
    const wxString path = m_ui->ChooseTextFile(this, _("JournalTableExport"), filter);
    if (path.empty())
        return;
    wxBusyCursor busy;
    // The export covers the whole table whatever was selected before, and leaves all of it
    // selected.
    m_table->SelectAll();
    const journal_text::Block cells = GetTableCells();
    // A comma-separated export quotes the values that hold a comma, so that
    // decimal commas do not split them.
    wxString text = filter == 0 ? journal_text::CellsToText(cells, wxT('\t')) : journal_text::CellsToCsv(cells);
    text << wxT("\n\n");
    // Done on the finished text, so a line break inside a value is converted like those between
    // rows.
    text.Replace(wxT("\n"), wxT("\r\n"));
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const wxString failure = WriteTextFile(path, std::string(utf8.data(), utf8.length()));
    if (!failure.empty())
        wxLogError(_("The journal table could not be exported to %s.\n%s"), path, failure);
}

void CJournalPanel::OnCopySelectionToEditor(wxCommandEvent&)
{
    const wxRect block = SelectionBlock(false);
    if (block.height <= 0 || block.width <= 0)
        return;
    // The new table has the size of the block and its own indices from 0: for a block at row 5,
    // column 2, its cell (0, 0) receives the grid's cell (5, 2).
    wxRichTextTable* table = WriteJournalTable(block.height, block.width);
    if (!table)
        return;
    for (int i = 0; i < block.height; ++i)
    {
        for (int j = 0; j < block.width; ++j)
        {
            // WriteText writes into the object that has the editor's focus, so each cell is made
            // that object before its value is written.
            m_journal_editor->SetFocusObject(table->GetCell(i, j));
            m_journal_editor->WriteText(m_table->GetCellValue(block.y + i, block.x + j));
        }
    }
    // The focus returns to the whole buffer; otherwise later text would go into the last cell.
    m_journal_editor->SetFocusObject(&m_journal_editor->GetBuffer());
}

// Writes a heading line of column labels and then every row, empty cells included; row labels are
// left out. Without the escaping, a value holding a less-than sign would be read as a tag.
wxString CJournalPanel::GetTableHtml() const
{
    wxString html = _("<h3>Journal Table</h3>\n<table border='1' style='font-size:10px;'>");
    html << wxT("<tr>\n");
    for (int c = 0; c < m_table->GetNumberCols(); ++c)
        html << wxT("<th>") << EscapeHtml(m_table->GetColLabelValue(c)) << wxT("</th>");
    html << wxT("</tr>\n");
    for (int r = 0; r < m_table->GetNumberRows(); ++r)
    {
        html << wxT("<tr>");
        for (int c = 0; c < m_table->GetNumberCols(); ++c)
            html << wxT("<td>") << EscapeHtml(m_table->GetCellValue(r, c)) << wxT("</td>");
        html << wxT("</tr>\n");
    }
    html << wxT("</table></font>\n");
    return html;
}
