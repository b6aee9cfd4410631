/*
 * Turns a block of grid cells into tab-separated text and back, with the clipboard between. Copy
 * and paste pick their place alike: the selection's bounding block first, then the cursor cell.
 * Both close an open cell editor before touching the cells, so typed text is neither missed by a
 * copy nor written over a pasted cell later.
 */
#include "shared/GridClipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "shared/JournalTableText.h"
#include "shared/KymGrid.h"

namespace
{
void CloseCellEditor(wxGrid& grid)
{
    // The typed text counts: it becomes the cell's value before the cells are read
    // or written.
    if (grid.IsCellEditControlEnabled())
        grid.DisableCellEditControl();
}

bool HasCursorCell(const wxGrid& grid)
{
    // A grid without a current cell gives -1 here, hence the test from below as well as against
    // the table's size.
    const int row = grid.GetGridCursorRow();
    const int col = grid.GetGridCursorCol();
    return row >= 0 && col >= 0 && row < grid.GetNumberRows() && col < grid.GetNumberCols();
}
} // namespace

wxRect GridCopyBlock(const wxGrid& grid)
{
    const wxRect selected = SelectionBoundingBlock(grid);
    if (!selected.IsEmpty())
        return selected;
    if (HasCursorCell(grid))
        return wxRect(grid.GetGridCursorCol(), grid.GetGridCursorRow(), 1, 1);
    return wxRect();
}

wxString GridBlockText(const wxGrid& grid, const wxRect& block)
{
    journal_text::Block cells;
    // The block is cut at the table's last row and column, so one that reaches past them yields
    // fewer cells.
    for (int r = block.y; r < block.y + block.height && r < grid.GetNumberRows(); ++r)
    {
        journal_text::Row row;
        for (int c = block.x; c < block.x + block.width && c < grid.GetNumberCols(); ++c)
            row.push_back(grid.GetCellValue(r, c));
        cells.push_back(std::move(row));
    }
    if (cells.empty())
        return wxString();
    // The join leaves the last row without its line end, which is added here.
    return journal_text::CellsToText(cells, wxT('\t')) + wxT("\n");
}

bool PutTextOnClipboard(const wxString& text)
{
    if (!wxTheClipboard->Open())
        return false;
    // The clipboard takes ownership of the data object, so it is not deleted here.
    const bool done = wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
    return done;
}

bool GetTextFromClipboard(wxString& text)
{
    if (!wxTheClipboard->Open())
        return false;
    bool found = false;
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT))
    {
        wxTextDataObject data;
        found = wxTheClipboard->GetData(data);
        if (found)
            text = data.GetText();
    }
    wxTheClipboard->Close();
    return found;
}

bool CopyGridCells(wxGrid& grid)
{
    CloseCellEditor(grid);
    const wxRect block = GridCopyBlock(grid);
    if (block.IsEmpty())
        return false;
    return PutTextOnClipboard(GridBlockText(grid, block));
}

wxGridCellCoords GridPasteOrigin(const wxGrid& grid)
{
    const wxRect selected = SelectionBoundingBlock(grid);
    // The rectangle has columns as x and rows as y, while cell coordinates take the row first.
    if (!selected.IsEmpty())
        return wxGridCellCoords(selected.y, selected.x);
    if (HasCursorCell(grid))
        return wxGridCellCoords(grid.GetGridCursorRow(), grid.GetGridCursorCol());
    return wxGridCellCoords(-1, -1);
}

int PasteGridText(wxGrid& grid, const wxString& text, int row, int col)
{
    if (row < 0 || col < 0)
        return 0;
    CloseCellEditor(grid);
    const journal_text::Block cells = journal_text::TextToCells(text, wxT('\t'));
    int written = 0;
    // Holds back repainting until EndBatch; the breaks below leave only their own loop, so the
    // pair stays matched.
    grid.BeginBatch();
    for (size_t r = 0; r < cells.size(); ++r)
    {
        // Three lines pasted at row 4 of a 6-row table fill rows 4 and 5; the third is dropped.
        const int target_row = row + static_cast<int>(r);
        if (target_row >= grid.GetNumberRows())
            break;
        for (size_t c = 0; c < cells[r].size(); ++c)
        {
            const int target_col = col + static_cast<int>(c);
            if (target_col >= grid.GetNumberCols())
                break;
            // A read-only cell still uses up its text, so the texts after it stay in their own
            // columns.
            if (grid.IsReadOnly(target_row, target_col))
                continue;
            grid.SetCellValue(target_row, target_col, cells[r][c]);
            ++written;
        }
    }
    grid.EndBatch();
    return written;
}

int PasteGridCells(wxGrid& grid)
{
    const wxGridCellCoords origin = GridPasteOrigin(grid);
    // -1 means that nothing could be tried; 0 means that there was text but no cell took it.
    if (origin.GetRow() < 0)
        return -1;
    wxString text;
    if (!GetTextFromClipboard(text))
        return -1;
    return PasteGridText(grid, text, origin.GetRow(), origin.GetCol());
}
