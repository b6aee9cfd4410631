#include "frame/SweepDelayProgress.h"

#include <wx/intl.h>
#include <wx/thread.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>

namespace
{
// Between updates the waiting thread sleeps this long: short enough for a
// smooth bar and a prompt Cancel, long enough not to spin.
constexpr unsigned long UPDATE_MS = 20;
}   // namespace

CSweepDelayProgress::CSweepDelayProgress(wxWindow* parent) : m_parent(parent) {}

CSweepDelayProgress::~CSweepDelayProgress() = default;

wxString CSweepDelayProgress::Message(long remainingMs)
{
    const long seconds = (std::max(0L, remainingMs) + 999) / 1000;
    return wxString::Format(_("Waiting to start next sweep: %ld s"), seconds);
}

bool CSweepDelayProgress::Wait(long elapsedMs, long endMs)
{
    // Only the GUI thread may show a window; elsewhere the wait just sleeps.
    if (!wxIsMainThread())
    {
        wxMilliSleep(UPDATE_MS);
        return true;
    }
    if (!m_dialog)
    {
        m_first_elapsed = elapsedMs;
        // The bar runs over what is left of the delay, so that the toolkit's
        // remaining-time estimate is right from the start.
        const int range = static_cast<int>(std::max(1L, endMs - elapsedMs));
        m_dialog = std::make_unique<wxProgressDialog>(_("Delay Between Sweeps"), Message(endMs - elapsedMs), range,
                                                      m_parent, wxPD_APP_MODAL | wxPD_CAN_ABORT);
    }
    // A full bar would hide the dialog before the wait is over.
    const int value = static_cast<int>(std::clamp(elapsedMs - m_first_elapsed, 0L,
                                                  static_cast<long>(m_dialog->GetRange()) - 1));
    // Update lets the toolkit repaint the windows and take the Cancel button.
    bool go = m_dialog->Update(value, Message(endMs - elapsedMs));
    if (m_on_update)
        m_on_update(*m_dialog);
    go = go && !m_dialog->WasCancelled();
    if (go)
        wxMilliSleep(UPDATE_MS);
    return go;
}

void CSweepDelayProgress::End()
{
    m_dialog.reset();
}
