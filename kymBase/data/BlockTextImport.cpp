// A block filled from a delimited text file: lines converted to the block's rate, a
// time column that jumps ending the block and handing the rest of the file on; and
// a file's columns added to a block as further channels.
#include "data/Block.h"

#include "analysis/KymFilter.h"
#include "data/ImportedBlockFolder.h"
#include "data/RateConversion.h"
#include "data/TextImportParameters.h"
#include "data/TextImportStream.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/stream.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The longest line taken from a file; a longer one is cut there.
constexpr size_t MAX_LINE = size_t{1} << 20;

// One line of the stream without its line end; false at the end of the stream.
bool ReadLine(wxInputStream& in, std::string& line)
{
    line.clear();
    bool any = false;
    while (true)
    {
        const int c = in.GetC();
        if (c == wxEOF)
            return any;
        any = true;
        if (c == '\n')
            break;
        if (line.size() < MAX_LINE)
            line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

// Blank delimiters merge and give no empty tokens; others (a tab too) end a token
// each, so that an empty field is an empty token; empty tokens at the end are dropped.
std::vector<std::string> Split(const std::string& line, const std::string& delimiters)
{
    const bool blanks = std::all_of(delimiters.begin(), delimiters.end(), [](char c) { return c == ' '; });
    std::vector<std::string> tokens;
    std::string token;
    for (char c : line)
    {
        if (delimiters.find(c) == std::string::npos)
        {
            token.push_back(c);
            continue;
        }
        if (!blanks || !token.empty())
            tokens.push_back(token);
        token.clear();
    }
    if (!blanks || !token.empty())
        tokens.push_back(token);
    while (!tokens.empty() && tokens.back().empty())
        tokens.pop_back();
    return tokens;
}

// Sign, digits, the decimal character, digits, an exponent; stops at the first other
// character; 0 for an empty or non-numeric token. Whatever the process locale.
double ParseNumber(const std::string& token, char decimal)
{
    size_t i = 0;
    while (i < token.size() && (token[i] == ' ' || token[i] == '\t'))
        ++i;
    std::string text;
    if (i < token.size() && (token[i] == '+' || token[i] == '-'))
        text.push_back(token[i++]);
    bool digits = false;
    while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i])))
        text.push_back(token[i++]), digits = true;
    if (i < token.size() && token[i] == decimal)
    {
        text.push_back('.');
        ++i;
        while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i])))
            text.push_back(token[i++]), digits = true;
    }
    if (!digits)
        return 0.0;
    if (i + 1 < token.size() && (token[i] == 'e' || token[i] == 'E'))
    {
        size_t j = i + 1;
        std::string exponent = "e";
        if (token[j] == '+' || token[j] == '-')
            exponent.push_back(token[j++]);
        bool any = false;
        while (j < token.size() && std::isdigit(static_cast<unsigned char>(token[j])) && exponent.size() < 6)
            exponent.push_back(token[j++]), any = true;
        if (any)
            text += exponent;
    }
    double value = 0.0;
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    if (std::from_chars(first, text.data() + text.size(), value).ec != std::errc())
        return 0.0;
    return std::isfinite(value) ? value : 0.0;
}

// The status texts and the gauge of an import, each told only when there is one.
struct CImportReport
{
    CImportReport(const CStatusText& status, const CProgressGauge& gauge)
        : show([&status](const wxString& text) {
              if (status)
                  status(text);
          }),
          progress([&gauge](int value) {
              if (gauge)
                  gauge(value);
          })
    {
    }
    std::function<void(const wxString&)> show;
    std::function<void(int)> progress;
};

// The lines of a file as the imports take them: the header lines are skipped unless
// a line handed back by the previous block comes first (it and every line after it
// are data then); the status and gauge move on every 1000, then 10,000 lines.
class CImportLines
{
public:
    CImportLines(wxInputStream& in, int32_t startRow, const wxString& pending,
                 const std::function<void(const wxString&)>& show, const std::function<void(int)>& progress)
        : m_in(in), m_start_row(std::max<int32_t>(0, startRow)), m_continued(!pending.empty()),
          m_carried(pending.utf8_string()), m_show(show), m_progress(progress)
    {
        std::string line;
        if (!m_continued)
            while (m_number + 1 < m_start_row && ReadLine(m_in, line))
                ++m_number;
    }
    // The next line and whether it holds data; false at the end of the file.
    bool Next(std::string& line, bool& data)
    {
        if (!m_carried.empty())
        {
            line.swap(m_carried);
            m_carried.clear();
        }
        else if (!ReadLine(m_in, line))
            return false;
        ++m_number;
        data = m_continued || m_number >= m_start_row;
        if (m_number > m_threshold)
        {
            m_show(wxString::Format(_("Reading File: Line# %d"), static_cast<int>(m_number)));
            m_threshold += 10000;
            m_counter = m_counter + 1 > 100 ? 0 : m_counter + 1;
            m_progress(m_counter);
        }
        return true;
    }

private:
    wxInputStream& m_in;
    int64_t m_start_row;
    bool m_continued;
    std::string m_carried;
    const std::function<void(const wxString&)>& m_show;
    const std::function<void(int)>& m_progress;
    int64_t m_number = -1; // the last line read
    int64_t m_threshold = 1000;
    int m_counter = 20;
};

