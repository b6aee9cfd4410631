#pragma once
// Gaze statistics per stimulus image: the samples of a recording grouped by the
// image their user text names, and their export as a comma-separated table.
#include <wx/stream.h>
#include <wx/string.h>

#include <array>
#include <cstdint>
#include <vector>

// One definition of the program-wide list of per-image channel statistics.
struct SImageChannelStatistic
{
    wxString title;
    int32_t channel = 0;
    int32_t kind = 0;
    int32_t start_offset = 0, stop_offset = 0;   // samples
};
// The list starts empty; nothing in the program adds to it yet.
std::vector<SImageChannelStatistic>& ImageChannelStatistics();

struct GazePointImageStats
{
    GazePointImageStats() { Reset(); }

    wxString m_imageName;
    int32_t m_startIndex = -1, m_stopIndex = -1;   // sample indexes at the export's rate
    // A value that is a mean or a maximum over no sample is NaN and exports blank.
    float m_gazeDistance = 0.0f;
    float m_maxFixationDuration = 0.0f;
    float m_maxVelocity = 0.0f;
    float m_meanVelocity = 0.0f;
    float m_x = 0.0f, m_y = 0.0f;
    std::array<float, 4> m_timeToAoi{};
    std::array<float, 4> m_timeInAoi{};
    float m_meanLeftPupil = 0.0f, m_maxLeftPupil = 0.0f, m_meanRightPupil = 0.0f, m_maxRightPupil = 0.0f;
    std::vector<float> m_channelValues;

    void Reset();
    // Both write nothing and return false when the stream is not good; else they
    // return whether it still is. Line ends are CR LF, decimals ".".
    static bool WriteCsvHeader(wxOutputStream& out);
    bool WriteCsvRow(wxOutputStream& out, double samplingRate) const;
};

// Writes the header and one row per record into a temporary file beside path and
// moves it over path only when every write succeeded; an earlier file of that name
// is then left as it was. On failure returns false with the reason in error.
bool ExportGazeImageStats(const wxString& path, const std::vector<GazePointImageStats>& images,
                          double samplingRate, wxString& error);
