#pragma once
// The stimulator tool panel of the main recording window: one row in which the
// user picks an output, switches its protocol, edits the protocol's main
// parameters and applies or stops it during a recording. The panel holds its
// own copy of the output settings list; the fields edit the selected entry.
// Every label and field is created once; the protocol bar of a mode only shows,
// hides and relabels them (StimToolBarPanelBars.cpp).
//
// The Apply button and the items of its drop-down menu are not handled here:
// they travel on to the main window, which reads the panel and calls the
// document.
#include "channels/ChannelUnitsSettings.h"
#include "channels/DacChannelSettings.h"

#include <wx/panel.h>

#include <memory>
#include <vector>

class CMultiButton;
class wxSizer;
class wxComboBox;
class wxMenu;
class wxSpinCtrl;
class wxSpinCtrlDouble;
class wxStaticText;

class CStimToolBarPanel : public wxPanel
{
public:
    enum : int
    {
        ID_APPLY = 17133,
        ID_STIMULATOR_CHOICE = 17114,
        ID_PROTOCOL_CHOICE = 17115,
        ID_SIMULATION_CHOICE = 17116,
        ID_AMPLITUDE_LABEL = 17117,
        ID_AMPLITUDE = 17118,
        ID_AMPLITUDE2_LABEL = 17119,
        ID_AMPLITUDE2 = 17120,
        ID_RISE_TIME_LABEL = 16922,
        ID_RISE_TIME = 16923,
        ID_COUNT_LABEL = 17121,
        ID_COUNT = 17122,
        ID_WIDTH_LABEL = 17123,
        ID_WIDTH = 17124,
        ID_FREQUENCY_LABEL = 17125,
        ID_FREQUENCY = 17126,
        ID_REPEAT_LABEL = 17127,
        ID_REPEAT = 17128,
        ID_INTER_TRAIN_LABEL = 17129,
        ID_INTER_TRAIN = 17130,
        ID_S2_TIME_LABEL = 17140,
        ID_S2_TIME = 17142,
        ID_S2_COUNT_LABEL = 17144,
        ID_S2_COUNT = 17147,
        ID_S3_TIME_LABEL = 17141,
        ID_S3_TIME = 17143,
        ID_S3_COUNT_LABEL = 17145,
        ID_S3_COUNT = 17146,
        ID_HOLDING_LABEL = 17131,
        ID_HOLDING = 17132,
        // The drop-down menu of the Apply button.
        ID_STOP = 17134,
        ID_APPLY_ALL = 17135,
        ID_STOP_ALL = 17136,
        ID_APPLY_NOW = 17137,
        ID_APPLY_ALL_NOW = 17138,
        ID_EDIT = 17139,
    };
    // Capability flag of an output that takes new settings at once.
    static constexpr uint32_t CAP_APPLY_NOW = 0x8;
    // Unit flags of an entry: the frequency was given (else the time off);
    // widths, times off and inter-train durations shown in seconds (else ms).
    static constexpr uint32_t UNIT_FREQUENCY = 0x1;
    static constexpr uint32_t UNIT_WIDTH_S = 0x2;
    static constexpr uint32_t UNIT_OFF_S = 0x4;
    static constexpr uint32_t UNIT_INTER_TRAIN_S = 0x8;

