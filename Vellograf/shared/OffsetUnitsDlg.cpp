/*
 * Builds the offset dialog and carries its values in and out. Ask runs the whole sequence: it
 * constructs the dialog, puts in the current mean, shows it modally and, after OK, copies the
 * answers to the caller. Pressing OK calls Validate first, so GetSettings then finds a text that
 * can be parsed. The controls exist only after Create, and SetSettings, GetSettings and Validate
 * use them without a null test.
 */
#include "shared/OffsetUnitsDlg.h"
#include "shared/DialogParent.h"

#include "shared/SetupDialogBase.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxIMPLEMENT_DYNAMIC_CLASS(COffsetUnitsDlg, wxDialog);

wxBEGIN_EVENT_TABLE(COffsetUnitsDlg, wxDialog)
    EVT_RADIOBOX(COffsetUnitsDlg::ID_SCOPE, COffsetUnitsDlg::OnScopeChanged)
wxEND_EVENT_TABLE()

COffsetUnitsDlg::COffsetUnitsDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style)
{
    // Init clears the control pointers, so it has to come before Create, which leads to
    // CreateControls setting them.
    Init();
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

bool COffsetUnitsDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                             const wxSize& size, long style)
{
    return CSetupDialogBase::CreateDialogWindow(*this, parent, id, caption, pos, size, style,
                                                [this] { CreateControls(); });
}

void COffsetUnitsDlg::Init()
{
    m_label = nullptr;
    m_value = nullptr;
    m_scope = nullptr;
    m_next_block = nullptr;
}

void COffsetUnitsDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    m_label = new wxStaticText(this, ID_VALUE_LABEL, _("Set Mean Value between Cursors to:"));
    row->Add(m_label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_value = new wxTextCtrl(this, ID_VALUE, wxEmptyString);
    row->Add(m_value, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // The position in this array is the scope number returned to the caller. SCOPE_EACH_BLOCK (2)
    // refers to the third text, so reordering the texts changes what a choice means.
    const wxString scopes[] = {
        _("Apply the calculated offset only to this block"),
        _("Apply the calculated offset for this block to all blocks"),
        _("Calculate offset for each block using the locations of the cursors."),
        _("Calculate offset for each Channel displayed using the locations of the cursors."),
    };
    m_scope = new wxRadioBox(this, ID_SCOPE, wxEmptyString, wxDefaultPosition, wxDefaultSize, 4, scopes, 1,
                             wxRA_SPECIFY_COLS);
    // Selecting from code sends no event, so OnScopeChanged doesn't run here. The check box is
    // enabled when created, which already fits scope 0.
    m_scope->SetSelection(0);
    top->Add(m_scope, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    m_next_block = new wxCheckBox(this, ID_NEXT_BLOCK, _("Apply units to the next recorded block"));
    m_next_block->SetValue(true);
    top->Add(m_next_block, 0, wxALIGN_LEFT | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(top);
}

void COffsetUnitsDlg::SetSettings(double value)
{
    // ChangeValue sets the text without a text event. Six decimals are kept: 1.23456789 is shown
    // as 1.234568, and that rounded number is what comes back if the user just presses OK.
    m_value->ChangeValue(wxString::Format(wxS("%f"), value));
}

bool COffsetUnitsDlg::ParseValue(const wxString& text, double& value)
{
    return AppResources::ParseUserNumber(text, value);
}

void COffsetUnitsDlg::GetSettings(double& value, bool& nextBlock, int& scope) const
{
    // The result is ignored on purpose of the contract: a text that is no number leaves the
    // caller's value as it was.
    ParseValue(m_value->GetValue(), value);
    nextBlock = m_next_block->GetValue();
    scope = m_scope->GetSelection();
}

bool COffsetUnitsDlg::Validate()
{
    double value = 0.0;
    // The number is parsed only to test it; GetSettings parses the text again after the dialog
    // closes.
    if (ParseValue(m_value->GetValue(), value))
        return true;
    // A stray text would otherwise move the recorded signal to an unintended value.
    wxMessageBox(wxString::Format(_("\"%s\" is not a number. Please enter the value the mean between the cursors "
                                    "shall take."),
                                  m_value->GetValue()),
                 GetTitle(), wxOK | wxICON_ERROR, this);
    // Puts the user back in the field to correct; returning false keeps the dialog open.
    m_value->SetFocus();
    return false;
}

void COffsetUnitsDlg::OnScopeChanged(wxCommandEvent&)
{
    // Disabling leaves the tick as it is, so it returns unchanged when another scope is chosen.
    // GetSettings still reports it for scope 2, where it has no meaning.
    m_next_block->Enable(m_scope->GetSelection() != SCOPE_EACH_BLOCK);
}

bool COffsetUnitsDlg::Ask(double mean, double& value, bool& nextBlock, int& scope)
{
    COffsetUnitsDlg dialog(DialogParent(), ID_DIALOG, _("Apply Offset to Data"), wxDefaultPosition, wxSize(400, 300),
                           wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX);
    dialog.SetSettings(mean);
    // On Cancel or closing, the caller's three variables are not touched.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    dialog.GetSettings(value, nextBlock, scope);
    return true;
}
