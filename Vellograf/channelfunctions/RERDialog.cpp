/*
 * Builds the form for a respiratory ratio channel and moves its values between the controls and a
 * channel definition. The titles of the possible source channels are gathered first, then the
 * definition is loaded into the lists and spins, and on the way back the same fields are written
 * to the same parameter slots. The chosen type drives the form: SetRERType, reached both from
 * loading and from the user's pick, renames the gas rows and shows or hides the delta time.
 */
#include "channelfunctions/RERDialog.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "channelfunctions/ExpressionKeypad.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "shared/OkCancelRow.h"
#include "channelfunctions/SourceChannelTitles.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/TruncateToInt.h"
#include "shared/DialogScale.h"

#include <cmath>

#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CRERDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CRERDialog, wxDialog)
    EVT_COMBOBOX(CRERDialog::ID_RER_TYPE, CRERDialog::OnRERTypeSelected)
wxEND_EVENT_TABLE()

namespace
{
// The gas name is translated at run time from a variable, so the message catalogue needs its own
// entries for "VO2", "VCO2", "O2" and "CO2". "O2" gives "O2 Channel".
wxString GasChannelLabel(const char* gas)
{
    return wxGetTranslation(gas) + wxS(" ") + _("Channel");
}
} // namespace

// The default constructor, which the dynamic class macro needs, leaves the control pointers null;
// SetRERType and the transfers need a dialog built by this one.
CRERDialog::CRERDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxSize& size, long style)
{
    CreateSetup(parent, id, caption, size, style);
}

wxString CRERDialog::DefaultTitle()
{
    return _("RER") + wxS(" ") + _("Calculation Dialog");
}

void CRERDialog::CreateControls()
{
    // The grid has two columns filled in order of adding, so each row must add exactly one label
    // and then one control, or the later rows shift.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    SetSizer(grid);
    const int labelFlags = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL;
    const int controlFlags = wxALIGN_CENTER_VERTICAL | wxALL;
    auto list = [&](int id, const wxArrayString& items) {
        auto* box = new wxComboBox(this, id, items.empty() ? wxString() : items[0], wxDefaultPosition,
                                   wxDefaultSize, items, wxCB_READONLY);
        grid->Add(box, 0, controlFlags, 5);
        return box;
    };
    // The low bound is also the starting value: the delta time starts at 1 and cannot go below it,
    // while the other two start at 0.
    auto spin = [&](int id, double low) {
        auto* field = new CSpinDouble(this, id, low, low, 1000.0, 0.001);
        field->SetTextWidth(ScaledPixels(80));
        grid->Add(field, 0, controlFlags, 5);
        return field;
    };

    grid->Add(new wxStaticText(this, wxID_STATIC, _("RER Type")), 0, labelFlags, 5);
    wxArrayString types;
    types.Add(_("From VO2 & VCO2 Data"));
    types.Add(_("Closed Small Animal Chamber"));
    types.Add(_("Open Small Animal Chamber"));
    m_type = list(ID_RER_TYPE, types);
    m_type->SetSelection(TYPE_FROM_VO2_VCO2);

    wxArrayString placeholder;
    placeholder.Add(wxS("Ch1"));
    m_first_label = new wxStaticText(this, ID_FIRST_LABEL, GasChannelLabel("VO2"));
    grid->Add(m_first_label, 0, labelFlags, 5);
    m_first = list(ID_FIRST_CHANNEL, placeholder);
    m_second_label = new wxStaticText(this, ID_SECOND_LABEL, GasChannelLabel("VCO2"));
    grid->Add(m_second_label, 0, labelFlags, 5);
    m_second = list(ID_SECOND_CHANNEL, placeholder);

    grid->Add(new wxStaticText(this, wxID_STATIC, _("Time(s) to average")), 0, labelFlags, 5);
    m_average = spin(ID_AVERAGE, 0.0);
    m_flow_rate_label = new wxStaticText(this, ID_FLOW_RATE_LABEL, _("Flow Rate (ml/min)"));
    grid->Add(m_flow_rate_label, 0, labelFlags, 5);
    m_flow_rate = spin(ID_FLOW_RATE, 0.0);
    m_delta_time_label = new wxStaticText(this, ID_DELTA_TIME_LABEL, _("Delta Time(min)"));
    grid->Add(m_delta_time_label, 0, labelFlags, 5);
    m_delta_time = spin(ID_DELTA_TIME, 1.0);

    AddGridCancelOkRow(this, grid);
}

