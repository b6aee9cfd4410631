/*
 * Shows a menu button, a channel title and a row of function values side by side, and paints the
 * same row offscreen. The constructor makes the parts and calls SetChannels without a channel to
 * give them their first colour. After that SetChannels changes title and colours, while SetColumns
 * separately fills, shows or hides the value cells. The menu picture is kept in a member, so the
 * button and Render draw the same one.
 */
#include "mainwin/ChannelTitleStrip.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "shared/AppResources.h"
#include "shared/ClickText.h"
#include "shared/DialogScale.h"
#include "shared/FnValueStrip.h"
#include "shared/KymBitmapButton.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include <algorithm>

namespace
{
// Gives "label:title" when the channel's settings hold a label, and the bare title when there are
// no settings or the label is empty.
wxString ChannelLabel(const CDisplayChannel& channel)
{
    const CChannelUnitsSettings* settings = channel.GetSettings();
    const wxString label = settings ? settings->GetLabel() : wxString();
    return label.empty() ? channel.GetTitle() : label + wxS(":") + channel.GetTitle();
}
} // namespace

CChannelTitleStrip::CChannelTitleStrip(wxWindow* parent)
    : wxPanel(parent, ID_STRIP, wxDefaultPosition, wxSize(-1, ScaledPixels(HEIGHT)), wxTAB_TRAVERSAL, wxT("panel"))
{
    const int side = ScaledPixels(HEIGHT);
    m_menu_picture = MenuPicture();
    // The enlarged picture replaces the member, so Render paints it at the size the button shows.
    if (ui_scale_factor > 1.2f)
        m_menu_picture = wxBitmap(m_menu_picture.ConvertToImage().Scale(side, side, wxIMAGE_QUALITY_NORMAL));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(sizer);
    m_menu_button = new kymBitmapButton(this, ID_MENU_BUTTON, m_menu_picture, wxDefaultPosition, wxSize(side, side));
    m_menu_button->SetToolTip(_("Channel Menu"));
    sizer->Add(m_menu_button, 0, wxALIGN_CENTER_VERTICAL);
    m_title = new wxClickText(this, ID_TITLE, _("Title"), wxDefaultPosition,
                              wxSize(ScaledPixels(TITLE_WIDTH), side), wxST_NO_AUTORESIZE);
    m_title->SetToolTip(_("Edit the channel's title"));
    sizer->Add(m_title, 0, wxALIGN_CENTER_VERTICAL);
    // The cells are as high as the title.
    m_title_height = m_title->GetSize().GetHeight();
    m_value_grid = new CFnValueStrip(this, CFnValueStrip::ID_VALUE_CELLS, m_title_height);
    // Proportion 1 gives the cells all the width that the button and the title leave.
    sizer->Add(m_value_grid, 1, wxALIGN_CENTER_VERTICAL);
    SetChannels(nullptr, nullptr);
}

// Without a channel only the background changes: the title keeps its text, tooltip and text
// colour. The second channel is looked at only when the first is given.
void CChannelTitleStrip::SetChannels(const CDisplayChannel* channel, const CDisplayChannel* second)
{
    // The whole strip in the colour of the channel's kind: behind the button, the
    // title and the row right of the last cell too.
    const wxColour colour = AppResources::ChannelTypeColour(channel);
    for (wxWindow* window : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(m_menu_button),
                             static_cast<wxWindow*>(m_title), m_value_grid->GetGridColLabelWindow(),
                             static_cast<wxWindow*>(m_value_grid)})
        window->SetBackgroundColour(colour);
    if (channel)
    {
        wxString title = ChannelLabel(*channel);
        if (second)
            title << wxS(" & ") << ChannelLabel(*second);
        m_title->SetLabel(title);
        m_title->SetToolTip(title);
        m_title->SetForegroundColour(channel->GetColour());
    }
    Refresh();
}

// The cells need both a column list and a channel. When either is missing the grid is hidden but
// keeps its former columns, and Layout then lets the sizer divide the row anew.
void CChannelTitleStrip::SetColumns(const std::vector<FnColumnInfo>* columns, int first, bool hasChannel)
{
    if (columns && hasChannel)
        m_value_grid->SetColumns(*columns, first);
    m_value_grid->Show(columns && hasChannel);
    Layout();
}

wxString CChannelTitleStrip::GetCellText(int col) const
{
    return m_value_grid->GetCellText(col);
}

// Uses the positions the sizer gave the parts, so the strip must be laid out first. A strip
// without any area still yields a 1 by 1 bitmap.
wxBitmap CChannelTitleStrip::Render()
{
    const wxSize size = GetClientSize();
    wxBitmap bitmap(std::max(1, size.x), std::max(1, size.y), 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (m_menu_picture.IsOk())
        dc.DrawBitmap(m_menu_picture, m_menu_button->GetPosition() + wxPoint(1, 1), true);
    dc.SetFont(m_title->GetFont());
    dc.SetTextForeground(m_title->GetForegroundColour());
    const wxRect title = m_title->GetRect();
    // Keeps a long title from running into the value cells.
    dc.SetClippingRegion(title);
    dc.DrawText(m_title->GetLabel(), title.x, title.y + (title.height - dc.GetCharHeight()) / 2);
    dc.DestroyClippingRegion();
    // Hidden cells are left out, so the picture agrees with the window.
    if (m_value_grid->IsShown())
        m_value_grid->DrawInto(dc, m_value_grid->GetPosition());
    // Releases the bitmap, which must not stay selected in a DC when it is handed on.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// Three lines of a menu over a small arrow, in the toolkit's dark grey.
wxBitmap CChannelTitleStrip::MenuPicture()
{
    wxImage image(HEIGHT, HEIGHT);
    image.InitAlpha();
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < HEIGHT; ++x)
            image.SetAlpha(x, y, 0);
    // There is no range check here: callers must stay within 0 to HEIGHT - 1. The largest values
    // used below are x = 12 and y = 14.
    auto dot = [&image](int x, int y) {
        image.SetRGB(x, y, 60, 60, 60);
        image.SetAlpha(x, y, 255);
    };
    // Each line is two pixels thick, filling rows 3-4, 6-7 and 9-10 with one free row between
    // them.
    for (int row : {3, 6, 9})
        for (int x = 3; x <= 12; ++x)
        {
            dot(x, row);
            dot(x, row + 1);
        }
    // The arrow narrows downwards: columns 5 to 10 in row 12, 6 to 9 in row 13, 7 to 8 in row 14.
    for (int k = 0; k < 3; ++k)
        for (int x = 5 + k; x <= 10 - k; ++x)
            dot(x, 12 + k);
    return wxBitmap(image);
}
