// Row exports of a block: segments around marks, stimulus responses and RR
// intervals, written into a file the data module opened for every block of the
// recording; and the block's simulation file.
#include "data/Block.h"

#include "analysis/KymPeriodic.h"
#include "analysis/StimRespMeasurementSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/SimulationFile.h"
#include "analysis/CompChannelSettings.h"
#include "data/EDFWriter.h"
#include "data/ExportParameters.h"
#include "foundation/CFormat.h"

#include <wx/filename.h>
#include <wx/intl.h>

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
    // The C locale keeps the decimal point a full stop, so a locale with a decimal comma cannot
    // split one number into two cells.
    line += FormatCLocale(format, value).utf8_string();
    line += ',';
}

// A window count or position in samples: seconds x rate + base, truncated; false
// when that is no usable index.
bool SampleAt(double seconds, double rate, int64_t base, int64_t& index)
{
    // The base is added before the cut, so truncation works on the final position: -0.0015 s at
    // 1000 Hz from base 100 gives 98.5 and so 98, not 99.
    const double at = std::trunc(rate * seconds + static_cast<double>(base));
    // Checked before the cast, because converting NaN, infinity or a value too large for int64_t
    // is undefined. Up to 1e15 a double still holds every whole number exactly.
    if (!std::isfinite(at) || std::fabs(at) > 1e15)
        return false;
    index = static_cast<int64_t>(at);
    return true;
}

// Microvolts per unit of a channel in volts, millivolts, microvolts or nanovolts;
// 0 for a unit that is no voltage.
double MicrovoltsPerUnit(const wxString& units)
{
    // The comparison is exact and case-sensitive, so the unit has to be normalised first. The 0
    // for any other text is a marker, not a factor: ExportSimulationFile tests for it and puts its
    // own factor in place.
    const std::string standard = CEDFWriter::StandardUnits(units);
    return standard == "V" ? 1e6 : standard == "mV" ? 1e3 : standard == "uV" ? 1.0 : standard == "nV" ? 1e-3 : 0.0;
}

// One response of a stimulus over [from, to) of a store (0 <= from < to <= size).
double MeasureResponse(const CSampleStore& s, int64_t from, int64_t to, int64_t onset, double rate, int32_t kind,
                       double level)
{
    // Times are relative to the onset and turn negative for samples before it: index 110 with
    // onset 100 at 500 Hz gives 20 ms.
    auto ms = [&](int64_t index) { return static_cast<double>(index - onset) * 1000.0 / rate; };
    const float* first = s.data() + from;
    const float* last = s.data() + to;
    switch (kind)
    {
    case STIM_RESP_MEAN:
    case STIM_RESP_AREA:
    {
        double sum = 0.0;
        for (const float* p = first; p != last; ++p)
            sum += *p;
        if (kind == STIM_RESP_MEAN)
            return sum / static_cast<double>(to - from);
        // Trapezoidal rule: the two end samples count half, and dividing by the rate multiplies by
        // the sample spacing. Values 1, 2, 3 at 1000 Hz give (6 - 2) / 1000 = 0.004 unit-seconds;
        // a single sample gives 0.
        return (sum - (static_cast<double>(*first) + static_cast<double>(*(last - 1))) / 2.0) / rate;
    }
    case STIM_RESP_MAXIMUM: return *std::max_element(first, last);
    case STIM_RESP_MINIMUM: return *std::min_element(first, last);
    // Among equal largest values max_element returns the earliest, so the time is that of the
    // first peak; the minimum below behaves alike.
    case STIM_RESP_TIME_TO_MAX: return ms(from + (std::max_element(first, last) - first));
    case STIM_RESP_TIME_TO_MIN: return ms(from + (std::min_element(first, last) - first));
    case STIM_RESP_RESPONSE_TIME:
    case STIM_RESP_CORRECT_RESPONSE_TIME:
    {
        // The level must be exceeded, not just reached. If the first sample already lies above it,
        // the result is the time of the window's start; -1 stands for no such sample.
        const float* above = std::find_if(first, last, [level](float v) { return v > level; });
        return above == last ? -1.0 : ms(from + (above - first));
    }
    default: return 0.0;
    }
}

