#pragma once
// What the video-capture set-up dialog edits, and the user's choices as they
// are kept between runs of the program.
#include "videocapture/CaptureSources.h"

#include <wx/string.h>

#include <vector>

struct CVideoCaptureSettings
{
    std::vector<CaptureSourceChoice> video_sources;
    std::vector<CaptureSourceChoice> audio_sources;
    int video_source = 0;
    int audio_source = -1; // -1: no sound
    int video_size = 2;    // 0 All, 1 Small, 2 Med, 3 Large
    int video_format = -1; // -1: none chosen
};

// The choices kept in the working folder's "videocapture_setup.txt". Names go
// with the indexes so that a camera that moved in the list is found again.
struct CVideoCaptureSetup
{
    bool record_video = false;
    int video_source = 0;
    wxString video_name;
    int video_format = -1;
    int video_size = 2;
    int audio_source = -1;
    wxString audio_name;

    // The choices applied to the sources of this moment (indexes follow the names).
    void ApplyTo(CVideoCaptureSettings& settings) const;
    // Takes the choices of an edited record.
    void TakeFrom(const CVideoCaptureSettings& settings, bool record, int size);

    static wxString FilePath(const wxString& folder);
    // False with the reason when the file cannot be written (the old one stays).
    bool Write(const wxString& path, wxString& error) const;
    // A missing file leaves the defaults; false with the reason for a file that cannot be read.
    bool Read(const wxString& path, wxString& error);
};
