#pragma once
// How a stimulus-response table is measured: which marks are stimuli, how a
// stimulus start may be moved onto a threshold crossing of a marker channel, and the
// responses measured in windows after each stimulus. The block export computes the
// table; this record only says how and writes the two description lines that head
// each table.
//
// Least form: the record and its description lines; its settings-file block and the
// dialog that edits it come with the stimulator's own work.
#include <wx/string.h>

#include <cstdint>
#include <vector>

// What a response measures in its window.
enum StimRespMeasurementKind : int32_t
{
    STIM_RESP_MEAN = 0,
    STIM_RESP_MAXIMUM = 1,
    STIM_RESP_MINIMUM = 2,
    STIM_RESP_TIME_TO_MAX = 3,
    STIM_RESP_TIME_TO_MIN = 4,
    STIM_RESP_RESPONSE_TIME = 5,
    STIM_RESP_CORRECT_RESPONSE_TIME = 6, // on the stimulus's correct-response channel
    STIM_RESP_AREA = 7
};

// One stimulus definition: a mark whose whole text matches the mask is this stimulus.
class CStimRespStimulus
{
public:
    CStimRespStimulus();

    wxString m_name;
    wxString m_mark_mask = wxS("*");
    int32_t m_correct_response_channel = -1; // -1 none
};

// One response definition: what to measure on which channel, in seconds from the
// stimulus start ([from, to), the end sample excluded).
class CStimRespResponse
{
public:
    CStimRespResponse();

    wxString m_name;
    int32_t m_channel = 0;
    int32_t m_kind = STIM_RESP_MEAN;
    double m_threshold = 0.0;
    double m_from = 0.0;
    double m_to = 10.0;
};

class CStimRespMeasurementSettings
{
public:
    // The line that names a stimulus, its match mark and its correct-response
    // channel (the caller gives that channel's title), ending with "\n".
    static wxString FormatCorrectResponses(const CStimRespStimulus& stimulus, const wxString& channelTitle);
    // The line that describes one response (the caller gives its channel's title),
    // ending with "\n".
    static wxString FormatResults(const CStimRespResponse& response, const wxString& channelTitle);

    std::vector<CStimRespStimulus> m_stimuli;
    int32_t m_reposition_channel = -1; // -1 none
    double m_reposition_threshold = 0.0;
    // Largest move of a stimulus start: rate x this value samples (no division by 1000).
    double m_max_offset = 0.0;
    std::vector<CStimRespResponse> m_responses;
};
