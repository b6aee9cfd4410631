#pragma once
// An axis beside the spectrum chart: ticks at round steps (five minor steps per
// major one), labels "%g" and a title. The chart reads its ticks for its grid.
// Painted into a bitmap, then copied to the window.
#include "charts/ChartAxis.h"

#include <wx/panel.h>

#include <vector>

class CSpectrumAxis : public wxPanel, public IChartAxis
{
public:
    CSpectrumAxis(wxWindow* parent, wxWindowID id, bool vertical, const wxSize& size);

    // Shows minimum..maximum with the title; repaints.
    void SetAxis(const wxString& title, double minimum, double maximum, const wxColour& colour);

    const std::vector<double>& GetMinorTicks() const override { return m_minor; }
    const std::vector<double>& GetMajorTicks() const override { return m_major; }
    bool IsAxisShown() const override { return IsShown(); }
    void SetRange(double top, double bottom) override;

    double GetMinimum() const { return m_min; }
    double GetMaximum() const { return m_max; }
    // Values at the major ticks, in order.
    const std::vector<double>& GetMajorValues() const { return m_major_values; }
    // The axis drawn at its current size.
    wxBitmap Render();

    // Major step for a span: 1, 2 or 5 times a power of ten, giving about five steps.
    static double MajorStep(double span);

private:
    void Rebuild();
    void OnPaint(wxPaintEvent& event);

    bool m_vertical;
    wxString m_title;
    double m_min = 0.0;
    double m_max = 1.0;
    wxColour m_colour{*wxBLACK};
    std::vector<double> m_minor, m_major, m_major_values;
};
