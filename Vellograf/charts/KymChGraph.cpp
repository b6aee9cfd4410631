/*
 * Draws a channel's chart, offline from a cached picture of background, trace and marks, and live
 * by painting these afresh on each redraw. DrawGraph picks the path; offline it tries a Cairo
 * image first and falls back to a toolkit bitmap, and PaintTrace fills either one. Bits in
 * m_changed mark the trace and background pictures as stale until they are repainted. Cursors and
 * value text go on top, so they can change without rebuilding the picture. Cursor positions follow
 * the shared DisplayState, except while ShowCursorsAt has given the chart a pair of its own.
 */
#include "charts/KymChGraph.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "foundation/SampleStore.h"
#include "charts/ChartAxis.h"
#include "charts/ChartTrace.h"

#include <wx/dcmemory.h>

#include <algorithm>
#include <cmath>
#include <memory>

CkymChGraph::CkymChGraph(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CkymBaseChart(parent, id, pos, size, style)
{
}

CkymChGraph::~CkymChGraph() = default;

void CkymChGraph::HandleMouse(wxMouseEvent& event)
{
    // The flags let a vertical drag shift the range, mark a cursor drag in the shared state, and
    // let the second cursor be picked only in cursor mode 2.
    HandleSharedCursorMouse(event, true, true, false);
    // A drag of the shared pair ends the host's own view of it at once, not at the
    // next paint: the host reads the positions when the drag ends.
    if (DropOwnCursorsIfSharedMoved())
        Refresh();
}

// The chart's own pair holds as long as the shared pair stays where it was when ShowCursorsAt ran.
// If that was 100 and 200, a shared move to 100 and 210 drops it. Returns true only on the call
// that drops it, with the positions already taken from the shared state.
bool CkymChGraph::DropOwnCursorsIfSharedMoved()
{
    const CDisplayState& state = DisplayState();
    if (!m_own_cursors || (state.m_cursor1 == m_own_for_first && state.m_cursor2 == m_own_for_second))
        return false;
    m_own_cursors = false;
    FollowSharedCursors(state.m_num_data_points);
    return true;
}

// Goes straight to the shared state without looking at m_hit_cursor, so no line has to be picked
// first, unlike in the base class.
void CkymChGraph::NudgeSelection(int points)
{
    DisplayState().MoveCursors(points);
    Refresh();
}

void CkymChGraph::DrawGraph(wxGraphicsContext& gc)
{
    gc.SetFont(GetFont(), *wxBLACK);
    if (s_online)
    {
        DrawBackground(gc);
        DrawOnlineTrace(gc);
        DrawMarks(gc);
    }
    else
    {
        const int w = static_cast<int>(m_width);
        const int h = static_cast<int>(m_height);
        // False means that nothing was drawn, and the bitmap has to serve instead. It is rebuilt
        // when the data changed, when it does not exist yet or when the chart has another size.
        if (!DrawTraceImage(gc, (m_changed & CHANGED_DATA) != 0))
        {
            if ((m_changed & CHANGED_DATA) || !m_trace_bitmap.IsOk() || m_trace_bitmap.GetWidth() != w ||
                m_trace_bitmap.GetHeight() != h)
                RebuildTrace();
            DrawCached(gc, m_trace_bitmap, m_trace_converted);
        }
    }
    DrawCursors(gc);
    DrawValueText(gc);
}

// Offline the background is an opaque picture as large as the chart. DrawTraceImage relies on this
// answer to leave out its white fill.
bool CkymChGraph::PaintsWholeBackground() const
{
    return !s_online || CkymBaseChart::PaintsWholeBackground();
}

// Common to both kinds of cached picture, so they show the same layers. Cursors and value text
// must stay out of it, or they would be frozen into the cache.
void CkymChGraph::PaintTrace(wxGraphicsContext& gc)
{
    ++m_trace_builds;
    gc.SetFont(GetFont(), *wxBLACK);
    DrawBackground(gc);
    DrawTrace(gc);
    DrawMarks(gc);
    m_changed &= ~CHANGED_DATA;
}

void CkymChGraph::RebuildTrace()
{
    // Only one of the two trace pictures is kept. Emptying m_trace_converted makes DrawCached
    // convert the new bitmap instead of showing the old one.
    m_trace_image.Reset();
    m_trace_bitmap = wxBitmap(static_cast<int>(m_width), static_cast<int>(m_height), 24);
    m_trace_converted = wxGraphicsBitmap();
    wxMemoryDC dc(m_trace_bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // Declared after the DC and therefore destroyed before it, so drawing is finished before the
    // bitmap is released. If no context can be made, a CHANGED_DATA bit that was set stays set and
    // the next paint tries again.
    std::unique_ptr<wxGraphicsContext> gc(CreateContext(dc));
    if (gc)
        PaintTrace(*gc);
}

// Returns true once the image is on the target. Each false return comes before anything is drawn
// there, so the caller can paint the bitmap over the same area.
bool CkymChGraph::DrawTraceImage(wxGraphicsContext& gc, bool rebuild)
{
    const CCairoApi& api = CCairoApi::Get();
    wxGraphicsRenderer* cairo = wxGraphicsRenderer::GetCairoRenderer();
    if (!api.ok || !cairo || gc.GetRenderer() != cairo)
        return false;
    void* target = gc.GetNativeContext();
    if (!target)
        return false;
    const int w = static_cast<int>(m_width);
    const int h = static_cast<int>(m_height);
    void* image = m_trace_image.Get();
    if (!image || api.imageWidth(image) != w || api.imageHeight(image) != h)
    {
        // Kept while the size stays: fresh pixels cost the kernel a page clearing each.
        m_trace_image.Reset(api.createImage(CCairoApi::FORMAT_RGB24, w, h));
        image = m_trace_image.Get();
        if (!image || api.surfaceStatus(image) != CCairoApi::STATUS_SUCCESS)
        {
            m_trace_image.Reset();
            return false;
        }
        // A new image has no content yet, so it must be painted even if the data did not change.
        rebuild = true;
    }
    if (rebuild)
    {
        void* imageContext = api.create(image);
        // The toolkit's context takes its own reference.
        std::unique_ptr<wxGraphicsContext> own(cairo->CreateContextFromNativeContext(imageContext));
        api.destroy(imageContext);
        if (!own)
        {
            m_trace_image.Reset();
            return false;
        }
        own->SetAntialiasMode(wxANTIALIAS_NONE);
        own->SetInterpolationQuality(wxINTERPOLATION_FAST);
        // The same pixels as the bitmap of the toolkit's path.
        own->EnableOffset(BitmapContextOffsets());
        // A chart whose background's picture covers the whole trace picture (opaque
        // and as large) needs no clearing first.
        if (!PaintsWholeBackground())
        {
            own->SetPen(*wxTRANSPARENT_PEN);
            own->SetBrush(*wxWHITE_BRUSH);
            own->DrawRectangle(0, 0, w, h);
        }
        PaintTrace(*own);
        // The context has to go before the flush, so that its drawing has reached the image by the
        // time it is used as a source below.
        own.reset();
        api.flush(image);
        // The toolkit's picture is stale from here on.
        m_trace_bitmap = wxBitmap();
        m_trace_converted = wxGraphicsBitmap();
    }
    // The target belongs to the toolkit's context as well. Saving and restoring keeps the image
    // from staying behind as its source for later drawing.
    api.save(target);
    api.setSourceSurface(target, image, 0, 0);
    api.paint(target);
    api.restore(target);
    return true;
}

void CkymChGraph::DrawData(wxGraphicsContext& gc)
{
    if (!m_channel)
        return;
    if (s_online)
        DrawOnlineTrace(gc);
    else
        DrawTrace(gc);
}

void CkymChGraph::DrawBackground(wxGraphicsContext& gc)
{
    // Live, every new-data event asks for a full redraw: painting the few grid lines
    // straight away is far cheaper than rebuilding and converting a picture of them.
    if (s_online)
    {
        m_changed &= ~CHANGED_BACKGROUND;
        PaintBackground(gc);
        return;
    }
    const int w = static_cast<int>(m_width);
    const int h = static_cast<int>(m_height);
    if (!m_background_bitmap.IsOk() || m_background_bitmap.GetWidth() != w || m_background_bitmap.GetHeight() != h ||
        (m_changed & CHANGED_BACKGROUND))
        RebuildBackground();
    DrawCached(gc, m_background_bitmap, m_background_converted);
}

// The conversion is done once for each rebuilt bitmap and then reused. Whoever replaces the bitmap
// must also clear its converted copy, as both rebuild methods do.
void CkymChGraph::DrawCached(wxGraphicsContext& gc, const wxBitmap& bitmap, wxGraphicsBitmap& converted)
{
    if (converted.IsNull())
        converted = gc.CreateBitmap(bitmap);
    gc.DrawBitmap(converted, 0, 0, m_width, m_height);
}

void CkymChGraph::RebuildBackground()
{
    ++m_background_builds;
    m_background_bitmap = wxBitmap(static_cast<int>(m_width), static_cast<int>(m_height), 24);
    m_background_converted = wxGraphicsBitmap();
    // Cleared before painting, so a failure to create the context does not cause a rebuild on
    // every paint.
    m_changed &= ~CHANGED_BACKGROUND;
    wxMemoryDC dc(m_background_bitmap);
    std::unique_ptr<wxGraphicsContext> gc(CreateContext(dc));
    if (gc)
        PaintBackground(*gc);
}

// Layers go from back to front: fill, light minor lines, then major lines, which cover the minor
// ones where they coincide. Without a channel just the fill is painted, and without a y axis a
// default grid takes the place of the tick lines.
void CkymChGraph::PaintBackground(wxGraphicsContext& gc)
{
    const CDisplaySettings& settings = SharedSettings();
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(SharedBrush(settings.m_graph_background));
    gc.DrawRectangle(0, 0, m_width, m_height);
    if (!m_channel)
        return;
    const wxPen gridPen = SharedPen(settings.m_grid_colour, 1);
    if (!m_y_axis)
    {
        DrawDefaultGrid(gc, gridPen);
        return;
    }
    const double w = m_width;
    const double h = m_height;
    if (!s_online)
    {
        wxGraphicsPath light = gc.CreatePath();
        for (double t : m_y_axis->GetMinorTicks())
        {
            // Ticks are fractions of the height counted from the bottom: 0.25 in a height of 200
            // lies at y 150.
            const double y = h - h * t;
            if (y > h)
                break;
            light.MoveToPoint(0, y);
            light.AddLineToPoint(w, y);
        }
        const int m = settings.m_minor_time_divisions;
        // The width is split into quarters and each quarter into m parts. With a width of 800 and
        // m = 5 the lines are 40 apart, and q = 1, i = 2 lies at 280. A setting of 0 or less gives
        // no minor time lines.
        for (int q = 0; q < 4 && m > 0; ++q)
        {
            for (int i = 0; i < m; ++i)
            {
                const double x = i * (w / 4) / m + q * (w / 4);
                light.MoveToPoint(x, 0);
                light.AddLineToPoint(x, h);
            }
        }
        gc.SetPen(SharedPen(LightGridColour(settings.m_grid_colour), 1));
        gc.StrokePath(light);
    }
    wxGraphicsPath major = gc.CreatePath();
    AddTickLines(major, m_y_axis->GetMajorTicks(), false);
    for (int q = 1; q <= 3; ++q)
    {
        major.MoveToPoint(q * w / 4, 0);
        major.AddLineToPoint(q * w / 4, h);
    }
    gc.SetPen(gridPen);
    gc.StrokePath(major);
}

// The order decides what stays visible: the other sweeps in grey lie beneath the current trace,
// with the average and the stored overlay above it. The point count is also kept in m_num_points,
// which the mouse handling uses to turn pixels into samples.
void CkymChGraph::DrawTrace(wxGraphicsContext& gc)
{
    m_changed &= ~CHANGED_DATA;
    const int n = DisplayState().m_num_data_points;
    m_num_points = n;
    if (n <= 0 || !m_channel)
        return;
    CChartTrace::CPoints points;
    {
        // The clip ends with this block, so the title is drawn outside it.
        CTraceClip clip(gc, m_width, m_height);
        if (m_sweep_overlay)
            DrawOverlaidSweeps(gc, n);
        CChartTrace::BuildDisplayTrace(*m_channel, n, m_width, m_height, points);
        CChartTrace::Draw(gc, points, n > m_width, m_trace_colour, SharedSettings().m_graph_line_width);
        if (m_sweep_overlay)
            DrawSweepAverage(gc, n);
        DrawOverlayStored(gc, n);
    }
    DrawTitle(gc);
}

void CkymChGraph::DrawOverlaidSweeps(wxGraphicsContext& gc, int n)
{
    // Each further sweep is drawn from the left edge, over the width its length takes
    // of the current sweep's.
    const auto ranges = DisplayState().GetSweepRanges();
    // Range 0 is skipped by the loop, so at least two are needed. This return also keeps size() -
    // 1 below from wrapping around when there are none.
    if (ranges.size() < 2)
        return;
    std::vector<CChartTrace::CStoredRun> runs;
    runs.reserve(ranges.size() - 1);
    for (size_t j = 1; j < ranges.size(); ++j)
    {
        const int length = std::min(ranges[j].second - ranges[j].first, n);
        if (length <= 0)
            continue;
        // Keeps the sample spacing of the current sweep: on a width of 1000 with n = 1001, a sweep
        // of 501 samples takes 500. A single point has no spacing, so the full width stands in and
        // the division by zero is avoided.
        const double width = n > 1 ? m_width * (length - 1) / (n - 1) : m_width;
        runs.push_back({ranges[j].first, length, width});
    }
    const wxColour grey(175, 175, 175);
    const CSampleStore& buffer = m_channel->GetDisplayBuffer();
    const int lineWidth = SharedSettings().m_graph_line_width;
    // All in one colour: the sweeps denser than the chart's columns are laid as one
    // union of their bands (a thousand sweeps cost one pass over their samples);
    // the others are drawn one by one.
    CChartTrace::CSpans spans;
    std::vector<CChartTrace::CStoredRun> rest;
    CChartTrace::BuildUnionSpans(*m_channel, buffer, runs, m_width, m_height, std::max(lineWidth, 1) / 2.0, spans,
                                 rest);
    // Filling the spans through the context is the fallback for when they could not be written
    // directly.
    if (!spans.empty() && !CChartTrace::WriteColumnSpans(gc, spans, grey))
        CChartTrace::FillColumnSpans(gc, spans, grey);
    // Sized in full before the loop, because traces keeps pointers to the elements and a later
    // resize could move them.
    m_sweep_points.resize(rest.size());
    std::vector<CChartTrace::CTrace> traces;
    traces.reserve(rest.size());
    for (size_t k = 0; k < rest.size(); ++k)
    {
        auto& points = m_sweep_points[k];
        CChartTrace::BuildStoredTrace(*m_channel, buffer, rest[k].first, rest[k].length, rest[k].width, m_height,
                                      points);
        traces.push_back({&points, rest[k].length > rest[k].width, grey});
    }
    CChartTrace::DrawTraces(gc, traces, lineWidth);
}

// Relies on DrawTrace having checked the channel and n > 0. An average shorter than the sweep ends
// early instead of being stretched, and one that is longer is cut at n. The double line width sets
// it off from the traces beneath.
void CkymChGraph::DrawSweepAverage(wxGraphicsContext& gc, int n)
{
    const CSampleStore& average = m_channel->GetAverageBuffer();
    if (!s_show_average || average.empty())
        return;
    const int length = std::min(static_cast<int>(average.size()), n);
    const double width = n > 1 ? m_width * (length - 1) / (n - 1) : m_width;
    CChartTrace::CPoints points;
    CChartTrace::BuildStoredTrace(*m_channel, average, 0, length, width, m_height, points);
    CChartTrace::Draw(gc, points, length > width, wxColour(255, 0, 0), 2 * SharedSettings().m_graph_line_width);
}

void CkymChGraph::DrawOnlineTrace(wxGraphicsContext& gc)
{
    const CDisplayState& state = DisplayState();
    const int n = state.m_num_data_points;
    m_num_points = n;
    if (n <= 0 || !m_channel)
        return;
    // One snapshot of the window the worker moves; the ring's samples themselves are
    // read through the channel, bounded by the ring size.
    const COnlineWindow window = state.GetOnlineWindow();
    if (window.m_size <= 0)
        return;
    // No more samples can be shown than the ring holds: for n = 5000 and a ring of 2000, count is
    // 2000.
    const int count = std::min(n, static_cast<int>(window.m_size));
    const int first = window.FirstFilled(count);
    const int width = SharedSettings().m_graph_line_width;
    CChartTrace::CPoints points;
    {
        CTraceClip clip(gc, m_width, m_height);
        CChartTrace::BuildOnlineTrace(*m_channel, window.m_start, count, window.m_size, m_width, m_height, points,
                                      first);
        CChartTrace::Draw(gc, points, count > m_width, m_trace_colour, width);
        if (m_channel2)
        {
            // The second channel is laid out with the first one's limits, so both traces share one
            // vertical scale and can be compared. The points vector is used again, which is why
            // the first trace must be drawn before this.
            CChartTrace::BuildOnlineOverlay(*m_channel2, window.m_start, count, window.m_size, m_channel->GetYMax(),
                                            m_channel->GetYMin(), m_width, m_height, points, first);
            CChartTrace::Draw(gc, points, count > m_width, m_channel2->GetColour(), width);
        }
    }
    DrawTitle(gc);
}

void CkymChGraph::DrawTitle(wxGraphicsContext& gc)
{
    if (s_value_grid || !m_title_shown || !m_channel)
        return;
    const wxString title = m_channel->GetTitle();
    double w = 0.0;
    double h = 0.0;
    gc.GetTextExtent(title, &w, &h);
    // Text that fits goes in the top left corner. An empty title also takes this way, so no
    // background box is painted for it.
    if (h <= m_height || title.empty())
    {
        gc.DrawText(title, 0, 0);
        return;
    }
    DrawFittedText(gc, title, 0.0);
}

// A positive right gives the edge to align to, and 0 puts the text at the left: with right = 300
// and a text 60 wide, the box runs from 238 to 300. The font is put back at the end, but pen and
// brush stay as set here, so later drawing must choose its own.
void CkymChGraph::DrawFittedText(wxGraphicsContext& gc, const wxString& text, double right)
{
    // A chart lower than a line of text (64 inputs on one screen): the text in
    // the largest font that fits the chart, on the chart's background so that
    // the trace under it does not hide it.
    wxFont font = GetFont();
    // Below 6 pixels the font no longer shrinks with the chart.
    font.SetPixelSize(wxSize(0, std::max(6, static_cast<int>(m_height))));
    gc.SetFont(font, *wxBLACK);
    double w = 0.0;
    double h = 0.0;
    gc.GetTextExtent(text, &w, &h);
    const double x = right > 0.0 ? std::max(right - w - 2, 0.0) : 0.0;
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(SharedBrush(SharedSettings().m_graph_background));
    gc.DrawRectangle(x, 0, w + 2, std::min(h, m_height));
    // Text still taller than the chart is centred, losing as much at the top as at the bottom: a
    // height of 8 and text of 12 start it at -2.
    gc.DrawText(text, x + 1, std::min(0.0, (m_height - h) / 2));
    gc.SetFont(GetFont(), *wxBLACK);
}

void CkymChGraph::SetValueText(const wxString& text)
{
    // Setting the same text again costs no repaint, so this may be called often.
    if (text == m_value_text)
        return;
    m_value_text = text;
    // Over the cached picture, like the cursors: the trace is not drawn again.
    Refresh(false);
}

void CkymChGraph::DrawValueText(wxGraphicsContext& gc)
{
    if (s_value_grid || !m_title_shown || !m_channel || m_value_text.empty())
        return;
    double w = 0;
    double h = 0;
    // Black like the title beside it: the trace's colour is the trace's alone.
    gc.SetFont(GetFont(), *wxBLACK);
    gc.GetTextExtent(m_value_text, &w, &h);
    if (h > m_height)
    {
        DrawFittedText(gc, m_value_text, m_width);
        return;
    }
    // Right-aligned with a gap of 2: a text 80 wide on a chart of 300 starts at 218. One wider
    // than the chart starts at 0 and loses its end instead of its beginning.
    gc.DrawText(m_value_text, std::max(m_width - w - 2, 0.0), 0);
}

// Remembers where the shared pair stands now, since any later difference from it ends the chart's
// own view. The shared positions themselves are not changed here.
void CkymChGraph::ShowCursorsAt(int first, int second)
{
    const CDisplayState& state = DisplayState();
    m_own_cursors = true;
    m_own_for_first = state.m_cursor1;
    m_own_for_second = state.m_cursor2;
    SetCursorPositions(static_cast<float>(first), static_cast<float>(second));
}

void CkymChGraph::DrawCursors(wxGraphicsContext& gc)
{
    if (s_online || !HasValidChannel())
        return;
    const CDisplayState& state = DisplayState();
    // Modes above 2 still show two lines and negative ones none, as there are just two shared
    // cursors.
    const int count = std::clamp<int>(state.m_cursor_mode, 0, 2);
    m_cursor_count = count;
    const int n = state.m_num_data_points;
    if (count > 0 && n > 0)
    {
        const CDisplaySettings& settings = SharedSettings();
        gc.SetPen(SharedPen(settings.m_cursor_colour, settings.m_cursor_width));
        // Three cases meet here: a pair just dropped has already been replaced by the shared
        // positions, a pair still held is left alone, and otherwise the shared positions are
        // fetched for this paint.
        if (!DropOwnCursorsIfSharedMoved() && !m_own_cursors)
            FollowSharedCursors(n);
        DrawCursorLine(gc, m_cursor_frac[0], static_cast<int>(m_cursor_pos[0]));
        if (count == 2)
            DrawCursorLine(gc, m_cursor_frac[1], static_cast<int>(m_cursor_pos[1]));
    }
    if (s_media_line)
    {
        // The marker position is a fraction of the width. This line does not depend on the cursor
        // mode and is drawn even when no cursors are shown.
        const double x = state.m_media_marker_position * m_width;
        if (NeedsRepaint(x - 2, 0, 4, m_height))
        {
            wxGraphicsPath path = gc.CreatePath();
            path.MoveToPoint(x, 0);
            path.AddLineToPoint(x, m_height);
            gc.SetPen(SharedPen(wxColour(0, 255, 0), 1));
            gc.StrokePath(path);
        }
    }
}

// Draws the vertical line plus a short bar at the height of the channel's value there, using the
// pen the caller has set. The channel must be valid, which DrawCursors checks beforehand.
void CkymChGraph::DrawCursorLine(wxGraphicsContext& gc, float fraction, int position)
{
    const double x = fraction * m_width;
    // The tested strip reaches 5 to each side, as far as the bar does, so a repaint that touches
    // only the bar still redraws it.
    if (!NeedsRepaint(static_cast<int>(x - 5), 0, 10, m_height))
        return;
    wxGraphicsPath path = gc.CreatePath();
    path.MoveToPoint(x, 0);
    path.AddLineToPoint(x, m_height);
    const float y = static_cast<float>(Y(m_channel->GetNormalizedValue(position)));
    path.MoveToPoint(x - 5, y);
    path.AddLineToPoint(x + 5, y);
    gc.StrokePath(path);
}
