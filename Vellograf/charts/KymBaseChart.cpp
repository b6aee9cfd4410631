/*
 * Holds what a chart control shows (plain samples, scrolling series or a display channel), its
 * cursors and its size, and carries a finished picture to the window or to a bitmap. The data
 * setters keep pointers to the source, drop what another source had left where needed, raise bits
 * in m_changed and ask for a refresh. The paint handler then renders through DrawGraph, either
 * into an image shared with the window system or into an offscreen bitmap that is copied. The
 * static options and display settings are common to all charts, so a change made through one chart
 * affects the others.
 */
#include "charts/KymBaseChart.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/ChartEvents.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/gdicmn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <sys/resource.h>
#include <unistd.h>

wxBEGIN_EVENT_TABLE(CkymBaseChart, wxControl)
    EVT_PAINT(CkymBaseChart::OnPaint)
    EVT_SIZE(CkymBaseChart::OnSize)
    EVT_MOUSE_EVENTS(CkymBaseChart::OnMouse)
    EVT_MAGNIFY(CkymBaseChart::OnMouse)
wxEND_EVENT_TABLE()

bool CkymBaseChart::s_online = false;
bool CkymBaseChart::s_value_grid = false;
bool CkymBaseChart::s_media_line = false;
bool CkymBaseChart::s_show_average = false;
// One-shot callback: the first paint of a chart with a usable size reports the process's resource
// use, then moves the callback out and queues it, which leaves this empty for later paints.
std::function<void()> CkymBaseChart::s_end_after_paint;

// The settings are built on the first call, so they can be used whatever the order in which other
// statics are set up. Callers get a reference to the one shared object, not a copy.
CDisplaySettings& CkymBaseChart::SharedSettings()
{
    static CDisplaySettings settings;
    return settings;
}

// Takes a copy, so a later edit of the document's settings reaches the charts at the next call:
// from the constructor, SetData or SetDataSeries here. SetDisplayChannel does not call it.
void CkymBaseChart::RefreshSharedSettings()
{
    // The document's display settings are the data module's, which it links into
    // the display state; without a data module the defaults stay.
    if (const CDisplaySettings* doc = DisplayState().m_display_settings)
        SharedSettings() = *doc;
}

void CkymBaseChart::ResetSharedState()
{
    s_online = false;
    s_value_grid = false;
    s_media_line = false;
    s_show_average = false;
    SharedSettings() = CDisplaySettings();
}

// The paint background style tells the toolkit not to erase the window first, which avoids flicker
// but obliges the paint handler to cover the whole area itself.
CkymBaseChart::CkymBaseChart(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, pos, size, style | wxBORDER_NONE, wxDefaultValidator, "control");
    SetBackgroundColour(*wxWHITE);
    m_cursor_frac[0] = -0.5f;
    m_cursor_frac[1] = 0.5f;
    RefreshSharedSettings();
}

CkymBaseChart::~CkymBaseChart() = default;

// The base class is asked once and its answer serves every later call on any chart, so a theme
// change while the program runs is not picked up here.
wxVisualAttributes CkymBaseChart::GetDefaultAttributes() const
{
    static const wxVisualAttributes attributes = wxControl::GetDefaultAttributes();
    return attributes;
}

// ---- Data ----

void CkymBaseChart::SetData(const float* samples, int points, int rows, const float* pointFlags)
{
    // The samples and flags are kept as pointers, not copied: the caller must keep both buffers
    // alive until another source is set. Negative counts become 0 points, and there is at least
    // one row.
    RefreshSharedSettings();
    m_data = samples;
    m_num_points = std::max(points, 0);
    m_num_rows = std::max(rows, 1);
    m_point_flags = pointFlags;
    m_channel = nullptr;
    m_xy_series.clear();
    m_scroll_series.clear();
    m_series_colours.clear();
    m_changed |= CHANGED_DATA;
    Refresh();
}

