/*
 * Shows an HTML page in a dialog with a gauge, Cancel and Next, and decides what a page may open
 * or load. A clicked link with a web or mail target goes to the link opener, or to the desktop's
 * default when none is set; other links stay with wxHtmlWindow. What the page itself loads passes
 * through OnOpeningURL, which blocks network addresses. The opener is shared by all HtmlWindow
 * objects of the program.
 */
#include "shared/HtmlMsgDialog.h"

#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/utils.h>


namespace
{
// Created at first use, so it does not depend on the order in which source files initialise their
// statics. Setting an empty function brings the default opener back.
HtmlWindow::LinkOpener& Opener()
{
    static HtmlWindow::LinkOpener opener;
    return opener;
}
}

HtmlWindow::HtmlWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                       const wxString& name)
    : wxHtmlWindow(parent, id, pos, size, style, name)
{
}

HtmlWindow::~HtmlWindow() = default;

bool HtmlWindow::IsExternalLink(const wxString& target)
{
    return target.StartsWith(wxT("http://")) || target.StartsWith(wxT("https://")) ||
           target.StartsWith(wxT("mailto:"));
}

void HtmlWindow::SetLinkOpener(LinkOpener opener)
{
    Opener() = std::move(opener);
}

void HtmlWindow::OnLinkClicked(const wxHtmlLinkInfo& link)
{
    const wxString target = link.GetHref();
    if (!IsExternalLink(target))
    {
        wxHtmlWindow::OnLinkClicked(link);
        return;
    }
    // The page stays; the desktop's browser or mail client shows the target.
    wxBusyCursor busy;
    if (Opener())
        Opener()(target);
    else
        wxLaunchDefaultBrowser(target);
}

// Pictures and frames of a page are loaded only from this computer.
wxHtmlOpeningStatus HtmlWindow::OnOpeningURL(wxHtmlURLType type, const wxString& url, wxString* redirect) const
{
    const wxString lower = url.Lower();
    if (lower.StartsWith(wxT("http:")) || lower.StartsWith(wxT("https:")) || lower.StartsWith(wxT("ftp:")) ||
        lower.StartsWith(wxT("mailto:")))
        return wxHTML_BLOCK;
    return wxHtmlWindow::OnOpeningURL(type, url, redirect);
}

wxIMPLEMENT_DYNAMIC_CLASS(CHtmlMsgDialog, wxDialog);

CHtmlMsgDialog::CHtmlMsgDialog() = default;

CHtmlMsgDialog::CHtmlMsgDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style)
{
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

bool CHtmlMsgDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                            const wxSize& size, long style)
{
    // Keeps command events of the dialog's controls from travelling on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, wxT("dialog"));
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void CHtmlMsgDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    m_html_window = new HtmlWindow(this, ID_HTML_WINDOW, wxDefaultPosition, wxDefaultSize,
                                   wxHW_SCROLLBAR_AUTO | wxSUNKEN_BORDER, wxT("htmlWindow"));
    top->Add(m_html_window, 1, wxEXPAND | wxALL, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxEXPAND | wxALL, 5);
    m_gauge = new wxGauge(this, ID_GAUGE, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL,
                          wxDefaultValidator, wxT("gauge"));
    row->Add(m_gauge, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Shares the free width with the gauge. While the gauge is hidden the sizer gives it no room,
    // and this spacer alone keeps the buttons at the right.
    row->Add(5, 5, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_cancel_button = new wxButton(this, wxID_CANCEL, _("&Cancel"));
    row->Add(m_cancel_button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_next_button = new wxButton(this, wxID_OK, _("Next"));
    row->Add(m_next_button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    m_gauge->SetValue(1);
    // Whoever shows the gauge later must call Layout again so that it gets its room.
    m_gauge->Hide();
    Layout();
}

void CHtmlMsgDialog::SetPage(const wxString& html)
{
    m_html_text = html;
    // There is no null check here: after the default constructor, Create must have run first.
    m_html_window->SetPage(html);
}
