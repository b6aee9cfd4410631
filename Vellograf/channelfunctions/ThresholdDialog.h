#pragma once
// The set-up dialog of the EMG threshold: the level (in the source channel's
// units) and the suppression time. Over a copy of the source channel's
// displayed trace, a level line follows the threshold, and dragging the line
// sets it (between 1 % and 99 % of the displayed range).
#include "shared/SetupDialogBase.h"

#include <vector>

class CDisplayChannel;
class CkymBaseChart;
class wxSpinCtrl;
class wxSpinDoubleEvent;
struct CFnSetupCall;

class ThresholdDialog : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(ThresholdDialog);

public:
    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_THRESHOLD = 10001;
    static constexpr int ID_SUPPRESSION = 10004;
    static constexpr int ID_CHART = 10240;
    // The threshold's range and step without a usable displayed range.
    static constexpr double LIMIT = 1000000.0;

    ThresholdDialog() = default;
    explicit ThresholdDialog(wxWindow* parent, const wxString& title = wxEmptyString);

    // channel: the source channel's display (or null: no chart).
    void SetCompChSettingsToDialog(const CCompChannelSettings& definition, const CDisplayChannel* channel);
    void GetCompChSettingsFromDialog(CCompChannelSettings& definition);

    static int Edit(CFnSetupCall& call);

    CkymBaseChart* GetChart() const { return m_chart; }
    // The level line's height, -1 at the chart's bottom to 1 at its top.
    float GetLineHeight() const;

protected:
    void CreateControls() override;
    void TransferToControls(const CCompChannelSettings& definition) override;
    void TransferFromControls(CCompChannelSettings& definition) override;

private:
    void OnChartCursorMoved(wxCommandEvent& event);
    void OnThresholdChanged(wxSpinDoubleEvent& event);
    // Whether the displayed range gives percentages (a height, finite ends).
    bool HasRange() const;
    double Percent(double value) const;
    void PlaceLine(double percent);

    CSpinDouble* m_threshold = nullptr;
    wxSpinCtrl* m_suppression = nullptr;
    CkymBaseChart* m_chart = nullptr;
    bool m_has_channel = false;
    float m_top = 1.0f;
    float m_bottom = -1.0f;
    // The displayed trace on the chart's 0..1 scale, copied when filled: the data
    // module may rebuild its display channels while the dialog is open.
    std::vector<float> m_trace;

    wxDECLARE_EVENT_TABLE();
};
