/*
 * Couples a media control to the document's display window, with m_playing deciding which of the
 * two leads. While paused, a requested synchronisation runs at idle time, finds the video record
 * at the display centre and either loads its file or seeks in it. Loading finishes later through
 * the loaded event, which requests another synchronisation to do the seek. While playing, a timer
 * reads the media position and moves the display start instead. The document counts in seconds and
 * the media control in milliseconds, so each crossing between them multiplies or divides by 1000.
 */
#include "displays/VideoPlaybackPanel.h"
#include "shared/DialogParent.h"

#include "channels/DisplayState.h"
#include "data/VideoCaptureData.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/SharedConstants.h"
#include "shared/FrameServices.h"

#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/graphics.h>
#include <wx/intl.h>
#include <wx/mediactrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(CVideoPlaybackPanel, wxPanel);

// The follow timer has no entry here because it overrides Notify; the panel's own retry timer is
// bound in Init.
wxBEGIN_EVENT_TABLE(CVideoPlaybackPanel, wxPanel)
    EVT_IDLE(CVideoPlaybackPanel::OnIdle)
    EVT_MEDIA_LOADED(CVideoPlaybackPanel::ID_MEDIA_CTRL, CVideoPlaybackPanel::OnMediaLoaded)
    EVT_MEDIA_FINISHED(CVideoPlaybackPanel::ID_MEDIA_CTRL, CVideoPlaybackPanel::OnMediaFinished)
    EVT_BUTTON(CVideoPlaybackPanel::ID_REWIND, CVideoPlaybackPanel::OnRewindClick)
    EVT_BUTTON(CVideoPlaybackPanel::ID_PLAY, CVideoPlaybackPanel::OnPlayPauseClick)
    EVT_BUTTON(CVideoPlaybackPanel::ID_EXPORT, CVideoPlaybackPanel::OnExportClick)
wxEND_EVENT_TABLE()

void wxMediaPlayerTimer::Notify()
{
    m_panel->FollowMedia();
}

namespace
{
enum class EPicture
{
    Rewind,
    Play,
    Pause,
    Diskette
};

// The 32 by 32 pictures of the buttons, drawn on a transparent ground.
wxBitmap ButtonPicture(EPicture kind)
{
    wxImage ground(32, 32);
    ground.InitAlpha();
    // InitAlpha leaves the image opaque, so the alpha is cleared by hand and only the drawn shapes
    // cover the button.
    std::fill_n(ground.GetAlpha(), 32 * 32, static_cast<unsigned char>(0));
    wxBitmap bitmap(ground);
    {
        wxMemoryDC dc(bitmap);
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        if (!gc)
            return bitmap;
        const wxColour grey(128, 128, 128);
        const wxColour dark(64, 64, 64);
        if (kind == EPicture::Diskette)
        {
            gc->SetPen(wxPen(dark, 1));
            gc->SetBrush(wxBrush(wxColour(40, 70, 140)));
            gc->DrawRectangle(4, 4, 24, 24);
            gc->SetBrush(wxBrush(wxColour(230, 230, 230)));
            gc->DrawRectangle(9, 4, 14, 9);          // the shutter
            gc->SetBrush(wxBrush(*wxWHITE));
            gc->DrawRectangle(8, 17, 16, 11);        // the label
            return bitmap;
        }
        gc->SetPen(wxPen(dark, 1));
        gc->SetBrush(wxBrush(grey));
        gc->DrawEllipse(1, 1, 30, 30);
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(*wxWHITE_BRUSH);
        wxGraphicsPath path = gc->CreatePath();
        switch (kind)
        {
        case EPicture::Rewind:
            path.AddRectangle(9, 10, 3, 12);
            path.MoveToPoint(23, 9);
            path.AddLineToPoint(13, 16);
            path.AddLineToPoint(23, 23);
            path.CloseSubpath();
            break;
        case EPicture::Play:
            path.MoveToPoint(12, 8);
            path.AddLineToPoint(24, 16);
            path.AddLineToPoint(12, 24);
            path.CloseSubpath();
            break;
        case EPicture::Pause:
            path.AddRectangle(10, 10, 12, 12);
            break;
        case EPicture::Diskette: break;
        }
        gc->FillPath(path);
    }
    return bitmap;
}

// The backends in the order to try; an empty name lets the toolkit choose.
const wxChar* const MEDIA_BACKENDS[] = {wxT("wxWMP10MediaBackend"), wxT("wxRealPlayerMediaBackend"),
                                        wxT("wxQTMediaBackend"), wxT("wxGStreamerMediaBackend"), wxT("")};
}

