#pragma once
// The about box: the program's name and version as the build states them, the
// date of the program file, the connected recorders with their firmware and
// serial numbers, the legal notice and the program's web address. It has no
// buttons; its close box ends it.
#include <wx/dialog.h>

#include <functional>

class CDataModule;
class wxClickText;
class wxStaticBitmap;
class wxStaticText;

class CAboutDlg : public wxDialog
{
public:
    enum
    {
        ID_PICTURE = 10001,
        ID_VERSION_LINE = 10002,
        ID_DATE_LINE = 10003,
        ID_HARDWARE = 10004,
        ID_FIRMWARE = 10005,
        ID_SERIAL = 10006,
        ID_NOTICE = 10007,
        ID_WEB_LINK = 10008
    };

    CAboutDlg();
    // The size is multiplied by the user-interface scale factor.
    CAboutDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
              long style);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();

    // The date line and the hardware values; without a data module (no
    // document) the hardware reads as none connected.
    void FillInfo(CDataModule* data_module);

    // The web address shown under the notice, and what opens it when clicked
    // (the desktop's browser; tests record it). An empty address hides the line.
    using LinkOpener = std::function<bool(const wxString& address)>;
    void SetWebLink(const wxString& address, LinkOpener opener);

    // e.g. "Vellograf Version: 0.1.0"
    static wxString VersionText();

    wxStaticText* GetVersionLine() const { return m_version_line; }
    wxStaticText* GetDateLine() const { return m_date_line; }
    wxStaticText* GetHardwareValue() const { return m_hardware; }
    wxStaticText* GetFirmwareValue() const { return m_firmware; }
    wxStaticText* GetSerialValue() const { return m_serial; }
    wxStaticText* GetNoticeLine() const { return m_notice; }
    wxClickText* GetWebLink() const { return m_web_link; }

private:
    void Init();
    void OnWebLink(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);

    wxStaticBitmap* m_picture = nullptr;
    wxStaticText* m_version_line = nullptr;
    wxStaticText* m_date_line = nullptr;
    wxStaticText* m_hardware = nullptr;
    wxStaticText* m_firmware = nullptr;
    wxStaticText* m_serial = nullptr;
    wxStaticText* m_notice = nullptr;
    wxClickText* m_web_link = nullptr;
    wxString m_web_address;
    LinkOpener m_open_link;

    wxDECLARE_DYNAMIC_CLASS(CAboutDlg);
    wxDECLARE_EVENT_TABLE();
};
