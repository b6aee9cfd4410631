#pragma once
// The offline pressure-volume loop analysis window (analysis kind 0): a
// pressure, a volume and an optional ECG channel of the open recording, the
// beats found between the two cursors of the data chart, 31 per-beat indices in
// the results table, the ESPVR and EDPVR fitted to the checked beats with the
// energetics and E(t), and the graphs (loops with their relations, PRSW, dP/dt
// maximum and PVA against EDV or ESP, E(t), the selected beat's markers).
//
// The block's samples are copied once per channel choice; a cursor move finds
// and measures the beats again (CPVLoopAnalysis), a change of the checked beats
// only refits and redraws. GUI thread only; handlers raise the base's request
// flags and the base's idle handler does the work.
#include "analysis/AutoMarkCalculation.h"
#include "analysis/CalculationsDialogBase.h"
#include "analysis/PVLoopAnalysis.h"
#include "analysis/PVLoopParameters.h"
#include "computed/ExprParser.h"

#include <array>
#include <vector>

class CAnalysisDialogRegistry;
class CDisplayChannel;
class wxCheckBox;
class wxCheckListBox;
class wxComboBox;
class wxNotebook;
class wxSpinCtrl;
class wxSpinCtrlDouble;

class CPVLoopCalculationsDialog : public CCalculationsDialogBase
{
public:
    static constexpr int ANALYSIS_KIND = 0;
    static constexpr int32_t NO_CHANNEL = 1000;
    enum
    {
        ID_PRESSURE_CHANNEL = 10041,
        ID_VOLUME_CHANNEL = 10042,
        ID_ECG_CHANNEL = 10043,
        ID_PRESSURE_UNITS = 10044,
        ID_VOLUME_UNITS = 10045,
        ID_USE_ECG = 10047,
        ID_ESPVR_FIT = 10048,
        ID_EDPVR_FIT = 10049,
        ID_ES_ALGORITHM = 10050,
        ID_WALL_VOLUME = 10051,
        ID_PRSW_BY = 10052,
        ID_SENSITIVITY = 10053,
        ID_RESULTS_TEXT = 10054,
        ID_SHOW_GRAPH_FIRST = 10055, // .. 10061, one per graph
        ID_EXPORT_ELASTANCE = 10062,
        ID_EXPORT_AVERAGE_LOOP = 10063,
        ID_EXPORT_SELECTED_LOOPS = 10064,
        ID_NOTEBOOK = 10065,
        ID_CHANNELS_PAGE = 10066,
        ID_SETTINGS_PAGE = 10067,
        ID_SHOW_ON_GRAPH = 10068,
        ID_P0V0_SOURCE = 10069,
        ID_LOAD_OCCLUSION = 10070,
        ID_SAVE_OCCLUSION = 10071,
        ID_DISPLAY_PAGE = 10031,
        ID_TAU_FIT_UPTO = 17447,
        ID_ES_OFFSET = 17453,
        ID_ED_OFFSET = 17454,
    };
    // The graphs, in the order of the graph menu.
    enum Graph
    {
        GRAPH_LOOPS = 0,
        GRAPH_PRSW = 1,
        GRAPH_DPDT_EDV = 2,
        GRAPH_PVA_EDV = 3,
        GRAPH_PVA_ESP = 4,
        GRAPH_ELASTANCE = 5,
        GRAPH_MARKERS = 6,
        GRAPH_COUNT = 7
    };
    // Items of "Show on PVLoop Graph".
    enum ShowItem
    {
        SHOW_LOOPS = 0,
        SHOW_ES = 1,
        SHOW_ED = 2,
        SHOW_ESPVR = 3,
        SHOW_EDPVR = 4,
        SHOW_EES_EA = 5,
        SHOW_TAU_START = 6,
        SHOW_TAU_STOP = 7,
        SHOW_AVERAGE = 8
    };
    // Rows of the colour sheet.
    enum SeriesColour
    {
        COLOUR_SELECTED_LOOP = 0,
        COLOUR_LOOPS = 1,
        COLOUR_RELATIONS = 2,
        COLOUR_POINTS = 3,
        COLOUR_EES_EA = 4,
        COLOUR_AVERAGE = 5,
        SERIES_COLOURS = 6
    };

