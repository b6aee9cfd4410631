/*
 * Ties a camera capture to the life of a recorded block. OnRecordingStarted picks the sources from
 * the kept set-up, drives the controller through select, preview and record, and sets m_folder
 * last; Finish undoes this and writes the record file. A non-empty m_folder is the one sign that a
 * capture is on, so a start that fails part way leaves nothing for Finish to do. The preview frame
 * is built on first use and afterwards only hidden and shown again until the destructor.
 */
#include "videocapture/VideoCaptureRun.h"

#include "videocapture/VideoPreviewPanel.h"
#include "videocapture/VideoCaptureSetupDialog.h"

#include "data/Block.h"
#include "data/VideoCaptureData.h"
#include "datamodule/DataModule.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/SharedConstants.h"

#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/wfstream.h>

#include <algorithm>

namespace VideoCaptureRunFile
{
// The format of a camera with none chosen: the first 640-wide one, else the first.
uint32_t DefaultFormat(const CaptureSourceChoice& source)
{
    // The search begins at the second character, so a text with 640 at its very start does not
    // count. A camera without format texts gives 0.
    for (size_t i = 0; i < source.texts.size(); ++i)
        if (source.texts[i].find(L"640", 1) != std::wstring::npos)
            return static_cast<uint32_t>(i);
    return 0;
}

bool WriteVideoRecord(const wxString& path, const CVideoCaptureData& record)
{
    wxLogNull quiet; // the caller reports the result
    // The text goes to a temporary file that takes the place of the real one only on Commit, so a
    // failed write leaves an earlier record whole.
    wxTempFileOutputStream file(path);
    if (!file.IsOk())
        return false;
    {
        // The inner scope ends the text stream before the file is checked and committed.
        wxCLocaleTextOutputStream out(file, wxEOL_NATIVE, wxConvUTF8);
        record.WriteSettings(out);
    }
    if (!file.IsOk() || !file.Commit())
    {
        file.Discard();
        return false;
    }
    return true;
}
} // namespace VideoCaptureRunFile

CVideoCaptureRun::CVideoCaptureRun(wxWindow* owner) : m_owner(owner) {}

CVideoCaptureRun::~CVideoCaptureRun()
{
    // The file is finished before its preview window goes.
    Finish(nullptr);
    if (m_preview != nullptr)
        m_preview->Destroy();
}

void CVideoCaptureRun::SetSetupFolder(const wxString& folder)
{
    m_setup_folder = folder;
    wxString error;
    CVideoCaptureSetup setup;
    // Read also succeeds when the file is missing, which puts the defaults into m_setup. On
    // failure the choices held so far stay.
    if (setup.Read(CVideoCaptureSetup::FilePath(folder), error))
        m_setup = setup;
    else
        wxLogWarning("%s", error);
}

bool CVideoCaptureRun::SetSetup(const CVideoCaptureSetup& setup, wxString& error)
{
    // The new choices count for this run of the program even when saving them fails. Without a
    // folder there is nothing to save, and that is a success.
    m_setup = setup;
    if (m_setup_folder.empty())
        return true;
    return m_setup.Write(CVideoCaptureSetup::FilePath(m_setup_folder), error);
}

bool CVideoCaptureRun::ShowSetupDialog(wxWindow* parent)
{
    CVideoCaptureSettings settings;
    settings.video_sources = m_controller.GetVideoSources();
    settings.audio_sources = m_controller.GetAudioSources();
    // The lists must be filled before this call, since ApplyTo looks up the saved names in them.
    m_setup.ApplyTo(settings);
    CVideoCaptureSetupDialog dialog(parent, wxID_ANY, _("Video Capture Setup"));
    dialog.SetSettings(settings, m_setup.record_video);
    // Nothing has been stored yet, so Cancel leaves both m_setup and its file as they were.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    bool record = m_setup.record_video;
    dialog.GetSettings(settings, record);
    CVideoCaptureSetup setup;
    // The size comes from the dialog's own record, because GetSettings does not put it into the
    // settings passed to it. It must therefore be read after that call.
    setup.TakeFrom(settings, record, dialog.GetOwnSettings().video_size);
    wxString error;
    // A failed save is logged but still counts as OK, since m_setup already holds the new choices.
    if (!SetSetup(setup, error))
        wxLogError("%s", error);
    return true;
}

CaptureWindowPtr CVideoCaptureRun::ShowPreview()
{
    if (m_preview == nullptr)
    {
        m_preview = new wxFrame(m_owner, wxID_ANY, _("Video Capture"), wxDefaultPosition, wxDefaultSize,
                                wxCAPTION | wxRESIZE_BORDER | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT);
        m_picture = new CVideoPreviewPanel(m_preview, wxID_ANY, wxSize(320, 240));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_picture, 1, wxEXPAND);
        m_preview->SetSizerAndFit(sizer);
        // Low in the main window's right corner, clear of its menus and tools.
        if (m_owner != nullptr)
        {
            const wxRect area = m_owner->GetScreenRect();
            const wxSize size = m_preview->GetSize();
            // Keeps 16 pixels from the right edge and 48 from the bottom. With a right edge at
            // 1919 and a preview 340 wide, x becomes 1919 - 340 - 16 = 1563. The max calls keep
            // the top left corner inside the main window when the preview is larger than it.
            m_preview->Move(std::max(area.x, area.GetRight() - size.x - 16),
                            std::max(area.y, area.GetBottom() - size.y - 48));
        }
        // The user cannot close it mid-recording: the capture draws into it.
        m_preview->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
            if (event.CanVeto() && IsCapturing())
                event.Veto();
            else
                m_preview->Hide();
        });
    }
    // The frame is reused from one capture to the next, so its panel is cleared before it is shown
    // again.
    m_picture->Clear();
    m_preview->Show();
    m_preview->Raise();
    return m_picture->GetSlot();
}

