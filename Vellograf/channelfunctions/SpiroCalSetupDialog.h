#pragma once
// The set-up of the spirometer volume functions (function 4, sub-types 0, 1, 2,
// 7 and 8): spirometer and flow head, integrator reset, the flow's baseline,
// and for the corrected volumes the atmosphere. A chart of the raw flow with
// two cursors: between them syringe strokes calibrate the head (volts per
// liter of a fixed head, or the volume factor of a calibrated curve), or a
// stored curve is loaded from, or saved to, a flow-head calibration file.
//
// GUI thread only. Filling writes the reset of the record at once (kept on
// Cancel); everything else reaches the record only on OK. The value list's
// layout is the one KymOnlineSpirometerFunctions.h reads.
#include "analysis/FlowHeadCalibration.h"

#include <wx/dialog.h>
#include <wx/intl.h>

class CAcquisitionSettings;
class CCompChannelSettings;
class CDisplayChannel;
class CkymBaseChart;
class wxButton;
class wxChoice;
class wxComboBox;
class wxFlexGridSizer;
class wxStaticText;
class wxTextCtrl;
struct CFnSetupCall;

class CSpiroCalDlg : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CSpiroCalDlg);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 10000,
        ID_GRAPH = 10001,
        ID_CALIBRATE = 10002,
        ID_SET_BASELINE = 10003,
        ID_FILE_NAME = 10005,
        ID_VPL_LABEL = 10006,
        ID_VPL_UNIT = 10007,
        ID_FLOW_HEAD = 10008,
        ID_SYRINGE = 10009,
        ID_SYRINGE_UNIT = 10010,
        ID_STATUS = 10011,
        ID_HINT = 10012,
        ID_PRESSURE = 10013,
        ID_INHALED = 10014,
        ID_EXHALED = 10015,
        ID_HUMIDITY = 10016,
        ID_PRESSURE_UNIT = 10018,
        ID_PRESSURE_SOURCE = 10019,
        ID_RESET_MODE = 10020,
        ID_RESET_TIME = 10021,
        ID_VPL = 10022,
        ID_SPIROMETER = 10023,
        ID_RESET_UNIT = 16988,
        ID_BASELINE = 16989,
        ID_BASELINE_MODE = 16994,
        ID_LOAD = 5000,
        ID_SAVE = 5001,
    };
    static constexpr long STYLE = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER;

    CSpiroCalDlg() { Init(); }
    CSpiroCalDlg(wxWindow* parent, int subType, wxWindowID id = ID_DIALOG,
                 const wxString& title = _("Spirometer Calibration Dialog"), const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxSize(600, 300), long style = STYLE);
    void Init();

    void SetCompChSettingsToDialog(CAcquisitionSettings& settings, CDisplayChannel* raw, int index);
    void GetCompChSettingsFromDialog(CCompChannelSettings& record);

    void UpdateControls();
    void UpdateBaselineControls();
    void OnResetModeSelected(wxCommandEvent& event);
    void OnTypeSelected(wxCommandEvent& event);
    void OnPressureSourceSelected(wxCommandEvent& event);
    void OnBaselineModeSelected(wxCommandEvent& event);
    void OnCalibrate(wxCommandEvent& event);
    void OnSetBaselineToMean(wxCommandEvent& event);
    void OnLoadCalibration(wxCommandEvent& event);
    void OnSaveCalibration(wxCommandEvent& event);

    // The calibration runs on the samples between the cursors (baseline removed).
    void CalibrateFlowHead(const std::vector<double>& samples);
    // Reads a calibration file; false (calibration unchanged, message shown) for
    // a file that is not one.
    bool LoadCalibrationFile(const wxString& path);
    // Writes the held curve with the time of its calibration; false when not written.
    bool SaveCalibrationFile(const wxString& path);

    // The whole exchange for the dispatcher.
    static int Edit(CFnSetupCall& call);

    const spiro_calibration::SCurve& GetCurve() const { return m_curve; }
    const wxDateTime& GetCalibratedAt() const { return m_calibrated_at; }
    const wxString& GetFileName() const { return m_file_name; }
    CkymBaseChart* GetGraph() const { return m_graph; }
    wxChoice* GetSpirometer() const { return m_spirometer; }
    wxChoice* GetFlowHead() const { return m_flow_head; }
    wxChoice* GetPressureSource() const { return m_pressure_source; }
    wxChoice* GetPressureUnit() const { return m_pressure_unit; }
    wxChoice* GetBaselineMode() const { return m_baseline_mode; }
    wxComboBox* GetResetMode() const { return m_reset_mode; }
    wxTextCtrl* GetVoltsPerLiter() const { return m_vpl; }
    wxTextCtrl* GetResetTime() const { return m_reset_time; }
    wxTextCtrl* GetPressure() const { return m_pressure; }
    wxTextCtrl* GetInhaled() const { return m_inhaled; }
    wxTextCtrl* GetExhaled() const { return m_exhaled; }
    wxTextCtrl* GetHumidity() const { return m_humidity; }
    wxTextCtrl* GetBaseline() const { return m_baseline; }
    wxTextCtrl* GetSyringe() const { return m_syringe; }
    wxStaticText* GetStatus() const { return m_status; }
    wxStaticText* GetFileLabel() const { return m_file_label; }

private:
    void CreateControls();
    bool HasAtmosphere() const { return m_sub_type == 2 || m_sub_type == 7 || m_sub_type == 8; }
    bool HasInhaledAndHumidity() const { return m_sub_type == 2 || m_sub_type == 7; }
    void ShowFileName();
    void GrowToFit();

    int m_sub_type = 0;
    CAcquisitionSettings* m_settings = nullptr;
    CDisplayChannel* m_raw = nullptr;
    int m_index = -1;
    int m_display_length = 0;
    wxString m_file_name;
    spiro_calibration::SCurve m_curve;
    wxDateTime m_calibrated_at;

    CkymBaseChart* m_graph = nullptr;
    wxChoice* m_spirometer = nullptr;
    wxStaticText* m_flow_head_label = nullptr;
    wxChoice* m_flow_head = nullptr;
    wxStaticText* m_curve_label = nullptr;
    wxButton* m_load = nullptr;
    wxButton* m_save = nullptr;
    wxStaticText* m_file_label = nullptr;
    wxStaticText* m_vpl_label = nullptr;
    wxTextCtrl* m_vpl = nullptr;
    wxStaticText* m_vpl_unit = nullptr;
    wxComboBox* m_reset_mode = nullptr;
    wxTextCtrl* m_reset_time = nullptr;
    wxStaticText* m_reset_unit = nullptr;
    wxChoice* m_pressure_source = nullptr;
    wxTextCtrl* m_pressure = nullptr;
    wxChoice* m_pressure_unit = nullptr;
    wxTextCtrl* m_inhaled = nullptr;
    wxTextCtrl* m_exhaled = nullptr;
    wxTextCtrl* m_humidity = nullptr;
    wxChoice* m_baseline_mode = nullptr;
    wxTextCtrl* m_baseline = nullptr;
    wxStaticText* m_baseline_unit = nullptr;
    wxButton* m_set_baseline = nullptr;
    wxStaticText* m_syringe_label = nullptr;
    wxTextCtrl* m_syringe = nullptr;
    wxStaticText* m_syringe_unit = nullptr;
    wxStaticText* m_status = nullptr;
};
