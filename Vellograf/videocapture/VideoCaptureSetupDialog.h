#pragma once
// Whether video is recorded, which camera and which of its formats (narrowed
// by a size filter), and which microphone, if any.
#include "videocapture/VideoCaptureSettings.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;

class CVideoCaptureSetupDialog : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CVideoCaptureSetupDialog);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_RECORD_VIDEO = 10001,
        ID_VIDEO_SOURCE = 10004,
        ID_VIDEO_FORMAT = 10005,
        ID_AUDIO_SOURCE = 10006,
        ID_VIDEO_SIZE = 10007,
        ID_LABEL = 5105
    };

    CVideoCaptureSetupDialog() = default;
    // The size is multiplied by the user-interface scale factor.
    CVideoCaptureSetupDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                             long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX);

    void SetSettings(const CVideoCaptureSettings& settings, bool recordVideo);
    // With no video source listed nothing is changed.
    void GetSettings(CVideoCaptureSettings& settings, bool& recordVideo);
    void RebuildVideoFormats();

    // The dialog's own record; after GetSettings it holds the size choice.
    const CVideoCaptureSettings& GetOwnSettings() const { return m_settings; }

private:
    void CreateControls();
    void OnSourceOrSize(wxCommandEvent& event);

    CVideoCaptureSettings m_settings;
    wxCheckBox* m_record = nullptr;
    wxChoice* m_video_source = nullptr;
    wxChoice* m_video_size = nullptr;
    wxChoice* m_video_format = nullptr;
    wxChoice* m_audio_source = nullptr;
};
