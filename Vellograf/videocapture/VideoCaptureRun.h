#pragma once
// Video beside a recording: while a block is recorded with video capture
// switched on, the chosen camera goes into the block's working folder as
// "vgvideo.mp4", shown in a small preview window, and "videocapture.txt"
// records when the video started.
#include "videocapture/VideoCaptureController.h"
#include "videocapture/VideoCaptureSettings.h"

#include <wx/datetime.h>
#include <wx/string.h>

class CDataModule;
class wxFrame;
class CVideoPreviewPanel;
class wxWindow;

class CVideoCaptureRun
{
public:
    explicit CVideoCaptureRun(wxWindow* owner);
    ~CVideoCaptureRun();
    CVideoCaptureRun(const CVideoCaptureRun&) = delete;
    CVideoCaptureRun& operator=(const CVideoCaptureRun&) = delete;

    // The folder of "videocapture_setup.txt"; reads the choices kept there.
    void SetSetupFolder(const wxString& folder);
    const CVideoCaptureSetup& GetSetup() const { return m_setup; }
    // Keeps the choices and saves them; false with the reason when they could not be saved.
    bool SetSetup(const CVideoCaptureSetup& setup, wxString& error);

    // The set-up dialog on the sources of this moment; true on OK.
    bool ShowSetupDialog(wxWindow* parent);

    // The data module's recording started or stopped.
    void OnRecordingStarted(CDataModule& data);
    void OnRecordingStopped(CDataModule& data);

    bool IsCapturing() const { return !m_folder.empty(); }
    const wxString& GetCaptureFolder() const { return m_folder; }
    wxFrame* GetPreviewFrame() const { return m_preview; }
    CVideoPreviewPanel* GetPreviewPanel() const { return m_picture; }
    // Why the last capture could not start or finish; empty when all went well.
    const wxString& GetLastError() const { return m_error; }

private:
    void Finish(CDataModule* data);
    CaptureWindowPtr ShowPreview();
    void Report(const wxString& text);

    wxWindow* m_owner = nullptr;
    wxString m_setup_folder;
    CVideoCaptureSetup m_setup;
    CVideoCaptureController m_controller;
    wxFrame* m_preview = nullptr;
    CVideoPreviewPanel* m_picture = nullptr;
    wxString m_folder; // the block folder being captured into; empty when idle
    wxDateTime m_start;
    wxString m_error;
};
