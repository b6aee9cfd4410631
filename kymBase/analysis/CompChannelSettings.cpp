/*
 * Keeps the settings of one computed channel and moves them to and from a block of keyed,
 * colon-separated text lines. WriteSettings and ReadSettings mirror each other field by field, so
 * a change to the order or separators in one needs the same change in the other. The reader picks
 * out lines by their key, so their order inside the block is free, and its result tells the caller
 * whether to go on to another block. DiffersFrom compares two settings, and GetOnlineCalcData
 * looks up a record in the calculation data that m_contextCalcData points to.
 */
#include "analysis/CompChannelSettings.h"

#include <cmath>

#include <wx/stream.h>

#include "analysis/KymOnlineCalcData.h"
#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/MemberLines.h"
#include "foundation/ResultCodes.h"

namespace
{
// A text written on one line: line ends become blanks (and colons, where the text
// stands between colons).
wxString OneLine(const wxString& text, bool noColons)
{
    wxString safe(text);
    safe.Replace(wxS("\r"), wxS(" "));
    safe.Replace(wxS("\n"), wxS(" "));
    if (noColons)
        safe.Replace(wxS(":"), wxS(" "));
    return safe;
}

// A leading decimal integer as far as it reads; 0 for an empty, missing or
// malformed field.
int32_t IntField(const std::vector<wxString>& fields, size_t n)
{
    // A failed parse returns a literal 0, whatever ParseLeadingInt may have left in value.
    int32_t value = 0;
    if (n >= fields.size() || !ParseLeadingInt(fields[n], value))
        return 0;
    return value;
}

double DoubleField(const std::vector<wxString>& fields, size_t n)
{
    return n < fields.size() ? CLocaleStringToDouble(fields[n], wxT('.')) : 0.0;
}

// NaN counts as different even from NaN, so settings holding one differ from an identical copy.
bool Different(double a, double b)
{
    return std::isnan(a) || std::isnan(b) || a != b;
}

// Bit channel % 64 of word channel / 64: channel 70 is bit 6 of word 1. A channel past the end of
// the span is not set, and neither is the negative number of an absent source.
bool IsSet(std::span<const uint64_t> bits, int32_t channel)
{
    if (channel < 0)
        return false;
    const auto word = static_cast<size_t>(channel) / 64;
    return word < bits.size() && ((bits[word] >> (channel % 64)) & 1u) != 0;
}
} // namespace

CCompChannelSettings::CCompChannelSettings() = default;
CCompChannelSettings::~CCompChannelSettings() = default;

// Parameters are numbered from 1 here and in SetParameter; a number out of range reads as 0 and
// sets nothing.
double CCompChannelSettings::GetParameter(int n) const
{
    if (n < 1 || n > PARAMETER_COUNT)
        return 0.0;
    return m_parameters[n - 1];
}

void CCompChannelSettings::SetParameter(int n, double value)
{
    if (n < 1 || n > PARAMETER_COUNT)
        return;
    m_parameters[n - 1] = value;
}

// Also numbered from 1. The -1 for a bad number is the same value that marks a source as none.
int32_t CCompChannelSettings::GetSource(int n) const
{
    if (n < 1 || n > SOURCE_COUNT)
        return -1;
    return m_sourceChannels[n - 1];
}

bool CCompChannelSettings::WriteSettings(wxOutputStream& stream) const
{
    wxCLocaleTextOutputStream out(stream);
    // The name must lose its colons because fields are found by counting them: a name "a:b" would
    // push "b" into the expression. The expression comes last, so its own colons can stay.
    out << "    FUNCTION: " << m_functionType << ": " << m_functionOption << ": " << OneLine(m_channelName, true)
        << ": " << OneLine(m_expression, false) << ":" << endl;
    out << "    RAW_DATA_CH: ";
    for (int k = 0; k < SOURCE_COUNT; ++k)
        out << m_sourceChannels[k] << (k + 1 < SOURCE_COUNT ? ": " : ":");
    out << endl;
    // The sampling rate goes first on this line, which is why the reader finds parameter k at
    // field k + 2.
    out << "    PARAMETERS: ";
    out.WriteDouble(m_samplingRate);
    for (double parameter : m_parameters)
    {
        out << ": ";
        out.WriteDouble(parameter);
    }
    out << ":" << endl;
    if (!m_extraParameters.empty())
    {
        out << "    EXTRA_PARAM:";
        for (double value : m_extraParameters)
        {
            out << " ";
            out.WriteDouble(value);
            out << ":";
        }
        out << endl;
    }
    // No blank follows the colon, since the reader takes everything after it, untrimmed, as the
    // mark text.
    if (!m_markString.empty())
        out << "    MARK_STRING:" << OneLine(m_markString, false) << endl;
    out << "  END_COMP_CHANNEL_SETTING" << endl;
    return true;
}

bool CCompChannelSettings::ReadSettings(wxInputStream& stream)
{
    wxCLocaleTextInputStream text(stream, wxS(" \t"));
    return ReadSettings(text);
}

