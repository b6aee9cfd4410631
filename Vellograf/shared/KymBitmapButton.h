#pragma once
// A small flat button that is only a picture: it draws its bitmap, nudges it up
// and left by one pixel while the pointer is over it, and reports a press of
// the left mouse button as an ordinary button event with its own id.
#include <wx/bitmap.h>
#include <wx/window.h>

class kymBitmapButton : public wxWindow
{
public:
    kymBitmapButton(wxWindow* parent, int id, wxBitmap bitmap, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = 0);

    bool IsHovered() const { return m_hover; }
    // Where the picture is drawn now: (0, 0) under the pointer, else (1, 1).
    wxPoint GetBitmapOrigin() const { return m_hover ? wxPoint(0, 0) : wxPoint(1, 1); }

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxBitmap m_bitmap;
    bool m_hover = false;

    wxDECLARE_EVENT_TABLE();
};
