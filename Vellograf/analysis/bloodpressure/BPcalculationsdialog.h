#pragma once
// The offline blood-pressure analysis window (analysis kind 1): up to four pressure
// channels and an ECG of the open recording, cycles found between the two cursors
// of the window's data chart (or in every block), 138 parameters per cycle in the
// results table, and the average cycle with its draggable landmarks in the graph.
//
// The signals are prepared once per channel change (raw, smoothed, dP/dt and the
// higher derivatives of pressure 1); a cursor move only recalculates the cycles.
// GUI thread only; work is deferred through the base's request flags.
#include "analysis/BPCycleAnalysis.h"
#include "analysis/CalculationsDialogBase.h"

#include <array>
#include <vector>

class CDisplayChannel;
class wxCheckBox;
class wxCheckListBox;
class wxComboBox;
class wxFlexGridSizer;
class wxSpinCtrl;
class wxSpinCtrlDouble;
class wxStaticText;
class wxBoxSizer;

class CBPcalculationsdialog : public CCalculationsDialogBase
{
public:
    // Window ids of the settings pane.
    enum
    {
        ID_NOTEBOOK = 10042,
        ID_CHANNELS_PAGE = 10043,
        ID_PRESSURE_CHANNEL_1 = 10044, // .. 10047
        ID_PRESSURE_KIND_1 = 10048,    // .. 10051
        ID_ECG_CHANNEL = 10052,
        ID_SELECTION_PAGE = 10053,
        ID_DATA_SOURCE = 10055,
        ID_FILE_START = 10056,
        ID_FILE_DURATION = 10057,
        ID_REPEAT_MODE = 10058,
        ID_REPEAT_INTERVAL = 10059,
        ID_SETTINGS_PAGE = 10060,
        ID_EDP_DETECTION = 10062,
        ID_USE_DERIVATIVE = 10063,
        ID_RATE_MIN = 10064,
        ID_RATE_MAX = 10065,
        ID_TAU_FIT_1 = 10070,          // five rows of four: 10070 .. 10089
        ID_DISPLAY_PAGE = 10090,
        ID_SHOW_ON_GRAPH = 10091,
        ID_CALCULATE = 10092,
        ID_STATUS = 10093,
        ID_RESULTS_TEXT = 10094,
        ID_FLOAT_SPIN = 10095,         // both floating-point spins
        ID_SMOOTHING = 10096,
        ID_GRAPH_MENU_AUTOSCALE_Y = 10025,
    };
    // Stored settings: the channel list and the parameter list of the record.
    enum BPChannelSlot
    {
        PressureChannel1 = 0,
        EcgChannel = 4,
        BP_CHANNEL_SLOTS = 5
    };
    enum BPSetting
    {
        TauFitRange = 0, // offsets in each pressure channel's block of 7
        PercentRecovery = 1,
        RelaxationTime = 2,
        DpdtLevelA = 3,
        DpdtLevelB = 4,
        PressureKind = 5,
        DataSource = 28,
        FileStart = 29,
        FileDuration = 30,
        RepeatMode = 31,
        RepeatInterval = 32,
        EdpDetection = 33,
        ThresholdSensitivity = 34,
        UseDerivative = 35,
        UpperThreshold = 36,
        LowerThreshold = 37,
        RateMax = 38,
        RateMin = 39,
        SmoothingHalfWidth = 40,
        CycleDuration = 41,
        BP_SETTING_COUNT = 42
    };
    static constexpr int32_t NO_CHANNEL = 1000;
    static constexpr int32_t CHANNEL_BLOCK = 7;

