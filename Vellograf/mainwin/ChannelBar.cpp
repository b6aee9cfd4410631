/*
 * Builds a one-line row of picture buttons and clickable texts and fills it from up to two
 * channels. The constructor makes the parts and ends with a SetChannels call without a channel, so
 * the empty bar and later updates go through the same code. Picture draws the button images pixel
 * by pixel, and Render uses them again to paint the row into a bitmap. The texts are kept only as
 * the labels of the controls: the getters and Render read them back from there.
 */
#include "mainwin/ChannelBar.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "mainwin/ChannelTitleStrip.h"
#include "shared/AppResources.h"
#include "shared/ClickText.h"
#include "shared/DialogScale.h"
#include "shared/KymBitmapButton.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include <algorithm>

namespace
{
// Puts the label from the channel's settings before its title: label "A" and title "ECG" give
// "A:ECG". A channel without settings, or with an empty label, shows its title alone.
wxString BarLabel(const CDisplayChannel& channel)
{
    const CChannelUnitsSettings* settings = channel.GetSettings();
    const wxString label = settings ? settings->GetLabel() : wxString();
    return label.empty() ? channel.GetTitle() : label + wxS(":") + channel.GetTitle();
}

// The coordinates in Picture are written for a grid of this size; changing it alone would leave
// the drawings small or cut off.
constexpr int SIDE = 16;
}   // namespace

CChannelBar::CChannelBar(wxWindow* parent)
    : wxPanel(parent, ID_BAR, wxDefaultPosition, wxSize(-1, ScaledPixels(HEIGHT)), wxTAB_TRAVERSAL, wxT("panel"))
{
    const int side = ScaledPixels(HEIGHT);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    auto button = [&](int id, const wxBitmap& picture, const wxString& tip) {
        wxBitmap shown = picture;
        // Up to a factor of 1.2 the picture keeps its own size inside the button; only above that
        // is it enlarged to the button's side.
        if (ui_scale_factor > 1.2f)
            shown = wxBitmap(picture.ConvertToImage().Scale(side, side, wxIMAGE_QUALITY_NORMAL));
        auto* made = new kymBitmapButton(this, id, shown, wxDefaultPosition, wxSize(side, side));
        made->SetToolTip(tip);
        sizer->Add(made, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 1);
        return made;
    };
    // A negative width means "take what is left": the part gets sizer proportion 1 and no fixed
    // width. Since the labels do not resize themselves, the widths come from the sizer.
    auto text = [&](int id, int width, const wxString& tip) {
        auto* made = new wxClickText(this, id, wxEmptyString, wxDefaultPosition,
                                     wxSize(width < 0 ? -1 : ScaledPixels(width), side), wxST_NO_AUTORESIZE);
        made->SetToolTip(tip);
        sizer->Add(made, width < 0 ? 1 : 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 3);
        return made;
    };
    // Each call appends to the sizer, so the order of these calls is the order from left to right.
    button(ID_MENU_BUTTON, CChannelTitleStrip::MenuPicture(), _("Channel Menu"));
    m_title = text(ID_TITLE, TITLE_WIDTH, _("Edit the channel's title"));
    m_mode = text(ID_MODE, MODE_WIDTH, _("The channel's input mode or function"));
    button(ID_ZOOM_IN, Picture(ID_ZOOM_IN), _("Zoom In"));
    button(ID_AUTOSCALE, Picture(ID_AUTOSCALE), _("AutoScale"));
    button(ID_ZOOM_OUT, Picture(ID_ZOOM_OUT), _("Zoom Out"));
    m_new_channel = button(ID_NEW_CHANNEL, Picture(ID_NEW_CHANNEL), _("Add Function"));
    m_value = text(ID_VALUE, -1, _("The channel's value; a click chooses which"));
    SetSizer(sizer);
    // Has to come last, because it writes to the title, mode and value controls made above.
    SetChannels(nullptr, nullptr, wxString());
}

// The second channel counts only when there is a first. The mode text is set as given in either
// case, and the value text is left for SetValueText unless the bar is emptied.
void CChannelBar::SetChannels(const CDisplayChannel* channel, const CDisplayChannel* second, const wxString& mode)
{
    const wxColour colour = AppResources::ChannelTypeColour(channel);
    SetBackgroundColour(colour);
    for (wxWindowList::compatibility_iterator node = GetChildren().GetFirst(); node; node = node->GetNext())
        node->GetData()->SetBackgroundColour(colour);
    wxString title;
    if (channel)
    {
        title = BarLabel(*channel);
        if (second)
            title << wxS(" & ") << BarLabel(*second);
        m_title->SetForegroundColour(channel->GetColour());
    }
    m_title->SetLabel(title);
    m_title->SetToolTip(title.empty() ? _("Edit the channel's title") : title);
    m_mode->SetLabel(mode);
    // Long titles and mode names ("ECG1 0.5-30Hz 10mV") are shown whole.
    for (wxClickText* text : {m_title, m_mode})
    {
        // A label 150 pixels wide gets a minimum of 156; a short one keeps the scaled default
        // width. The value text, the only stretching part, gives up the room.
        const int least = ScaledPixels(text == m_title ? TITLE_WIDTH : MODE_WIDTH);
        text->SetMinSize(wxSize(std::max(least, text->GetTextExtent(text->GetLabel()).x + 6), -1));
    }
    // Must follow the new minimum sizes, or the sizer would go on using the old widths.
    Layout();
    if (!channel)
        m_value->SetLabel(wxString());
    Refresh();
}