void CVideoCaptureRun::Report(const wxString& text)
{
    m_error = text;
    wxLogError("%s", text);
}

void CVideoCaptureRun::OnRecordingStarted(CDataModule& data)
{
    using namespace VideoCaptureRunFile;
    if (!m_setup.record_video)
        return;
    COnlineBlock* block = data.GetRecordingBlock();
    if (block == nullptr || block->GetWorkingFolder().empty())
        return;
    const wxString folder = block->GetWorkingFolder();
    if (IsCapturing() && folder == m_folder)
        return; // the same block goes on (a scope sweep of one block)
    // A capture into another folder is closed first, while m_folder and m_start still describe it.
    // The error is cleared after that, so that it speaks of the new capture.
    Finish(&data);
    m_error.clear();

    CVideoCaptureSettings settings;
    settings.video_sources = m_controller.GetVideoSources();
    settings.audio_sources = m_controller.GetAudioSources();
    m_setup.ApplyTo(settings);
    // ApplyTo gives source 0 even for an empty list, so this test must come before the list is
    // indexed below.
    if (settings.video_sources.empty())
        return Report(_("Video capture: no camera or test source is available."));
    const CaptureSourceChoice& camera = settings.video_sources[static_cast<size_t>(settings.video_source)];
    const uint32_t format =
        settings.video_format >= 0 ? static_cast<uint32_t>(settings.video_format) : DefaultFormat(camera);
    // The controller reads the source list again and checks the index against it, so a camera that
    // has gone since can still be refused here.
    if (!m_controller.SelectVideoSource(settings.video_source, format))
        return Report(_("Video capture cannot start: ") + wxString(m_controller.GetLastError()));
    if (settings.audio_source >= 0)
        m_controller.SelectAudioSource(settings.audio_source, 0);

    if (!wxFileName::DirExists(folder))
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString path = wxFileName(folder, VIDEO_FILE).GetFullPath();
    const CaptureWindowPtr window = ShowPreview();
    // The steps run in this order and stop at the first that fails. IsRunning is asked as well
    // because StartRecording returns true once the request is passed on.
    if (!m_controller.StartPreview(window) ||
        !m_controller.StartRecording(path.ToStdWstring(), 50, 50) || !m_controller.IsRunning())
    {
        // The preview may already be running when a later step fails, so it is stopped here too.
        m_controller.StopRecording();
        if (m_preview != nullptr)
            m_preview->Hide();
        const wxString why(m_controller.GetLastError());
        return Report(_("Video capture cannot start: ") +
                      (why.empty() ? wxString(_("the preview window is not available.")) : why));
    }
    // The start time is taken once the session is known to run. Setting m_folder then makes
    // IsCapturing true, which also blocks closing the preview.
    m_start = wxDateTime::UNow();
    m_folder = folder;
}

void CVideoCaptureRun::OnRecordingStopped(CDataModule& data)
{
    Finish(&data);
    if (m_preview != nullptr)
        m_preview->Hide();
}

void CVideoCaptureRun::Finish(CDataModule* data)
{
    using namespace VideoCaptureRunFile;
    if (!IsCapturing())
        return;
    // The folder is copied before m_folder is cleared, as the paths and the block search below
    // still need it.
    const wxString folder = m_folder;
    m_folder.clear();
    m_controller.StopRecording();
    const wxString why(m_controller.GetLastError());
    if (!why.empty())
        Report(_("Video capture did not finish its file: ") + why);

    CVideoCaptureData record;
    record.m_start_time = m_start;
    record.m_file = wxFileName(folder, VIDEO_FILE).GetFullPath();
    // The record is written even when the recorder reported an error. If both fail, m_error keeps
    // this later message, while the log has both.
    if (!WriteVideoRecord(wxFileName(folder, VIDEOCAPTURE_FILE).GetFullPath(), record))
        Report(wxString::Format(_("The video record cannot be written to %s."), folder));
    // The destructor passes null: the record on disk is done by then, and no blocks are updated.
    if (data == nullptr)
        return;
    // The block keeps the start, so the data file carries it.
    for (COnlineBlock& block : data->GetBlockList())
        if (block.GetWorkingFolder() == folder)
        {
            block.GetVideoCapture().m_start_time = m_start;
            block.GetVideoCapture().m_file = record.m_file;
        }
    data->UpdateVideoRecords();
}
