// Drawing steps of the base chart: background and grid, data, marks, cursors.
#include "charts/KymBaseChart.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/ChartAxis.h"
#include "channels/Mark.h"

#include <wx/pen.h>
#include <wx/brush.h>

#include <algorithm>
#include <cmath>

// Widths below 1 are raised to 1, so a caller may pass a computed width of 0 and still get a
// visible line. The pen belongs to the toolkit's list; the caller gets a copy by value and frees
// nothing.
wxPen CkymBaseChart::SharedPen(const wxColour& colour, int width)
{
    return *wxThePenList->FindOrCreatePen(colour, std::max(width, 1), wxPENSTYLE_SOLID);
}

wxBrush CkymBaseChart::SharedBrush(const wxColour& colour)
{
    return *wxTheBrushList->FindOrCreateBrush(colour, wxBRUSHSTYLE_SOLID);
}

wxColour CkymBaseChart::LightGridColour(const wxColour& grid)
{
    // Scales the distance to 255 by 0.4: 0 becomes 153, 100 becomes 193, 255 stays 255. The alpha
    // of the grid colour is not carried over, so the light colour is opaque.
    auto lighten = [](unsigned char c) { return static_cast<unsigned char>(255 + 0.4 * (c - 255)); };
    return wxColour(lighten(grid.Red()), lighten(grid.Green()), lighten(grid.Blue()));
}

// The order is the stacking order: a later step paints over an earlier one, so the background must
// come first and the cursors end up on top.
void CkymBaseChart::DrawGraph(wxGraphicsContext& gc)
{
    // Set before the steps run because a graphics context needs a font before it can draw or
    // measure text, and the title, mark texts and cursor labels rely on this one.
    gc.SetFont(GetFont(), *wxBLACK);
    DrawBackground(gc);
    DrawData(gc);
    DrawMarks(gc);
    DrawCursors(gc);
}

// Appends to the path without stroking it; the caller picks the pen. Ticks are fractions of the
// chart: in a chart 200 wide and 100 high, 0.25 gives a vertical line at x = 50 or a horizontal
// one at y = 75, because Y() counts from the bottom.
void CkymBaseChart::AddTickLines(wxGraphicsPath& path, const std::vector<double>& ticks, bool vertical) const
{
    for (double t : ticks)
    {
        if (vertical)
        {
            path.MoveToPoint(t * m_width, 0);
            path.AddLineToPoint(t * m_width, m_height);
        }
        else
        {
            path.MoveToPoint(0, Y(t));
            path.AddLineToPoint(m_width, Y(t));
        }
    }
}

// The grid for a chart without axis panels. A division count of 0 or less leaves that direction
// without lines, which also keeps the divisions below from dividing by zero.
void CkymBaseChart::DrawDefaultGrid(wxGraphicsContext& gc, const wxPen& gridPen)
{
    const CDisplaySettings& settings = SharedSettings();
    const int nx = settings.m_grid_x_divisions;
    const int ny = settings.m_grid_y_divisions;
    wxGraphicsPath path = gc.CreatePath();
    if (ny > 0)
    {
        const float stepY = static_cast<float>(m_height / ny);
        // Starts at 1 and includes ny, so no line stands at the top edge and the last one falls on
        // the bottom edge: a height of 400 with 4 divisions gives 100, 200, 300 and 400.
        for (int k = 1; k <= ny; ++k)
        {
            path.MoveToPoint(0, k * stepY);
            path.AddLineToPoint(m_width, k * stepY);
        }
    }
    if (nx > 0)
    {
        const float stepX = static_cast<float>(m_width / nx);
        for (int k = 1; k <= nx; ++k)
        {
            path.MoveToPoint(k * stepX, 0);
            path.AddLineToPoint(k * stepX, m_height);
        }
    }
    gc.SetPen(gridPen);
    gc.StrokePath(path);
}

// Has to agree with the fill in DrawBackground: a translucent background colour lets the old
// pixels show through, so the answer is then false and the picture must be cleared first. A
// subclass that changes the fill must keep the two in step.
bool CkymBaseChart::PaintsWholeBackground() const
{
    return SharedSettings().m_graph_background.Alpha() == wxALPHA_OPAQUE;
}

