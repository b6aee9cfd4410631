#pragma once
// The program's table control: the toolkit's grid with its own table of cell
// strings, plus one call that writes a cell or a label (chosen by the signs of
// the coordinates) and one that sizes the grid to a number of columns.
//
// GUI thread only, like every toolkit window.
#include <wx/grid.h>

class kymGrid : public wxGrid
{
public:
    // The grid has no rows or columns until its owner calls CreateGrid.
    kymGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
            const wxSize& size = wxDefaultSize, long style = wxWANTS_CHARS, const wxString& name = wxGridNameStr);
    ~kymGrid() override;

    // A negative row (any value below 0) addresses the label of column `col`; a
    // negative column the label of row `row`; otherwise the cell. Both negative
    // address nothing and change nothing. A cell outside the grid is not written.
    virtual void SetCellOrLabelValue(const wxGridCellCoords& coords, const wxString& text);

    // Appends empty columns at the right or removes the rightmost ones until the
    // grid has `count`; the columns kept keep their cells and labels. True when
    // columns were appended or deleted; false when nothing changed (same count, a
    // grid not yet created, a negative count).
    bool SetNumberCols(int count, bool updateLabels = true);
};

// The bounding block of every selected block (cells, whole rows or whole
// columns): columns as x and width, rows as y and height; an empty rectangle
// when nothing is selected.
wxRect SelectionBoundingBlock(const wxGrid& grid);
