/*
 * Plots one channel against another, with m_channel2 giving X and m_channel giving Y. DrawData
 * chooses between the live ring, walked from one snapshot of the online window, and the stored
 * display, which SegmentRuns cuts into separately coloured and switchable segments. Both feed
 * their pixels through CXYPathBuilder, which copes with gaps and repeated pixels. DrawCursors
 * marks the shared cursor samples on a stored display and, when asked, adds lines and angles from
 * the point where both values are zero.
 */
#include "charts/KymOnlineXYChart.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "foundation/Colours.h"

#include <wx/brush.h>
#include <wx/intl.h>
#include <wx/pen.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr double MARKER_SIZE = 5.0;

bool IsFinite(const CkymOnlineXYChart::CPixel& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Adds points to a path; a point that is not a number lifts the pen, and a point
// in the same pixel as the one before adds nothing (long loops stay short paths).
class CXYPathBuilder
{
public:
    explicit CXYPathBuilder(wxGraphicsPath& path) : m_path(path) {}
    void Add(const CkymOnlineXYChart::CPixel& p)
    {
        if (!IsFinite(p))
        {
            // The next valid point then starts a new subpath, so no line bridges the gap.
            m_down = false;
            return;
        }
        const double px = std::floor(p.x);
        const double py = std::floor(p.y);
        // Compares whole pixels: (10.9, 5.1) after (10.2, 5.7) is dropped, as both lie in pixel
        // (10, 5). The remembered pixel counts only while the pen is down, so the first point
        // after a gap is kept.
        if (m_down && px == m_last_x && py == m_last_y)
            return;
        if (m_down)
            m_path.AddLineToPoint(p.x, p.y);
        else
            m_path.MoveToPoint(p.x, p.y);
        m_down = true;
        m_last_x = px;
        m_last_y = py;
    }

private:
    wxGraphicsPath& m_path;
    bool m_down = false;
    double m_last_x = 0.0;
    double m_last_y = 0.0;
};
}   // namespace

CkymOnlineXYChart::CkymOnlineXYChart(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style)
    : CkymBaseChart(parent, id, pos, size, style)
{
}

// Moves no cursor; DrawCursors takes the positions from the display state.
void CkymOnlineXYChart::HandleMouse(wxMouseEvent& event)
{
    event.Skip();
}

void CkymOnlineXYChart::DrawMarks(wxGraphicsContext& /*gc*/)
{
}

void CkymOnlineXYChart::DrawData(wxGraphicsContext& gc)
{
    if (!m_channel)
        return;
    if (s_online)
        DrawOnlineXYTrace(gc);
    else
        DrawXYTrace(gc);
}

// The line width of the current document's settings wins; the shared settings serve when there is
// none.
int CkymOnlineXYChart::DocumentTraceWidth()
{
    const CDisplaySettings* doc = DisplayState().m_display_settings;
    return doc ? doc->m_graph_line_width : SharedSettings().m_graph_line_width;
}

// Y is turned over because pixels count downward. In a chart of 400 by 200, normalized values of
// 0.25 for X and 0.75 for Y give (100, 50). Both channels must be bound and the index in range,
// which callers ensure through DrawnPointCount; the result may still be not a number.
CkymOnlineXYChart::CPixel CkymOnlineXYChart::PixelOf(int index) const
{
    return {m_width * m_channel2->GetNormalizedValue(index), (1.0 - m_channel->GetNormalizedValue(index)) * m_height};
}

CkymOnlineXYChart::CPixel CkymOnlineXYChart::OnlinePixelOf(int ringIndex) const
{
    return {m_width * m_channel2->GetOnlineNormalizedValue(ringIndex),
            (1.0 - m_channel->GetOnlineNormalizedValue(ringIndex)) * m_height};
}

// Cuts samples 0 to n - 1 at the block starts. Each run begins on the last sample of the segment
// before it, so the coloured pieces join: n = 10 with starts {4, 7} gives 0-3, 3-6 and 6-9. A
// single sample gives no run.
std::vector<CkymOnlineXYChart::CSegmentRun> CkymOnlineXYChart::SegmentRuns(int n, const std::vector<int32_t>& blockStarts,
                                                                           const std::vector<char>& visible)
{
    std::vector<CSegmentRun> runs;
    if (n < 1)
        return runs;
    int running = 0;
    const int segments = static_cast<int>(blockStarts.size()) + 1;
    for (int j = 0; j < segments; ++j)
    {
        // A start beyond the display is cut to n, and the last segment has no start after it, so
        // it ends at n.
        const int64_t limit = j < segments - 1 ? std::min<int64_t>(blockStarts[static_cast<size_t>(j)], n) : n;
        // Samples running + 1 .. limit - 1 belong to this segment (none when the
        // block starts are out of order).
        const int last = static_cast<int>(std::max<int64_t>(running, limit - 1));
        // Segments without a flag count as visible, so blocks added after the flags were set still
        // appear.
        const bool shown = static_cast<size_t>(j) >= visible.size() || visible[static_cast<size_t>(j)] != 0;
        if (shown && last > running)
            runs.push_back({j, running, last});
        // Moves on for hidden segments too; otherwise the next visible run would begin too early
        // and draw the hidden samples in its own colour.
        running = last;
    }
    return runs;
}