// The vector is copied but its deques are not, so they must outlive their use here. Missing
// colours are filled with the trace colour: three series with one colour leave the second and
// third in m_trace_colour.
void CkymBaseChart::SetDataSeries(const std::vector<std::deque<float>*>& series, const std::vector<wxColour>& colours)
{
    RefreshSharedSettings();
    m_data = nullptr;
    m_num_points = 0;
    m_num_rows = 0;
    m_point_flags = nullptr;
    m_channel = nullptr;
    m_xy_series.clear();
    m_scroll_series = series;
    m_series_colours = colours;
    m_graph_style = 6;
    while (m_series_colours.size() < m_scroll_series.size())
        m_series_colours.push_back(m_trace_colour);
    m_changed |= CHANGED_DATA | CHANGED_BACKGROUND;
    Refresh();
}

void CkymBaseChart::SetDisplayChannel(CDisplayChannel* channel, const std::vector<int>* markerPoints)
{
    m_channel = channel;
    // Noting the generation along with the pointer is what lets ChannelsReplaced tell later that
    // the pointer belongs to an earlier set of channels.
    m_channel_generation = DisplayState().m_channel_generation;
    m_marker_points = markerPoints;
    m_data = nullptr;
    if (channel)
    {
        m_trace_colour = channel->GetColour();
        const CDisplayState& state = DisplayState();
        m_num_points = state.m_num_data_points;
        // A cursor's fraction is its index over the last index, not over the count: with 1001
        // points, index 250 gives 0.25. With one point or none the fraction is 0, which avoids
        // dividing by zero. A null channel leaves the cursors and point count as they were.
        const double last = m_num_points - 1;
        m_cursor_pos[0] = static_cast<float>(state.m_cursor1);
        m_cursor_pos[1] = static_cast<float>(state.m_cursor2);
        m_cursor_frac[0] = last > 0 ? static_cast<float>(state.m_cursor1 / last) : 0.0f;
        m_cursor_frac[1] = last > 0 ? static_cast<float>(state.m_cursor2 / last) : 0.0f;
    }
    m_changed |= CHANGED_DATA | CHANGED_BACKGROUND;
    Refresh();
}

// The overlay and cursor mode are set first, because SetDisplayChannel comes last to fill in the
// cursor positions from the display state and ask for the refresh. A chart still in mode 0 gets
// two cursors in mode 1; a mode already chosen is kept.
void CkymBaseChart::SetDisplayChannels(CDisplayChannel* channel, CDisplayChannel* overlay)
{
    m_channel = channel;
    m_channel2 = overlay;
    m_channel_generation = DisplayState().m_channel_generation;
    if (channel && channel->HasValidSettings())
    {
        m_trace_colour = channel->GetColour();
        if (DisplayState().m_cursor_mode == 0)
            SetCursorMode(2, 1, 1, s_online);
    }
    SetDisplayChannel(channel, m_marker_points);
}

void CkymBaseChart::UpdateTraceColour()
{
    if (HasValidChannel())
        m_trace_colour = m_channel->GetColour();
    m_changed |= CHANGED_DATA;
    Refresh();
}

void CkymBaseChart::SetTraceColours(const wxColour& trace, const wxColour& rows)
{
    m_trace_colour = trace;
    m_row_colour = rows;
}

bool CkymBaseChart::HasValidChannel() const
{
    // The order matters: the generation is compared before the channel is followed, since a
    // pointer from a replaced set may no longer lead to a live object.
    return m_channel && !ChannelsReplaced() && m_channel->HasValidSettings();
}

// Compares numbers and never follows a channel pointer, so it can be asked even after the channels
// are gone. A chart that does not bind the module's channels is never considered out of date.
bool CkymBaseChart::ChannelsReplaced() const
{
    return m_binds_module_channels && m_channel_generation != DisplayState().m_channel_generation;
}

