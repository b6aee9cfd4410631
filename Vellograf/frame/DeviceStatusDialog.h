#pragma once
// The small window that lists the hardware found: "Hardware Found:", one line
// per device, OK. The frame makes it once and keeps it; OK and the close box
// only hide it. Device texts come from the recorders themselves, so each one
// is escaped before it goes into the page and shows exactly as written.
#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/icon.h>
#include <wx/intl.h>

class HtmlWindow;

class DeviceStatusDialog : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(DeviceStatusDialog);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_DIALOG = 11208;
    static constexpr int ID_HTML_WINDOW = 10001;
    static constexpr long DEFAULT_STYLE =
        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxSTAY_ON_TOP | wxTAB_TRAVERSAL;

    DeviceStatusDialog();
    // The size is multiplied by the user-interface scale factor.
    DeviceStatusDialog(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("DeviceStatusDialog"),
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(500, 400),
                       long style = DEFAULT_STYLE);
    // Keeps the size it is given: the page scrolls, the dialog is not fitted.
    bool Create(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("DeviceStatusDialog"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(500, 400),
                long style = DEFAULT_STYLE);
    void CreateControls();

    // Replaces the page with one line per text; 0.
    int SetHardwareList(const wxArrayString& lines);
    // Shows the page as given.
    void SetPage(const wxString& html);
    // The page of the texts, each escaped.
    static wxString BuildHardwarePage(const wxArrayString& lines);

    const wxString& GetPage() const { return m_page; }
    HtmlWindow* GetHtmlWindow() const { return m_html; }

    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);
    static bool ShowToolTips() { return true; }

    void OnClose(wxCloseEvent& event);
    void OnOK(wxCommandEvent& event);

private:
    HtmlWindow* m_html = nullptr;
    wxString m_page;
};
