#include "shared/KymGrid.h"

#include <wx/log.h>

#include <algorithm>
#include <climits>

kymGrid::kymGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                 const wxString& name)
    : wxGrid(parent, id, pos, size, style, name)
{
}

kymGrid::~kymGrid() = default;

void kymGrid::SetCellOrLabelValue(const wxGridCellCoords& coords, const wxString& text)
{
    const int row = coords.GetRow();
    const int col = coords.GetCol();
    if (row < 0)
    {
        if (col >= 0)
            SetColLabelValue(col, text);
        return;
    }
    if (col < 0)
    {
        SetRowLabelValue(row, text);
        return;
    }
    // The toolkit's own range check only asserts; a cell outside the grid is
    // refused here so that nothing is written past the table.
    if (!GetTable() || row >= GetNumberRows() || col >= GetNumberCols())
        return;
    // The same text again is no change: nothing is stored or redrawn.
    if (GetCellValue(row, col) == text)
        return;
    SetCellValue(row, col, text);
}

bool kymGrid::SetNumberCols(int count, bool updateLabels)
{
    // Before CreateGrid, or with a negative count, the toolkit refuses (and
    // would assert); the answer is the same without the noise.
    if (!GetTable() || count < 0)
        return false;
    const int have = GetNumberCols();
    const int d = count - have;
    if (d > 0)
        return AppendCols(d, updateLabels);
    if (d < 0)
        return DeleteCols(count, -d, updateLabels);
    return false;
}

wxRect SelectionBoundingBlock(const wxGrid& grid)
{
    int top = INT_MAX, left = INT_MAX, bottom = -1, right = -1;
    for (const wxGridBlockCoords& block : grid.GetSelectedBlocks())
    {
        top = std::min(top, block.GetTopRow());
        left = std::min(left, block.GetLeftCol());
        bottom = std::max(bottom, block.GetBottomRow());
        right = std::max(right, block.GetRightCol());
    }
    if (bottom < 0 || right < 0)
        return wxRect();
    return wxRect(left, top, right - left + 1, bottom - top + 1);
}