// Adds the line end, writes the text and empties the string even when the write fails, so a caller
// can build its next row in the same string.
bool WriteLine(wxOutputStream& stream, std::string& line)
{
    // These row files end their lines as the platform does, unlike the block members.
    line += wxString(wxTextBuffer::GetEOL()).utf8_string();
    const bool ok = stream.WriteAll(line.data(), line.size());
    line.clear();
    return ok;
}
} // namespace

// Finds the samples behind a channel number for the row exports. The pointer is borrowed, not
// owned, and is null for an invalid number or a channel this block does not have, so callers test
// it before use.
const CSampleStore* CBlock::ChannelStore(int32_t channel)
{
    if (!IsChannelNumber(channel))
        return nullptr;
    // A registered store takes precedence over the data channel of the same number.
    if (const CSampleStore* registered = GetRegisteredStore(channel))
        return registered;
    const CDataChannel* data = FindDataChannel(channel);
    return data == nullptr ? nullptr : &data->GetSamples();
}

wxString CBlock::TimeOfDay(double index) const
{
    // Whole milliseconds, cut rather than rounded: index 1 at 256 Hz is 3.90625 ms and shows as 3.
    const double ms = std::trunc(index / GetRate() * 1000.0);
    // With a rate of 0 the division gives infinity or NaN, which must not reach the integer cast;
    // the block's start time is used then.
    const wxDateTime at = GetStartTime() + wxTimeSpan::Milliseconds(std::isfinite(ms) ? static_cast<wxLongLong_t>(ms) : 0);
    return at.Format("%Y-%m-%d %H:%M:%S.%l");
}

// Writes one row for each mark whose text begins with m_mark_text: the mark's time of day, then
// the samples of the segment around it. Marks beginning with m_skip_text veto the segments they
// fall into. A failed write ends the export with the earlier rows already in the stream.
int32_t CBlock::ExportSegments(wxOutputStream& stream, const CSegmentExportData& data)
{
    const CSampleStore* store = ChannelStore(data.m_channel);
    if (store == nullptr)
        return vgf::ERR_INVALID_CHANNEL;
    const double rate = GetRate();
    const auto n = static_cast<int64_t>(store->size());
    std::vector<int64_t> skips;
    // Every text starts with an empty prefix, so without this test an empty skip text would turn
    // all marks into vetoes.
    if (!data.m_skip_text.empty())
        for (const CMark& mark : m_marks)
            if (mark.GetMarkValue().StartsWith(data.m_skip_text))
                skips.push_back(mark.GetDatapointIndex());
    std::string line;
    for (const CMark& mark : m_marks)
    {
        if (!mark.GetMarkValue().StartsWith(data.m_mark_text))
            continue;
        // m_start counts backwards from the mark. At 1000 Hz a mark at 5000 with start 0.5 and
        // duration 2 gives first = 4500 and last = 6500, a row of 2000 samples.
        const double e = mark.GetDatapointIndex() - rate * data.m_start;
        const double length = rate * data.m_duration;
        if (!std::isfinite(e) || !std::isfinite(length) || std::fabs(e) > 1e15 || std::fabs(length) > 1e15)
            continue;
        const auto first = static_cast<int64_t>(std::trunc(e));
        const auto last = static_cast<int64_t>(std::trunc(static_cast<double>(first) + length));
        // Both ends count here, whereas the cells below stop before last: with a segment from 4500
        // to 6500, a skip mark at 6500 still drops it.
        if (std::any_of(skips.begin(), skips.end(), [&](int64_t s) { return first <= s && s <= last; }))
            continue;
        // The row carries the time of the mark, not that of the segment's first sample.
        line = TimeOfDay(mark.GetDatapointIndex()).utf8_string();
        line += ',';
        // A segment that starts before the recording is padded in front, never behind.
        for (int64_t i = first; i < 0 && i < last; ++i)
            line += "0,";
        // With first = -3 and last = 2 the loop above writes three zeros and this one samples 0
        // and 1. A segment that runs past the recording gives a shorter row.
        for (int64_t i = std::max<int64_t>(first, 0); i < last && i < n; ++i)
            AppendCell(line, "%f", (*store)[static_cast<size_t>(i)]);
        if (!WriteLine(stream, line))
            return vgf::ERR_OPEN_FILE_WRITE;
    }
    return vgf::RESULT_OK;
}

