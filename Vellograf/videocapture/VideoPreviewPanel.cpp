/*
 * Shows captured frames at a size that fits the panel. A timer drives it: a tick takes a waiting
 * frame from the slot into m_picture and asks for a repaint, and the paint handler draws whatever
 * m_picture holds. Taking and painting share only m_picture, so a repaint without a new frame
 * shows the last one again.
 */
#include "videocapture/VideoPreviewPanel.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>

CVideoPreviewPanel::CVideoPreviewPanel(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxPanel(parent, id, wxDefaultPosition, size, wxBORDER_NONE, wxT("panel")), m_timer(this)
{
    // wxAutoBufferedPaintDC in OnPaint requires this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CVideoPreviewPanel::OnPaint, this);
    Bind(wxEVT_TIMER, &CVideoPreviewPanel::OnTimer, this);
    m_timer.Start(50);
}

CVideoPreviewPanel::~CVideoPreviewPanel()
{
    m_timer.Stop();
}

bool CVideoPreviewPanel::TakeFrame()
{
    std::vector<uint8_t> rgb;
    int width = 0;
    int height = 0;
    if (!m_slot->Take(rgb, width, height) || width <= 0 || height <= 0)
        return false;
    // The false skips clearing the pixels, as the frame is copied over them.
    wxImage image(width, height, false);
    std::copy(rgb.begin(), rgb.end(), image.GetData());
    m_picture = wxBitmap(image);
    Refresh(false);
    return true;
}

void CVideoPreviewPanel::Clear()
{
    m_picture = wxBitmap();
    Refresh(false);
}

void CVideoPreviewPanel::OnTimer(wxTimerEvent&)
{
    if (IsShownOnScreen())
        TakeFrame();
}

void CVideoPreviewPanel::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    if (!m_picture.IsOk())
        return;
    const wxSize client = GetClientSize();
    const double scale = std::min(client.x / static_cast<double>(m_picture.GetWidth()),
                                  client.y / static_cast<double>(m_picture.GetHeight()));
    // A client area without width or height gives 0, and Scale needs positive sizes.
    if (!(scale > 0.0))
        return;
    // A 640x480 picture in a 320x300 panel has a scale of min(0.5, 0.625) = 0.5: it is drawn
    // 320x240 at (0, 30).
    const int w = static_cast<int>(m_picture.GetWidth() * scale);
    const int h = static_cast<int>(m_picture.GetHeight() * scale);
    if (w == m_picture.GetWidth() && h == m_picture.GetHeight())
        dc.DrawBitmap(m_picture, (client.x - w) / 2, (client.y - h) / 2);
    else
        dc.DrawBitmap(wxBitmap(m_picture.ConvertToImage().Scale(w, h)), (client.x - w) / 2, (client.y - h) / 2);
}
