// Mouse handling of the charts: cursor drags, polygon edges, the drag measure,
// the shared cursor pair, panning and range shifts, double clicks.
#include "charts/KymBaseChart.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/ChartEvents.h"

#include <algorithm>
#include <cmath>

// Both ends are exclusive: with the line at 200 and a tolerance of 3, positions 198 to 202 hit and
// 197 and 203 miss.
bool CkymBaseChart::Hits(double c, double l, int t)
{
    return l - t < c && c < l + t;
}

// The pointer must already have been on line k at the previous event before the line moves. The
// press itself therefore just marks the line in m_hit_cursor, and the next event with the button
// down starts dragging it. Returns true if the line moved.
bool CkymBaseChart::TrackCursorLine(int k, int c, double size, int t, int previousHit)
{
    if (Hits(c, m_cursor_frac[k - 1] * size, t))
        m_hit_cursor = k;
    if (previousHit != k)
        return false;
    // A pointer beyond the left or top edge counts as 0. The line is then marked as hit without a
    // test, so a fast drag that outruns the tolerance keeps its hold.
    m_cursor_frac[k - 1] = static_cast<float>(std::max(c, 0) / size);
    m_hit_cursor = k;
    PostChartEvent(wxEVT_CHART_CURSOR_MOVED);
    Refresh();
    return true;
}

// Turns pointer travel into samples: from x 100 to 120 on a chart 1000 wide showing 5000 points
// gives 20 * 5000 / 1000 = 100. A negative previousX means that the drag has just begun, so this
// event merely records where it started.
void CkymBaseChart::PanWithPointer(int x, int previousX)
{
    SetCursor(wxCursor(wxCURSOR_HAND));
    m_drag_x = x;
    if (previousX < 0 || m_width <= 0)
        return;
    const double samples = (x - previousX) * m_num_points / m_width;
    // Without a channel only the shared display shift moves; no trace is told.
    if (m_channel)
        m_channel->AddPendingScroll(samples);
    else
        DisplayState().AddPendingScroll(samples);
}

void CkymBaseChart::OnMouse(wxMouseEvent& event)
{
    ForgetReplacedChannels();
    HandleMouse(event);
}

void CkymBaseChart::HandleMouse(wxMouseEvent& event)
{
    const auto [x, y, previousHit, previousY, t, count] = BeginMouse(event);

    if (event.LeftIsDown() && m_cursors_movable)
    {
        switch (m_cursor_mode)
        {
        case 1:
        case 5:
        case 6:
        case 2:
        {
            const bool vertical = m_cursor_mode != 2;
            const double size = vertical ? m_width : m_height;
            const int c = vertical ? x : y;
            // Lines are numbered from 1 while the arrays start at 0. When several lines lie within
            // reach of the pointer, the highest number ends up in m_hit_cursor.
            for (int i = 1; i <= count; ++i)
                TrackCursorLine(i, c, size, t, previousHit);
            // Vertical lines are given as a sample position, 0 to m_num_points - 1. Horizontal
            // lines run from 1 at the top to -1 at the bottom, so a fraction of 0.25 becomes 0.5.
            for (int i = 0; i < count; ++i)
                m_cursor_pos[i] = vertical ? static_cast<float>((m_num_points - 1) * m_cursor_frac[i])
                                           : 1.0f - 2.0f * m_cursor_frac[i];
            break;
        }
        case 3:
            if (previousY >= 0)
                m_cursor_pos[0] = static_cast<float>(static_cast<int>(x * m_num_points) / m_width);
            DragMeasure(y, previousY);
            break;
        case 4:
            DragPolygon(event, x, y, previousHit, t);
            break;
        default:
            break;
        }
    }
    FinishMouse(event);
}

// Takes a copy of the drag state and then clears it. A drag lives on only if the handler for this
// event sets the members again, so the copy has to come before the resets. The count is clamped
// because it bounds the indexes into the cursor arrays.
CkymBaseChart::CMouseStart CkymBaseChart::BeginMouse(const wxMouseEvent& event)
{
    CMouseStart start{event.GetX(), event.GetY(), m_hit_cursor, m_drag_y, GetHitTolerance(),
                      std::clamp(m_cursor_count, 0, MAX_CURSORS)};
    m_hit_cursor = -1;
    m_drag_y = -1;
    m_drag_x = -1;
    SetCursor(wxNullCursor);
    return start;
}

