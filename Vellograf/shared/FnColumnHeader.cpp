/*
 * Serves grids that show one column per function plus a last column for adding one. SetColumns
 * sets labels and widths, FoldScrolledColumns then hides the columns scrolled off to the left,
 * ColumnMenu makes the menu for a column, and StoreColumnWidth copies a width from the grid back
 * into the column list.
 */
#include "shared/FnColumnHeader.h"

#include "shared/DialogScale.h"
#include "shared/KymGrid.h"

#include "shared/AppResources.h"

#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>

#include <algorithm>

namespace fn_header
{
void SetColumns(kymGrid* sheet, const std::vector<FnColumnInfo>& columns, int minimumWidth, bool widenToLabel)
{
    const int c = static_cast<int>(columns.size());
    sheet->SetNumberCols(c + 1);
    for (int i = 0; i < c; ++i)
    {
        const FnColumnInfo& column = columns[static_cast<size_t>(i)];
        sheet->SetColMinimalWidth(i, minimumWidth);
        sheet->SetColSize(i, std::max(column.col_width, minimumWidth));
        sheet->SetCellOrLabelValue(wxGridCellCoords(-1, i), column.col_label);
        if (widenToLabel && sheet->GetColSize(i) < sheet->GetTextExtent(column.col_label).x + 8)
            sheet->AutoSizeColLabelSize(i);
    }
    sheet->SetColMinimalWidth(c, 0);
    sheet->SetColSize(c, ScaledPixels(90));
    sheet->SetCellOrLabelValue(wxGridCellCoords(-1, c), _("Add Function"));
    for (int row = 0; row < sheet->GetNumberRows(); ++row)
        sheet->SetCellOrLabelValue(wxGridCellCoords(row, c), wxEmptyString);
    sheet->AutoSizeColLabelSize(c);
}

// Needs the full widths on entry: a column still folded counts as 0 and the sheet would seem
// narrower than it is.
int FoldScrolledColumns(kymGrid* sheet, wxScrollBar* scroll, int functionColumns)
{
    const int c = functionColumns;
    int first = std::clamp(scroll->GetThumbPosition(), 0, c);
    const int clientWidth = sheet->GetClientSize().x;
    // Right edge of a column: the header has no rows, so the row label and the
    // widths of the columns up to it.
    auto edge = [&](int col) {
        int x = sheet->GetRowLabelSize();
        for (int i = 0; i <= col; ++i)
            x += sheet->GetColSize(i);
        return x;
    };
    if (edge(c) > clientWidth)
    {
        // Counts the leading columns that fit whole, before folding changes the widths. With a 40
        // pixel row label, four 100 pixel columns and 300 pixels of room, the edges are 140, 240,
        // 340 and 440, so fit is 2 and the thumb covers 2 of 4.
        int fit = 0;
        while (fit < c && edge(fit) <= clientWidth)
            ++fit;
        for (int i = 0; i < first; ++i)
        {
            sheet->SetColMinimalWidth(i, 0);
            sheet->SetColSize(i, 0);
        }
        scroll->SetScrollbar(first, fit, c + 1, fit);
    }
    else
    {
        first = 0;
        // Everything fits: a thumb as long as the range leaves nothing to scroll.
        scroll->SetScrollbar(0, c + 1, c + 1, c + 1);
    }
    return first;
}
std::unique_ptr<wxMenu> ColumnMenu(int col, size_t defined, int deleteId, int& selected,
                                   void (*parameters)(wxMenu&))
{
    selected = col;
    if (col < 0)
        return nullptr;
    auto menu = std::make_unique<wxMenu>();
    // With three functions defined, column 1 gets Delete and leaves selected at 1; column 3, the
    // adding one, gets no Delete and sets selected to -1.
    if (static_cast<size_t>(col) < defined)
    {
        menu->Append(deleteId, _("Delete"));
        menu->AppendSeparator();
    }
    else
        selected = -1;
    (parameters ? parameters : &AppResources::BuildParametersMenu)(*menu);
    return menu;
}

bool StoreColumnWidth(const kymGrid& sheet, std::vector<FnColumnInfo>& columns, int col)
{
    // The adding column's index equals columns.size(), so its width is not stored.
    if (col < 0 || static_cast<size_t>(col) >= columns.size())
        return false;
    columns[static_cast<size_t>(col)].col_width = sheet.GetColSize(col);
    columns[static_cast<size_t>(col)].fit_to_values = false;
    return true;
}
} // namespace fn_header