// Drops both pointers without following them and adopts the current generation, so the work
// happens once per replacement. Both change bits are raised because the channel's trace and scales
// may be part of either picture.
void CkymBaseChart::ForgetReplacedChannels()
{
    if (!ChannelsReplaced())
        return;
    m_channel = nullptr;
    m_channel2 = nullptr;
    m_channel_generation = DisplayState().m_channel_generation;
    m_changed |= CHANGED_DATA | CHANGED_BACKGROUND;
}

// ---- Cursors ----

int CkymBaseChart::SetCursorMode(int count, int /*ignored*/, int mode, bool online)
{
    m_cursor_count = std::clamp(count, 0, MAX_CURSORS);
    m_cursor_mode = mode;
    s_online = online;
    // Mode 5 places the cursors at 30 % and 60 % of the display and writes the indices to the
    // shared display state: 1000 points give 300 and 600. Fractions of an index are cut off.
    if (mode == 5)
    {
        CDisplayState& state = DisplayState();
        m_num_points = state.m_num_data_points;
        state.SetCursorIndices(static_cast<int32_t>(m_num_points * 0.3), static_cast<int32_t>(m_num_points * 0.6),
                               online);
        m_cursor_frac[0] = 0.3f;
        m_cursor_frac[1] = 0.6f;
    }
    return m_cursor_count;
}

// In mode 1 a position is a sample index and its fraction is derived from the point count: index
// 25 of 101 points gives 0.25. In mode 2 the value serves as both position and fraction. Other
// modes keep the earlier positions. Positions beyond MAX_CURSORS are ignored, and a missing label
// height counts as 0.
int CkymBaseChart::SetCursorValues(int mode, const std::vector<float>& positions, int points,
                                   const std::vector<wxString>& labels, bool movable,
                                   const std::vector<float>& labelHeights, const wxColour& colour)
{
    m_cursors_movable = movable;
    m_cursor_mode = mode;
    m_cursor_colour = colour;
    m_cursor_count = static_cast<int>(std::min<size_t>(positions.size(), MAX_CURSORS));
    m_num_points = points;
    m_cursor_entries.resize(static_cast<size_t>(m_cursor_count));
    for (int i = 0; i < m_cursor_count; ++i)
    {
        ChartCursorEntry& entry = m_cursor_entries[static_cast<size_t>(i)];
        entry.m_label_height = 0.0f;
        if (mode == 1)
        {
            m_cursor_pos[i] = positions[static_cast<size_t>(i)];
            m_cursor_frac[i] = points > 1 ? m_cursor_pos[i] / static_cast<float>(points - 1) : 0.0f;
        }
        else if (mode == 2)
        {
            m_cursor_pos[i] = m_cursor_frac[i] = positions[static_cast<size_t>(i)];
        }
        entry.m_fraction = m_cursor_frac[i];
        entry.m_position = m_cursor_pos[i];
        if (static_cast<size_t>(i) < labelHeights.size())
            entry.m_label_height = labelHeights[static_cast<size_t>(i)];
        if (static_cast<size_t>(i) < labels.size())
            entry.m_label = labels[static_cast<size_t>(i)];
        entry.m_movable = m_cursors_movable;
    }
    return m_cursor_count;
}

// Here each entry carries its own movable flag, and the chart counts as movable as soon as one
// entry in use is. Entries beyond MAX_CURSORS stay in the stored list but take no part in the
// cursor count or arrays.
int CkymBaseChart::SetCursorEntries(int mode, const std::vector<ChartCursorEntry>& entries, int points,
                                    const wxColour& colour)
{
    m_cursor_entries = entries;
    m_cursor_mode = mode;
    m_cursor_colour = colour;
    m_cursor_count = static_cast<int>(std::min<size_t>(entries.size(), MAX_CURSORS));
    m_num_points = points;
    m_cursors_movable = false;
    for (int i = 0; i < m_cursor_count; ++i)
    {
        ChartCursorEntry& entry = m_cursor_entries[static_cast<size_t>(i)];
        m_cursor_pos[i] = entry.m_position;
        if (mode == 1)
            m_cursor_frac[i] = points > 1 ? entry.m_position / static_cast<float>(points - 1) : 0.0f;
        else if (mode == 2)
            m_cursor_frac[i] = entry.m_position;
        entry.m_fraction = m_cursor_frac[i];
        if (entry.m_movable)
            m_cursors_movable = true;
    }
    return m_cursor_count;
}

