// The chart's editable rectangle: gripped at a press, moved while the left button
// is held, reported when the button is released after a move. The toolkit keeps
// sending the pointer's moves and its release to the chart that was pressed, also
// beyond its edges, so a drag let go outside the chart ends as any other.
#include "charts/KymBaseChart.h"

#include "charts/ChartEvents.h"

#include <wx/cursor.h>

int CkymBaseChart::SetBarData(const ChartPointList& corners, const wxColour& colour)
{
    m_cursor_mode = 4;
    m_polygon = corners;
    m_cursor_colour = colour;
    m_cursors_movable = true;
    m_bar_editable = true;
    m_bar_grip = {};
    m_bar_moved = false;
    Refresh();
    return 0;
}

void CkymBaseChart::DragPolygon(const wxMouseEvent& event, int x, int y, int previousHit, int t)
{
    if (m_bar_editable)
        DragBar(event, x, y, t);
    else
        DragPolygonEdge(x, y, previousHit, t);
}

void CkymBaseChart::DragBar(const wxMouseEvent& event, int x, int y, int t)
{
    if (!(m_width > 0.0) || !(m_height > 0.0))
        return;
    const ChartPoint at{x / m_width, 1.0 - y / m_height};
    if (event.LeftDown())
    {
        // Only a press grips: a drag that starts beside the rectangle and crosses it
        // moves nothing.
        m_bar_grip = GripChartRectangle(m_polygon, x, y, m_width, m_height, t);
        m_bar_last = at;
        m_bar_moved = false;
        m_hit_cursor = m_bar_grip.Holds() ? m_bar_grip.SingleEdge() : -1;
        ShowBarGripCursor(x, y, t);
        return;
    }
    if (!m_bar_grip.Holds())
        return;
    m_hit_cursor = m_bar_grip.SingleEdge();
    ShowBarGripCursor(x, y, t);
    MoveBarTo(x, y);
}

void CkymBaseChart::MoveBarTo(int x, int y)
{
    if (!m_bar_grip.Holds() || m_cursor_mode != 4 || !m_bar_editable || !(m_width > 0.0) || !(m_height > 0.0))
        return;
    const ChartPoint at{x / m_width, 1.0 - y / m_height};
    const bool moved = DragChartRectangle(m_polygon, m_bar_grip, at.x, at.y, at.x - m_bar_last.x, at.y - m_bar_last.y);
    m_bar_last = at;
    if (!moved)
        return;
    m_bar_moved = true;
    m_selected_point = m_bar_grip.SingleEdge();
    m_moved_edges = m_bar_grip.MovedEdges();
    PostChartEvent(wxEVT_CHART_CURSOR_MOVED);
    Refresh();
}

void CkymBaseChart::EndBarDrag(int x, int y)
{
    // The toolkit may merge the last motions into the release: the rectangle goes
    // where the button was let go.
    MoveBarTo(x, y);
    const bool moved = m_bar_moved && m_bar_grip.Holds() && m_cursor_mode == 4 && m_bar_editable;
    m_bar_grip = {};
    m_bar_moved = false;
    if (moved)
        PostChartEvent(wxEVT_CHART_GRAPH_EDITED);
}

void CkymBaseChart::ShowBarGripCursor(int x, int y, int t)
{
    const ChartRectangleGrip grip =
        m_bar_grip.Holds() ? m_bar_grip : GripChartRectangle(m_polygon, x, y, m_width, m_height, t);
    if (!grip.Holds())
        return;
    wxStockCursor shape = wxCURSOR_SIZING;
    if (grip.body)
        shape = wxCURSOR_HAND;
    else if (const int k = grip.SingleEdge(); k > 0)
        shape = IsVerticalRectangleEdge(m_polygon, k) ? wxCURSOR_SIZEWE : wxCURSOR_SIZENS;
    SetCursor(wxCursor(shape));
}