// True means this block is finished, by its end line or by the end of the stream; false means the
// whole list is. Fields whose line is absent keep the values they had before the call.
bool CCompChannelSettings::ReadSettings(wxCLocaleTextInputStream& text)
{
    // These two lines are written only when there is something to write, so without clearing, a
    // reused object would keep its old values.
    m_markString.clear();
    m_extraParameters.clear();
    wxInputStream& stream = text.GetInputStream();
    for (;;)
    {
        if (!stream.IsOk())
            return true;
        const wxString line = text.ReadLine();
        // A blank line in mid-stream is passed over. A last line without a line end still has
        // text, so it is handled before the next turn stops.
        if (line.empty() && !stream.IsOk())
            return true;
        const std::vector<wxString> fields = SplitFields(line, wxT(':'));
        // Only the key field decides, so a title, expression or mark text holding a
        // key changes nothing.
        const wxString key = fields.empty() ? wxString() : LineKey(fields.front(), wxS("\t"));
        if (key.Contains(wxS("COMP_CH_SETTINGS_END")))
            return false;
        if (key.Contains(wxS("END_ACQUISITION_SETTINGS")) || key.Contains(wxS("_SETTINGS_BEGIN")) ||
            key.Contains(wxS("_CALIBRATION_BEGIN")))
        {
            // A line of the enclosing block: the list ended without its end line.
            PushBackLine(stream, line);
            return false;
        }
        if (key.Contains(wxS("END_COMP_CHANNEL_SETTING")))
            return true;
        if (key.Contains(wxS("MARK_STRING")))
        {
            // Cut from the raw line instead of taken from fields, so colons within the mark text
            // survive.
            const int colon = line.Find(wxT(':'));
            m_markString = colon == wxNOT_FOUND ? wxString() : line.Mid(static_cast<size_t>(colon) + 1);
        }
        else if (key.Contains(wxS("EXTRA_PARAM")))
        {
            // Field 0 is the key. A token that does not parse is skipped without leaving a gap, so
            // the values after it move up one place.
            for (size_t n = 1; n < fields.size() && m_extraParameters.size() < MAX_EXTRA_PARAMETERS; ++n)
            {
                wxString token(fields[n]);
                token.Trim(true).Trim(false);
                double value = 0.0;
                if (ParseMemberDouble(token, value))
                    m_extraParameters.push_back(value);
            }
        }
        else if (key.Contains(wxS("FUNCTION")))
        {
            m_functionType = IntField(fields, 1);
            m_functionOption = IntField(fields, 2);
            m_channelName = fields.size() > 3 ? wxString(fields[3]).Trim(false) : wxString();
            // The expression runs to the line's last colon; it may hold colons itself.
            wxString expression;
            // Puts back the colons that splitting removed: fields "a" and "b" become "a:b" again.
            for (size_t n = 4; n < fields.size(); ++n)
                expression += (n > 4 ? wxS(":") : wxS("")) + fields[n];
            m_expression = expression.Trim(false);
        }
        else if (key.Contains(wxS("RAW_DATA_CH")))
        {
            // Sources index the 256-entry channel tables: anything else is "none".
            for (int k = 0; k < SOURCE_COUNT; ++k)
            {
                const int32_t source = IntField(fields, static_cast<size_t>(k) + 1);
                m_sourceChannels[k] = IsChannelNumber(source) ? source : -1;
            }
        }
        else if (key.Contains(wxS("PARAMETERS")))
        {
            m_samplingRate = DoubleField(fields, 1);
            for (int k = 0; k < PARAMETER_COUNT; ++k)
                m_parameters[k] = DoubleField(fields, static_cast<size_t>(k) + 2);
        }
    }
}

bool CCompChannelSettings::AppendDescription(wxString& text) const
{
    text << wxS("    FUNCTION: ") << m_channelName << wxS(": ") << m_expression << wxS(":\n");
    text << wxString::Format(wxS("    Data From Channels: %d, %d, %d, %d \n"), m_sourceChannels[0],
                             m_sourceChannels[1], m_sourceChannels[2], m_sourceChannels[3]);
    text << wxString::Format(wxS("    PARAMETERS: %g, %g, %g, %g \n"), m_parameters[0], m_parameters[1],
                             m_parameters[2], m_parameters[3]);
    if (!m_extraParameters.empty())
    {
        text << wxS("    EXTRA_PARAM:");
        for (double value : m_extraParameters)
            text << wxString::Format(wxS(" %g,"), value);
        text << wxS("\n");
    }
    return true;
}

// The channel name and sampling rate are not compared, so a change in those alone gives false.
// Equal settings still count as different when one of this object's sources is marked in changed.
bool CCompChannelSettings::DiffersFrom(const CCompChannelSettings& other, std::span<const uint64_t> changed) const
{
    for (int k = 0; k < SOURCE_COUNT; ++k)
        if (m_sourceChannels[k] != other.m_sourceChannels[k])
            return true;
    if (m_functionType != other.m_functionType || m_functionOption != other.m_functionOption)
        return true;
    for (int k = 0; k < PARAMETER_COUNT; ++k)
        if (Different(m_parameters[k], other.m_parameters[k]))
            return true;
    // The list sizes must be compared before the loop below, which indexes both lists by this
    // one's length.
    if (m_expression != other.m_expression || m_extraParameters.size() != other.m_extraParameters.size() ||
        m_markString != other.m_markString)
        return true;
    for (size_t k = 0; k < m_extraParameters.size(); ++k)
        if (Different(m_extraParameters[k], other.m_extraParameters[k]))
            return true;
    for (int32_t source : m_sourceChannels)
        if (IsSet(changed, source))
            return true;
    return false;
}

// number counts from 1. On an error, out is left untouched.
int32_t CCompChannelSettings::GetOnlineCalcData(int number, CKymOnlineCalcData& out) const
{
    if (!m_contextCalcData || number < 1 || static_cast<size_t>(number) > m_contextCalcData->size())
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    const CKymOnlineCalcData* record = (*m_contextCalcData)[static_cast<size_t>(number) - 1];
    if (!record)
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    out = *record;
    // The copy gets this channel's own rate in place of the record's; the shared record itself is
    // not altered.
    out.m_sampling_rate = m_samplingRate;
    return vgf::RESULT_OK;
}
