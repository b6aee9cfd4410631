#pragma once
// The row of function values beside a chart: one header cell per function
// column of the document, showing that function's value between the cursors.
// The columns scrolled out of view above are folded to no width here too, so
// the row lines up with the header row of function columns.
#include "datamodule/FnColumnInfo.h"

#include <wx/grid.h>

#include <vector>

class wxDC;

class CFnValueStrip : public wxGrid
{
public:
    CFnValueStrip(wxWindow* parent, wxWindowID id, int height);

    // One column per function column, each as wide as its column above; the first
    // `first` folded to no width.
    void SetColumns(const std::vector<FnColumnInfo>& columns, int first);
    // The value texts, one a column, into the columns from `first` on.
    void SetValues(const wxArrayString& values, int first);
    // The shown cells' texts drawn from `at` on (a picture of the owner).
    void DrawInto(wxDC& dc, const wxPoint& at) const;
    int GetStripHeight() const { return m_height; }

private:
    int m_height;
};
