#pragma once
// The dose-response analysis window (analysis kind 5): the user names the
// compound, types the concentrations under study and says how doses are found
// (marks naming the concentration, or one concentration per channel title).
// "Calculate" gathers one dose record per matching mark and channel over every
// block (CDataModule::GatherDoseResponseData), averages the responses per
// concentration into the results sheet and fits the logistic curve; the graph
// shows the dose segments against time or the mean responses against log
// concentration with the fitted curve. The numbers live in
// kymBase/analysis/DoseResponseAnalysis. GUI thread only.
#include "analysis/CalculationsDialogBase.h"
#include "analysis/DoseResponseAnalysis.h"
#include "analysis/DoseResponseData.h"

#include <wx/arrstr.h>

#include <vector>

class wxCheckListBox;
class wxChoice;
class wxComboBox;
class wxGrid;
class wxGridEvent;
class wxListBox;
class wxNotebook;
class wxRadioBox;
class wxScrolledWindow;
class wxSpinCtrlDouble;
class wxStaticText;
class wxTextCtrl;

class CDRcalculationsdialog : public CCalculationsDialogBase
{
public:
    static constexpr int ANALYSIS_KIND = 5;
    enum
    {
        ID_NOTEBOOK = 10041,
        ID_CHANNELS_PAGE = 10042,
        ID_CHANNEL_LIST = 10043,
        ID_COMPOUND_PAGE = 10044,
        ID_CURVE_FIT_PAGE = 10045,
        ID_COMPOUND_NAME = 10046,
        ID_COMPOUND_UNITS = 10047,
        ID_STUDY_TYPE = 10048,
        ID_SETTINGS_PAGE = 10052,
        ID_FIND_MODE = 10053,
        ID_MARK_TEXT = 10054,
        ID_OFFSET = 10055,
        ID_TIME_ZERO = 10056,
        ID_DURATION = 10057,
        ID_BASELINE_MODE = 10059,
        ID_BASELINE_FROM = 10060,
        ID_BASELINE_TO = 10061,
        ID_RESPONSE_MODE = 10062,
        ID_RESPONSE_FROM = 10063,
        ID_RESPONSE_TO = 10064,
        ID_CONCENTRATION_TABLE = 10066,
        ID_CALCULATE = 10068,
        ID_STATUS = 10069,
        ID_CONCENTRATION_LIST = 10070,
        ID_SELECTION_LIST = 10071,
        ID_VIEW_DOSE_RESPONSE = 10072,
        ID_VIEW_SCHILD = 10073,
        ID_CURVE_FIT_GRID = 10074,
        ID_CALCULATE_PARAMETERS = 10075,
    };
    // Columns of the concentrations table.
    enum
    {
        COL_CONCENTRATION = 0,
        COL_LABEL = 1,
        COL_COLOUR = 2,
    };

