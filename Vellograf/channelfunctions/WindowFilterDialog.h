#pragma once
// The set-up dialog of the window filter: which kind of window (values, peaks or
// troughs between the limits) and the two amplitude limits, in the units of the
// filtered channel.
#include "shared/SetupDialogBase.h"

class wxChoice;

class CWindowFilterDialog : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CWindowFilterDialog);

public:
    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_LOWER = 10001;
    static constexpr int ID_UPPER = 10002;
    static constexpr int ID_TYPE = 10003;
    static constexpr double LIMIT = 100000.0;

    CWindowFilterDialog() = default;
    explicit CWindowFilterDialog(wxWindow* parent, const wxString& title = wxEmptyString);

    void SetCompChSettingsToDialog(const CCompChannelSettings& definition) { TransferToControls(definition); }
    void GetCompChSettingsFromDialog(CCompChannelSettings& definition) { TransferFromControls(definition); }

    static int Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings, int index);

    // OK needs a window type: without one the channel would only ever read 0.
    bool Validate() override;

    wxChoice* GetTypeChoice() const { return m_type; }
    CSpinDouble* GetLowerSpin() const { return m_lower; }
    CSpinDouble* GetUpperSpin() const { return m_upper; }

protected:
    void CreateControls() override;
    void TransferToControls(const CCompChannelSettings& definition) override;
    void TransferFromControls(CCompChannelSettings& definition) override;

private:
    wxChoice* m_type = nullptr;
    CSpinDouble* m_lower = nullptr;
    CSpinDouble* m_upper = nullptr;
};
