#pragma once
// The multi-trace chart of the EEG display: one montage at a time, one equal
// row per montage trace, top to bottom in the montage's order. In data mode a row
// shows its trace (active minus reference display channel, the montage's Y-axis
// range moving a trace by one row height); in the power modes it shows the
// trace's band power of each one-second epoch as heat-coloured blocks. Live, the
// traces come from the display channels' rings whatever the mode.
//
// The montage belongs to the owner, who keeps it alive while the chart shows it.
#include "charts/ChartTrace.h"
#include "charts/KymChGraph.h"

#include <vector>

class CEEGMontage;
class CMontageChannelData;

class CKymEEGChart : public CkymChGraph
{
public:
    enum EDisplayMode
    {
        MODE_DATA = 0,         // the traces
        MODE_ALL_BANDS = 1,    // four stripes per epoch: alpha, beta, theta, delta from the top
        MODE_ALPHA = 2,
        MODE_BETA = 3,
        MODE_THETA = 4,
        MODE_DELTA = 5
    };

    CKymEEGChart(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0);
    ~CKymEEGChart() override;

    // Shows the montage (null: no rows) with band power `powerScale` drawn red.
    void SetMontage(const CEEGMontage* montage, float powerScale);
    // 0 to 5 (EDisplayMode); another mode shows no recorded rows.
    void SetDisplayMode(int mode);
    int GetDisplayMode() const { return m_display_mode; }
    const CEEGMontage* GetMontage() const { return m_montage; }

    void DrawGraph(wxGraphicsContext& gc) override;
    void DrawBackground(wxGraphicsContext& gc) override;
    bool PaintsWholeBackground() const override { return false; }
    void DrawTrace(wxGraphicsContext& gc) override;
    void DrawOnlineTrace(wxGraphicsContext& gc) override;
    void DrawCursors(wxGraphicsContext& gc) override;

    // The band power drawn red; the owner may write it and then ask for a redraw.
    double m_power_scale = 100.0;

private:
    // Centre lines of the rows and the traces through `value(channel, j)` for
    // j = 0 .. points - 1 (live and recorded share this). Points before `first`
    // are not drawn (live: ring samples of the run before).
    template <class Value>
    void DrawTraces(wxGraphicsContext& gc, int points, Value value, int first = 0);
    void DrawPowerBlocks(wxGraphicsContext& gc);

    int m_display_mode = MODE_DATA;
    const CEEGMontage* m_montage = nullptr;
    const std::vector<CMontageChannelData>* m_channels = nullptr;
    // Work arrays kept between paints.
    std::vector<float> m_values;
    std::vector<float> m_reference_values;
    CChartTrace::CPoints m_points;
};
