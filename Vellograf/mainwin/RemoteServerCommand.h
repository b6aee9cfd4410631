#pragma once
// The message grammar of the remote-control server, kept free of sockets and
// of the document so that it can be checked as a table: a message is split at
// "^" into tokens, the first token selects the command, and the command's
// tokens become a mark's text and position.
#include <wx/datetime.h>
#include <wx/string.h>

#include <cstdint>
#include <optional>
#include <vector>

enum class ERemoteCommand
{
    ExperimentStart, // "cmdstart" ^ clock time ^ microseconds
    MarkChannel,     // "markChannel" ^ t ^ text
    MarkOnly,        // "markonly" ^ text
    Mark,            // "mark" ^ t ^ text
    ExperimentStop,  // "cmdstop" ^ t
    Text,            // anything else: the whole message
};

// A time of day as a "cmdstart" sends it.
struct RemoteClockTime
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const RemoteClockTime&) const = default;
};

// The words that select the commands, as the user's language spells them.
struct RemoteKeywords
{
    wxString start = wxT("cmdstart");
    wxString mark_channel = wxT("markChannel");
    wxString mark_only = wxT("markonly");
    wxString mark = wxT("mark");
    wxString stop = wxT("cmdstop");
    // The mark texts of the experiment's start and end.
    wxString started_text = wxT("Experiment Started");
    wxString completed_text = wxT("Experiment Completed");

    // The same looked up in the translation catalog (English without one).
    static RemoteKeywords Translated();
};

// One message taken apart.
struct RemoteMessage
{
    ERemoteCommand command = ERemoteCommand::Text;
    // The mark's text (for the experiment's start and end the fixed texts).
    wxString text;
    // Milliseconds after the experiment's start (relative commands); 0 when
    // the token is missing or empty.
    uint32_t time_ms = 0;
    // Whether the position is relative to the experiment's start.
    bool relative = false;
    // "cmdstart" only: the clock time (none when the token is missing or empty:
    // the time of day now) and the microseconds (0 when missing or empty).
    std::optional<RemoteClockTime> clock;
    uint32_t microseconds = 0;
    // A field that is there but is not what its command takes (a time that is no
    // whole number of milliseconds within 32 bits, microseconds of a second or
    // more, a clock time that is no time of day): what is wrong, naming the field
    // and its text as sent. Such a message makes no mark.
    wxString refusal;
    // Mark kind: 3 for marks sent with a channel command, else 4.
    int kind = 4;
};

// "^"-separated tokens; an empty token between two carets counts, carets at
// the end add no tokens.
std::vector<wxString> SplitRemoteTokens(const wxString& message);

// A decimal unsigned number of milliseconds: digits only and within 32 bits,
// else nothing.
std::optional<uint32_t> ParseRemoteTime(const wxString& token);

// A time of day by the toolkit's time parser (hours, minutes and seconds on the
// 24-hour or the 12-hour clock with AM or PM, hours and minutes, hours alone,
// noon and midnight), the whole token read; else nothing.
std::optional<RemoteClockTime> ParseRemoteClockTime(const wxString& token);

// Selects the command and builds the mark's text. Keywords are tried in the
// order of ERemoteCommand; one selects its command when it occurs anywhere in
// the first token of a message that has further tokens, or when it is the
// whole of a message of one token ("cmdstop", "markonly"). Any other message,
// also one that only contains a keyword ("Remark on drug C"), is plain text.
// A time, microseconds or clock field that is there but is not one sets the
// refusal.
RemoteMessage ParseRemoteMessage(const wxString& message, const RemoteKeywords& keywords = RemoteKeywords());

// The sample at `time_ms` after the experiment's start sample at `rate`
// samples per second: trunc(rate * (time_ms / 1000.0) + start). Nothing when
// the result does not fit a 32-bit sample number or the rate is not positive.
std::optional<int32_t> RemoteRelativeSample(int32_t start, uint32_t time_ms, double rate);

// The sample of `moment` in a block that started at `block_start`, at `rate`
// samples per second: trunc((d / 1000.0) * rate), d the milliseconds between
// them (negative before the start). Nothing when it does not fit a 32-bit
// sample number, a time is invalid or the rate is not positive.
std::optional<int32_t> RemoteSampleAt(const wxDateTime& moment, const wxDateTime& block_start, double rate);

// The experiment's start sample of a "cmdstart": today's date (taken from
// `now`) with the clock time (without one, the time of day of `now` in whole
// seconds), its milliseconds set from the microseconds (of less than a
// second), less the recording block's start, in samples at `rate` (may be
// negative). Nothing where RemoteSampleAt gives nothing.
std::optional<int32_t> RemoteExperimentStartSample(const std::optional<RemoteClockTime>& clock,
                                                   uint32_t microseconds, const wxDateTime& now,
                                                   const wxDateTime& block_start, double rate);

// Where a parsed message puts its mark: -1 ("now") unless the message is
// relative and the experiment's start is known (start >= 0). Nothing when the
// position cannot be represented.
std::optional<int32_t> RemoteMarkPosition(const RemoteMessage& message, int32_t experiment_start, double rate);

// The text of a read: the bytes up to the first zero byte as UTF-8. A
// multi-byte character cut off by the end of a full read is left out. False
// when the bytes are not UTF-8.
bool DecodeRemoteMessage(const char* bytes, size_t count, bool full_read, wxString& text);
