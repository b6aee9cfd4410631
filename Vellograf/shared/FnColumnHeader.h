#pragma once
// The header row of function columns that the spectrum and scope windows show
// above their charts: one column per function column of the document, then an
// "Add Function" column; a scroll bar beside it pages over the columns when they
// do not all fit, and the columns scrolled out of view are folded to no width so
// that the charts' value rows can hide the same ones.
#include "datamodule/FnColumnInfo.h"

#include <vector>

class kymGrid;
class wxScrollBar;

namespace fn_header
{
// One column per definition (at least minimumWidth wide, widened to show a longer
// label whole), then the "Add Function" column fitted to its label.
void SetColumns(kymGrid* sheet, const std::vector<FnColumnInfo>& columns, int minimumWidth);
// Folds the columns before the scroll bar's thumb to no width when the header does
// not fit its client width, and sets the bar to page over the columns that fit;
// otherwise shows all from the first. Returns the first column shown.
int FoldScrolledColumns(kymGrid* sheet, wxScrollBar* scroll, int functionColumns);
} // namespace fn_header