    CPVLoopCalculationsDialog();
    CPVLoopCalculationsDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(800, 600),
                              long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX |
                                           wxMAXIMIZE_BOX | wxMINIMIZE_BOX | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(800, 600),
                long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX |
                             wxMINIMIZE_BOX | wxTAB_TRAVERSAL);
    ~CPVLoopCalculationsDialog() override;

    bool UpdateDialogWithData(CVgfDocument* document) override;

    // ---- Channels and recalculation (PVLoopCalcDialog.cpp) ----
    void OnChChanged(wxCommandEvent& event) override;
    void Recalculate() override;
    void OnSpinChanged(wxCommandEvent& event);
    void OnUnitsChanged(wxCommandEvent& event);
    void OnPrswByChanged(wxCommandEvent& event);
    void OnShowListChanged(wxCommandEvent& event);
    void OnLoopDoubleClicked(wxCommandEvent& event);
    void OnFitTypeChanged(wxCommandEvent& event);
    // The unit texts of the columns for the volume unit chosen.
    void ApplyUnits();

    // ---- Settings pane (PVLoopCalcDialogControls.cpp) ----
    void CreateControls() override;
    void LoadParameterData() override;
    void SaveParameterData() override;
    // The colour sheet's rows and colours from m_colour_sheet_colours.
    void FillColourSheet();

    // ---- Graphs (PVLoopCalcDialogGraph.cpp) ----
    void UpdateGraph() override;
    void OnGraphMenu(wxCommandEvent& event) override;
    void OnShowGraph(wxCommandEvent& event);
    void SetXAxisScale(wxCommandEvent& event) override;
    void SetYAxisScale(wxCommandEvent& event) override;
    void AutoScaleX(wxCommandEvent& event) override;
    void AutoScaleY(wxCommandEvent& event) override;
    void OnYAxisScaleChanged(wxCommandEvent& event) override;
    void OnXAxisScaleChanged(wxCommandEvent& event) override;
    void FitPressureVolumeRelations();
    void DrawCurrentGraph();
    void DrawPVLoopGraph();
    void DrawRegressionGraph(int graph);
    void DrawElastanceGraph();
    void DrawMarkersGraph();
    // The average of the checked loops, resampled to 1001 points from ED.
    void ComputeAverageLoop();

    // ---- Exports and report (PVLoopCalcDialogExport.cpp) ----
    void OnExportAverageLoop(wxCommandEvent& event);
    void OnExportSelectedLoops(wxCommandEvent& event);
    void OnExportElastance(wxCommandEvent& event);
    // Asks for a file and writes the export; false when nothing was written.
    bool ExportCurve(int kind);
    // The report header the copy and the export put above the table.
    void BuildReportHeader();

    // ---- Occlusion runs (PVLoopCalcDialogOcclusion.cpp) ----
    void OnSaveOcclusionData(wxCommandEvent& event);
    void OnLoadOcclusionData(wxCommandEvent& event);
    void OnP0V0SourceChanged(wxCommandEvent& event);
    // The run the window's analysis makes now (relations, V0, lines, points).
    COcclusionData CurrentRun();
    // The series of the checked run items of "Show on PVLoop Graph".
    void BuildOcclusionSeries();
    std::vector<COcclusionData> m_occlusion_runs;
    std::vector<ChartPointList> m_occlusion_series;
    std::vector<size_t> m_occlusion_series_run;

    // Settings-pane controls.
    wxNotebook* m_notebook = nullptr;
    wxComboBox* m_pressure_ch_combo = nullptr;
    wxComboBox* m_volume_ch_combo = nullptr;
    wxComboBox* m_ecg_ch_combo = nullptr;
    wxComboBox* m_pressure_units_combo = nullptr;
    wxComboBox* m_volume_units_combo = nullptr;
    wxCheckBox* m_use_ecg_check = nullptr;
    wxComboBox* m_espvr_fit_combo = nullptr;
    wxComboBox* m_edpvr_fit_combo = nullptr;
    wxComboBox* m_es_algorithm_combo = nullptr;
    wxSpinCtrl* m_es_offset_spin = nullptr;
    wxSpinCtrl* m_ed_offset_spin = nullptr;
    wxComboBox* m_prsw_by_combo = nullptr;
    wxSpinCtrl* m_tau_fit_upto_spin = nullptr;
    wxSpinCtrl* m_cycle_sensitivity_spin = nullptr;
    wxSpinCtrlDouble* m_wall_volume_spin = nullptr;
    wxComboBox* m_p0v0_source_combo = nullptr;
    wxCheckListBox* m_show_on_graph_list = nullptr;

    // Channels and the block's samples.
    CDisplayChannel* m_pressure_ch = nullptr;
    CDisplayChannel* m_volume_ch = nullptr;
    CDisplayChannel* m_ecg_ch = nullptr;
    bool m_use_ecg_for_ed = false;
    // The analysed samples over what the chart shows, from the blocks at their rate: the
    // pressure (its range kept for the mapping to the chart), volume and ECG, the
    // pressure's place in its displayed range and its smoothed derivative.
    CAutoMarkQueue m_pressure_samples, m_volume_samples, m_ecg_samples;
    CRangeSamples m_range;
    int m_range_error = 0;
    // Said before the results when the selection ran on into the next block.
    wxString m_seam_note;
    CAutoMarkQueue m_normalised_pressure, m_dpdt;
    double m_ecg_max = 0.0, m_ecg_min = 0.0;
    double m_pressure_range_max = 0.0, m_pressure_range_min = 0.0;
    double m_volume_range_max = 0.0, m_volume_range_min = 0.0;
    double m_dpdt_max = 0.0, m_dpdt_min = 0.0;
    float m_rate = 1000.0f;

    // The analysis and its relations.
    CPVLoopAnalysis m_analysis;
    ExprParser m_espvr_expr{};
    ExprParser m_edpvr_expr{};
    double m_edpvr_a = 1.0, m_edpvr_c = 0.0;
    bool m_p0v0_from_file = false;
    double m_min_pmin = 0.0, m_esv_max = 0.0, m_edv_max = 0.0;
    CPVLoopAnalysis::SElastance m_elastance;
    int32_t m_et_points = 100;

    // Axis ranges of graphs 1 to 5 and the autoscale flags (X, Y of graphs 0 to 5).
    double m_prsw_edv_x_max = 0, m_prsw_edv_x_min = 0, m_prsw_vmax_x_max = 0, m_prsw_vmax_x_min = 0;
    double m_prsw_y_max = 0, m_prsw_y_min = 0;
    double m_dpdt_edv_x_max = 0, m_dpdt_edv_x_min = 0, m_dpdt_y_max = 0, m_dpdt_y_min = 0;
    double m_pva_edv_x_max = 0, m_pva_edv_x_min = 0, m_pva_esp_x_max = 0, m_pva_esp_x_min = 0;
    double m_pva_y_max = 0, m_pva_y_min = 0;
    double m_et_y_max = 0, m_et_y_min = 0;
    std::array<bool, 12> m_autoscale{};
    int32_t m_current_graph = GRAPH_LOOPS;

    // Point series of the graphs (fractions of the plot area).
    ChartPointList m_loop_points, m_selected_loop_points, m_marker_points, m_ea_line_points;
    ChartPointList m_espvr_curve, m_edpvr_curve, m_avg_loop_points;
    ChartPointList m_pressure_time_points, m_volume_time_points, m_ecg_time_points;
    std::array<ChartPointList, 4> m_regression_lines, m_regression_points; // graphs 1 to 4
    std::array<double, 4> m_regression_slope{}, m_regression_offset{};
    ChartPointList m_et_graph_points;
    ChartPointList m_empty_series;
    std::vector<float> m_marker_positions, m_marker_heights;
    std::vector<wxString> m_marker_labels;
    double m_selected_cycle_length = 0.0;

    // Column tables of this window (translated once).
    std::array<wxString, PVLoopParameterCount> m_column_names;
    std::array<wxString, PVLoopParameterCount> m_title_names;

private:
    void InitPV();
    // Which range pair an axis operation of the current graph acts on; null: none.
    std::pair<double*, double*> XRange();
    std::pair<double*, double*> YRange();
    // Compiles a relation text into its expression (V the variable).
    static void Compile(ExprParser& parser, const wxString& text);
    double ToGraphX(double volume) const;
    double ToGraphY(double pressure) const;

    wxDECLARE_DYNAMIC_CLASS(CPVLoopCalculationsDialog);
    wxDECLARE_EVENT_TABLE();
};

// Registers the window as analysis kind 0.
void RegisterPVLoopCalculationsDialog(CAnalysisDialogRegistry& registry);