CVideoPlaybackPanel::CVideoPlaybackPanel()
{
    Init();
}

CVideoPlaybackPanel::CVideoPlaybackPanel(CVgfDocument* document, wxWindow* parent, wxWindowID id,
                                         const wxPoint& pos, const wxSize& size, long style)
{
    // Init does not touch m_doc, so the document is set after it and before Create builds the
    // controls.
    Init();
    m_doc = document;
    Create(parent, id, pos, size, style);
}

CVideoPlaybackPanel::~CVideoPlaybackPanel()
{
    // Both timers call back into this panel, so they are stopped before its members go away.
    m_retry_timer.Stop();
    if (m_timer)
        m_timer->Stop();
}

void CVideoPlaybackPanel::Init()
{
    m_retry_timer.SetOwner(this);
    // SetOwner has to come first: it gives the timer the id that this binding filters on.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { SyncToDisplay(false); }, m_retry_timer.GetId());
    m_video_offset = 0.0;
    // A span or start of -1 stands for "no synchronisation yet", so the next unforced one is not
    // taken for a repeat.
    m_last_display_span = -1.0;
    m_last_display_start = -1.0;
    m_sync_pending = false;
    m_loaded = false;
    m_length_ms = 0;
    m_playing = false;
    m_video_data = nullptr;
}

bool CVideoPlaybackPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    m_owner = parent;
    SetExtraStyle(0);
    if (!wxPanel::Create(parent, id, pos, size, style, wxT("panel")))
        return false;
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

bool CVideoPlaybackPanel::CreateMediaCtrl()
{
    // The first back-end that can be created wins, and the panel, as parent window, then owns the
    // control. If each one refuses, m_media_ctrl stays null, which is why the other methods test
    // it before use.
    for (const wxChar* backend : MEDIA_BACKENDS)
    {
        auto* control = new wxMediaCtrl;
        if (control->Create(this, ID_MEDIA_CTRL, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, backend,
                            wxDefaultValidator, wxT("mediaCtrl")))
        {
            m_media_ctrl = control;
            return true;
        }
        delete control;
    }
    return false;
}

