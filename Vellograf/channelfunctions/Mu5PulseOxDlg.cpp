/*
 * Lets the user pick one output from a fixed list and keeps the choice as that entry's index in
 * the channel's first parameter. The static Edit builds the dialog and leaves the session to the
 * base class; the two Transfer methods convert between the stored number and the list selection,
 * so the order of PULSE_OX_TYPES is part of the stored data.
 */
#include "channelfunctions/Mu5PulseOxDlg.h"

#include "analysis/CompChannelSettings.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "shared/OkCancelRow.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/TruncateToInt.h"
#include "shared/DialogScale.h"

#include <cmath>

#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CMu5PulseOxDlg, wxDialog);

namespace
{
// The oximeter's outputs, by stored index; shown as they stand.
const wxString PULSE_OX_TYPES[CMu5PulseOxDlg::TYPE_COUNT] = {"Red",    "IR",    "Red_DC", "IR_DC",
                                                    "Red_AC", "IR_AC", "Ratio",  "SpO2"};
} // namespace

CMu5PulseOxDlg::CMu5PulseOxDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style)
{
    CreateDialogWindow(*this, parent, id, caption, pos, ScaledDialogSize(size), style, [this] { CreateControls(); });
}

void CMu5PulseOxDlg::CreateControls()
{
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    SetSizer(grid);
    grid->Add(new wxStaticText(this, wxID_STATIC, wxS("Type")), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL,
              5);
    m_type = new wxComboBox(this, ID_TYPE, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                            wxCB_DROPDOWN);
    grid->Add(m_type, 0, wxALIGN_CENTER | wxALL, 5);
    AddGridCancelOkRow(this, grid);
}

void CMu5PulseOxDlg::TransferToControls(const CCompChannelSettings& d)
{
    m_type->Clear();
    for (const wxString& type : PULSE_OX_TYPES)
        m_type->Append(type);
    const double stored = d.m_parameters[0];
    const int32_t index = TruncateToInt32(stored);
    // Only a finite number from 0 to 7 selects an entry: 6.0 shows "Ratio", while 8 or NaN leaves
    // the list without a selection.
    m_type->SetSelection(std::isfinite(stored) && index >= 0 && index < TYPE_COUNT ? index : wxNOT_FOUND);
}

void CMu5PulseOxDlg::GetSettings(CAcquisitionSettings& settings)
{
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(wxString::Format(wxS("CMu5PulseOxDlg::GetSettings: m_cur_ch_index = %d \n"), m_index));
    CSetupDialogBase::GetSettings(settings);
}

void CMu5PulseOxDlg::TransferFromControls(CCompChannelSettings& d)
{
    int selected = m_type->GetSelection();
    // The list takes typed text: a type typed in full counts as chosen.
    if (selected == wxNOT_FOUND)
        selected = m_type->FindString(m_type->GetValue().Strip(wxString::both));
    d.m_parameters[0] = selected;
}

int CMu5PulseOxDlg::Edit(CFnSetupCall& call)
{
    CMu5PulseOxDlg dialog(call.parent, ID_DIALOG, call.title);
    // The qualified name is needed because the static Edit of this class hides the base method.
    return dialog.CSetupDialogBase::Edit(call.settings, call.index);
}
