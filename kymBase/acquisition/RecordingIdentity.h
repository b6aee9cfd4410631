#pragma once
// What a file of another program said of its recording besides the samples: the
// patient and recording identification and, per channel, the transducer and the
// prefiltering, as EDF and BDF headers hold them. A block imported from such a
// file keeps them in its settings header, so that they survive a save and its
// exports say the same; a block recorded here has none.
#include <wx/string.h>

#include <cstdint>
#include <map>

class wxCLocaleTextOutputStream;

class CRecordingIdentity
{
public:
    struct SChannel
    {
        wxString transducer;
        wxString prefiltering;
        bool operator==(const SChannel&) const = default;
    };

    wxString patient;
    wxString recording;
    std::map<int32_t, SChannel> channels; // by channel number

    bool IsEmpty() const { return patient.empty() && recording.empty() && channels.empty(); }
    // The channel's fields; null when the file gave it none.
    const SChannel* Channel(int32_t number) const;
    // Keeps a channel's fields unless both are empty.
    void SetChannel(int32_t number, const wxString& transducer, const wxString& prefiltering);

    // The header lines, one a field ("SOURCE_PATIENT", "SOURCE_RECORDING",
    // "SOURCE_TRANSDUCER" and "SOURCE_PREFILTERING" with the channel number); none
    // when empty, so that a recording's header is as it always was.
    void WriteLines(wxCLocaleTextOutputStream& out) const;
    // Takes a header line with one of those keys; false for any other line. A
    // channel number outside 0 to 255 is not taken.
    bool ReadLine(const wxString& key, const wxString& line);

    bool operator==(const CRecordingIdentity&) const = default;
};