void CkymBaseChart::FinishMouse(wxMouseEvent& event)
{
    if (event.LeftUp())
    {
        m_drag_y = -1;
        EndBarDrag(event.GetX(), event.GetY());
    }
    else if (!event.LeftIsDown() && m_cursor_mode == 4 && m_bar_editable)
        ShowBarGripCursor(event.GetX(), event.GetY(), GetHitTolerance());
    if (event.LeftDClick())
    {
        // The position is passed on as fractions of the chart, with y counted from the bottom: a
        // click at y 50 in a height of 200 gives 0.75.
        m_dclick_x = static_cast<float>(event.GetX() / m_width);
        m_dclick_y = static_cast<float>(1.0 - event.GetY() / m_height);
        PostChartEvent(wxEVT_CHART_DOUBLE_CLICK);
    }
    event.Skip();
}

// Reports the step since the previous event, not the whole drag, as a fraction of the height.
// Upward is positive: from y 120 to 100 in a height of 200 gives 0.1. A step without vertical
// movement posts nothing.
void CkymBaseChart::DragMeasure(int y, int previousY)
{
    m_drag_y = y;
    if (previousY < 0)
        return;
    m_drag_fraction = static_cast<float>((previousY - y) / m_height);
    if (m_drag_fraction != 0.0f)
        PostChartEvent(wxEVT_CHART_VERTICAL_DRAG);
}

// Edges are numbered from 1, as the cursor lines are. With four points, edge 2 joins points 0 and
// 1, and edge 4 joins points 2 and 3. Fewer than two points have no edge.
void CkymBaseChart::DragPolygonEdge(int x, int y, int previousHit, int t)
{
    const size_t n = m_polygon.size();
    for (size_t k = 1; k <= n && n >= 2; ++k)
    {
        // Edge 1 closes the polygon: from the last point to point 0.
        ChartPoint& a = m_polygon[k == 1 ? n - 1 : k - 2];
        ChartPoint& b = m_polygon[k == 1 ? 0 : k - 1];
        const double ax = a.x * m_width, bx = b.x * m_width;
        const double ay = (1 - a.y) * m_height, by = (1 - b.y) * m_height;
        // Exact comparison works for dragged edges because both ends are assigned the same value
        // below. A slanting edge is neither vertical nor horizontal and cannot be picked up.
        const bool isVertical = a.x == b.x;
        const bool isHorizontal = a.y == b.y;
        if (isVertical && Hits(x, ax, t) && y >= std::min(ay, by) && y <= std::max(ay, by))
            m_hit_cursor = static_cast<int>(k);
        else if (isHorizontal && Hits(y, ay, t) && x >= std::min(ax, bx) && x <= std::max(ax, bx))
            m_hit_cursor = static_cast<int>(k);
        if (previousHit == static_cast<int>(k))
        {
            // Both ends move together along one axis, so the edge keeps its direction, and
            // neighbours at right angles to it just grow or shrink.
            if (!isHorizontal)
                a.x = b.x = std::max(x, 0) / m_width;
            else
                a.y = b.y = 1.0 - y / m_height;
            m_hit_cursor = static_cast<int>(k);
            PostChartEvent(wxEVT_CHART_CURSOR_MOVED);
            Refresh();
        }
    }
}

// Moves the line last hit, if there is one, and keeps it within the samples: with 1001 points, a
// nudge of 5 from 998 stops at 1000, fraction 1.
void CkymBaseChart::NudgeSelection(int points)
{
    if (!m_channel || points == 0)
        return;
    CDisplayState& state = DisplayState();
    m_num_points = state.m_num_data_points;
    const int i = m_hit_cursor;
    if (i < 1 || i > m_cursor_count || i > MAX_CURSORS || m_num_points < 1)
        return;
    const float last = static_cast<float>(m_num_points - 1);
    m_cursor_pos[i - 1] = std::clamp(m_cursor_pos[i - 1] + static_cast<float>(points), 0.0f, last);
    m_cursor_frac[i - 1] = last > 0 ? m_cursor_pos[i - 1] / last : 0.0f;
    bool changed = false;
    state.SetCursorPosition(i, static_cast<int32_t>(m_cursor_pos[i - 1]), s_online, &changed);
}

