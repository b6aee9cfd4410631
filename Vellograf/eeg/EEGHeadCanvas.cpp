/*
 * Paints a white control through one routine that serves both the screen and an offscreen copy:
 * OnPaint and CopyToBitmap each make a graphics context and hand it to Render, which fills the
 * ground and then calls the derived class's Draw. Size events go to ApplySize, which stores the
 * size that Render tests before it draws.
 */
#include "eeg/EEGHeadCanvas.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

#include <memory>

namespace
{
#include "eeg/EEGHeadPictures.xpm"
}

wxBEGIN_EVENT_TABLE(CEEGHeadCanvas, wxControl)
    EVT_PAINT(CEEGHeadCanvas::OnPaint)
    EVT_SIZE(CEEGHeadCanvas::OnSize)
    EVT_MOUSE_EVENTS(CEEGHeadCanvas::HandleMouse)
    EVT_MAGNIFY(CEEGHeadCanvas::HandleMouse)
wxEND_EVENT_TABLE()

const wxBitmap& GetEEGHeadPicture()
{
    // Built at the first call rather than at program start, because a wxBitmap needs the
    // initialised application.
    static const wxBitmap picture(eeg_head_xpm);
    return picture;
}

const wxBitmap& GetEEGColourBar()
{
    static const wxBitmap bar(eeg_colour_bar_xpm);
    return bar;
}

CEEGHeadCanvas::CEEGHeadCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    // wxAutoBufferedPaintDC in OnPaint requires this style; setting it before Create keeps the
    // window from ever erasing its own background.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE, wxDefaultValidator, wxT("control"));
    SetBackgroundColour(*wxWHITE);
}

void CEEGHeadCanvas::HandleMouse(wxMouseEvent& event)
{
    event.Skip();
}

void CEEGHeadCanvas::ApplySize(int width, int height)
{
    // A collapsed control keeps its last size: after 300 by 200, an event with 0 by 0 leaves 300
    // and 200 stored.
    if (width <= 0 || height <= 0 || (width == m_w && height == m_h))
        return;
    m_w = width;
    m_h = height;
    SetBackgroundColour(*wxWHITE);
    Refresh();
}

void CEEGHeadCanvas::OnSize(wxSizeEvent& event)
{
    const wxSize size = GetClientSize();
    ApplySize(size.x, size.y);
    event.Skip();
}

void CEEGHeadCanvas::Render(wxGraphicsContext& gc, int width, int height)
{
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(wxBrush(GetBackgroundColour()));
    gc.DrawRectangle(0, 0, width, height);
    if (m_w > 0 && m_h > 0)
        Draw(gc);
}

void CEEGHeadCanvas::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (!gc)
        return;
    const wxSize size = GetClientSize();
    Render(*gc, size.x, size.y);
}

wxBitmap CEEGHeadCanvas::CopyToBitmap()
{
    Refresh();
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return wxBitmap();
    wxBitmap bitmap(size.x, size.y, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (gc)
        Render(*gc, size.x, size.y);
    // The context draws into dc, so it goes first; the bitmap is then deselected before it is
    // handed out.
    gc.reset();
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}
