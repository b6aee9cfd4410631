#pragma once
// What the two head views share: a white control that paints through a graphics
// context on a buffered surface, remembers its last non-empty client size, lets
// every mouse event pass, and copies its picture into a bitmap. Also the two
// built-in pictures and the projection of electrode sites seen from above.
#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/geometry.h>
#include <wx/graphics.h>

// Electrode sites are on the unit head sphere, x toward the nose and y toward the
// left ear. Seen from above with the nose at the top, the left ear is on the
// viewer's left: (cx - y * rx, cy - x * ry). Both head views place sites this way,
// so left and right agree between them.
inline wxPoint2DDouble ProjectElectrodeFromAbove(double cx, double cy, double rx, double ry, float x, float y)
{
    return wxPoint2DDouble(cx - static_cast<double>(y) * rx, cy - static_cast<double>(x) * ry);
}

// The head seen from above, 140 by 185 pixels, nose up, on an almost white ground.
const wxBitmap& GetEEGHeadPicture();
// The heat scale from blue (left) to red (right), 80 by 10 pixels.
const wxBitmap& GetEEGColourBar();

class CEEGHeadCanvas : public wxControl
{
public:
    CEEGHeadCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);

    // The control's picture at its client size, 24 bits (the same drawing as the
    // screen's, made offscreen so that a covered or hidden control copies whole).
    wxBitmap CopyToBitmap();
    // Handles a new client size as the size event does (tests call it directly).
    void ApplySize(int width, int height);
    double GetViewWidth() const { return m_w; }
    double GetViewHeight() const { return m_h; }

    virtual void HandleMouse(wxMouseEvent& event);

protected:
    virtual void Draw(wxGraphicsContext& gc) = 0;
    // White, then Draw when the control has had a non-empty size.
    void Render(wxGraphicsContext& gc, int width, int height);

    double m_w = 0.0;
    double m_h = 0.0;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    wxDECLARE_EVENT_TABLE();
};
