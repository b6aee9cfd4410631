#include "shared/ResultsSheet.h"

#include <wx/dcclient.h>

#include <algorithm>
#include <set>

CResultsSheet::CResultsSheet(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                             const wxString& name)
    : wxGrid(parent, id, pos, size, style, name)
{
    CreateGrid(1, 1);
    EnableEditing(false);
    SetDefaultCellOverflow(false);
}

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
    for (int c = 0; c < cols; ++c)
        wxGrid::SetColLabelValue(c, wxString());
    for (int r = 0; r < rows; ++r)
        wxGrid::SetRowLabelValue(r, wxString());
    EndBatch();
}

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
    const int rows = GetNumberRows();
    if (rows <= AUTOSIZE_ALL_ROWS)
    {
        AutoSizeColumns(true);
        return;
    }
    SizeColumnsToText(2 * CELL_MARGIN);
}

void CResultsSheet::SizeColumnsToText(int margin)
{
    const int rows = GetNumberRows();
    // Measuring every cell of an hour of beats takes most of a second; the
    // first rows and the statistics rows at the end give the widths.
    const bool whole = rows <= AUTOSIZE_ALL_ROWS;
    wxClientDC dc(GetGridWindow());
    dc.SetFont(GetDefaultCellFont());
    wxClientDC label_dc(GetGridColLabelWindow());
    label_dc.SetFont(GetLabelFont());
    BeginBatch();
    for (int c = 0; c < GetNumberCols(); ++c)
    {
        int width = label_dc.GetTextExtent(GetColLabelValue(c)).x;
        auto measure = [&](int r) { width = std::max(width, dc.GetTextExtent(GetCellValue(r, c)).x); };
        for (int r = 0; r < (whole ? rows : AUTOSIZE_HEAD_ROWS); ++r)
            measure(r);
        if (!whole)
            for (int r = std::max(rows - AUTOSIZE_TAIL_ROWS, AUTOSIZE_HEAD_ROWS); r < rows; ++r)
                measure(r);
        width += margin;
        SetColMinimalWidth(c, width);
        SetColSize(c, width);
    }
    EndBatch();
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
    std::set<std::pair<int, int>> cells;
    const int rows = GetNumberRows();
    const int cols = GetNumberCols();
    for (const wxGridBlockCoords& block : GetSelectedBlocks())
    {
        for (int r = std::max(block.GetTopRow(), 0); r <= std::min(block.GetBottomRow(), rows - 1); ++r)
            for (int c = std::max(block.GetLeftCol(), 0); c <= std::min(block.GetRightCol(), cols - 1); ++c)
                cells.emplace(r, c);
    }
    if (cells.empty() && GetGridCursorRow() >= 0 && GetGridCursorCol() >= 0 && GetGridCursorRow() < rows &&
        GetGridCursorCol() < cols)
        cells.emplace(GetGridCursorRow(), GetGridCursorCol());
    std::vector<wxGridCellCoords> out;
    out.reserve(cells.size());
    for (const auto& [r, c] : cells)
        out.emplace_back(r, c);
    return out;
}

wxString CResultsSheet::CellsToText(const CResultsSheet& sheet, const std::vector<wxGridCellCoords>& cells)
{
    wxString text;
    if (cells.empty())
        return text;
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
