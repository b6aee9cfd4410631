/*
 * Shows one check box for the Wii switch and a line that appears when no remote was found. The
 * caller constructs it, passes the state to SetSettings, runs it modally and reads GetSettings
 * after OK; the dialog itself changes no device.
 */
#include "peripherals/WiiSetupDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CWiiSetupDialog, wxDialog);

CWiiSetupDialog::CWiiSetupDialog()
{
    Init();
}

CWiiSetupDialog::CWiiSetupDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

// Null pointers let GetDeviceStatusText return an empty text before Create has run.
void CWiiSetupDialog::Init()
{
    m_enable_check = nullptr;
    m_device_status = nullptr;
}

wxString CWiiSetupDialog::DefaultTitle()
{
    return _("Vellograf Wii Device") + wxS(" ") + _("Setup Dialog");
}

bool CWiiSetupDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                             const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style);
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void CWiiSetupDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_enable_check = new wxCheckBox(this, ID_ENABLE_CHECK, _("Enable"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, wxS("check"));
    // Only a starting state, replaced when SetSettings is called.
    m_enable_check->SetValue(true);
    top->Add(m_enable_check, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    m_device_status = new wxStaticText(this, wxID_STATIC, wxString());
    top->Add(m_device_status, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT, 10);

    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    // Enter confirms, as in any dialog, wherever the focus is.
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(top);
}

// Needs the controls, so Create must have run. It may be called again, as label, status line and
// size are all set anew.
void CWiiSetupDialog::SetSettings(const wxString& deviceName, bool enable)
{
    m_enable_check->SetValue(enable);
    // A space keeps the device's name apart from the word.
    m_enable_check->SetLabel(deviceName.empty() ? _("Enable") : _("Enable") + wxS(" ") + deviceName);
    m_device_status->SetLabel(deviceName.empty() ? _("No Wii remote was found.") : wxString());
    m_device_status->Show(deviceName.empty());
    // A hidden status line takes no room and a device name widens the check box, so the minimum
    // size is worked out again before laying out and centring.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Layout();
    Centre(wxBOTH);
}

void CWiiSetupDialog::GetSettings(bool& enable) const
{
    enable = m_enable_check->GetValue();
}

wxString CWiiSetupDialog::GetDeviceStatusText() const
{
    // IsShown reads the line's own flag, so the answer is right even while the dialog is not on
    // screen.
    return m_device_status && m_device_status->IsShown() ? m_device_status->GetLabel() : wxString();
}
