#pragma once
// Eye-tracking data recorded with a block: the gaze samples in time order, the
// screen and the display origin, the start of the gaze data and the tracker's
// identification, and the text block they are stored in ("gazepoint" members of a
// data file). The user's eye-tracker settings (display, time offset, the four areas
// of interest, the tracker's address) are one record for the whole program; the
// block's object writes them with its data and a document's reader takes them back.
#include <wx/datetime.h>
#include <wx/stream.h>
#include <wx/string.h>

#include "computed/GazeImageStats.h"

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

class wxCLocaleTextOutputStream;

struct CGazeSample
{
    float m_time = 0.0f;                 // seconds, on the eye tracker's clock
    float m_x = 0.0f, m_y = 0.0f;        // normalized gaze position, 0 to 1
    float m_screen_x = 0.0f, m_screen_y = 0.0f; // the second gaze position, in screen units
    float m_left_pupil = 0.0f, m_right_pupil = 0.0f;
    // The tracker's fixation: normalized position, duration (seconds) and number.
    float m_fixation_x = 0.0f, m_fixation_y = 0.0f;
    float m_fixation_duration = 0.0f;
    float m_fixation_number = 0.0f;
    float m_fixation_start = 0.0f;       // seconds, on the eye tracker's clock
    bool m_fixation_valid = false;
    wxString m_user_data;                // the user-data text in effect ("IMAGE:...", "COLOR:...")
    bool m_gaze_valid = true;            // the tracker found the gaze position
};

// An area of interest: a circle (centre a, b, radius c) or a rectangle
// (a <= x <= c, b <= y <= d), in screen units relative to the image shown.
struct CGazeAreaOfInterest
{
    enum EShape : int32_t
    {
        SHAPE_NONE = 0,
        SHAPE_CIRCLE = 1,
        SHAPE_RECTANGLE = 2
    };
    int32_t m_shape = SHAPE_NONE;
    float m_a = 0.0f, m_b = 0.0f, m_c = 0.0f, m_d = 0.0f;

    bool Contains(float x, float y) const
    {
        if (m_shape == SHAPE_CIRCLE)
            return (y - m_b) * (y - m_b) + (x - m_a) * (x - m_a) <= m_c * m_c;
        if (m_shape == SHAPE_RECTANGLE)
            return m_a <= x && x <= m_c && m_b <= y && y <= m_d;
        return false;
    }
};

// The user's eye-tracker settings (one record for the whole program): how gaze
// data are shown, the time offset, the areas of interest, and where the tracker
// listens.
struct CGazeDisplaySettings
{
    static constexpr int DEFAULT_TRACKER_PORT = 4242;

    int scaling = 25;              // USEREYETRACKERSETTING_DSPLY_SCALING, percent
    float gaze_duration = 3.0f;    // USEREYETRACKERSETTING_GAZE_DURATION, seconds
    int circle_size = 30;          // USEREYETRACKERSETTING_CIRCLE_SIZE, radius per second of fixation
    float outlier_filter = 0.0f;   // USEREYETRACKERSETTING_OUTLIER_FILTER, seconds
    float time_offset = 0.0f;      // USEREYETRACKERSETTING_TIME_OFFSET, seconds
    int heatmap_max = 100;         // USEREYETRACKERSETTING_HEATMAP_MAX, milliseconds
    bool show_aoi = true;          // USEREYETRACKERSETTING_BOOL_VARIABLES
    bool show_fixations = true;
    bool show_heatmap = true;
    std::array<CGazeAreaOfInterest, 4> aoi{};   // USEREYETRACKERSETTING_AOI
    int32_t packed_flags = 0;      // the show switches as last written or read
    bool changed = false;          // set by the set-up dialog, cleared by TestAndClearChanged
    // Counts the changes (the set-up dialog's, a document's settings read), so
    // that every block's gaze data sees each change once.
    uint32_t generation = 0;
    // The tracker's address; "simulated" is the program's own tracker. A setting
    // of this computer, never of a document: a file from elsewhere must not make
    // the program connect to a host the user did not name.
    wxString tracker_host = wxS("127.0.0.1");
    int tracker_port = DEFAULT_TRACKER_PORT;
};
using UserEyeTrackerSetting = CGazeDisplaySettings;

class CGazePointData
{
public:
    static constexpr int AREA_COUNT = 4;