int CkymBaseChart::GetCursorSettings(int& mode, std::vector<float>& positions, int& points)
{
    mode = m_cursor_mode;
    points = m_num_points;
    // Without points there is no index to give, so mode 1 hands out the fractions with a point
    // count of 1. This also overwrites the stored positions: a fraction of 0.3 becomes position
    // 0.3.
    if (points == 0 && m_cursor_mode == 1)
    {
        points = 1;
        for (int i = 0; i < MAX_CURSORS; ++i)
            m_cursor_pos[i] = m_cursor_frac[i];
    }
    positions.assign(m_cursor_pos, m_cursor_pos + std::clamp(m_cursor_count, 0, MAX_CURSORS));
    return 0;
}

void CkymBaseChart::SetCursorPositions(float first, float second)
{
    if (m_cursor_mode == 1)
    {
        const float last = static_cast<float>(m_num_points - 1);
        m_cursor_pos[0] = first;
        m_cursor_pos[1] = second;
        m_cursor_frac[0] = last > 0 ? first / last : 0.0f;
        m_cursor_frac[1] = last > 0 ? second / last : 0.0f;
    }
    else if (m_cursor_mode == 2)
    {
        // Mode 2 takes values from 1 down to -1 and turns them into fractions growing the other
        // way: 1 gives 0, 0 gives 0.5 and -1 gives 1.
        m_cursor_pos[0] = first;
        m_cursor_pos[1] = second;
        m_cursor_frac[0] = (1.0f - first) * 0.5f;
        m_cursor_frac[1] = (1.0f - second) * 0.5f;
    }
    Refresh();
}

// Copies the points and ends any bar editing in progress by clearing its grip. It asks for no
// refresh, so the polygon appears with the next drawing.
int CkymBaseChart::SetPolygonCursor(const ChartPointList& points, const wxColour& colour)
{
    m_cursor_mode = 4;
    m_polygon = points;
    m_cursor_colour = colour;
    m_bar_editable = false;
    m_bar_grip = {};
    return 0;
}

int CkymBaseChart::GetSelectedCursor(int& number, ChartCursorEntry& entry) const
{
    // m_hit_cursor counts from 1 and 0 means no hit, so the number becomes -1 then. It is written
    // even when the call fails, while the entry stays untouched.
    number = m_hit_cursor - 1;
    if (number < 0 || number >= static_cast<int>(m_cursor_entries.size()))
        return NO_SELECTED_CURSOR;
    entry = m_cursor_entries[static_cast<size_t>(number)];
    return 0;
}

// Without a valid channel neither output is written, so callers should set both beforehand.
void CkymBaseChart::GetCursorIndexRange(int32_t& start, int32_t& end) const
{
    if (HasValidChannel())
        DisplayState().GetCursorIndexRange(&start, &end);
}

// ---- Other ----

void CkymBaseChart::SetSharedOption(bool valueGridShown)
{
    // The option is static, but just this chart is marked changed and refreshed; the others have
    // to be redrawn separately.
    s_value_grid = valueGridShown;
    m_changed |= CHANGED_DATA;
    Refresh();
}

void CkymBaseChart::Redraw()
{
    m_changed |= CHANGED_DATA | CHANGED_BACKGROUND;
    Refresh(true);
}

// Leaves the background bit alone, so a change of data does not by itself demand a new background
// as Redraw does.
void CkymBaseChart::RedrawData()
{
    m_changed |= CHANGED_DATA;
    Refresh(false);
}

