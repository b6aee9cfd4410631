/*
 * Edits a baseline definition: a main channel, an optional reference channel and a length in whole
 * seconds. SetSettings collects the channel titles, TransferToControls fills the two lists and the
 * spin control from the definition, and TransferFromControls writes the choices back. Each list
 * has its own filler, which links its lines to channel numbers and must be the same one for
 * filling and reading.
 */
#include "channelfunctions/BaselineSetupDialog.h"

#include "analysis/CompChannelSettings.h"
#include "shared/OkCancelRow.h"
#include "channelfunctions/SourceChannelTitles.h"
#include "foundation/TruncateToInt.h"

#include <algorithm>

#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CBaselineSetupDialog, wxDialog);

namespace
{
// Limits both the spin control and the stored value shown in it, so the two agree.
constexpr int MOST_SECONDS = 100000;
}

CBaselineSetupDialog::CBaselineSetupDialog(wxWindow* parent, const wxString& title)
{
    CreateSetup(parent, wxID_ANY, title.empty() ? _("Baseline") + wxS(" ") + _("Setup Dialog") : title,
                wxSize(400, 300), STYLE_TABBING);
}

void CBaselineSetupDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* grid = new wxFlexGridSizer(3, 2, 0, 0);
    top->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    // The grid fills row by row in two columns, so each call has to be followed directly by adding
    // the control it describes.
    auto label = [&](const wxString& text) {
        grid->Add(new wxStaticText(this, wxID_STATIC, text), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    };
    label(_("Main Channel:"));
    // The drop-down style without the read-only flag lets the user type into the list, which can
    // leave it with no line selected.
    m_main = new wxComboBox(this, ID_MAIN, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                            wxCB_DROPDOWN);
    grid->Add(m_main, 0, wxALIGN_CENTER | wxALL, 5);
    label(_("Reference Channel"));
    m_reference = new wxComboBox(this, ID_REFERENCE, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                 wxCB_DROPDOWN);
    grid->Add(m_reference, 0, wxALIGN_CENTER | wxALL, 5);
    label(_("Baseline (s)"));
    m_seconds = new wxSpinCtrl(this, ID_SECONDS, wxS("60"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0,
                               MOST_SECONDS, 60);
    grid->Add(m_seconds, 0, wxALIGN_CENTER | wxALL, 5);

    AddOkCancelRow(this, top, wxEXPAND);
}

void CBaselineSetupDialog::SetSettings(CAcquisitionSettings& settings, int index)
{
    // Collected before the base class takes over, because TransferToControls builds both lists
    // from m_titles.
    m_titles = SourceChannelTitles(settings, index);
    CSetupDialogBase::SetSettings(settings, index);
}

void CBaselineSetupDialog::TransferToControls(const CCompChannelSettings& d)
{
    // A copy, so that the "None" entry added below reaches neither the main list nor m_titles.
    std::map<int, wxString> titles = m_titles;
    // A stored main channel that is not listed leaves the list without a selection instead of
    // silently showing another channel.
    m_main_channels.Fill(*m_main, titles, d.m_sourceChannels[0], CChannelListFiller::Policy::NoLine);
    // "None" leads the reference list and stands for -1; a reference that is not
    // listed shows as "None".
    titles[-1] = _("None");
    // The map is ordered by key, so -1 comes ahead of the channel numbers, and the first-line
    // policy therefore falls back to "None".
    m_reference_channels.Fill(*m_reference, titles, d.m_sourceChannels[1], CChannelListFiller::Policy::FirstLine);
    // Fractions are dropped and the result is held to the control's range: 90.7 shows as 90, -5 as
    // 0.
    m_seconds->SetValue(std::clamp(TruncateToInt32(d.m_parameters[0]), 0, MOST_SECONDS));
}

void CBaselineSetupDialog::TransferFromControls(CCompChannelSettings& d)
{
    // A list left without a selection (nothing matched, or the user typed into
    // it) keeps the stored channel rather than naming channel 0.
    d.m_sourceChannels[0] = m_main_channels.Selected(*m_main, d.m_sourceChannels[0]);
    // Choosing "None" stores -1, the key it was given when the list was filled.
    d.m_sourceChannels[1] = m_reference_channels.Selected(*m_reference, d.m_sourceChannels[1]);
    d.m_parameters[0] = m_seconds->GetValue();
}

int CBaselineSetupDialog::Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings, int index)
{
    CBaselineSetupDialog dialog(parent, title);
    // Qualified with the base class, since the static Edit declared here hides the inherited one.
    return dialog.CSetupDialogBase::Edit(settings, index);
}
