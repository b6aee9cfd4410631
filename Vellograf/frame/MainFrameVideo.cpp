// The video playback pane: shown (and synchronised with the display) by
// View > Video Playback, the video offset set from the cursors by View > Set
// Video Offset from Cursors, and the video reset when another file is opened.
#include "frame/MainFrame.h"

#include "datamodule/DataModule.h"
#include "displays/VideoPlaybackPanel.h"
#include "document/VgfDocument.h"

#include <wx/aui/aui.h>
#include <wx/intl.h>

void CMainFrame::BindVideoCommands()
{
    Bind(wxEVT_MENU, &CMainFrame::OnShowVideo, this, ID_SHOW_VIDEO);
    Bind(wxEVT_MENU, &CMainFrame::OnVideoOffsetFromCursors, this, ID_VIDEO_OFFSET_FROM_CURSORS);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateVideoOffset, this, ID_VIDEO_OFFSET_FROM_CURSORS);
}

bool CMainFrame::IsVideoShown()
{
    if (!m_video_panel)
        return false;
    const wxAuiPaneInfo& pane = m_aui_manager.GetPane(m_video_panel);
    return pane.IsOk() && pane.IsShown();
}

void CMainFrame::OnShowVideo(wxCommandEvent&)
{
    if (!m_doc)
        return;
    // Made when first asked for: the media player starts its back-end.
    if (!m_video_panel)
    {
        m_video_panel = new CVideoPlaybackPanel(m_doc, this, ID_VIDEO_PANEL);
        m_aui_manager.AddPane(m_video_panel, wxAuiPaneInfo()
                                                 .Name(wxT("VideoPlayback"))
                                                 .Caption(_("Video Playback"))
                                                 .Right()
                                                 .BestSize(wxSize(360, 330))
                                                 .MinSize(wxSize(200, 180))
                                                 .Hide());
    }
    m_aui_manager.GetPane(m_video_panel).Show();
    m_aui_manager.Update();
    // A video that reached a block folder since the last block-list update counts.
    if (!m_doc->GetDataModule().IsAcquiring())
        m_doc->GetDataModule().UpdateVideoReferences();
    m_video_panel->SyncToDisplay(true);
    if (m_video_panel->GetVideoPath().empty())
        SetStatusText(_("No video was recorded with the block at the display centre."));
    RedrawActiveWindow(false);
}

void CMainFrame::OnVideoOffsetFromCursors(wxCommandEvent&)
{
    if (m_video_panel && IsVideoShown())
        m_video_panel->SetOffsetFromCursors();
}

void CMainFrame::OnUpdateVideoOffset(wxUpdateUIEvent& event)
{
    event.Enable(IsVideoShown());
}

void CMainFrame::OnVideoPaneClosed()
{
    // A hidden video does not go on moving the display.
    if (m_video_panel->IsPlaying())
        m_video_panel->TogglePlay();
    if (m_pro_main_window)
        CallAfter([this] { RedrawActiveWindow(false); });
}

void CMainFrame::ResetVideoForNewFile()
{
    if (!m_video_panel)
        return;
    if (m_video_panel->IsPlaying())
        m_video_panel->TogglePlay();
    m_video_panel->ResetVideo();
    if (IsVideoShown())
        m_video_panel->RequestSync();
}

void CMainFrame::FollowDisplayWithVideo()
{
    if (IsVideoShown())
        m_video_panel->RequestSync();
}
