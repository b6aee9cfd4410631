// A block filled from a delimited text file: lines converted to the block's rate, a
// time column that jumps ending the block and handing the rest of the file on.
#include "data/Block.h"

#include "data/ImportedBlockFolder.h"
#include "data/TextImportParameters.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/stream.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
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
} // namespace

int32_t CBlock::ImportFile(const CAcquisitionSettings& settings, CTextImportParameters parameters,
                           const wxString& folder, const CStatusText& status, const CProgressGauge& gauge,
                           wxInputStream& in, wxString& pending, bool& more, wxDateTime& start)
{
    auto show = [&](const wxString& text) {
        if (status)
            status(text);
    };
    auto progress = [&](int value) {
        if (gauge)
            gauge(value);
    };
    more = false;
    progress(0);
    m_acquisition_settings = settings;
    CreateChannels();
    m_marks.clear();
    m_acquisition_settings.SetStartTime(start);
    const double fileRateValue = parameters.m_file_rate;
    const double blockRateValue = GetRate();
    if (!(fileRateValue >= 1.0) || !(blockRateValue >= 1.0) || fileRateValue > 1e9 || blockRateValue > 1e9)
        return vgf::ERR_NO_SAMPLING_RATE;
    if (!wxFileName::DirExists(folder) && !wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL))
        return vgf::ERR_CREATING_FOLDER;
    SetWorkingFolder(folder);
    progress(10);
    for (CDataChannel* channel : m_channels)
        channel->ClearData();
    int64_t o = static_cast<int64_t>(fileRateValue);
    int64_t l = static_cast<int64_t>(blockRateValue);
    while (o % 2 == 0 && l % 2 == 0)
        o /= 2, l /= 2;
    while (o % 5 == 0 && l % 5 == 0)
        o /= 5, l /= 5;
    int64_t readStep = l;
    int64_t emitStep = o;
    if (l * o > 1000000)
    {
        readStep = std::max<int64_t>(1, 1000000 / o);
        emitStep = std::max<int64_t>(1, 1000000 / l);
    }
    if (readStep == emitStep)
        readStep = emitStep = 1;

    std::string delimiters = parameters.m_delimiters.utf8_string();
    const char decimal = parameters.m_decimal_point == L',' ? ',' : '.';
    if (delimiters.empty())
        delimiters = decimal == '.' ? "\t; ," : "\t; ";
    const int64_t startRow = std::max<int32_t>(0, parameters.m_starting_row);
    int64_t lineNumber = -1;
    std::string line;
    const bool continued = !pending.empty();
    if (!continued)
        while (lineNumber + 1 < startRow && ReadLine(in, line))
            ++lineNumber;
    std::string carried = pending.utf8_string();
    pending.clear();
    progress(20);

    // The next line: the carried line first, then the stream's.
    auto nextLine = [&](std::string& out) {
        if (!carried.empty())
        {
            out.swap(carried);
            carried.clear();
            return true;
        }
        return ReadLine(in, out);
    };
    std::string current;
    bool haveCurrent = false;
    bool currentIsData = false;
    int64_t samples = 0;
    double previousTime = 0.0;
    bool haveTime = false;
    double lastGap = 0.0;
    int64_t threshold = 1000;
    int counter = 20;
    const int64_t columns = std::max<int32_t>(0, parameters.m_channel_count);
    const size_t limit = static_cast<size_t>(std::numeric_limits<int32_t>::max());
    int64_t readAt = readStep + 1;
    int64_t emitAt = emitStep + 1;
    while (!more)
    {
        if (readAt <= emitAt)
        {
            if (!nextLine(current))
                break;
            ++lineNumber;
            haveCurrent = true;
            currentIsData = continued || lineNumber >= startRow;
            if (lineNumber > threshold)
            {
                show(wxString::Format(_("Reading File: Line# %d"), static_cast<int>(lineNumber)));
                threshold += 10000;
                counter = counter + 1 > 100 ? 0 : counter + 1;
                progress(counter);
            }
            readAt += readStep;
            continue;
        }
        emitAt += emitStep;
        if (!haveCurrent || !currentIsData)
            continue;
        std::vector<std::string> tokens = Split(current, delimiters);
        size_t next = 0;
        if (parameters.m_discontinuous != 0)
        {
            const double time = tokens.empty() ? 0.0 : ParseNumber(tokens[0], decimal);
            if (haveTime)
            {
                const double gap = time - previousTime;
                if (gap > 2.0 / fileRateValue)
                {
                    pending = wxString::FromUTF8(current);
                    more = true;
                    lastGap = gap;
                    break;
                }
            }
            previousTime = time;
            haveTime = true;
        }
        // The time is the first token; the columns skipped before the data count it.
        const int32_t skip = std::max<int32_t>(0, parameters.m_starting_column);
        next = parameters.m_discontinuous != 0 ? 1 + static_cast<size_t>(std::max<int32_t>(0, skip - 1))
                                               : static_cast<size_t>(skip);
        for (int64_t c = 0; c < columns && static_cast<size_t>(c) < m_channels.size(); ++c, ++next)
            if (next < tokens.size() && m_channels[static_cast<size_t>(c)]->GetSampleCount() < static_cast<int>(limit))
                m_channels[static_cast<size_t>(c)]->AppendScaledValue(ParseNumber(tokens[next], decimal));
        ++samples;
    }
    progress(80);
    int64_t count = samples;
    for (int64_t c = 0; c < columns && static_cast<size_t>(c) < m_channels.size(); ++c)
        count = std::min<int64_t>(count, m_channels[static_cast<size_t>(c)]->GetSampleCount());
    SetPointCount(static_cast<int32_t>(std::min<int64_t>(count, static_cast<int64_t>(limit))));
    if (more)
        start += wxTimeSpan::Seconds(static_cast<wxLongLong_t>(std::trunc(samples / blockRateValue + lastGap)));

    show(_("Saving File: Settings..."));
    const int32_t written = WriteImportedBlockFolder(
        *this, folder, [&](int channel) { show(wxString::Format(_("Saving File: Channel# %d"), channel)); }, progress);
    if (written != vgf::RESULT_OK)
        return written;
    progress(100);
    show(_("Done Reading File"));
    return vgf::RESULT_OK;
}
