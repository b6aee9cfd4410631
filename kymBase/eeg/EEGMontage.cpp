/*
 * Reads and writes the text form of a montage and runs operations over all of its traces. Writing
 * escapes the name and puts out a parameter line, the name line and the channel lines between two
 * key lines; reading takes lines from a callback, recognises the keys and fills the record step by
 * step. The stream overloads only supply UTF-8 text and the global reference channel, then call
 * the general versions. Binding connects traces to display channels, and both the displayed range
 * and the list of missing electrodes are worked out from that result.
 */
#include "eeg/EEGMontage.h"

#include "channels/DisplayChannel.h"
#include "eeg/EEGSettings.h"
#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/MemberLines.h"

#include <wx/stream.h>

#include <algorithm>
#include <cmath>

namespace {

// The reader looks for these keys anywhere in a line, which lets it ignore the indentation. No key
// may therefore contain another one.
const wxString PARAMETERS_KEY = wxS("EEG_MONTAGE_DATA_PARAMETERS");
const wxString CHANNELS_BEGIN_KEY = wxS("EEG_MONTAGE_CHANNEL_DATA_BEGIN");
const wxString CHANNELS_END_KEY = wxS("EEG_MONTAGE_CHANNEL_DATA_END");
const wxString SETTINGS_END_KEY = wxS("END_ACQUISITION_EEG_SETTINGS");

} // namespace

double DisplayedYAxisRange(const CEEGMontage& montage)
{
    // An exact comparison is enough: 0.5 has an exact binary form, so it survives being written
    // and read as text.
    if (montage.m_yaxis_range != CEEGMontage::DEFAULT_RANGE)
        return montage.m_yaxis_range;
    double widest = 0.0;
    for (const CMontageChannelData& trace : montage.m_channels)
        if (trace.m_active_channel)
        {
            const double span = trace.m_active_channel->GetYMax() - trace.m_active_channel->GetYMin();
            // Infinite and NaN spans are passed over so that one bad channel cannot spoil the
            // result. The absolute value handles a reversed axis: top -100 and bottom 100 count as
            // 200. With spans of 200 and 500 the answer is 500; with no usable span it stays 0.5.
            if (std::isfinite(span))
                widest = std::max(widest, std::abs(span));
        }
    return widest > 0.0 ? widest : montage.m_yaxis_range;
}

void CEEGMontage::SetDefaults()
{
    m_type = TYPE_USER;
    m_yaxis_range = DEFAULT_RANGE;
}

// The backslash has to be escaped too, or a name holding a backslash followed by "n" would come
// back with a line end in it. The name A^B is written as A\^B.
wxString EscapeMontageName(const wxString& name)
{
    wxString text;
    text.reserve(name.length());
    for (const wxUniChar c : name)
    {
        if (c == '\\')
            text += wxS("\\\\");
        else if (c == '^')
            text += wxS("\\^");
        else if (c == '\r')
            text += wxS("\\r");
        else if (c == '\n')
            text += wxS("\\n");
        else
            text += c;
    }
    return text;
}

wxString UnescapeMontageName(const wxString& text)
{
    wxString name;
    name.reserve(text.length());
    for (size_t i = 0; i < text.length(); ++i)
    {
        const wxUniChar c = text[i];
        if (c != '\\' || i + 1 >= text.length())
        {
            name += c;
            continue;
        }
        const wxUniChar next = text[i + 1];
        if (next == '\\' || next == '^')
            name += next;
        else if (next == 'r')
            name += '\r';
        else if (next == 'n')
            name += '\n';
        else
        {
            // Not one of ours (a name written before names were escaped).
            name += c;
            // Only the backslash is consumed here; the character after it is handled by the next
            // round as ordinary text.
            continue;
        }
        ++i;
    }
    return name;
}

// "F7^Cz^" gives F7 and Cz, "a^^b" gives a, an empty part and b, and "^^" gives a single empty
// part.
std::vector<wxString> SplitMontageLine(const wxString& line)
{
    std::vector<wxString> parts;
    const size_t n = line.length();
    size_t pos = 0;
    for (bool first = true; pos <= n; first = false)
    {
        if (!first)
        {
            bool more = false;
            // Looks ahead for anything but carets, so that trailing carets end the split while an
            // empty part between two filled ones is kept.
            for (size_t i = pos; i < n && !more; ++i)
                more = line[i] != '^';
            if (!more)
                break;
        }
        else if (n == 0)
            break;
        size_t end = pos;
        // A backslash and the character after it are stepped over together, so an escaped caret
        // does not split. The bound check keeps a backslash at the very end from moving past the
        // line.
        while (end < n && line[end] != '^')
            end += line[end] == '\\' && end + 1 < n ? 2 : 1;
        parts.push_back(line.Mid(pos, end - pos));
        if (end >= n)
            break;
        pos = end + 1;
    }
    return parts;
}

