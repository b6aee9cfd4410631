// The View menu's and main tool bar's display-width, scaling and cursor
// commands: each goes to the document or to the window shown, then redraws.
#include "frame/MainFrame.h"
#include "analysiswindow/AnalysisWindow.h"
#include "scope/ScopeWindow.h"

#include "document/VgfDocument.h"
#include "mainwin/ProMainWindow.h"
#include "spectrum/FFTWindow.h"

#include <atomic>

namespace
{
// Online auto-offset, one switch for the whole program.
std::atomic<bool> g_online_auto_offset{false};
}   // namespace

bool CMainFrame::IsOnlineAutoOffsetOn()
{
    return g_online_auto_offset.load(std::memory_order_acquire);
}

void CMainFrame::RedrawAfterDisplayCommand()
{
    RedrawActiveWindow(false);
    // The recording window draws a new width at once, as it does a scroll step:
    // left to the idle time, a frame that the toolkit ran first for another change
    // went without the charts, which then waited a whole frame.
    if (m_current_window == ACTIVE_MAIN && m_pro_main_window)
        m_pro_main_window->Redraw(true);
}

void CMainFrame::OnHalfDisplayTime(wxCommandEvent&)
{
    if (m_doc)
        m_doc->OnDisplayHalf();
    RedrawAfterDisplayCommand();
}

void CMainFrame::OnDoubleDisplayTime(wxCommandEvent&)
{
    if (m_doc)
    {
        if (m_current_window == ACTIVE_SCOPE)
            m_doc->OnScopeDisplayDouble();
        else
            m_doc->OnDisplayDouble();
    }
    RedrawAfterDisplayCommand();
}

void CMainFrame::OnZoomBetweenCursors(wxCommandEvent&)
{
    if (m_doc)
        m_doc->OnDisplayZoom();
    RedrawAfterDisplayCommand();
}

void CMainFrame::OnUndoZoom(wxCommandEvent&)
{
    if (m_doc)
        m_doc->OnDisplayUndo();
    RedrawAfterDisplayCommand();
}

void CMainFrame::OnAutoScaleAll(wxCommandEvent&)
{
    if (!m_doc)
        return;
    m_doc->AutoScaleAllChannels();
    if (m_current_window == ACTIVE_MAIN && m_pro_main_window)
        m_pro_main_window->UpdateChannelTitles();
    else if (m_current_window == ACTIVE_FFT && m_fft_window)
        m_fft_window->UpdateChannelTitles();
    else if (m_current_window == ACTIVE_SCOPE && m_scope_window)
        m_scope_window->UpdateChannelTitles();
    else if (m_current_window == ACTIVE_ANALYSIS && m_analysis_window)
        m_analysis_window->UpdateChannelTitles();
}

void CMainFrame::OnOnlineAutoOffset(wxCommandEvent&)
{
    g_online_auto_offset.store(!IsOnlineAutoOffsetOn(), std::memory_order_release);
}

void CMainFrame::OnUpdateOnlineAutoOffset(wxUpdateUIEvent& event)
{
    event.Check(IsOnlineAutoOffsetOn());
}

void CMainFrame::OnSingleCursor(wxCommandEvent&)
{
    if (m_current_window != ACTIVE_MAIN || !m_pro_main_window)
        return;
    m_pro_main_window->SetCursorMode(1);
    RedrawActiveWindow(false);
}

void CMainFrame::OnDualCursors(wxCommandEvent&)
{
    if (m_current_window == ACTIVE_MAIN && m_pro_main_window)
        m_pro_main_window->SetCursorMode(2);
    RedrawActiveWindow(false);
}