// Expects a hue in degrees from 0 to below 360 and saturation and value from 0 to 1; results run
// from 0 to 255. Hue 90 at full saturation and value falls halfway into sector 1, so q is 0.5 and
// the result is 127.5, 255, 0.
void CkymBaseChart::HsvToRgb(float& red, float& green, float& blue, float hue, float saturation, float value)
{
    const float v = value;
    const float s = saturation;
    // Grey has no hue, so this returns before the hue is used at all.
    if (s == 0.0f)
    {
        red = green = blue = v * 255.0f;
        return;
    }
    const float h = hue / 60.0f;
    const int i = static_cast<int>(std::floor(h));
    const float f = h - static_cast<float>(i);
    const float p = (1.0f - s) * v;
    const float q = (1.0f - f * s) * v;
    const float t = (1.0f - (1.0f - f) * s) * v;
    switch (i)
    {
    case 0: red = v; green = t; blue = p; break;
    case 1: red = q; green = v; blue = p; break;
    case 2: red = p; green = v; blue = t; break;
    case 3: red = p; green = q; blue = v; break;
    case 4: red = t; green = p; blue = v; break;
    default: red = v; green = p; blue = q; break;
    }
    red *= 255.0f;
    green *= 255.0f;
    blue *= 255.0f;
}

// ---- Size, paint and offscreen rendering ----

void CkymBaseChart::ApplySize(int width, int height)
{
    // An empty size is ignored and the last usable one kept, which also keeps the aspect division
    // below from dividing by zero. An unchanged size returns early, so repeated size events cause
    // no redraw.
    if (width <= 0 || height <= 0)
        return;
    if (width == static_cast<int>(m_width) && height == static_cast<int>(m_height))
        return;
    m_changed |= CHANGED_DATA | CHANGED_BACKGROUND;
    m_width = width;
    m_height = height;
    m_aspect = static_cast<float>(m_height / m_width);
    SetBackgroundColour(SharedSettings().GetBackground());
    Redraw();
}

void CkymBaseChart::OnSize(wxSizeEvent& event)
{
    const wxSize size = GetClientSize();
    ApplySize(size.GetWidth(), size.GetHeight());
    event.Skip();
}

// The caller owns the result, which may be null, and must destroy it before the DC.
// PaintThroughSharedImage applies the same two quality settings, so both paint paths draw alike.
wxGraphicsContext* CkymBaseChart::CreateContext(wxMemoryDC& dc)
{
    wxGraphicsContext* gc = wxGraphicsContext::Create(dc);
    if (gc)
    {
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
        gc->SetInterpolationQuality(wxINTERPOLATION_FAST);
    }
    return gc;
}

void CkymBaseChart::RenderInto(wxBitmap& bitmap)
{
    wxMemoryDC dc(bitmap);
    const bool drawn = m_width > 0 && m_height > 0;
    // A new bitmap's contents are undefined, so it is cleared to white unless the chart itself
    // covers every pixel; that saves filling the area twice.
    if (!drawn || !PaintsWholeBackground())
    {
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
    }
    if (!drawn)
        return;
    // Declared after the DC and therefore destroyed before it, so the context finishes its drawing
    // while the bitmap is still selected.
    std::unique_ptr<wxGraphicsContext> gc(CreateContext(dc));
    if (gc)
        DrawGraph(*gc);
}

void CkymBaseChart::RenderWith(wxGraphicsContext& gc)
{
    // Comes before any drawing, so that DrawGraph does not meet pointers to channels replaced
    // since the last rendering.
    ForgetReplacedChannels();
    const bool drawn = m_width > 0 && m_height > 0;
    if (!drawn || !PaintsWholeBackground())
    {
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.SetBrush(*wxWHITE_BRUSH);
        gc.DrawRectangle(0, 0, m_width, m_height);
    }
    if (drawn)
        DrawGraph(gc);
}

