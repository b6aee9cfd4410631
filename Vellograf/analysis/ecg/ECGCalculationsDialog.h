#pragma once
// The ECG analysis window (analysis kind 2): finds the beats of one ECG channel in
// the cursor selection, the block on display or the whole file, screens them for
// artefacts, groups and averages them, finds the P, QRS and T wave points of each
// group's average and measures 37 parameters per group; the user can include or
// exclude beats by hand and drag the wave points of the shown group.
//
// The work is split over several source files, each adding to this one class:
//   ECGCalculationsDialog.cpp        construction, binding, channel, beat detection,
//                                    the analysis run, group and cycle lists
//   ECGCalculationsDialogGroups.cpp  screening and grouping hooks, the group view
//                                    (graph kind 0) and the wave-point drag
//   (settings side)                  the settings notebook and its handlers, presets,
//                                    settings report, HRV, graph kinds 1 to 3, graph
//                                    menu and exports; see the lower part of the class.
// GUI thread only; handlers only raise the request flags, which the base's idle
// handler or the next run carries out.
#include "analysis/AutoMarkCalculation.h"
#include "analysis/CalculationsDialogBase.h"
#include "analysis/ECGCycleGroups.h"
#include "analysis/ECGSettings.h"
#include "analysis/HeartRateVariability.h"

#include <wx/arrstr.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CDisplayChannel;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxNotebook;
class wxSpinCtrl;
class wxSpinCtrlDouble;
class wxSpinEvent;
class wxSpinDoubleEvent;
class wxStaticText;

class CECGcalculationsdialog : public CCalculationsDialogBase, private IECGScreeningQuestions
{
public:
    static constexpr int KIND = 2;
    // Window ids of the controls this window adds to the frame.
    enum
    {
        ID_CHANNEL_COMBO = 10041,
        ID_OUTLIERS_TEXT = 10042,
        ID_SETTINGS_PAGE = 10044,
        ID_DETECTION_PAGE = 10045,
        ID_ARTIFACT_PAGE = 10046,
        ID_NOTEBOOK = 10047,
        ID_CHANNELS_PAGE = 10048,
        ID_DATA_RANGE_COMBO = 10049,
        ID_CALCULATE = 10082,
        ID_STATUS_TEXT = 10090,
        ID_CYCLE_LIST = 10091,
        ID_VIEW_ECG_GRAPH = 10105,
        ID_VIEW_AVERAGE_ECG_GRAPH = 10106,
        ID_VIEW_ARTIFACT_GRAPH = 10107,
        ID_VIEW_WATERFALL_PLOT = 10108,
        ID_VIEW_HRV_POWER_GRAPH = 10109,
        ID_ARTIFACT_NOTE_TEXT = 10116,
    };
    // Graph kinds (m_graph_kind).
    enum
    {
        GRAPH_ECG = 0,
        GRAPH_ARTIFACT = 1,
        GRAPH_WATERFALL = 2,
        GRAPH_HRV_POWER = 3
    };

