/*
 * Builds a small dialog with two spin controls around a label and passes a pair of amplitude
 * bounds in and out. CreateControls makes the controls while the window is being created;
 * SetLimits then widens their range and shows the bounds, and GetLimits reads them back. Both need
 * the controls to exist, so they may be called only after creation.
 */
#include "channelfunctions/ArtifactMarkingDialog.h"

#include "shared/SetupDialogBase.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(CArtifactMarkingDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CArtifactMarkingDialog, wxDialog)
wxEND_EVENT_TABLE()

CArtifactMarkingDialog::CArtifactMarkingDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                               const wxPoint& pos, const wxSize& size, long style)
{
    // The size is scaled here, before Create, which passes on the size it is given; code that
    // calls Create directly supplies a final size.
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

bool CArtifactMarkingDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                    const wxSize& size, long style)
{
    // Control building is handed over as a callback because the controls need this dialog as an
    // existing window.
    return CSetupDialogBase::CreateDialogWindow(*this, parent, id, caption, pos, size, style,
                                                [this] { CreateControls(); });
}

void CArtifactMarkingDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Artifact Marking")), wxVERTICAL);
    top->Add(box, 0, wxGROW | wxALL, 5);
    box->Add(new wxStaticText(box->GetStaticBox(), wxID_STATIC,
                              _("Mark the region in the channel as an Artifact if the signal is outside the bounds")),
             0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    box->Add(row, 0, 0, 0);
    // SetLimits gives the real range before the dialog is shown.
    auto make = [&](int id) {
        // The static box, not the dialog, is the parent of the controls placed inside it.
        auto* ctrl = new CSpinDouble(box->GetStaticBox(), id, 0.0, -100000.0, 100000.0, 0.001);
        ctrl->SetName(wxS("wxSpinCtrlDouble"));
        ctrl->SetTextWidth(ScaledPixels(80));
        return ctrl;
    };
    m_lower_ctrl = make(ID_LOWER);
    row->Add(m_lower_ctrl, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxStaticText(box->GetStaticBox(), ID_BAND_LABEL, _("< Valid  Amplitude <")), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_upper_ctrl = make(ID_UPPER);
    row->Add(m_upper_ctrl, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(top);
}

int CArtifactMarkingDialog::SetLimits(const float& upper, const float& lower)
{
    // One symmetric range serves both controls. Bounds of -80000 and 120000 give the largest of
    // 160000, 240000 and 100000, so +-240000; bounds of -50 and 50 stay at +-100000.
    const float r = std::max({2.0f * std::fabs(lower), 2.0f * std::fabs(upper), 100000.0f});
    for (CSpinDouble* ctrl : {m_lower_ctrl, m_upper_ctrl})
        ctrl->SetRange(-r, r);
    // The values follow the new range, because a bound beyond the range set at creation could
    // otherwise be clipped.
    m_lower_ctrl->SetValue(lower);
    m_upper_ctrl->SetValue(upper);
    return 0;
}

int CArtifactMarkingDialog::GetLimits(float& upper, float& lower) const
{
    // The controls work in double; the bounds go back to the caller as float.
    upper = static_cast<float>(m_upper_ctrl->GetValue());
    lower = static_cast<float>(m_lower_ctrl->GetValue());
    return 0;
}
