// The docked XY pane: made at its first use, shown and hidden by "XY View",
// redrawn with the active window while shown.
#include "shared/FrameIds.h"
#include "frame/MainFrame.h"

#include "document/VgfDocument.h"
#include "shared/MainWinChView.h"
#include "xy/OnlineXYpanel.h"

#include <wx/aui/framemanager.h>

void CMainFrame::CreateXYPane()
{
    m_xy_pending = false;
    m_xy_panel = new COnlineXYpanel(this, ID_XY_PANEL, m_doc, wxDefaultPosition, wxDefaultSize, 0);
    m_aui_manager.AddPane(m_xy_panel, wxAuiPaneInfo()
                                          .Name(wxT("XY"))
                                          .Caption(wxT("XY"))
                                          .Right()
                                          .PaneBorder(false)
                                          .MaximizeButton(true)
                                          .MinimizeButton(true)
                                          .MinSize(m_xy_panel->GetMinSize())
                                          .BestSize(m_xy_panel->GetMinSize())
                                          .Hide());
    m_aui_manager.Update();
}

COnlineXYpanel* CMainFrame::GetXYPanel()
{
    if (m_xy_pending)
        CreateXYPane();
    return m_xy_panel;
}

bool CMainFrame::IsXYPaneShown() const
{
    return IsPaneShown(m_xy_panel);
}

void CMainFrame::ShowXYPane(bool show)
{
    if (show)
        GetXYPanel();
    if (!m_xy_panel)
        return;
    wxAuiPaneInfo& pane = m_aui_manager.GetPane(m_xy_panel);
    if (!pane.IsOk())
        return;
    pane.Show(show);
    if (m_doc && !m_doc->GetViews().empty())
    {
        CMainWinChView& view = m_doc->GetCurrentView();
        if (show)
            view.m_shown_panels |= CMainWinChView::PANEL_XY;
        else
            view.m_shown_panels &= ~CMainWinChView::PANEL_XY;
    }
    // Shown again, the pane first rebuilds its lists from the current channels.
    if (show)
        m_xy_panel->UpdateChannelChoices();
    m_aui_manager.Update();
    StoreLayoutFlags();
}

void CMainFrame::ApplyViewToXYPane()
{
    if (!m_xy_panel && !m_xy_pending)
        return;
    // A pane already shown (a view's perspective, a file's layout) takes the
    // document's channels into its lists as a pane shown here does: they may be new.
    if (IsXYPaneShown())
        m_xy_panel->UpdateChannelChoices();
    else if (m_xy_panel)
        m_xy_panel->OnViewChanged();
    if (!m_doc || m_doc->GetViews().empty())
        return;
    const bool wanted = (m_doc->GetCurrentView().m_shown_panels & CMainWinChView::PANEL_XY) != 0;
    if (wanted != IsXYPaneShown())
        ShowXYPane(wanted);
}

void CMainFrame::OnOnlineXYPanel(wxCommandEvent&)
{
    ShowXYPane(!IsXYPaneShown());
}

void CMainFrame::UpdateXYPane()
{
    if (IsXYPaneShown())
        m_xy_panel->UpdateGraph();
}