bool WriteEEGMontageSettings(const CEEGMontage& montage, wxCLocaleTextOutputStream& out, int32_t referenceChannel)
{
    out << "    " << PARAMETERS_KEY << "^" << montage.m_yaxis_range << "^" << montage.m_type << "^"
        << referenceChannel << "^\n";
    out << EscapeMontageName(montage.m_name) << "\n";
    out << "    " << CHANNELS_BEGIN_KEY << "^" << static_cast<int32_t>(montage.m_channels.size()) << "\n";
    for (const CMontageChannelData& channel : montage.m_channels)
        channel.WriteLine(out);
    out << "    " << CHANNELS_END_KEY << "\n";
    return true;
}

bool WriteEEGMontageSettings(const CEEGMontage& montage, wxOutputStream& stream)
{
    wxCLocaleTextOutputStream out(stream, wxEOL_DOS, wxConvUTF8);
    return WriteEEGMontageSettings(montage, out, g_eeg_reference_channel);
}

// On false the record may already hold a new range, type and name, since these are stored before
// the channel header is checked. The parameter and name lines are optional: a block that starts at
// the channel header keeps the values from before.
bool ReadEEGMontageSettings(CEEGMontage& montage, const CEEGLineSource& nextLine, int32_t& referenceChannel)
{
    wxString line;
    if (!nextLine(line) || line.Contains(SETTINGS_END_KEY))
        return false;
    if (line.Contains(PARAMETERS_KEY))
    {
        const std::vector<wxString> parts = SplitMontageLine(line);
        // Part 0 is the key with its indentation, so the values start at part 1. Each is tested
        // for on its own, and a shorter line leaves the remaining values as they were.
        if (parts.size() > 1)
            montage.m_yaxis_range = CLocaleStringToDouble(parts[1], '.');
        if (parts.size() > 2)
            ParseLeadingInt(parts[2], montage.m_type);
        if (parts.size() > 3)
            ParseLeadingInt(parts[3], referenceChannel);
        wxString name;
        if (!nextLine(name))
            return false;
        montage.m_name = UnescapeMontageName(name);
        if (!nextLine(line))
            return false;
    }
    if (!line.Contains(CHANNELS_BEGIN_KEY))
        return false;
    // The channel lines decide how many traces there are, not the count.
    montage.m_channels.clear();
    // With a header count of 18 and 16 channel lines the montage gets 16 traces. The end of the
    // text or a line that does not parse also ends the list, and the traces read so far are kept.
    while (nextLine(line) && !line.Contains(CHANNELS_END_KEY))
    {
        CMontageChannelData channel;
        if (!channel.ParseLine(line))
            break;
        montage.m_channels.push_back(channel);
    }
    return true;
}

bool ReadEEGMontageSettings(CEEGMontage& montage, wxInputStream& stream)
{
    wxCLocaleTextInputStream in(stream, wxS(" \t"), wxConvUTF8);
    const CEEGLineSource next = [&](wxString& line) {
        // Asked before reading because ReadLine returns an empty string at the end, which would
        // look like an empty line.
        if (!stream.CanRead())
            return false;
        line = in.ReadLine();
        return true;
    };
    return ReadEEGMontageSettings(montage, next, g_eeg_reference_channel);
}

void BindMontageElectrodes(CEEGMontage& montage, const std::vector<CDisplayChannel*>& channels)
{
    for (CMontageChannelData& channel : montage.m_channels)
        channel.BindElectrodes(channels);
}

// The traces are bound to elements of the caller's vector, so they must be bound again after it is
// resized or replaced.
void BindMontageElectrodes(CEEGMontage& montage, std::vector<CDisplayChannel>& channels)
{
    std::vector<CDisplayChannel*> list;
    list.reserve(channels.size());
    for (CDisplayChannel& channel : channels)
        list.push_back(&channel);
    BindMontageElectrodes(montage, list);
}

std::vector<wxString> MissingMontageElectrodes(const CEEGMontage& montage)
{
    std::vector<wxString> missing;
    const auto add = [&missing](const wxString& name) {
        // A linear search keeps the names in trace order. The comparison is exact, so spellings
        // that differ in case are listed separately.
        if (std::none_of(missing.begin(), missing.end(), [&name](const wxString& m) { return m == name; }))
            missing.push_back(name);
    };
    for (const CMontageChannelData& trace : montage.m_channels)
    {
        if (!trace.m_active_channel && !trace.m_active_electrode.empty())
            add(trace.m_active_electrode);
        if (!trace.m_reference_channel && trace.WantsReference())
            add(trace.m_reference_electrode);
    }
    return missing;
}

void ComputeMontageBandPowers(CEEGMontage& montage)
{
    for (CMontageChannelData& channel : montage.m_channels)
        channel.ComputeBandPowers();
}

void ClearMontageBaselines(CEEGMontage& montage)
{
    for (CMontageChannelData& channel : montage.m_channels)
        channel.ClearBaseline();
}

void SetMontageBaselines(CEEGMontage& montage)
{
    for (CMontageChannelData& channel : montage.m_channels)
        channel.SetBaseline();
}