// With one point or none, last is not positive and the fractions become 0 instead of being divided
// by it.
void CkymBaseChart::FollowSharedCursors(int n)
{
    const CDisplayState& state = DisplayState();
    const double last = n - 1;
    m_cursor_pos[0] = static_cast<float>(state.m_cursor1);
    m_cursor_pos[1] = static_cast<float>(state.m_cursor2);
    m_cursor_frac[0] = last > 0 ? static_cast<float>(state.m_cursor1 / last) : 0.0f;
    m_cursor_frac[1] = last > 0 ? static_cast<float>(state.m_cursor2 / last) : 0.0f;
}

void CkymBaseChart::HandleSharedCursorMouse(wxMouseEvent& event, bool rangeShift, bool markDrag,
                                            bool testSecondAlways)
{
    if (!m_channel)
    {
        event.Skip();
        return;
    }
    CDisplayState& state = DisplayState();
    const int x = event.GetX();
    const int y = event.GetY();
    const int previousHit = m_hit_cursor;
    const int previousY = m_drag_y;
    const int previousX = m_drag_x;
    m_drag_y = -1;
    m_drag_x = -1;
    // With rangeShift the picked line stays picked between events, until the button is released or
    // the pointer leaves. Otherwise each event has to find it again.
    if (!rangeShift)
        m_hit_cursor = -1;
    SetCursor(wxNullCursor);

    if (event.LeftIsDown())
    {
        if (event.ControlDown())
            PanWithPointer(x, previousX);
        else
        {
            const int t = GetHitTolerance();
            int hit = -1;
            if (Hits(x, m_cursor_frac[0] * m_width, t))
                hit = 1;
            const bool testSecond = testSecondAlways || state.m_cursor_mode == 2;
            // Tested after the first cursor, so the second wins where the two lie together and can
            // be pulled away.
            if (testSecond && Hits(x, m_cursor_frac[1] * m_width, t))
                hit = 2;
            if (hit > 0)
                m_hit_cursor = hit;
            if (previousHit == 1 || previousHit == 2)
            {
                const int32_t point = static_cast<int32_t>(m_num_points * std::max(x, 0) / m_width);
                bool changed = false;
                // The drag goes on with the number the shared state returns, which need not be the
                // one passed in.
                m_hit_cursor = state.SetCursorPosition(previousHit, point, s_online, &changed);
                if (markDrag && changed)
                {
                    state.m_active_cursor = m_hit_cursor;
                    state.m_cursor_dragging = true;
                }
                if (changed)
                    PostChartEvent(wxEVT_CHART_CURSOR_MOVED);
            }
            else if (rangeShift)
            {
                SetCursor(wxCursor(wxCURSOR_HAND));
                m_drag_y = y;
                if (previousY >= 0 && m_height > 0)
                {
                    // Half the channel's range corresponds to a drag over the full height: with a
                    // range of -10 to 10, moving down 50 of 200 pixels gives a shift of 2.5.
                    const float half = static_cast<float>((m_channel->GetYMax() - m_channel->GetYMin()) * 0.5);
                    const float shift = static_cast<float>(half * (y - previousY) / m_height);
                    if (shift != 0.0f)
                    {
                        m_channel->ShiftScale(shift);
                        PostChartEvent(wxEVT_CHART_VERTICAL_DRAG);
                    }
                }
            }
        }
    }
    const bool leaving = rangeShift && event.Leaving();
    if (event.LeftUp() || leaving)
    {
        m_drag_y = -1;
        // Neither 0 nor -1 is a line number, so the next press has to pick a cursor anew.
        m_hit_cursor = 0;
        if (markDrag)
            state.m_cursor_dragging = false;
    }
    event.Skip();
}
