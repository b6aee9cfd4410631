#pragma once
// The operator's panel of the ERG light stimulator: which lights flash, how
// strongly, how long and after which delay, the continuous background and the
// aiming or light-adaptation light, the NIR light, species, stimulus type,
// eye, spot size, heater, sweeps. It keeps one stimulus record, hands it to
// the document's acquisition settings and sends the lights' settings to the
// stimulator (the ERG main unit or the FTDI board, CERGStimulatorRoute). It
// starts two kinds of run: a chart-mode run on a working copy of the
// acquisition settings, restored when the run ends, and an ordinary recording
// through the main recording window's record handler. GUI thread only.
#include "acquisition/AcquisitionSettings.h"
#include "acquisition/ERGStimSetting.h"
#include "devices/erg/ERGStimulatorRoute.h"

#include <wx/panel.h>

#include <array>
#include <functional>
#include <memory>

class CVgfDocument;
class wxBitmapButton;
class wxBoxSizer;
class wxButton;
class wxComboBox;
class wxFlexGridSizer;
class wxScrolledWindow;
class wxSpinCtrl;
class wxSpinCtrlDouble;
class wxSpinDoubleEvent;
class wxSpinEvent;
class wxStaticText;
class wxWindow;

class CERGStimulatorPanel : public wxPanel
{
    wxDECLARE_DYNAMIC_CLASS(CERGStimulatorPanel);
    wxDECLARE_EVENT_TABLE();

public:
    enum : int
    {
        ID_PANEL = 13856,
        ID_SCROLL = 10001,
        ID_DURATION_WHITE = 10007,
        ID_DELAY_WHITE = 10008,
        ID_DURATION_GREEN = 10010,
        ID_DELAY_GREEN = 10011,
        ID_DELAY_LABEL = 10012,
        ID_DURATION_UV = 10014,
        ID_DELAY_UV = 10015,
        ID_BACKGROUND_LABEL = 10023,
        ID_APPLY = 10024,
        ID_SPECIES = 10026,
        ID_EYE = 10027,
        ID_SPOT_LABEL = 10028,
        ID_SPOT_SIZE = 10029,
        ID_STIM_TYPE = 10030,
        ID_NIR = 10031,
        ID_NIR_LEVEL = 10032,
        ID_WHITE = 10033,
        ID_GREEN = 10034,
        ID_UV = 10035,
        ID_STRENGTH_WHITE = 10036,
        ID_STRENGTH_GREEN = 10037,
        ID_STRENGTH_UV = 10038,
        ID_LOG_WHITE = 10039,
        ID_LOG_GREEN = 10040,
        ID_LOG_UV = 10041,
        ID_BACKGROUND_WHITE = 10042,
        ID_BACKGROUND_GREEN = 10043,
        ID_BACKGROUND_UV = 10044,
        ID_AIMING_WHITE = 10045,
        ID_AIMING_GREEN = 10046,
        ID_AIMING_UV = 10047,
        ID_AIMING_LABEL = 10048,
        ID_UV_WARNING = 10049,
        ID_HEATER = 10051,
        ID_SWEEPS = 10052,
        ID_SWEEP_DELAY = 10053,
        ID_CALIBRATE = 10054,
        ID_RECORD = 13839,
        ID_CHART_MODE = 13840,
        ID_ANALYSIS = 11143,
        ID_CALIBRATION_DIALOG = 10000,
    };

    // Run states.
    enum : int
    {
        RUN_AFTER_CHART = 0,   // idle after a chart-mode run: the default record is used
        RUN_IDLE = 1,
        RUN_CHART = 2,
        RUN_RECORD = 3,
    };

    static constexpr int LED_COUNT = 3;  // White, Green, UV; slot 3 is NIR
    static constexpr int32_t NIR_ON = 2;
    static constexpr int SPECIES_MOUSE = 0;
    static constexpr int TYPE_FOCAL = 1;

