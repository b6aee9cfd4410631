// Row exports of a block: segments around marks and RR intervals, written into a
// file the data module opened for every block of the recording.
#include "data/Block.h"

#include "analysis/KymPeriodic.h"
#include "computed/CompChannelSettings.h"
#include "foundation/CFormat.h"

#include <wx/stream.h>
#include <wx/textbuf.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// Appends one number and a comma in the C locale.
void AppendCell(std::string& line, const char* format, double value)
{
    line += FormatCLocale(format, value).utf8_string();
    line += ',';
}

bool WriteLine(wxOutputStream& stream, std::string& line)
{
    // These row files end their lines as the platform does, unlike the block members.
    line += wxString(wxTextBuffer::GetEOL()).utf8_string();
    const bool ok = stream.WriteAll(line.data(), line.size());
    line.clear();
    return ok;
}
} // namespace

const CSampleStore* CBlock::ChannelStore(int32_t channel)
{
    if (!IsChannelNumber(channel))
        return nullptr;
    if (const CSampleStore* registered = GetRegisteredStore(channel))
        return registered;
    const CDataChannel* data = FindDataChannel(channel);
    return data == nullptr ? nullptr : &data->GetSamples();
}

wxString CBlock::TimeOfDay(double index) const
{
    const double ms = std::trunc(index / GetRate() * 1000.0);
    const wxDateTime at = GetStartTime() + wxTimeSpan::Milliseconds(std::isfinite(ms) ? static_cast<wxLongLong_t>(ms) : 0);
    return at.Format("%Y-%m-%d %H:%M:%S.%l");
}

int32_t CBlock::ExportSegments(wxOutputStream& stream, const CSegmentExportData& data)
{
    const CSampleStore* store = ChannelStore(data.m_channel);
    if (store == nullptr)
        return vgf::ERR_INVALID_CHANNEL;
    const double rate = GetRate();
    const auto n = static_cast<int64_t>(store->size());
    std::vector<int64_t> skips;
    if (!data.m_skip_text.empty())
        for (const CMark& mark : m_marks)
            if (mark.GetMarkValue().StartsWith(data.m_skip_text))
                skips.push_back(mark.GetDatapointIndex());
    std::string line;
    for (const CMark& mark : m_marks)
    {
        if (!mark.GetMarkValue().StartsWith(data.m_mark_text))
            continue;
        const double e = mark.GetDatapointIndex() - rate * data.m_start;
        const double length = rate * data.m_duration;
        if (!std::isfinite(e) || !std::isfinite(length) || std::fabs(e) > 1e15 || std::fabs(length) > 1e15)
            continue;
        const auto first = static_cast<int64_t>(std::trunc(e));
        const auto last = static_cast<int64_t>(std::trunc(static_cast<double>(first) + length));
        if (std::any_of(skips.begin(), skips.end(), [&](int64_t s) { return first <= s && s <= last; }))
            continue;
        line = TimeOfDay(mark.GetDatapointIndex()).utf8_string();
        line += ',';
        // A segment that starts before the recording is padded in front, never behind.
        for (int64_t i = first; i < 0 && i < last; ++i)
            line += "0,";
        for (int64_t i = std::max<int64_t>(first, 0); i < last && i < n; ++i)
            AppendCell(line, "%f", (*store)[static_cast<size_t>(i)]);
        if (!WriteLine(stream, line))
            return vgf::ERR_OPEN_FILE_WRITE;
    }
    return vgf::RESULT_OK;
}

int32_t CBlock::ExportRRIntervals(double upper, double lower, int32_t channel, wxOutputStream& stream, bool cycles)
{
    const CSampleStore* store = ChannelStore(channel);
    if (store == nullptr)
        return vgf::RESULT_OK;
    const double rate = GetRate();
    if (cycles)
    {
        // The cycle finder of the periodic channel functions, set up as for a rate channel.
        CCompChannelSettings definition;
        definition.m_samplingRate = rate;
        definition.m_functionOption = 2;
        definition.SetParameter(0, rate);
        definition.SetParameter(1, upper);
        definition.SetParameter(2, lower);
        return CKymPeriodic(definition).WriteIntervals(*store, stream);
    }
    std::string line;
    const size_t n = store->size();
    for (size_t i = 0; i < n;)
    {
        const float beatsPerMinute = (*store)[i];
        if (!(beatsPerMinute > 0.0f) || !std::isfinite(beatsPerMinute))
        {
            ++i; // no beat to measure here
            continue;
        }
        const float interval = 60.0f / beatsPerMinute;
        line = FormatCLocale("%f", static_cast<double>(interval)).utf8_string();
        if (!WriteLine(stream, line))
            return vgf::ERR_OPEN_FILE_WRITE;
        // The next beat lies one interval on.
        const double step = std::trunc(static_cast<double>(interval) * rate);
        i += step >= 1.0 && step < static_cast<double>(n) ? static_cast<size_t>(step) : (step >= 1.0 ? n : 1);
    }
    return vgf::RESULT_OK;
}
