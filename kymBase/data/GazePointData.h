#pragma once
// Eye-tracking data recorded with a block: the tracker's screen, its samples in
// time order, and the display settings that the whole program shares.
#include <wx/datetime.h>
#include <wx/string.h>

#include <array>
#include <vector>

// One sample of the tracker. Positions are fractions of the screen.
struct CGazeSample
{
    float time = 0.0f;             // seconds
    float fixation_x = 0.0f;
    float fixation_y = 0.0f;
    float fixation_duration = 0.0f;   // seconds
    float fixation_number = 0.0f;
    float gaze_x = 0.0f;
    float gaze_y = 0.0f;
    wxString user_text;            // the text last sent to the tracker ("IMAGE:...", "COLOR:...")
};

// An area of interest in the stimulus picture's pixels: a circle (centre x,
// centre y, radius) or a rectangle (left, top, right, bottom).
struct CGazeAreaOfInterest
{
    enum Type
    {
        NONE = 0,
        CIRCLE = 1,
        RECTANGLE = 2
    };
    int type = NONE;
    std::array<float, 4> values{};
};

// How gaze data are shown (one record for the whole program).
struct CGazeDisplaySettings
{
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
};

class CGazePointData
{
public:
    CGazePointData() = default;
    virtual ~CGazePointData() = default;

    wxDateTime m_start;                                  // start of the tracker's clock
    std::array<float, 4> m_screen{0.0f, 0.0f, 0.0f, 0.0f};   // left, top, width, height
    std::vector<CGazeSample> m_samples;

    // The program's one display-settings record.
    static CGazeDisplaySettings& DisplaySettings();
};
