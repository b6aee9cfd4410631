#pragma once
// The set-up dialog of the derived cardiac leads (lead III, aVR, aVL, aVF and the
// electrical axis): which recorded channels are lead I and lead II.
#include "shared/SetupDialogBase.h"

class wxComboBox;

class CCardiacDlg : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CCardiacDlg);

public:
    static constexpr int ID_DIALOG = 17102;
    static constexpr int ID_LEAD_I = 17103;
    static constexpr int ID_LEAD_II = 17104;

    CCardiacDlg() = default;
    explicit CCardiacDlg(wxWindow* parent, const wxString& title = wxEmptyString);

    void SetSettings(CAcquisitionSettings& settings, int index) override;
    void GetSettings(CAcquisitionSettings& settings) override;

    static int Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings, int index);

    wxComboBox* GetLeadIList() const { return m_lead1; }
    wxComboBox* GetLeadIIList() const { return m_lead2; }

protected:
    void CreateControls() override;
    void TransferToControls(const CCompChannelSettings& definition) override;
    void TransferFromControls(CCompChannelSettings& definition) override;

private:
    wxComboBox* m_lead1 = nullptr;
    wxComboBox* m_lead2 = nullptr;
    std::map<int, wxString> m_titles; // the channels the lists offer
    CChannelListFiller m_lead1_channels;
    CChannelListFiller m_lead2_channels;
};
