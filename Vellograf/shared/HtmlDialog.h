#pragma once
// A page of HTML with Print and OK: the "Algorithms" help of the analysis
// dialogs. It opens maximised and keeps the text it shows, so that Print
// prints exactly that text through the program's HTML printer. Links open in
// the desktop's own handler only when clicked; the page fetches nothing from
// another host.
#include <wx/dialog.h>

class HtmlWindow;

class CHtmlDialog : public wxDialog
{
public:
    static constexpr int ID_DIALOG = 10504;
    static constexpr int ID_HTML_WINDOW = 10505;
    static constexpr long DEFAULT_STYLE =
        wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX | wxTAB_TRAVERSAL;

    CHtmlDialog();
    // The size is multiplied by the user-interface scale factor; it is the
    // dialog's size once the user restores it from maximised.
    CHtmlDialog(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("Html Dialog"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(800, 600),
                long style = DEFAULT_STYLE);
    ~CHtmlDialog() override;
    bool Create(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("Html Dialog"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(800, 600),
                long style = DEFAULT_STYLE);
    void CreateControls();

    // Shows the page and keeps it for Print.
    void SetPage(const wxString& html);
    const wxString& GetPageText() const { return m_pageText; }
    HtmlWindow* GetHtmlWindow() const { return m_htmlWindow; }

    void OnPrint(wxCommandEvent& event);

private:
    void Init();

    HtmlWindow* m_htmlWindow = nullptr;
    wxString m_pageText;

    wxDECLARE_DYNAMIC_CLASS(CHtmlDialog);
    wxDECLARE_EVENT_TABLE();
};