    CStimToolBarPanel();
    CStimToolBarPanel(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    ~CStimToolBarPanel() override;
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    void CreateControls();

    // Takes the list and the outputs' channel settings and fills the stimulator
    // choice with the outputs that run a protocol; true when there is one.
    bool SetDacSettings(std::vector<CDacChannelSettings> settings, std::vector<CChannelUnitsSettings> channels);
    // Whether a list has an output that runs a protocol (what SetDacSettings offers).
    static bool Offers(const std::vector<CDacChannelSettings>& settings);
    // The same device's list changed elsewhere: the visible fields follow it,
    // or the whole bar when the selected output's mode changed. A list without
    // an entry for the selected output is dropped.
    void UpdateSettings(std::vector<CDacChannelSettings> settings);
    // Rebuilds the protocol choice and bar of the selected output; false when
    // the output has no entry.
    bool UpdateProtocolBar();
    // The held list with the selected entry taken from the fields and limited
    // to its output.
    std::vector<CDacChannelSettings>& GetSettingsFromControls();
    void SetControlsFromSettings(const CDacChannelSettings& entry, bool full);
    // Text of the selected stimulator item; empty without a valid selection.
    wxString GetSelectedStimulatorName() const;
    int GetSelectedOutputIndex() const { return m_selected; }
    const std::vector<CDacChannelSettings>& GetHeldSettings() const { return m_settings; }
    const wxArrayString& GetSimulationFileNames() const { return m_simulation_files; }

    // The Apply button's drop-down menu for the selected output; null when the
    // selection lies past the held list.
    std::unique_ptr<wxMenu> MakeApplyMenu() const;

    // Protocol bars (StimToolBarPanelBars.cpp). The entry is the selected
    // output's, or null when there is none.
    void ShowProtocolBar(CDacChannelSettings* entry);
    void HideProtocolControls();
    void ShowPulseBar(CDacChannelSettings* entry);
    void ShowTrainBar(CDacChannelSettings* entry);
    void ShowConstantBar(CDacChannelSettings* entry);
    void ShowStepBar(CDacChannelSettings* entry);
    void ShowRampBar(CDacChannelSettings* entry);
    void ShowS1S2S3Bar(CDacChannelSettings* entry);
    void ShowSineWaveBar(CDacChannelSettings* entry);
    void ShowSquareWaveBar(CDacChannelSettings* entry);
    void ShowBurstPacingBar(CDacChannelSettings* entry);
    void ShowAudioBar(CDacChannelSettings* entry);
    void ShowSimulatorBar(CDacChannelSettings* entry);
    void ShowHeaterBar(CDacChannelSettings* entry);
    void ShowWaveBar(CDacChannelSettings* entry, int mode, double stepsPerPeriod);

    CMultiButton* GetApplyButton() const { return m_apply; }
    wxComboBox* GetStimulatorChoice() const { return m_stimulator_choice; }
    wxComboBox* GetProtocolChoice() const { return m_protocol_choice; }
    wxComboBox* GetSimulationChoice() const { return m_simulation_choice; }

private:
    void Init();
    // The selected output: the client data of the stimulator choice's item.
    int SelectedFromChoice() const;
    CDacChannelSettings* SelectedEntry();
    void AppendStimulator(const std::vector<CChannelUnitsSettings>& channels, size_t output);
    wxSizer* AddPair(wxSizer* row);
    void RefitFields();
    wxStaticText* AddLabel(wxSizer* sizer, int id, const wxString& text, int flags);
    wxSpinCtrlDouble* AddRealField(wxSizer* sizer, int id, double lo, double hi, double value, double step,
                                   int flags);
    wxSpinCtrl* AddIntField(wxSizer* sizer, int id, int lo, int hi, int value, int flags);
    // A label and its field in a pair of the row; `label` is set to the label.
    static constexpr int PAIR_LABEL_FLAGS = int{wxALIGN_CENTER_VERTICAL} | int{wxLEFT} | int{wxBOTTOM};
    static constexpr int PAIR_FIELD_FLAGS = int{wxALIGN_CENTER_VERTICAL} | int{wxRIGHT} | int{wxBOTTOM};
    wxSpinCtrlDouble* AddRealPair(wxSizer* row, wxStaticText*& label, int labelId, const wxString& text, int id,
                                  double lo, double hi, double value, double step,
                                  int labelFlags = PAIR_LABEL_FLAGS, int fieldFlags = PAIR_FIELD_FLAGS);
    wxSpinCtrl* AddIntPair(wxSizer* row, wxStaticText*& label, int labelId, const wxString& text, int id, int lo,
                           int hi, int value, int labelFlags = PAIR_LABEL_FLAGS, int fieldFlags = PAIR_FIELD_FLAGS);

    // Helpers of the bars.
    void ShowField(wxWindow* label, wxWindow* field, const wxString& help = wxString());
    void SetHelp(wxWindow* window, const wxString& help);
    struct TimeLimits
    {
        double minimum = 0.0;        // one time step
        double longestWidth = 0.0;
        double longestPeriod = 0.0;
        double longestInterTrain = 0.0;
    };
    // The entry's limits at its time resolution; raises the shared toolbar
    // time step to the time step.
    static TimeLimits LimitsOf(const CDacChannelSettings& entry, bool raiseTimeStep);
    void SetTimeField(wxStaticText* label, wxSpinCtrlDouble* field, double lo, double hi, double value, bool seconds,
                      const wxString& secondsLabel, const wxString& msLabel);
    void SetWidthField(const CDacChannelSettings& entry, const TimeLimits& limits, double hi);
    void SetFrequencyField(const CDacChannelSettings& entry, const TimeLimits& limits, double hi);
    void SetInterTrainField(const CDacChannelSettings& entry, const TimeLimits& limits, const wxString& secondsLabel,
                            const wxString& msLabel);

    void OnStimulatorSelected(wxCommandEvent& event);
    void OnProtocolSelected(wxCommandEvent& event);
    void OnApply(wxCommandEvent& event);
    void OnApplyDropDown(wxCommandEvent& event);

    std::vector<CDacChannelSettings> m_settings;
    int m_selected = 0;
    wxArrayString m_simulation_files;

    CMultiButton* m_apply = nullptr;
    wxComboBox* m_stimulator_choice = nullptr;
    wxComboBox* m_protocol_choice = nullptr;
    wxComboBox* m_simulation_choice = nullptr;
    wxStaticText* m_amplitude_label = nullptr;
    wxSpinCtrlDouble* m_amplitude = nullptr;
    wxStaticText* m_amplitude2_label = nullptr;
    wxSpinCtrlDouble* m_amplitude2 = nullptr;
    wxStaticText* m_rise_time_label = nullptr;
    wxSpinCtrlDouble* m_rise_time = nullptr;
    wxStaticText* m_count_label = nullptr;
    wxSpinCtrl* m_count = nullptr;
    wxStaticText* m_width_label = nullptr;
    wxSpinCtrlDouble* m_width = nullptr;
    wxStaticText* m_frequency_label = nullptr;
    wxSpinCtrlDouble* m_frequency = nullptr;
    wxStaticText* m_repeat_label = nullptr;
    wxSpinCtrl* m_repeat = nullptr;
    wxStaticText* m_inter_train_label = nullptr;
    wxSpinCtrlDouble* m_inter_train = nullptr;
    wxStaticText* m_s2_time_label = nullptr;
    wxSpinCtrlDouble* m_s2_time = nullptr;
    wxStaticText* m_s2_count_label = nullptr;
    wxSpinCtrl* m_s2_count = nullptr;
    wxStaticText* m_s3_time_label = nullptr;
    wxSpinCtrlDouble* m_s3_time = nullptr;
    wxStaticText* m_s3_count_label = nullptr;
    wxSpinCtrl* m_s3_count = nullptr;
    wxStaticText* m_holding_label = nullptr;
    wxSpinCtrlDouble* m_holding = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CStimToolBarPanel);
    wxDECLARE_EVENT_TABLE();
};

// Where an entry read from the panel's fields is brought within its output's
// limits before it leaves the panel.
void LimitToOutput(CDacChannelSettings& entry);