// Writes RR intervals in one of two ways: with cycles set, CKymPeriodic finds them in the signal
// using the two limits; otherwise the channel is read as beats per minute and the limits play no
// part. A channel without a store writes nothing and still returns RESULT_OK.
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
    // A rate that gives no sample times would never move the walk on.
    if (!(rate > 0.0) || !std::isfinite(rate))
        return vgf::ERR_SAMPLING_RATE_TOO_LOW;
    std::string line;
    const size_t n = store->size();
    for (size_t i = 0; i < n;)
    {
        const float beatsPerMinute = (*store)[i];
        // The negated comparison also catches NaN, which would pass a plain test for <= 0.
        if (!(beatsPerMinute > 0.0f) || !std::isfinite(beatsPerMinute))
        {
            ++i; // no beat to measure here
            continue;
        }
        // Seconds per beat: 75 beats per minute give 0.8 s, which at 1000 Hz moves the walk on by
        // 800 samples.
        const auto interval = static_cast<float>(60.0 / static_cast<double>(beatsPerMinute));
        // The RR file's lines end in CR LF whatever the platform.
        line = FormatCLocale("%f", static_cast<double>(interval)).utf8_string() + "\r\n";
        if (!stream.WriteAll(line.data(), line.size()))
            return vgf::ERR_OPEN_FILE_WRITE;
        // The next beat lies one interval on; at least one sample, so that the
        // walk always reaches the end.
        const double step = std::trunc(static_cast<double>(interval) * rate);
        // The step is compared before it is cast, since a tiny rate per minute can give one too
        // large for size_t. A step of n or more ends the walk, and one below a sample becomes 1:
        // 0.3 s at 2 Hz is 0.6, cut to 0.
        i += step >= 1.0 && step < static_cast<double>(n) ? static_cast<size_t>(step) : (step >= 1.0 ? n : 1);
    }
    return vgf::RESULT_OK;
}