// The panels are consulted in a fixed order: a shown Y axis wins over a shown multi Y axis. The
// default grid needs all three pointers null, so a chart whose one panel is a hidden Y axis gets a
// plain background with no lines.
void CkymBaseChart::DrawBackground(wxGraphicsContext& gc)
{
    const CDisplaySettings& settings = SharedSettings();
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(SharedBrush(settings.m_graph_background));
    gc.DrawRectangle(0, 0, m_width, m_height);
    const wxPen gridPen = SharedPen(settings.m_grid_colour, 1);
    const wxPen lightPen = SharedPen(LightGridColour(settings.m_grid_colour), 1);
    // The X axis panel places the vertical lines whether shown or not.
    if (m_x_axis)
    {
        // Minor lines are stroked before the major ones, so where both fall on the same place the
        // darker grid colour stays visible.
        wxGraphicsPath minor = gc.CreatePath();
        AddTickLines(minor, m_x_axis->GetMinorTicks(), true);
        gc.SetPen(lightPen);
        gc.StrokePath(minor);
        wxGraphicsPath major = gc.CreatePath();
        AddTickLines(major, m_x_axis->GetMajorTicks(), true);
        gc.SetPen(gridPen);
        gc.StrokePath(major);
    }
    if (m_y_axis && m_y_axis->IsAxisShown())
    {
        wxGraphicsPath minor = gc.CreatePath();
        AddTickLines(minor, m_y_axis->GetMinorTicks(), false);
        gc.SetPen(lightPen);
        gc.StrokePath(minor);
        wxGraphicsPath major = gc.CreatePath();
        AddTickLines(major, m_y_axis->GetMajorTicks(), false);
        gc.SetPen(gridPen);
        gc.StrokePath(major);
    }
    else if (m_multi_y_axis && m_multi_y_axis->IsAxisShown())
    {
        wxGraphicsPath major = gc.CreatePath();
        AddTickLines(major, m_multi_y_axis->GetMajorTicks(), false);
        gc.SetPen(gridPen);
        gc.StrokePath(major);
    }
    if (!m_x_axis && !m_y_axis && !m_multi_y_axis)
        DrawDefaultGrid(gc, gridPen);
}

// Draws one source, the first that applies: a valid channel hides sample data, XY series and
// scrolling series even when they are set. The test for more than one point protects
// DrawSampleData, which divides by the point count less one; a single sample falls through to the
// series.
void CkymBaseChart::DrawData(wxGraphicsContext& gc)
{
    if (HasValidChannel())
        DrawChannelData(gc);
    else if (m_data && m_num_points > 1)
        DrawSampleData(gc);
    else if (!m_xy_series.empty())
        DrawXYSeries(gc);
    else if (!m_scroll_series.empty())
        DrawScrollSeries(gc);
}

// Draws the second channel on the first one's scale, so the two traces can be compared directly.
// m_channel is used without a test here; the caller must have a bound one.
void CkymBaseChart::DrawOverlayStored(wxGraphicsContext& gc, int n)
{
    if (!m_channel2 || n < 2)
        return;
    const double top = m_channel->GetYMax();
    const double bottom = m_channel->GetYMin();
    const double span = top - bottom;
    // A flat range would divide by zero, and an infinite or NaN limit would put unusable
    // coordinates into the path.
    if (span == 0.0 || !std::isfinite(span))
        return;
    // The document's own line width is preferred; the charts' shared copy serves when the display
    // state has no settings.
    const CDisplaySettings* doc = DisplayState().m_display_settings;
    const int width = doc ? doc->m_graph_line_width : SharedSettings().m_graph_line_width;
    wxGraphicsPath path = gc.CreatePath();
    const double step = m_width / (n - 1);
    for (int i = 0; i < n; ++i)
    {
        // With a range of -100 to 100 and a height of 200, a value of 50 gives 200 - 200 * 150 /
        // 200 = 50 pixels from the top. Values outside the range are not clamped and land beyond
        // the chart's edge.
        const double y = m_height - m_height * (m_channel2->GetValueAt(i) - bottom) / span;
        if (i == 0)
            path.MoveToPoint(0, y);
        else
            path.AddLineToPoint(i * step, y);
    }
    gc.SetPen(SharedPen(m_channel2->GetColour(), width));
    gc.StrokePath(path);
}

