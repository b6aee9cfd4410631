#pragma once
// The chart of the spectrum window: one power spectrum (a list of bin values held
// by the window) drawn as a step trace over a visible span of bins, with two
// vertical cursors whose bins the window reads for its table of values. It knows
// nothing about time; the window turns bins into frequencies.
#include "charts/KymBaseChart.h"

#include <vector>

class CkymFFTChart : public CkymBaseChart
{
public:
    CkymFFTChart(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0);

    // Binds the window's spectrum (not owned; its contents change in place) and
    // takes the channel's colour for the trace (null keeps the current colour).
    void SetSpectrum(const CDisplayChannel* channel, const std::vector<double>* spectrum);
    // Visible span as fractions of the bin count, and the power range.
    void SetRange(float first, float last, float powerMin, float powerMax);
    // Bins under the two cursors; unchanged outputs without a spectrum. Not
    // limited to the bin count: readers bound them.
    void GetCursorBins(int& first, int& second) const;
    // Places the cursors on two bins of the visible span; negative bins (or no
    // spectrum) put them back at a quarter and three quarters of the width.
    virtual void SetCursorBins(int first, int second);

    void NudgeSelection(int bins) override;
    void HandleMouse(wxMouseEvent& event) override;
    void DrawCursors(wxGraphicsContext& gc) override;
    void DrawData(wxGraphicsContext& gc) override;

    float GetFirstFraction() const { return m_first; }
    float GetLastFraction() const { return m_last; }
    float GetPowerMin() const { return m_power_min; }
    float GetPowerMax() const { return m_power_max; }
    // Vertical shift the window takes (and clears) on a vertical-drag event.
    float m_pending_shift = 0.0f;

private:
    int BinCount() const { return m_spectrum ? static_cast<int>(m_spectrum->size()) : 0; }
    double PowerY(double v) const;

    const std::vector<double>* m_spectrum = nullptr;
    float m_first = 0.0f;
    float m_last = 1.0f;
    float m_power_min = 0.0f;
    float m_power_max = 0.0f;
};
