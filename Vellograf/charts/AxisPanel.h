#pragma once
// The axis beside (or below) a chart: a value or time axis with ticks and numbers
// between a minimum and a maximum, or a row of given labels with a colour legend.
// The owner sets it (SetAxis) whenever its scale, units or colours change; the
// user may change the range by dragging, the wheel or the axis menu, and the panel
// then tells the owner (wxEVT_AXIS_RANGE_CHANGED), who applies the new maximum and
// minimum to its display and sets the axis again. A double click or the menu's
// "AutoScale" only asks the owner to scale (wxEVT_AXIS_AUTOSCALE).
//
// Ticks and labels are computed at each layout and drawn into an offscreen picture;
// a paint only copies it. The chart beside reads the tick positions for its grid.
//
// GUI thread only.
#include "charts/ChartAxis.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/event.h>
#include <wx/font.h>
#include <wx/panel.h>

#include <algorithm>
#include <functional>
#include <vector>

class wxDC;
class wxMenu;

// Both queued on the panel with its window id; they travel up to its parents.
wxDECLARE_EVENT(wxEVT_AXIS_AUTOSCALE, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_AXIS_RANGE_CHANGED, wxCommandEvent);

// One legend entry of a labelled axis: a square filled with a stock brush
// (0 black, 1 blue, 2 cyan, 3 green, 4 yellow, 5 grey, 6 light grey, 7 medium
// grey, 8 red, 9 transparent, 10 white) and the name beside it.
struct AxisRegion
{
    wxString m_name;
    int m_brush = 0;
};

class CAxisPanel : public wxPanel, public IChartAxis
{
public:
    enum
    {
        AXIS_HORIZONTAL = 0,        // minimum at the left, labels under the ticks
        AXIS_VERTICAL = 1,          // minimum at the bottom, labels right-aligned at the ticks
        AXIS_VERTICAL_ROTATED = 2,  // as vertical, the labels turned upward
        AXIS_LABELLED = 3           // given labels and a legend, horizontal
    };
    // Commands of the axis menu (the chart menus use the same ids).
    enum
    {
        ID_AXIS_SET_SCALE = 11221,
        ID_AXIS_PREFERRED_SCALE = 11222,
        ID_AXIS_ZOOM_IN = 11223,
        ID_AXIS_AUTOSCALE = 11224,
        ID_AXIS_ZOOM_OUT = 11226
    };
    // Room per label of a horizontal axis, before the user-interface scale.
    static constexpr int HORIZONTAL_LABEL_SPACE = 55;