    CERGStimulatorPanel();
    // The document is not owned; null takes the application's document.
    CERGStimulatorPanel(wxWindow* parent, wxWindowID id = ID_PANEL, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = wxBORDER_RAISED | wxTAB_TRAVERSAL,
                        CVgfDocument* document = nullptr);
    bool Create(wxWindow* parent, wxWindowID id = ID_PANEL, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxBORDER_RAISED | wxTAB_TRAVERSAL,
                CVgfDocument* document = nullptr);
    ~CERGStimulatorPanel() override;

    // The record a recording takes: the default record after a chart-mode
    // run, else the controls' record.
    ERGStimSetting GetStimSettings();
    void SetStimSettings(const ERGStimSetting& setting);
    void OnRecordingStarted(bool record);
    // Ends a run: a chart-mode run gets the saved acquisition settings back.
    void OnRecordingStopped();
    // Controls to the record, the record to the document's acquisition settings.
    void ReadControls();

    // The send operations (to the ERG main unit or the board).
    void SendERGStimParamToDevice();
    void SendAiminginfoToDevice(int led);
    void SendNIRinfoToDevice();
    void TurnOffBackground();

    int GetRunState() const { return m_run_state; }
    // The width that shows the panel's controls without scrolling sideways.
    int GetContentWidth() const;
    const ERGStimSetting& GetRecord() const { return m_stim; }
    int GetNirLevel() const;
    CERGStimulatorRoute& GetRoute() { return *m_route; }

    // Test hooks: the D2XX calls (null: the process's), the master model, the
    // data module's output changes, the information boxes, the error of a
    // start that failed, the calibration keys and dialog.
    struct Hooks
    {
        IFtdiD2xx* d2xx = nullptr;
        std::function<int()> master_model;
        std::function<int(OutputParamChangeList&)> change_outputs;
        std::function<void(const wxString&)> inform;
        std::function<void(int code)> start_failed;
        std::function<bool()> shift_and_control;
        std::function<void()> calibrate;
    };
    void SetHooksForTesting(Hooks hooks);

    // Controls by role (k: 0 White, 1 Green, 2 UV).
    wxButton* GetLedButton(int k) const { return m_led_buttons[k]; }
    wxComboBox* GetStrengthBox(int k) const { return m_strength[k]; }
    wxSpinCtrlDouble* GetDurationSpin(int k) const { return m_duration[k]; }
    wxSpinCtrlDouble* GetDelaySpin(int k) const { return m_delay[k]; }
    wxComboBox* GetBackgroundBox(int k) const { return m_background[k]; }
    wxComboBox* GetAimingBox(int k) const { return m_aiming[k]; }
    wxStaticText* GetLogText(int k) const { return m_log_texts[k]; }
    wxComboBox* GetStimTypeBox() const { return m_stim_type; }
    wxComboBox* GetSpeciesBox() const { return m_species; }
    wxComboBox* GetEyeBox() const { return m_eye; }
    wxComboBox* GetSpotSizeBox() const { return m_spot_size; }
    wxStaticText* GetSpotLabel() const { return m_spot_label; }
    wxButton* GetNirButton() const { return m_nir_button; }
    wxSpinCtrl* GetNirSpin() const { return m_nir_level; }
    wxSpinCtrl* GetSweepsSpin() const { return m_sweeps; }
    wxSpinCtrlDouble* GetSweepDelaySpin() const { return m_sweep_delay; }
    wxSpinCtrl* GetHeaterSpin() const { return m_heater; }
    wxStaticText* GetUvWarning() const { return m_uv_warning; }
    wxStaticText* GetAimingLabel() const { return m_aiming_label; }
    wxButton* GetRecordButton() const { return m_record_button; }
    wxButton* GetChartModeButton() const { return m_chart_button; }
    wxButton* GetApplyButton() const { return m_apply_button; }
    wxBitmapButton* GetCalibrateButton() const { return m_calibrate_button; }

