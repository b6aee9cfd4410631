#include "peripherals/AntSetupDialog.h"
#include "shared/DialogParent.h"

#include "datamodule/DataModule.h"
#include "devices/ant/AntPlusNetworkKey.h"
#include "devices/ant/AntPlusSession.h"
#include "devices/ant/kymAntPlusDevice.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(CAntPlusDeviceSetupDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CAntPlusDeviceSetupDialog, wxDialog)
wxEND_EVENT_TABLE()

CAntPlusDeviceSetupDialog::CAntPlusDeviceSetupDialog()
{
    Init();
}

CAntPlusDeviceSetupDialog::CAntPlusDeviceSetupDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                                     const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

CAntPlusDeviceSetupDialog::~CAntPlusDeviceSetupDialog() = default;

void CAntPlusDeviceSetupDialog::Init()
{
    m_enable_check = nullptr;
    m_port_combo = nullptr;
    m_key_text = nullptr;
    m_problem = nullptr;
    m_port = 0;
}

wxString CAntPlusDeviceSetupDialog::DefaultTitle()
{
    return _("Ant+ Device") + wxS(" ") + _("Setup Dialog");
}

bool CAntPlusDeviceSetupDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                       const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, wxS("dialog"));
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void CAntPlusDeviceSetupDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_enable_check = new wxCheckBox(this, ID_ENABLE_CHECK, _("Enable"));
    m_enable_check->SetValue(true);
    top->Add(m_enable_check, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* portLine = new wxBoxSizer(wxHORIZONTAL);
    portLine->Add(new wxStaticText(this, wxID_STATIC, _("Port:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_port_combo = new wxComboBox(this, ID_PORT_COMBO, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                  wxCB_READONLY);
    portLine->Add(m_port_combo, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(portLine, 1, wxEXPAND | wxALL, 5);

    // The key is the same for every ANT+ device: entered once, it serves all three.
    auto* keyLine = new wxBoxSizer(wxHORIZONTAL);
    keyLine->Add(new wxStaticText(this, wxID_STATIC, _("ANT+ network key:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_key_text = new wxTextCtrl(this, ID_KEY_TEXT, wxString(), wxDefaultPosition, wxSize(ScaledPixels(200), -1));
    m_key_text->SetHint(wxS("00 00 00 00 00 00 00 00"));
    m_key_text->SetToolTip(_("The 8-byte network key of the ANT+ network, as 16 hexadecimal digits. It is kept "
                             "in the working folder and serves every ANT+ device."));
    keyLine->Add(m_key_text, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(keyLine, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    m_problem = new wxStaticText(this, wxID_STATIC, wxString());
    m_problem->SetForegroundColour(*wxRED);
    top->Add(m_problem, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);

    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(top);
}

int CAntPlusDeviceSetupDialog::SetSettings(const wxString& label, int port, bool enabled)
{
    m_enable_check->SetLabel(_("Enable") + wxS(" ") + label);
    m_enable_check->SetValue(enabled);
    m_port = port;
    m_port_combo->Clear();
    CAntPlusSession& session = CAntPlusSession::Instance();
    for (int n = 0; n <= LAST_PROBED_PORT; ++n)
        if (session.Probe(n))
            m_port_combo->Append(wxString::Format(_("USB Port %d"), n), reinterpret_cast<void*>(static_cast<intptr_t>(n)));
    if (m_port_combo->IsListEmpty())
    {
        m_port_combo->Append(_("No Ant+ Device"));
        m_port_combo->SetSelection(0);
    }
    else
    {
        // The stored port when a stick answers there, else the first that answered.
        int chosen = 0;
        for (unsigned i = 0; i < m_port_combo->GetCount(); ++i)
            if (reinterpret_cast<intptr_t>(m_port_combo->GetClientData(i)) == m_port)
                chosen = static_cast<int>(i);
        m_port_combo->SetSelection(chosen);
    }
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Layout();
    return 0;
}

int CAntPlusDeviceSetupDialog::GetSettings(int& port, bool& enabled)
{
    const int item = m_port_combo->GetSelection();
    // The placeholder carries no number: port 0.
    port = item >= 0 && m_port_combo->HasClientUntypedData()
               ? static_cast<int>(reinterpret_cast<intptr_t>(m_port_combo->GetClientData(static_cast<unsigned>(item))))
               : 0;
    m_port = port;
    enabled = m_enable_check->GetValue();
    return 0;
}

void CAntPlusDeviceSetupDialog::SetKeyText(const wxString& text)
{
    m_key_text->ChangeValue(text);
}

wxString CAntPlusDeviceSetupDialog::GetKeyText() const
{
    return m_key_text->GetValue().Strip(wxString::both);
}

wxString CAntPlusDeviceSetupDialog::GetProblemText() const
{
    return m_problem->GetLabel();
}

bool CAntPlusDeviceSetupDialog::Validate()
{
    const wxString text = GetKeyText();
    wxString problem;
    AntNetworkKey key{};
    if (text.empty())
    {
        if (m_enable_check->GetValue())
            problem = _("Enter the ANT+ network key: without it no ANT+ device can be used.");
    }
    else
    {
        ParseAntNetworkKey(text, key, problem);
    }
    m_problem->SetLabel(problem);
    // The reason wraps under the key instead of widening the dialog.
    m_problem->Wrap(std::max(m_key_text->GetSize().x + ScaledPixels(150), ScaledPixels(300)));
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Layout();
    if (!problem.empty())
    {
        m_key_text->SetFocus();
        return false;
    }
    return wxDialog::Validate();
}

// ---------------------------------------------------------------------------
// What the ANT+ devices use

namespace
{
wxString WorkingFolder()
{
    const CDataModule* module = g_data_module.load(std::memory_order_acquire);
    return module ? module->GetWorkingFolder() : wxString();
}

class CAntPlusSetupHost : public IAntPlusHost
{
public:
    bool GetNetworkKey(AntNetworkKey& key) override { return LoadAntNetworkKey(WorkingFolder(), key); }

    bool EditDevice(const wxString& label, int& port, bool& enabled) override
    {
        CAntPlusDeviceSetupDialog dialog(DialogParent(), CAntPlusDeviceSetupDialog::ID_DIALOG,
                                         CAntPlusDeviceSetupDialog::DefaultTitle(), wxDefaultPosition,
                                         wxSize(400, 300), CAntPlusDeviceSetupDialog::DEFAULT_STYLE);
        dialog.SetSettings(label, port, enabled);
        AntNetworkKey key{};
        const bool hadKey = GetNetworkKey(key);
        const wxString before = hadKey ? FormatAntNetworkKey(key) : wxString();
        dialog.SetKeyText(before);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        dialog.GetSettings(port, enabled);
        AntNetworkKey typed{};
        wxString error;
        const wxString text = dialog.GetKeyText();
        const bool same = text.empty() ? !hadKey : ParseAntNetworkKey(text, typed, error) && hadKey && typed == key;
        if (!same && SaveAntNetworkKey(WorkingFolder(), text) != 0)
        {
            wxMessageBox(_("The ANT+ network key could not be stored in the working folder:") + wxS("\n") +
                             WorkingFolder(),
                         CAntPlusDeviceSetupDialog::DefaultTitle(), wxOK | wxICON_ERROR, DialogParent());
            enabled = enabled && hadKey;
        }
        return true;
    }
};

CAntPlusSetupHost g_ant_plus_setup_host;
} // namespace

void InstallAntPlusSetup()
{
    CkymAntPlusDevice::SetHost(&g_ant_plus_setup_host);
}

void UninstallAntPlusSetup()
{
    if (CkymAntPlusDevice::GetHost() == &g_ant_plus_setup_host)
        CkymAntPlusDevice::SetHost(nullptr);
}
