#pragma once
// The spike analysis window (analysis kind 13): finds the spikes of one channel
// (between the data chart's cursors, in the block under the display's edge or in
// every block), sorts them into the spike types the user draws as height/width
// rectangles, lists each type as a group whose members can be excluded, draws the
// spikes, their averages, the sorting plane, a histogram and the periods, and fills
// one results row per type with counts, periods and rates after three marks. The
// model is analysis/SpikeAnalysis (kymBase). GUI thread only.
#include "analysis/CalculationsDialogBase.h"
#include "analysis/SpikeAnalysis.h"
#include "channels/Mark.h"

#include <array>
#include <vector>

class CDisplayChannel;
class wxButton;
class wxCheckListBox;
class wxChoice;
class wxComboBox;
class wxNotebook;
class wxSpinCtrl;
class wxSpinCtrlDouble;
class wxSpinDoubleEvent;
class wxSpinEvent;
class wxStaticText;

class CSpikeCalculationsDialog : public CCalculationsDialogBase
{
public:
    static constexpr int ANALYSIS_KIND = SPIKE_ANALYSIS_KIND;
    enum
    {
        ID_CHANNEL = 10041,
        ID_CALCULATE = 10043,
        ID_FIND_PAGE = 10045,
        ID_NOTEBOOK = 10048,
        ID_DATA_RANGE = 10050,
        ID_MAX_DURATION = 10051,
        ID_BIN_SIZE = 10052,
        ID_SENSITIVITY = 10053,
        ID_FIND_SPIKES = 10056,
        ID_STATUS = 10058,
        ID_MEMBERS = 10059,
        ID_VIEW_SPIKES = 10060,
        ID_VIEW_AVERAGE = 10061,
        ID_VIEW_SORTING = 10062,
        ID_VIEW_HISTOGRAM = 10063,
        ID_VIEW_PERIODS = 10064,
        ID_EXPORT_HISTOGRAM = 10065,
        ID_EXPORT_PERIODS = 10066,
        ID_DISCRIMINATOR_PAGE = 10068,
        ID_TYPE = 10069,
        ID_NEW_TYPE = 10070,
        ID_DELETE_TYPE = 10071,
        ID_SAVE_TYPE = 10072,
        ID_WIDTH_LOWER = 10073,
        ID_WIDTH_UPPER = 10074,
        ID_HEIGHT_LOWER = 10075,
        ID_HEIGHT_UPPER = 10076,
        ID_PLOT = 10078,
        ID_RESET_TYPE = 10079,
        ID_BASELINE_MARK = 10080,
        ID_STIMULUS_MARK = 10081,
        ID_RECOVERY_MARK = 10082,
        ID_MEASURE_FROM = 10083,
        ID_MEASURE_TO = 10084,
        ID_TYPE_COLOUR = 10085,
        ID_MEASURE_PAGE = 10086,
    };
    // The spike view draws at most this many spikes of a group, each reduced to the
    // lowest and highest sample of each of at most this many runs of samples.
    static constexpr size_t SPIKE_OVERLAY_LIMIT = 100;
    static constexpr int64_t SPIKE_OVERLAY_BUCKETS = 250;
    // The B, S and R markers of the histogram and period views stand at thousandths
    // of the view's width.
    static constexpr int MARKER_SCALE = 1000;
    enum GraphMode
    {
        SPIKE_GRAPH = 0,
        SORTING_GRAPH = 1,
        HISTOGRAM_GRAPH = 2,
        PERIOD_GRAPH = 3
    };

