#pragma once
// The chart on which the analysis dialogs draw prepared XY plots (loops, fits
// against their data, scatter plots, stacked spectra, filled areas). The caller
// computes every point as a fraction of the plot area and keeps the point lists
// alive and unchanged in size until the next SetData; the value ranges behind
// them are the caller's, who converts cursor fractions back into its units.
//
// Series style codes: 0 dots, 1 separate segments (0-1, 2-3, ...), 2..13 polyline
// of pen width code - 2, 14 filled area over all points but the last, 15 nothing,
// 16 colour-graded lines stacked 10 pixels apart per series, others nothing.
#include "charts/KymBaseChart.h"

#include <vector>

class CXYDataChart : public CkymBaseChart
{
public:
    CXYDataChart(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0);

    // Replaces the series (not owned), their colours and style codes. Missing
    // colours: the trace colour when none is given, then the row colour; missing
    // styles: dots and segments when none is given, then a polyline of the
    // display settings' graph line width.
    void SetData(const std::vector<const ChartPointList*>& series, std::vector<wxColour> colours,
                 std::vector<int> styles);

    void HandleMouse(wxMouseEvent& event) override;
    // Positions are in units of `scale` (a scale below 1 counts as 1); at most 16
    // cursors; returns the cursor count.
    int SetCursorValues(int mode, const std::vector<float>& positions, int scale,
                        const std::vector<wxString>& labels, bool movable, const std::vector<float>& labelHeights,
                        const wxColour& colour) override;
    void DrawData(wxGraphicsContext& gc) override;
    // The fraction (0..1 across or up the plot) of each cursor; returns 0.
    virtual int GetCursorPositions(std::vector<float>& out);

    const std::vector<ChartCursorEntry>& GetCursorEntries() const { return m_cursor_entries; }
};