// The rate conversion over a file's lines: on a tick counter a line is read when the
// read threshold lies below the tick, then the current line is emitted when the emit
// threshold does. emit(line) is called for data lines only and ends the conversion
// by returning false; the conversion also ends when a line is due at the file's end.
template <typename Emit>
void ConvertLines(const CRateConversion& steps, CImportLines& lines, Emit&& emit)
{
    const int64_t readStep = steps.GetReadStep();
    const int64_t emitStep = steps.GetEmitStep();
    // The ticks at which the next read and the next emit fall due.
    int64_t readAt = readStep + 1;
    int64_t emitAt = emitStep + 1;
    std::string current;
    bool have = false;
    bool data = false;
    while (true)
    {
        if (readAt <= emitAt)
        {
            if (!lines.Next(current, data))
                return;
            have = true;
            readAt += readStep;
            continue;
        }
        emitAt += emitStep;
        if (have && data && !emit(current))
            return;
    }
}

// How a line splits into numbers.
struct CLineFormat
{
    explicit CLineFormat(const CTextImportParameters& parameters)
        : delimiters(parameters.m_delimiters.utf8_string()), decimal(parameters.m_decimal_point == L',' ? ',' : '.')
    {
        if (delimiters.empty())
            delimiters = decimal == '.' ? "\t; ," : "\t; ";
    }
    std::string delimiters;
    char decimal;
};

// The 51-tap low-pass that smooths the repeated lines of a file slower than its
// block, applied around each sample (no delay: the samples keep their times) with
// the first and the last sample held beyond the ends, so that nothing is lost at
// either end and a constant stays what it is.
constexpr int SMOOTHING_TAPS = 51;

void SmoothRepeatedLines(CDataChannel& channel, int rate, int cutoff)
{
    CSampleStore& samples = channel.GetSamplesForWriting();
    if (samples.empty())
        return;
    CKymFilter filter;
    filter.DesignFIR(static_cast<float>(rate), 0.0f, static_cast<float>(cutoff), SMOOTHING_TAPS, 0);
    constexpr size_t half = SMOOTHING_TAPS / 2;
    const double first = samples.front();
    const double last = samples.back();
    // A full window of the first sample, so that the filter starts settled.
    for (size_t k = 0; k < 2 * half; ++k)
        filter.FilterSample(first);
    // Each output belongs to the sample fed half the taps before; it is written
    // only after every sample its window reads was fed.
    const size_t n = samples.size();
    for (size_t j = 0; j < n + half; ++j)
    {
        const double out = filter.FilterSample(j < n ? static_cast<double>(samples[j]) : last);
        if (j >= half)
            samples[j - half] = static_cast<float>(out);
    }
}

// The last start a block can have, in seconds from 1970 (the end of the year 9999).
constexpr double LAST_START_SECONDS = 253402300799.0;

// A rate the line conversion can take.
bool UsableRate(double rate)
{
    return rate >= 1.0 && rate <= 1e9;
}
} // namespace

void CBlock::TakeImportedSettings(const CAcquisitionSettings& settings)
{
    m_acquisition_settings = settings;
    m_acquisition_settings.m_analog_device_ends.reset();
    m_acquisition_settings.m_dac_device_ends = 0;
    m_acquisition_settings.m_device_flags = 0;
    CreateChannels();
}

