/*
 * Draws a bitmap as a flat button and turns a left press into a wxEVT_BUTTON. Entering and leaving
 * switch m_hover and repaint; OnPaint takes the picture's position from GetBitmapOrigin, which
 * depends on that flag alone.
 */
#include "shared/KymBitmapButton.h"

#include <wx/dcclient.h>

wxBEGIN_EVENT_TABLE(kymBitmapButton, wxWindow)
    EVT_LEFT_DOWN(kymBitmapButton::OnLeftDown)
    EVT_ENTER_WINDOW(kymBitmapButton::OnEnter)
    EVT_LEAVE_WINDOW(kymBitmapButton::OnLeave)
wxEND_EVENT_TABLE()

kymBitmapButton::kymBitmapButton(wxWindow* parent, int id, wxBitmap bitmap, const wxPoint& pos, const wxSize& size,
                                 long style)
    : wxWindow(parent, id, pos, size, style, wxT("panel")), m_bitmap(bitmap)
{
    // With this style the system does not erase the background, so OnPaint must clear the whole
    // area; otherwise traces of the picture's former position could remain.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &kymBitmapButton::OnPaint, this);
}

// Queued, not sent: the parent sees the press after this handler has returned.
void kymBitmapButton::OnLeftDown(wxMouseEvent& event)
{
    wxCommandEvent press(wxEVT_BUTTON, GetId());
    GetEventHandler()->AddPendingEvent(press);
    event.Skip();
}

void kymBitmapButton::OnEnter(wxMouseEvent& event)
{
    m_hover = true;
    Refresh(true);
    // Repaints at once instead of waiting for the next paint event.
    Update();
    event.Skip();
}

void kymBitmapButton::OnLeave(wxMouseEvent& event)
{
    m_hover = false;
    Refresh(true);
    Update();
    event.Skip();
}

void kymBitmapButton::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (m_bitmap.IsOk())
    {
        const wxPoint at = GetBitmapOrigin();
        dc.DrawBitmap(m_bitmap, at.x, at.y, true);
    }
}
