#pragma once
// The set-up of the breath-by-breath gas functions (function 4): oxygen uptake
// (sub-type 3) and carbon-dioxide output (sub-type 4) from a gas-concentration
// channel and a volume channel. The user picks both channels, the subject's
// weight and the inhaled concentration, and places the band that separates the
// breaths on the gas trace: a threshold (centre) and a tolerance (width), in
// percent of the gas channel's displayed range or in its units. The band's edges
// are the function's upper (param1) and lower (param2) cycle levels; param3 and
// param4 hold the band in percent, or -1 when it was entered in units. The
// extra parameters are exactly the weight (kg) and the inhaled concentration (%).
//
// The dialog works on a copy of the band: the definition changes only on OK.
#include "channelfunctions/RateSetupDlgBase.h"
#include "analysis/CompChannelSettings.h"

class CVgfDocument;
class wxComboBox;
class wxRadioButton;
class wxSpinDoubleEvent;
class wxStaticText;
struct CFnSetupCall;

class CVO2CalculationDialog : public CRateSetupDlgBase
{
    wxDECLARE_DYNAMIC_CLASS(CVO2CalculationDialog);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_GAS_CHANNEL = 10001;
    static constexpr int ID_VOLUME_CHANNEL = 10002;
    static constexpr int ID_TOLERANCE = 10003;
    static constexpr int ID_USE_ABSOLUTE = 10004;
    static constexpr int ID_THRESHOLD = 10005;
    static constexpr int ID_USE_PERCENT = 10006;
    static constexpr int ID_WEIGHT = 10007;
    static constexpr int ID_INHALED = 10008;
    static constexpr int ID_CHART = 10009;
    static constexpr int ID_THRESHOLD_UNIT = 16982;
    static constexpr int ID_TOLERANCE_UNIT = 16983;
    // Rows of the shared band layout that these functions do not use (hidden).
    static constexpr int ID_AVERAGE = 10011;
    static constexpr int ID_ARTIFACT = 10012;
    static constexpr int ID_LOWEST_RATE = 10013;
    static constexpr int ID_RATE_LABEL = 10014;
    static constexpr int ID_HIGHEST_RATE = 10015;
    static constexpr int ID_COMPENSATE = 10016;
    static constexpr int SUB_TYPE_O2 = 3;
    static constexpr int SUB_TYPE_CO2 = 4;
    static constexpr double DEFAULT_WEIGHT = 100.0;
    static constexpr double DEFAULT_INHALED = 21.0;

    CVO2CalculationDialog();
    CVO2CalculationDialog(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = DefaultTitle(),
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                          long style = STYLE_RESIZABLE);
    // "Metabolic Calculation Dialog", as the dispatcher names it.
    static wxString DefaultTitle();

    // Fills from computed channel `index`; the document (may be null) gives the
    // gas channel's displayed trace and range.
    void SetSettings(CVgfDocument* document, CAcquisitionSettings& settings, int index);
    void SetSettings(CAcquisitionSettings& settings, int index) override { SetSettings(nullptr, settings, index); }
    void GetSettings(CAcquisitionSettings& settings) override;

    // Both stored by the base's interface; unused here (see SetSettings).
    void SetCompChSettingsToDialog(const CCompChannelSettings& definition, wxString units, float top, float bottom,
                                   const float* samples, int count) override;
    void GetCompChSettingsFromDialog(CCompChannelSettings& definition) override;

    static int Edit(CFnSetupCall& call);

    bool IsPercentMode() const;
    wxComboBox* GetGasList() const { return m_gas_list; }
    wxComboBox* GetVolumeList() const { return m_volume_list; }
    wxStaticText* GetGasLabel() const { return m_gas_label; }
    wxStaticText* GetInhaledLabel() const { return m_inhaled_label; }
    CSpinDouble* GetWeight() const { return m_weight; }
    CSpinDouble* GetInhaled() const { return m_inhaled; }
    CSpinDouble* GetThreshold() const { return m_threshold; }
    CSpinDouble* GetTolerance() const { return m_tolerance; }
    wxRadioButton* GetPercentButton() const { return m_use_percent; }
    wxRadioButton* GetAbsoluteButton() const { return m_use_absolute; }

protected:
    void AddSourceRow(wxBoxSizer* top) override;
    void AddModeButtons(wxBoxSizer* column) override;

private:
    // The chosen gas channel's range and trace, and the band from the working copy.
    void UpdateGraph();
    void SelectMode(bool percent);
    void OnGasChannelSelected(wxCommandEvent& event);
    void OnVolumeChannelSelected(wxCommandEvent& event);
    void OnPercentageSelected(wxCommandEvent& event);
    void OnAbsoluteValuesSelected(wxCommandEvent& event);
    void OnGraphCursorsMoved(wxCommandEvent& event);
    void OnLevelSpinChanged(wxSpinDoubleEvent& event);

    wxStaticText* m_gas_label = nullptr;
    wxComboBox* m_gas_list = nullptr;
    wxComboBox* m_volume_list = nullptr;
    CSpinDouble* m_weight = nullptr;
    wxStaticText* m_inhaled_label = nullptr;
    CSpinDouble* m_inhaled = nullptr;
    wxRadioButton* m_use_percent = nullptr;
    wxRadioButton* m_use_absolute = nullptr;
    CChannelListFiller m_gas_channels;
    CChannelListFiller m_volume_channels;
    int m_gas = -1;
    double m_work[CCompChannelSettings::PARAMETER_COUNT] = {}; // param1..param4 as the dialog derives them
};