    CDRcalculationsdialog();
    CDRcalculationsdialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(800, 600),
                          long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX |
                                       wxMINIMIZE_BOX | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(800, 600),
                long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX |
                             wxMINIMIZE_BOX | wxTAB_TRAVERSAL);
    ~CDRcalculationsdialog() override;

    // ---- settings, binding and calculation (DRcalculationsdialog.cpp)
    bool UpdateDialogWithData(CVgfDocument* document) override;
    void CreateControls() override;
    void LoadParameterData() override;
    void SaveParameterData() override;
    void OnIdle(wxIdleEvent& event) override;
    void OnTableCellSelected(wxGridEvent& event) override;
    void OnCalculate(wxCommandEvent& event);
    void OnCalculateParameters(wxCommandEvent& event);
    void OnConcentrationCellChanged(wxGridEvent& event);
    void OnConcentrationCellDClick(wxGridEvent& event);
    void OnStudyTypeChanged(wxCommandEvent& event);
    void OnFindModeChanged(wxCommandEvent& event);
    void OnBaselineModeChanged(wxCommandEvent& event);
    void OnConcentrationSelected(wxCommandEvent& event);
    void OnSelectionChosen(wxCommandEvent& event);
    void FillSelectionList();
    void BuildResultRows();
    void UpdateBaselineControls();
    // Appends the entry row: three empty cells, a blue read-only colour cell.
    void AppendEntryRow();

    // ---- fit and graphs (DRcalculationsdialogGraph.cpp)
    void FitDoseResponseCurve();
    void ShowConcentrationGraph();
    void ShowTimeGraph();
    void BuildTimeGraph();
    void UpdateGraph() override;
    void OnGraphMenu(wxCommandEvent& event) override;
    void OnViewDoseResponseGraph(wxCommandEvent& event);
    void OnViewSchildPlot(wxCommandEvent& event);
    void SetXAxisScale(wxCommandEvent& event) override;
    void SetYAxisScale(wxCommandEvent& event) override;
    void AutoScaleX(wxCommandEvent& event) override;
    void AutoScaleY(wxCommandEvent& event) override;
    void OnXAxisScaleChanged(wxCommandEvent& event) override;
    void OnYAxisScaleChanged(wxCommandEvent& event) override;

    // ---- controls
    wxNotebook* m_notebook = nullptr;
    wxListBox* m_channel_list = nullptr;
    wxTextCtrl* m_name_text = nullptr;
    wxTextCtrl* m_units_text = nullptr;
    wxRadioBox* m_study_type_box = nullptr;
    wxGrid* m_concentration_table = nullptr;
    wxScrolledWindow* m_settings_page = nullptr;
    wxComboBox* m_find_combo = nullptr;
    wxTextCtrl* m_mark_text = nullptr;
    wxSpinCtrlDouble* m_offset_spin = nullptr;
    wxSpinCtrlDouble* m_time_zero_spin = nullptr;
    wxSpinCtrlDouble* m_duration_spin = nullptr;
    wxChoice* m_baseline_choice = nullptr;
    wxSpinCtrlDouble* m_baseline_from_spin = nullptr;
    wxSpinCtrlDouble* m_baseline_to_spin = nullptr;
    wxChoice* m_response_choice = nullptr;
    wxSpinCtrlDouble* m_response_from_spin = nullptr;
    wxSpinCtrlDouble* m_response_to_spin = nullptr;
    wxGrid* m_fit_grid = nullptr;
    wxStaticText* m_status_text = nullptr;
    wxCheckListBox* m_selection_list = nullptr;
    std::vector<wxWindow*> m_baseline_row; // shown unless the baseline mode is Zero

    // ---- the study
    std::vector<CDoseResponseData> m_doses;
    int32_t m_concentration_count = 0;
    std::vector<double> m_concentrations;
    std::vector<wxString> m_labels;
    std::vector<wxColour> m_concentration_colours; // per table row, the entry row's last
    std::vector<wxColour> m_concentration_colours_used; // per analysed concentration
    std::vector<wxColour> m_series_colours; // [0] highlighted segment, [1] average
    int32_t m_graph_mode = 0;               // 0 time graph, 1 concentration graph
    int32_t m_chosen_index = 0;
    double m_chosen_concentration = -1.0;
    double m_data_max = -1000000.0;
    double m_data_min = 1000000.0;
    double m_lower_bound = 0.0;
    double m_upper_bound = 0.0;
    bool m_new_row_requested = false;
    // The Identifying Label column's choices: mark texts (study type 0) and
    // channel titles (study type 1); typed text is taken as well.
    wxArrayString m_mark_choices;
    wxArrayString m_title_choices;

    // ---- the concentration graph's ranges and the last fit
    double m_conc_x_max = 3.0;
    double m_conc_x_min = -3.0;
    double m_conc_y_max = 1.0;
    double m_conc_y_min = 0.0;
    SDoseResponseFit m_fit;
    ChartPointList m_point_series;
    ChartPointList m_empty_series;
    ChartPointList m_curve_series;
    std::vector<ChartPointList> m_segment_series;
    ChartPointList m_highlight_series;
    ChartPointList m_average_series;

private:
    void InitDR();
    wxDECLARE_DYNAMIC_CLASS(CDRcalculationsdialog);
    wxDECLARE_EVENT_TABLE();
};
