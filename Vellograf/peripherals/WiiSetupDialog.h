#pragma once
// The Wii-remote set-up: one switch that turns the Wii-remote input on or off,
// and a line saying whether a remote was found. The owner fills it with
// SetSettings, shows it modally and after OK reads the switch with
// GetSettings; the dialog itself talks to no device.
#include <wx/dialog.h>

class wxCheckBox;
class wxStaticText;

class CWiiSetupDialog : public wxDialog
{
public:
    static constexpr int ID_ENABLE_CHECK = 10632;

    CWiiSetupDialog();
    CWiiSetupDialog(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& caption = DefaultTitle(),
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxDEFAULT_DIALOG_STYLE);
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& caption = DefaultTitle(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_DIALOG_STYLE);

    // "Vellograf Wii Device Setup Dialog", translated.
    static wxString DefaultTitle();

    // The switch is ticked when enable is set; its label names the device.
    // An empty device name means no remote was found, and the dialog says so.
    void SetSettings(const wxString& deviceName, bool enable);
    void GetSettings(bool& enable) const;

    static bool ShowToolTips() { return true; }

    wxCheckBox* GetEnableCheck() const { return m_enable_check; }
    // The line under the switch: whether a remote was found.
    wxString GetDeviceStatusText() const;

private:
    void Init();
    void CreateControls();

    wxCheckBox* m_enable_check = nullptr;
    wxStaticText* m_device_status = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CWiiSetupDialog);
};
