/*
 * Draws a scale with ticks, numbers and a title along one edge of a plot, vertical or horizontal.
 * Setting the axis or its range recomputes the tick lists at once and requests a repaint; painting
 * only reads those lists. Ticks are stored as fractions of the span from minimum to maximum, so a
 * resize needs a repaint but no new ticks. The picture is built in a bitmap that painting copies
 * to the window.
 */
#include "spectrum/SpectrumAxis.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <cmath>

CSpectrumAxis::CSpectrumAxis(wxWindow* parent, wxWindowID id, bool vertical, const wxSize& size)
    : wxPanel(parent, id, wxDefaultPosition, size), m_vertical(vertical)
{
    // Painting covers the whole client area, so the system need not erase it first, which would
    // flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetFont(GetFont().Smaller());
    Bind(wxEVT_PAINT, &CSpectrumAxis::OnPaint, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) { Refresh(); e.Skip(); });
    Rebuild();
}

// Rounds a fifth of the span to 1, 2, 5 or 10 times a power of ten: span 40 gives raw 8, decade 1,
// f 8, so step 10.
double CSpectrumAxis::MajorStep(double span)
{
    if (!(span > 0.0) || !std::isfinite(span))
        return 1.0;
    const double raw = span / 5.0;
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / decade;
    return decade * (f < 1.5 ? 1.0 : f < 3.5 ? 2.0 : f < 7.5 ? 5.0 : 10.0);
}

void CSpectrumAxis::SetAxis(const wxString& title, double minimum, double maximum, const wxColour& colour)
{
    m_title = title;
    m_min = minimum;
    m_max = maximum;
    m_colour = colour;
    Rebuild();
    Refresh();
}

// The upper end comes first here, unlike in SetAxis.
void CSpectrumAxis::SetRange(double top, double bottom)
{
    m_min = bottom;
    m_max = top;
    Rebuild();
    Refresh();
}

void CSpectrumAxis::Rebuild()
{
    m_minor.clear();
    m_major.clear();
    m_major_values.clear();
    const double span = m_max - m_min;
    // The negated test also catches NaN; an empty or reversed range leaves no ticks, only the
    // title.
    if (!(span > 0.0) || !std::isfinite(span))
        return;
    const double major = MajorStep(span);
    const double minor = major / 5.0;
    // The small tolerance keeps a tick that rounding puts just below the minimum.
    const long long first = static_cast<long long>(std::ceil(m_min / minor - 1e-9));
    for (long long k = first; k * minor <= m_max + minor * 1e-9 && m_minor.size() < 1000; ++k)
    {
        const double v = k * minor;
        const double f = (v - m_min) / span;
        if (k % 5 == 0)
        {
            m_major.push_back(f);
            m_major_values.push_back(std::fabs(v) < minor * 1e-6 ? 0.0 : v);
        }
        else
            m_minor.push_back(f);
    }
}

wxBitmap CSpectrumAxis::Render()
{
    const wxSize size = GetClientSize();
    wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1), 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetPen(wxPen(m_colour));
    dc.SetTextForeground(m_colour);
    const int w = size.x, h = size.y;
    for (double f : m_minor)
    {
        if (m_vertical)
            dc.DrawLine(w - 4, h - 1 - static_cast<int>(f * (h - 1)), w, h - 1 - static_cast<int>(f * (h - 1)));
        else
            dc.DrawLine(static_cast<int>(f * (w - 1)), 0, static_cast<int>(f * (w - 1)), 4);
    }
    for (size_t i = 0; i < m_major.size(); ++i)
    {
        const wxString text = wxString::Format(wxS("%g"), m_major_values[i]);
        const wxSize extent = dc.GetTextExtent(text);
        if (m_vertical)
        {
            // Pixel rows grow downwards, so fraction 0 is the bottom row: with h 101, 0.25 gives
            // row 75.
            const int y = h - 1 - static_cast<int>(m_major[i] * (h - 1));
            dc.DrawLine(w - 8, y, w, y);
            dc.DrawText(text, w - 10 - extent.x, std::clamp(y - extent.y / 2, 0, std::max(h - extent.y, 0)));
        }
        else
        {
            const int x = static_cast<int>(m_major[i] * (w - 1));
            dc.DrawLine(x, 0, x, 8);
            dc.DrawText(text, std::clamp(x - extent.x / 2, 0, std::max(w - extent.x, 0)), 9);
        }
    }
    const wxSize t = dc.GetTextExtent(m_title);
    if (m_vertical)
        dc.DrawRotatedText(m_title, 1, (h + t.x) / 2, 90.0);
    else
        dc.DrawText(m_title, (w - t.x) / 2, h - t.y - 1);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

void CSpectrumAxis::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.DrawBitmap(Render(), 0, 0);
}
