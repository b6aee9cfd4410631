#pragma once
// The saline-bolus calibration of a pressure-volume loop's volume channel (in
// conductance mode: its conductance channel). The user picks the pressure and
// the volume channel and, with the two cursors of the raw chart, the stretch of
// beats recorded while a bolus of saline was injected; the dialog finds the
// beats, their EDV and ESV, fits ESV against EDV and shows the parallel volume
// (conductance) where the fitted line meets ESV = EDV. OK stores the two
// channels and the parallel value into the computed channel's definition.
//
// GUI thread only. The conductance-to-volume calibration opens it; nothing is
// written before OK, and a parallel value that is no number is never written.
#include "analysis/PVLoopVolumeCalibration.h"
#include "charts/KymBaseChart.h"

#include <wx/dialog.h>

#include <functional>
#include <map>
#include <vector>

class CAcquisitionSettings;
class CDisplayChannel;
class CResultsSheet;
class CXYDataChart;
class wxComboBox;
class wxStaticText;

class CPvloopVolCalDlg : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CPvloopVolCalDlg);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_TABLE = 10001,
        ID_SSE = 10002,
        ID_RAW_CHART = 10003,
        ID_PRESSURE_CHANNEL = 10004,
        ID_VOLUME_CHANNEL = 10005,
        ID_XY_CHART = 10011,
        ID_EQUATION = 10012,
        ID_R_VALUE = 10013,
        ID_PARALLEL = 10014,
        ID_EXPORT = 10015,
    };
    static constexpr int MODE_VOLUME = 0;
    static constexpr int MODE_CONDUCTANCE = 1;

    CPvloopVolCalDlg();
    CPvloopVolCalDlg(wxWindow* parent, int mode, wxWindowID id = wxID_ANY, const wxString& caption = DefaultTitle(),
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                     long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    ~CPvloopVolCalDlg() override;
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& caption = DefaultTitle(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    void Init();
    void CreateControls();
    // "PVLoop Volume Calibration Dialog", translated.
    static wxString DefaultTitle();
    static bool ShowToolTips() { return true; }

    // Where the display channel of a channel number is found; by default the
    // program's document.
    void SetDisplayFinder(std::function<CDisplayChannel*(int)> find) { m_find_display = std::move(find); }

    // Fills the channel lists from the settings' channels (the pressure list: the
    // channels before computed channel `index`; the volume list: the channel the
    // computed channel is built on), loads the data and puts the raw chart's
    // cursors at 30 % and 60 % of the display.
    void SetSettings(CAcquisitionSettings& settings, int index, float alpha);
    // The two channels and the parallel value into the computed channel.
    void GetSettings(CAcquisitionSettings& settings);

    // The displayed samples of both chosen channels into the raw chart; then
    // the calculation, when the two channels differ.
    void LoadChannelData();
    // The beats between the raw chart's cursors and the fit, into the table,
    // labels and XY chart; nothing changes when no whole beat lies between them.
    void CalculateParallelVolume();

    void OnPressureChannelSelected(wxCommandEvent& event);
    void OnVolumeChannelSelected(wxCommandEvent& event);
    void OnPvVolcalExportButtonClick(wxCommandEvent& event);
    void OnRawGraphCursorChanged(wxCommandEvent& event);

    // Access for the owner and tests.
    int GetMode() const { return m_mode; }
    double GetParallelValue() const { return m_parallel; }
    const wxString& GetUnitsText() const { return m_units; }
    wxComboBox* GetPressureList() const { return m_pressure_list; }
    wxComboBox* GetVolumeList() const { return m_volume_list; }
    CResultsSheet* GetTable() const { return m_table; }
    CkymBaseChart* GetRawChart() const { return m_raw_chart; }
    CXYDataChart* GetXYChart() const { return m_xy_chart; }
    wxStaticText* GetEquationLabel() const { return m_equation; }
    wxStaticText* GetRLabel() const { return m_r_value; }
    wxStaticText* GetSSELabel() const { return m_sse; }
    wxStaticText* GetParallelLabel() const { return m_parallel_label; }
    const std::vector<float>& GetData() const { return m_data; }
    int GetSampleCount() const { return m_sample_count; }
    const ChartPointList& GetCyclePoints() const { return m_cycle_points; }
    const ChartPointList& GetRegressionLine() const { return m_regression; }

private:
    void ShowFit(const CParallelVolumeFit& fit);

    CkymBaseChart* m_raw_chart = nullptr;
    wxComboBox* m_pressure_list = nullptr;
    wxComboBox* m_volume_list = nullptr;
    CResultsSheet* m_table = nullptr;
    CXYDataChart* m_xy_chart = nullptr;
    wxStaticText* m_equation = nullptr;
    wxStaticText* m_r_value = nullptr;
    wxStaticText* m_sse = nullptr;
    wxStaticText* m_parallel_label = nullptr;

    int m_mode = MODE_VOLUME;
    float m_alpha = 1.0f;
    int m_cur_ch_index = -1;
    std::function<CDisplayChannel*(int)> m_find_display;
    int m_sample_count = 0;
    // Pressure display values, then volume display values; the raw chart draws it.
    std::vector<float> m_data;
    float m_volume_top = 0.0f;
    float m_volume_bottom = 0.0f;
    double m_parallel = 0.0;
    wxString m_units;
    // The XY chart's series, kept while it shows them.
    ChartPointList m_cycle_points;
    ChartPointList m_empty;
    ChartPointList m_identity;
    ChartPointList m_regression;
};
