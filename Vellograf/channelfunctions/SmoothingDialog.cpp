/*
 * Lets the user set a computed channel's smoothing, which the channel's record holds in three
 * numbers: parameter 0 is the polynomial order, 2 the window length in points and 3 the type's
 * position in the list. SetSettings picks the record and fills the controls from it, and
 * TransferFromControls writes the same three parameters back. The type steers the rest: it enables
 * the order control, raises an order that is too low for it and decides what Validate checks.
 */
#include "channelfunctions/SmoothingDialog.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "channelfunctions/DefinitionLogLine.h"
#include "foundation/TruncateToInt.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CSmoothingDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CSmoothingDialog, wxDialog)
    EVT_COMBOBOX(CSmoothingDialog::ID_TYPE, CSmoothingDialog::OnSmoothingTypeSelected)
wxEND_EVENT_TABLE()

CSmoothingDialog::CSmoothingDialog(wxWindow* parent, const wxString& title)
{
    CreateSetup(parent, ID_DIALOG, title.empty() ? _("Smoothing Dialog") : title, wxSize(400, 300),
                STYLE_RESIZABLE);
}

void CSmoothingDialog::CreateControls()
{
    auto* grid = new wxFlexGridSizer(2);
    SetSizer(grid);
    const int label = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL;

    grid->Add(new wxStaticText(this, wxID_STATIC, _("Smoothing Type")), 0, label, 5);
    // The position in this list is what the record stores, so the order of the entries is part of
    // the data. From entry 1 on, position - 1 is the derivative's order: entry 1 is the plain
    // smooth (0), entry 4 the third derivative.
    const wxString types[] = {_("Moving Average"), _("Savitsky-Golay Smooth"), _("Savitsky-Golay 1st Derivative"),
                              _("Savitsky-Golay 2nd Derivative"), _("Savitsky-Golay 3rd Derivative")};
    m_type = new wxComboBox(this, ID_TYPE, wxEmptyString, wxDefaultPosition, wxDefaultSize, 5, types,
                            wxCB_READONLY);
    grid->Add(m_type, 0, wxEXPAND | wxALL, 5);

    m_order_label = new wxStaticText(this, wxID_STATIC, _("Polynomial Order"));
    grid->Add(m_order_label, 0, label, 5);
    m_order = new wxSpinCtrl(this, ID_ORDER, wxS("1"), wxDefaultPosition, wxDefaultSize,
                             wxSP_ARROW_KEYS, 1, 10, 1);
    grid->Add(m_order, 0, wxEXPAND | wxALL, 5);

    grid->Add(new wxStaticText(this, wxID_STATIC, _("Points on each side")), 0, label, 5);
    m_points = new wxSpinCtrl(this, ID_POINTS, wxS("1"), wxDefaultPosition, wxDefaultSize,
                              wxSP_ARROW_KEYS, 1, 10000, 1);
    grid->Add(m_points, 0, wxEXPAND | wxALL, 5);

    grid->Add(new wxButton(this, wxID_CANCEL, _("&Cancel")), 0, wxALIGN_CENTER | wxALL, 5);
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    ok->SetDefault();
    grid->Add(ok, 0, wxALIGN_CENTER | wxALL, 5);
}

void CSmoothingDialog::SetSettings(CAcquisitionSettings& settings, int index)
{
    // An index outside the list leaves the controls as CreateControls made them.
    m_index = index;
    auto& list = settings.GetCompChannelSettings();
    if (index >= 0 && static_cast<size_t>(index) < list.size())
        SetCompChSettingsToDialog(list[static_cast<size_t>(index)]);
}

void CSmoothingDialog::SetCompChSettingsToDialog(CCompChannelSettings& d)
{
    // Undoes the 2 k + 1 of TransferFromControls: a window of 7 points gives 3 on each side.
    m_points->SetValue(TruncateToInt32((d.m_parameters[2] - 1.0) * 0.5));
    if (d.m_parameters[0] < MIN_ORDER)
        d.m_parameters[0] = MIN_ORDER;
    m_order->SetValue(TruncateToInt32(d.m_parameters[0]));
    // A type outside the list shows none, so that the user has to choose one.
    const int32_t type = TruncateToInt32(d.m_parameters[3]);
    m_type->SetSelection(type >= 0 && type < static_cast<int32_t>(m_type->GetCount()) ? type : wxNOT_FOUND);
    m_order->SetRange(MIN_ORDER, MAX_ORDER);
    EnableOrder(type != 0);
    Refresh();
}

void CSmoothingDialog::TransferFromControls(CCompChannelSettings& d)
{
    d.m_parameters[2] = 2.0 * m_points->GetValue() + 1.0;
    d.m_parameters[0] = m_order->GetValue();
    // Without a selection this would store wxNOT_FOUND (-1), which the next fill shows as no type.
    d.m_parameters[3] = m_type->GetSelection();
    LogDefinitionReadBack(GetClassInfo()->GetClassName(), d);
}

void CSmoothingDialog::EnableOrder(bool enable)
{
    m_order->Enable(enable);
    m_order_label->Enable(enable);
}

void CSmoothingDialog::OnSmoothingTypeSelected(wxCommandEvent& event)
{
    const int type = m_type->GetSelection();
    const bool fit = type != 0;
    // A derivative needs a polynomial of at least its own order.
    const int least = std::max(MIN_ORDER, type - 1);
    // Type 4, the third derivative, gives max(2, 3) = 3, so an order of 2 becomes 3; types 1 to 3
    // give 2. An order that is already high enough is left alone.
    if (fit && m_order->GetValue() < least)
        m_order->SetValue(least);
    EnableOrder(fit);
    Refresh();
    event.Skip();
}

bool CSmoothingDialog::Validate()
{
    const int type = m_type->GetSelection();
    wxString problem;
    wxWindow* focus = m_type;
    if (type == wxNOT_FOUND)
        problem = _("Choose a smoothing type.");
    else if (type > 0)
    {
        // A polynomial of order m needs m + 1 points; the fit of a lower order
        // has no derivative of the order asked for. Either way there is no fit.
        const int order = m_order->GetValue();
        const int derivative = type - 1;
        // Order 6 with 2 points on each side has a window of 5 and is refused; the message then
        // asks for (6 + 1) / 2 = 3 on each side, which gives the 7 points needed.
        if (order >= 2 * m_points->GetValue() + 1)
        {
            problem = wxString::Format(_("A polynomial of order %d needs at least %d points on each side."), order,
                                       (order + 1) / 2);
            focus = m_points;
        }
        else if (order < derivative)
        {
            problem = wxString::Format(_("This derivative needs a polynomial order of at least %d."), derivative);
            focus = m_order;
        }
    }
    if (!problem.empty())
    {
        wxMessageBox(problem, GetTitle(), wxOK | wxICON_INFORMATION, this);
        focus->SetFocus();
        return false;
    }
    return CSetupDialogBase::Validate();
}

int CSmoothingDialog::Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings, int index)
{
    CSmoothingDialog dialog(parent, title);
    // The class name is needed: the static Edit here hides the base class's Edit of the same name.
    return dialog.CSetupDialogBase::Edit(settings, index);
}