void CkymBaseChart::DrawChannelData(wxGraphicsContext& gc)
{
    // The display state decides the number of points, and m_num_points follows it even when it is
    // 0. With no points the method returns before the title too.
    const int n = DisplayState().m_num_data_points;
    m_num_points = n;
    if (n <= 0)
        return;
    // Live traces are the subclasses' work; the base draws the stored display.
    if (!s_online)
    {
        wxGraphicsPath path = gc.CreatePath();
        path.MoveToPoint(0, static_cast<float>(Y(m_channel->GetNormalizedValue(0))));
        // Point 0 sits on the left edge and point n - 1 on the right, hence n - 1 intervals. A
        // single point has no interval, so the division is avoided.
        const double step = n > 1 ? m_width / (n - 1) : 0.0;
        for (int i = 1; i < n; ++i)
            path.AddLineToPoint(i * step, static_cast<float>(Y(m_channel->GetNormalizedValue(i))));
        gc.SetPen(SharedPen(m_trace_colour, SharedSettings().m_graph_line_width));
        gc.StrokePath(path);
        // After the channel's own trace, so the overlay lies on top where they cross.
        DrawOverlayStored(gc, n);
    }
    if (!s_value_grid)
        gc.DrawText(m_channel->GetTitle(), 0, 0);
}

void CkymBaseChart::DrawSampleData(wxGraphicsContext& gc)
{
    // Needs at least two points, which DrawData checks. Styles other than 0 and 1 draw nothing
    // here.
    const int n = m_num_points;
    const double step = m_width / (n - 1);
    const CDisplaySettings& settings = SharedSettings();
    if (m_graph_style == 0)
    {
        auto addRow = [&](wxGraphicsPath& path, const float* row) {
            path.MoveToPoint(0, Y(row[0]));
            for (int j = 1; j < n; ++j)
                path.AddLineToPoint(j * step, Y(row[j]));
        };
        // The marks first: where they stand closer than a few pixels (a long stretch of
        // beats) the traces still show over them.
        if (m_point_flags)
        {
            // m_point_flags is read at n places, one per sample column; a value above 0 gives a
            // full-height line there.
            wxGraphicsPath flags = gc.CreatePath();
            for (int j = 0; j < n; ++j)
            {
                if (m_point_flags[j] > 0)
                {
                    flags.MoveToPoint(j * step, 0);
                    flags.AddLineToPoint(j * step, m_height);
                }
            }
            gc.SetPen(SharedPen(settings.m_mark_cursor_colour, settings.m_mark_line_width));
            gc.StrokePath(flags);
        }
        wxGraphicsPath first = gc.CreatePath();
        addRow(first, m_data);
        gc.SetPen(SharedPen(m_trace_colour, settings.m_graph_line_width));
        gc.StrokePath(first);
        if (m_num_rows > 1)
        {
            wxGraphicsPath rows = gc.CreatePath();
            // The rows lie one after another in m_data, so row r starts at r * n: with 500 points,
            // row 2 starts at sample 1000. The caller's array must hold rows times points values.
            // The product is formed in size_t so that a large array does not overflow an int.
            for (int r = 1; r < m_num_rows; ++r)
                addRow(rows, m_data + static_cast<size_t>(r) * static_cast<size_t>(n));
            gc.SetPen(SharedPen(m_row_colour, settings.m_graph_line_width));
            gc.StrokePath(rows);
        }
    }
    else if (m_graph_style == 1)
    {
        // The outline starts and ends on the bottom edge so that the fill covers everything under
        // the trace. This style uses the first row alone; further rows and point flags are not
        // drawn.
        wxGraphicsPath area = gc.CreatePath();
        area.MoveToPoint(0, m_height);
        area.AddLineToPoint(0, Y(m_data[0]));
        for (int j = 1; j < n; ++j)
            area.AddLineToPoint(j * step, Y(m_data[j]));
        area.AddLineToPoint((n - 1) * step, m_height);
        area.CloseSubpath();
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.SetBrush(SharedBrush(m_trace_colour));
        gc.FillPath(area, wxODDEVEN_RULE);
    }
}