wxBitmap CkymBaseChart::GetBitmap()
{
    const int w = static_cast<int>(m_width);
    const int h = static_cast<int>(m_height);
    if (w < 1 || h < 1)
        return wxBitmap();
    // A reference count of 1 means that nobody outside still holds the picture, so it can be drawn
    // over. If a caller keeps both pictures, the next call puts a new bitmap into one slot; the
    // caller's copy lives on through its own reference.
    for (wxBitmap& kept : m_frame_bitmaps)
        if (kept.IsOk() && kept.GetWidth() == w && kept.GetHeight() == h && kept.GetRefData()->GetRefCount() == 1)
        {
            RenderInto(kept);
            return kept;
        }
    wxBitmap& slot = m_frame_bitmaps[m_next_frame_bitmap];
    m_next_frame_bitmap = 1 - m_next_frame_bitmap;
    slot = wxBitmap(w, h, 24);
    RenderInto(slot);
    return slot;
}

// Borrows the chart at another size: width, height and aspect are swapped in, rendered through
// GetBitmap and put back. The window is neither resized nor refreshed. At the chart's own size the
// change bits stay as they are, so nothing is rebuilt needlessly.
wxBitmap CkymBaseChart::RenderBitmap(int width, int height)
{
    if (width < 1 || height < 1)
        return wxBitmap();
    const double oldWidth = m_width;
    const double oldHeight = m_height;
    const float oldAspect = m_aspect;
    const bool resized = width != static_cast<int>(oldWidth) || height != static_cast<int>(oldHeight);
    if (resized)
    {
        m_width = width;
        m_height = height;
        m_aspect = static_cast<float>(m_height / m_width);
        m_changed |= CHANGED_DATA | CHANGED_BACKGROUND;
    }
    wxBitmap bitmap = GetBitmap();
    if (resized)
    {
        m_width = oldWidth;
        m_height = oldHeight;
        m_aspect = oldAspect;
        // Cached pictures were made at the other size.
        m_changed |= CHANGED_DATA | CHANGED_BACKGROUND;
    }
    return bitmap;
}

void CkymBaseChart::OnPaint(wxPaintEvent& /*event*/)
{
    // Must be created even when nothing is drawn: a paint handler without a paint DC can leave the
    // area invalid and be called again and again.
    wxPaintDC dc(this);
    ++m_paints;
    const int w = static_cast<int>(m_width);
    const int h = static_cast<int>(m_height);
    if (w < 1 || h < 1)
        return;
    // NeedsRepaint consults this region while m_in_paint is set. Both are reset after rendering,
    // so a later offscreen picture is drawn in full.
    m_update_region = GetUpdateRegion();
    m_in_paint = true;
    const bool painted = PaintThroughSharedImage(dc, w, h);
    m_shared_image_paints += painted;
    // Else drawn offscreen and copied: reading back a window DC gives blank images
    // on GTK 3, and copies of the chart must show what the screen shows.
    if (!painted)
    {
        if (!m_paint_bitmap.IsOk() || m_paint_bitmap.GetWidth() != w || m_paint_bitmap.GetHeight() != h)
            m_paint_bitmap = wxBitmap(w, h, 24);
        RenderInto(m_paint_bitmap);
    }
    m_in_paint = false;
    m_update_region.Clear();
    if (!painted)
        dc.DrawBitmap(m_paint_bitmap, 0, 0, false);
    if (s_end_after_paint)
    {
        // The peak is given in units of 1024 bytes on Linux, hence the conversion: 100000 becomes
        // 102.4 MB. Processor time is user and system time together.
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        std::printf("first chart painted: processor %.3f s, peak resident %.1f MB\n",
                    static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
                    static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6);
        std::fflush(stdout);
        // Not from inside the paint: the end closes the windows.
        wxTheApp->CallAfter(std::exchange(s_end_after_paint, {}));
    }
}

