/*
 * Lays out a dialog with a spin control for columns, one for rows, and OK and Cancel below them.
 * The long constructor scales the requested size and hands over to Create, which makes the window,
 * has CreateControls fill it, then fits and centres it. After the default constructor both control
 * pointers are null until Create is called. The event table is empty, so closing on OK or Cancel
 * is left to the base dialog.
 */
#include "journal/InsertTableDialog.h"
#include "shared/UiScale.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(InsertTableDialog, wxDialog);

wxBEGIN_EVENT_TABLE(InsertTableDialog, wxDialog)
wxEND_EVENT_TABLE()

InsertTableDialog::InsertTableDialog() = default;

InsertTableDialog::InsertTableDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style)
{
    // Each side is rounded to the nearest pixel: 400 x 300 at a factor of 1.5 gives 600 x 450.
    const wxSize scaled(static_cast<int>(std::lround(size.x * ui_scale_factor)),
                        static_cast<int>(std::lround(size.y * ui_scale_factor)));
    Create(parent, id, caption, pos, scaled, style);
}

InsertTableDialog::~InsertTableDialog() = default;

bool InsertTableDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style)
{
    m_columnsCtrl = nullptr;
    m_rowsCtrl = nullptr;
    // Keeps command events raised in the dialog from climbing on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, wxT("dialog")))
        return false;
    CreateControls();
    if (GetSizer())
    {
        // Fits the window to its controls and makes that its smallest size, so Centre below has to
        // come after it.
        GetSizer()->SetSizeHints(this);
        SetMinSize(GetSizer()->GetMinSize());
    }
    Centre();
    return true;
}

void InsertTableDialog::CreateControls()
{
    auto* box = new wxBoxSizer(wxVERTICAL);
    SetSizer(box);
    box->Add(new wxStaticText(this, wxID_STATIC, _("Insert a Table in the Journal"), wxDefaultPosition,
                              wxDefaultSize, 0, wxT("staticText")),
             0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // Zero rows means as many as needed: children fill two columns in the order added, label
    // first, then its control.
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    box->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    const int centred = wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL | wxALL;
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Number of Columns"), wxDefaultPosition, wxDefaultSize, 0,
                               wxT("staticText")),
              0, centred, 5);
    m_columnsCtrl = new wxSpinCtrl(this, ID_COLUMNS, wxT("1"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                   1, 100, 1, wxT("wxSpinCtrl"));
    grid->Add(m_columnsCtrl, 0, centred, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Number of Rows"), wxDefaultPosition, wxDefaultSize, 0,
                               wxT("staticText")),
              0, centred, 5);
    m_rowsCtrl = new wxSpinCtrl(this, ID_ROWS, wxT("1"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 100,
                                1, wxT("wxSpinCtrl"));
    grid->Add(m_rowsCtrl, 0, centred, 5);
    auto* buttons = new wxStdDialogButtonSizer;
    box->Add(buttons, 0, wxEXPAND | wxALL, 5);
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, wxT("button")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, wxT("button")));
    // Puts the buttons in the platform's own order, so it has to follow both AddButton calls.
    buttons->Realize();
}

wxBitmap InsertTableDialog::GetBitmapResource(const wxString&)
{
    return wxNullBitmap;
}

wxIcon InsertTableDialog::GetIconResource(const wxString&)
{
    return wxNullIcon;
}
