#pragma once
// The set-up dialog of the pulse-oximeter channel: which of the oximeter's
// outputs the channel carries (red and infrared light, their mean and pulse
// amplitude, the ratio, the saturation), stored as an index 0 to 7 in param1.
#include "shared/SetupDialogBase.h"

class wxComboBox;
struct CFnSetupCall;

class CMu5PulseOxDlg : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CMu5PulseOxDlg);

public:
    static constexpr int ID_DIALOG = 17106;
    static constexpr int ID_TYPE = 17107;
    static constexpr int TYPE_COUNT = 8;

    CMu5PulseOxDlg() = default;
    CMu5PulseOxDlg(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = wxS("Mu5_spo2"),
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                   long style = wxDEFAULT_DIALOG_STYLE);

    void GetSettings(CAcquisitionSettings& settings) override;

    static int Edit(CFnSetupCall& call);

    wxComboBox* GetTypeList() const { return m_type; }

protected:
    void CreateControls() override;
    void TransferToControls(const CCompChannelSettings& definition) override;
    void TransferFromControls(CCompChannelSettings& definition) override;

private:
    wxComboBox* m_type = nullptr;
};