    CGazePointData() = default;
    virtual ~CGazePointData() = default;
    // A copy takes the start time, the samples, the screen and the tracker's
    // identification, and reads in the current layout (version 2). The image list
    // and the new-data flag stay the copy's own: a new copy starts with neither.
    CGazePointData(const CGazePointData& other);
    CGazePointData& operator=(const CGazePointData& other);
    CGazePointData(CGazePointData&&) = default;
    CGazePointData& operator=(CGazePointData&&) = default;

    // A block's member that holds its gaze data.
    static const wxString BLOCK_MEMBER_FILE;   // "gazepoint.txt"

    std::vector<CGazeSample> m_samples;
    float m_screen_width = 0.0f, m_screen_height = 0.0f;
    float m_origin_x = 0.0f, m_origin_y = 0.0f;
    wxDateTime m_start_time;             // wall-clock time of the first gaze sample
    // The settings' generation this object last saw: a new object starts with the
    // settings in force, so only a later change makes its channels be computed again.
    uint32_t m_settings_seen = DisplaySettings().generation;

    // The screen as left, top, width, height.
    std::array<float, 4> Screen() const { return {m_origin_x, m_origin_y, m_screen_width, m_screen_height}; }
    void SetScreen(float left, float top, float width, float height)
    {
        m_origin_x = left;
        m_origin_y = top;
        m_screen_width = width;
        m_screen_height = height;
    }

    // The program's one display-settings record.
    static CGazeDisplaySettings& DisplaySettings();

    // The tracker's identification, as the capture file's head carries it.
    wxString m_tracker_name, m_tracker_serial_number, m_tracker_api, m_tracker_company;
    bool m_new_data = false;             // records were parsed since the last look
    int32_t m_format_version = 2;        // 1 reads the left, right and blink attributes too
    std::vector<GazePointImageStats> m_images;

    // Parses every "<REC" record of text, each within its line; a kept sample is
    // written to the capture file and appended. A record lacking an attribute or
    // malformed (also one whose value runs past its line's end) is refused, and
    // with no good capture file nothing is kept. Always marks new data.
    struct SParse
    {
        int32_t kept = 0, dropped = 0, refused = 0;
        wxString first_error;
    };
    SParse ParseRecords(const wxString& text, std::ostream* capture);
    // The head of a capture file: the settings part of the gaze-point block and the
    // data header. Writes nothing to a failed stream.
    std::ostream& WriteCaptureHeader(std::ostream& out) const;
    // Rebuilds m_images, one record per stimulus image segment, with sample indexes
    // at samplingRate in a block that starts at blockStart.
    int32_t BuildImageList(double samplingRate, const wxDateTime& blockStart);
    // The tracker time that lies at the start of a block starting at blockStart
    // (the first sample's time less the data's lead and the user's time offset).
    double TrackerTimeAtBlockStart(const wxDateTime& blockStart) const;

    // True when the user's settings changed since this object last asked, or
    // records were parsed; clears both (the settings' change only for this object,
    // so that each block recomputes its eye-tracking channels once per change).
    bool TestAndClearChanged();

    // The gaze-point block: the settings part (start time, screen, the tracker's
    // identification, the user's settings), then one line per sample unless
    // settingsOnly. CR LF line ends, "." decimals. Texts are escaped so that a caret
    // or a line end in them stays inside its field. False when the stream failed.
    bool WriteSettings(wxOutputStream& stream, bool settingsOnly) const;
    void WriteSettings(wxCLocaleTextOutputStream& out, bool settingsOnly) const;
    // Reads a gaze-point block; never fails, a block cut short keeps what was read.
    // The user's settings the block carries go into `user` when one is given (a
    // document's settings member), else they are passed over (a block's member).
    // The samples are replaced by those of the block.
    void ReadSettings(wxInputStream& stream, CGazeDisplaySettings* user);
    // The two as text (a data module keeps its member as lines).
    wxString SettingsText(bool settingsOnly) const;
    void ReadSettingsText(const wxString& text, CGazeDisplaySettings* user);
};

// A text field of a caret-separated line: "%", "^", CR and LF written as "%25",
// "%5E", "%0D" and "%0A", and read back; any other "%" is kept as it stands.
wxString EscapeGazeField(const wxString& text);
wxString UnescapeGazeField(const wxString& text);
