/*
 * Offers the choice between 50 and 60 Hz mains and exchanges it with the first three parameters of
 * a channel definition. One class serves two dialogs: m_harmonics is set at construction, and the
 * two check boxes exist and are touched only while it is true.
 */
#include "channelfunctions/NotchFilterDialog.h"

#include "analysis/CompChannelSettings.h"
#include "channelfunctions/DefinitionLogLine.h"
#include "shared/OkCancelRow.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>

wxIMPLEMENT_DYNAMIC_CLASS(CNotchFilterDialog, wxDialog);
wxIMPLEMENT_DYNAMIC_CLASS(CERGcleandialog, CNotchFilterDialog);

CNotchFilterDialog::CNotchFilterDialog(wxWindow* parent, const wxString& title)
{
    CreateSetup(parent, ID_DIALOG, title.empty() ? _("Notch Filter Dialog") : title, wxSize(400, 300),
                STYLE_TABBING);
}

// The bool overload only stores the flag; the window is made by the CreateSetup call here, with
// this class's own ID_DIALOG (10531), which hides the base's.
CERGcleandialog::CERGcleandialog(wxWindow* parent, const wxString& title) : CNotchFilterDialog(false)
{
    CreateSetup(parent, ID_DIALOG, title.empty() ? _("Mains Clean Filter Dialog") : title, wxSize(400, 300),
                STYLE_FIXED);
}

void CNotchFilterDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    m_50 = new wxRadioButton(this, ID_50HZ, m_harmonics ? _("50 Hz Notch Filter") : _("50 Hz Clean Filter"),
                             wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    top->Add(m_50, 0, wxALL, 5);
    m_60 = new wxRadioButton(this, ID_60HZ, m_harmonics ? _("60 Hz Notch Filter") : _("60 Hz Clean Filter"));
    m_60->SetValue(true);
    top->Add(m_60, 0, wxALL, 5);
    if (m_harmonics)
    {
        m_third = new wxCheckBox(this, ID_THIRD, _("filter 3rd harmonic"));
        m_third->SetValue(true);
        top->Add(m_third, 0, wxALL, 5);
        m_second = new wxCheckBox(this, ID_SECOND, _("filter 2nd harmonic"));
        top->Add(m_second, 0, wxALL, 5);
    }
    AddOkCancelRow(this, top, wxALIGN_CENTER_HORIZONTAL);
}

void CNotchFilterDialog::TransferToControls(const CCompChannelSettings& d)
{
    // Only exactly 50 is 50 Hz: the notch is designed at 60 for anything else.
    if (d.m_parameters[0] == 50.0)
        m_50->SetValue(true);
    else
        m_60->SetValue(true);
    if (m_harmonics)
    {
        m_third->SetValue(d.m_parameters[1] != 0.0);
        m_second->SetValue(d.m_parameters[2] != 0.0);
    }
}

void CNotchFilterDialog::TransferFromControls(CCompChannelSettings& d)
{
    // Only 50.0 or 60.0 is written, so a definition that came in with 55 selects the 60 Hz button
    // and goes back as 60.
    d.m_parameters[0] = m_50->GetValue() ? 50.0 : 60.0;
    // Without harmonics, parameters 1 and 2 keep what they held.
    if (m_harmonics)
    {
        d.m_parameters[1] = m_third->GetValue() ? 1.0 : 0.0;
        d.m_parameters[2] = m_second->GetValue() ? 1.0 : 0.0;
    }
    LogDefinitionReadBack(GetClassInfo()->GetClassName(), d);
}

int CNotchFilterDialog::Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings, int index)
{
    CNotchFilterDialog dialog(parent, title);
    // The call is qualified because the static Edit hides the base's member of that name.
    return dialog.CSetupDialogBase::Edit(settings, index);
}
