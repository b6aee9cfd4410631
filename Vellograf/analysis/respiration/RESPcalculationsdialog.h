#pragma once
// The respiration analysis window (analysis kind 9): finds the breaths of a
// recorded volume channel between the data chart's cursors, measures each one
// (rate, volumes, peak flows, times and, with a pressure channel, dynamic
// compliance, resistance and conductance), lists them with their parameters in
// the results sheet and overlays the selected breath in the graph. The
// measurements live in analysis/RespirationAnalysis (kymBase). GUI thread only;
// handlers set the base's request flags and the base does the work at idle time.
#include "analysis/CalculationsDialogBase.h"
#include "analysis/RespirationAnalysis.h"

class CDisplayChannel;
class wxComboBox;
class wxNotebook;
class wxSpinCtrl;
class wxStaticText;

class CRESPcalculationsdialog : public CCalculationsDialogBase
{
public:
    static constexpr int ANALYSIS_KIND = 9;
    // Client data of the pressure channel's "None".
    static constexpr int NO_CHANNEL = 1000;
    enum
    {
        ID_NOTEBOOK = 10042,
        ID_CHANNELS_PAGE = 10043,
        ID_VOLUME_CHANNEL = 10044,
        ID_PRESSURE_CHANNEL = 10045,
        ID_SETTINGS_PAGE = 10046,
        ID_END_OF_BREATH = 10047,
        ID_RESISTANCE_LEVEL = 10048,
        ID_SENSITIVITY = 10049,
        ID_RESULTS_TEXT = 10050,
        ID_CALCULATE = 10051,
        ID_STATUS = 10052,
        ID_SHORTEST_BREATH = 10053,
    };
    static constexpr int SHORTEST_BREATH_MIN_MS = 20;
    static constexpr int SHORTEST_BREATH_MAX_MS = 60000;

    CRESPcalculationsdialog();
    CRESPcalculationsdialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(800, 600),
                            long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX |
                                         wxMAXIMIZE_BOX | wxMINIMIZE_BOX | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(800, 600),
                long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX |
                             wxMINIMIZE_BOX | wxTAB_TRAVERSAL);
    void Init();

    // ---- settings, binding and the calculation (RESPcalculationsdialog.cpp)
    bool UpdateDialogWithData(CVgfDocument* document) override;
    void CreateControls() override;
    void LoadParameterData() override;
    void SaveParameterData() override;
    void OnChChanged(wxCommandEvent& event) override;
    void Recalculate() override;
    void OnCalculate(wxCommandEvent& event);
    void CalculateBreathCycles();
    // The Results page: the channels, the selection and what was not counted as a breath.
    void ShowReport();

    // ---- graph and axes (RESPcalculationsdialogGraph.cpp)
    void UpdateGraph() override;
    void PlotCycleGraph();
    void OnGraphMenu(wxCommandEvent& event) override;
    void SetXAxisScale(wxCommandEvent& event) override;
    void SetYAxisScale(wxCommandEvent& event) override;
    void AutoScaleX(wxCommandEvent& event) override;
    void AutoScaleY(wxCommandEvent& event) override;
    void OnYAxisScaleChanged(wxCommandEvent& event) override;
    void OnXAxisScaleChanged(wxCommandEvent& event) override;

    // ---- controls
    wxComboBox* m_volume_combo = nullptr;
    wxComboBox* m_pressure_combo = nullptr;
    wxSpinCtrl* m_end_of_breath_spin = nullptr;
    wxSpinCtrl* m_resistance_spin = nullptr;
    wxSpinCtrl* m_sensitivity_spin = nullptr;
    wxSpinCtrl* m_shortest_breath_spin = nullptr; // ms
    wxStaticText* m_status_text = nullptr;
    wxNotebook* m_notebook = nullptr;

    // ---- the last analysis
    int32_t m_cycle_window = 0; // samples: 1.2 x the longest breath
    CDisplayChannel* m_volume_channel = nullptr;
    CDisplayChannel* m_pressure_channel = nullptr;
    // The volume's samples over what the chart shows, from the blocks at their rate.
    CRangeSamples m_range;
    int m_range_error = 0;
    CAutoMarkQueue m_volume;
    CAutoMarkQueue m_pressure; // empty without a pressure channel
    wxString m_left_out;       // what the last analysis did not count as breaths
    std::vector<std::pair<double, double>> m_left_out_spans; // its stretches left out, s on the recording
    float m_rate = 0.0f;
    double m_volume_range_top = 1.0;
    double m_volume_range_bottom = 0.0;
    double m_time_range_max = 0.0; // samples
    double m_time_range_min = 0.0;
    ChartPointList m_empty_series;
    ChartPointList m_overlay_series;
    bool m_autoscale_time = true;
    // The volume axis is the base's m_y_max / m_y_min with m_autoscale_y.

private:
    wxDECLARE_DYNAMIC_CLASS(CRESPcalculationsdialog);
    wxDECLARE_EVENT_TABLE();
};
