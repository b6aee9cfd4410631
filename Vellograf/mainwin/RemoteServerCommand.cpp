#include "mainwin/RemoteServerCommand.h"

#include "foundation/Utf8.h"

#include <wx/intl.h>

#include <cmath>
#include <limits>

namespace
{
// Microseconds of one second; larger values are not a part of a second.
constexpr uint32_t MICROSECONDS_PER_SECOND = 1000000;

std::optional<int32_t> ToSample(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double truncated = std::trunc(value);
    if (truncated < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        truncated > static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return static_cast<int32_t>(truncated);
}

const wxString& TokenAt(const std::vector<wxString>& tokens, size_t index)
{
    static const wxString empty;
    return index < tokens.size() ? tokens[index] : empty;
}

// A keyword anywhere in the first token selects its command when the message
// carries fields after that token; a message of one token is a command only
// when that token is the keyword itself. A plain text that merely contains a
// keyword ("Remark on drug C") so keeps its words.
bool Selects(const wxString& first, const wxString& keyword, bool has_fields)
{
    if (keyword.empty())
        return false;
    return has_fields ? first.Contains(keyword) : first == keyword;
}

// A field as the refusal shows it: quoted, and cut where it runs long.
wxString Quoted(const wxString& token)
{
    constexpr size_t SHOWN = 40;
    return wxT("'") + (token.length() > SHOWN ? token.Left(SHOWN) + wxT("...") : token) + wxT("'");
}

// The milliseconds field at `index`: a missing or empty one reads as 0; any
// other that is not a number of milliseconds (a sign, a point, an exponent,
// "nan", more than 32 bits) refuses the message instead of reading as 0, which
// put the mark at the experiment's start.
uint32_t TimeField(const std::vector<wxString>& tokens, size_t index, wxString& refusal)
{
    const wxString& token = TokenAt(tokens, index);
    if (token.empty())
        return 0;
    if (const std::optional<uint32_t> time = ParseRemoteTime(token))
        return *time;
    refusal = wxString::Format(wxT("time %s is not a whole number of milliseconds from 0 to %u"), Quoted(token),
                               std::numeric_limits<uint32_t>::max());
    return 0;
}
} // namespace

RemoteKeywords RemoteKeywords::Translated()
{
    RemoteKeywords words;
    words.start = _("cmdstart");
    words.mark_channel = _("markChannel");
    words.mark_only = _("markonly");
    words.mark = _("mark");
    words.stop = _("cmdstop");
    words.started_text = _("Experiment Started");
    words.completed_text = _("Experiment Completed");
    return words;
}

std::vector<wxString> SplitRemoteTokens(const wxString& message)
{
    std::vector<wxString> tokens;
    size_t begin = 0;
    for (;;)
    {
        const size_t caret = message.find(wxT('^'), begin);
        if (caret == wxString::npos)
        {
            tokens.push_back(message.substr(begin));
            break;
        }
        tokens.push_back(message.substr(begin, caret - begin));
        begin = caret + 1;
    }
    while (!tokens.empty() && tokens.back().empty())
        tokens.pop_back();
    return tokens;
}

std::optional<RemoteClockTime> ParseRemoteClockTime(const wxString& token)
{
    if (token.empty())
        return std::nullopt;
    wxDateTime parsed = wxDateTime::Today();
    wxString::const_iterator end;
    if (!parsed.ParseTime(token, &end) || end != token.end() || !parsed.IsValid())
        return std::nullopt;
    return RemoteClockTime{parsed.GetHour(), parsed.GetMinute(), parsed.GetSecond()};
}

std::optional<uint32_t> ParseRemoteTime(const wxString& token)
{
    if (token.empty() || token.length() > 10)
        return std::nullopt;
    uint64_t value = 0;
    for (wxUniChar c : token)
    {
        if (c < wxT('0') || c > wxT('9'))
            return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c.GetValue() - wxT('0'));
    }
    if (value > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

RemoteMessage ParseRemoteMessage(const wxString& message, const RemoteKeywords& keywords)
{
    const std::vector<wxString> tokens = SplitRemoteTokens(message);
    const wxString& first = TokenAt(tokens, 0);
    const bool has_fields = tokens.size() > 1;
    const auto selects = [&](const wxString& keyword) { return Selects(first, keyword, has_fields); };
    RemoteMessage parsed;
    if (selects(keywords.start))
    {
        parsed.command = ERemoteCommand::ExperimentStart;
        parsed.text = keywords.started_text;
        const wxString& clock = TokenAt(tokens, 1);
        parsed.clock = ParseRemoteClockTime(clock);
        if (!clock.empty() && !parsed.clock)
            parsed.refusal = wxString::Format(wxT("clock time %s is not a time of day"), Quoted(clock));
        const wxString& micro = TokenAt(tokens, 2);
        const std::optional<uint32_t> microseconds =
            micro.empty() ? std::optional<uint32_t>(0) : ParseRemoteTime(micro);
        if (microseconds && *microseconds < MICROSECONDS_PER_SECOND)
            parsed.microseconds = *microseconds;
        else if (parsed.refusal.empty())
            parsed.refusal = wxString::Format(wxT("microseconds %s are not a whole number from 0 to %u"), Quoted(micro),
                                              MICROSECONDS_PER_SECOND - 1);
    }
    else if (selects(keywords.mark_channel))
    {
        parsed.command = ERemoteCommand::MarkChannel;
        parsed.relative = true;
        parsed.time_ms = TimeField(tokens, 1, parsed.refusal);
        parsed.text = TokenAt(tokens, 2);
        parsed.kind = 3;
    }
    else if (selects(keywords.mark_only))
    {
        parsed.command = ERemoteCommand::MarkOnly;
        parsed.text = TokenAt(tokens, 1);
    }
    else if (selects(keywords.mark))
    {
        parsed.command = ERemoteCommand::Mark;
        parsed.relative = true;
        parsed.time_ms = TimeField(tokens, 1, parsed.refusal);
        // The time as the sender wrote it; a missing one reads as 0.
        const wxString time_text = tokens.size() > 1 ? tokens[1] : wxString(wxT("0"));
        parsed.text = TokenAt(tokens, 2) + wxT(": time = ") + time_text + wxT(" msec");
    }
    else if (selects(keywords.stop))
    {
        parsed.command = ERemoteCommand::ExperimentStop;
        parsed.relative = true;
        parsed.time_ms = TimeField(tokens, 1, parsed.refusal);
        parsed.text = keywords.completed_text;
    }
    else
    {
        parsed.text = message;
    }
    return parsed;
}

std::optional<int32_t> RemoteRelativeSample(int32_t start, uint32_t time_ms, double rate)
{
    if (!(rate > 0.0))
        return std::nullopt;
    // Milliseconds times the rate first: a moment on a sample's own time lands on
    // that sample (2.006 s x 1000/s is 2005.9999999999998, which truncates to the
    // sample before).
    return ToSample(time_ms * rate / 1000.0 + start);
}

std::optional<int32_t> RemoteSampleAt(const wxDateTime& moment, const wxDateTime& block_start, double rate)
{
    if (!moment.IsValid() || !block_start.IsValid() || !(rate > 0.0))
        return std::nullopt;
    const double d = (moment - block_start).GetMilliseconds().ToDouble();
    return ToSample(d * rate / 1000.0);
}

std::optional<int32_t> RemoteExperimentStartSample(const std::optional<RemoteClockTime>& clock,
                                                   uint32_t microseconds, const wxDateTime& now,
                                                   const wxDateTime& block_start, double rate)
{
    if (!now.IsValid() || microseconds >= MICROSECONDS_PER_SECOND)
        return std::nullopt;
    const RemoteClockTime time = clock.value_or(RemoteClockTime{now.GetHour(), now.GetMinute(), now.GetSecond()});
    if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 || time.second > 59)
        return std::nullopt;
    const wxDateTime experiment(now.GetDay(), now.GetMonth(), now.GetYear(),
                                static_cast<wxDateTime::wxDateTime_t>(time.hour),
                                static_cast<wxDateTime::wxDateTime_t>(time.minute),
                                static_cast<wxDateTime::wxDateTime_t>(time.second),
                                static_cast<wxDateTime::wxDateTime_t>(microseconds / 1000));
    return RemoteSampleAt(experiment, block_start, rate);
}

std::optional<int32_t> RemoteMarkPosition(const RemoteMessage& message, int32_t experiment_start, double rate)
{
    if (message.command == ERemoteCommand::ExperimentStart)
        return experiment_start;
    if (!message.relative || experiment_start < 0)
        return -1;
    return RemoteRelativeSample(experiment_start, message.time_ms, rate);
}

bool DecodeRemoteMessage(const char* bytes, size_t count, bool full_read, wxString& text)
{
    text.clear();
    size_t length = 0;
    while (length < count && bytes[length] != '\0')
        ++length;
    if (full_read && length == count)
    {
        // A character whose bytes continue in the next read is left out.
        for (size_t back = 1; back <= 3 && back <= length; ++back)
        {
            const unsigned char c = static_cast<unsigned char>(bytes[length - back]);
            if ((c & 0xC0) == 0x80)
                continue; // a continuation byte: look further back
            const size_t needed = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
            if (needed > back)
                length -= back;
            break;
        }
    }
    if (!IsStrictUtf8(bytes, length))
        return false;
    text = wxString::FromUTF8(bytes, length);
    return true;
}