void CChannelBar::SetValueText(const wxString& text)
{
    // Setting the label only on a change spares a repaint when the same value arrives again.
    if (m_value->GetLabel() != text)
        m_value->SetLabel(text);
}

void CChannelBar::SetRecording(bool recording)
{
    m_new_channel->Enable(!recording);
}

wxString CChannelBar::GetTitleText() const
{
    return m_title->GetLabel();
}

wxString CChannelBar::GetModeText() const
{
    return m_mode->GetLabel();
}

wxString CChannelBar::GetValueText() const
{
    return m_value->GetLabel();
}

// Paints from the current positions, fonts and labels of the parts, so the bar must have been laid
// out before. The size is raised to at least 1 by 1, as a bitmap cannot be empty.
wxBitmap CChannelBar::Render()
{
    const wxSize size = GetClientSize();
    wxBitmap bitmap(std::max(1, size.x), std::max(1, size.y), 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    for (int id : {static_cast<int>(ID_MENU_BUTTON), static_cast<int>(ID_ZOOM_IN), static_cast<int>(ID_AUTOSCALE),
                   static_cast<int>(ID_ZOOM_OUT), static_cast<int>(ID_NEW_CHANNEL)})
        if (wxWindow* part = FindWindow(id))
        {
            const wxBitmap picture = id == ID_MENU_BUTTON ? CChannelTitleStrip::MenuPicture() : Picture(id);
            dc.DrawBitmap(picture, part->GetPosition() + wxPoint(1, 1), true);
        }
    for (wxClickText* text : {m_title, m_mode, m_value})
    {
        dc.SetFont(text->GetFont());
        dc.SetTextForeground(text->GetForegroundColour());
        const wxRect place = text->GetRect();
        // Clipping cuts a long text at the edge of its own part instead of letting it run into the
        // next one.
        dc.SetClippingRegion(place);
        dc.DrawText(text->GetLabel(), place.x, place.y + (place.height - dc.GetCharHeight()) / 2);
        dc.DestroyClippingRegion();
    }
    // The bitmap has to be released from the DC before others may use it.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// A magnifier with "+" or "-", a double arrow, and "f" with "+", in the
// toolkit's dark grey.
wxBitmap CChannelBar::Picture(int id)
{
    wxImage image(SIDE, SIDE);
    // A fresh alpha channel is opaque, so each pixel is made transparent first; only the dots
    // drawn later cover the bar's colour.
    image.InitAlpha();
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x)
            image.SetAlpha(x, y, 0);
    auto dot = [&image](int x, int y) {
        if (x < 0 || y < 0 || x >= SIDE || y >= SIDE)
            return;
        image.SetRGB(x, y, 60, 60, 60);
        image.SetAlpha(x, y, 255);
    };
    auto ring = [&](int cx, int cy, int r) {
        for (int y = -r - 1; y <= r + 1; ++y)
            for (int x = -r - 1; x <= r + 1; ++x)
            {
                // Keeps points whose squared distance lies between the inner and outer circle. For
                // r = 5 that is 16 to 26: (5, 1) with 26 is drawn, (3, 2) with 13 is not.
                const int d = x * x + y * y;
                if (d >= (r - 1) * (r - 1) && d <= r * r + 1)
                    dot(cx + x, cy + y);
            }
    };
    switch (id)
    {
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
        ring(6, 6, 5);
        for (int k = 0; k < 5; ++k)
        {
            dot(10 + k, 10 + k);
            dot(11 + k, 10 + k);
        }
        for (int x = 4; x <= 8; ++x)
            dot(x, 6);
        if (id == ID_ZOOM_IN)
            for (int y = 4; y <= 8; ++y)
                dot(6, y);
        break;
    case ID_AUTOSCALE:
        for (int y = 1; y <= 14; ++y)
        {
            dot(7, y);
            dot(8, y);
        }
        // Both arrowheads widen by one pixel a side per row: k = 0 fills columns 7 to 8 in rows 1
        // and 14, k = 3 columns 4 to 11 in rows 4 and 11.
        for (int k = 0; k < 4; ++k)
            for (int x = 7 - k; x <= 8 + k; ++x)
            {
                dot(x, 1 + k);
                dot(x, 14 - k);
            }
        break;
    case ID_NEW_CHANNEL:
        // "f": a stem with a hook and a bar; "+" beside it.
        for (int y = 3; y <= 14; ++y)
            dot(4, y);
        for (int x = 5; x <= 7; ++x)
            dot(x, 2);
        dot(8, 3);
        for (int x = 2; x <= 7; ++x)
            dot(x, 7);
        for (int x = 9; x <= 15; ++x)
            dot(x, 10);
        for (int y = 7; y <= 13; ++y)
            dot(12, y);
        break;
    // Any other id yields a wholly transparent picture.
    default:
        break;
    }
    return wxBitmap(image);
}