// The titles are gathered before the base takes over, because TransferToControls fills both lists
// from m_titles.
void CRERDialog::SetSettings(CAcquisitionSettings& settings, int index)
{
    m_titles = SourceChannelTitles(settings, index);
    CSetupDialogBase::SetSettings(settings, index);
}

void CRERDialog::TransferToControls(const CCompChannelSettings& d)
{
    // The edited channel and the computed channels after it are never offered.
    m_first_channels.Fill(*m_first, m_titles, d.m_sourceChannels[0], CChannelListFiller::Policy::NoLine);
    // Each list has its own filler, and TransferFromControls must ask the same one for the
    // selected channel.
    m_second_channels.Fill(*m_second, m_titles, d.m_sourceChannels[1], CChannelListFiller::Policy::NoLine);
    m_average->SetValue(d.GetParameter(1));
    m_flow_rate->SetValue(d.GetParameter(2));
    m_delta_time->SetValue(d.GetParameter(4));
    // The type is stored as a double and loses its fraction: 2.7 selects type 2. NaN and infinity
    // fail the finite test and select nothing.
    const double type = d.GetParameter(3);
    // A type beyond the int range is no type, as 8 (a new channel) is.
    SetRERType(std::isfinite(type) && std::fabs(type) < 1e9 ? TruncateToInt32(type) : -1);
    // Needed even after SetRERType, which lays the window out only for a known type.
    Layout();
}

void CRERDialog::SetRERType(int type)
{
    const bool known = type >= TYPE_FROM_VO2_VCO2 && type <= TYPE_OPEN_CHAMBER;
    if (known)
    {
        const bool fromRates = type == TYPE_FROM_VO2_VCO2;
        m_first_label->SetLabel(GasChannelLabel(fromRates ? "VO2" : "O2"));
        m_second_label->SetLabel(GasChannelLabel(fromRates ? "VCO2" : "CO2"));
        // No type reads the flow rate; only the closed chamber reads the delta time.
        m_flow_rate_label->Hide();
        m_flow_rate->Hide();
        m_delta_time_label->Show(type == TYPE_CLOSED_CHAMBER);
        m_delta_time->Show(type == TYPE_CLOSED_CHAMBER);
        Layout();
    }
    // Selecting from code sends no combo box event, so this does not come back through
    // OnRERTypeSelected.
    m_type->SetSelection(known ? type : wxNOT_FOUND);
    // GTK's list keeps showing the last item's text without a selection.
    if (!known)
        m_type->ChangeValue(wxEmptyString);
}

void CRERDialog::OnRERTypeSelected(wxCommandEvent&)
{
    SetRERType(m_type->GetSelection());
}

void CRERDialog::GetSettings(CAcquisitionSettings& settings)
{
    CExpressionKeypad::LogReadBackStart(wxS("CRERDialog"), m_index);
    CSetupDialogBase::GetSettings(settings);
}

void CRERDialog::TransferFromControls(CCompChannelSettings& d)
{
    // A list without a selection keeps the stored channel.
    d.m_sourceChannels[0] = m_first_channels.Selected(*m_first, d.m_sourceChannels[0]);
    d.m_sourceChannels[1] = m_second_channels.Selected(*m_second, d.m_sourceChannels[1]);
    d.SetParameter(1, m_average->GetValue());
    // The flow rate and delta time are written even while hidden, so what was loaded into them
    // goes back into the definition.
    d.SetParameter(2, m_flow_rate->GetValue());
    // Without a selection this stores -1, which SetRERType again takes as no type when the dialog
    // is next opened.
    d.SetParameter(3, static_cast<double>(m_type->GetSelection()));
    d.SetParameter(4, m_delta_time->GetValue());
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(
            wxString::Format(wxS("\t: ch1 = %d ch2 = %d \n"), d.m_sourceChannels[0], d.m_sourceChannels[1]));
}

int CRERDialog::Edit(CFnSetupCall& call)
{
    CRERDialog dialog(call.parent);
    // The static Edit of this class hides the base's method of the same name, so the call has to
    // be qualified.
    return dialog.CSetupDialogBase::Edit(call.settings, call.index);
}
