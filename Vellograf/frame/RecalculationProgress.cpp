#include "frame/RecalculationProgress.h"

#include <wx/intl.h>
#include <wx/thread.h>
#include <wx/window.h>

#include <algorithm>

namespace
{
constexpr int PROGRESS_RANGE = 1000;
}

CRecalculationProgress::CRecalculationProgress(wxWindow* parent) : m_parent(parent)
{
}

CRecalculationProgress::~CRecalculationProgress() = default;

wxString CRecalculationProgress::Message(int block, int done, int total)
{
    if (done <= 0)
        return wxString::Format(_("Calculating data for Block %d"), block);
    return wxString::Format(_("Calculated data for Block %d: Computed Channel %d of %d"), block, done, total);
}

void CRecalculationProgress::Open(const wxString& message)
{
    // Application-modal: nothing else can start a display fill while this one runs.
    m_dialog = std::make_unique<wxProgressDialog>(_("Calculating Computed Channels"), message, PROGRESS_RANGE,
                                                  m_parent,
                                                  wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE |
                                                      wxPD_ELAPSED_TIME);
}

bool CRecalculationProgress::Watch(int block, int done, int total)
{
    // Only the GUI thread may show a window; elsewhere nobody can cancel.
    if (!wxIsMainThread())
        return true;
    if (done < 0)
    {
        m_dialog.reset();
        return true;
    }
    if (done == 0)
    {
        m_clock.Start();
        m_cancelled = false;
        if (m_show_delay <= 0 && !m_dialog)
            Open(Message(block, done, total));
        return true;
    }
    if (m_cancelled)
        return false;
    if (!m_dialog && m_clock.Time() >= m_show_delay)
        Open(Message(block, done, total));
    if (!m_dialog)
        return true;
    // The last step stays short of the range: a full bar hides the dialog, and the
    // block's walk closes it itself.
    const int value = total > 0 ? std::clamp(static_cast<int>(static_cast<long long>(done) * PROGRESS_RANGE / total),
                                             0, PROGRESS_RANGE - 1)
                                : 0;
    const bool go = m_dialog->Update(value, Message(block, done, total));
    if (!go || m_dialog->WasCancelled())
        m_cancelled = true;
    return !m_cancelled;
}