// With 1000 display points and buffers holding 600 and 580 samples, the result is 580. It is 0
// unless both channels are bound, so a positive result also lets callers use PixelOf.
int CkymOnlineXYChart::DrawnPointCount() const
{
    const int n = DisplayState().m_num_data_points;
    if (!HasBothChannels())
        return 0;
    // While the display is being filled anew a buffer holds fewer samples than
    // the display: only the pairs both hold are points.
    return std::max(0, std::min({n, m_channel->GetCount(), m_channel2->GetCount()}));
}

void CkymOnlineXYChart::DrawXYTrace(wxGraphicsContext& gc)
{
    m_num_points = DisplayState().m_num_data_points;
    const int n = DrawnPointCount();
    if (n < 1)
        return;
    // The worker rewrites the block starts while recording: take a copy under the
    // display state's lock.
    const std::vector<int32_t> blockStarts = DisplayState().GetSweepEnds();
    // Filled only when no flag exists yet, so choices made through SetSegmentVisible are kept from
    // paint to paint.
    if (m_segment_visible.empty())
        m_segment_visible.assign(blockStarts.size() + 1, 1);
    const int width = DocumentTraceWidth();
    for (const CSegmentRun& run : SegmentRuns(n, blockStarts, m_segment_visible))
    {
        wxGraphicsPath path = gc.CreatePath();
        CXYPathBuilder builder(path);
        for (int i = run.first; i <= run.last; ++i)
            builder.Add(PixelOf(i));
        gc.SetPen(SharedPen(*GetPaletteColour(run.segment), width));
        gc.StrokePath(path);
    }
    if (m_marker_points)
    {
        wxGraphicsPath markers = gc.CreatePath();
        for (int k : *m_marker_points)
        {
            // The marker list may name samples that are not in both buffers; reading those would
            // go past the drawable pairs.
            if (k < 0 || k >= n)
                continue;
            const CPixel p = PixelOf(k);
            if (IsFinite(p))
                AddTriangleMarker(markers, p.x, p.y, MARKER_SIZE);
        }
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.SetBrush(*wxBLACK_BRUSH);
        gc.FillPath(markers, wxODDEVEN_RULE);
    }
}

void CkymOnlineXYChart::DrawOnlineXYTrace(wxGraphicsContext& gc)
{
    const CDisplayState& state = DisplayState();
    const int n = state.m_num_data_points;
    m_num_points = n;
    if (!HasBothChannels() || n <= 0)
        return;
    // One snapshot of the window the worker moves. Only the samples it has published
    // are drawn: a slot beyond them may be written between reading its X and its Y,
    // which would pair values of two different moments.
    const COnlineWindow window = state.GetOnlineWindow();
    const int ring = window.m_size;
    if (ring <= 0)
        return;
    // The ring size is a limit as well, so that no slot is visited twice: 1000 display points, a
    // ring of 800 and 300 published samples draw 300.
    const int count = std::min({n, ring, static_cast<int>(window.m_count)});
    // The remainder of a negative number is negative in C++, hence the second step: with a ring of
    // 10, a start of -3 becomes slot 7 and a start of 12 becomes slot 2.
    int position = ((window.m_start % ring) + ring) % ring;
    wxGraphicsPath path = gc.CreatePath();
    CXYPathBuilder builder(path);
    for (int k = 0; k < count; ++k)
    {
        builder.Add(OnlinePixelOf(position));
        // Wraps from the last slot to the first, keeping time order: five samples from slot 7 in a
        // ring of 10 are 7, 8, 9, 0, 1.
        if (++position >= ring)
            position = 0;
    }
    gc.SetPen(SharedPen(m_trace_colour, DocumentTraceWidth()));
    gc.StrokePath(path);
}

// Finds the pixel where both values are zero. X from -1 to 3 over a width of 400 gives 100, and Y
// from -5 to 5 over a height of 200 gives 100. The point lies outside the chart when a range does
// not include zero. Use origin only after a true result, since a zero or non-finite span returns
// before it is set.
bool CkymOnlineXYChart::ComputeOrigin(double bottomX, double topX, double bottomY, double topY, double width,
                                      double height, CPixel& origin)
{
    const double spanX = topX - bottomX;
    const double spanY = topY - bottomY;
    if (spanX == 0.0 || spanY == 0.0 || !std::isfinite(spanX) || !std::isfinite(spanY))
        return false;
    origin.x = static_cast<float>(-bottomX * width / spanX);
    origin.y = static_cast<float>((bottomY / spanY + 1.0) * height);
    return std::isfinite(origin.x) && std::isfinite(origin.y);
}

