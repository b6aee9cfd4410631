#pragma once
// The set-up dialog of the integral: how the running integral is reset, the
// time that goes with the mode, and the first seconds whose mean is the zero
// level. The kind of integral (the sub-type) is chosen elsewhere.
#include "shared/SetupDialogBase.h"

class wxComboBox;
class wxStaticText;
class wxTextCtrl;

class CIntegralPrefDialog : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CIntegralPrefDialog);

public:
    static constexpr int ID_DIALOG = 16995;
    static constexpr int ID_RESET_TIME = 16987;
    static constexpr int ID_SEC_LABEL = 16988;
    static constexpr int ID_ZERO_PERIOD = 16989;
    static constexpr int ID_RESET_MODE = 16991;

    CIntegralPrefDialog() = default;
    explicit CIntegralPrefDialog(wxWindow* parent, const wxString& title = wxEmptyString);

    // Also corrects the definition: no reset time for the modes without one, no
    // negative zero period. The corrections stay when the user cancels.
    void SetCompChSettingsToDialog(CCompChannelSettings& definition);
    void GetCompChSettingsFromDialog(CCompChannelSettings& definition);

    void SetSettings(CAcquisitionSettings& settings, int index) override;
    static int Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings, int index);

    // The leading number of a text (in the user's locale or with a decimal
    // point): "2.5s" gives 2.5. False, value untouched, when it begins with none.
    static bool LeadingNumber(const wxString& text, double& value);

protected:
    void CreateControls() override;
    void TransferFromControls(CCompChannelSettings& definition) override { GetCompChSettingsFromDialog(definition); }

private:
    void OnResetModeSelected(wxCommandEvent& event);
    // Shows or hides the reset time for mode m; other codes change nothing.
    void ShowResetTimeFor(int mode);

    wxComboBox* m_mode = nullptr;
    wxTextCtrl* m_reset_time = nullptr;
    wxStaticText* m_sec = nullptr;
    wxTextCtrl* m_zero_period = nullptr;

    wxDECLARE_EVENT_TABLE();
};
