#pragma once
// The set-up of "RER or RQ" (function 4, sub-type 5): which of the three ways
// computes the ratio, the two gas channels, the averaging time and, for the
// closed chamber, the delta time. The flow rate is kept in the definition for
// the chamber's notes; the computation does not read it.
//
// RER types: 0 from VO2 and VCO2 channels, 1 closed small-animal chamber
// (slopes of O2 and CO2), 2 open chamber (O2 and CO2 percentages). A stored type
// outside these selects nothing and leaves every row as it is.
#include "shared/SetupDialogBase.h"

class wxComboBox;
class wxStaticText;
struct CFnSetupCall;

class CRERDialog : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CRERDialog);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 10000,
        ID_RER_TYPE = 10001,
        ID_FIRST_CHANNEL = 10002,
        ID_SECOND_CHANNEL = 10003,
        ID_SECOND_LABEL = 10004,
        ID_FIRST_LABEL = 10005,
        ID_AVERAGE = 10006,
        ID_FLOW_RATE_LABEL = 10007,
        ID_FLOW_RATE = 10008,
        ID_DELTA_TIME_LABEL = 10009,
        ID_DELTA_TIME = 10010,
    };
    static constexpr int TYPE_FROM_VO2_VCO2 = 0;
    static constexpr int TYPE_CLOSED_CHAMBER = 1;
    static constexpr int TYPE_OPEN_CHAMBER = 2;

    CRERDialog() = default;
    CRERDialog(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = DefaultTitle(),
               const wxSize& size = wxSize(400, 300), long style = STYLE_RESIZABLE);
    // "RER Calculation Dialog", translated in its two parts.
    static wxString DefaultTitle();

    void SetSettings(CAcquisitionSettings& settings, int index) override;
    void GetSettings(CAcquisitionSettings& settings) override;
    // Relabels the gas rows, shows the rows the type uses and selects it.
    void SetRERType(int type);

    static int Edit(CFnSetupCall& call);

    wxComboBox* GetTypeList() const { return m_type; }
    wxComboBox* GetFirstList() const { return m_first; }
    wxComboBox* GetSecondList() const { return m_second; }
    wxStaticText* GetFirstLabel() const { return m_first_label; }
    wxStaticText* GetSecondLabel() const { return m_second_label; }
    CSpinDouble* GetAverage() const { return m_average; }
    CSpinDouble* GetFlowRate() const { return m_flow_rate; }
    CSpinDouble* GetDeltaTime() const { return m_delta_time; }

protected:
    void CreateControls() override;
    void TransferToControls(const CCompChannelSettings& definition) override;
    void TransferFromControls(CCompChannelSettings& definition) override;

private:
    void OnRERTypeSelected(wxCommandEvent& event);

    wxComboBox* m_type = nullptr;
    wxComboBox* m_first = nullptr;
    wxComboBox* m_second = nullptr;
    wxStaticText* m_first_label = nullptr;
    wxStaticText* m_second_label = nullptr;
    CSpinDouble* m_average = nullptr;
    wxStaticText* m_flow_rate_label = nullptr;
    CSpinDouble* m_flow_rate = nullptr;
    wxStaticText* m_delta_time_label = nullptr;
    CSpinDouble* m_delta_time = nullptr;
    CChannelListFiller m_first_channels;
    CChannelListFiller m_second_channels;
    std::map<int, wxString> m_titles;
};
