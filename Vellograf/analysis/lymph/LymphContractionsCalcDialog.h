#pragma once
// The lymphatic contraction analysis window (analysis kind 12): one channel of the
// open recording, its smoothed derivative in the lower half of the data chart, the
// contraction cycles between the chart's cursors on "Calculate", one row per cycle
// in the results table, a text report, and the selected cycle overlaid in the graph
// with its landmarks. The calculations live in analysis/LymphContractions (kymBase).
// GUI thread only; work is deferred through the base's request flags.
#include "analysis/CalculationsDialogBase.h"
#include "analysis/LymphContractions.h"

#include <vector>

class CDisplayChannel;
class wxCheckListBox;
class wxComboBox;
class wxNotebook;
class wxSpinCtrl;
class wxSpinCtrlDouble;
class wxStaticText;

class CLymphContractionsCalcDialog : public CCalculationsDialogBase
{
public:
    static constexpr int ANALYSIS_KIND = 12;
    enum
    {
        ID_NOTEBOOK = 10042,
        ID_CHANNEL = 10044,
        ID_SETTINGS_PAGE = 10046,
        ID_THRESHOLD = 10048,
        ID_DISPLAY_PAGE = 10049,
        ID_SHOW_ON_GRAPH = 10050,
        ID_RESULTS_TEXT = 10051,
        ID_CALCULATE = 10052,
        ID_STATUS = 10053,
        ID_BASELINE = 10054,
        ID_SMOOTH = 10055,
    };
    // The parameter list of the record.
    enum LymphSetting
    {
        ThresholdSensitivity = 1,
        BaselineSeconds = 2,
        SmoothingHalfWidth = 3,
        LYMPH_SETTING_COUNT = 4
    };
    // "Show on Graph" items.
    enum ShowItem
    {
        ShowED = 0,
        ShowMaxSlope = 1,
        ShowMinSlope = 2,
        ShowDerivative = 3
    };

    CLymphContractionsCalcDialog();
    CLymphContractionsCalcDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(800, 600),
                                 long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX |
                                              wxMAXIMIZE_BOX | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(800, 600),
                long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX |
                             wxTAB_TRAVERSAL);

    bool UpdateDialogWithData(CVgfDocument* document) override;
    void CreateControls() override;
    void LoadParameterData() override;
    void SaveParameterData() override;
    bool ParametersChanged() const;

    void OnChChanged(wxCommandEvent& event) override;
    void PrepareChannel();
    void Recalculate() override;
    void OnCalculate(wxCommandEvent& event);
    void AnalyzeSelection();
    wxString BuildReport() const;

    void UpdateGraph() override;
    void SetupGraph();
    void OnGraphMenu(wxCommandEvent& event) override;
    void SetXAxisScale(wxCommandEvent& event) override;
    void SetYAxisScale(wxCommandEvent& event) override;
    void AutoScaleX(wxCommandEvent& event) override;
    void AutoScaleY(wxCommandEvent& event) override;
    void OnYAxisScaleChanged(wxCommandEvent& event) override;
    void OnXAxisScaleChanged(wxCommandEvent& event) override;
    void OnShowOnGraphChanged(wxCommandEvent& event);

    // Controls
    wxNotebook* m_notebook = nullptr;
    wxComboBox* m_channel_combo = nullptr;
    wxSpinCtrl* m_threshold_spin = nullptr;
    wxSpinCtrlDouble* m_baseline_spin = nullptr;
    wxSpinCtrl* m_smooth_spin = nullptr;
    wxCheckListBox* m_show_list = nullptr;
    wxStaticText* m_status_text = nullptr;
    wxPanel* m_display_page = nullptr;

    // The bound channel and its prepared signals
    CDisplayChannel* m_display_channel = nullptr;
    // The channel's samples over what the chart shows, from the blocks at their rate.
    CRangeSamples m_range;
    int m_range_error = 0;
    CAutoMarkQueue m_data;
    SLymphDerivative m_derivative;
    double m_channel_ymax = 1.0;
    double m_channel_ymin = 0.0;
    float m_upper_threshold = 0.0f;
    float m_lower_threshold = 0.0f;
    float m_rate = 0.0f;

    // The last analysis
    SLymphCycles m_cycles;
    int32_t m_window_length = 0;
    ChartPointList m_data_points;
    ChartPointList m_derivative_points;
    ChartPointList m_empty_series;

private:
    void InitLymph();
    wxDECLARE_DYNAMIC_CLASS(CLymphContractionsCalcDialog);
    wxDECLARE_EVENT_TABLE();
};
