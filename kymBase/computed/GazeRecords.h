#pragma once
// The eye tracker's data records as they come over its TCP stream: one "<REC .../>"
// element per sample, its values as attributes. A record is read into a
// GazePointSample; kept samples go to a capture file, one caret-separated line per
// sample under the settings head of the gaze-point block.
#include <wx/string.h>

#include <cstdint>
#include <ostream>

class CGazePointData;
struct CGazeSample;

// One tracker sample with the tracker's own attribute names. Values the record
// format in force does not carry stay 0.
struct GazePointSample
{
    float TIME = 0.0f;
    float FPOGX = 0.0f, FPOGY = 0.0f, FPOGS = 0.0f, FPOGD = 0.0f, FPOGID = 0.0f, FPOGV = 0.0f;
    float LPOGX = 0.0f, LPOGY = 0.0f, LPOGV = 0.0f;
    float RPOGX = 0.0f, RPOGY = 0.0f, RPOGV = 0.0f;
    float BPOGX = 0.0f, BPOGY = 0.0f, BPOGV = 0.0f;
    float BKID = 0.0f, BKDUR = 0.0f, BKPMIN = 0.0f;
    float LPD = 0.0f, RPD = 0.0f;
    wxString USER;

    // The capture line (version-2 field order, "." decimals, UTF-8), ending "\n".
    std::ostream& WriteCaptureLine(std::ostream& out) const;
    // The sample as the blocks' eye-tracking channels read it, on a screen of the
    // given size in pixels.
    CGazeSample ToGazeSample(float screenWidth, float screenHeight) const;
};

// Parses one "<REC" element beginning at text[begin]. On success fills sample and
// returns true; end is then the position after the element (else after what was
// examined, so a caller always moves on). formatVersion 1 reads the left, right
// and blink attributes too.
bool ParseGazeRecord(const wxString& text, size_t begin, int32_t formatVersion, GazePointSample& sample,
                     size_t& end, wxString& error);
