#pragma once
// All display channels of a view overlaid in one plot area, with the shared cursor
// pair; the last channel of the view carries the cursor ticks.
#include "charts/KymBaseChart.h"

#include <vector>

class CMainWinChView;

class CKymMultiChart : public CkymBaseChart
{
public:
    CKymMultiChart(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = 0);

    // Binds the display channels of the view's chart list (none: empties the chart);
    // returns the primary channel.
    CDisplayChannel* SetView(const CMainWinChView* view);
    // Takes the view's display channels in order (entries may be null); binds the
    // last non-null one as the primary channel and returns it (null when none).
    CDisplayChannel* SetViewChannels(const std::vector<CDisplayChannel*>& channels);
    const std::vector<CDisplayChannel*>& GetViewChannels() const { return m_view_channels; }

    void HandleMouse(wxMouseEvent& event) override;
    void DrawCursors(wxGraphicsContext& gc) override;
    void DrawData(wxGraphicsContext& gc) override;

private:
    // Displays longer than this are reduced on several threads.
    static constexpr int PARALLEL_REDUCTION_POINTS = 200000;
    // Reducing reads every sample once and is bound by memory, which a few threads
    // already keep busy: the channels go out in this many groups at most, as more
    // threads only add processor time, not speed.
    static constexpr size_t REDUCTION_GROUPS = 4;
    std::vector<CDisplayChannel*> m_view_channels;
};
