/*
 * Shows one HTML page in a maximised dialog and sends the same text to the printer on request.
 * Creation builds the page area and the button row; SetPage then hands the text to the page area
 * and keeps a copy. OnPrint passes that copy to the printer that IHtmlPrinter::Get returns at the
 * moment of the click, so a printer put in place after the dialog was built is used too.
 */
#include "shared/HtmlDialog.h"

#include "shared/DialogScale.h"
#include "shared/HtmlMsgDialog.h"
#include "shared/HtmlPrinter.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CHtmlDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CHtmlDialog, wxDialog)
    EVT_BUTTON(wxID_PRINT, CHtmlDialog::OnPrint)
wxEND_EVENT_TABLE()

CHtmlDialog::CHtmlDialog()
{
    Init();
}

CHtmlDialog::CHtmlDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style)
{
    Init();
    // Only this constructor scales the size; Create uses it as given.
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

CHtmlDialog::~CHtmlDialog() = default;

void CHtmlDialog::Init()
{
    m_htmlWindow = nullptr;
    m_pageText.clear();
}

bool CHtmlDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style)
{
    wxDialog::Create(parent, id, caption, pos, size, style, wxS("dialog"));
    CreateControls();
    Maximize();
    return true;
}

void CHtmlDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    m_htmlWindow = new HtmlWindow(this, ID_HTML_WINDOW, wxDefaultPosition, wxDefaultSize,
                                  wxHW_SCROLLBAR_AUTO | wxSUNKEN_BORDER | wxHSCROLL | wxVSCROLL, wxS("htmlWindow"));
    top->Add(m_htmlWindow, 1, wxEXPAND | wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxEXPAND | wxALL, 5);
    row->Add(new wxButton(this, wxID_PRINT, _("&Print")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The empty text takes the row's spare width (proportion 1), which keeps Print at the left
    // edge and OK at the right.
    row->Add(new wxStaticText(this, wxID_STATIC, wxEmptyString), 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxButton(this, wxID_OK, _("OK")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

void CHtmlDialog::SetPage(const wxString& html)
{
    // CreateControls does not load a text kept earlier, so a page shows only when SetPage is
    // called after Create.
    m_pageText = html;
    if (m_htmlWindow)
        m_htmlWindow->SetPage(html);
}

void CHtmlDialog::OnPrint(wxCommandEvent&)
{
    IHtmlPrinter* printer = IHtmlPrinter::Get();
    if (printer == nullptr)
    {
        wxMessageBox(_("Printing is not available."), wxS("Message"), wxOK | wxICON_ERROR | wxCENTRE, this);
        return;
    }
    printer->PrintHtml(m_pageText, wxEmptyString);
}
