#pragma once
// The base of every chart control: paints sample arrays, XY series, scrolling
// series or the trace of a display channel, with grid, marks and cursors, in pixels
// of its client area. Data values are fractions 0..1 of the height (0 bottom).
//
// Everything is drawn offscreen into a bitmap (memory DC + graphics context) and
// then copied to the window, so copies, prints and snapshots show exactly what the
// screen shows; RenderBitmap draws a chart of any size without a visible window.
//
// GUI thread only. Data arrays, series, display channels and axis panels belong to
// the caller, who keeps them alive while the chart shows them.
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/control.h>
#include <wx/graphics.h>
#include <wx/region.h>

#include "channels/DisplaySettings.h"
#include "wx/CairoApi.h"
#include "charts/ChartPoint.h"
#include "charts/ChartRectangle.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class CDisplayChannel;
class IChartAxis;
class wxPaintDC;

// One labelled cursor, copied by value.
struct ChartCursorEntry
{
    bool m_movable = false;
    float m_fraction = 0.0f;
    float m_position = 0.0f;
    // |value|: height of the label's tick above the bottom as a fraction of the
    // height; negative puts the label below the tick.
    float m_label_height = 0.0f;
    int32_t m_value = 0;   // kept and returned unchanged
    wxString m_label;
};


class CkymBaseChart : public wxControl
{
public:
    static constexpr int MAX_CURSORS = 16;
    // Result of GetSelectedCursor when no labelled cursor is selected.
    static constexpr int NO_SELECTED_CURSOR = -14;
    // m_changed bits.
    static constexpr unsigned CHANGED_DATA = 1u;
    static constexpr unsigned CHANGED_BACKGROUND = 2u;

    CkymBaseChart(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0);
    ~CkymBaseChart() override;

    // Every paint's DC asks for the font and colours; the toolkit's answer (a look-up
    // through its style machinery) is the same for every chart and is kept.
    wxVisualAttributes GetDefaultAttributes() const override;

    // ---- Data ----
    void SetData(const float* samples, int points, int rows, const float* pointFlags);
    void SetDataSeries(const std::vector<std::deque<float>*>& series, const std::vector<wxColour>& colours);
    void SetDisplayChannel(CDisplayChannel* channel, const std::vector<int>* markerPoints = nullptr);
    virtual void SetDisplayChannels(CDisplayChannel* channel, CDisplayChannel* overlay);
    void UpdateTraceColour();
    void SetTraceColours(const wxColour& trace, const wxColour& rows);

    // ---- Cursors ----
    virtual int SetCursorMode(int count, int ignored, int mode, bool online);
    virtual int SetCursorValues(int mode, const std::vector<float>& positions, int points,
                                const std::vector<wxString>& labels, bool movable,
                                const std::vector<float>& labelHeights, const wxColour& colour);
    virtual int SetCursorEntries(int mode, const std::vector<ChartCursorEntry>& entries, int points,
                                 const wxColour& colour);
    virtual int GetCursorSettings(int& mode, std::vector<float>& positions, int& points);
    void SetCursorPositions(float first, float second);
    // A polygon whose edges the user drags (cursor mode 4).
    int SetPolygonCursor(const ChartPointList& points, const wxColour& colour);
    // An editable rectangle (cursor mode 4): four corners, edges alternately
    // vertical and horizontal. The user drags an edge, a corner (its two edges) or
    // the whole rectangle; the chart keeps the moved corners (GetPolygon), sends its
    // cursor event while the drag goes on and its graph-edited event when the
    // button is released after a move. Returns 0.
    int SetBarData(const ChartPointList& corners, const wxColour& colour);
    // After the graph-edited event: the number of the one edge dragged (1 for the
    // edge ending at corner 0, counting on), or 0 when a corner or the whole
    // rectangle was dragged; and the edges that moved, bit k - 1 for edge k.
    int GetSelectedPoint() const { return m_selected_point; }
    unsigned GetMovedEdges() const { return m_moved_edges; }
    bool IsBarEditable() const { return m_bar_editable; }
    int GetSelectedCursor(int& number, ChartCursorEntry& entry) const;
    void GetCursorIndexRange(int32_t& start, int32_t& end) const;
    virtual void NudgeSelection(int points);

