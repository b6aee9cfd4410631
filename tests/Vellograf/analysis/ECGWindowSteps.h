#pragma once
// Steps of the ECG analysis window's tests: idle work pumped until the window is
// done with what it was asked, and "Calculate" pressed.
#include "analysis/ecg/ECGCalculationsDialog.h"

#include <wx/app.h>

namespace ecg_window
{
// Pumps idle work until the condition holds (or a generous number of passes).
template <class F>
bool Idle(F done)
{
    for (int i = 0; i < 2000 && !done(); ++i)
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
} // namespace ecg_window
