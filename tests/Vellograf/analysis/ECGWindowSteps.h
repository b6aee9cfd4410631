#pragma once
// Steps of the ECG analysis window's tests: idle work pumped until the window is
// done with what it was asked, "Calculate" pressed, and the HRV page computed.
#include "analysis/ecg/ECGCalculationsDialog.h"

#include <wx/app.h>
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
