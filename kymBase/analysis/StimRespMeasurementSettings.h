#pragma once
// How a stimulus-response table is measured: which marks are stimuli, how a
// stimulus start may be moved onto a threshold crossing of a marker channel, and the
// responses measured in windows after each stimulus. The block export computes the
// table; this record says how, writes the description lines that head each table,
// and is kept as one text block (in the settings file, and alone as a ".kymsrt"
// template).
#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

class wxInputStream;
class wxOutputStream;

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

    // "<name>, Match Mark: <mask>, Correct Response Channel: <title>\n"; the caller
    // gives the title of the correct-response channel.
    wxString GetDescription(const wxString& channelTitle) const;

    bool operator==(const CStimRespStimulus&) const = default;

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

    // The line that describes the response, ending with "\n"; the caller gives the
    // title of its channel.
    wxString GetDescription(const wxString& channelTitle) const;

    bool operator==(const CStimRespResponse&) const = default;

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
    // A file holding more definitions than these is damaged: every stimulus is a
    // file of its own and every response a column.
    static constexpr size_t MAX_STIMULI = 1000;
    static constexpr size_t MAX_RESPONSES = 1000;
    // A template file is a few lines; anything much larger is not one.
    static constexpr size_t MAX_TEMPLATE_BYTES = 4 * 1024 * 1024;

    // The block's lines, without line ends (0x1D after every field).
    wxArrayString FormatBlock() const;
    // The block as UTF-8 text with CR LF line ends at the stream's position;
    // 0, or ERR_OPEN_FILE_WRITE when the stream failed.
    int32_t WriteFile(wxOutputStream& stream) const;

    // Reads one block from lines[pos...], up to and including its end line, and
    // leaves pos behind it. On success the record is replaced (the lists emptied
    // first; without a begin line the three values stay). A damaged block (no end
    // line, a number that is none, too many entries) leaves the record unchanged
    // and gives ERR_OPEN_FILE_READ with the reason in `error`.
    int32_t ReadBlock(const wxArrayString& lines, size_t& pos, wxString* error = nullptr);
    // The same from a byte stream (UTF-8) at its position, reading no further than
    // the end line; a stream that cannot be read is an error too.
    int32_t ReadFile(wxInputStream& stream, wxString* error = nullptr);
    // A template's whole text: exactly one block and nothing but blank lines
    // around it. Not UTF-8, too large or damaged: an error, the record unchanged.
    int32_t ReadTemplate(wxInputStream& stream, wxString* error = nullptr);

    bool operator==(const CStimRespMeasurementSettings&) const = default;

    std::vector<CStimRespStimulus> m_stimuli;
    int32_t m_reposition_channel = -1; // -1 none
    double m_reposition_threshold = 0.0;
    // Largest move of a stimulus start, in milliseconds.
    double m_max_offset = 0.0;
    std::vector<CStimRespResponse> m_responses;
};

// Whether a stimulus name may stand in an export file name: no path separator,
// no "..", no control character. The export refuses any other.
bool IsSafeStimulusFileName(const wxString& name);