    // ---- Other ----
    void SetSharedOption(bool valueGridShown);
    virtual void Redraw();
    // The data changed, the grid behind it did not (a scroll of the display).
    void RedrawData();
    // The chart at its current size (m_width x m_height), 24 bits.
    wxBitmap GetBitmap();
    // The chart drawn at the given size, without a visible window; the chart's own
    // size is restored afterwards. An empty bitmap for a size below 1.
    wxBitmap RenderBitmap(int width, int height);
    static void HsvToRgb(float& red, float& green, float& blue, float hue, float saturation, float value);

    // ---- Mouse ----
    virtual void HandleMouse(wxMouseEvent& event);
    // Hit tolerance in pixels: the display settings' click width with a bound
    // channel, else 5.
    int GetHitTolerance() const;

    // ---- Drawing steps (Vellograf charts draw in this order) ----
    virtual void DrawGraph(wxGraphicsContext& gc);
    virtual void DrawBackground(wxGraphicsContext& gc);
    // Whether DrawGraph first paints every pixel of the chart opaquely, so that a
    // picture of it needs no clearing before (a full-size fill less per frame).
    virtual bool PaintsWholeBackground() const;
    virtual void DrawData(wxGraphicsContext& gc);
    virtual void DrawMarks(wxGraphicsContext& gc);
    virtual void DrawCursors(wxGraphicsContext& gc);
    void AddTriangleMarker(wxGraphicsPath& path, double x, double y, double size) const;
    void AddSquareMarker(wxGraphicsPath& path, double x, double y, double size) const;

    // ---- Class-wide state shared by every chart ----
    // The charts' copy of the document's display settings (the data module's,
    // reached through the display state); refreshed at construction and by the data
    // setters.
    static CDisplaySettings& SharedSettings();
    static void RefreshSharedSettings();
    static bool IsOnline() { return s_online; }
    static bool IsValueGridShown() { return s_value_grid; }
    static bool IsMediaLineShown() { return s_media_line; }
    static void ShowMediaLine(bool show) { s_media_line = show; }
    static bool IsAverageShown() { return s_show_average; }
    static void ShowAverage(bool show) { s_show_average = show; }
    // Back to the start values; for tests.
    static void ResetSharedState();

    // ---- Members owners set or read directly ----
    int m_graph_style = 0;
    IChartAxis* m_x_axis = nullptr;
    IChartAxis* m_y_axis = nullptr;
    IChartAxis* m_multi_y_axis = nullptr;
    std::vector<const ChartPointList*> m_xy_series;
    std::vector<wxColour> m_series_colours;
    std::vector<int> m_series_styles;
    float m_dclick_x = 0.0f;
    float m_dclick_y = 0.0f;
    float m_drag_fraction = 0.0f;
    float m_cursor_pos[MAX_CURSORS] = {};
    float m_cursor_frac[MAX_CURSORS] = {};

