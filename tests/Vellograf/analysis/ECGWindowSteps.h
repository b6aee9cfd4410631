#pragma once
// Steps of the ECG analysis window's tests: idle work pumped until the window is
// done with what it was asked, a preset loaded, a channel chosen, "Calculate" pressed,
// and the HRV page computed.
#include "analysis/ecg/ECGCalculationsDialog.h"
#include "Vellograf/frame/DialogAnswers.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <chrono>
#include <optional>

namespace ecg_window
{
// Pumps idle work until the condition holds, or a generous minute has passed: on a
// loaded machine the window's work takes as many passes as it takes.
template <class F>
bool Idle(F done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < end)
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
    return done();
}

// "Calculate", then the idle work until the graphs and the sheet are drawn.
inline void Calculate(CECGcalculationsdialog* dialog)
{
    wxCommandEvent event(wxEVT_BUTTON, CECGcalculationsdialog::ID_CALCULATE);
    event.SetEventObject(dialog);
    dialog->GetEventHandler()->ProcessEvent(event);
    Idle([&] { return !dialog->m_graph_update_requested && !dialog->m_table_update_requested; });
}

// "Load Presets..." and the preset's item of the list (1: "Human").
inline void LoadPreset(CECGcalculationsdialog* dialog, int item)
{
    CDialogAnswers answers;
    answers.answers.push_back(CDialogAnswers::Choose(item));
    wxCommandEvent click(wxEVT_BUTTON, 10110);
    click.SetEventObject(dialog);
    dialog->GetEventHandler()->ProcessEvent(click);
}

// The channel chosen by its title in the list, as the user chooses it; false when the
// list has no such channel.
inline bool ChooseChannel(CECGcalculationsdialog* dialog, const wxString& title)
{
    const int item = dialog->m_channel_combo->FindString(title, true);
    if (item == wxNOT_FOUND)
        return false;
    dialog->m_channel_combo->SetSelection(item);
    wxCommandEvent event(wxEVT_CHOICE, CECGcalculationsdialog::ID_CHANNEL_COMBO);
    event.SetEventObject(dialog->m_channel_combo);
    dialog->m_channel_combo->GetEventHandler()->ProcessEvent(event);
    return true;
}

// "Current Block", then "Calculate".
inline void CalculateBlock(CECGcalculationsdialog* dialog)
{
    dialog->m_data_range_combo->SetSelection(1);
    dialog->RequestBeatDetection();
    Calculate(dialog);
}

// The HRV page computed, and the mean rate its report reads ("HR Mean:"), with
// the report itself for a failure's message.
inline std::optional<double> HrvMeanRate(CECGcalculationsdialog* dialog, wxString& report)
{
    wxCommandEvent none;
    dialog->OnCalculateHRV(none);
    report = dialog->m_hrv_report_text->GetValue();
    const int at = report.Find("HR Mean:");
    double mean = 0.0;
    if (at == wxNOT_FOUND || !report.Mid(static_cast<size_t>(at) + 8).Trim(false).BeforeFirst(' ').ToCDouble(&mean))
        return std::nullopt;
    return mean;
}
} // namespace ecg_window
