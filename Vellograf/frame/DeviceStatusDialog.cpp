/*
 * Builds a dialog around one HTML page and replaces that page whenever a new hardware list
 * arrives. A list is turned into a page, stored as text and handed to the page window, then laid
 * out and painted at once. The controls exist only after Create has succeeded, so the methods that
 * touch the page window or the sizer test for null first. Hiding instead of destroying keeps the
 * last page for the next showing.
 */
#include "frame/DeviceStatusDialog.h"

#include "foundation/HtmlEscape.h"
#include "shared/DialogScale.h"
#include "shared/HtmlMsgDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(DeviceStatusDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(DeviceStatusDialog, wxDialog)
    EVT_CLOSE(DeviceStatusDialog::OnClose)
    EVT_BUTTON(wxID_OK, DeviceStatusDialog::OnOK)
wxEND_EVENT_TABLE()
// clang-format on

DeviceStatusDialog::DeviceStatusDialog() = default;

DeviceStatusDialog::DeviceStatusDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                       const wxSize& size, long style)
{
    // Scaling happens here and not in Create, so a caller of the default constructor and Create
    // gets exactly the size it passes.
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

bool DeviceStatusDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                const wxSize& size, long style)
{
    // Command events from the controls stop at this dialog and do not travel on to the parent
    // window's handlers.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, wxT("dialog")))
        return false;
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void DeviceStatusDialog::CreateControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);
    column->Add(new wxStaticText(this, wxID_STATIC, _("Hardware Found:"), wxDefaultPosition, wxDefaultSize, 0,
                                 wxT("staticText")),
                0, wxALL, 5);
    // Our page window: it never fetches from another host.
    m_html = new HtmlWindow(this, ID_HTML_WINDOW, wxDefaultPosition, ScaledDialogSize(wxSize(400, 400)),
                            wxHW_SCROLLBAR_AUTO | wxSUNKEN_BORDER | wxHSCROLL | wxVSCROLL, wxT("htmlWindow"));
    column->Add(m_html, 1, wxEXPAND | wxALL, 5);
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, wxT("button")));
    buttons->Realize();
    column->Add(buttons, 0, wxEXPAND | wxALL, 5);
}

// A text such as "A<B" goes in as "A&lt;B" followed by a line break, so a device text cannot act
// as markup. An empty list gives a valid page with an empty body.
wxString DeviceStatusDialog::BuildHardwarePage(const wxArrayString& lines)
{
    wxString page = wxT("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
                        "</head><body>");
    for (const wxString& line : lines)
        page << EscapeHtml(line) << wxT("<br>");
    page << wxT("</body></html>");
    return page;
}

int DeviceStatusDialog::SetHardwareList(const wxArrayString& lines)
{
    SetPage(BuildHardwarePage(lines));
    Layout();
    if (GetSizer())
        GetSizer()->Layout();
    Refresh();
    // Paints immediately instead of at the next idle moment, so the list is visible even if the
    // caller goes on working in the GUI thread.
    Update();
    return 0;
}

// The html goes in unescaped, so text from a device has to come through BuildHardwarePage. Before
// the controls exist only the stored copy changes.
void DeviceStatusDialog::SetPage(const wxString& html)
{
    m_page = html;
    if (m_html)
        m_html->SetPage(html);
}

wxBitmap DeviceStatusDialog::GetBitmapResource(const wxString&)
{
    return wxNullBitmap;
}

wxIcon DeviceStatusDialog::GetIconResource(const wxString&)
{
    return wxNullIcon;
}

void DeviceStatusDialog::OnClose(wxCloseEvent& event)
{
    // The close box only hides it; a close that cannot be refused (the program
    // ending) lets it go.
    if (event.CanVeto())
        Hide();
    else
        event.Skip();
}

void DeviceStatusDialog::OnOK(wxCommandEvent&)
{
    // The event is not skipped, so the base dialog's own OK handling does not run and the window
    // is merely hidden.
    Hide();
}
