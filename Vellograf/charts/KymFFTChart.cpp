/*
 * Draws one power spectrum as a step trace and lets the user drag two cursors over it. The
 * window's spectrum vector is only pointed to, so the bin count is read again on each draw.
 * Cursors are stored as fractions of the chart width, not as bins; GetCursorBins and SetCursorBins
 * convert through the visible span given by SetRange. HandleMouse and NudgeSelection change those
 * fractions, and DrawCursors and DrawData turn them and the bin values into pixels, both using
 * PowerY for height.
 */
#include "charts/KymFFTChart.h"

#include "channels/DisplayChannel.h"
#include "charts/ChartEvents.h"

#include <algorithm>
#include <cmath>

CkymFFTChart::CkymFFTChart(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CkymBaseChart(parent, id, pos, size, style)
{
    m_cursor_frac[0] = 0.25f;
    m_cursor_frac[1] = 0.75f;
}

// The vector must outlive its binding here; passing null unbinds it. The bin count is stored at
// once because NudgeSelection divides by it, possibly before the next paint.
void CkymFFTChart::SetSpectrum(const CDisplayChannel* channel, const std::vector<double>* spectrum)
{
    if (channel)
        m_trace_colour = channel->GetColour();
    m_spectrum = spectrum;
    m_num_points = BinCount();
    m_changed |= CHANGED_DATA;
    Refresh();
}

// Cursor fractions are left alone, so the lines stay in place on screen but point at other bins.
// With 1000 bins, the cursor at 0.25 is on bin 250 in the full view and on bin 375 once the span
// is 0.25 to 0.75.
void CkymFFTChart::SetRange(float first, float last, float powerMin, float powerMax)
{
    m_first = first;
    m_last = last;
    m_power_min = powerMin;
    m_power_max = powerMax;
    m_changed |= CHANGED_DATA;
    Refresh();
}

void CkymFFTChart::GetCursorBins(int& first, int& second) const
{
    if (!m_spectrum)
        return;
    const int n = BinCount();
    // Both ends of the span are cut to whole bins before the width is taken, as in SetCursorBins.
    // With 1000 bins and a span of 0.25 to 0.75, s is 250 and m is 500, so a cursor at 0.25 gives
    // 125 + 250 = 375.
    const int s = static_cast<int>(static_cast<float>(n) * m_first);
    const float m = static_cast<float>(static_cast<int>(static_cast<float>(n) * m_last) - s);
    first = static_cast<int>(m * m_cursor_frac[0] + static_cast<float>(s));
    second = static_cast<int>(m * m_cursor_frac[1] + static_cast<float>(s));
}

void CkymFFTChart::SetCursorBins(int first, int second)
{
    const int n = BinCount();
    const int s = static_cast<int>(static_cast<float>(n) * m_first);
    const int m = static_cast<int>(static_cast<float>(n) * m_last) - s;
    // An m of zero would divide by zero below, so an empty span also falls back to the default
    // places. With s = 250 and m = 500, bin 625 becomes (625 - 250) / 500 = 0.75.
    if (m_spectrum && first >= 0 && second >= 0 && m > 0)
    {
        m_cursor_frac[0] = static_cast<float>(static_cast<double>(first - s) / m);
        m_cursor_frac[1] = static_cast<float>(static_cast<double>(second - s) / m);
        return;
    }
    m_cursor_frac[0] = 0.25f;
    m_cursor_frac[1] = 0.75f;
}

void CkymFFTChart::NudgeSelection(int bins)
{
    // Only the size of the hit number selects the cursor; 0, meaning none is held, ends the call.
    // The test of m_num_points protects the division below.
    const int k = std::abs(m_hit_cursor);
    if (bins == 0 || (k != 1 && k != 2) || m_num_points <= 0)
        return;
    float& c = m_cursor_frac[k - 1];
    if ((bins >= 1 && c == 1.0f) || (bins < 0 && c == 0.0f))
        return;
    c += static_cast<float>(bins) / static_cast<float>(m_num_points);
    if (k == 1 && m_cursor_frac[0] > m_cursor_frac[1])
        m_hit_cursor = 2;
    else if (k == 2 && m_cursor_frac[1] < m_cursor_frac[0])
        m_hit_cursor = 1;
}

void CkymFFTChart::HandleMouse(wxMouseEvent& event)
{
    // Read before BeginMouse runs, so that panning gets the pointer position from before this
    // event even if BeginMouse updates m_drag_x.
    const int previousX = m_drag_x;
    const CMouseStart start = BeginMouse(event);
    const int x = start.x, previousHit = start.previousHit, t = start.tolerance;
    if (event.LeftIsDown())
    {
        if (event.ControlDown())
            PanWithPointer(x, previousX);
        else
        {
            const int px = std::max(x, 0);
            // These hits do not move anything in this event, since the branches below test
            // previousHit. Where both cursors are within tolerance the second test wins and cursor
            // 2 is taken.
            if (Hits(px, m_cursor_frac[0] * m_width, t))
                m_hit_cursor = 1;
            if (Hits(px, m_cursor_frac[1] * m_width, t))
                m_hit_cursor = 2;
            const float q = static_cast<float>(px / m_width);
            if (previousHit == 1)
            {
                const bool moved = m_cursor_frac[0] != q;
                m_cursor_frac[0] = q;
                m_hit_cursor = 1;
                if (moved)
                    PostChartEvent(wxEVT_CHART_CURSOR_MOVED);
                // Keeps the first fraction the smaller one when the cursors cross. With cursors at
                // 0.3 and 0.5, dragging the first to 0.6 gives 0.5 and 0.6, and the hit becomes 2
                // so that the drag goes on with the same line.
                if (m_cursor_frac[0] > m_cursor_frac[1])
                {
                    std::swap(m_cursor_frac[0], m_cursor_frac[1]);
                    m_hit_cursor = 2;
                }
            }
            else if (previousHit == 2)
            {
                const float before = m_cursor_frac[1];
                m_cursor_frac[1] = std::min(q, 1.0f);
                m_hit_cursor = 2;
                // The mirror case: with cursors at 0.3 and 0.5, dragging the second to 0.2 gives
                // 0.2 and 0.3, and the drag continues as cursor 1.
                if (m_cursor_frac[0] > m_cursor_frac[1])
                {
                    m_cursor_frac[1] = m_cursor_frac[0];
                    m_cursor_frac[0] = q;
                    m_hit_cursor = 1;
                }
                if (m_cursor_frac[1] != before)
                    PostChartEvent(wxEVT_CHART_CURSOR_MOVED);
            }
        }
    }
    // Forgetting the hit on release keeps the next press from dragging a cursor that the pointer
    // is not on.
    if (event.LeftUp())
    {
        m_drag_y = -1;
        m_hit_cursor = 0;
    }
    Refresh();
    event.Skip();
}

// Maps the power range linearly, with the maximum at y = 0 and the minimum at the bottom edge. For
// a range of 0 to 10 and a height of 200, the value 2.5 gives 150. Callers first check that the
// range has height, as it is the divisor; values outside the range land outside the chart.
double CkymFFTChart::PowerY(double v) const
{
    return (1.0 - (v - m_power_min) / (static_cast<double>(m_power_max) - m_power_min)) * m_height;
}

void CkymFFTChart::DrawCursors(wxGraphicsContext& gc)
{
    const int n = BinCount();
    m_num_points = n;
    if (n <= 2)
        return;
    gc.SetPen(SharedPen(m_cursor_colour, SharedSettings().m_cursor_width));
    const int s = static_cast<int>(static_cast<float>(n) * m_first);
    const int e = static_cast<int>(static_cast<float>(n) * m_last);
    const double span = std::min(e, n) - s;
    wxGraphicsPath path = gc.CreatePath();
    const bool ticks = static_cast<double>(m_power_max) - m_power_min > 0.0;
    for (int k = 0; k < 2; ++k)
    {
        const double x = m_cursor_frac[k] * m_width;
        path.MoveToPoint(x, 0);
        path.AddLineToPoint(x, m_height);
        if (ticks)
        {
            // The clamp is needed at the right edge: in a full view of 1000 bins a fraction of 1.0
            // gives 1000, one past the last bin, and is read as 999.
            const int bin = std::clamp(static_cast<int>(span * m_cursor_frac[k] + s), 0, n - 1);
            const double y = PowerY((*m_spectrum)[static_cast<size_t>(bin)]);
            path.MoveToPoint(x - 5, y);
            path.AddLineToPoint(x + 5, y);
        }
    }
    gc.StrokePath(path);
}

void CkymFFTChart::DrawData(wxGraphicsContext& gc)
{
    const int n = BinCount();
    m_num_points = n;
    if (n == 0)
        return;
    const int s = std::clamp(static_cast<int>(static_cast<float>(n) * m_first), 0, n);
    // Limiting both ends to the bin count keeps the loop's indexes inside the vector. The check
    // below is a negated "greater than", so a range limit that is not a number returns too.
    const int e = std::min(static_cast<int>(static_cast<float>(n) * m_last), n);
    // An empty span or a range without height has nothing to show.
    if (e <= s || !(static_cast<double>(m_power_max) - m_power_min > 0.0))
        return;
    gc.SetPen(SharedPen(m_trace_colour, SharedSettings().m_graph_line_width));
    const double step = m_width / (e - s);
    const std::vector<double>& v = *m_spectrum;
    wxGraphicsPath path = gc.CreatePath();
    double x = 0.0;
    path.MoveToPoint(x, PowerY(v[static_cast<size_t>(s)]));
    // Each bin adds a level piece at the previous value and then a vertical one to its own. With a
    // step of 100 the path runs (0, v0), (100, v0), (100, v1), (200, v1), and so on.
    for (int j = s + 1; j < e; ++j)
    {
        x += step;
        path.AddLineToPoint(x, PowerY(v[static_cast<size_t>(j - 1)]));
        path.AddLineToPoint(x, PowerY(v[static_cast<size_t>(j)]));
    }
    gc.StrokePath(path);
}