namespace
{
// Colour of the waterfall style: -1 blue, 0 green, +1 red.
wxColour WaterfallColour(double value)
{
    // Maps the value to a hue in degrees: -1 gives 240, 0 gives 120, 1 gives 0, and values beyond
    // are held at the ends. For 0.5 the hue is 60, so k = 1 and f = 0, which yields yellow. The
    // clamp keeps k within 0 to 4, the cases below.
    const double hue = std::clamp(240.0 - (value + 1.0) * 120.0, 0.0, 240.0);
    const double h = hue / 60.0;
    const int k = static_cast<int>(std::floor(h));
    const double f = h - k;
    double r = 1, g = 0, b = 1 - f;
    switch (k)
    {
    case 0: r = 1; g = f; b = 0; break;
    case 1: r = 1 - f; g = 1; b = 0; break;
    case 2: r = 0; g = 1; b = f; break;
    case 3: r = 0; g = 1 - f; b = 1; break;
    case 4: r = f; g = 0; b = 1; break;
    default: break;
    }
    return wxColour(static_cast<unsigned char>(r * 255), static_cast<unsigned char>(g * 255),
                    static_cast<unsigned char>(b * 255));
}
}   // namespace

void CkymBaseChart::DrawXYSeries(wxGraphicsContext& gc)
{
    const size_t count = m_xy_series.size();
    for (size_t i = 0; i < count; ++i)
    {
        const ChartPointList* series = m_xy_series[i];
        if (!series)
            continue;
        // The colour and style lists may be shorter than the series list: missing entries fall
        // back to the trace colour and to style 0.
        const wxColour colour = i < m_series_colours.size() ? m_series_colours[i] : m_trace_colour;
        const int style = i < m_series_styles.size() ? m_series_styles[i] : 0;
        const ChartPointList& pts = *series;
        const int n = static_cast<int>(pts.size());
        // Overwritten by each series that is not null, so after the loop the count is that of the
        // last one. A style without a branch below draws nothing but still sets it.
        m_num_points = n;
        gc.SetPen(SharedPen(colour, 1));
        gc.SetBrush(*wxTRANSPARENT_BRUSH);
        auto px = [&](const ChartPoint& p) { return p.x * m_width; };
        auto py = [&](const ChartPoint& p) { return (1.0 - p.y) * m_height; };
        wxGraphicsPath path = gc.CreatePath();
        if (style == 0)
        {
            for (const ChartPoint& p : pts)
                path.AddCircle(px(p), py(p), m_dot_radius);
            gc.SetPen(SharedPen(colour, m_dot_pen_width));
            gc.StrokePath(path);
        }
        else if (style == 1)
        {
            // Points are taken in pairs, each pair a separate segment; with an odd count the last
            // point is left out.
            for (int j = 0; j + 1 < n; j += 2)
            {
                path.MoveToPoint(px(pts[j]), py(pts[j]));
                path.AddLineToPoint(px(pts[j + 1]), py(pts[j + 1]));
            }
            gc.StrokePath(path);
        }
        else if (style >= 2 && style <= 13 && n >= 2)
        {
            path.MoveToPoint(px(pts[0]), py(pts[0]));
            for (int j = 1; j < n; ++j)
                path.AddLineToPoint(px(pts[j]), py(pts[j]));
            // The style number carries the pen width: style 5 draws 3 pixels wide. Style 2 asks
            // for 0, which SharedPen raises to 1, so it looks like style 3.
            gc.SetPen(SharedPen(colour, style - 2));
            gc.StrokePath(path);
        }
        else if (style == 14 && n >= 2)
        {
            // The filled area leaves out the last point: with 5 points the outline follows the
            // first 4 and drops to the bottom edge at the fourth. m_num_points is lowered to
            // match.
            path.MoveToPoint(px(pts[0]), m_height);
            for (int j = 0; j < n - 1; ++j)
                path.AddLineToPoint(px(pts[j]), py(pts[j]));
            path.AddLineToPoint(px(pts[n - 2]), m_height);
            path.CloseSubpath();
            gc.SetPen(*wxTRANSPARENT_PEN);
            gc.SetBrush(SharedBrush(colour));
            gc.FillPath(path, wxODDEVEN_RULE);
            m_num_points = n - 1;
        }
        else if (style == 16 && n >= 2)
        {
            // Successive series are staggered 10 pixels to the right and up, and the plot shrinks
            // by 10 pixels per series to make room. With 3 series in a width of 400, w is 370 and
            // the third series runs from x = 20 to 390.
            const double shift = 10.0 * static_cast<double>(count);
            const double w = m_width - shift;
            const double h = m_height - shift;
            const double offset = 10.0 * static_cast<double>(i);
            for (int j = 1; j < n; ++j)
            {
                // A stroke has one pen, so each segment needs its own path to take the colour of
                // its end point. The series colour does not show in this style.
                wxGraphicsPath segment = gc.CreatePath();
                segment.MoveToPoint(w * pts[j - 1].x + offset, (1 - pts[j - 1].y) * h - offset);
                segment.AddLineToPoint(w * pts[j].x + offset, (1 - pts[j].y) * h - offset);
                gc.SetPen(SharedPen(WaterfallColour(pts[j].y), 2));
                gc.StrokePath(segment);
            }
        }
    }
}

