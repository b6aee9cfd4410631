#pragma once
// The event-related potential analysis window (analysis kind 10): cuts one
// channel (less an optional reference) into epochs around the marks of up to six
// stimulus classes, in every block of the recording, leaves out epochs with an
// artifact, an ignore mark or too large a swing, averages each class after a
// per-epoch baseline, forms the difference of the first two averages and
// measures every average (extremes, peak-to-peak, six cursors). The epochs come
// from the data module's block pass, the averaging and measuring from
// analysis/ERPGroupData and analysis/ERPAnalysis (kymBase). GUI thread only;
// handlers set the base's request flags and the base does the work at idle time.
#include "analysis/CalculationsDialogBase.h"
#include "analysis/ERPAnalysis.h"
#include "analysis/ERPGroupData.h"

#include <vector>

class CDisplayChannel;
class wxCheckListBox;
class wxChoice;
class wxComboBox;
class wxNotebook;
class wxSpinCtrl;
class wxSpinCtrlDouble;
class wxSpinDoubleEvent;
class wxSpinEvent;
class wxStaticBoxSizer;
class wxStaticText;
class wxTextCtrl;

class CERPCalculationDialog : public CCalculationsDialogBase
{
public:
    static constexpr int ANALYSIS_KIND = 10;
    // Client data of the channel boxes' "None".
    static constexpr int NO_CHANNEL = 1000;
    enum
    {
        ID_NOTEBOOK = 10041,
        ID_CHANNELS_PAGE = 10042,
        ID_ERP_CHANNEL = 10043,
        ID_OTHER_CHANNEL = 10044, // reference and stimulus channel
        ID_STIMULUS_PAGE = 10045,
        ID_FIRST_SOURCE = 10046,  // + k for stimulus k + 1
        ID_FIRST_MARK_TEXT = 10053,
        ID_FIRST_IGNORE_TEXT = 10060,
        ID_SETTINGS_PAGE = 10067,
        ID_PRE_PERIOD = 10068,
        ID_POST_PERIOD = 10069,
        ID_CURSOR_COUNT = 10070,
        ID_BASELINE_MODE = 10071,
        ID_BASELINE_FROM = 10072,
        ID_BASELINE_TO = 10073,
        ID_MEASURE_FROM = 10075,
        ID_MEASURE_TO = 10076,
        ID_THRESHOLD = 10079,
        ID_CALCULATE = 10081,
        ID_STATUS = 10082,
        ID_SEGMENTS_LIST = 10083,
        ID_STIMULUS_COUNT = 10084,
        ID_VIEW_ERP_GRAPH = 10085,
    };
    enum ERPGraphView
    {
        VIEW_SEGMENTS = 0,
        VIEW_AVERAGES = 1,
        VIEW_DIFFERENCE = 2
    };

