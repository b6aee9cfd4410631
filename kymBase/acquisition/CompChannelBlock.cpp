/*
 * Turns one computed-channel definition into colon-separated text lines and reads such lines back
 * into a record. The writer puts out its lines in a fixed order, while the reader chooses by the
 * key before the first colon, so it takes them in any order and passes over keys it does not know.
 * Field positions tie the two together: a change to one side's order needs the same change on the
 * other.
 */
#include "acquisition/CompChannelBlock.h"

#include <vector>

#include <wx/stream.h>

#include "computed/CompChannelSettings.h"
#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/MemberLines.h"

namespace
{
// The function name is written between colons: it may hold neither a colon nor a
// line end.
wxString FieldSafe(const wxString& text)
{
    wxString safe(text);
    // A colon would shift the fields behind the name when the line is split, so "a:b" is written
    // as "a b".
    safe.Replace(wxS(":"), wxS(" "));
    safe.Replace(wxS("\r"), wxS(" "));
    safe.Replace(wxS("\n"), wxS(" "));
    return safe;
}

int32_t IntField(const std::vector<wxString>& fields, size_t n)
{
    // The 0 is what a line with too few fields yields.
    int32_t value = 0;
    if (n < fields.size())
        ParseMemberInt(fields[n], value);
    return value;
}

double DoubleField(const std::vector<wxString>& fields, size_t n)
{
    return n < fields.size() ? CLocaleStringToDouble(fields[n], wxT('.')) : 0.0;
}
} // namespace

void WriteCompChannelBlock(wxOutputStream& stream, const CCompChannelSettings& s)
{
    wxCLocaleTextOutputStream out(stream);
    out << "    FUNCTION: " << s.m_functionType << ": " << s.m_functionOption << ": " << FieldSafe(s.m_channelName)
        << ": " << "A" << ":" << endl;
    out << "    RAW_DATA_CH: ";
    for (int k = 0; k < CCompChannelSettings::SOURCE_COUNT; ++k)
        out << s.m_sourceChannels[k] << (k + 1 < CCompChannelSettings::SOURCE_COUNT ? ": " : ":");
    out << endl;
    out << "    PARAMETERS: ";
    out.WriteDouble(s.m_samplingRate);
    for (int k = 0; k < CCompChannelSettings::PARAMETER_COUNT; ++k)
    {
        out << ": ";
        out.WriteDouble(s.m_parameters[k]);
    }
    out << ":" << endl;
    out << "  END_COMP_CHANNEL_SETTING" << endl;
}

bool ReadCompChannelBlock(wxCLocaleTextInputStream& text, CCompChannelSettings& s)
{
    // The stream under the text reader is needed for the end test and for putting a line back.
    wxInputStream& stream = text.GetInputStream();
    for (;;)
    {
        const wxString line = text.ReadLine();
        if (line.empty() && stream.Eof())
            return true;
        const std::vector<wxString> fields = SplitFields(line, wxT(':'));
        // The key field alone decides, so a name holding a key changes nothing.
        const wxString key = fields.empty() ? wxString() : LineKey(fields.front(), wxS("\t"));
        if (key.Contains(wxS("COMP_CH_SETTINGS_END")))
            return false;
        if (key.Contains(wxS("END_ACQUISITION_SETTINGS")) || key.Contains(wxS("_SETTINGS_BEGIN")) ||
            key.Contains(wxS("_CALIBRATION_BEGIN")))
        {
            // A line of the enclosing block: this list ended without its end line.
            PushBackLine(stream, line);
            return false;
        }
        if (key.Contains(wxS("FUNCTION")))
        {
            s.m_functionType = IntField(fields, 1);
            s.m_functionOption = IntField(fields, 2);
            // Trim(false) strips the left end only, which removes the blank written after the
            // colon; a line without a name clears the old one.
            s.m_channelName = fields.size() > 3 ? wxString(fields[3]).Trim(false) : wxString();
        }
        else if (key.Contains(wxS("RAW_DATA_CH")))
        {
            // Sources index the 256-entry channel tables: anything else is "none".
            for (int k = 0; k < CCompChannelSettings::SOURCE_COUNT; ++k)
            {
                // Field 0 is the key, so source k stands in field k + 1. A source of 255 is kept,
                // 256 becomes -1.
                const int32_t source = IntField(fields, static_cast<size_t>(k) + 1);
                s.m_sourceChannels[k] = (source >= 0 && source < 256) ? source : -1;
            }
        }
        else if (key.Contains(wxS("PARAMETERS")) && !key.Contains(wxS("EXTRA_PARAM")))
        {
            // The rate is field 1, so parameter k stands in field k + 2, and fields a short line
            // lacks become 0.0. A key such as "EXTRA_PARAMETERS" also contains "PARAMETERS";
            // without the exclusion it would overwrite these values.
            s.m_samplingRate = DoubleField(fields, 1);
            for (int k = 0; k < CCompChannelSettings::PARAMETER_COUNT; ++k)
                s.m_parameters[k] = DoubleField(fields, static_cast<size_t>(k) + 2);
        }
        else if (key.Contains(wxS("END_COMP_CHANNEL_SETTING")))
            return true;
    }
}
