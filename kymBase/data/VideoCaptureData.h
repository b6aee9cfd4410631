#pragma once
// The video recorded with a block: when it started and the user's correction of
// that start (both kept in the block member "videocapture.txt"), and where the
// video lies on the block and on the file's time line (derived by the data module
// whenever its block list changes).
#include <wx/datetime.h>
#include <wx/string.h>

#include <cstdint>

class wxCLocaleTextOutputStream;
class wxCLocaleTextInputStream;

class CVideoCaptureData
{
public:
    CVideoCaptureData() = default;

    // Block BEGIN_VIDEOCAPTURE_DATA_SETTINGS ... END_VIDEOCAPTURE_DATA_SETTINGS;
    // the start line only when the start time is set. Returns 0.
    int32_t WriteSettings(wxCLocaleTextOutputStream& out) const;
    // Reads up to the end marker or the end of the stream into the start time and
    // the time offset; a field whose line is missing keeps its value, a start line
    // that does not parse leaves the start time as it was, an offset that is no
    // number reads as 0. Returns 0.
    int32_t ReadSettings(wxCLocaleTextInputStream& in);
    // The offset becomes x; the derived starts move by the change, so that the
    // video moves at once and again when the file is read back. Returns 0.
    int32_t SetTimeOffset(float x);

    // Kept in the member.
    wxDateTime m_start_time;      // the video's first frame; invalid when unset
    float m_time_offset = 0.0f;   // seconds; positive moves the video later
    bool m_settings_read = false; // set by ReadSettings: the reference came from a file
    // Derived.
    wxString m_file;                  // the block's "vgvideo.mp4"; empty when it has none
    float m_block_duration = 0.0f;    // seconds
    float m_timeline_start = 0.0f;    // video start in seconds from the first block's start
    wxDateTime m_block_start_time;
    double m_start_delay = 0.0;       // start time minus block start time, seconds
    float m_block_video_start = 0.0f; // start delay plus time offset, seconds into the block
};