    CSpikeCalculationsDialog();
    CSpikeCalculationsDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(800, 600),
                             long style = wxCAPTION | wxSYSTEM_MENU | wxMAXIMIZE_BOX | wxRESIZE_BORDER |
                                          wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(800, 600),
                long style = wxCAPTION | wxSYSTEM_MENU | wxMAXIMIZE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);

    // ---- settings, binding, detection, types and table (SpikeCalculationsDialog.cpp)
    bool UpdateDialogWithData(CVgfDocument* document) override;
    void CreateControls() override;
    void LoadParameterData() override;
    void SaveParameterData() override;
    void OnChChanged(wxCommandEvent& event) override;
    void Recalculate() override;
    void UpdateResultsTable() override;
    void OnRowSelected(wxCommandEvent& event) override;

    void DetectSpikes();
    void SortSpikes();
    void FindAndSortSpikes();
    void CalculateParameters();
    void RefreshTypeLists();
    // The member lines of the current type (excluded ones unticked), the first
    // selected; no message when the type has none.
    void FillMemberList();
    void ShowCurrentType();
    // The current type's limits in the four fields and its colour on the button;
    // false without a current type.
    bool ShowTypeFields();
    // The three windows after the chosen marks, on the recording's axis.
    std::array<SpikeMarkWindow, 3> MarkWindows() const;

    void OnDetectionSettingChanged(wxCommandEvent& event);
    void OnDetectionSpinDouble(wxSpinDoubleEvent& event);
    void OnDetectionSpin(wxSpinEvent& event);
    void OnFindSpikes(wxCommandEvent& event);
    void OnCalculateParameters(wxCommandEvent& event);
    void OnTypeSelected(wxCommandEvent& event);
    void OnNewType(wxCommandEvent& event);
    void OnDeleteType(wxCommandEvent& event);
    void OnSaveType(wxCommandEvent& event);
    void OnTypeColour(wxCommandEvent& event);
    void OnResetType(wxCommandEvent& event);
    void OnPlot(wxCommandEvent& event);
    void OnMemberSelected(wxCommandEvent& event);
    void OnMemberChecked(wxCommandEvent& event);

    // ---- views and exports (SpikeCalculationsDialogGraph.cpp)
    void UpdateGraph() override;
    void OnGraphMenu(wxCommandEvent& event) override;
    void BuildSpikeOverlays();
    void ShowSortingGraph();
    // The sorting plane's height and/or width range round the spikes' extremes, and
    // the autoscale of those axes on.
    void SetSortingRangeToSpikes(bool heights, bool widths);
    void ShowHistogram();
    void ShowPeriodGraph();
    // The markers of the chosen marks over a view whose width runs from `originSample`
    // over `spanSamples` (absolute sample indices); marks outside it get none.
    void UpdateMarkMarkers(double originSample, double spanSamples);
    void OnViewSpikeGraph(wxCommandEvent& event);
    void OnViewAverageSpikeGraph(wxCommandEvent& event);
    void OnViewSortingGraph(wxCommandEvent& event);
    // The user released a drag of the current type's window on the sorting view:
    // the moved edges become the type's limits, the spikes are sorted again.
    void OnSortingGraphEdited(wxCommandEvent& event);
    void ApplySortingBoxDrag();
    void OnViewHistogram(wxCommandEvent& event);
    void OnViewPeriodGraph(wxCommandEvent& event);
    void OnExportHistogramData(wxCommandEvent& event);
    void SetXAxisScale(wxCommandEvent& event) override;
    void SetYAxisScale(wxCommandEvent& event) override;
    void AutoScaleX(wxCommandEvent& event) override;
    void AutoScaleY(wxCommandEvent& event) override;
    void OnYAxisScaleChanged(wxCommandEvent& event) override;
    void OnXAxisScaleChanged(wxCommandEvent& event) override;
    bool ExportAverageData(const wxString& path, wxString& error) override;
    bool ExportHistogramData(const wxString& path, wxString& error);

    // ---- controls
    wxNotebook* m_notebook = nullptr;
    wxComboBox* m_channel_combo = nullptr;
    wxComboBox* m_range_combo = nullptr;
    wxSpinCtrlDouble* m_duration_spin = nullptr;
    wxSpinCtrl* m_sensitivity_spin = nullptr;
    wxComboBox* m_type_combo = nullptr;
    wxSpinCtrlDouble* m_width_lower_spin = nullptr;
    wxSpinCtrlDouble* m_width_upper_spin = nullptr;
    wxSpinCtrlDouble* m_height_lower_spin = nullptr;
    wxSpinCtrlDouble* m_height_upper_spin = nullptr;
    wxButton* m_colour_button = nullptr;
    wxSpinCtrlDouble* m_bin_spin = nullptr;
    wxChoice* m_mark_choice[3] = {};
    wxSpinCtrlDouble* m_from_spin = nullptr;
    wxSpinCtrlDouble* m_to_spin = nullptr;
    wxStaticText* m_status_text = nullptr;
    wxCheckListBox* m_member_list = nullptr;

    // ---- the bound channel
    CDisplayChannel* m_display_channel = nullptr;
    CSampleStore m_data;
    double m_top = 1.0;
    double m_bottom = 0.0;
    float m_rate = 100.0f;
    std::vector<MarkTimeEntry> m_marks;

    // ---- the model
    std::vector<int32_t> m_peaks;
    std::vector<SpikeRecord> m_spikes; // ends in the two summary records
    std::vector<CSampleStore> m_waveforms;
    std::vector<SpikeType> m_types;    // entry 0 Unsorted
    std::vector<std::vector<float>> m_averages;
    std::vector<std::vector<double>> m_histogram;
    int m_current_type = 0;
    bool m_detection_stale = true;
    bool m_sorting_stale = true;

    // ---- views
    int m_graph_mode = SPIKE_GRAPH;
    bool m_average_only = false;
    bool m_autoscale_spike_x = true;
    bool m_autoscale_sorting_x = true; // heights
    bool m_autoscale_sorting_y = true; // widths
    double m_sort_x_min = 0.0, m_sort_x_max = 1.0; // height
    double m_sort_y_min = 0.0, m_sort_y_max = 1.0; // width, microseconds
    std::vector<ChartPointList> m_overlays;
    std::vector<ChartPointList> m_type_series;
    ChartPointList m_average_series;
    ChartPointList m_box_corners;
    ChartPointList m_empty_series;

private:
    void InitSpike();
    // The four limit fields into the current type.
    void StoreLimitFields();
    int SelectedMarkIndex(int which) const;
    void DrawSeries(const std::vector<int>& styles);
    wxDECLARE_DYNAMIC_CLASS(CSpikeCalculationsDialog);
    wxDECLARE_EVENT_TABLE();
};
