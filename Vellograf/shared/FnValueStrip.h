#pragma once
// A row of function values under a window's function grid: one cell per function
// column of the document, each as wide as its column in the grid, showing that
// function's value for one channel between the cursors. The cells are the labels
// of a grid without rows; the columns scrolled out of the function grid are
// folded to no width here too, so the row keeps lining up with the grid's names.
// The charts of the analysis and scope windows and the spectrum window's time
// chart each have one; its owner fills it and binds its clicks.
//
// GUI thread only.
#include "datamodule/FnColumnInfo.h"
#include "shared/KymGrid.h"

#include <wx/font.h>

#include <unordered_map>
#include <vector>

class wxDC;

class CFnValueStrip : public kymGrid
{
public:
    static constexpr int ID_VALUE_CELLS = 13824;
    // Before the user-interface scale: the narrowest a shown cell gets.
    static constexpr int MIN_COLUMN_WIDTH = 5;

    CFnValueStrip(wxWindow* parent, wxWindowID id, int height);

    // One cell per function column, each as wide as its column (at least the
    // minimum) and named after it until a value comes; the first `first` folded
    // to no width.
    void SetColumns(const std::vector<FnColumnInfo>& columns, int first);
    // Text i into cell i for the cells from `first` on, as far as there are texts;
    // cells without a text keep theirs. Only the cells whose text changed are
    // painted again.
    void SetValues(const wxArrayString& values, int first);
    wxString GetCellText(int col) const;
    // The width cell `col` needs to show its text whole (0 for an empty cell).
    int GetNeededWidth(int col) const;
    // The shown cells as they look, drawn from `at` on (a picture of the owner).
    void DrawInto(wxDC& dc, const wxPoint& at) const;
    int GetStripHeight() const { return m_height; }

protected:
    // Each cell drawn as DrawCell draws it.
    void DrawColLabel(wxDC& dc, int col) override;

private:
    // One cell with its text centred, in the header's relief. Filled rectangles
    // only: the toolkit's header draws its edges as stroked lines and measures the
    // text twice, which on a drawing context with antialiasing made the cells the
    // dearest part of a chart's frame.
    void DrawCell(wxDC& dc, const wxRect& cell, const wxString& text) const;
    // The text's size in dc's font, as GetTextExtent gives it. Shaping a text
    // through the font system costs as much as drawing it, and the cells change
    // their numbers at every scroll: the width of a number is summed from each
    // character's advance, measured once per font and kept; any other text is
    // measured whole, and so is a number within a pixel or two of the cell's width.
    wxSize TextSize(wxDC& dc, const wxString& text, int cellWidth) const;

    struct CTextWidths
    {
        wxFont font;
        double scale_x = 0.0;
        double scale_y = 0.0;
        int height = 0;
        std::unordered_map<wxChar, double> advances;
    };

    int m_height;
    mutable CTextWidths m_widths;
};
