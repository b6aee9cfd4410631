#pragma once
// A narrow panel of vertical axes beside a chart: for the channels of a view
// (one axis per displayed channel, in the channel's colour), for a list of
// independent axes (side by side or stacked) or for one axis given by title,
// range and number format. It draws only and takes no input.
#include "charts/ChartAxis.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/panel.h>
#include <wx/string.h>

#include <vector>

class CDisplayChannel;
class CMainWinChView;
class wxDC;

// One independent axis of the panel.
struct AxisEntry
{
    wxString title;
    float top = 0.0f;
    float bottom = 0.0f;
    wxColour colour{*wxBLACK};
    int tag = 0;   // kept for the owner; not drawn
};

class CMultiYAxisPanel : public wxPanel, public IChartAxis
{
public:
    // A text of the panel as it is placed: turned texts read upward from the
    // bottom-left corner of their rectangle.
    struct SAxisLabel
    {
        wxString text;
        wxColour colour;
        wxRect rect;
        bool turned = true;
    };

    CMultiYAxisPanel();
    CMultiYAxisPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    // Binds the panel to the view's charts; returns the last display channel of
    // the view (null without a view or without any display channel, and the
    // panel then draws its axes list or its single axis).
    CDisplayChannel* SetView(CMainWinChView* view);
    void SetAxes(const std::vector<AxisEntry>& axes, int sideBySide);
    void SetSingleAxis(const wxString& title, double top, double bottom, const wxString& format);

    // The texts and tick marks for a client area of the given size, measured
    // with the dc's font; painting draws exactly these.
    std::vector<SAxisLabel> LayOutLabels(wxDC& dc, const wxSize& client);
    // Tick marks as fractions of the height from the top (the last layout's).
    const std::vector<double>& GetTickPositions() const { return m_tick_positions; }
    int GetTickCount() const { return m_tick_count; }
    // The panel drawn at its current size.
    wxBitmap Render();

    // What a chart beside the panel reads for its grid lines.
    const std::vector<double>& GetMinorTicks() const override { return m_no_ticks; }
    const std::vector<double>& GetMajorTicks() const override { return m_tick_positions; }
    bool IsAxisShown() const override { return IsShown(); }
    void SetRange(double top, double bottom) override;

    bool IsViewMode() const { return m_last_channel != nullptr; }
    int GetPreferredWidth() const { return m_width; }

private:
    // The width of one channel's axis in a view's panel.
    int ViewColumn() const;
    void Draw(wxDC& dc, const wxSize& client);
    void OnPaint(wxPaintEvent& event);

    int m_tick_count = 4;
    std::vector<double> m_tick_positions{0.25, 0.5, 0.75};
    std::vector<CDisplayChannel*> m_display_channels;   // not owned
    std::vector<AxisEntry> m_axes;
    CDisplayChannel* m_last_channel = nullptr;
    int m_width = 50;
    wxString m_title = wxT("title");
    double m_top = 5.0;
    double m_bottom = -5.0;
    wxString m_format = wxT("%g");
    int m_side_by_side = 1;
    std::vector<double> m_no_ticks;

    wxDECLARE_DYNAMIC_CLASS(CMultiYAxisPanel);
    wxDECLARE_EVENT_TABLE();
};
