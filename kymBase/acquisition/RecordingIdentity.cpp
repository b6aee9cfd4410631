/*
 * Turns identification fields into keyed, tab-separated header lines and back. WriteLines puts out
 * one line per filled field, and ReadLine takes one line at a time into the same members. Both use
 * the same four keys, so changing one would leave lines written earlier unrecognised.
 */
#include "acquisition/RecordingIdentity.h"

#include "acquisition/AcquisitionSettings.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/MemberLines.h"

namespace
{
const wxString PATIENT_KEY = wxS("SOURCE_PATIENT");
const wxString RECORDING_KEY = wxS("SOURCE_RECORDING");
const wxString TRANSDUCER_KEY = wxS("SOURCE_TRANSDUCER");
const wxString PREFILTERING_KEY = wxS("SOURCE_PREFILTERING");

// A value stays on its line and in its field: tabs and line ends become blanks.
wxString Field(const wxString& text) { return OneLineField(text, wxS("\t")); }
} // namespace

const CRecordingIdentity::SChannel* CRecordingIdentity::Channel(int32_t number) const
{
    const auto it = channels.find(number);
    return it == channels.end() ? nullptr : &it->second;
}

// Replaces both fields at once, so an empty text clears that field. Two empty texts drop the
// entry, which lets IsEmpty become true again.
void CRecordingIdentity::SetChannel(int32_t number, const wxString& transducer, const wxString& prefiltering)
{
    if (transducer.empty() && prefiltering.empty())
        channels.erase(number);
    else
        channels[number] = {transducer, prefiltering};
}

void CRecordingIdentity::WriteLines(wxCLocaleTextOutputStream& out) const
{
    if (!patient.empty())
        out << PATIENT_KEY << " \t" << Field(patient) << "\n";
    if (!recording.empty())
        out << RECORDING_KEY << " \t" << Field(recording) << "\n";
    for (const auto& [number, channel] : channels)
    {
        if (!channel.transducer.empty())
            out << TRANSDUCER_KEY << " \t" << number << "\t" << Field(channel.transducer) << "\n";
        if (!channel.prefiltering.empty())
            out << PREFILTERING_KEY << " \t" << number << "\t" << Field(channel.prefiltering) << "\n";
    }
}

// The key is compared exactly, so it must come without the blank that WriteLines puts before the
// tab.
bool CRecordingIdentity::ReadLine(const wxString& key, const wxString& line)
{
    // The value is all after the key's tab, blanks within it kept.
    const wxString value = line.AfterFirst(wxT('\t'));
    if (key == PATIENT_KEY)
        patient = value;
    else if (key == RECORDING_KEY)
        recording = value;
    else if (key == TRANSDUCER_KEY || key == PREFILTERING_KEY)
    {
        int32_t number = -1;
        // BeforeFirst gives the whole text when there is no tab, hence the separate tab test. A
        // malformed line still returns true: it is consumed, but stores nothing.
        if (!ParseMemberInt(value.BeforeFirst(wxT('\t')), number) || number < 0 ||
            number >= CAcquisitionSettings::CHANNEL_TABLE_SIZE || !value.Contains(wxT("\t")))
            return true;
        // A channel's two lines fill one entry, in either order. "3", tab, "AgCl" under the
        // transducer key sets channel 3's transducer to "AgCl".
        SChannel& channel = channels[number];
        (key == TRANSDUCER_KEY ? channel.transducer : channel.prefiltering) = value.AfterFirst(wxT('\t'));
    }
    else
        return false;
    return true;
}
