/*
 * Lets the user choose a window type and two amplitude limits, held in the first three parameters
 * of a computed channel. CreateControls must run before either transfer, since both use the
 * controls it makes. Validate holds back a dialog without a type.
 */
#include "channelfunctions/WindowFilterDialog.h"

#include "analysis/CompChannelSettings.h"
#include "shared/OkCancelRow.h"
#include "foundation/TruncateToInt.h"
#include "shared/AppResources.h"

#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CWindowFilterDialog, wxDialog);

namespace
{
// A limit as the control shows it: the filter works with what the user sees.
double Shown(const CSpinDouble& spin)
{
    double value = spin.GetValue();
    // The value goes through its displayed text and back. If the text had two decimals, 1.2345
    // would become 1.23.
    AppResources::ParseUserNumber(CSpinDouble::Format(value), value);
    return value;
}
} // namespace

CWindowFilterDialog::CWindowFilterDialog(wxWindow* parent, const wxString& title)
{
    CreateSetup(parent, ID_DIALOG, title.empty() ? _("Window Filter Dialog") : title, wxSize(400, 300),
                STYLE_TABBING);
}

void CWindowFilterDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* typeRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(typeRow, 0, wxALL, 5);
    typeRow->Add(new wxStaticText(this, wxID_STATIC, _("Window Type")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The position in this list is the number stored as the type, so reordering the entries would
    // change the meaning of stored channels.
    const wxString types[] = {_("Value between Limits"), _("Peak between limits"), _("Trough between limits")};
    m_type = new wxChoice(this, ID_TYPE, wxDefaultPosition, wxDefaultSize, 3, types);
    m_type->SetSelection(0);
    typeRow->Add(m_type, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* limitRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(limitRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    limitRow->Add(new wxStaticText(this, wxID_STATIC, _("Amplitude from:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_lower = new CSpinDouble(this, ID_LOWER, 0.0, -LIMIT, LIMIT, 1.0);
    limitRow->Add(m_lower, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    limitRow->Add(new wxStaticText(this, wxID_STATIC, _("to")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_upper = new CSpinDouble(this, ID_UPPER, 0.0, -LIMIT, LIMIT, 1.0);
    limitRow->Add(m_upper, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    AddOkCancelRow(this, top, wxALIGN_RIGHT);
}

void CWindowFilterDialog::TransferToControls(const CCompChannelSettings& d)
{
    // A type outside the list (a new filter channel carries half the rate here)
    // shows no type, so the user has to choose one.
    const int32_t type = TruncateToInt32(d.m_parameters[0]);
    m_type->SetSelection(type >= 0 && type < static_cast<int32_t>(m_type->GetCount()) ? type : wxNOT_FOUND);
    m_lower->SetValue(d.m_parameters[1]);
    m_upper->SetValue(d.m_parameters[2]);
}

void CWindowFilterDialog::TransferFromControls(CCompChannelSettings& d)
{
    // With no choice this would store wxNOT_FOUND, which is -1, so Validate has to pass first.
    d.m_parameters[0] = m_type->GetSelection();
    d.m_parameters[1] = Shown(*m_lower);
    d.m_parameters[2] = Shown(*m_upper);
}

// The type is tested before the base's own checks, and the focus goes to the list that needs an
// answer.
bool CWindowFilterDialog::Validate()
{
    if (m_type->GetSelection() == wxNOT_FOUND)
    {
        wxMessageBox(_("Choose a window type."), GetTitle(), wxOK | wxICON_INFORMATION, this);
        m_type->SetFocus();
        return false;
    }
    return CSetupDialogBase::Validate();
}

int CWindowFilterDialog::Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings, int index)
{
    CWindowFilterDialog dialog(parent, title);
    // The static Edit hides the inherited one, so the base is named.
    return dialog.CSetupDialogBase::Edit(settings, index);
}
