#pragma once
// Plays the video recorded with a block beside the data and keeps the two in
// step: paused, the frame shown is the one of the moment at the centre of the
// main display (where the charts draw the media cursor); playing, the display
// scrolls so that the playing moment stays at its centre. The panel also exports
// the video file and corrects the video's time offset from the two cursors.
#include <wx/bmpbuttn.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <cstdint>
#include <memory>

class CVgfDocument;
class CVideoCaptureData;
class CVideoPlaybackPanel;
class wxMediaCtrl;
class wxMediaEvent;

// The follow timer of a playing video.
class wxMediaPlayerTimer : public wxTimer
{
public:
    explicit wxMediaPlayerTimer(CVideoPlaybackPanel* panel) : m_panel(panel) {}
    void Notify() override;

private:
    CVideoPlaybackPanel* m_panel;
};

class CVideoPlaybackPanel : public wxPanel
{
    wxDECLARE_DYNAMIC_CLASS(CVideoPlaybackPanel);

public:
    static constexpr int ID_MEDIA_CTRL = 10001;
    static constexpr int ID_REWIND = 10002;
    static constexpr int ID_PLAY = 10003;
    static constexpr int ID_EXPORT = 10005;
    static constexpr int FOLLOW_PERIOD_MS = 100;
    static constexpr int MAX_SEEK_RETRIES = 50;

    // Created by name: Create does the rest; such a panel has no document and
    // shows nothing.
    CVideoPlaybackPanel();
    CVideoPlaybackPanel(CVgfDocument* document, wxWindow* parent, wxWindowID id = wxID_ANY,
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                        long style = wxTAB_TRAVERSAL);
    ~CVideoPlaybackPanel() override;
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    // Loads the video of the block under the display centre, or seeks the loaded
    // one to the centre's moment. Without force, nothing happens while the display
    // span and start are those of the last synchronisation.
    void SyncToDisplay(bool force);
    // The next synchronisation loads the video again (another file is open).
    void ResetVideo();
    // The current block's video offset becomes the distance between the cursor on
    // the media cursor and the other one; without such a cursor the user is told how.
    void SetOffsetFromCursors();
    // Playing stops with the video's last moment at the display centre.
    void StopAtVideoEnd();
    void TogglePlay();
    // A synchronisation at the next idle time (the display may have moved).
    void RequestSync() { m_sync_pending = true; }
    // One step of the follow timer: the display follows the playing video.
    void FollowMedia();

    wxMediaCtrl* GetMediaCtrl() const { return m_media_ctrl; }
    const wxString& GetVideoPath() const { return m_video_path; }
    bool IsVideoLoaded() const { return m_loaded; }
    bool IsPlaying() const { return m_playing; }
    // Milliseconds; 0 until the loaded video's length is known.
    int64_t GetVideoLength() { return VideoLength(); }
    double GetVideoOffset() const { return m_video_offset; }

private:
    void Init();
    void CreateControls();
    bool CreateMediaCtrl();
    void ShowPlayPicture(bool playing);
    void RedrawMainDisplay();
    void SetDisplayStart(double start);
    double DisplaySpan() const;
    int64_t VideoLength();
    int64_t LastSeekable();

    void OnIdle(wxIdleEvent& event);
    void OnMediaLoaded(wxMediaEvent& event);
    void OnMediaFinished(wxMediaEvent& event);
    void OnRewindClick(wxCommandEvent& event);
    void OnPlayPauseClick(wxCommandEvent& event);
    void OnExportClick(wxCommandEvent& event);

    wxMediaCtrl* m_media_ctrl = nullptr;
    wxBitmapButton* m_rewind_button = nullptr;
    wxBitmapButton* m_play_button = nullptr;
    wxBitmapButton* m_export_button = nullptr;
    CVgfDocument* m_doc = nullptr;
    double m_video_offset = 0.0;
    double m_last_display_span = -1.0;
    double m_last_display_start = -1.0;
    bool m_sync_pending = false;
    wxString m_video_path;
    bool m_loaded = false;
    int64_t m_length_ms = 0;
    std::unique_ptr<wxMediaPlayerTimer> m_timer;
    bool m_playing = false;
    CVideoCaptureData* m_video_data = nullptr;
    wxWindow* m_owner = nullptr;
    wxTimer m_retry_timer;
    int m_seek_retries = 0;

    wxDECLARE_EVENT_TABLE();
};