    // Event handlers (public so that tests can drive them as the toolkit would).
    void OnStimType(wxCommandEvent& event);
    void OnSpecies(wxCommandEvent& event);
    void OnLedButton(wxCommandEvent& event);
    void OnNirButton(wxCommandEvent& event);
    void OnNirLevel(wxSpinEvent& event);
    void OnRefreshRecord(wxCommandEvent& event);
    void OnDurationChanged(wxSpinDoubleEvent& event);
    void OnApply(wxCommandEvent& event);
    void OnAiming(wxCommandEvent& event);
    void OnHeater(wxSpinEvent& event);
    void OnChartMode(wxCommandEvent& event);
    void OnRecord(wxCommandEvent& event);
    void OnCalibrate(wxCommandEvent& event);

    // The intensity list of a species and stimulus type: "0", then the base
    // value plus 0.3 k for k = 0 to 16.
    static wxArrayString IntensityList(int species, int type);

private:
    void Init();
    void CreateControls();
    void MakeRoute();
    void UpdateLedControls();
    void ApplyStimType();
    void ApplySpecies();
    void FillIntensityLists();
    static void SetToggleColours(wxButton* button, int value);
    void ShowUvWarning();
    void RelayOut();
    void ShowRunButtons(bool running);
    // The background box's level: its selection, the entry its text names, or 0.
    static int BackgroundLevel(const wxComboBox* box);
    // A record's flash strength from the box's text: its leading number, 0 without one.
    static float StrengthOf(const wxComboBox* box);
    // A chart-mode run or a record run that did not start leaves the panel idle.
    void EndFailedRun(int code);
    void CheckRecordRunStarted();

    CVgfDocument* m_doc = nullptr;
    Hooks m_hooks;
    std::unique_ptr<CERGStimulatorRoute> m_route;
    std::unique_ptr<CAcquisitionSettings> m_saved_settings;
    std::unique_ptr<CAcquisitionSettings> m_chart_settings;
    ERGStimSetting m_stim;
    ERGStimSetting m_default_stim;
    int m_run_state = RUN_IDLE;
    int m_state_before_run = RUN_IDLE;
    // While a record is being shown, its controls' stale values do not reach
    // the acquisition settings.
    bool m_showing_record = false;

    wxScrolledWindow* m_scroll = nullptr;
    wxComboBox* m_stim_type = nullptr;
    wxComboBox* m_species = nullptr;
    wxComboBox* m_eye = nullptr;
    wxSpinCtrl* m_sweeps = nullptr;
    wxSpinCtrlDouble* m_sweep_delay = nullptr;
    wxStaticText* m_spot_label = nullptr;
    wxComboBox* m_spot_size = nullptr;
    wxButton* m_nir_button = nullptr;
    wxSpinCtrl* m_nir_level = nullptr;
    std::array<wxButton*, LED_COUNT> m_led_buttons{};
    std::array<wxComboBox*, LED_COUNT> m_strength{};
    std::array<wxSpinCtrlDouble*, LED_COUNT> m_duration{};
    std::array<wxSpinCtrlDouble*, LED_COUNT> m_delay{};
    std::array<wxStaticText*, LED_COUNT> m_log_texts{};
    std::array<wxComboBox*, LED_COUNT> m_background{};
    std::array<wxComboBox*, LED_COUNT> m_aiming{};
    wxStaticText* m_delay_label = nullptr;
    wxStaticText* m_background_label = nullptr;
    wxStaticText* m_aiming_label = nullptr;
    wxStaticText* m_uv_warning = nullptr;
    wxSpinCtrl* m_heater = nullptr;
    wxButton* m_apply_button = nullptr;
    wxButton* m_chart_button = nullptr;
    wxButton* m_record_button = nullptr;
    wxBitmapButton* m_calibrate_button = nullptr;
    wxButton* m_analysis_button = nullptr;
    std::array<wxFlexGridSizer*, 4> m_grids{};
};