void CkymBaseChart::DrawScrollSeries(wxGraphicsContext& gc)
{
    for (size_t i = 0; i < m_scroll_series.size(); ++i)
    {
        const std::deque<float>* queue = m_scroll_series[i];
        if (!queue)
            continue;
        const int n = static_cast<int>(queue->size());
        m_num_points = n;
        // One value gives no line, and the step below would divide by zero. The point count has
        // already been taken over, also for an empty queue.
        if (n <= 1)
            continue;
        // The queue is stretched over the full width, front at the left edge and back at the
        // right: 5 values in 640 pixels stand 160 apart, and the spacing narrows as the queue
        // grows.
        const float step = static_cast<float>(m_width / (n - 1));
        wxGraphicsPath path = gc.CreatePath();
        path.MoveToPoint(0, (1 - (*queue)[0]) * m_height);
        for (int j = 1; j < n; ++j)
            path.AddLineToPoint(j * step, (1 - (*queue)[static_cast<size_t>(j)]) * m_height);
        gc.SetPen(SharedPen(i < m_series_colours.size() ? m_series_colours[i] : m_trace_colour, 1));
        gc.StrokePath(path);
    }
}

// Besides drawing the separators, marks and ranges, this rebuilds the channel's sample mask, so a
// paint changes the channel's state.
void CkymBaseChart::DrawMarks(wxGraphicsContext& gc)
{
    if (!m_channel)
        return;
    CDisplayState& state = DisplayState();
    const int n = state.m_num_data_points;
    m_num_points = n;
    const CDisplaySettings& settings = SharedSettings();
    const CDisplaySettings* doc = state.m_display_settings;
    const int separatorWidth = doc ? doc->m_block_separator_width : settings.m_block_separator_width;
    const int markWidth = doc ? doc->m_mark_line_width : settings.m_mark_line_width;

    // The worker rewrites the sweep ends and the marks' display positions while
    // recording: both are read under the display state's lock.
    CSweepMarkAccess access = state.LockSweepsAndMarks();
    if (!s_online && n > 0)
    {
        wxGraphicsPath separators = gc.CreatePath();
        for (int32_t s : access.SweepEnds())
        {
            // Divided by n, since a sweep end separates points instead of naming one; marks
            // further down use n - 1 to land on the trace. With n = 101 and a width of 1000, a
            // separator at 50 stands at about 495, a mark at 50 at 500.
            const double x = static_cast<double>(s) * m_width / n;
            separators.MoveToPoint(x, 0);
            separators.AddLineToPoint(x, m_height);
        }
        gc.SetPen(SharedPen(settings.m_block_separator_colour, separatorWidth));
        gc.StrokePath(separators);
    }

    std::vector<bool>& flags = m_channel->GetSampleMask();
    // Cleared before the return below, so a mask from earlier marks does not outlive them. It
    // stays empty unless a closed range is found.
    flags.clear();
    const CMarkList* marks = access.Marks();
    if (!marks || n <= 0)
        return;

    wxGraphicsPath path = gc.CreatePath();
    std::vector<int> starts;
    std::vector<int> ends;
    // -2 stands for no open range; a real start is 0 or more, because marks with a negative
    // display index are skipped.
    int openStart = -2;
    // Measured at the first labelled mark: a measure costs a font lookup, and most
    // displays show none.
    double textH = -1;
    auto textHeight = [&]() {
        if (textH < 0)
        {
            double textW = 0;
            textH = 0;
            gc.GetTextExtent("Text", &textW, &textH);
        }
        return textH;
    };
    const int number = static_cast<int>(m_channel->GetNumber());
    for (const CMark& mark : *marks)
    {
        const int p = mark.GetDisplayIndex();
        // A mark of channel -1 applies to every channel; others must carry this channel's number.
        if (p < 0 || (mark.GetChannel() != -1 && mark.GetChannel() != number))
            continue;
        const int kind = mark.GetKind();
        if (kind == MARK_KIND_RANGE_START)
        {
            if (p < n)
            {
                starts.push_back(p);
                // Provisional end: a range that is never closed reaches the right edge. A start at
                // or past n is not recorded at all.
                ends.push_back(n);
                openStart = p;
            }
            continue;
        }
        if (kind == MARK_KIND_RANGE_END && openStart > -2)
        {
            // The last entry belongs to the open range, because openStart is set only together
            // with a push. The pairing relies on the start coming before its end in the list.
            ends.back() = p;
            if (p < n)
            {
                if (flags.empty())
                    flags.assign(static_cast<size_t>(n), true);
                // Points from the start up to, but not including, the end are switched off: a
                // range from 20 to 30 clears 20 to 29. The test p < n keeps the index inside the
                // mask, and later ranges add to the same mask.
                for (int k = std::max(openStart, 0); k < p; ++k)
                    flags[static_cast<size_t>(k)] = false;
            }
            openStart = -2;
            continue;
        }
        // A range end without an open range is an ordinary mark, and those are
        // never shown.
        if (!mark.IsVisible())
            continue;
        const float x = static_cast<float>(n > 1 ? p * m_width / (n - 1) : 0.0);
        const double f = mark.GetPosition();
        wxString text;
        mark.GetDisplayText(text);
        if (f >= 0)
        {
            // Here the position counts from the top, unlike data values. The line is interrupted
            // around the text with a gap of 5 pixels: at height 400, position 0.25 and a text 12
            // high, it runs from 0 to 95 and from 117 to 400.
            const double ty = f * m_height;
            gc.DrawText(text, x, ty);
            path.MoveToPoint(x, 0);
            path.AddLineToPoint(x, ty - 5);
            path.MoveToPoint(x, ty + textHeight() + 5);
            path.AddLineToPoint(x, m_height);
        }
        else if (m_graph_style == 5)
        {
            // Style 5 puts the text at the bottom edge and ends the line above it; in the other
            // styles a mark with a negative position gets a full line and no text.
            gc.DrawText(text, x, m_height - textHeight());
            path.MoveToPoint(x, 0);
            path.AddLineToPoint(x, m_height - textHeight());
        }
        else
        {
            path.MoveToPoint(x, 0);
            path.AddLineToPoint(x, m_height);
        }
    }
    const wxPen markPen = SharedPen(settings.m_mark_cursor_colour, markWidth);
    gc.SetPen(markPen);
    gc.StrokePath(path);
    wxGraphicsPath regions = gc.CreatePath();
    for (size_t k = 0; k < starts.size(); ++k)
    {
        // Ranges are placed with n, as the separators are, so an end of n falls exactly on the
        // right edge.
        const float x0 = static_cast<float>(starts[k] * m_width / n);
        const float x1 = static_cast<float>(ends[k] * m_width / n);
        regions.AddRectangle(x0, 0, x1 - x0, m_height);
    }
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    gc.StrokePath(regions);
}