int32_t CBlock::ImportFile(const CAcquisitionSettings& settings, CTextImportParameters parameters,
                           const wxString& folder, const CStatusText& status, const CProgressGauge& gauge,
                           wxInputStream& in, wxString& pending, bool& more, wxDateTime& start)
{
    const CImportReport report(status, gauge);
    const auto& show = report.show;
    const auto& progress = report.progress;
    more = false;
    progress(0);
    TakeImportedSettings(settings);
    m_marks.clear();
    m_acquisition_settings.SetStartTime(start);
    const double fileRate = parameters.m_file_rate;
    const double blockRate = GetRate();
    if (!UsableRate(fileRate) || !UsableRate(blockRate))
        return vgf::ERR_NO_SAMPLING_RATE;
    if (!wxFileName::DirExists(folder) && !wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL))
        return vgf::ERR_CREATING_FOLDER;
    SetWorkingFolder(folder);
    progress(10);
    for (CDataChannel* channel : m_channels)
        channel->ClearData();

    const CLineFormat format(parameters);
    CImportLines lines(in, parameters.m_starting_row, pending, show, progress);
    pending.clear();
    progress(20);

    int64_t samples = 0;
    double previousTime = 0.0;
    bool haveTime = false;
    double lastGap = 0.0;
    const size_t columns = static_cast<size_t>(std::max<int32_t>(0, parameters.m_channel_count));
    const int32_t skip = std::max<int32_t>(0, parameters.m_starting_column);
    const int64_t limit = CDataChannel::MAX_SAMPLE_COUNT;
    ConvertLines(CRateConversion::Capped(static_cast<int64_t>(fileRate), static_cast<int64_t>(blockRate)), lines,
                 [&](const std::string& line) {
                     const std::vector<std::string> tokens = Split(line, format.delimiters);
                     size_t next = static_cast<size_t>(skip);
                     if (parameters.m_discontinuous != 0)
                     {
                         const double time = tokens.empty() ? 0.0 : ParseNumber(tokens[0], format.decimal);
                         if (haveTime && time - previousTime > 2.0 / fileRate)
                         {
                             pending = wxString::FromUTF8(line);
                             more = true;
                             lastGap = time - previousTime;
                             return false;
                         }
                         previousTime = time;
                         haveTime = true;
                         // The time is the first token; the columns skipped before the data count it.
                         next = 1 + static_cast<size_t>(std::max<int32_t>(0, skip - 1));
                     }
                     for (size_t c = 0; c < columns && c < m_channels.size(); ++c, ++next)
                     {
                         if (next >= tokens.size())
                             break;
                         m_channels[c]->AppendScaledValue(ParseNumber(tokens[next], format.decimal));
                     }
                     return ++samples < limit;
                 });
    progress(80);
    int64_t count = samples;
    for (size_t c = 0; c < columns && c < m_channels.size(); ++c)
        count = std::min<int64_t>(count, m_channels[c]->GetSampleCount());
    SetPointCount(static_cast<int32_t>(count));
    // Every channel holds the block's length, as its file does: one longer (a short
    // line left another behind) is cut, one the file has no column for (an output
    // left on in the settings) holds zeros.
    for (size_t p = 0; p < m_channels.size(); ++p)
    {
        CDataChannel& channel = *m_channels[p];
        if (channel.GetSampleCount() > count)
            channel.Resize(static_cast<int>(count));
        else if (p >= columns)
            while (channel.GetSampleCount() < count)
                channel.AppendScaledValue(0.0);
    }
    // A file slower than the block has its lines repeated: the repeats are smoothed
    // by a low-pass at half the file's rate (none below 2 lines a second, where that
    // cut-off would be 0).
    const int cutoff = static_cast<int>(fileRate) / 2;
    if (fileRate < blockRate && cutoff >= 1)
        for (size_t c = 0; c < columns && c < m_channels.size(); ++c)
            SmoothRepeatedLines(*m_channels[c], static_cast<int>(blockRate), cutoff);
    if (more)
    {
        // The next block starts that much later. A jump of the time column that
        // would take it past any date (or to infinity) is a damaged file.
        const double advance = std::trunc(samples / blockRate + lastGap);
        if (!start.IsValid() || !(start.GetValue().ToDouble() / 1000.0 + advance <= LAST_START_SECONDS))
            return vgf::ERR_TEXT_TIME_OUT_OF_RANGE;
        start += wxTimeSpan::Seconds(static_cast<wxLongLong_t>(advance));
    }

    show(_("Saving File: Settings..."));
    const int32_t written = WriteImportedBlockFolder(
        *this, folder, [&](int channel) { show(wxString::Format(_("Saving File: Channel# %d"), channel)); }, progress);
    if (written != vgf::RESULT_OK)
        return written;
    progress(100);
    show(_("Done Reading File"));
    return vgf::RESULT_OK;
}

