// The remote-control server's reads as a client's bytes make them: decoded as
// UTF-8 up to a zero byte, then handled as the recording stands (its rate, its
// newest sample, the recorder's latency, the block's start), which places the
// experiment start and each mark. Every message is also taken apart here, by
// the message rules restated on their own (the clock time by the toolkit's time
// parser, the whole field read), and every mark handed on must be the one its
// message asked for, at the sample it asked for, or none where the message is
// to be refused: a time field that is no time, a place before the block's start
// or after its present sample (a read past the newest, or as far as the clock
// has gone), a position past any sample number, no rate.
// Input: byte 0 the rate (an index into the rates below), bytes 1 to 4 the
// newest sample (int32, little-endian), bytes 5 and 6 the block's start in
// seconds before "now" (int16, little-endian; negative: after it), byte 7 bit
// 0 set for a recording, bit 1 for reads that fill the read buffer, bits 2 to 7
// the recorder's latency in samples; then the reads, separated by line ends.
#include "FuzzSupport.h"

#include "mainwin/RemoteServer.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace
{
struct SMark
{
    wxString text;
    int channel;
    int position;
    int kind;
};

class CCheckingSink : public IRemoteServerSink
{
public:
    void ShowStatusText(const wxString&) override {}
    bool IsRecording() override { return recording; }
    double GetSamplingRate() override { return rate; }
    int32_t GetCurrentSample() override { return newest; }
    int32_t GetRecorderLatency() override { return latency; }
    wxDateTime GetRecordingBlockStartTime() override { return block_start; }
    bool CanAddMarkNow() override { return true; }
    int AddMarkAt(const wxString& text, int channel, int position, int kind) override
    {
        if (!recording)
            vgf::fuzz::Fail("a mark while not recording");
        marks.push_back({text, channel, position, kind});
        return 0;
    }

    bool recording = false;
    double rate = 1000.0;
    int32_t newest = 0;
    int32_t latency = 0;
    wxDateTime block_start;
    std::vector<SMark> marks;
};

const double RATES[] = {1000.0, 100.0, 40000.0, 1e6, 0.0, -1000.0, 0.5,
                        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300};

// What a message must do.
struct SExpected
{
    bool mark = false;
    SMark made{};
    bool reply = false;
    int32_t experiment = -1; // the experiment start afterwards
};

std::optional<int32_t> Truncated(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double t = std::trunc(value);
    if (t < -2147483648.0 || t > 2147483647.0)
        return std::nullopt;
    return static_cast<int32_t>(t);
}

// A time field: missing or empty is 0; else 1 to 10 digits within 32 bits.
bool Milliseconds(const std::vector<wxString>& tokens, size_t index, uint64_t& value)
{
    value = 0;
    if (index >= tokens.size() || tokens[index].empty())
        return true;
    const wxString& token = tokens[index];
    if (token.length() > 10)
        return false;
    for (wxUniChar c : token)
    {
        if (c < wxT('0') || c > wxT('9'))
            return false;
        value = value * 10 + (c.GetValue() - wxT('0'));
    }
    return value <= 4294967295u;
}

// The message rules of the server, restated: the test server's clock is fixed
// at `now` (12:00:00.250 of the day) and the block started `before` seconds
// earlier.
SExpected Expect(const wxString& message, const CCheckingSink& sink, int32_t experiment, int before)
{
    SExpected e;
    e.experiment = experiment;
    if (message.empty())
        return e;
    std::vector<wxString> tokens;
    wxString piece;
    for (wxUniChar c : message)
    {
        if (c == wxT('^'))
        {
            tokens.push_back(piece);
            piece.clear();
        }
        else
            piece += c;
    }
    tokens.push_back(piece);
    while (!tokens.empty() && tokens.back().empty())
        tokens.pop_back();
    const wxString first = tokens.empty() ? wxString() : tokens[0];
    const bool fields = tokens.size() > 1;
    const auto token = [&](size_t i) { return i < tokens.size() ? tokens[i] : wxString(); };
    enum { START, CHANNEL, ONLY, MARK, STOP, NONE } command = NONE;
    const wxString words[] = {wxT("cmdstart"), wxT("markChannel"), wxT("markonly"), wxT("mark"), wxT("cmdstop")};
    for (int k = 0; k < 5 && command == NONE; ++k)
        if (fields ? first.Contains(words[k]) : first == words[k])
            command = static_cast<decltype(command)>(k);
    e.reply = true; // unless a mark is made as it was sent
    if (command == NONE)
        return e;

    uint64_t t = 0, micro = 0;
    int hour = 12, minute = 0, second = 0;
    if (command == START)
    {
        const wxString clock = token(1);
        if (!clock.empty())
        {
            wxDateTime parsed = wxDateTime::Today();
            wxString::const_iterator end;
            if (!parsed.ParseTime(clock, &end) || end != clock.end() || !parsed.IsValid())
                return e;
            hour = parsed.GetHour();
            minute = parsed.GetMinute();
            second = parsed.GetSecond();
        }
        if (!Milliseconds(tokens, 2, micro) || micro >= 1000000)
            return e;
    }
    else if (command != ONLY && !Milliseconds(tokens, 1, t))
        return e;
    if (!sink.recording)
    {
        e.reply = false;
        return e;
    }

    wxString text;
    switch (command)
    {
    case START: text = wxT("Experiment Started"); break;
    case CHANNEL: text = token(2); break;
    case ONLY: text = token(1); break;
    case MARK:
        text = token(2) + wxT(": time = ") + (tokens.size() > 1 ? tokens[1] : wxString(wxT("0"))) + wxT(" msec");
        break;
    default: text = wxT("Experiment Completed"); break;
    }
    const bool cut = text.length() > 256;
    if (cut)
        text.Truncate(256);

    const double rate = sink.rate;
    const bool rated = rate > 0.0 && std::isfinite(rate);
    const bool relative = command == CHANNEL || command == MARK || command == STOP;
    int32_t position = -1;
    int32_t start = experiment;
    if (command == START || (relative && experiment >= 0))
    {
        if (!rated)
            return e;
        int64_t present = std::min<int64_t>(int64_t{sink.newest} + std::max(sink.latency, 0), 2147483647);
        if (const std::optional<int32_t> clock = Truncated(before * 1000.0 * rate / 1000.0))
            present = std::max<int64_t>(present, *clock);
        if (command == START)
        {
            const int64_t at =
                (int64_t{hour} * 3600 + minute * 60 + second) * 1000 + static_cast<int64_t>(micro / 1000);
            const int64_t blockAt = (int64_t{12} * 3600) * 1000 + 250 - int64_t{before} * 1000;
            const std::optional<int32_t> s = Truncated(static_cast<double>(at - blockAt) * rate / 1000.0);
            if (!s || *s < 0 || *s > present)
                return e;
            position = start = *s;
        }
        else
        {
            const std::optional<int32_t> p = Truncated(static_cast<double>(t) * rate / 1000.0 + experiment);
            if (!p || *p < 0 || *p > present)
                return e;
            position = *p;
        }
    }
    e.mark = true;
    e.made = {text, -1, position, command == CHANNEL ? 3 : 4};
    e.reply = cut;
    e.experiment = start;
    return e;
}

std::string Utf8(const wxString& text) { return text.utf8_string(); }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    if (size >= 8)
    {
        CCheckingSink sink;
        sink.rate = RATES[data[0] % std::size(RATES)];
        uint32_t newest = 0;
        std::memcpy(&newest, data + 1, 4);
        sink.newest = static_cast<int32_t>(newest);
        int16_t before = 0;
        std::memcpy(&before, data + 5, 2);
        const wxDateTime now(15, wxDateTime::Jun, 2026, 12, 0, 0, 250);
        sink.block_start = now - wxTimeSpan::Seconds(before);
        sink.recording = (data[7] & 1) != 0;
        const bool full = (data[7] & 2) != 0;
        sink.latency = data[7] >> 2;
        CRemoteServer server(sink);
        // A second between reads: the mark rate's limit does not hide the rest.
        auto clock = std::chrono::steady_clock::time_point{};
        server.SetClockForTesting([&clock] { return clock += std::chrono::seconds(1); });
        server.SetNowForTesting([now] { return now; });
        const char* bytes = reinterpret_cast<const char*>(data) + 8;
        const size_t count = size - 8;
        int32_t experiment = -1;
        for (size_t begin = 0; begin <= count;)
        {
            const char* end = static_cast<const char*>(std::memchr(bytes + begin, '\n', count - begin));
            const size_t length = (end ? static_cast<size_t>(end - bytes) : count) - begin;
            wxString text;
            if (DecodeRemoteMessage(bytes + begin, length, full, text))
            {
                const SExpected expected = Expect(text, sink, experiment, before);
                const size_t marks = sink.marks.size();
                const wxString reply = server.HandleMessage(text);
                const std::string what = " for \"" + Utf8(text.Left(80)) + "\"";
                if (!reply.empty() && (!reply.StartsWith(wxS("ERR ")) || !reply.EndsWith(wxS("\n")) ||
                                       reply.find(wxT('\n')) != reply.length() - 1))
                    vgf::fuzz::Fail("a reply that is not one \"ERR\" line: " + Utf8(reply));
                if (reply.empty() == expected.reply)
                    vgf::fuzz::Fail(std::string(expected.reply ? "no reply" : "the reply " + Utf8(reply)) + what);
                if (sink.marks.size() != marks + (expected.mark ? 1 : 0))
                    vgf::fuzz::Fail(std::to_string(sink.marks.size() - marks) + " marks where " +
                                    (expected.mark ? "1" : "none") + " was asked" + what);
                if (expected.mark)
                {
                    const SMark& got = sink.marks.back();
                    if (got.position != expected.made.position || got.text != expected.made.text ||
                        got.kind != expected.made.kind || got.channel != -1)
                        vgf::fuzz::Fail("a mark \"" + Utf8(got.text) + "\" at sample " + std::to_string(got.position) +
                                        ", kind " + std::to_string(got.kind) + ", channel " +
                                        std::to_string(got.channel) + ", where \"" + Utf8(expected.made.text) +
                                        "\" at sample " + std::to_string(expected.made.position) + " was asked" +
                                        what);
                }
                experiment = expected.experiment;
                if (server.GetExperimentStartSample() != experiment)
                    vgf::fuzz::Fail("an experiment start at sample " +
                                    std::to_string(server.GetExperimentStartSample()) + " where " +
                                    std::to_string(experiment) + " was asked" + what);
            }
            begin += length + 1;
        }
        if (server.GetPendingMarkCount() != 0)
            vgf::fuzz::Fail("marks waiting for a free slot");
    }
    vgf::fuzz::AfterCall();
    return 0;
}