void CkymBaseChart::DrawCursors(wxGraphicsContext& gc)
{
    gc.SetPen(SharedPen(m_cursor_colour, SharedSettings().m_cursor_width));
    wxGraphicsPath path = gc.CreatePath();
    // m_cursor_frac has MAX_CURSORS places, so the count is bounded before it is used as an index;
    // labels are further bounded by the entries present.
    const int count = std::clamp(m_cursor_count, 0, MAX_CURSORS);
    const int labelled = std::min(count, static_cast<int>(m_cursor_entries.size()));
    auto addFullHeightLines = [&]() {
        for (int i = 0; i < count; ++i)
        {
            path.MoveToPoint(m_cursor_frac[i] * m_width, 0);
            path.AddLineToPoint(m_cursor_frac[i] * m_width, m_height);
        }
    };
    switch (m_cursor_mode)
    {
    case 6:
        // Without entries there is nothing to label, so mode 6 shows plain full-height lines.
        if (m_cursor_entries.empty())
            addFullHeightLines();
        for (int i = 0; i < labelled; ++i)
        {
            const ChartCursorEntry& entry = m_cursor_entries[static_cast<size_t>(i)];
            double tw = 0, th = 0;
            gc.GetTextExtent(entry.m_label, &tw, &th);
            const double x = m_cursor_frac[i] * m_width;
            const double f = entry.m_label_height;
            double y;
            // The sign only picks the label's side: at height 400, both 0.75 and -0.75 put the
            // tick's centre at y = 100, with the label above or below it. The tick's length
            // follows the text height.
            if (f >= 0)
            {
                y = (1 - f) * m_height;
                gc.DrawText(entry.m_label, x - tw / 2, y - 2 * th);
            }
            else
            {
                y = (1 + f) * m_height;
                gc.DrawText(entry.m_label, x - tw / 2, y + th);
            }
            path.MoveToPoint(x, y - (th - 2));
            path.AddLineToPoint(x, y + (th - 2));
        }
        break;
    case 4:
        if (m_polygon.size() >= 2)
        {
            path.MoveToPoint(m_polygon[0].x * m_width, (1 - m_polygon[0].y) * m_height);
            for (size_t k = 1; k < m_polygon.size(); ++k)
                path.AddLineToPoint(m_polygon[k].x * m_width, (1 - m_polygon[k].y) * m_height);
            // Draws the edge from the last point back to the first. It must precede the markers,
            // which begin subpaths of their own.
            path.CloseSubpath();
            // The editable rectangle shows where its corners can be gripped.
            if (m_bar_editable)
                for (const ChartPoint& p : m_polygon)
                    AddSquareMarker(path, p.x * m_width, (1 - p.y) * m_height, 3);
        }
        break;
    case 1:
        addFullHeightLines();
        for (int i = 0; i < labelled; ++i)
        {
            const ChartCursorEntry& entry = m_cursor_entries[static_cast<size_t>(i)];
            double tw = 0, th = 0;
            gc.GetTextExtent(entry.m_label, &tw, &th);
            gc.DrawText(entry.m_label, m_cursor_frac[i] * m_width, (1 - entry.m_label_height) * m_height - tw);
        }
        break;
    case 2:
        for (int i = 0; i < count; ++i)
        {
            // In mode 2 the cursors are horizontal and their fraction counts from the top: 0.25 of
            // a height of 400 is row 100.
            path.MoveToPoint(0, m_cursor_frac[i] * m_height);
            path.AddLineToPoint(m_width, m_cursor_frac[i] * m_height);
        }
        break;
    default:
        break;
    }
    gc.StrokePath(path);
}

