#include "mainwin/ChannelTitleStrip.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "shared/AppResources.h"
#include "shared/ClickText.h"
#include "shared/DialogScale.h"
#include "shared/KymBitmapButton.h"
#include "shared/KymGrid.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include <algorithm>

namespace
{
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
    m_value_grid = new kymGrid(this, ID_VALUE_GRID, wxDefaultPosition, wxSize(-1, side), wxWANTS_CHARS,
                               wxT("wxSheet"));
    m_value_grid->CreateGrid(0, 0);
    m_value_grid->EnableEditing(false);
    m_value_grid->DisableDragColSize();
    m_value_grid->DisableDragRowSize();
    m_value_grid->SetRowLabelSize(1);
    m_value_grid->SetColMinimalAcceptableWidth(0);
    m_value_grid->ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);
    sizer->Add(m_value_grid, 1, wxALIGN_CENTER_VERTICAL);
    m_title_height = m_title->GetSize().GetHeight();
    m_value_grid->SetColLabelSize(m_title_height);
    SetChannels(nullptr, nullptr);
}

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

void CChannelTitleStrip::SetColumns(const std::vector<FnColumnInfo>* columns, int first, bool hasChannel)
{
    if (!columns || !hasChannel)
    {
        m_value_grid->Hide();
        Layout();
        return;
    }
    const int n = static_cast<int>(columns->size());
    {
        wxGridUpdateLocker lock(m_value_grid);
        m_value_grid->SetNumberCols(n);
        m_value_grid->SetColLabelSize(m_title_height);
        m_value_grid->SetRowLabelSize(1);
        for (int i = 0; i < n; ++i)
        {
            const bool shown = i >= first;
            m_value_grid->SetColMinimalWidth(i, shown ? MIN_COLUMN_WIDTH : 0);
            m_value_grid->SetColSize(i, shown ? (*columns)[static_cast<size_t>(i)].col_width : 0);
        }
    }
    m_value_grid->Show();
    Layout();
}

void CChannelTitleStrip::SetValues(const wxArrayString& texts, int first)
{
    const int n = std::min(m_value_grid->GetNumberCols(), static_cast<int>(texts.size()));
    // The toolkit repaints a changed label by its cell's rectangle, which a grid
    // without rows does not have: the labels would keep showing the old values.
    // Each changed one is repainted here, and nothing else of the row.
    wxWindow* labels = m_value_grid->GetGridColLabelWindow();
    int x = 0;
    for (int i = 0; i < n; ++i)
    {
        const int width = m_value_grid->GetColSize(i);
        if (i >= first && m_value_grid->GetColLabelValue(i) != texts[static_cast<size_t>(i)])
        {
            m_value_grid->SetColLabelValue(i, texts[static_cast<size_t>(i)]);
            if (width > 0)
                labels->RefreshRect(wxRect(x, 0, width, m_value_grid->GetColLabelSize()), false);
        }
        x += width;
    }
}

wxString CChannelTitleStrip::GetCellText(int col) const
{
    return col >= 0 && col < m_value_grid->GetNumberCols() ? m_value_grid->GetColLabelValue(col) : wxString();
}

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
    dc.SetClippingRegion(title);
    dc.DrawText(m_title->GetLabel(), title.x, title.y + (title.height - dc.GetCharHeight()) / 2);
    dc.DestroyClippingRegion();
    if (m_value_grid->IsShown())
    {
        const wxRect grid = m_value_grid->GetRect();
        dc.SetFont(m_value_grid->GetLabelFont());
        dc.SetTextForeground(m_value_grid->GetLabelTextColour());
        dc.SetBrush(wxBrush(m_value_grid->GetLabelBackgroundColour()));
        dc.SetPen(wxPen(m_value_grid->GetGridLineColour()));
        int x = grid.x + m_value_grid->GetRowLabelSize();
        const int height = std::min(grid.height, m_value_grid->GetColLabelSize());
        for (int i = 0; i < m_value_grid->GetNumberCols() && x < grid.GetRight(); ++i)
        {
            const int width = m_value_grid->GetColSize(i);
            if (width <= 0)
                continue;
            const wxRect cell(x, grid.y, std::min(width, grid.GetRight() + 1 - x), height);
            dc.DrawRectangle(cell);
            dc.SetClippingRegion(cell);
            dc.DrawLabel(m_value_grid->GetColLabelValue(i), cell, wxALIGN_CENTRE);
            dc.DestroyClippingRegion();
            x += width;
        }
    }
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
    auto dot = [&image](int x, int y) {
        image.SetRGB(x, y, 60, 60, 60);
        image.SetAlpha(x, y, 255);
    };
    for (int row : {3, 6, 9})
        for (int x = 3; x <= 12; ++x)
        {
            dot(x, row);
            dot(x, row + 1);
        }
    for (int k = 0; k < 3; ++k)
        for (int x = 5 + k; x <= 10 - k; ++x)
            dot(x, 12 + k);
    return wxBitmap(image);
}