    // Read access for owners and tests.
    int GetCursorMode() const { return m_cursor_mode; }
    int GetCursorCount() const { return m_cursor_count; }
    int GetNumPoints() const { return m_num_points; }
    int GetHitCursor() const { return m_hit_cursor; }
    double GetChartWidth() const { return m_width; }
    double GetChartHeight() const { return m_height; }
    unsigned GetChangedFlags() const { return m_changed; }
    // How many paint events the chart has handled (benchmarks and tests wait on it).
    int GetPaintCount() const { return m_paints; }
    // For measuring a start: once set, the next chart painted prints the
    // process's processor seconds and peak memory to the standard output and then,
    // once that paint is over, runs `end` (which ends the program) once.
    static void EndProgramAfterNextPaint(std::function<void()> end) { s_end_after_paint = std::move(end); }
    // How many of them went through the shared image (see PaintThroughSharedImage).
    int GetSharedImagePaintCount() const { return m_shared_image_paints; }
    const ChartPointList& GetPolygon() const { return m_polygon; }
    const wxColour& GetTraceColour() const { return m_trace_colour; }
    const std::vector<wxColour>& GetSeriesColours() const { return m_series_colours; }
    // Null also once the data module has replaced the channels the chart was
    // given (see SetBindsModuleChannels).
    CDisplayChannel* GetDisplayChannel() const { return ChannelsReplaced() ? nullptr : m_channel; }
    // The chart is given the data module's own display channels, which a
    // rebuild of them frees: from then on it shows none until it is given
    // channels again.
    void SetBindsModuleChannels(bool binds) { m_binds_module_channels = binds; }
    // Handles a new client size as the size event does (tests call it directly).
    void ApplySize(int width, int height);

protected:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);

    // Renders the whole chart into the bitmap (its size is the chart's).
    void RenderInto(wxBitmap& bitmap);
    // Renders the whole chart (white, then DrawGraph) into any graphics context.
    void RenderWith(wxGraphicsContext& gc);
    // The paint through an image the display server reads in place (shared memory
    // with an X server): drawn as the offscreen bitmap is, then copied to the window
    // by the server, with no conversion or transfer of the pixels on each paint.
    // False, with nothing drawn, where the back end offers no such image.
    bool PaintThroughSharedImage(wxPaintDC& dc, int width, int height);
    // Whether contexts on a bitmap shift odd-width lines by half a pixel (the
    // shared image's context is made to do the same).
    static bool BitmapContextOffsets();
    // A graphics context on a memory DC, antialiasing off, fast interpolation.
    static wxGraphicsContext* CreateContext(wxMemoryDC& dc);
    // Whether the strip needs repainting in the paint in progress (always outside
    // a paint).
    bool NeedsRepaint(double x, double y, double w, double h) const;
    // Queues a chart event with the chart's id on the chart itself.
    void PostChartEvent(wxEventType type);
    bool HasValidChannel() const;
    // Whether the data module has rebuilt the channels given to a chart bound to them.
    bool ChannelsReplaced() const;
    // Drops channels the data module has replaced (the chart then draws none).
    virtual void ForgetReplacedChannels();
    double Y(double v) const { return m_height - v * m_height; }
    // Pens and brushes from the toolkit's shared lists.
    static wxPen SharedPen(const wxColour& colour, int width);
    static wxBrush SharedBrush(const wxColour& colour);
    // Light grid colour: each component moved 60 % toward white.
    static wxColour LightGridColour(const wxColour& grid);
    // The full-height/-width grid lines at the ticks of an axis.
    void AddTickLines(wxGraphicsPath& path, const std::vector<double>& ticks, bool vertical) const;
    // The default grid of nx x ny divisions.
    void DrawDefaultGrid(wxGraphicsContext& gc, const wxPen& gridPen);
    void DrawSampleData(wxGraphicsContext& gc);
    void DrawXYSeries(wxGraphicsContext& gc);
    void DrawScrollSeries(wxGraphicsContext& gc);
    void DrawChannelData(wxGraphicsContext& gc);
    // The overlay channel's stored values scaled into the bound channel's range.
    void DrawOverlayStored(wxGraphicsContext& gc, int n);
    // Mouse handling of the charts that move the shared cursor pair.
    // rangeShift: the vertical drag moves the channel's range (channel graph).
    // markDrag: the shared cursor-drag state follows the drag.
    // testSecondAlways: cursor 2 is hit-tested also with one cursor.
    void HandleSharedCursorMouse(wxMouseEvent& event, bool rangeShift, bool markDrag, bool testSecondAlways);
    // Sets the fractions of cursors 1 and 2 from the shared pair (n display points).
    void FollowSharedCursors(int n);
    // The cursor lines with ticks at the bound channel's values (multi charts).
    void DrawSharedCursorTicks(wxGraphicsContext& gc);
    // Shared pieces of HandleMouse for subclasses with their own cursor rules:
    // whether c lies strictly within t of line; the start of an event; the polygon
    // edge drag of cursor mode 4; the left-up / double-click tail that also passes
    // the event on.
    static bool Hits(double c, double line, int t);
    // Cursor k's line against the pointer at c along an axis of the given size:
    // marks it hit, and moves it there when it is the cursor being dragged
    // (previousHit). True when it moved.
    bool TrackCursorLine(int k, int c, double size, int t, int previousHit);
    // Start of a mouse event: its position, the previous hit cursor and drag row,
    // the tolerance and cursor count; clears the hit and drag state.
    struct CMouseStart
    {
        int x, y, previousHit, previousY, tolerance, count;
    };
    CMouseStart BeginMouse(const wxMouseEvent& event);
    void DragPolygonEdge(int x, int y, int previousHit, int t);
    // Cursor mode 4 with the left button down: the rectangle of SetBarData, else
    // the polygon's edges.
    void DragPolygon(const wxMouseEvent& event, int x, int y, int previousHit, int t);
    // The rectangle of SetBarData: gripped at the press, moved while the button is
    // held, the graph-edited event at the release after a move.
    void DragBar(const wxMouseEvent& event, int x, int y, int t);
    void EndBarDrag(int x, int y);
    // The held part of the rectangle to the pointer at (x, y); the cursor event when
    // it moved.
    void MoveBarTo(int x, int y);
    // The pointer's shape over the rectangle's parts while no button is held.
    void ShowBarGripCursor(int x, int y, int t);
    // The vertical drag measure of cursor mode 3 (row y, previous row or -1).
    void DragMeasure(int y, int previousY);
    void FinishMouse(wxMouseEvent& event);
    // Ctrl-drag: the hand pointer, and the display shifts by the pointer's move
    // since previousX (-1: the drag starts here).
    void PanWithPointer(int x, int previousX);

    int m_cursor_count = 2;
    int m_cursor_mode = 1;
    bool m_cursors_movable = true;
    std::vector<ChartCursorEntry> m_cursor_entries;
    ChartPointList m_polygon;
    bool m_bar_editable = false;
    ChartRectangleGrip m_bar_grip;
    ChartPoint m_bar_last;
    bool m_bar_moved = false;
    int m_selected_point = 0;
    unsigned m_moved_edges = 0;
    wxColour m_cursor_colour{0, 0, 255};
    double m_width = 100.0;
    double m_height = 100.0;
    float m_aspect = 1.0f;
    wxColour m_trace_colour{200, 100, 100};
    wxColour m_row_colour{100, 100, 100};
    const float* m_data = nullptr;
    int m_num_points = 0;
    int m_num_rows = 1;
    const float* m_point_flags = nullptr;
    std::vector<std::deque<float>*> m_scroll_series;
    const std::vector<int>* m_marker_points = nullptr;
    // Dots of XY series style 0: circle radius and pen width (XY data chart: 1, 2).
    double m_dot_radius = 2.0;
    int m_dot_pen_width = 1;
    int m_hit_cursor = -1;
    int m_drag_y = -1;
    int m_drag_x = -1;
    CDisplayChannel* m_channel = nullptr;
    CDisplayChannel* m_channel2 = nullptr;
    bool m_binds_module_channels = false;
    uint32_t m_channel_generation = 0;   // the data module's rebuild the channels came from
    unsigned m_changed = 0;
    // Update region of the paint in progress; empty outside a paint.
    wxRegion m_update_region;
    bool m_in_paint = false;
    wxBitmap m_paint_bitmap;
    // The pictures GetBitmap drew last. A picture nobody else holds any more is drawn
    // over: a fresh full-screen picture is megabytes of new pages that the kernel
    // must find and zero, which costs about as much as drawing it. Two, because a
    // caller often keeps the previous picture while it asks for the next.
    wxBitmap m_frame_bitmaps[2];
    int m_next_frame_bitmap = 0;
    // The image of PaintThroughSharedImage, kept between paints.
    CCairoSurface m_shared_image;
    int m_paints = 0;
    int m_shared_image_paints = 0;

    static bool s_online;
    static std::function<void()> s_end_after_paint;
    static bool s_value_grid;
    static bool s_media_line;
    static bool s_show_average;

    wxDECLARE_EVENT_TABLE();
};
