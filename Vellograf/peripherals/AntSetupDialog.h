#pragma once
// The ANT+ device set-up: the Enable switch of one ANT+ device, the USB port
// of the ANT stick (the numbers 0 to 3 at which a stick answers), and the
// ANT+ network key, which the program does not carry and the user enters
// once for all ANT+ devices. The owner fills it with SetSettings, shows it
// modally and after OK reads it back with GetSettings.
//
// InstallAntPlusSetup makes these dialogs, and the key kept in the working
// folder, what the ANT+ devices of the base library use.
#include <wx/dialog.h>

class wxCheckBox;
class wxComboBox;
class wxStaticText;
class wxTextCtrl;

class CAntPlusDeviceSetupDialog : public wxDialog
{
public:
    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_ENABLE_CHECK = 10006;
    static constexpr int ID_PORT_COMBO = 10002;
    static constexpr int ID_KEY_TEXT = 10007;
    static constexpr long DEFAULT_STYLE = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL;
    // Highest USB device number probed.
    static constexpr int LAST_PROBED_PORT = 3;

    CAntPlusDeviceSetupDialog();
    // The size is multiplied by the user-interface scale factor.
    CAntPlusDeviceSetupDialog(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = DefaultTitle(),
                              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                              long style = DEFAULT_STYLE);
    ~CAntPlusDeviceSetupDialog() override;
    bool Create(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = DefaultTitle(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = DEFAULT_STYLE);

    // "Ant+ Device Setup Dialog", translated.
    static wxString DefaultTitle();

    // Labels the switch with the device, ticks it by enabled, and fills the
    // port list with the numbers at which a stick answers (the stored port
    // selected when it is among them). 0.
    int SetSettings(const wxString& label, int port, bool enabled);
    // The selected port (0 for "No Ant+ Device") and the switch. 0.
    int GetSettings(int& port, bool& enabled);
    // The key as the user typed it (may be empty).
    void SetKeyText(const wxString& text);
    wxString GetKeyText() const;

    // OK is refused, with the reason under the key, while the key is not 16
    // hexadecimal digits, or is empty with the switch on.
    bool Validate() override;

    wxCheckBox* GetEnableCheck() const { return m_enable_check; }
    wxComboBox* GetPortCombo() const { return m_port_combo; }
    wxTextCtrl* GetKeyCtrl() const { return m_key_text; }
    wxString GetProblemText() const;

private:
    void Init();
    void CreateControls();

    wxCheckBox* m_enable_check = nullptr;
    wxComboBox* m_port_combo = nullptr;
    wxTextCtrl* m_key_text = nullptr;
    wxStaticText* m_problem = nullptr;
    int m_port = 0;

    wxDECLARE_DYNAMIC_CLASS(CAntPlusDeviceSetupDialog);
    wxDECLARE_EVENT_TABLE();
};

// Makes the set-up dialog and the working folder's key what the ANT+ devices
// use; Uninstall leaves them none.
void InstallAntPlusSetup();
void UninstallAntPlusSetup();
