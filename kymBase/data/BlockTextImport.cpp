// A block filled from a delimited text file: one sample a line when the block has
// the file's rate, the lines converted by the band-limited resampler when it has
// another; a time column that jumps ending the block and handing the rest of the
// file on; and a file's columns added to a block as further channels.
#include "data/Block.h"

#include "data/BandLimitedResampler.h"
#include "data/ImportedBlockFolder.h"
#include "data/TextImportParameters.h"
#include "data/TextImportStream.h"
#include "foundation/CFormat.h"
#include "foundation/DiagnosticLog.h"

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

// How far a written time may lie from the time it stands for: half its last
// digit's place value ("299.997": 0.0005), but no more than six significant digits
// round away (as the text export's %g writes times, dropping trailing zeros:
// "1000" may stand for anything from 999.995 to 1000.005).
double WrittenRounding(const std::string& token, char decimal, double value)
{
    int decimals = 0;
    int exponent = 0;
    size_t i = token.find(decimal);
    const size_t e = token.find_first_of("eE");
    if (i != std::string::npos && (e == std::string::npos || i < e))
        for (++i; i < token.size() && std::isdigit(static_cast<unsigned char>(token[i])); ++i)
            ++decimals;
    if (e != std::string::npos)
    {
        int written = 0;
        const char* first = token.data() + e + 1;
        if (first < token.data() + token.size() && *first == '+')
            ++first;
        if (std::from_chars(first, token.data() + token.size(), written).ec == std::errc())
            exponent = std::clamp(written, -300, 300);
    }
    return std::min(0.5 * std::pow(10.0, exponent - decimals), 5e-6 * std::abs(value));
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

// The columns of a file as they arrive, column c for channels[c]: at the block's
// rate each value is a sample of its channel at once; at another rate the columns
// are kept whole and converted into their channels by Finish.
class CImportedColumns
{
public:
    CImportedColumns(std::vector<CDataChannel*> channels, double fileRate, double blockRate)
        : m_channels(std::move(channels)), m_copy(fileRate == blockRate),
          m_columns(m_copy ? 0 : m_channels.size()), m_file_rate(fileRate), m_block_rate(blockRate)
    {
    }
    bool IsCopy() const { return m_copy; }
    void Take(size_t column, double value)
    {
        if (m_copy)
            m_channels[column]->AppendScaledValue(value);
        else
            m_columns[column].push_back(static_cast<float>(value));
    }
    // Each kept column at the block's rate into its channel, at most `limit` samples;
    // the notes name each column converted, the diagnostic log too. 0; 16 (logged
    // for `caller`) when the resampler refused.
    int32_t Finish(int64_t limit, const CTextImportParameters& parameters, std::vector<wxString>* notes,
                   const wxString& caller)
    {
        if (m_columns.empty())
            return vgf::RESULT_OK;
        // Numbers in text carry as many digits as a float keeps.
        const CBandLimitedResampler converter(m_file_rate, m_block_rate, 24);
        for (size_t c = 0; c < m_columns.size(); ++c)
        {
            const int64_t count = std::min(
                limit, CBandLimitedResampler::ConvertedCount(static_cast<int64_t>(m_columns[c].size()), m_file_rate,
                                                             m_block_rate));
            std::vector<float> converted;
            if (!converter.Convert(m_columns[c].data(), m_columns[c].size(),
                                   static_cast<size_t>(std::max<int64_t>(count, 0)), converted))
            {
                WriteDiagnosticLog(caller + wxT(": the lines could not be converted: no sampling rate\n"));
                return vgf::ERR_OPEN_FILE_READ;
            }
            m_columns[c] = std::vector<float>();
            for (const float value : converted)
                m_channels[c]->AppendScaledValue(value);
            const wxString note = wxString::Format(
                _("Column %d (\"%s\") of %s was read at %s samples/s; it was converted to the block's %s samples/s by "
                  "%s."),
                static_cast<int>(c) + 1, c < parameters.m_titles.size() ? parameters.m_titles[c] : wxString(),
                wxFileName(parameters.m_file_name).GetFullName(), FormatSamplingRate(m_file_rate),
                FormatSamplingRate(m_block_rate), converter.Describe());
            WriteDiagnosticLog(caller + wxT(": ") + note + wxT("\n"));
            if (notes != nullptr)
                notes->push_back(note);
        }
        return vgf::RESULT_OK;
    }

private:
    std::vector<CDataChannel*> m_channels;
    bool m_copy;
    std::vector<std::vector<float>> m_columns;
    double m_file_rate;
    double m_block_rate;
};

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
                           wxInputStream& in, wxString& pending, bool& more, wxDateTime& start,
                           std::vector<wxString>* notes)
{
    const CImportReport report(status, gauge);
    const auto& show = report.show;
    const auto& progress = report.progress;
    more = false;
    if (notes != nullptr)
        notes->clear();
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

    const size_t columns = static_cast<size_t>(std::max<int32_t>(0, parameters.m_channel_count));
    const size_t filled = std::min(columns, m_channels.size());
    const int32_t skip = std::max<int32_t>(0, parameters.m_starting_column);
    const int64_t limit = CDataChannel::MAX_SAMPLE_COUNT;
    // A line is a sample of the block when the block has the file's rate; otherwise the
    // lines are converted once all are read.
    CImportedColumns imported(
        std::vector<CDataChannel*>(m_channels.begin(), m_channels.begin() + static_cast<std::ptrdiff_t>(filled)),
        fileRate, blockRate);
    const bool copy = imported.IsCopy();
    const int64_t lineLimit =
        copy ? limit : std::clamp<int64_t>(static_cast<int64_t>(static_cast<double>(limit) * fileRate / blockRate), 1, limit);
    int64_t taken = 0;
    double previousTime = 0.0;
    double previousRounding = 0.0;
    bool haveTime = false;
    double lastGap = 0.0;
    std::string line;
    bool data = false;
    while (taken < lineLimit && lines.Next(line, data))
    {
        if (!data)
            continue;
        const std::vector<std::string> tokens = Split(line, format.delimiters);
        size_t next = static_cast<size_t>(skip);
        if (parameters.m_discontinuous != 0)
        {
            const double time = tokens.empty() ? 0.0 : ParseNumber(tokens[0], format.decimal);
            const double rounding = tokens.empty() ? 0.0 : WrittenRounding(tokens[0], format.decimal, time);
            // More than two sample intervals is a jump, give or take what the two
            // times lost when they were written.
            if (haveTime && time - previousTime > (2.0 / fileRate + rounding + previousRounding) * (1.0 + 1e-12))
            {
                pending = wxString::FromUTF8(line);
                more = true;
                lastGap = time - previousTime;
                break;
            }
            previousTime = time;
            previousRounding = rounding;
            haveTime = true;
            // The time is the first token; the columns skipped before the data count it.
            next = 1 + static_cast<size_t>(std::max<int32_t>(0, skip - 1));
        }
        for (size_t c = 0; c < filled && next < tokens.size(); ++c, ++next)
            imported.Take(c, ParseNumber(tokens[next], format.decimal));
        ++taken;
    }
    progress(70);
    if (const int32_t finished = imported.Finish(limit, parameters, notes, wxT("CBlock::ImportFile"));
        finished != vgf::RESULT_OK)
        return finished;
    progress(80);
    int64_t count = copy ? taken : CBandLimitedResampler::ConvertedCount(taken, fileRate, blockRate);
    for (size_t c = 0; c < filled; ++c)
        count = std::min<int64_t>(count, m_channels[c]->GetSampleCount());
    count = std::min(count, limit);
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
    if (more)
    {
        // The next block starts that much later: the file's lines at the file's rate
        // and the jump. A jump of the time column that would take it past any date
        // (or to infinity) is a damaged file.
        const double advance = std::trunc(static_cast<double>(taken) / fileRate + lastGap);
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
                                 const CStatusText& status, const CProgressGauge& gauge, std::vector<wxString>* notes)
{
    const CImportReport report(status, gauge);
    const auto& show = report.show;
    const auto& progress = report.progress;
    if (notes != nullptr)
        notes->clear();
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
    // A line is a sample when the file has the block's rate; otherwise the lines that
    // cover the block, and a few more for the converter's window at its end, are
    // converted once read.
    std::vector<CDataChannel*> targets;
    for (CDataChannel& channel : added)
        targets.push_back(&channel);
    CImportedColumns columns(std::move(targets), fileRate, blockRate);
    constexpr double CONVERTER_MARGIN = 512.0;
    const int64_t wanted =
        columns.IsCopy() ? points
             : static_cast<int64_t>(std::min(std::ceil((points + CONVERTER_MARGIN) * fileRate / blockRate),
                                             static_cast<double>(CDataChannel::MAX_SAMPLE_COUNT)));
    int64_t imported = 0;
    std::string line;
    bool data = false;
    while (points > 0 && imported < wanted && lines.Next(line, data))
    {
        if (!data)
            continue;
        const std::vector<std::string> tokens = Split(line, format.delimiters);
        size_t next = skip;
        for (size_t c = 0; c < added.size() && next < tokens.size(); ++c, ++next)
            columns.Take(c, ParseNumber(tokens[next], format.decimal));
        ++imported;
    }
    progress(80);
    if (const int32_t finished = columns.Finish(points, parameters, notes, wxT("CBlock::ImportAppendFile"));
        finished != vgf::RESULT_OK)
        return finished;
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