// Writes one row per mark that matches the stimulus's mask, with one cell per response measured
// from the onset. The header flag belongs to the caller and is cleared once the header is written,
// so later calls with the same flag add rows alone.
int32_t CBlock::ExportStimulusResponses(wxOutputStream& stream, const CStimRespMeasurementSettings& settings,
                                       int32_t stimulus, bool& header)
{
    if (stimulus < 0 || static_cast<size_t>(stimulus) >= settings.m_stimuli.size())
        return vgf::ERR_INSUFFICIENT_DATA;
    const CStimRespStimulus& entry = settings.m_stimuli[static_cast<size_t>(stimulus)];
    std::string line;
    if (header)
    {
        wxString head = entry.GetDescription(m_acquisition_settings.GetChannelTitle(entry.m_correct_response_channel));
        for (const CStimRespResponse& response : settings.m_responses)
            head += response.GetDescription(m_acquisition_settings.GetChannelTitle(response.m_channel));
        head += "Time,Mark,Stim Offset(ms),";
        for (const CStimRespResponse& response : settings.m_responses)
            head += response.m_name + ",";
        line = head.utf8_string();
        if (!WriteLine(stream, line))
            return vgf::ERR_OPEN_FILE_WRITE;
        header = false;
    }
    const double rate = GetRate();
    if (!(rate > 0.0) || !std::isfinite(rate))
        return vgf::RESULT_OK; // no sample has a time
    const CSampleStore* detection = ChannelStore(settings.m_reposition_channel);
    // The largest move is given in milliseconds.
    int64_t window = 0;
    // A limit that gives no usable count becomes 0, which switches the search off: no onset moves
    // and the offset cell reads "-".
    if (!SampleAt(settings.m_max_offset / 1000.0, rate, 0, window))
        window = 0;
    for (const CMark& mark : m_marks)
    {
        if (mark.GetKind() >= 900 || !mark.MatchesPattern(entry.m_mark_mask))
            continue;
        int64_t onset = mark.GetDatapointIndex();
        int64_t moved = 0;
        if (detection != nullptr)
        {
            const auto n = static_cast<int64_t>(detection->size());
            // Looks for the first sample from the mark on that is not below the threshold. The
            // bounds are tested before the sample is read. At 1000 Hz with a limit of 50 ms, a
            // crossing 12 samples on moves the onset by 12 and writes 12 as the offset.
            while (moved < window && onset + moved >= 0 && onset + moved < n &&
                   (*detection)[static_cast<size_t>(onset + moved)] < settings.m_reposition_threshold)
                ++moved;
            // A search that runs off the recording found no crossing.
            if (moved < window && (onset + moved < 0 || onset + moved >= n))
                moved = window;
            // When no crossing was found the onset stays at the mark, and the responses are still
            // measured from there.
            if (moved < window)
                onset += moved;
        }
        // This is the time of the onset after any move, so it can differ from the mark's own time.
        line = TimeOfDay(static_cast<double>(onset)).utf8_string();
        line += ',';
        line += mark.GetMarkValue().utf8_string();
        line += ',';
        if (moved < window)
            AppendCell(line, "%g", static_cast<double>(moved) * 1000.0 / rate);
        else
            line += "-,";
        for (const CStimRespResponse& response : settings.m_responses)
        {
            // The correct response is sought on the stimulus's own channel; the other kinds use
            // the channel set in the response.
            const int32_t channel =
                response.m_kind == STIM_RESP_CORRECT_RESPONSE_TIME ? entry.m_correct_response_channel : response.m_channel;
            const CSampleStore* store = ChannelStore(channel);
            int64_t from = 0;
            int64_t to = 0;
            // The window is laid from the moved onset. Requiring from < to keeps MeasureResponse
            // from dividing by 0 or taking the extreme of an empty range. A response that fails
            // gets "-", so the columns stay aligned with the header.
            if (store == nullptr || !SampleAt(response.m_from, rate, onset, from) ||
                !SampleAt(response.m_to, rate, onset, to) || from < 0 || from >= to ||
                to >= static_cast<int64_t>(store->size()))
            {
                line += "-,";
                continue;
            }
            AppendCell(line, "%g",
                       MeasureResponse(*store, from, to, onset, rate, response.m_kind, response.m_threshold));
        }
        if (!WriteLine(stream, line))
            return vgf::ERR_OPEN_FILE_WRITE;
    }
    return vgf::RESULT_OK;
}

