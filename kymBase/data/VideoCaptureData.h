#pragma once
// The video recorded with a block: when it started, its own time offset and its file.
#include <wx/datetime.h>
#include <wx/string.h>

class wxCLocaleTextOutputStream;
class wxCLocaleTextInputStream;

class CVideoCaptureData
{
public:
    CVideoCaptureData() = default;

    // Block BEGIN_VIDEOCAPTURE_DATA_SETTINGS ... END_VIDEOCAPTURE_DATA_SETTINGS.
    void Write(wxCLocaleTextOutputStream& out) const;
    // Reads up to the end marker or the end of the stream; fields whose lines are
    // missing or malformed keep their defaults.
    void Read(wxCLocaleTextInputStream& in);

    wxDateTime m_start_time;      // invalid when unset
    float m_time_offset = 0.0f;   // seconds
    wxString m_file;
};