// Counts counterclockwise from the positive X direction, from -180 to 180; the Y difference is
// reversed because pixels grow downward. Origin (100, 100) and point (150, 50) give 45. The angle
// is measured in pixels, so it changes with the chart's proportions.
float CkymOnlineXYChart::AngleDegrees(const CPixel& origin, const CPixel& point)
{
    return static_cast<float>(std::atan2(origin.y - point.y, point.x - origin.x) * 180.0 / std::numbers::pi);
}

void CkymOnlineXYChart::DrawCursors(wxGraphicsContext& gc)
{
    // Cleared before the early return, so no angles from an earlier paint remain when the chart is
    // live or empty.
    m_angle_text.clear();
    const int shown = DisplayState().m_num_data_points;
    const int n = DrawnPointCount();
    if (s_online || n <= 0)
        return;
    FollowSharedCursors(shown);
    const CDisplayState& state = DisplayState();
    // The count is the loop limit for the two-element arrays below, so it must not exceed 2.
    const int count = std::clamp(m_cursor_count, 0, 2);
    // A cursor outside the display (or on a sample that is not a number) has no point.
    const CPixel none{std::nan(""), std::nan("")};
    auto pointOf = [&](int32_t index) { return index >= 0 && index < n ? PixelOf(index) : none; };
    const CPixel cursors[2] = {pointOf(state.m_cursor1), pointOf(state.m_cursor2)};
    gc.SetPen(SharedPen(*wxBLACK, 1));
    gc.SetBrush(*wxBLACK_BRUSH);
    wxGraphicsPath markers = gc.CreatePath();
    if (count > 0 && IsFinite(cursors[0]))
        AddTriangleMarker(markers, cursors[0].x, cursors[0].y, MARKER_SIZE);
    if (count == 2 && IsFinite(cursors[1]))
        AddSquareMarker(markers, cursors[1].x, cursors[1].y, MARKER_SIZE);
    gc.FillPath(markers, wxODDEVEN_RULE);
    if (!m_show_angles || count == 0)
        return;

    CPixel origin;
    // The ranges go in with channel 2 as X, the same assignment as in PixelOf; otherwise the
    // origin would not match the trace.
    const bool hasOrigin = ComputeOrigin(m_channel2->GetYMin(), m_channel2->GetYMax(), m_channel->GetYMin(),
                                         m_channel->GetYMax(), m_width, m_height, origin);
    wxGraphicsPath lines = gc.CreatePath();
    const wxString names[2] = {_("Cur1 Angle"), _("Cur2 Angle")};
    for (int k = 0; k < count; ++k)
    {
        // Without an origin (a range of zero width) or a cursor value there is no angle.
        if (hasOrigin && IsFinite(cursors[k]))
        {
            m_angle_text << names[k] << wxString::Format(" = %g", AngleDegrees(origin, cursors[k])) << "\n";
            lines.MoveToPoint(origin.x, origin.y);
            lines.AddLineToPoint(cursors[k].x, cursors[k].y);
        }
        else
            m_angle_text << names[k] << " = ---\n";
    }
    gc.StrokePath(lines);
    double lineY = 0.0;
    // The tokenizer gives no extra line for the final line break. Each line is placed below the
    // measured height of the one before.
    wxStringTokenizer tokens(m_angle_text, "\n");
    while (tokens.HasMoreTokens())
    {
        const wxString line = tokens.GetNextToken();
        double w = 0, h = 0;
        gc.GetTextExtent(line, &w, &h);
        gc.DrawText(line, 0, lineY);
        lineY += h;
    }
}

void CkymOnlineXYChart::ShowAngles(bool show)
{
    m_show_angles = show;
    Refresh();
}

void CkymOnlineXYChart::SetSegmentVisible(int segment, bool visible)
{
    if (segment < 0)
        return;
    // New entries start as visible, so hiding segment 2 in an empty list gives {1, 1, 0}. Negative
    // numbers are ignored above, since the cast would turn them into huge indexes.
    if (static_cast<size_t>(segment) >= m_segment_visible.size())
        m_segment_visible.resize(static_cast<size_t>(segment) + 1, 1);
    m_segment_visible[static_cast<size_t>(segment)] = visible ? 1 : 0;
    Refresh();
}

// Answers true for segments without a flag, the same rule SegmentRuns applies; the two must stay
// in step.
bool CkymOnlineXYChart::IsSegmentVisible(int segment) const
{
    return segment < 0 || static_cast<size_t>(segment) >= m_segment_visible.size() ||
           m_segment_visible[static_cast<size_t>(segment)] != 0;
}
