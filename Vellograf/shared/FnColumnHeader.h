#pragma once
// The header row of function columns that the spectrum and scope windows show
// above their charts: one column per function column of the document, then an
// "Add Function" column; a scroll bar beside it pages over the columns when they
// do not all fit, and the columns scrolled out of view are folded to no width so
// that the charts' value rows can hide the same ones.
#include "datamodule/FnColumnInfo.h"

#include <memory>
#include <vector>

class kymGrid;
class wxMenu;
class wxScrollBar;

namespace fn_header
{
// One column per definition (at least minimumWidth wide; widened to show a longer
// label whole unless the columns must keep their stored widths, as where value
// cells below line up with them), then the "Add Function" column fitted to its label.
void SetColumns(kymGrid* sheet, const std::vector<FnColumnInfo>& columns, int minimumWidth, bool widenToLabel = true);
// Folds the columns before the scroll bar's thumb to no width when the header does
// not fit its client width, and sets the bar to page over the columns that fit;
// otherwise shows all from the first. Returns the first column shown.
int FoldScrolledColumns(kymGrid* sheet, wxScrollBar* scroll, int functionColumns);
// The menu of a click on column `col` of the header (null beside the columns): on
// one of the `defined` columns "Delete" (deleteId) and a separator, then the
// parameters (the analysis windows' unless given). `selected` becomes the column
// that a chosen function replaces, or -1 (a new column: "Add Function", or beside
// the columns).
std::unique_ptr<wxMenu> ColumnMenu(int col, size_t defined, int deleteId, int& selected,
                                   void (*parameters)(wxMenu&) = nullptr);
// The width the user dragged column `col` to, into its definition; false (nothing
// stored) for "Add Function" and beside the columns.
bool StoreColumnWidth(const kymGrid& sheet, std::vector<FnColumnInfo>& columns, int col);
} // namespace fn_header
