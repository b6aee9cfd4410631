#pragma once
// The action-potential analysis window (analysis kind 7): finds the action
// potentials of one channel, in the selection between the data chart's cursors or
// in every block of the file, lists them with their parameters in the results
// table, and draws the selected one with markers, the average of the ticked ones
// and two measuring cursors, or all ticked ones superimposed. The measurements
// live in analysis/ActionPotentialAnalysis (kymBase). GUI thread only; handlers
// set the base's request flags and the base does the work at idle time.
#include "analysis/ActionPotentialAnalysis.h"
#include "analysis/CalculationsDialogBase.h"

#include <vector>

class CDisplayChannel;
class wxCheckListBox;
class wxComboBox;
class wxNotebook;
class wxScrolledWindow;
class wxSpinCtrl;
class wxSpinCtrlDouble;
class wxStaticText;

class CAPcalculationsdialog : public CCalculationsDialogBase
{
public:
    static constexpr int ANALYSIS_KIND = 7;
    enum
    {
        ID_NOTEBOOK = 10042,
        ID_CHANNEL = 10044, // both channel drop-downs
        ID_AP_TYPE = 10045,
        ID_SETTINGS_PAGE = 10047,
        ID_DATA_TO_ANALYZE = 10048,
        ID_IGNORE = 10049,
        ID_PEAK_START_RULE = 10050, // also the window reference
        ID_PEAK_STOP_RULE = 10051,
        ID_WINDOW_OFFSET = 10052,
        ID_WINDOW_LENGTH = 10053,
        ID_BASELINE_FROM = 10054,
        ID_BASELINE_TO = 10055,
        ID_RECOVERY1 = 10056,
        ID_RECOVERY2 = 10057,
        ID_RECOVERY3 = 10058,
        ID_SENSITIVITY = 10061,
        ID_STIMULUS_THRESHOLD = 10062,
        ID_DISPLAY_PAGE = 10063,
        ID_SHOW_ON_GRAPH = 10064,
        ID_RESULTS_TEXT = 10065,
        ID_CALCULATE = 10066,
        ID_STATUS = 10067,
        ID_PEAK_START_FROM = 10068,
        ID_PEAK_START_TO = 10069,
        ID_PEAK_STOP_FROM = 10070,
        ID_PEAK_STOP_TO = 10071,
        ID_VIEW_AP_GRAPH = 10072,
        ID_VIEW_SUPERIMPOSED = 10073,
        ID_PRESET_CURSORS = 10074,
        ID_SELECT_FROM_BLOCK = 10075,
        ID_AUTOSCALE_BETWEEN_CURSORS = 10027,
    };
    // "Show on Graph" items.
    enum ShowItem
    {
        ShowAverage = 0,
        ShowBaseline = 1,
        ShowPeakStart = 2,
        ShowPeakStop = 3,
        ShowPreMaxSlope = 4, // 4 .. 7
        ShowPlateau = 8,
        ShowRecovery1 = 9, // 9 .. 11
        ShowCursors = 12,
        SHOW_ITEM_COUNT = 13
    };

