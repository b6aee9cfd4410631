/*
 * Draws prepared point lists, given as fractions of the plot, and lets the user drag cursors over
 * them. SetData stores pointers to the lists with one colour and one style per series, and
 * DrawData later draws from that stored state. Cursors live in parallel arrays that share one
 * index: SetCursorValues fills them, HandleMouse moves them and GetCursorPositions reads the
 * fractions back. SetData zeroes m_num_points, which SetCursorValues reuses for the cursor scale,
 * so cursors are set after the data.
 */
#include "charts/XYDataChart.h"

#include "charts/ChartEvents.h"

#include <algorithm>

CXYDataChart::CXYDataChart(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CkymBaseChart(parent, id, pos, size, style)
{
    // Dots of prepared plots are small and bold.
    m_dot_radius = 1.0;
    m_dot_pen_width = 2;
}

void CXYDataChart::SetData(const std::vector<const ChartPointList*>& series, std::vector<wxColour> colours,
                           std::vector<int> styles)
{
    RefreshSharedSettings();
    m_data = nullptr;
    m_num_points = 0;
    m_num_rows = 0;
    m_channel = nullptr;
    m_xy_series = series;
    m_scroll_series.clear();
    m_series_colours = std::move(colours);
    m_series_styles = std::move(styles);
    // With three series and no colours, the first gets the trace colour here and the other two the
    // row colour below.
    if (m_series_colours.empty())
        m_series_colours.push_back(m_trace_colour);
    m_graph_style = 6;
    const size_t n = m_xy_series.size();
    if (m_series_colours.size() < n)
        m_series_colours.resize(n, m_row_colour);
    if (m_series_styles.empty())
        m_series_styles = {0, 1};
    // With three series, no styles and a line width of 1, the codes become 0, 1 and 3: dots,
    // segments and a polyline of pen width 1.
    if (m_series_styles.size() < n)
        m_series_styles.resize(n, SharedSettings().m_graph_line_width + 2);
    m_changed |= CHANGED_DATA | CHANGED_BACKGROUND;
    Refresh();
}

int CXYDataChart::SetCursorValues(int mode, const std::vector<float>& positions, int scale,
                                  const std::vector<wxString>& labels, bool movable,
                                  const std::vector<float>& labelHeights, const wxColour& colour)
{
    m_cursors_movable = movable;
    m_cursor_mode = mode;
    m_cursor_colour = colour;
    m_cursor_count = std::min(static_cast<int>(positions.size()), MAX_CURSORS);
    // Holds the cursor scale here, not a sample count; at least 1, so the division below is
    // defined.
    m_num_points = scale > 0 ? scale : 1;
    m_cursor_entries.resize(static_cast<size_t>(m_cursor_count));
    for (int i = 0; i < m_cursor_count; ++i)
    {
        const size_t k = static_cast<size_t>(i);
        ChartCursorEntry& entry = m_cursor_entries[k];
        entry.m_label_height = k < labelHeights.size() ? labelHeights[k] : 0.0f;
        // Position 50 on a scale of 200 becomes 0.25 of the plot.
        const float fraction = positions[k] / static_cast<float>(m_num_points);
        m_cursor_pos[i] = fraction;
        m_cursor_frac[i] = fraction;
        entry.m_fraction = fraction;
        if (k < labels.size())
            entry.m_label = labels[k];
        entry.m_movable = movable;
    }
    return m_cursor_count;
}

int CXYDataChart::GetCursorPositions(std::vector<float>& out)
{
    out.clear();
    const int count = std::clamp(m_cursor_count, 0, MAX_CURSORS);
    for (int i = 0; i < count; ++i)
        out.push_back(m_cursor_frac[i]);
    return 0;
}

void CXYDataChart::DrawData(wxGraphicsContext& gc)
{
    if (!m_xy_series.empty())
        DrawXYSeries(gc);
}

void CXYDataChart::HandleMouse(wxMouseEvent& event)
{
    const auto [x, y, previousHit, previousY, t, count] = BeginMouse(event);

    if (event.LeftIsDown() && m_cursors_movable && m_width > 0 && m_height > 0)
    {
        switch (m_cursor_mode)
        {
        case 1:
            for (int k = 1; k <= count; ++k)
            {
                // Only cursors whose entry allows it are hit or moved.
                const size_t e = static_cast<size_t>(k - 1);
                if (e >= m_cursor_entries.size() || !m_cursor_entries[e].m_movable)
                    continue;
                // Turns the dragged fraction back into the caller's scale: 0.25 on a scale of 200
                // is stored as 50.
                if (TrackCursorLine(k, x, m_width, t, previousHit))
                    m_cursor_entries[e].m_position = static_cast<float>(m_num_points) * m_cursor_frac[k - 1];
                m_cursor_pos[k - 1] = m_cursor_frac[k - 1];
            }
            break;
        // These cursors move along the height, so y is tracked; the per-entry movable flag is
        // consulted in mode 1 only.
        case 2:
            for (int k = 1; k <= count; ++k)
            {
                TrackCursorLine(k, y, m_height, t, previousHit);
                m_cursor_pos[k - 1] = m_cursor_frac[k - 1];
            }
            break;
        case 3:
            DragMeasure(y, previousY);   // cursor 1 stays where it is
            break;
        case 4:
            DragPolygon(event, x, y, previousHit, t);
            break;
        default:
            break;
        }
    }
    // Reached on every path, so BeginMouse is paired with FinishMouse even when no cursor is
    // dragged.
    FinishMouse(event);
}
