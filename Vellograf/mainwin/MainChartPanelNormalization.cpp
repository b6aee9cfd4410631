// The chart's "Normalization" commands: a stretch step of a vessel segment is
// recorded as the mean force between the cursors and the micrometer reading the
// user types; the normalisation dialog works on the steps so gathered.
#include "mainwin/MainChartPanel.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/NormalizationDialog.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

#include <algorithm>

void CMainChartPanel::OnNormalizationAddPoint(wxCommandEvent&)
{
    CDisplayChannel* channel = SlotChannel(m_current_slot);
    if (!channel || !channel->GetSettings())
        return;
    const CDisplayState& state = DisplayState();
    const int first = std::min(state.m_cursor1, state.m_cursor2);
    const int second = std::max(state.m_cursor1, state.m_cursor2);
    const double force = channel->GetMeanBetween(first, second);
    wxTextEntryDialog dialog(this, wxString::Format(_("Mean Force = %f , Micrometer Reading:"), force),
                             _("Normalization: Add Point"));
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxString text = dialog.GetValue();
    text.Trim(true).Trim(false);
    double reading = 0.0;
    // A typing slip must not become a point at reading 0.
    if (!text.ToDouble(&reading) && !text.ToCDouble(&reading))
    {
        wxLogError(_("The micrometer reading \"%s\" is not a number; no point was added."), text);
        return;
    }
    CChannelUnitsSettings* settings = channel->GetSettings();
    std::vector<float> micrometer = settings->GetNormalizationMicrometer();
    std::vector<float> forces = settings->GetNormalizationForce();
    // Lists of unequal length (an older file) are paired from the start.
    const size_t pairs = std::min(micrometer.size(), forces.size());
    micrometer.resize(pairs);
    forces.resize(pairs);
    micrometer.push_back(static_cast<float>(reading));
    forces.push_back(static_cast<float>(force));
    settings->SetNormalizationMicrometer(micrometer);
    settings->SetNormalizationForce(forces);
}

void CMainChartPanel::OnNormalizationCalculate(wxCommandEvent&)
{
    CDisplayChannel* channel = SlotChannel(m_current_slot);
    if (!channel || !channel->GetSettings())
        return;
    CNormalizationDialog dialog(this);
    {
        wxBusyCursor busy;
        dialog.SetData(channel);
    }
    if (dialog.ShowModal() == wxID_OK)
        dialog.GetSettings(channel);
}