    // For creation by class name: call Create afterwards.
    CAxisPanel();
    CAxisPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0);
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxT("panel"));

    // The owner's call: title, range (also kept as the preferred range), kind,
    // minor intervals per label interval (at least 1: a smaller count is refused
    // and 1 taken), whether labels are times in seconds,
    // number format (kept; labels use SI prefixes or the time format) and text
    // colour. Lays out and redraws; posts nothing.
    void SetAxis(const wxString& title, double max, double min, int mode, int minorDivisions, bool timeAxis,
                 const wxString& numberFormat, const wxColour& textColour);
    // A minor-interval count that later SetAxis calls keep, whatever count they pass
    // (at least 1); lays out and redraws. Unlocking lets SetAxis set it again.
    void LockMinorDivisions(int minorDivisions);
    void UnlockMinorDivisions() { m_minor_divisions_locked = false; }
    // Vertical axes: at least this many text lines from one number to the next
    // (0, the default: one line and two pixels, as close as the numbers fit).
    void SetLeastLabelLines(int lines) { m_least_label_lines = std::max(0, lines); }
    bool AreMinorDivisionsLocked() const { return m_minor_divisions_locked; }
    // A new range with the same step, preferred range and kind; lays out and
    // redraws; posts nothing.
    void SetRange(double max, double min) override;
    // Labels and their positions (fractions of the width) of a labelled axis, and
    // its legend; both only stored, shown at the next layout.
    void SetLabels(const std::vector<wxString>& labels, const std::vector<double>& positions);
    void SetRegions(const std::vector<AxisRegion>& regions);
    // Recomputes ticks and labels for the client size and redraws the picture.
    void UpdateAxis();
    // The whole axis into a device context of the panel's size.
    void DrawAxis(wxDC& dc);
    // The text of a label value: a time, or the number with an SI prefix.
    void FormatLabel(double value, wxString& result) const;
    // A shorter text of a number, for a label that does not fit ("-1K" for -1000).
    static wxString ShortNumber(double value);

    // ---- The user's range changes (menu, keys, tests); each tells the owner ----
    // The range halves about its middle.
    void ZoomIn();
    // The range grows by half about its middle.
    void ZoomOut();
    // Back to the range last given by SetAxis.
    void PreferredScale();
    // Asks the owner to scale to its data.
    void RequestAutoScale();
    // A range typed by the user.
    void ApplyRange(double max, double min);

    // ---- The right-button menu ----
    void EnableScaleMenu(bool enable) { m_show_menu = enable; }
    bool IsScaleMenuEnabled() const { return m_show_menu; }
    // "Set Scale...", "Zoom In", "AutoScale", "Zoom Out"; the caller owns it.
    wxMenu* BuildMenu() const;
    // Receives the menu in place of popping it up (a popped-up menu holds the
    // event loop until chosen).
    void SetMenuPopupHook(std::function<void(wxMenu&)> hook) { m_menu_popup_hook = std::move(hook); }

    // ---- What the chart beside reads ----
    const std::vector<double>& GetMinorTicks() const override { return m_minor_ticks; }
    const std::vector<double>& GetMajorTicks() const override { return m_label_positions; }
    bool IsAxisShown() const override { return IsShown(); }

    // ---- Read access (owners and tests) ----
    double GetMaximum() const { return m_max; }
    double GetMinimum() const { return m_min; }
    double GetPreferredMaximum() const { return m_preferred_max; }
    double GetPreferredMinimum() const { return m_preferred_min; }
    double GetStep() const { return m_step; }
    int GetMode() const { return m_mode; }
    int GetMinorDivisions() const { return m_minor_divisions; }
    const wxString& GetTitle() const { return m_title; }
    const wxColour& GetTextColour() const { return m_text_colour; }
    const std::vector<double>& GetLabelValues() const { return m_label_values; }
    const std::vector<double>& GetLabelPositions() const { return m_label_positions; }
    const std::vector<wxString>& GetLabels() const { return m_labels; }
    int GetLabelCount() const { return m_label_count; }
    int GetTextHeight() const { return m_text_height; }
    const wxFont& GetAxisFont() const { return m_font; }
    const wxColour& GetAxisBackground() const { return m_background_colour; }
    // The axis as it is drawn at its current size.
    wxBitmap Render();

    // The background the axis is drawn on (its picture is redrawn).
    bool SetBackgroundColour(const wxColour& colour) override;

    // The base step of a range (before the layout refines it): a power of ten, one
    // decade below the range's for ranges below 10; for times 1 ms, 1 s, 1 min or
    // 1 h. 1 for a range without a logarithm.
    static double BaseStep(double range, bool timeAxis);

private:
    void Init();
    void ComputeTicks();
    void DrawHorizontal(wxDC& dc);
    void DrawLabelled(wxDC& dc);
    void DrawVertical(wxDC& dc);
    // Measures a text: its width, and its height kept as the text height.
    int Measure(wxDC& dc, const wxString& text);
    void Post(wxEventType type);

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnCommand(wxCommandEvent& event);

    std::vector<double> m_minor_ticks;
    std::vector<double> m_label_positions;
    int m_width = 100;
    int m_height = 20;
    wxString m_number_format = wxT("%g");
    int m_mode = AXIS_HORIZONTAL;
    int m_minor_divisions = 2;
    bool m_minor_divisions_locked = false;
    int m_least_label_lines = 0;
    int m_text_height = 15;
    std::vector<double> m_label_values;
    std::vector<wxString> m_labels;
    std::vector<AxisRegion> m_regions;
    bool m_time_axis = false;
    int m_label_count = 0;
    wxString m_title;
    double m_max = 5.0;
    double m_min = -5.0;
    double m_preferred_max = 5.0;
    double m_preferred_min = -5.0;
    // 0 until the first SetAxis: no labels before the owner has set the axis.
    double m_step = 0.0;
    wxColour m_text_colour{*wxBLACK};
    wxColour m_background_colour;
    wxBitmap m_bitmap;
    wxFont m_font;
    int m_drag_y = -1;
    int m_drag_x = -1;
    int m_drag_end = 0;   // 0 none, 1 the maximum, 2 the minimum
    bool m_show_menu = false;
    std::function<void(wxMenu&)> m_menu_popup_hook;

    wxDECLARE_DYNAMIC_CLASS(CAxisPanel);
    wxDECLARE_EVENT_TABLE();
};
