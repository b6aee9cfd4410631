// What the frame does for the active window beyond switching it: the tool-bar
// step of a view change, the playback of recorded data at real speed and the
// polling of the devices during a recording.
#include "frame/MainFrame.h"

#include "acquisition/AcquisitionModule.h"
#include "acquisition/Device.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"

#include <wx/aui/auibar.h>
#include <wx/log.h>
#include <wx/timer.h>

namespace
{
// Layout-flag bits of the four tool bars; every view change brings them back.
constexpr uint32_t TOOL_BAR_BITS = 0x4000u | 0x8000u | 0x10000u | 0x20000u;
constexpr int PLAYBACK_PERIOD_MS = 50;
constexpr double PLAYBACK_STEP_S = 0.05;
}

void CMainFrame::UpdateToolBarsVisibility()
{
    wxLogDebug("CMainFrame::UpdateToolBarsVisibility entered");
    if (m_macro_toolbar)
    {
        wxAuiPaneInfo& pane = m_aui_manager.GetPane(m_macro_toolbar);
        if (pane.IsOk())
            pane.Show(m_macro_toolbar->GetToolCount() > 0);
    }
    if (m_doc)
    {
        m_doc->GetDocumentKeys().toolbarVisible |= TOOL_BAR_BITS;
        ApplyLayoutFlags();
        StoreLayoutFlags();
        const int choice = m_doc->GetDataModule().GetDisplaySettings().m_analysis_button;
        m_analysis_button_choice = choice >= 0 && choice <= 14 ? choice : 0;
        ShowAnalysisButtonTool();
    }
    wxLogDebug("CMainFrame::UpdateToolBarsVisibility exit");
}

void CMainFrame::PollDevices()
{
    if (!m_doc)
        return;
    for (CDevice* device : m_doc->GetDataModule().GetAcquisitionModule().GetDevices())
    {
        if (device)
            device->PollDevice();
    }
}

void CMainFrame::OnPlaybackData(wxCommandEvent&)
{
    if (m_playback_timer)
    {
        m_playback_timer->Stop();
        delete m_playback_timer;
        m_playback_timer = nullptr;
        return;
    }
    m_playback_timer = new wxTimer(this, ID_PLAYBACK_TIMER);
    m_playback_timer->Start(PLAYBACK_PERIOD_MS, wxTIMER_CONTINUOUS);
}

void CMainFrame::OnPlaybackTimer(wxTimerEvent&)
{
    StepPlayback();
}

void CMainFrame::StepPlayback()
{
    if (!m_doc)
        return;
    const double last_start = m_doc->GetTotalTime() - m_doc->GetDisplayTime();
    double start = m_doc->GetDisplayStartTime() + PLAYBACK_STEP_S;
    if (start > last_start)
    {
        // A recording shorter than the display shows from its beginning.
        start = last_start > 0.0 ? last_start : 0.0;
        if (m_playback_timer)
        {
            m_playback_timer->Stop();
            delete m_playback_timer;
            m_playback_timer = nullptr;
        }
    }
    m_doc->SetDisplayStartTime(start);
    RedrawActiveWindow(false);
}
