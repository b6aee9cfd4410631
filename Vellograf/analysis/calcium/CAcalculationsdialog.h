#pragma once
// The calcium-transient analysis window (analysis kind 6): finds the transients
// of one displayed channel between the data chart's two cursors by the slope of
// the signal, lists them with their 24 parameters, and draws the selected one
// with the average of the ticked ones. The numbers live in
// CalciumTransientAnalysis. GUI thread only; handlers set the base's request
// flags and the base does the work at idle time.
#include "analysis/CalculationsDialogBase.h"
#include "analysis/calcium/CalciumTransientAnalysis.h"

#include <vector>

class CDisplayChannel;
class wxComboBox;
class wxSpinCtrl;
class wxSpinCtrlDouble;
class wxSpinDoubleEvent;

class CCAcalculationsdialog : public CCalculationsDialogBase
{
public:
    static constexpr int ANALYSIS_KIND = 6;
    enum
    {
        ID_CALCULATE = 10039,
        ID_CHANNEL = 10041,
        ID_REPORT = 10044,
        ID_BASELINE_FROM = 10046,
        ID_BASELINE_TO = 10047,
        ID_SENSITIVITY = 10048,
        ID_CYCLE_DURATION = 10049,
        ID_RISE_FALL = 10051,
        ID_TAU_FIT = 17447,
        ID_LEVEL_A = 17450,
        ID_LEVEL_B = 17451,
    };

    CCAcalculationsdialog();
    CCAcalculationsdialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(800, 600),
                          long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX |
                                       wxMINIMIZE_BOX | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(800, 600),
                long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX |
                             wxMINIMIZE_BOX | wxTAB_TRAVERSAL);

    bool UpdateDialogWithData(CVgfDocument* document) override;
    void CreateControls() override;
    void LoadParameterData() override;
    void SaveParameterData() override;
    void OnChChanged(wxCommandEvent& event) override;
    void Recalculate() override;
    void UpdateGraph() override;
    void OnGraphMenu(wxCommandEvent& event) override;
    void SetXAxisScale(wxCommandEvent& event) override;
    void SetYAxisScale(wxCommandEvent& event) override;
    void AutoScaleX(wxCommandEvent& event) override;
    void AutoScaleY(wxCommandEvent& event) override;
    void OnYAxisScaleChanged(wxCommandEvent& event) override;
    void OnXAxisScaleChanged(wxCommandEvent& event) override;
    bool ExportAverageData(const wxString& path, wxString& error) override;
    void OnCalculate(wxCommandEvent& event);
    void OnSettingSpin(wxSpinDoubleEvent& event);

    // ---- controls
    wxComboBox* m_channel_combo = nullptr;
    wxComboBox* m_rise_fall_choice = nullptr;
    wxSpinCtrlDouble* m_tau_fit_spin = nullptr;
    wxSpinCtrlDouble* m_level_a_spin = nullptr;
    wxSpinCtrlDouble* m_level_b_spin = nullptr;
    wxSpinCtrlDouble* m_baseline_from_spin = nullptr;
    wxSpinCtrlDouble* m_baseline_to_spin = nullptr;
    wxSpinCtrlDouble* m_cycle_duration_spin = nullptr;
    wxSpinCtrl* m_sensitivity_spin = nullptr;

    // ---- the bound channel and the last analysis
    CDisplayChannel* m_display_channel = nullptr;
    // The channel's samples over what the chart shows, from the blocks at their rate.
    CRangeSamples m_range;
    int m_range_error = 0;
    CAutoMarkQueue m_data;
    SCalciumSignals m_signals;
    float m_rate = 0.0f;
    int32_t m_cycle_length = 0;
    double m_channel_y_max = 1.0;
    double m_channel_y_min = 0.0;
    SCalciumTransients m_found;
    bool m_autoscale_x = true;
    std::vector<double> m_average;
    ChartPointList m_average_curve;
    ChartPointList m_selected_curve;
    ChartPointList m_level_lines;

private:
    void InitCA();
    double YFraction(double value) const;
    wxDECLARE_DYNAMIC_CLASS(CCAcalculationsdialog);
    wxDECLARE_EVENT_TABLE();
};
