/*
 * Draws a value either as plain text, as text in swapped colours, or as a level bar with a
 * percentage above it. The mode steers both the font fitting, done when the text or the size
 * changes, and the drawing, which goes through an offscreen bitmap for the screen and for
 * RenderBitmap alike. A click opens a small menu, whose choice is passed on as a button event for
 * others to handle.
 */
#include "displays/VoltText.h"
#include "displays/OffscreenPaint.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/intl.h>

#include <algorithm>

// Shared by all meters: each sends the same command id, and s_last_edit_id tells which one was
// meant.
int kymVoltText::s_edit_command_id = 15010;
int kymVoltText::s_last_edit_id = -1;

wxBEGIN_EVENT_TABLE(kymVoltText, wxPanel)
    EVT_PAINT(kymVoltText::OnPaint)
    EVT_SIZE(kymVoltText::OnSize)
    EVT_LEFT_DOWN(kymVoltText::ShowMenu)
    EVT_RIGHT_DOWN(kymVoltText::ShowMenu)
    EVT_MENU(kymVoltText::ID_EDIT_MENU_ITEM, kymVoltText::OnEdit)
wxEND_EVENT_TABLE()

kymVoltText::kymVoltText(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                         const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style, wxT("panel")), m_text(text)
{
    // The paint handler covers the whole client area itself, so the system need not erase it
    // first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

void kymVoltText::UpdateText()
{
    FitToMode();
    Refresh();
}

int kymVoltText::FitFont(const wxString& text, int width, int height, wxSize* extent)
{
    // Three kinds of result: -1 for an empty text, 0 when not even size 1 fits, otherwise the
    // largest fitting size. In the first two cases the panel's font stays as it was.
    if (text.empty())
        return -1;
    // A memory DC needs a bitmap selected before it can measure text; its size does not matter.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    wxFont font = GetFont();
    int fitting = 0;
    int size = 1;
    // A box larger than any screen stops the climb anyway.
    for (; size < 2000; ++size)
    {
        font.SetPointSize(size);
        dc.SetFont(font);
        wxCoord w = 0, h = 0, descent = 0;
        dc.GetTextExtent(text, &w, &h, &descent);
        // The descent is counted on top of the height: a text 20 high with a descent of 4 needs a
        // box of 24.
        if (w > width || h + descent > height)
            break;
        fitting = size;
        if (extent)
            *extent = wxSize(w, h);
    }
    if (fitting >= 1)
    {
        // The font is one size above the largest that fits, as the meters have
        // always looked.
        font.SetPointSize(size);
        SetFont(font);
    }
    // If 13 fits and 14 does not, the panel gets 14 while 13 is returned, and extent holds the
    // measure at 13.
    return fitting;
}

void kymVoltText::FitToMode()
{
    const wxSize client = GetClientSize();
    // The two extra digits reserve width for a longer value, and they keep the measured text from
    // ever being empty.
    const wxString text = m_text + wxT("00");
    wxSize extent;
    if (m_mode == MODE_TEXT || m_mode == MODE_ALARM || m_mode == MODE_FIXED_TEXT)
        FitFont(text, client.x, client.y, &extent);
    else
        FitFont(text, client.x, client.y / 20, &extent);
}

void kymVoltText::OnSize(wxSizeEvent& event)
{
    FitToMode();
    Refresh();
    event.Skip();
}

void kymVoltText::Render(wxDC& dc, int w, int h)
{
    const wxColour background = GetBackgroundColour();
    const wxColour foreground = GetForegroundColour();
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    dc.SetFont(GetFont());
    if (m_mode == MODE_TEXT || m_mode == MODE_FIXED_TEXT)
    {
        dc.SetTextForeground(foreground);
        dc.DrawText(m_text, 0, 0);
        return;
    }
    if (m_mode == MODE_ALARM)
    {
        dc.SetBackground(wxBrush(foreground));
        dc.Clear();
        dc.SetTextForeground(background);
        dc.DrawText(m_text, 0, 0);
        return;
    }
    // Level bar. All sizes are truncated toward zero.
    const int top = static_cast<int>(h * 0.05);
    // For a panel of 90 by 200 the frame starts at 30, 10 and measures 30 by 180. The strip of 10
    // above it is the twentieth of the height that FitToMode fits the font to.
    const int bar = static_cast<int>(h * 0.9);
    const int x = w / 3;
    dc.SetBrush(wxBrush(background));
    dc.SetPen(wxPen(*wxBLACK, 2));
    dc.DrawRectangle(x, top, w / 3, bar);
    dc.SetPen(*wxTRANSPARENT_PEN);
    // Written back to the member, so drawing also corrects an out-of-range level: 1.3 becomes 1.
    m_fill = std::clamp(m_fill, 0.0f, 1.0f);
    // The empty share is formed in single precision: 0.6 leaves 71 of 180, not 72.
    const float empty_share = 1.0f - m_fill;
    const int empty = static_cast<int>(static_cast<double>(empty_share) * bar);
    const int left = x + 1;
    const int width = w / 3 - 3;
    // The y axis points down: with a bar of 180 and a fill of 0.6 the level lies at 10 + 71 = 81
    // and the filled part is 109 high.
    const int level = top + empty;
    const int bottom = top + bar;
    if (m_mode == MODE_BANDS)
    {
        const int red_top = top;
        // Quarters of the bar, from the top: with the bar from 10 to 190 they meet at 55, 100 and
        // 145. A level of 81 fills blue and green, draws yellow from 81 to 100 and leaves red out.
        const int yellow_top = top + static_cast<int>(bar * 0.25);
        const int green_top = top + static_cast<int>(bar * 0.5);
        const int blue_top = top + static_cast<int>(bar * 0.75);
        struct SBand
        {
            int top, bottom;
            wxColour colour;
        };
        const SBand bands[] = {{blue_top, bottom, *wxBLUE},
                               {green_top, blue_top, *wxGREEN},
                               {yellow_top, green_top, *wxYELLOW},
                               {red_top, yellow_top, *wxRED}};
        for (const SBand& band : bands)
        {
            if (level >= band.bottom)
                continue;   // above the level: empty
            const int from = std::max(level, band.top);
            dc.SetBrush(wxBrush(band.colour));
            dc.DrawRectangle(left, from, width, band.bottom - from);
        }
    }
    else
    {
        dc.SetBrush(wxBrush(foreground));
        dc.DrawRectangle(left, level, width, bar - empty);
    }
    // Truncated, not rounded: a fill of 0.999 reads 99 %.
    const wxString percent = wxString::Format(wxT("%d %%"), static_cast<int>(m_fill * 100.0f));
    dc.SetTextForeground(foreground);
    const wxSize extent = dc.GetTextExtent(percent);
    dc.DrawText(percent, (w - extent.x) / 2, 0);
}

wxBitmap kymVoltText::RenderBitmap()
{
    return RenderOffscreen(*this, [this](wxDC& dc, int w, int h) { Render(dc, w, h); });
}

void kymVoltText::OnPaint(wxPaintEvent&)
{
    PaintOffscreen(*this, m_buffer, [this](wxDC& dc, int w, int h) { Render(dc, w, h); });
}

std::unique_ptr<wxMenu> kymVoltText::CreateMenu() const
{
    // A fixed text cannot be edited; the null result makes ShowMenu do nothing.
    if (m_mode == MODE_FIXED_TEXT)
        return nullptr;
    auto menu = std::make_unique<wxMenu>();
    menu->Append(ID_EDIT_MENU_ITEM, _("Edit..."));
    return menu;
}

void kymVoltText::ShowMenu(wxMouseEvent& event)
{
    std::unique_ptr<wxMenu> menu = CreateMenu();
    if (!menu)
        return;
    // Returns only once the menu is closed, so the local pointer may then delete it.
    PopupMenu(menu.get(), event.GetPosition());
}

void kymVoltText::OnEdit(wxCommandEvent& event)
{
    // Set before the event is queued, so its receiver finds the right meter. QueueEvent takes
    // ownership of the event and delivers it later, hence the allocation on the heap.
    s_last_edit_id = GetId();
    auto* edit = new wxCommandEvent(wxEVT_BUTTON, s_edit_command_id);
    edit->SetEventObject(this);
    QueueEvent(edit);
    event.Skip();
}