int32_t CBlock::ImportAppendFile(const CAcquisitionSettings& settings, CTextImportParameters parameters,
                                 const CStatusText& status, const CProgressGauge& gauge)
{
    const CImportReport report(status, gauge);
    const auto& show = report.show;
    const auto& progress = report.progress;
    progress(0);
    const int first = parameters.m_first_channel;
    const int count = parameters.m_channel_count;
    const int inputs = static_cast<int>(std::min<size_t>(settings.m_ain_settings.size(), 64));
    if (first < 0 || count < 1 || count > inputs || first > inputs - count)
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    // The columns go beside the block's channels, never over one.
    for (int i = first; i < first + count; ++i)
        if (FindDataChannel(i) != nullptr)
            return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    const double fileRate = parameters.m_file_rate;
    const double blockRate = GetRate();
    if (!UsableRate(fileRate) || !UsableRate(blockRate))
        return vgf::ERR_NO_SAMPLING_RATE;
    const wxString folder = GetWorkingFolder();
    if (folder.empty() || !wxFileName::DirExists(folder))
        return vgf::ERR_INVALID_BLOCK;
    CTextImportStream file(parameters.m_file_name);
    if (!file.IsOk())
        return vgf::ERR_OPEN_FILE_READ;

    // The block's settings with the new channels, as they will be once the file is in.
    CAcquisitionSettings changed = m_acquisition_settings;
    if (changed.m_ain_settings.size() < static_cast<size_t>(first + count))
    {
        const size_t old = changed.m_ain_settings.size();
        changed.m_ain_settings.resize(static_cast<size_t>(first + count));
        for (size_t i = old; i < changed.m_ain_settings.size(); ++i)
            changed.m_ain_settings[i].SetModeIndex(-1);
        changed.m_num_analog_inputs = std::max<int32_t>(changed.m_num_analog_inputs, first + count);
    }
    uint64_t used = changed.m_analog_used;
    std::vector<CDataChannel> added;
    added.reserve(static_cast<size_t>(count));
    for (int i = first; i < first + count; ++i)
    {
        CChannelUnitsSettings& entry = changed.m_ain_settings[static_cast<size_t>(i)];
        entry = settings.m_ain_settings[static_cast<size_t>(i)];
        const size_t k = static_cast<size_t>(i - first);
        if (k < parameters.m_titles.size())
            entry.SetTitle(parameters.m_titles[k]);
        if (k < parameters.m_units.size())
        {
            entry.SetUnits(parameters.m_units[k]);
            entry.SetHardwareUnits(parameters.m_units[k]);
        }
        entry.SetModeIndex(0);
        used |= uint64_t{1} << i;
        changed.m_displayed.set(static_cast<size_t>(i));
        added.emplace_back(i).InitCalibration(entry, i);
    }
    changed.SetAnalogChannelBits(used);
    progress(10);

    const CLineFormat format(parameters);
    CImportLines lines(file.Get(), parameters.m_starting_row, wxString(), show, progress);
    progress(20);
    const int32_t points = GetPointCount();
    const size_t skip = static_cast<size_t>(std::max<int32_t>(0, parameters.m_starting_column));
    int64_t imported = 0;
    if (points > 0)
        ConvertLines(CRateConversion::Capped(static_cast<int64_t>(fileRate), static_cast<int64_t>(blockRate)), lines,
                     [&](const std::string& line) {
                         const std::vector<std::string> tokens = Split(line, format.delimiters);
                         size_t next = skip;
                         for (CDataChannel& channel : added)
                         {
                             if (next >= tokens.size())
                                 break;
                             channel.AppendScaledValue(ParseNumber(tokens[next++], format.decimal));
                         }
                         return ++imported < points;
                     });
    progress(80);
    // A short file is padded to the block's length.
    for (CDataChannel& channel : added)
        while (channel.GetSampleCount() < points)
            channel.AppendScaledValue(0.0);

    show(_("Saving File: Settings..."));
    std::vector<const CDataChannel*> files;
    for (const CDataChannel& channel : added)
        files.push_back(&channel);
    const int32_t written = WriteAddedChannels(changed, files, points, folder, [&](int channel) {
        show(wxString::Format(_("Saving File: Channel# %d"), first + channel));
    });
    if (written != vgf::RESULT_OK)
        return written;
    progress(90);

    // Only now the block changes: its channels are made anew from the settings and
    // take back the samples they held, the new ones the file's.
    std::vector<std::pair<int, CSampleStore>> kept;
    for (CDataChannel* channel : m_channels)
        kept.emplace_back(channel->GetChannelIndex(), std::move(channel->GetSamplesForWriting()));
    for (CComputedDataChannel& channel : m_computed_channels)
        kept.emplace_back(channel.GetChannelIndex(), std::move(channel.GetSamplesForWriting()));
    for (CDataChannel& channel : added)
        kept.emplace_back(channel.GetChannelIndex(), std::move(channel.GetSamplesForWriting()));
    TakeImportedSettings(changed);
    for (auto& [index, samples] : kept)
        if (CDataChannel* channel = FindDataChannel(index))
            channel->GetSamplesForWriting() = std::move(samples);
    SetPointCount(points);
    progress(100);
    show(_("Done Reading File"));
    return vgf::RESULT_OK;
}
