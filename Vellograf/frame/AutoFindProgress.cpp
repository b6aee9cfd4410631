#include "frame/AutoFindProgress.h"

#include <wx/intl.h>
#include <wx/window.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int PROGRESS_RANGE = 1000;
// The dialog is updated (and the toolkit takes the Cancel button) at most this
// often: a region every few microseconds must not wait for the screen.
constexpr long UPDATE_MS = 100;
} // namespace

CAutoFindProgress::CAutoFindProgress(wxWindow* parent) : m_parent(parent) {}

CAutoFindProgress::~CAutoFindProgress() = default;

wxString CAutoFindProgress::Message(int cycle)
{
    return wxString::Format(_("AutoFind Cycle #%d"), cycle);
}

void CAutoFindProgress::Start()
{
    m_dialog.reset();
    m_cancelled = false;
    m_last_update = 0;
    m_last_status = -1;
    m_clock.Start();
}

bool CAutoFindProgress::IsStatusDue()
{
    const long now = m_clock.Time();
    if (m_last_status >= 0 && now - m_last_status < STATUS_MS)
        return false;
    m_last_status = now;
    return true;
}

bool CAutoFindProgress::Update(int cycle, double position, double total)
{
    if (m_cancelled)
        return false;
    const long now = m_clock.Time();
    if (!m_dialog)
    {
        if (now < m_show_delay)
            return true;
        m_dialog = std::make_unique<wxProgressDialog>(_("AutoFind"), Message(cycle), PROGRESS_RANGE, m_parent,
                                                      wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME |
                                                          wxPD_REMAINING_TIME);
    }
    else if (now - m_last_update < UPDATE_MS)
        return true;
    m_last_update = now;
    // A full bar would hide the dialog before the run is over.
    const double fraction = total > 0.0 && std::isfinite(position) ? position / total : 0.0;
    const int value = std::clamp(static_cast<int>(fraction * PROGRESS_RANGE), 0, PROGRESS_RANGE - 1);
    bool go = m_dialog->Update(value, Message(cycle));
    if (m_on_update)
        m_on_update(*m_dialog);
    go = go && !m_dialog->WasCancelled();
    m_cancelled = !go;
    return go;
}

void CAutoFindProgress::End()
{
    m_dialog.reset();
}
