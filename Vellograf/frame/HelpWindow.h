#pragma once
// The program's own window for its manual and quick start (HTML pages in the
// "help" folder beside the program): the page with its pictures and its table
// of contents, whose links move within the page; a link to the web goes to
// the desktop's browser. One window serves every help page and stays until
// the program ends; closing it only hides it.
#include <wx/frame.h>

class wxHtmlWindow;
class wxHtmlLinkEvent;

class CHelpWindow : public wxFrame
{
public:
    static constexpr int ID_WINDOW = 11189;
    explicit CHelpWindow(wxWindow* parent);

    // Loads the page and brings the window to the front; false, with the window
    // left as it was, when the page cannot be read.
    bool ShowPage(const wxString& path);
    wxHtmlWindow* GetHtml() const { return m_html; }
    // The page's own title ("Vellograf Manual"), also the window's.
    wxString GetPageTitle() const;

private:
    void OnLink(wxHtmlLinkEvent& event);
    void OnClose(wxCloseEvent& event);

    wxHtmlWindow* m_html = nullptr;
};