    CERPCalculationDialog();
    CERPCalculationDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(800, 600),
                          long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX |
                                       wxMINIMIZE_BOX | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(800, 600),
                long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX |
                             wxMINIMIZE_BOX | wxTAB_TRAVERSAL);

    // ---- settings, binding and the calculation (ERPCalculationDialog.cpp)
    bool UpdateDialogWithData(CVgfDocument* document) override;
    void CreateControls() override;
    void LoadParameterData() override;
    void SaveParameterData() override;
    void OnChChanged(wxCommandEvent& event) override;
    void OnRowSelected(wxCommandEvent& event) override;
    void Recalculate() override;
    void UpdateResultsTable() override;
    void OnCalculate(wxCommandEvent& event);
    void CalculateAllStimuli();
    void CalculateStimulus(int k);
    void OnSegmentsList(wxCommandEvent& event);
    void OnThresholdChanged(wxSpinDoubleEvent& event);
    void OnStimulusCountChanged(wxSpinEvent& event);
    void OnBaselineModeChanged(wxCommandEvent& event);
    void OnGraphCursorsMoved(wxCommandEvent& event);
    void ShowStimulusGroups();
    void ShowBaselineWindow();

    // ---- graph, picking, scales and export (ERPCalculationDialogGraph.cpp)
    void BuildGraphData();
    void UpdateGraph() override;
    void DrawERPGraph();
    void OnGraphMenu(wxCommandEvent& event) override;
    void OnViewERPGraph(wxCommandEvent& event);
    void OnGraphPointPicked(wxCommandEvent& event);
    // Picks the drawn trace nearest the point at fractions fx, fy of the graph.
    void PickSegmentAt(double fx, double fy);
    void SetXAxisScale(wxCommandEvent& event) override;
    void SetYAxisScale(wxCommandEvent& event) override;
    void AutoScaleX(wxCommandEvent& event) override;
    void AutoScaleY(wxCommandEvent& event) override;
    void OnYAxisScaleChanged(wxCommandEvent& event) override;
    void OnXAxisScaleChanged(wxCommandEvent& event) override;
    bool ExportAverageData(const wxString& path, wxString& error) override;

    // ---- controls
    wxNotebook* m_notebook = nullptr;
    wxComboBox* m_erp_combo = nullptr;
    wxComboBox* m_reference_combo = nullptr;
    wxComboBox* m_stimulus_combo = nullptr;
    wxSpinCtrl* m_stimulus_count_spin = nullptr;
    wxStaticBoxSizer* m_stimulus_box[ERP_MAX_STIMULI] = {};
    wxChoice* m_source_choice[ERP_MAX_STIMULI] = {};
    wxTextCtrl* m_mark_text[ERP_MAX_STIMULI] = {};
    wxTextCtrl* m_ignore_text[ERP_MAX_STIMULI] = {};
    wxWindow* m_stimulus_page = nullptr;
    wxWindow* m_settings_page = nullptr;
    wxSpinCtrl* m_pre_spin = nullptr;
    wxSpinCtrl* m_post_spin = nullptr;
    wxSpinCtrl* m_cursor_count_spin = nullptr;
    wxChoice* m_baseline_choice = nullptr;
    std::vector<wxWindow*> m_baseline_window_controls;
    wxSpinCtrlDouble* m_baseline_from_spin = nullptr;
    wxSpinCtrlDouble* m_baseline_to_spin = nullptr;
    wxSpinCtrlDouble* m_measure_from_spin = nullptr;
    wxSpinCtrlDouble* m_measure_to_spin = nullptr;
    wxSpinCtrlDouble* m_threshold_spin = nullptr;
    wxStaticText* m_status_text = nullptr;
    wxCheckListBox* m_segments_list = nullptr;

    // ---- the analysis
    std::vector<CERPGroupData> m_groups;
    CSampleStore m_difference;
    int m_selected_stimulus = 0;
    int m_view = VIEW_SEGMENTS;
    int m_stimulus_count = 4;
    int m_cursor_count = 6;
    int m_applied_cursor_count = -1;
    int32_t m_cursors[ERP_MAX_STIMULI] = {-1, -1, -1, -1, -1, -1};
    int32_t m_channels[3] = {0, -1, -1};
    CDisplayChannel* m_display_channel = nullptr;
    double m_rate = 0.0; // samples per second

    // ---- graph state
    bool m_autoscale_x = true;
    SERPSampleRange m_visible;
    double m_segments_y[2] = {1.0, 0.0};  // max, min of each view
    double m_averages_y[2] = {1.0, 0.0};
    double m_difference_y[2] = {1.0, 0.0};
    std::vector<ChartPointList> m_traces;
    ChartPointList m_highlight;
    ChartPointList m_average_series;
    ChartPointList m_empty_series;

private:
    void InitERP();
    double PrePeriod() const;
    double PostPeriod() const;
    CERPSettings Settings() const;
    void RebuildIncludedFromChecks();
    void FillSegmentsList();
    wxDECLARE_DYNAMIC_CLASS(CERPCalculationDialog);
    wxDECLARE_EVENT_TABLE();
};
