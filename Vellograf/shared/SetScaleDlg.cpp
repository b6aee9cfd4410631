/*
 * Builds a small form with two number fields and offers ReadField to turn a field's text into a
 * value, leaving the check of one against the other to the caller.
 */
#include "shared/SetScaleDlg.h"

#include "analysis/BPMarkValues.h"
#include "shared/AppResources.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <optional>

wxIMPLEMENT_DYNAMIC_CLASS(CSetScaleDlg, wxDialog);

CSetScaleDlg::CSetScaleDlg(wxWindow* parent, const wxString& title)
{
    // Runs in this constructor's body, where the object already is a CSetScaleDlg, so a virtual
    // call reaches the CreateControls below.
    CreateSetup(parent, ID_DIALOG, title.empty() ? _("Set Scale Dialog") : title, wxSize(400, 300), STYLE_FIXED);
}

void CSetScaleDlg::CreateControls()
{
    // Two columns filled row by row, so the order of the Add calls sets the layout.
    auto* grid = new wxFlexGridSizer(2);
    SetSizer(grid);
    const int label = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL;
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Max") + _(" =")), 0, label, 5);
    m_max_text = new wxTextCtrl(this, ID_MAX, wxS("5"));
    grid->Add(m_max_text, 0, wxALIGN_CENTER | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Min") + _(" =")), 0, label, 5);
    m_min_text = new wxTextCtrl(this, ID_MIN, wxS("-5"));
    grid->Add(m_min_text, 0, wxALIGN_CENTER | wxALL, 5);
    auto* cancel = new wxButton(this, wxID_CANCEL, _("&Cancel"));
    grid->Add(cancel, 0, wxALIGN_CENTER | wxALL, 5);
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    grid->Add(ok, 0, wxALIGN_CENTER | wxALL, 5);
    // OK before Cancel when tabbing, as the form reads.
    ok->MoveBeforeInTabOrder(cancel);
}

bool CSetScaleDlg::ReadField(const wxTextCtrl& field, double& value)
{
    const wxString text = field.GetValue();
    // The whole text is tried first; only if that fails does a leading number count, as in "12
    // abc", which gives 12.
    if (AppResources::ParseUserNumber(text, value))
        return true;
    if (const std::optional<double> leading = ReadLeadingNumber(text))
    {
        value = *leading;
        return true;
    }
    return false;
}
