#pragma once
// Asks for the top ("Max") and bottom ("Min") of a vertical axis. A plain
// form: its opener fills the two texts before showing it and reads them after
// OK (AppResources::AskForRange).
#include "shared/SetupDialogBase.h"

class wxTextCtrl;

class CSetScaleDlg : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CSetScaleDlg);

public:
    static constexpr int ID_DIALOG = 17088;
    static constexpr int ID_MAX = 17089;
    static constexpr int ID_MIN = 17090;

    CSetScaleDlg() = default;
    explicit CSetScaleDlg(wxWindow* parent, const wxString& title = wxEmptyString);

    // Reads a field as the user typed it: a number in the user's locale, or a
    // text that begins with one (the rest ignored); `value` is kept otherwise.
    static bool ReadField(const wxTextCtrl& field, double& value);

    wxTextCtrl* m_max_text = nullptr;
    wxTextCtrl* m_min_text = nullptr;

protected:
    void CreateControls() override;
};