// Finds out once, on a one-pixel bitmap, whether the toolkit shifts coordinates for bitmap
// contexts, and keeps the answer for the rest of the run. A context that cannot be created counts
// as no shift.
bool CkymBaseChart::BitmapContextOffsets()
{
    static const bool offsets = []() {
        wxBitmap bitmap(1, 1, 24);
        wxMemoryDC dc(bitmap);
        std::unique_ptr<wxGraphicsContext> gc(CreateContext(dc));
        return gc && gc->OffsetEnabled();
    }();
    return offsets;
}

// Each false return comes before anything is drawn on the window, so OnPaint can fall back to its
// bitmap. The renderer is compared first because the native handle is a cairo context only when
// cairo made it.
bool CkymBaseChart::PaintThroughSharedImage(wxPaintDC& dc, int width, int height)
{
    const CCairoApi& api = CCairoApi::Get();
    wxGraphicsContext* screen = dc.GetGraphicsContext();
    wxGraphicsRenderer* cairo = wxGraphicsRenderer::GetCairoRenderer();
    if (!api.ok || !screen || !cairo || screen->GetRenderer() != cairo)
        return false;
    void* cr = screen->GetNativeContext();
    if (!cr)
        return false;
    // The image is kept between paints and replaced when the size differs. Cairo reports a failed
    // creation through an error surface rather than null, so the status is tested as well as the
    // pointer.
    void* image = m_shared_image.Get();
    if (!image || api.imageWidth(image) != width || api.imageHeight(image) != height)
    {
        // An image "similar" to the window's: in shared memory the X server reads.
        m_shared_image.Reset(api.createSimilarImage(api.getTarget(cr), CCairoApi::FORMAT_RGB24, width, height));
        image = m_shared_image.Get();
        if (!image || api.surfaceStatus(image) != CCairoApi::STATUS_SUCCESS ||
            api.surfaceType(image) != CCairoApi::SURFACE_IMAGE)
        {
            m_shared_image.Reset();
            return false;
        }
    }
    // The inner block ends the toolkit's context, and with it any drawing it still holds, before
    // the image is flushed and used as a source.
    void* imageContext = api.create(image);
    {
        // The toolkit's context takes its own reference.
        std::unique_ptr<wxGraphicsContext> gc(cairo->CreateContextFromNativeContext(imageContext));
        api.destroy(imageContext);
        if (!gc)
            return false;
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
        gc->SetInterpolationQuality(wxINTERPOLATION_FAST);
        // Lines fall on the same pixels as in the offscreen bitmap.
        gc->EnableOffset(BitmapContextOffsets());
        RenderWith(*gc);
    }
    // Pending drawing has to reach the image's memory before that is read. Save and restore keep
    // the image from staying behind as the source in the window's own context.
    api.flush(image);
    // The server copies the image within the paint's clip (the update region).
    api.save(cr);
    api.setSourceSurface(cr, image, 0, 0);
    api.paint(cr);
    api.restore(cr);
    return true;
}

// Lets drawing code skip parts outside the area being painted. Outside a paint, or with an empty
// region, the answer is yes; a partial overlap also counts as yes.
bool CkymBaseChart::NeedsRepaint(double x, double y, double w, double h) const
{
    if (!m_in_paint || m_update_region.IsEmpty())
        return true;
    return m_update_region.Contains(wxRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(std::ceil(w)),
                                           static_cast<int>(std::ceil(h)))) != wxOutRegion;
}

// The queue takes ownership of the event, so it must come from the heap and not be deleted here.
// Handlers run later from the event loop, not inside this call.
void CkymBaseChart::PostChartEvent(wxEventType type)
{
    auto* event = new wxCommandEvent(type, GetId());
    event->SetEventObject(this);
    wxQueueEvent(this, event);
}

// Tests the channel pointer without following it, so a replaced channel does no harm here. Without
// a channel the tolerance is fixed at 5.
int CkymBaseChart::GetHitTolerance() const
{
    return m_channel ? SharedSettings().m_cursor_click_width : 5;
}
