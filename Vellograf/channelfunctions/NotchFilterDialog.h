#pragma once
// The set-up dialog of the mains notch filter: 50 or 60 Hz, and whether the
// second and third harmonics are notched too. The mains clean filter dialog is
// the same choice of mains frequency without the harmonics.
#include "shared/SetupDialogBase.h"

class wxCheckBox;
class wxRadioButton;

class CNotchFilterDialog : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CNotchFilterDialog);

public:
    static constexpr int ID_DIALOG = 10526;
    static constexpr int ID_50HZ = 10527;
    static constexpr int ID_60HZ = 10528;
    static constexpr int ID_THIRD = 10529;
    static constexpr int ID_SECOND = 10530;

    CNotchFilterDialog() = default;
    explicit CNotchFilterDialog(wxWindow* parent, const wxString& title = wxEmptyString);

    void SetCompChSettingsToDialog(const CCompChannelSettings& definition) { TransferToControls(definition); }
    void GetCompChSettingsFromDialog(CCompChannelSettings& definition) { TransferFromControls(definition); }

    static int Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings, int index);

protected:
    // The clean filter's dialog: no harmonics.
    explicit CNotchFilterDialog(bool harmonics) : m_harmonics(harmonics) {}

    void CreateControls() override;
    void TransferToControls(const CCompChannelSettings& definition) override;
    void TransferFromControls(CCompChannelSettings& definition) override;

private:
    bool m_harmonics = true;
    wxRadioButton* m_50 = nullptr;
    wxRadioButton* m_60 = nullptr;
    wxCheckBox* m_third = nullptr;
    wxCheckBox* m_second = nullptr;
};

// Chooses the mains frequency (param1, 50 or 60 Hz) of a mains clean filter.
// No channel function opens it; it can be made by its class name.
class CERGcleandialog : public CNotchFilterDialog
{
    wxDECLARE_DYNAMIC_CLASS(CERGcleandialog);

public:
    static constexpr int ID_DIALOG = 10531;

    CERGcleandialog() : CNotchFilterDialog(false) {}
    explicit CERGcleandialog(wxWindow* parent, const wxString& title = wxEmptyString);
};
