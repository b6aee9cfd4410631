#pragma once
// The chart of one display channel in the recording, analysis and scope windows.
// Live (class-wide online flag) it draws the newest window of the channel's online
// ring on every paint; otherwise it keeps background, trace and marks in a bitmap
// and only redraws the shared cursors over it.
#include "charts/KymBaseChart.h"

#include <wx/geometry.h>

#include <vector>

class CkymChGraph : public CkymBaseChart
{
public:
    CkymChGraph(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);
    ~CkymChGraph() override;

    void HandleMouse(wxMouseEvent& event) override;
    void NudgeSelection(int points) override;
    void DrawGraph(wxGraphicsContext& gc) override;
    void DrawBackground(wxGraphicsContext& gc) override;
    // A recorded view is painted from an opaque picture of the whole chart; live,
    // the background is painted straight on.
    bool PaintsWholeBackground() const override;
    void DrawData(wxGraphicsContext& gc) override;
    void DrawCursors(wxGraphicsContext& gc) override;
    // Shows the two cursors at these point indexes without moving the shared pair
    // (a host's own view of the selection); the graph follows the shared pair again
    // as soon as that moves.
    void ShowCursorsAt(int first, int second);
    bool ShowsOwnCursors() const { return m_own_cursors; }
    // A scope window's chart: the sweeps after the first in the display buffer are
    // drawn in grey under the current one, and their average in red over it while
    // the class-wide average switch is on.
    void SetSweepOverlay(bool on) { m_sweep_overlay = on; }
    bool IsSweepOverlay() const { return m_sweep_overlay; }
    // Off where a title strip above the chart names the channel.
    void SetTitleShown(bool shown) { m_title_shown = shown; }
    bool IsTitleShown() const { return m_title_shown; }
    // The channel's function value as its host measured it (name, value, units),
    // drawn at the top right over the trace and the cursors; empty draws nothing.
    void SetValueText(const wxString& text);
    const wxString& GetValueText() const { return m_value_text; }
    virtual void DrawOnlineTrace(wxGraphicsContext& gc);
    virtual void DrawTrace(wxGraphicsContext& gc);

    // How often each cached bitmap was rebuilt (tests and diagnostics).
    int GetTraceBitmapBuilds() const { return m_trace_builds; }
    int GetBackgroundBitmapBuilds() const { return m_background_builds; }

protected:
    void DrawCursorLine(wxGraphicsContext& gc, float fraction, int position);
    // True when the shared pair moved away from the one the own cursors were shown
    // against: the graph then follows the shared pair again.
    bool DropOwnCursorsIfSharedMoved();
    // The channel's title at the top left, live as offline (not while the value
    // grid shows it).
    void DrawTitle(wxGraphicsContext& gc);
    // Text in a font that fits a chart lower than a line, on the background; at
    // the left edge, or ending at `right` when that is above 0.
    void DrawFittedText(wxGraphicsContext& gc, const wxString& text, double right);
    void DrawValueText(wxGraphicsContext& gc);
    void RebuildBackground();
    // Background colour and grid, drawn into any context.
    void PaintBackground(wxGraphicsContext& gc);
    void RebuildTrace();
    // Background, trace and marks into any context (the cached picture's content).
    void PaintTrace(wxGraphicsContext& gc);
    // The cached picture kept in the 2D back end's own image and copied onto a
    // context of the same back end with no conversion; rebuilt first when asked or
    // when the size changed. False, with nothing drawn, where the context is
    // another back end's.
    bool DrawTraceImage(wxGraphicsContext& gc, bool rebuild);
    void DrawOverlaidSweeps(wxGraphicsContext& gc, int n);
    void DrawSweepAverage(wxGraphicsContext& gc, int n);

    // Draws a cached picture through the back end's copy of it, made once after each
    // rebuild: converting the bitmap anew on every paint costs more than the live trace.
    void DrawCached(wxGraphicsContext& gc, const wxBitmap& bitmap, wxGraphicsBitmap& converted);

    wxBitmap m_trace_bitmap;
    wxBitmap m_background_bitmap;
    wxGraphicsBitmap m_trace_converted;
    wxGraphicsBitmap m_background_converted;
    CCairoSurface m_trace_image;
    int m_trace_builds = 0;
    int m_background_builds = 0;
    // Set by ShowCursorsAt, with the shared pair it was shown against.
    bool m_own_cursors = false;
    int m_own_for_first = -1;
    int m_own_for_second = -1;
    bool m_sweep_overlay = false;
    bool m_title_shown = true;
    wxString m_value_text;
    std::vector<std::vector<wxPoint2DDouble>> m_sweep_points;
};