    CECGcalculationsdialog();
    CECGcalculationsdialog(wxWindow* parent, wxWindowID id = ANALYSIS_DIALOG_BASE_ID + KIND,
                           const wxString& caption = wxString(), const wxPoint& pos = wxDefaultPosition,
                           const wxSize& size = wxSize(800, 600),
                           long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX |
                                        wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    ~CECGcalculationsdialog() override;

    void Init();
    bool UpdateDialogWithData(CVgfDocument* document) override;

    // ---- Core: beats, screening, groups (ECGCalculationsDialog.cpp) ----
    // Builds the settings row: the notebook (pages: CreateSettingsPages), "Calculate"
    // and the status text; the group list (the base's m_row_list); the cycle list.
    void CreateControls() override;
    void OnChChanged(wxCommandEvent& event) override;
    void OnChChanged();
    void Recalculate() override;
    void UpdateGraph() override;
    void OnRowListCheck(wxCommandEvent& event) override;
    void OnRowSelected(wxCommandEvent& event) override;
    // The analysis run ("Calculate"): beats when the settings changed, screening
    // and grouping when needed, one results row per group.
    void RunAnalysis();
    void DetectBeats();
    // The detector trace of the data chart over the display's samples (second third of
    // m_samples), scaled into the chart's lower half, and m_detector_peak; the QRS
    // detector's output with the adaptive threshold, the classic detector's with the
    // fixed one.
    void FillDetectorTrace();
    bool UsesFixedThreshold() const;
    void ScreenCycles();
    void FormGroups();
    void UpdateCycleReport();
    void OnCycleListToggled(wxCommandEvent& event);
    void OnCalculate(wxCommandEvent& event);
    wxString FormatCycleParameters(const ECGBeatRecord& cycle) const;
    // The note under a beat's measures in the note box.
    static wxString CycleNote();
    // The group chosen in the row list (0 when none is chosen), and its beats.
    int SelectedGroup() const;
    // The beat chosen in the cycle list as an index into the beats; -1 when none.
    int SelectedCycle() const;

    // ---- Core: group view (ECGCalculationsDialogGroups.cpp) ----
    // Prepares graph kind 0 for the chosen group and draws it.
    void ShowGroup();
    void PlaceWavePointMarkers();
    // The wave-point markers of graph kind 0 were dragged.
    void OnWavePointsMoved(wxCommandEvent& event);
    // Draws graph kind 0 from the prepared curves and markers.
    void DrawGroupView();

    // Requests (what the settings handlers raise).
    void RequestBeatDetection() { m_settings_changed = m_recalc_requested = true; }
    void RequestRegroup() { m_regroup = m_graph_update_requested = true; }

    // ---- Core state ----
    CECGCycleGroups m_groups;             // beats (with the two summary rows), windows, group posts
    int m_cycle_count = 0;                // beats in use
    int32_t m_range_start = -1;           // analysed range, display samples; -1 block, -2 file
    int32_t m_range_end = -1;
    CAutoMarkQueue m_channel_data;        // display samples of the analysed channel
    CAutoMarkQueue m_channel_slope;       // its smoothed derivative
    std::vector<CAutoMarkQueue> m_group_averages;
    float m_sample_rate = 100.0f;
    CAutoMarkQueue m_average_cycle;       // the average of the group measured or shown
    int32_t m_channel_index = -1;
    double m_detector_peak = 0.0;
    float m_beat_threshold = 0.0f;
    float m_beat_threshold_low = 0.0f;
    bool m_settings_changed = true;       // find the beats again before the next run
    bool m_regroup = false;               // screen and group again
    CDisplayChannel* m_display_channel = nullptr;
    double m_channel_y_max = 1.0;
    double m_channel_y_min = 0.0;

    // Group view (graph kind 0).
    double m_window_start_time = -0.3;    // cycle window around R, s (SaveParameterData)
    double m_window_end_time = 0.7;
    int m_view_start = 0;                 // shown part of the window, samples from its start
    int m_view_end = 0;
    std::vector<ChartPointList> m_cycle_curves;
    std::vector<int> m_curve_list_positions;
    ChartPointList m_selected_cycle_curve;
    ChartPointList m_average_curve;
    ChartPointList m_baseline_curve;

    // Controls of the core.
    wxNotebook* m_settings_notebook = nullptr;
    wxButton* m_calculate_button = nullptr;
    wxStaticText* m_status_text = nullptr;
    wxCheckListBox* m_cycle_list = nullptr;
    // The two questions of the screening; tests answer them. Null: message boxes.
    std::function<int(const wxString& message, const wxString& caption, long style)> m_ask;

    // ======== Settings side: settings pages, presets, report, HRV, graphs 1-3 ========
    // Defined in the settings side's own source files. The core calls:
    //   CreateSettingsPages   once from CreateControls, to fill m_settings_notebook
    //                         (pages "Channels", "Settings", "Artifact Removal",
    //                         "Detection Algorithms", "Outliers" with m_results_text,
    //                         "HRV"); binds its own handlers;
    //   LoadParameterData     on binding (fills the channel combo, then OnChChanged);
    //   SaveParameterData     before each run (all 49 settings into m_calc_data,
    //                         m_window_start_time / m_window_end_time, the report);
    //   ArtifactLimitsToControls after the screening widened the limits;
    //   UpdateOtherGraph      from UpdateGraph for graph kinds 1 to 3;
    //   OnGraphPointMoved     chart cursor event of the XY graph (calls OnWavePointsMoved
    //                         in graph kind 0).
    void CreateSettingsPages(wxNotebook* notebook);
    void LoadParameterData() override;
    void SaveParameterData() override;
    void ArtifactLimitsToControls();
    void UpdateOtherGraph();
    void OnGraphPointMoved(wxCommandEvent& event);
    void OnGraphMenu(wxCommandEvent& event) override;
    void SetXAxisScale(wxCommandEvent& event) override;
    void SetYAxisScale(wxCommandEvent& event) override;
    void AutoScaleX(wxCommandEvent& event) override;
    void AutoScaleY(wxCommandEvent& event) override;
    void OnYAxisScaleChanged(wxCommandEvent& event) override;
    void OnXAxisScaleChanged(wxCommandEvent& event) override;
    bool ExportAverageData(const wxString& path, wxString& error) override;

    // Graph state the core reads (graph kind 0 honours the autoscale flags and
    // "average only").
    bool m_show_average_only = false;
    bool m_ecg_auto_x = true;
    bool m_ecg_auto_y = true;
    bool m_artifact_auto_x = true;
    bool m_artifact_auto_y = true;
    double m_waterfall_y_max = 1.0;
    double m_waterfall_y_min = 0.0;
    std::vector<wxString> m_measure_names;
    std::array<double, ECGSetting::ECG_SETTING_COUNT> m_artifact_reset_values{};

    // Controls of the settings pages the core reads: the channel combo (client data:
    // the channel number, wxUIntPtr) and the data range.
    wxChoice* m_channel_combo = nullptr;
    wxChoice* m_data_range_combo = nullptr;
    // The note box of the "Artifact Removal" page; the core writes the chosen beat's
    // measures into it.
    wxTextCtrl* m_artifact_note_text = nullptr;

    // The settings side adds its further members below this line.

    // ---- Settings pages, presets and report (ECGCalculationsDialogSettings.cpp) ----
    // Rows of the "Detection Algorithms" page, top to bottom.
    enum EWavePoint
    {
        WP_P_BEGIN,
        WP_P_END,
        WP_Q_BEGIN,
        WP_S_END,
        WP_T_BEGIN,
        WP_T_END,
        WAVE_POINT_COUNT
    };
    void OnSettingComboChanged(wxCommandEvent& event);
    void OnSettingSpinChanged(wxSpinEvent& event);
    void OnSettingSpinDoubleChanged(wxSpinDoubleEvent& event);
    void OnAverageLengthChanged(wxSpinEvent& event);
    void OnArtifactLimitChanged(wxSpinDoubleEvent& event);
    void OnGetDetectionParameter(wxCommandEvent& event);
    void OnResetDetectionParameters(wxCommandEvent& event);
    void OnResetArtifactParameters(wxCommandEvent& event);
    void OnGraphDoubleClick(wxCommandEvent& event);
    void OnLoadPresets(wxCommandEvent& event);
    // Sets the controls of one preset (no change events).
    void ApplyAnimalPreset(const ECGAnimalPreset& preset);

    // ---- Heart-rate variability (ECGCalculationsDialogHRV.cpp) ----
    void OnCalculateHRV(wxCommandEvent& event);
    void CalculateHRV();
    // Which beats the shortest and the longest R-R follow (HR Max, HR Min).
    wxString ExtremesSource(const std::vector<double>& rr, const std::vector<size_t>& starts) const;
    void OnExportRRIntervals(wxCommandEvent& event);

    // ---- Graph kinds 1 to 3 and the graph menu (ECGCalculationsDialogGraphs.cpp) ----
    void OnViewECGGraph(wxCommandEvent& event);
    void OnViewAverageECGGraph(wxCommandEvent& event);
    void OnViewArtifactGraph(wxCommandEvent& event);
    void OnViewWaterfallPlot(wxCommandEvent& event);
    void OnViewHRVPowerGraph(wxCommandEvent& event);
    void OnPlotArtifacts(wxCommandEvent& event);
    void ShowArtifactGraph();
    void BuildArtifactPoints();
    void OnArtifactLimitDragged();
    void ShowWaterfallPlot();
    void ShowHRVPowerGraph();
    // The measure k (0..7, plot-list order) of a beat; 0 outside that range.
    static double MeasureOf(const ECGBeatRecord& cycle, int k);

    // Controls of the "Settings" page.
    wxSpinCtrl* m_average_spin = nullptr;
    wxChoice* m_average_units_combo = nullptr;
    wxSpinCtrl* m_qrs_width_spin = nullptr;
    wxSpinCtrl* m_pre_p_baseline_spin = nullptr;
    wxSpinCtrl* m_max_pr_spin = nullptr;
    wxSpinCtrl* m_min_rt_spin = nullptr;
    wxSpinCtrl* m_max_rt_spin = nullptr;
    wxSpinCtrl* m_cycle_duration_spin = nullptr;
    wxChoice* m_qtc_type_combo = nullptr;
    wxSpinCtrl* m_st_point_spin = nullptr;
    wxChoice* m_isoelectric_combo = nullptr;
    wxSpinCtrlDouble* m_iso_offset_spin = nullptr;
    wxCheckBox* m_p_larger_check = nullptr;
    wxCheckBox* m_inverted_t_check = nullptr;
    wxCheckBox* m_inverted_qrs_check = nullptr;
    wxSpinCtrl* m_ignore_first_spin = nullptr;
    wxSpinCtrl* m_threshold_spin = nullptr;
    wxChoice* m_threshold_kind_combo = nullptr; // 0 adaptive, 1 fixed
    wxSpinCtrl* m_deriv_smoothing_spin = nullptr;
    // "Artifact Removal": the lower and upper limit of each measure (plot-list order).
    std::array<wxSpinCtrlDouble*, ECG_ARTIFACT_MEASURE_COUNT> m_limit_min_spins{};
    std::array<wxSpinCtrlDouble*, ECG_ARTIFACT_MEASURE_COUNT> m_limit_max_spins{};
    wxChoice* m_plot_y_combo = nullptr;
    wxChoice* m_plot_x_combo = nullptr;
    // "Detection Algorithms", rows in EWavePoint order.
    std::array<wxChoice*, WAVE_POINT_COUNT> m_method_combos{};
    std::array<wxSpinCtrlDouble*, WAVE_POINT_COUNT> m_percent_spins{};
    // "HRV".
    wxButton* m_calc_hrv_button = nullptr;
    wxSpinCtrl* m_detrend_spin = nullptr;
    wxTextCtrl* m_hrv_report_text = nullptr;

    // The last HRV calculation (intervals, detrended series, spectrum, report).
    CHeartRateVariability m_hrv;
    wxString m_hrv_report;

    // Graph kinds 1 to 3.
    ChartPointList m_accepted_points;
    ChartPointList m_rejected_points;
    ChartPointList m_selected_point;
    ChartPointList m_limit_box;
    ChartPointList m_hrv_power_points;
    std::vector<ChartPointList> m_waterfall_curves;
    double m_measure_x_min = 0.0, m_measure_x_max = 1.0, m_measure_y_min = 0.0, m_measure_y_max = 1.0;
    double m_artifact_x_max = 1.0, m_artifact_x_min = 0.0, m_artifact_y_max = 1.0, m_artifact_y_min = 0.0;
    // The waterfall's own X pair, which the scale commands of that view set.
    double m_waterfall_x_max = 1.0, m_waterfall_x_min = 0.0;

private:
    // IECGScreeningQuestions
    bool RememberManualChoices() override;
    bool ResetArtifactLimits(const wxString& report) override;
    int Ask(const wxString& message, const wxString& caption, long style);
    bool m_reset_limits = false; // the screening widened the artefact limits

    wxDECLARE_DYNAMIC_CLASS(CECGcalculationsdialog);
};
