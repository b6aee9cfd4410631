#pragma once
// The general dialog that shows an HTML page with "Next" and "&Cancel" (a
// device's instructions, warnings, the macro runner's message step). Callers
// reach its controls directly to hide the gauge or the Cancel button and to
// relabel "Next". Texts from devices and files go into a page through
// EscapeHtml, so they show as written.
#include <wx/dialog.h>
#include <wx/html/htmlwin.h>

#include <functional>

class wxButton;
class wxGauge;

// The page area: web and mail links open in the desktop's own handler, and only
// when the user clicks them; the page itself never fetches anything from
// another host.
class HtmlWindow : public wxHtmlWindow
{
public:
    HtmlWindow(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxHW_DEFAULT_STYLE,
               const wxString& name = wxT("htmlWindow"));
    ~HtmlWindow() override;

    void OnLinkClicked(const wxHtmlLinkInfo& link) override;
    wxHtmlOpeningStatus OnOpeningURL(wxHtmlURLType type, const wxString& url, wxString* redirect) const override;

    // Whether a link target is handed to the desktop ("http://", "https://", "mailto:").
    static bool IsExternalLink(const wxString& target);
    // What opens an external link; the default starts the desktop's browser or
    // mail client. Tests put a recorder in its place.
    using LinkOpener = std::function<bool(const wxString& target)>;
    static void SetLinkOpener(LinkOpener opener);
};

class CHtmlMsgDialog : public wxDialog
{
public:
    static constexpr int ID_HTML_WINDOW = 10505;
    static constexpr int ID_GAUGE = 10666;
    static constexpr long DEFAULT_STYLE =
        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL;

    CHtmlMsgDialog();
    // The size is multiplied by the user-interface scale factor.
    CHtmlMsgDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxSize(500, 400), long style = DEFAULT_STYLE);
    // Two-step creation: the size is used as given.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(500, 400), long style = DEFAULT_STYLE);
    void CreateControls();
    void SetPage(const wxString& html);
    const wxString& GetPageText() const { return m_html_text; }

    HtmlWindow* m_html_window = nullptr;
    wxGauge* m_gauge = nullptr;
    wxButton* m_next_button = nullptr;
    wxString m_html_text;
    wxButton* m_cancel_button = nullptr;

private:
    wxDECLARE_DYNAMIC_CLASS(CHtmlMsgDialog);
};
