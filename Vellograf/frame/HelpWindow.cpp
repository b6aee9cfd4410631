/*
 * Shows HTML help pages in one frame that is reused from page to page. ShowPage loads a file and
 * only then changes the title and shows the frame. Escape and an ordinary close hide the frame, so
 * its page is still loaded when it is shown again.
 */
#include "frame/HelpWindow.h"

#include <wx/filename.h>
#include <wx/html/htmlwin.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/utils.h>

CHelpWindow::CHelpWindow(wxWindow* parent)
    : wxFrame(parent, ID_WINDOW, _("Help"), wxDefaultPosition, wxSize(960, 720),
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT)
{
    m_html = new wxHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_html, 1, wxEXPAND);
    SetSizer(sizer);
    m_html->Bind(wxEVT_HTML_LINK_CLICKED, &CHelpWindow::OnLink, this);
    Bind(wxEVT_CLOSE_WINDOW, &CHelpWindow::OnClose, this);
    // Escape puts the page away, as in the program's dialogs.
    m_html->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        // Other keys, and Escape with a modifier, must be skipped or the page would lose its
        // keyboard scrolling.
        if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE)
            Hide();
        else
            event.Skip();
    });
}

bool CHelpWindow::ShowPage(const wxString& path)
{
    if (!wxFileExists(path))
        return false;
    wxFileName name(path);
    name.MakeAbsolute();
    {
        // Silences wxWidgets' own error messages during the load only; the caller learns of a
        // failure from the result.
        wxLogNull quiet;
        if (!m_html->LoadFile(name))
            return false;
    }
    // Read after loading, since the title comes from the opened page; an untitled "manual.html"
    // shows as "manual".
    SetTitle(GetPageTitle().empty() ? name.GetName() : GetPageTitle());
    Show();
    Raise();
    return true;
}

wxString CHelpWindow::GetPageTitle() const
{
    return m_html->GetOpenedPageTitle();
}

void CHelpWindow::OnLink(wxHtmlLinkEvent& event)
{
    const wxString target = event.GetLinkInfo().GetHref();
    if (target.StartsWith(wxS("http://")) || target.StartsWith(wxS("https://")))
    {
        // Returning without Skip keeps the HTML window from trying to load the address itself.
        wxLaunchDefaultBrowser(target);
        return;
    }
    // Anchors of the page itself.
    event.Skip();
}

void CHelpWindow::OnClose(wxCloseEvent& event)
{
    if (event.CanVeto())
    {
        event.Veto();
        Hide();
        return;
    }
    // A close that cannot be refused goes on to the default handling, which destroys the frame.
    event.Skip();
}
