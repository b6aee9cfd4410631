#pragma once
// One display channel in scope form: the current sweep, the earlier sweeps of the
// display in grey and, when the class-wide switch is on, their average in red.
#include "charts/KymBaseChart.h"

class CKymScopeMultiChart : public CkymBaseChart
{
public:
    CKymScopeMultiChart(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = 0);

    void HandleMouse(wxMouseEvent& event) override;
    void DrawCursors(wxGraphicsContext& gc) override;
    void DrawData(wxGraphicsContext& gc) override;
};