void CkymBaseChart::AddTriangleMarker(wxGraphicsPath& path, double x, double y, double size) const
{
    // 0.866 is about the sine of 60 degrees, which makes the triangle equilateral at aspect 1:
    // size 10 gives a base of 17.3 and a height of 15, centred on the point. The tip points down,
    // since y grows downward.
    const double e = m_aspect * size * 0.866;
    path.MoveToPoint(x - e, y - size / 2);
    path.AddLineToPoint(x + e, y - size / 2);
    path.AddLineToPoint(x, y + size);
    path.CloseSubpath();
}

void CkymBaseChart::AddSquareMarker(wxGraphicsPath& path, double x, double y, double size) const
{
    // size is half the side: 3 gives a square 6 pixels high. The aspect factor changes the width
    // alone.
    const double a = size * m_aspect;
    path.MoveToPoint(x + a, y - size);
    path.AddLineToPoint(x + a, y + size);
    path.AddLineToPoint(x - a, y + size);
    path.AddLineToPoint(x - a, y - size);
    path.AddLineToPoint(x + a, y - size);
    path.CloseSubpath();
}

void CkymBaseChart::DrawSharedCursorTicks(wxGraphicsContext& gc)
{
    if (s_online || !m_channel)
        return;
    const int n = DisplayState().m_num_data_points;
    if (n <= 0)
        return;
    // Must run before the lines are placed, as it brings the fractions up to date with the shared
    // cursor pair.
    FollowSharedCursors(n);
    gc.SetPen(SharedPen(m_cursor_colour, SharedSettings().m_cursor_width));
    wxGraphicsPath path = gc.CreatePath();
    // The chart's own count decides, not the shared one.
    for (int k = 0; k < std::min(m_cursor_count, 2); ++k)
    {
        const double x = m_cursor_frac[k] * m_width;
        path.MoveToPoint(x, 0);
        path.AddLineToPoint(x, m_height);
        // The position is cut to a whole point, so 12.7 reads the value of point 12. The tick thus
        // marks a displayed point's value, not one interpolated between two points.
        const float y = static_cast<float>(Y(m_channel->GetNormalizedValue(static_cast<int>(m_cursor_pos[k]))));
        path.MoveToPoint(x - 5, y);
        path.AddLineToPoint(x + 5, y);
    }
    gc.StrokePath(path);
}