void CVideoPlaybackPanel::CreateControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);
    if (CreateMediaCtrl())
    {
        m_media_ctrl->SetMinSize(wxSize(320, 240));
        column->Add(m_media_ctrl, 1, wxEXPAND | wxALL, 5);
    }
    else
    {
        // Without a media back-end the panel says so where the picture would be.
        auto* note = new wxStaticText(this, wxID_ANY, _("Videos cannot be played: no media player is available."));
        column->Add(note, 1, wxEXPAND | wxALL, 5);
    }
    // The buttons are made even without a media control; their handlers then return early.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    column->Add(buttons, 0, wxEXPAND | wxALL, 5);
    m_rewind_button = new wxBitmapButton(this, ID_REWIND, ButtonPicture(EPicture::Rewind), wxDefaultPosition,
                                         wxDefaultSize, wxBU_AUTODRAW);
    m_rewind_button->SetToolTip(_("Rewind"));
    buttons->Add(m_rewind_button, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
    m_play_button = new wxBitmapButton(this, ID_PLAY, ButtonPicture(EPicture::Play), wxDefaultPosition,
                                       wxDefaultSize, wxBU_AUTODRAW);
    m_play_button->SetToolTip(_("Play or pause"));
    buttons->Add(m_play_button, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
    buttons->AddStretchSpacer(1);
    m_export_button = new wxBitmapButton(this, ID_EXPORT, ButtonPicture(EPicture::Diskette), wxDefaultPosition,
                                         wxDefaultSize, wxBU_AUTODRAW);
    m_export_button->SetToolTip(_("Export the video"));
    buttons->Add(m_export_button, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
}

void CVideoPlaybackPanel::ShowPlayPicture(bool playing)
{
    if (!m_play_button)
        return;
    // The picture shows what the next click will do: pause while playing, play while paused.
    m_play_button->SetBitmap(ButtonPicture(playing ? EPicture::Pause : EPicture::Play));
    m_play_button->SetBitmapPosition(wxLEFT);
}

double CVideoPlaybackPanel::DisplaySpan() const
{
    // Without a document the span is 0, so the half span subtracted by the callers vanishes too.
    return m_doc ? m_doc->GetDataModule().GetDisplayWidth() : 0.0;
}

void CVideoPlaybackPanel::SetDisplayStart(double start)
{
    if (m_doc)
        m_doc->SetDisplayStartTime(start);
}

// An owner that does not implement IFrameServices, or a null one, makes the cast yield null and
// the redraw is left out.
void CVideoPlaybackPanel::RedrawMainDisplay()
{
    // A floating pane has a frame of its own: the main frame is the one the panel was made in.
    if (auto* frame = dynamic_cast<IFrameServices*>(m_owner))
        frame->RedrawActiveWindow(true);
}

void CVideoPlaybackPanel::SyncToDisplay(bool force)
{
    // The request is used up even when the tests below return early, so one made during playing or
    // acquisition is not carried over to a later idle time.
    m_sync_pending = false;
    if (m_playing || !m_doc)
        return;
    CDataModule& data = m_doc->GetDataModule();
    if (data.IsAcquiring())
        return;
    const double span = data.GetDisplayWidth();
    const double start = m_doc->GetDisplayStartTime();
    // Exact comparison of doubles is enough here: the question is whether the same stored values
    // came back, not whether two results are close.
    if (!force && span == m_last_display_span && start == m_last_display_start)
        return;
    // Noted before the work is done, so whatever has to repeat the synchronisation at the same
    // place must first set these back to -1.
    m_last_display_span = span;
    m_last_display_start = start;

    double t = 0.0;
    // Receives in t the moment within the video, in seconds. The record is borrowed from the data
    // module and looked up anew at each pass, because the block under the centre can change.
    m_video_data = data.GetVideoAtDisplayCentre(t);
    if (!m_media_ctrl)
        return;
    if (!m_video_data)
    {
        // The path and the loaded flag stay, so coming back to the same video needs a seek and no
        // second load.
        m_media_ctrl->Stop();
        return;
    }
    m_video_offset = static_cast<double>(m_video_data->m_timeline_start);
    const wxString path = m_video_data->m_file;
    if (path.empty())
    {
        // A block without a video shows nothing.
        m_media_ctrl->Load(wxString());
        return;
    }
    if (path != m_video_path)
    {
        // The path is stored at once, while m_loaded stays false until the loaded event. A
        // synchronisation in between finds the same path, does not load again and does not seek
        // either.
        m_video_path = path;
        m_loaded = false;
        m_length_ms = 0;
        m_media_ctrl->Load(path);
        return;  // positioned once it has loaded
    }
    if (m_loaded)
    {
        // Whole milliseconds, held inside the video: for one of 10000 ms, t = 2.5037 gives 2503, t
        // = 12 gives 9999 and t = -0.5 gives 0. The range of 1e15 is applied before the cast
        // because converting a double that does not fit the integer is undefined, and a value that
        // is not finite becomes 0.
        const double ms = std::trunc(t * 1000.0);
        const int64_t position = std::clamp<int64_t>(
            std::isfinite(ms) ? static_cast<int64_t>(std::clamp(ms, -1e15, 1e15)) : 0, 0, LastSeekable());
        // A back-end still changing state refuses the seek: it is asked again shortly.
        if (!m_media_ctrl->Seek(static_cast<wxFileOffset>(position), wxFromStart) && m_seek_retries < MAX_SEEK_RETRIES)
        {
            ++m_seek_retries;
            m_last_display_span = -1.0;
            m_retry_timer.StartOnce(FOLLOW_PERIOD_MS);
        }
        else
            m_seek_retries = 0;
    }
    if (m_media_ctrl->GetState() != wxMEDIASTATE_PLAYING)
        ShowPlayPicture(false);
}

int64_t CVideoPlaybackPanel::VideoLength()
{
    // The back-end may know the length only some time after the loaded event.
    if (m_length_ms <= 0 && m_loaded && m_media_ctrl)
        m_length_ms = std::max<int64_t>(static_cast<int64_t>(m_media_ctrl->Length()), 0);
    // A length of 0 means not known yet. It is not kept as an answer, so the next call asks the
    // control again; a negative reply also becomes 0.
    return m_length_ms;
}

int64_t CVideoPlaybackPanel::LastSeekable()
{
    // The back-end refuses a seek to the very end: the last frame is shown instead.
    return std::max<int64_t>(VideoLength() - 1, 0);
}

void CVideoPlaybackPanel::ResetVideo()
{
    // With the path emptied, the next file name differs from it and takes the loading branch of
    // SyncToDisplay, even if it is the same file as before.
    m_loaded = false;
    m_length_ms = 0;
    m_video_path.clear();
    // The blocks the record belonged to are gone; a new file must load its video
    // even where the display window is the same.
    m_video_data = nullptr;
    m_last_display_span = -1.0;
    m_last_display_start = -1.0;
}

void CVideoPlaybackPanel::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    // Requests only set a flag, so several display changes between two idle events cost one
    // synchronisation.
    if (m_sync_pending)
        SyncToDisplay(false);
}

void CVideoPlaybackPanel::OnMediaLoaded(wxMediaEvent&)
{
    m_loaded = true;
    // Zero or less does no harm here, because VideoLength asks again while the stored value is not
    // positive.
    m_length_ms = m_media_ctrl ? static_cast<int64_t>(m_media_ctrl->Length()) : 0;
    if (m_media_ctrl)
    {
        // Playing and pausing at once shows the first frame.
        m_media_ctrl->Play();
        m_media_ctrl->Pause();
    }
    // The seek is left to the next idle event, after this handler has returned.
    m_sync_pending = true;
    m_playing = false;
    // The loading synchronisation positions the video only now.
    m_last_display_span = -1.0;
    m_last_display_start = -1.0;
}

void CVideoPlaybackPanel::OnMediaFinished(wxMediaEvent&)
{
    // If FollowMedia saw the end first, playing is already off. Without this test the toggle in
    // StopAtVideoEnd would start the video again.
    if (m_playing)
        StopAtVideoEnd();
}

// Whichever sees the end first, the follow timer or the media control, leaves the
// video's end at the display centre.
void CVideoPlaybackPanel::StopAtVideoEnd()
{
    // This pauses only because m_playing is still true; called on a paused video it would start
    // playing.
    TogglePlay();
    // With a length of 10000 ms, an offset of 30 s and a span of 8 s the start becomes 10 + 30 - 4
    // = 36, which puts the video's end, 40 s, at the centre.
    SetDisplayStart(static_cast<double>(VideoLength()) / 1000.0 + m_video_offset - DisplaySpan() * 0.5);
    RedrawMainDisplay();
}

void CVideoPlaybackPanel::TogglePlay()
{
    if (!m_media_ctrl)
        return;
    if (m_playing)
    {
        m_playing = false;
        m_media_ctrl->Pause();
        // Stopped but not destroyed, because this can run from the timer's own Notify by way of
        // FollowMedia. The old timer object is replaced at the next start of playing.
        if (m_timer)
            m_timer->Stop();
        ShowPlayPicture(false);
        return;
    }
    m_media_ctrl->Play();
    m_timer = std::make_unique<wxMediaPlayerTimer>(this);
    m_timer->Start(FOLLOW_PERIOD_MS, wxTIMER_CONTINUOUS);
    m_playing = true;
    ShowPlayPicture(true);
}

void CVideoPlaybackPanel::FollowMedia()
{
    if (!m_media_ctrl || !m_doc)
        return;
    const int64_t p = static_cast<int64_t>(m_media_ctrl->Tell());
    if (p >= VideoLength())
    {
        StopAtVideoEnd();
        return;
    }
    // At 2500 ms, with an offset of 30 s and a span of 8 s, the start is 2.5 + 30 - 4 = 28.5, so
    // the centre shows 32.5 s.
    const double span = DisplaySpan();
    double start = static_cast<double>(p) / 1000.0 + m_video_offset - span * 0.5;
    const double last = static_cast<float>(m_doc->GetTotalTime() - span);
    // The latest start is the one where the window ends with the recording: 60 s in total and a
    // span of 8 s give 52. Beyond it the playing moment could no longer stay at the centre, so
    // playing pauses and the display rests at that last window.
    if (start > last)
    {
        TogglePlay();
        start = last;
    }
    SetDisplayStart(start);
    RedrawMainDisplay();
}

void CVideoPlaybackPanel::OnRewindClick(wxCommandEvent&)
{
    if (!m_media_ctrl)
        return;
    m_media_ctrl->Seek(0, wxFromStart);
    // Puts the video's first moment at the centre: an offset of 30 s and a span of 8 s give a
    // start of 26. The playing state and the follow timer are left as they are.
    SetDisplayStart(m_video_offset - DisplaySpan() * 0.5);
    RedrawMainDisplay();
}

void CVideoPlaybackPanel::OnPlayPauseClick(wxCommandEvent&)
{
    TogglePlay();
}

void CVideoPlaybackPanel::SetOffsetFromCursors()
{
    // The block under the display centre now: the blocks may have changed since
    // the last synchronisation.
    if (m_doc)
    {
        double t = 0.0;
        m_video_data = m_doc->GetDataModule().GetVideoAtDisplayCentre(t);
    }
    if (!m_video_data)
        return;
    const float x = DisplayState().GetMediaCursorInterval();
    // An interval of exactly 0 means there is no distance to take over, and the user gets the
    // instructions below.
    if (x != 0.0f)
    {
        // The offset is written into the block's own record, so the document has to be marked as
        // modified.
        m_video_data->SetTimeOffset(x);
        if (m_doc)
            m_doc->GetDataModule().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
        RedrawMainDisplay();
        return;
    }
    wxMessageBox(_("To set the offset, place one cursor on the media cursor and the second cursor where the media "
                   "cursor should have been."),
                 wxT("Message"), wxOK | wxCENTRE, DialogParent(this));
}

void CVideoPlaybackPanel::OnExportClick(wxCommandEvent&)
{
    // The file exported is the one last handed to the media control for loading, and with none
    // there is nothing to ask the user about.
    if (m_video_path.empty())
        return;
    wxFileDialog dialog(this, _("Choose a file"), wxEmptyString, m_doc ? m_doc->GetFileName() : wxString(),
                        VIDEO_FILE_FILTER, wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                        wxT("filedlg"));
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString target = dialog.GetPath();
    // Copied beside the target first, so that a failed copy leaves an existing file as it was.
    const wxString part = target + wxT(".part");
    // The dialog has already asked about overwriting, so both calls may replace a file. The rename
    // runs only after a complete copy: clip.avi is written as clip.avi.part and then takes its
    // final name.
    const bool copied = wxCopyFile(m_video_path, part, true) && wxRenameFile(part, target, true);
    if (!copied)
    {
        // Clears away what a broken copy or a refused rename left beside the target.
        wxRemoveFile(part);
        wxMessageBox(wxString::Format(_("The video could not be exported to %s."), target), _("Export Video"),
                     wxOK | wxICON_ERROR | wxCENTRE, DialogParent(this));
        return;
    }
    wxMessageBox(_("Video exported."), wxT("Message"), wxOK | wxCENTRE, DialogParent(this));
}
