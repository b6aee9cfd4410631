#pragma once
// The strip above a chart of the analysis window: a menu button, the channel's
// title and the chart's row of function values (CFnValueStrip), lined up under
// the window's function grid.
//
// The strip only shows: its owner (the chart panel) binds the button, the title
// and the cells' clicks. GUI thread only.
#include "datamodule/FnColumnInfo.h"
#include "shared/FnValueStrip.h"

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <vector>

class CDisplayChannel;
class kymBitmapButton;
class wxClickText;

class CChannelTitleStrip : public wxPanel
{
public:
    enum
    {
        ID_STRIP = 13957,
        ID_MENU_BUTTON = 13958,
        ID_TITLE = 13959
    };
    // Pixel sizes before the user-interface scale.
    static constexpr int HEIGHT = 16;
    static constexpr int TITLE_WIDTH = 100;

    CChannelTitleStrip(wxWindow* parent);

    // Title text and colours from the channels (the second, when given, drawn in the
    // same chart: "first & second"); no channel leaves only the strip's colour.
    void SetChannels(const CDisplayChannel* channel, const CDisplayChannel* second);
    // The cells of the function columns (CFnValueStrip::SetColumns); no list (or no
    // channel) hides them.
    void SetColumns(const std::vector<FnColumnInfo>* columns, int first, bool hasChannel);

    // The strip as it shows, drawn offscreen (copies and prints of the charts).
    wxBitmap Render();

    int GetTitleHeight() const { return m_title_height; }
    CFnValueStrip* GetValueGrid() const { return m_value_grid; }
    wxClickText* GetTitleText() const { return m_title; }
    kymBitmapButton* GetMenuButton() const { return m_menu_button; }
    wxString GetCellText(int col) const;

    // The menu button's picture (three lines over an arrow), 16 pixels square.
    static wxBitmap MenuPicture();

private:

    kymBitmapButton* m_menu_button = nullptr;
    wxClickText* m_title = nullptr;
    CFnValueStrip* m_value_grid = nullptr;
    wxBitmap m_menu_picture;
    int m_title_height = HEIGHT;
};