    CBPcalculationsdialog();
    CBPcalculationsdialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(800, 600),
                          long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX |
                                       wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(800, 600),
                long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX |
                             wxTAB_TRAVERSAL);

    bool UpdateDialogWithData(CVgfDocument* document) override;

    // ---- The analysis (BPcalculationsdialog.cpp) ----
    void OnChChanged(wxCommandEvent& event) override;
    void OnChannelChosen(wxCommandEvent& event);
    void Recalculate() override;
    void OnCalculate(wxCommandEvent& event);
    void CalculateSelection();
    void CalculateAllBlocks();
    // The "Results" page text of the last "Calculate": the channels, and the stretch
    // between the cursors, or for a run over the file its Start, Duration, repeat and
    // what the time column holds.
    wxString BuildReport() const;

    // ---- The graph (BPcalculationsdialogGraph.cpp) ----
    void UpdateGraph() override;
    void SetGraphSeries();
    void OnGraphMenu(wxCommandEvent& event) override;
    void SetXAxisScale(wxCommandEvent& event) override;
    void SetYAxisScale(wxCommandEvent& event) override;
    void AutoScaleX(wxCommandEvent& event) override;
    void AutoScaleY(wxCommandEvent& event) override;
    void OnYAxisScaleChanged(wxCommandEvent& event) override;
    void OnXAxisScaleChanged(wxCommandEvent& event) override;
    void OnGraphMarkerMoved(wxCommandEvent& event);

    // ---- The settings pane (BPcalculationsdialogSettings.cpp) ----
    void CreateControls() override;
    void LoadParameterData() override;
    void SaveParameterData() override;
    void UpdateParameterGridState();
    void OnPressureKindChanged(wxCommandEvent& event);
    void OnDataSourceChanged(wxCommandEvent& event);
    void OnRepeatModeChanged(wxCommandEvent& event);
    void OnShowOnGraphChanged(wxCommandEvent& event);

    // Settings-pane controls.
    std::array<wxComboBox*, 4> m_pressure_channel_combos{};
    std::array<wxComboBox*, 4> m_pressure_kind_combos{};
    std::array<wxSpinCtrl*, 4> m_tau_fit_spins{};
    std::array<wxSpinCtrl*, 4> m_percent_recovery_spins{};
    std::array<wxSpinCtrl*, 4> m_relaxation_time_spins{};
    std::array<wxSpinCtrl*, 4> m_dpdt_a_spins{};
    std::array<wxSpinCtrl*, 4> m_dpdt_b_spins{};
    std::array<wxStaticText*, 4> m_parameter_headers{};
    wxPanel* m_display_page = nullptr;
    wxComboBox* m_ecg_channel_combo = nullptr;
    wxBoxSizer* m_selection_page_sizer = nullptr;
    wxComboBox* m_data_source_combo = nullptr;
    wxSpinCtrl* m_start_spin = nullptr;
    wxSpinCtrl* m_duration_spin = nullptr;
    wxComboBox* m_repeat_mode_combo = nullptr;
    wxSpinCtrl* m_repeat_interval_spin = nullptr;
    wxComboBox* m_edp_detection_combo = nullptr;
    wxCheckBox* m_use_derivative_check = nullptr;
    wxCheckListBox* m_show_on_graph_list = nullptr;
    wxStaticText* m_status_text = nullptr;
    wxFlexGridSizer* m_file_range_sizer = nullptr;
    wxStaticText* m_repeat_interval_unit_text = nullptr;
    wxSpinCtrlDouble* m_threshold_sensitivity_spin = nullptr;
    wxSpinCtrl* m_smoothing_spin = nullptr;
    wxSpinCtrl* m_rate_min_spin = nullptr;
    wxSpinCtrl* m_rate_max_spin = nullptr;
    wxSpinCtrlDouble* m_cycle_duration_spin = nullptr;

    // Analysis state.
    bool m_adjust_columns = true;
    bool m_use_derivative = true;
    int32_t m_graph_length = 0;
    CDisplayChannel* m_current_channel = nullptr;
    CDisplayChannel* m_ecg_channel = nullptr;
    std::array<CDisplayChannel*, 4> m_pressure_channels{};
    // Pressure 1's samples over what the chart shows, from the blocks at their rate; the
    // signals analysed and their quick slope are read beside them.
    CRangeSamples m_range;
    int m_range_error = 0;
    float m_rate = 0.0f;
    CAutoMarkQueue m_quick_slope;
    CBPSignals m_signals;
    CBPCycleResults m_cycles;
    std::vector<CAutoMarkQueue> m_cycle_waveforms;
    int32_t m_cycle_lead = 5;
    double m_channel_ymax = 1.0, m_channel_ymin = 0.0;
    double m_graph_xmax = 1.0, m_graph_xmin = 0.0;
    std::vector<double> m_average_sum;
    ChartPointList m_average_curve, m_selected_cycle_curve;
    ChartPointList m_empty_series;
    std::vector<GraphMarker> m_landmark_markers;
    int32_t m_selected_cycle_start = 0;
    float m_upper_threshold = 0.0f, m_lower_threshold = 0.0f;
    float m_derivative_max = 0.0f, m_derivative_min = 0.0f;

private:
    void InitBP();
    // Steps of a channel change: signals, quick derivative, chart arrays.
    void PrepareChannels();
    // The smoothing half-width before and after a save; on a change the channels are
    // prepared again and the data chart keeps its cursors.
    void SaveAndPrepareIfSmoothingChanged();
    // The ticked rows, from the row list.
    void FillRowList(int count);
    // An analysis that found no whole cycle: the rows, the list, the graph and the data
    // chart's peak marks go, and the status line says why.
    void ClearResults(const wxString& why);
    void GetChartCursors(int32_t& first, int32_t& second) const;

    wxDECLARE_DYNAMIC_CLASS(CBPcalculationsdialog);
    wxDECLARE_EVENT_TABLE();
};
