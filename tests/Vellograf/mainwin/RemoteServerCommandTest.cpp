// The remote-control message grammar as a table: the documented examples at
// 1000 samples per second with the experiment started at sample 10250, then
// empty and missing tokens, trailing carets, plain texts that contain a
// keyword, times that do not fit a sample, time fields that are no times (the
// message is refused), the experiment start from a clock time, and the decoding
// of a read.
#include "mainwin/RemoteServerCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace RemoteServerCommandTestFile
{

namespace
{
wxDateTime Today(int hour, int minute, int second, int ms)
{
    wxDateTime t = wxDateTime::Today();
    t.SetHour(hour);
    t.SetMinute(minute);
    t.SetSecond(second);
    t.SetMillisecond(ms);
    return t;
}
} // namespace

TEST(RemoteServerCommandTest, MessagesBecomeMarks)
{
    constexpr int32_t S = 10250;
    constexpr double R = 1000.0;
    struct Case
    {
        const char* message;
        ERemoteCommand command;
        const char* text;
        int kind;
        std::optional<int32_t> position; // with the experiment start S
    };
    const Case cases[] = {
        {"mark^1500^Stim A", ERemoteCommand::Mark, "Stim A: time = 1500 msec", 4, 11750},
        {"markChannel^1500^Stim A", ERemoteCommand::MarkChannel, "Stim A", 3, 11750},
        {"cmdstop^60000", ERemoteCommand::ExperimentStop, "Experiment Completed", 4, 70250},
        {"markonly^Door opened", ERemoteCommand::MarkOnly, "Door opened", 4, -1},
        {"hello", ERemoteCommand::Text, "hello", 4, -1},
        {"remark^5^x", ERemoteCommand::Mark, "x: time = 5 msec", 4, 10255},
        // Two messages joined in one read: the second token is the text.
        {"markonly^Amarkonly^B", ERemoteCommand::MarkOnly, "Amarkonly", 4, -1},
        // Empty, missing and trailing tokens.
        {"mark^^Stim", ERemoteCommand::Mark, "Stim: time =  msec", 4, S},
        {"mark^1500", ERemoteCommand::Mark, ": time = 1500 msec", 4, 11750},
        {"mark", ERemoteCommand::Mark, ": time = 0 msec", 4, S},
        {"mark^1500^Stim A^^^", ERemoteCommand::Mark, "Stim A: time = 1500 msec", 4, 11750},
        {"markChannel^1500^", ERemoteCommand::MarkChannel, "", 3, 11750},
        {"markonly", ERemoteCommand::MarkOnly, "", 4, -1},
        {"cmdstop", ERemoteCommand::ExperimentStop, "Experiment Completed", 4, S},
        // A time that fits 32 bits but whose sample does not: no position.
        {"mark^4294967295^x", ERemoteCommand::Mark, "x: time = 4294967295 msec", 4, std::nullopt},
        {"cmdstop^2147483647", ERemoteCommand::ExperimentStop, "Experiment Completed", 4, std::nullopt},
        // The keyword must be in the first token, spelled as it stands.
        {"^mark^5^x", ERemoteCommand::Text, "^mark^5^x", 4, -1},
        {"MARK^5^x", ERemoteCommand::Text, "MARK^5^x", 4, -1},
        {"x^mark^5", ERemoteCommand::Text, "x^mark^5", 4, -1},
        // Order of the tests: "markChannel" and "markonly" before "mark".
        {"cmdstopmark^7", ERemoteCommand::Mark, ": time = 7 msec", 4, 10257},
        {"Grüße^1", ERemoteCommand::Text, "Grüße^1", 4, -1},
        // A message of one token is a command only when it is the keyword
        // itself; text that merely contains a keyword keeps all its words.
        {"Remark on drug C", ERemoteCommand::Text, "Remark on drug C", 4, -1},
        {"bookmark", ERemoteCommand::Text, "bookmark", 4, -1},
        {"markonlyx", ERemoteCommand::Text, "markonlyx", 4, -1},
        {"xcmdstop", ERemoteCommand::Text, "xcmdstop", 4, -1},
        {"cmdstopmark", ERemoteCommand::Text, "cmdstopmark", 4, -1},
        {"mark ", ERemoteCommand::Text, "mark ", 4, -1},
        {"Mark", ERemoteCommand::Text, "Mark", 4, -1},
        // Carets at the end add no fields: still one token.
        {"Remark on drug C^", ERemoteCommand::Text, "Remark on drug C^", 4, -1},
        {"bookmark^^", ERemoteCommand::Text, "bookmark^^", 4, -1},
        {"markonly^", ERemoteCommand::MarkOnly, "", 4, -1},
        {"cmdstop^^", ERemoteCommand::ExperimentStop, "Experiment Completed", 4, S},
        // The keyword alone still selects its command.
        {"cmdstart", ERemoteCommand::ExperimentStart, "Experiment Started", 4, S},
        {"markChannel", ERemoteCommand::MarkChannel, "", 3, S},
        // With fields the keyword counts anywhere in the first token.
        {"Remark on drug C^12^x", ERemoteCommand::Mark, "x: time = 12 msec", 4, 10262},
        {"bookmark^^x", ERemoteCommand::Mark, "x: time =  msec", 4, S},
        {"mark^^x", ERemoteCommand::Mark, "x: time =  msec", 4, S},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        const RemoteMessage parsed = ParseRemoteMessage(wxString::FromUTF8(c.message));
        EXPECT_EQ(parsed.refusal, wxString());
        EXPECT_EQ(parsed.command, c.command);
        EXPECT_EQ(parsed.text, wxString::FromUTF8(c.text));
        EXPECT_EQ(parsed.kind, c.kind);
        EXPECT_EQ(RemoteMarkPosition(parsed, S, R), c.position);
        // Without a "cmdstart" in this recording every mark lands now.
        EXPECT_EQ(RemoteMarkPosition(parsed, -1, R), std::optional<int32_t>(-1));
    }
}

// A time field that is there but is no time refuses the whole message, naming
// the field and its text as sent (cut at 40 characters): it used to read as 0,
// which put the mark at the experiment's start (a clock time, at the present
// moment). Missing and empty fields still read as 0 (and as now).
TEST(RemoteServerCommandTest, TimeFieldsThatAreNoTimesRefuseTheMessage)
{
    const std::string ms = " is not a whole number of milliseconds from 0 to 4294967295";
    const std::string us = " are not a whole number from 0 to 999999";
    struct Case
    {
        const char* message;
        ERemoteCommand command;
        std::string refusal;
    };
    const Case cases[] = {
        {"mark^-100000", ERemoteCommand::Mark, "time '-100000'" + ms},
        {"mark^1000000000000000", ERemoteCommand::Mark, "time '1000000000000000'" + ms},
        {"mark^99999999999999999999", ERemoteCommand::Mark, "time '99999999999999999999'" + ms},
        {"mark^nan", ERemoteCommand::Mark, "time 'nan'" + ms},
        {"mark^inf", ERemoteCommand::Mark, "time 'inf'" + ms},
        {"mark^1e400", ERemoteCommand::Mark, "time '1e400'" + ms},
        {"mark^abc^Stim", ERemoteCommand::Mark, "time 'abc'" + ms},
        {"mark^-5^x", ERemoteCommand::Mark, "time '-5'" + ms},
        {"mark^ 15^x", ERemoteCommand::Mark, "time ' 15'" + ms},
        {"mark^1.5^x", ERemoteCommand::Mark, "time '1.5'" + ms},
        {"mark^+15^x", ERemoteCommand::Mark, "time '+15'" + ms},
        {"remark^x", ERemoteCommand::Mark, "time 'x'" + ms},
        {"markChannel^4294967296^x", ERemoteCommand::MarkChannel, "time '4294967296'" + ms},
        {"cmdstop^99999999999999999999", ERemoteCommand::ExperimentStop, "time '99999999999999999999'" + ms},
        {"cmdstop^-1", ERemoteCommand::ExperimentStop, "time '-1'" + ms},
        {"cmdstart^10:00:00^99999999999999999999", ERemoteCommand::ExperimentStart,
         "microseconds '99999999999999999999'" + us},
        {"cmdstart^10:00:00^-5000000000", ERemoteCommand::ExperimentStart, "microseconds '-5000000000'" + us},
        {"cmdstart^10:00:00^1000000", ERemoteCommand::ExperimentStart, "microseconds '1000000'" + us},
        {"cmdstart^10:00:00^x", ERemoteCommand::ExperimentStart, "microseconds 'x'" + us},
        {"cmdstart^25:61:61^0", ERemoteCommand::ExperimentStart, "clock time '25:61:61' is not a time of day"},
        {"cmdstart^not a time^0", ERemoteCommand::ExperimentStart, "clock time 'not a time' is not a time of day"},
        {"cmdstart^10:00:00 and more^0", ERemoteCommand::ExperimentStart,
         "clock time '10:00:00 and more' is not a time of day"},
        // Both wrong: the clock is named.
        {"cmdstart^25:00^-1", ERemoteCommand::ExperimentStart, "clock time '25:00' is not a time of day"},
        {"mark^12345678901234567890123456789012345678901234567890^x", ERemoteCommand::Mark,
         "time '1234567890123456789012345678901234567890...'" + ms},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        const RemoteMessage parsed = ParseRemoteMessage(wxString::FromUTF8(c.message));
        EXPECT_EQ(parsed.command, c.command);
        EXPECT_EQ(parsed.refusal, wxString::FromUTF8(c.refusal));
    }
    // At the edges: the largest time, microseconds just below a second, no
    // microseconds, no clock time.
    for (const char* good : {"mark^4294967295^x", "mark^0^x", "cmdstop^007", "cmdstart^10:00:00^999999",
                             "cmdstart^10:00:00", "cmdstart^^5", "cmdstart"})
    {
        SCOPED_TRACE(good);
        EXPECT_EQ(ParseRemoteMessage(wxString::FromUTF8(good)).refusal, wxString());
    }
}

TEST(RemoteServerCommandTest, TranslatedKeywordsSelectTheCommands)
{
    RemoteKeywords words;
    words.mark = wxT("marque");
    words.completed_text = wxT("fini");
    EXPECT_EQ(ParseRemoteMessage(wxT("marque^5^x"), words).command, ERemoteCommand::Mark);
    EXPECT_EQ(ParseRemoteMessage(wxT("mark^5^x"), words).command, ERemoteCommand::Text);
    EXPECT_EQ(ParseRemoteMessage(wxT("cmdstop^5"), words).text, wxT("fini"));
    // Alone, only the translated keyword itself is the command.
    EXPECT_EQ(ParseRemoteMessage(wxT("marque"), words).command, ERemoteCommand::Mark);
    EXPECT_EQ(ParseRemoteMessage(wxT("remarque"), words).command, ERemoteCommand::Text);
    EXPECT_EQ(ParseRemoteMessage(wxT("remarque"), words).text, wxT("remarque"));
    // An empty keyword never matches everything.
    words.start.clear();
    EXPECT_EQ(ParseRemoteMessage(wxT("hello"), words).command, ERemoteCommand::Text);
    EXPECT_EQ(ParseRemoteMessage(wxT(""), words).command, ERemoteCommand::Text);
    EXPECT_EQ(ParseRemoteMessage(wxT("hello^1"), words).command, ERemoteCommand::Text);
}

TEST(RemoteServerCommandTest, SplitsAtCaretsKeepingInnerEmptyTokens)
{
    using V = std::vector<wxString>;
    EXPECT_EQ(SplitRemoteTokens(wxT("a^^b")), (V{wxT("a"), wxT(""), wxT("b")}));
    EXPECT_EQ(SplitRemoteTokens(wxT("a^b^^")), (V{wxT("a"), wxT("b")}));
    EXPECT_EQ(SplitRemoteTokens(wxT("^a")), (V{wxT(""), wxT("a")}));
    EXPECT_EQ(SplitRemoteTokens(wxT("^^")), V{});
    EXPECT_EQ(SplitRemoteTokens(wxT("")), V{});
}

TEST(RemoteServerCommandTest, ExperimentStartFromTheClockTime)
{
    const wxDateTime blockStart = Today(9, 59, 50, 0);
    const wxDateTime now = Today(12, 0, 0, 789);
    struct Case
    {
        const char* message;
        std::optional<int32_t> sample;
    };
    const Case cases[] = {
        {"cmdstart^10:00:00^250000", 10250},
        {"cmdstart^10:00^0", 10000},
        {"cmdstart^10:00:00^999999", 10999},
        // Before the block's start: negative, stored as it is.
        {"cmdstart^9:59:40^0", -10000},
        {"cmdstart^10:00:00 PM^0", (22 * 3600 - (9 * 3600 + 59 * 60 + 50)) * 1000},
        {"cmdstart^noon^0", 7210000},
        // No clock time: the time of day of now in whole seconds.
        {"cmdstart", 7210000},
        {"cmdstart^^250000", 7210250},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        const RemoteMessage parsed = ParseRemoteMessage(wxString::FromUTF8(c.message));
        ASSERT_EQ(parsed.command, ERemoteCommand::ExperimentStart);
        EXPECT_EQ(parsed.refusal, wxString());
        EXPECT_EQ(parsed.text, wxT("Experiment Started"));
        EXPECT_EQ(parsed.kind, 4);
        EXPECT_EQ(RemoteExperimentStartSample(parsed.clock, parsed.microseconds, now, blockStart, 1000.0), c.sample);
    }
    const RemoteClockTime eight{20, 0, 0}, ten{10, 0, 0};
    // Ten hours at a million samples per second do not fit a sample number.
    EXPECT_EQ(RemoteExperimentStartSample(eight, 0, now, blockStart, 1e6), std::nullopt);
    // No block being recorded: no start.
    EXPECT_EQ(RemoteExperimentStartSample(ten, 0, now, wxDateTime(), 1000.0), std::nullopt);
    // A second of microseconds or a time of day that is none (from a caller
    // that did not parse them) give no start either.
    EXPECT_EQ(RemoteExperimentStartSample(ten, 1000000, now, blockStart, 1000.0), std::nullopt);
    EXPECT_EQ(RemoteExperimentStartSample(RemoteClockTime{25, 0, 0}, 0, now, blockStart, 1000.0), std::nullopt);

    // A moment on a sample's own time is that sample, whatever the milliseconds:
    // 2.006 s at 1000/s read 2005.9999999999998, which truncated to the sample before.
    for (int ms = 0; ms < 5000; ++ms)
    {
        const wxDateTime at = blockStart + wxTimeSpan::Milliseconds(ms);
        ASSERT_EQ(RemoteSampleAt(at, blockStart, 1000.0), std::optional<int32_t>(ms)) << ms;
        ASSERT_EQ(RemoteSampleAt(at, blockStart, 100.0), std::optional<int32_t>(ms / 10)) << ms;
        ASSERT_EQ(RemoteRelativeSample(7, static_cast<uint32_t>(ms), 1000.0), std::optional<int32_t>(7 + ms)) << ms;
    }
}

// The toolkit's time parser, the whole field read: the forms a sender writes.
TEST(RemoteServerCommandTest, ClockTimesAreTimesOfDayReadWhole)
{
    struct Case
    {
        const char* token;
        std::optional<RemoteClockTime> time;
    };
    const Case cases[] = {
        {"10:00:00", RemoteClockTime{10, 0, 0}},
        {"09:59:50", RemoteClockTime{9, 59, 50}},
        {"9:59:50", RemoteClockTime{9, 59, 50}},
        {"23:59:59", RemoteClockTime{23, 59, 59}},
        {"00:00:00", RemoteClockTime{0, 0, 0}},
        {"10:30", RemoteClockTime{10, 30, 0}},
        {"10:00:00 PM", RemoteClockTime{22, 0, 0}},
        {"10:00:00 AM", RemoteClockTime{10, 0, 0}},
        {"noon", RemoteClockTime{12, 0, 0}},
        {"midnight", RemoteClockTime{0, 0, 0}},
        {"25:61:61", std::nullopt},
        {"24:00:00", std::nullopt},
        {"10:60:00", std::nullopt},
        {"10:00:00x", std::nullopt},
        {"10:00:00 ", std::nullopt},
        {"nan", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(ParseRemoteClockTime(wxString::FromUTF8(c.token)), c.time);
    }
}

TEST(RemoteServerCommandTest, DecodesReadsAsUtf8UpToTheFirstZeroByte)
{
    wxString text;
    const std::string withZero("mark^1^a\0junk\xff", 14);
    EXPECT_TRUE(DecodeRemoteMessage(withZero.data(), withZero.size(), false, text));
    EXPECT_EQ(text, wxT("mark^1^a"));

    const std::string umlauts = "markonly^Gr\xc3\xbc\xc3\x9f" "e";
    EXPECT_TRUE(DecodeRemoteMessage(umlauts.data(), umlauts.size(), false, text));
    EXPECT_EQ(text, wxString::FromUTF8("markonly^Grüße"));

    for (const std::string bad : {std::string("\xff\xfe"), std::string("ab\xc0\xaf"), std::string("\xed\xa0\x80"),
                                  std::string("a\xe2\x82")})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DecodeRemoteMessage(bad.data(), bad.size(), false, text));
    }

    // A full read that ends inside a character loses only that character.
    std::string full(1998, 'a');
    full += "\xe2\x82"; // the first two bytes of the euro sign
    EXPECT_TRUE(DecodeRemoteMessage(full.data(), full.size(), true, text));
    EXPECT_EQ(text.length(), 1998u);

    EXPECT_TRUE(DecodeRemoteMessage("", 0, false, text));
    EXPECT_TRUE(text.empty());
}

}  // namespace RemoteServerCommandTestFile
