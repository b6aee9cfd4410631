/*
 * Keeps a grid's table at a wanted size and reads, writes and labels its cells without leaving the
 * table. The first sizing creates the table and later ones grow or shrink it at its end, so row
 * counts asked for before that are ignored.
 */
#include "shared/GridAdapter.h"

#include <algorithm>
#include <wx/dcclient.h>

CGridAdapter::CGridAdapter(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : kymGrid(parent, id, pos, size, style)
{
}

void CGridAdapter::SetTableSize(int rows, int cols)
{
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    // A wxGrid takes CreateGrid only once, so later calls resize the table it has.
    if (!GetTable())
    {
        CreateGrid(rows, cols);
        return;
    }
    SetNumberCols(cols);
    SetRowCount(rows);
}

void CGridAdapter::SetRowCount(int rows)
{
    if (!GetTable())
        return;
    rows = std::max(rows, 0);
    const int have = GetNumberRows();
    if (rows > have)
        AppendRows(rows - have);
    else if (rows < have)
        DeleteRows(rows, have - rows);
}

void CGridAdapter::NumberRowLabels()
{
    for (int row = 0; row < GetNumberRows(); ++row)
        SetRowLabelValue(row, wxString::Format(wxS("%i"), row));
}

void CGridAdapter::FitColumnsToLabels()
{
    wxClientDC dc(GetGridColLabelWindow());
    dc.SetFont(GetLabelFont());
    for (int col = 0; col < GetNumberCols(); ++col)
    {
        wxCoord width = 0;
        wxCoord height = 0;
        dc.GetMultiLineTextExtent(GetColLabelValue(col), &width, &height);
        // A label 40 pixels wide gives a column of 50.
        const int best = width > 0 ? width + 10 : GetDefaultColSize();
        SetColMinimalWidth(col, best);
        SetColSize(col, best);
    }
    ForceRefresh();
}

wxString CGridAdapter::CellText(int row, int col) const
{
    if (!GetTable() || row < 0 || col < 0 || row >= GetNumberRows() || col >= GetNumberCols())
        return wxString();
    return GetCellValue(row, col).Strip(wxString::both);
}

void CGridAdapter::SetCellText(int row, int col, const wxString& text)
{
    if (row < 0 || col < 0)
        return;
    SetCellOrLabelValue(wxGridCellCoords(row, col), text);
}

bool CGridAdapter::SelectedRows(int& first, int& count) const
{
    // The block holds columns as x and rows as y; without a selection the caller's variables stay
    // untouched.
    const wxRect selected = SelectionBoundingBlock(*this);
    if (selected.IsEmpty())
        return false;
    first = selected.y;
    count = selected.height;
    return true;
}

void CGridAdapter::CommitEdit()
{
    if (IsCellEditControlEnabled())
    {
        // The typed text is saved first, while the editor is still open.
        SaveEditControlValue();
        HideCellEditControl();
        DisableCellEditControl();
    }
}
