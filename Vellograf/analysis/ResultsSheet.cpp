/*
 * Wraps wxGrid as a read-only results table whose size can change at run time and whose selection
 * can be copied as text. The text, label and width accessors check their indexes against the
 * current size: writing outside the sheet does nothing, and reading there gives an empty string.
 * Callers may therefore use counts that are out of step with the table. For copying,
 * GetSelectedCellList supplies the cells in the order that CellsToText relies on.
 */
#include "analysis/ResultsSheet.h"

#include <algorithm>
#include <set>

CResultsSheet::CResultsSheet(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                             const wxString& name)
    : wxGrid(parent, id, pos, size, style, name)
{
    // CreateGrid may be called once per grid, so the table is made here and CreateTable later
    // changes just its rows and columns.
    CreateGrid(1, 1);
    EnableEditing(false);
    // A long text is cut at its cell's edge instead of running into an empty neighbour, where it
    // could pass for that column's value.
    SetDefaultCellOverflow(false);
}

// Deletes the old rows and columns before adding new ones, so no earlier cell text remains, even
// when the size is unchanged. Negative counts are taken as 0.
void CResultsSheet::CreateTable(int rows, int cols)
{
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    BeginBatch();
    if (GetNumberRows() > 0)
        DeleteRows(0, GetNumberRows());
    if (GetNumberCols() > 0)
        DeleteCols(0, GetNumberCols());
    AppendCols(cols);
    AppendRows(rows);
    // New columns and rows would otherwise show wxGrid's own letters and numbers as labels.
    for (int c = 0; c < cols; ++c)
        wxGrid::SetColLabelValue(c, wxString());
    for (int r = 0; r < rows; ++r)
        wxGrid::SetRowLabelValue(r, wxString());
    EndBatch();
}

// Unlike CreateTable, this keeps the texts of the rows that stay. Going from 3 to 5 rows adds rows
// 3 and 4 and blanks their labels; going from 5 to 2 deletes three rows from row 2 on.
void CResultsSheet::SetRowCount(int rows)
{
    rows = std::max(rows, 0);
    const int now = GetNumberRows();
    if (rows > now)
    {
        AppendRows(rows - now);
        for (int r = now; r < rows; ++r)
            wxGrid::SetRowLabelValue(r, wxString());
    }
    else if (rows < now)
        DeleteRows(rows, now - rows);
}

void CResultsSheet::SetCellText(int row, int col, const wxString& text)
{
    if (row >= 0 && col >= 0 && row < GetNumberRows() && col < GetNumberCols())
        SetCellValue(row, col, text);
}

wxString CResultsSheet::GetCellText(int row, int col) const
{
    if (row >= 0 && col >= 0 && row < GetNumberRows() && col < GetNumberCols())
        return GetCellValue(row, col);
    return wxString();
}

void CResultsSheet::SetRowLabel(int row, const wxString& text)
{
    if (row >= 0 && row < GetNumberRows())
        SetRowLabelValue(row, text);
}

wxString CResultsSheet::GetRowLabel(int row) const
{
    return row >= 0 && row < GetNumberRows() ? GetRowLabelValue(row) : wxString();
}

void CResultsSheet::SetColLabel(int col, const wxString& text)
{
    if (col >= 0 && col < GetNumberCols())
        SetColLabelValue(col, text);
}

wxString CResultsSheet::GetColLabel(int col) const
{
    return col >= 0 && col < GetNumberCols() ? GetColLabelValue(col) : wxString();
}

void CResultsSheet::SetColumnWidth(int col, int width)
{
    if (col >= 0 && col < GetNumberCols())
        SetColSize(col, width);
}

void CResultsSheet::AutoSizeAllColumns()
{
    // True also makes the fitted widths the minimum widths of their columns.
    AutoSizeColumns(true);
}

void CResultsSheet::SetCellBackground(int row, int col, const wxColour& colour)
{
    if (row >= 0 && col >= 0 && row < GetNumberRows() && col < GetNumberCols())
    {
        SetCellBackgroundColour(row, col, colour);
        RefreshRect(CellToRect(row, col));
    }
}

std::vector<wxGridCellCoords> CResultsSheet::GetSelectedCellList() const
{
    // The set drops cells that lie in several overlapping blocks and sorts the rest by row, then
    // by column.
    std::set<std::pair<int, int>> cells;
    const int rows = GetNumberRows();
    const int cols = GetNumberCols();
    for (const wxGridBlockCoords& block : GetSelectedBlocks())
    {
        for (int r = std::max(block.GetTopRow(), 0); r <= std::min(block.GetBottomRow(), rows - 1); ++r)
            for (int c = std::max(block.GetLeftCol(), 0); c <= std::min(block.GetRightCol(), cols - 1); ++c)
                cells.emplace(r, c);
    }
    // With nothing selected, the cell at the cursor stands in, provided the cursor is inside the
    // table.
    if (cells.empty() && GetGridCursorRow() >= 0 && GetGridCursorCol() >= 0 && GetGridCursorRow() < rows &&
        GetGridCursorCol() < cols)
        cells.emplace(GetGridCursorRow(), GetGridCursorCol());
    std::vector<wxGridCellCoords> out;
    out.reserve(cells.size());
    for (const auto& [r, c] : cells)
        out.emplace_back(r, c);
    return out;
}

// Cells (2,1), (2,3) and (4,1) give the first text, two tabs, the second text, two line feeds and
// the third text, so gaps in the selection stay visible. The cells must be sorted by row, then
// column, because the differences serve as unsigned repeat counts.
wxString CResultsSheet::CellsToText(const CResultsSheet& sheet, const std::vector<wxGridCellCoords>& cells)
{
    wxString text;
    if (cells.empty())
        return text;
    // The leftmost column of the whole selection, not of the first row: a row that starts further
    // right gets leading tabs and stays aligned.
    int left = cells.front().GetCol();
    for (const auto& cell : cells)
        left = std::min(left, cell.GetCol());
    int row = cells.front().GetRow();
    int col = left;
    for (const auto& cell : cells)
    {
        if (cell.GetRow() != row)
        {
            text.Append(wxS('\n'), static_cast<size_t>(cell.GetRow() - row));
            row = cell.GetRow();
            col = left;
        }
        text.Append(wxS('\t'), static_cast<size_t>(cell.GetCol() - col));
        col = cell.GetCol();
        text << sheet.GetCellText(cell.GetRow(), cell.GetCol());
    }
    return text;
}

// Further blocks are ignored, and there is no fallback to the cursor: without a selected block the
// list is empty.
std::vector<int> CResultsSheet::GetSelectedColumnsOfFirstBlock() const
{
    std::vector<int> cols;
    const wxGridBlocks blocks = GetSelectedBlocks();
    auto it = blocks.begin();
    if (it == blocks.end())
        return cols;
    const wxGridBlockCoords block = *it;
    for (int c = std::max(block.GetLeftCol(), 0); c <= std::min(block.GetRightCol(), GetNumberCols() - 1); ++c)
        cols.push_back(c);
    return cols;
}
