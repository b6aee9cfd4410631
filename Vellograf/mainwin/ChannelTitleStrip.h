#pragma once
// The strip above a chart of the analysis and scope windows: a menu button, the
// channel's title and a row of value cells, one per function column of the
// window's function grid. The cells are the labels of a grid without rows, laid
// out with the same widths as the function grid, so that each value stands under
// its function's name; columns scrolled out of the function grid have no width.
//
// The strip only shows: its owner (the chart panel) binds the button, the title
// and the cells' clicks. GUI thread only.
#include "datamodule/FnColumnInfo.h"

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/panel.h>

#include <vector>

class CDisplayChannel;
class kymBitmapButton;
class kymGrid;
class wxClickText;

class CChannelTitleStrip : public wxPanel
{
public:
    enum
    {
        ID_STRIP = 13957,
        ID_MENU_BUTTON = 13958,
        ID_TITLE = 13959,
        ID_VALUE_GRID = 13824
    };
    // Pixel sizes before the user-interface scale.
    static constexpr int HEIGHT = 16;
    static constexpr int TITLE_WIDTH = 100;
    static constexpr int MIN_COLUMN_WIDTH = 5;

    CChannelTitleStrip(wxWindow* parent);

    // Title text and colours from the channels (the second, when given, drawn in the
    // same chart: "first & second"); no channel leaves only the strip's colour.
    void SetChannels(const CDisplayChannel* channel, const CDisplayChannel* second);
    // One cell per function column; the columns before `first` have no width. No
    // list (or no channel) hides the cells.
    void SetColumns(const std::vector<FnColumnInfo>* columns, int first, bool hasChannel);
    // Text i into cell i for the cells from `first` on, as far as there are texts;
    // cells without a text keep theirs.
    void SetValues(const wxArrayString& texts, int first);

    // The strip as it shows, drawn offscreen (copies and prints of the charts).
    wxBitmap Render();

    int GetTitleHeight() const { return m_title_height; }
    kymGrid* GetValueGrid() const { return m_value_grid; }
    wxClickText* GetTitleText() const { return m_title; }
    kymBitmapButton* GetMenuButton() const { return m_menu_button; }
    wxString GetCellText(int col) const;

private:
    static wxBitmap MenuPicture();

    kymBitmapButton* m_menu_button = nullptr;
    wxClickText* m_title = nullptr;
    kymGrid* m_value_grid = nullptr;
    wxBitmap m_menu_picture;
    int m_title_height = HEIGHT;
};
