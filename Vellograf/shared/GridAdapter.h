#pragma once
// The table of the set-up dialogs: the program's grid with the few operations
// they share, each safe on a grid of any size (the toolkit's own calls only
// assert on a bad row or column).
//
// GUI thread only, like every toolkit window.
#include "shared/KymGrid.h"

class CGridAdapter : public kymGrid
{
public:
    CGridAdapter(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxWANTS_CHARS);

    // Makes the table rows x cols, creating it the first time; cells that stay
    // inside keep their text.
    void SetTableSize(int rows, int cols);
    // Appends empty rows at the end or removes the last ones; negative counts
    // are taken as 0.
    void SetRowCount(int rows);
    // Row labels 0, 1, 2 ... ("%i").
    void NumberRowLabels();
    // Each column as wide as its label needs plus 10 pixels (the default width
    // when the label needs none); that width is also the column's minimum.
    void FitColumnsToLabels();
    // The text of a cell trimmed at both ends; empty outside the table.
    wxString CellText(int row, int col) const;
    // Writes a cell; a cell outside the table is not written.
    void SetCellText(int row, int col, const wxString& text);
    // The rows spanned by the bounding block of the selection (whole rows,
    // columns or cells); false when nothing is selected.
    bool SelectedRows(int& first, int& count) const;
    // The text still being typed into a cell becomes the cell's value.
    void CommitEdit();
};
