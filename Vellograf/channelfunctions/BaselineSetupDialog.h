#pragma once
// The set-up dialog of the baseline function: the main channel, an optional
// reference channel subtracted from it, and how many whole seconds at the start
// of each block give the baseline that is then removed.
#include "shared/SetupDialogBase.h"

class wxComboBox;
class wxSpinCtrl;

class CBaselineSetupDialog : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CBaselineSetupDialog);

public:
    static constexpr int ID_MAIN = 10000;
    static constexpr int ID_REFERENCE = 10001;
    static constexpr int ID_SECONDS = 10002;

    CBaselineSetupDialog() = default;
    // The dialog's own id is left to the toolkit: the main list has the id the
    // dialog would otherwise share.
    explicit CBaselineSetupDialog(wxWindow* parent, const wxString& title = wxEmptyString);

    void SetSettings(CAcquisitionSettings& settings, int index) override;

    static int Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings, int index);

    wxComboBox* GetMainList() const { return m_main; }
    wxComboBox* GetReferenceList() const { return m_reference; }
    wxSpinCtrl* GetSecondsSpin() const { return m_seconds; }

protected:
    void CreateControls() override;
    void TransferToControls(const CCompChannelSettings& definition) override;
    void TransferFromControls(CCompChannelSettings& definition) override;

private:
    wxComboBox* m_main = nullptr;
    wxComboBox* m_reference = nullptr;
    wxSpinCtrl* m_seconds = nullptr;
    std::map<int, wxString> m_titles; // the channels the lists offer
    CChannelListFiller m_main_channels;
    CChannelListFiller m_reference_channels;
};
