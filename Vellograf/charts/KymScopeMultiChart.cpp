/*
 * Draws three layers of polylines from one display buffer: the current sweep, the earlier ones,
 * then the average, so later layers cover earlier ones. All of them share the x step taken from
 * the current sweep's point count, which lines up equal sample positions across sweeps. Mouse and
 * cursor work is passed on to the shared cursor code.
 */
#include "charts/KymScopeMultiChart.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"

#include <algorithm>

CKymScopeMultiChart::CKymScopeMultiChart(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                         long style)
    : CkymBaseChart(parent, id, pos, size, style)
{
}

void CKymScopeMultiChart::HandleMouse(wxMouseEvent& event)
{
    HandleSharedCursorMouse(event, false, false, true);
}

void CKymScopeMultiChart::DrawCursors(wxGraphicsContext& gc)
{
    DrawSharedCursorTicks(gc);
}

void CKymScopeMultiChart::DrawData(wxGraphicsContext& gc)
{
    if (!m_channel)
        return;
    CDisplayState& state = DisplayState();
    const int n = state.m_num_data_points;
    m_num_points = n;
    if (n <= 0)
        return;
    // The n points span the full width with n - 1 gaps: 101 points on 500 pixels lie 5 apart. A
    // single point has no gap, hence the guard against dividing by zero.
    const double step = n > 1 ? m_width / (n - 1) : 0.0;
    const CDisplaySettings* doc = state.m_display_settings;
    const int width = doc ? doc->m_graph_line_width : SharedSettings().m_graph_line_width;
    auto y = [&](int i) { return Y(m_channel->GetNormalizedValue(i)); };

    // The current sweep.
    wxGraphicsPath current = gc.CreatePath();
    current.MoveToPoint(0, y(0));
    int i = 0;
    for (i = 1; i < n; ++i)
        current.AddLineToPoint(i * step, y(i));
    // The loop leaves i one past the sweep; stepping back lets the ++i before each earlier sweep
    // land on its first sample.
    i = n - 1;
    gc.SetPen(SharedPen(m_trace_colour, width));
    gc.StrokePath(current);

    // The earlier sweeps follow the current one in the display buffer; each is drawn
    // from the left edge. The sweep layout is read under the display state's lock.
    const auto ranges = state.GetSweepRanges();
    wxGraphicsPath earlier = gc.CreatePath();
    for (size_t j = 1; j < ranges.size(); ++j)
    {
        // With n = 100 and range starts 0, 100 and 200, two sweeps of 100 points are drawn, from
        // indices 100 and 200.
        const int length = ranges[j].first - ranges[j - 1].first;
        if (length <= 0)
            continue;
        ++i;
        earlier.MoveToPoint(0, y(i));
        for (int k = 1; k < length; ++k)
        {
            ++i;
            earlier.AddLineToPoint(k * step, y(i));
        }
    }
    gc.SetPen(SharedPen(wxColour(175, 175, 175), width));
    gc.StrokePath(earlier);

    const int m = static_cast<int>(m_channel->GetAverageBuffer().size());
    if (s_show_average && m > 0)
    {
        wxGraphicsPath average = gc.CreatePath();
        average.MoveToPoint(0, Y(m_channel->GetAveragedNormalizedValue(0)));
        for (int j = 1; j < m; ++j)
            average.AddLineToPoint(j * step, Y(m_channel->GetAveragedNormalizedValue(j)));
        gc.SetPen(SharedPen(wxColour(255, 0, 0), 2 * width));
        gc.StrokePath(average);
    }
}