    CAPcalculationsdialog();
    CAPcalculationsdialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(800, 600),
                          long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX |
                                       wxMINIMIZE_BOX | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(800, 600),
                long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX |
                             wxMINIMIZE_BOX | wxTAB_TRAVERSAL);

    // ---- settings and binding (APcalculationsdialog.cpp)
    bool UpdateDialogWithData(CVgfDocument* document) override;
    void CreateControls() override;
    void LoadParameterData() override;
    void SaveParameterData() override;
    void UpdateControlStates();
    void OnChChanged(wxCommandEvent& event) override;
    void Recalculate() override;
    void OnCalculate(wxCommandEvent& event);
    void FindActionPotentials();
    void AnalyzeFileBlocks();
    wxString BuildSummary() const;
    void OnAPTypeChanged(wxCommandEvent& event);
    void OnDataToAnalyzeChanged(wxCommandEvent& event);
    void OnShowOnGraphChanged(wxCommandEvent& event);
    void OnAPListContextMenu(wxContextMenuEvent& event);
    void OnSelectAPFromBlock(wxCommandEvent& event);

    // ---- graphs, cursors and export (APcalculationsdialogGraph.cpp)
    void UpdateGraph() override;
    void UpdateAPGraph();
    void UpdateMarkers();
    void DrawAPGraph();
    void DrawSuperimposedPlot();
    void CalculateCursorParameters();
    void OnGraphMenu(wxCommandEvent& event) override;
    void OnViewAPGraph(wxCommandEvent& event);
    void OnViewSuperimposedPlot(wxCommandEvent& event);
    void OnPresetCursors(wxCommandEvent& event);
    void OnAutoscaleBetweenCursors(wxCommandEvent& event);
    void OnGraphMarkerMoved(wxCommandEvent& event);
    void SetXAxisScale(wxCommandEvent& event) override;
    void SetYAxisScale(wxCommandEvent& event) override;
    void AutoScaleX(wxCommandEvent& event) override;
    void AutoScaleY(wxCommandEvent& event) override;
    void OnYAxisScaleChanged(wxCommandEvent& event) override;
    void OnXAxisScaleChanged(wxCommandEvent& event) override;
    bool ExportAverageData(const wxString& path, wxString& error) override;

    // The AP list entry selected, -1 without one.
    int SelectedAP() const;
    bool IsItemShown(ShowItem item) const;

    // ---- controls
    wxNotebook* m_notebook = nullptr;
    wxScrolledWindow* m_settings_page = nullptr;
    wxComboBox* m_ap_type_combo = nullptr;
    wxComboBox* m_channel_combo = nullptr;
    wxComboBox* m_stimulus_combo = nullptr;
    wxComboBox* m_data_combo = nullptr;
    wxSpinCtrl* m_ignore_spin = nullptr;
    wxComboBox* m_peak_start_combo = nullptr;
    wxComboBox* m_peak_stop_combo = nullptr;
    wxComboBox* m_reference_combo = nullptr;
    wxSpinCtrlDouble* m_offset_spin = nullptr;
    wxSpinCtrl* m_length_spin = nullptr;
    wxSpinCtrlDouble* m_baseline_from_spin = nullptr;
    wxSpinCtrlDouble* m_baseline_to_spin = nullptr;
    wxSpinCtrl* m_recovery_spin[3] = {};
    wxStaticText* m_recovery_label[3] = {};
    wxSpinCtrl* m_sensitivity_spin = nullptr;
    wxSpinCtrlDouble* m_stimulus_threshold_spin = nullptr;
    wxSpinCtrlDouble* m_peak_start_from_spin = nullptr;
    wxSpinCtrlDouble* m_peak_start_to_spin = nullptr;
    wxSpinCtrlDouble* m_peak_stop_from_spin = nullptr;
    wxSpinCtrlDouble* m_peak_stop_to_spin = nullptr;
    wxCheckListBox* m_show_list = nullptr;
    wxStaticText* m_status_text = nullptr;

    // ---- the bound channel
    CDisplayChannel* m_display_channel = nullptr;
    // The channel's samples over what the chart shows, from the blocks at their rate.
    CRangeSamples m_range;
    int m_range_error = 0;
    CAutoMarkQueue m_data;
    SActionPotentialSignals m_signals;
    float m_rate = 0.0f;

    // ---- the last analysis
    std::vector<CAutoMarkQueue> m_windows;
    int32_t m_longest_window = 0;
    // When the analysed stretch ended (the last block's end for the file).
    wxDateTime m_range_stop_datetime;

    // ---- graph state
    int32_t m_graph_mode = 0; // 0 AP graph, 1 superimposed
    bool m_autoscale_x = true;
    int32_t m_selected_ap = 0;
    int32_t m_cursor[2] = {-1, -1};
    SActionPotentialAverage m_average;
    ChartPointList m_average_series;
    ChartPointList m_selected_series;
    ChartPointList m_baseline_series;
    ChartPointList m_empty_series;
    std::vector<ChartPointList> m_superimposed;

private:
    void InitAP();
    // x range in samples, truncated; the minimum at least 0.
    int32_t XStart() const;
    int32_t XEnd() const;
    double YFraction(double value) const;
    void SetYAxis();
    wxDECLARE_DYNAMIC_CLASS(CAPcalculationsdialog);
    wxDECLARE_EVENT_TABLE();
};