// Writes up to two traces over a time window into a simulation file. The arguments first and
// second are positions in traces, not channel numbers. With nothing to export it returns RESULT_OK
// without writing a file or touching the report.
int32_t CBlock::ExportSimulationFile(const wxString& path, const std::vector<CDisplayChannel*>& traces, double start,
                                     double duration, int32_t first, int32_t second, ExportReport* report)
{
    const double rate = GetRate();
    if (traces.empty() || !(rate >= 1.0) || !std::isfinite(rate) || rate > INT32_MAX)
        return vgf::RESULT_OK;
    // The file is given a whole number of samples per second, and the window below is computed
    // with that same number. A rate under 1 would be cut to 0, hence the test above.
    const auto whole = static_cast<int32_t>(std::trunc(rate));
    const double blockSeconds = static_cast<double>(GetPointCount()) / rate;
    // A window that reaches past the block is cut at the block's end.
    const double endTime = start + duration <= blockSeconds ? start + duration : blockSeconds;
    const double from = std::trunc(whole * start);
    // At 250 Hz, start 1.5 s and end 3.5 s give from = 375 and count = 875 - 375 = 500.
    const double count = std::trunc(whole * endTime - from);
    // Both values are cast to int32_t for the writer, so they must be finite and in range first;
    // an empty window ends here too.
    if (!std::isfinite(from) || !std::isfinite(count) || !(count > 0.0) || from < 0.0 || from > INT32_MAX ||
        count > INT32_MAX)
        return vgf::RESULT_OK;
    // Gives null for a position outside the list, a null trace, or a channel that is absent or
    // empty in this block, so the rest of the method has one case to handle.
    auto samplesOf = [&](int32_t index) -> const CSampleStore* {
        if (index < 0 || static_cast<size_t>(index) >= traces.size() || traces[static_cast<size_t>(index)] == nullptr)
            return nullptr;
        const CDataChannel* data = FindDataChannel(traces[static_cast<size_t>(index)]->GetChannelIndex());
        return data != nullptr && data->GetSampleCount() > 0 ? &data->GetSamples() : nullptr;
    };
    const CSampleStore* one = samplesOf(first);
    const CSampleStore* two = samplesOf(second);
    const CDisplayChannel* traceOne = one != nullptr ? traces[static_cast<size_t>(first)] : nullptr;
    const CDisplayChannel* traceTwo = two != nullptr ? traces[static_cast<size_t>(second)] : nullptr;
    // The file's first channel is the first one that exists.
    if (one == nullptr)
    {
        std::swap(one, two);
        // The traces are swapped together with the stores; otherwise units, factors and notes
        // would belong to the wrong channel.
        std::swap(traceOne, traceTwo);
    }
    if (one == nullptr)
        return vgf::RESULT_OK;
    // The file holds microvolts: each channel is converted from its own unit, and one
    // in a unit that is no voltage is taken as millivolts, as the export dialog asks.
    const CDisplayChannel* exported[2] = {traceOne, traceTwo};
    double factors[2] = {1000.0, 1000.0};
    std::vector<wxString> notes;
    const wxString name = wxFileName(path).GetFullName();
    for (int c = 0; c < 2; ++c)
        if (exported[c] != nullptr)
        {
            factors[c] = MicrovoltsPerUnit(exported[c]->GetUnitsText());
            if (factors[c] == 0.0)
            {
                factors[c] = 1000.0;
                // A unit made of blanks alone is trimmed to nothing and reported as no unit.
                const wxString units = wxString(exported[c]->GetUnitsText()).Trim(true).Trim(false);
                notes.push_back(
                    units.empty()
                        ? wxString::Format(_("%s: \"%s\" has no unit: its values were written as millivolts."), name,
                                           exported[c]->GetTitle())
                        : wxString::Format(_("%s: \"%s\" is in %s, not in volts: its values were written as "
                                             "millivolts."),
                                           name, exported[c]->GetTitle(), units));
            }
        }
    SimulationFile::SHeld held[2];
    // The order of stores, factors and held entries must match exported[], as the notes below pair
    // them by index.
    const int32_t result = SimulationFile::Write(path, whole, static_cast<int32_t>(count), static_cast<int32_t>(from),
                                                 one, two, factors[0], factors[1], held);
    if (result == vgf::RESULT_OK && report != nullptr)
    {
        report->files.push_back(path);
        // What a word of the file cannot hold is said, channel by channel.
        for (int c = 0; c < 2; ++c)
        {
            if (exported[c] == nullptr)
                continue;
            const wxString title = exported[c]->GetTitle();
            if (held[c].beyond > 0)
                notes.push_back(wxString::Format(
                    wxPLURAL("%s: %lld of the %lld values of \"%s\" lies beyond what the file holds (-32.768 to "
                             "32.767 mV) and was written as its end; it was %s %s.",
                             "%s: %lld of the %lld values of \"%s\" lie beyond what the file holds (-32.768 to "
                             "32.767 mV) and were written as its ends; the farthest was %s %s.",
                             held[c].beyond),
                    name, static_cast<long long>(held[c].beyond), static_cast<long long>(count), title,
                    wxString::Format("%g", held[c].farthest), wxString(exported[c]->GetUnitsText()).Trim()));
            if (held[c].not_numbers > 0)
                notes.push_back(wxString::Format(
                    wxPLURAL("%s: %lld value of \"%s\" is not a number and was written as 0.",
                             "%s: %lld values of \"%s\" are not numbers and were written as 0.", held[c].not_numbers),
                    name, static_cast<long long>(held[c].not_numbers), title));
        }
        // The notes are handed over after a successful write, with those about units ahead of
        // those about values; a failed write leaves the report unchanged.
        report->notes.insert(report->notes.end(), notes.begin(), notes.end());
    }
    return result;
}
