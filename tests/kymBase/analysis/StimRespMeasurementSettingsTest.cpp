// The stimulus-response record: the description lines that head a table
// (untranslated), its text block byte for byte as written by hand, round trips,
// and damaged blocks and templates, which must change nothing.
#include "analysis/StimRespMeasurementSettings.h"

#include "foundation/ResultCodes.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/log.h>

#include <string>

namespace StimRespMeasurementSettingsTestFile
{

namespace
{
// Kept as a std::string, so that literal + GS + literal concatenates, and apart from the text
// behind it, because a hex escape takes in hex digits that follow: "\x1D5" would be one escape,
// not the separator and a 5.
const std::string GS = "\x1D";

// A failed write is reported but does not stop the test: the bytes written so far still come back
// and are compared by the caller.
std::string Written(const CStimRespMeasurementSettings& s)
{
    wxMemoryOutputStream out;
    EXPECT_EQ(s.WriteFile(out), 0);
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// The channel comes last here but first in the written line, where the two texts follow it.
// FromUTF8 keeps the names independent of the locale the tests switch.
CStimRespStimulus Stimulus(const char* name, const char* mask, int32_t channel)
{
    CStimRespStimulus s;
    s.m_name = wxString::FromUTF8(name);
    s.m_mark_mask = wxString::FromUTF8(mask);
    s.m_correct_response_channel = channel;
    return s;
}

// The name comes first here but last in the written line, behind the five numbers.
CStimRespResponse Response(const char* name, int32_t channel, int32_t kind, double threshold, double from, double to)
{
    CStimRespResponse r;
    r.m_name = wxString::FromUTF8(name);
    r.m_channel = channel;
    r.m_kind = kind;
    r.m_threshold = threshold;
    r.m_from = from;
    r.m_to = to;
    return r;
}

// The record most tests start from. Its fractions (0.5, 2.5, 0.25, -0.5, 1.5) are exact in binary,
// so they can be compared with ==. Changing a value also means changing the bytes spelled out in
// WritesTheBlockByteForByte and the values checked after a block without a begin line.
CStimRespMeasurementSettings Small()
{
    CStimRespMeasurementSettings s;
    s.m_reposition_channel = 3;
    s.m_reposition_threshold = 0.5;
    s.m_max_offset = 2.5;
    s.m_stimuli = {Stimulus("T\xC3\xB6n", "S?", -1)};
    s.m_responses = {Response("RT", 1, 5, 0.25, -0.5, 1.5)};
    return s;
}

// The stream reads straight from the caller's string without copying it, so the string has to
// outlive the call. Both readers get the same bytes, which lets a test run one block through
// either.
int32_t ReadBytes(CStimRespMeasurementSettings& s, const std::string& bytes, bool asTemplate, wxString* error = nullptr)
{
    wxMemoryInputStream in(bytes.data(), bytes.size());
    return asTemplate ? s.ReadTemplate(in, error) : s.ReadFile(in, error);
}
} // namespace

TEST(StimRespMeasurementSettingsTest, DescriptionLines)
{
    // With a decimal comma in force, the points in the expected 0.25 and -0.5 show that the
    // descriptions do not follow the locale. The guard has to live until the last comparison.
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    // The channel's label is handed in by the caller and printed as it stands; the record itself
    // holds a number.
    EXPECT_EQ(CStimRespStimulus().GetDescription("None"), "Stimulus, Match Mark: *, Correct Response Channel: None\n");
    struct Case
    {
        int32_t kind;
        double threshold, from, to;
        const char* expected;
    };
    // The threshold appears for the response times (5 and 6) and not for the mean (0). Kind 7 has
    // no measurement text, so its label runs straight into "Selection Start". The space before the
    // comma after a measurement's name belongs to the expected text.
    const std::vector<Case> cases = {
        {0, 0.0, 0.0, 10.0, "Response: R1,Channel: Ch 1,Measurement: Mean ,Selection Start: 0 sec,Selection Stop: 10 sec\n"},
        {5, 0.25, -0.5, 1.5,
         "Response: R1,Channel: Ch 1,Measurement: Response Time ,Threshold: 0.25,Selection Start: -0.5 sec,"
         "Selection Stop: 1.5 sec\n"},
        {6, 2.0, 0.0, 1.0,
         "Response: R1,Channel: Ch 1,Measurement: Correct Response Time ,Threshold: 2,Selection Start: 0 sec,"
         "Selection Stop: 1 sec\n"},
        {7, 0.0, 0.0, 1.0, "Response: R1,Channel: Ch 1,Measurement: Selection Start: 0 sec,Selection Stop: 1 sec\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Response("R1", 0, c.kind, c.threshold, c.from, c.to).GetDescription("Ch 1"), c.expected) << c.kind;
}

// The bytes as the block's table gives them: 0x1D after every field, the last of
// a line included, none behind the end key; CR LF; sixteen decimals; UTF-8.
TEST(StimRespMeasurementSettingsTest, WritesTheBlockByteForByte)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    // The fields in order: reposition channel 3, its threshold 0.5 and the largest offset 2.5;
    // then the stimulus's channel -1, name and mask; then the response's channel 1, kind 5,
    // threshold 0.25, window -0.5 to 1.5 and name.
    EXPECT_EQ(Written(Small()),
              "BEGIN_StimRespMeasurementSettings:" + GS + "3" + GS + "0.5000000000000000" + GS + "2.5000000000000000" +
                  GS + "\r\n" + "STIM_VECTOR_StimResponse:" + GS + "-1" + GS + "T\xC3\xB6n" + GS + "S?" + GS +
                  "\r\n" + "RESPONSE_VECTOR_StimResponse:" + GS + "1" + GS + "5" + GS + "0.2500000000000000" + GS +
                  "-0.5000000000000000" + GS + "1.5000000000000000" + GS + "RT" + GS + "\r\n" +
                  "END_StimRespMeasurementSettings:\r\n");
    // A new record: the begin line with its defaults and the end line.
    EXPECT_EQ(Written(CStimRespMeasurementSettings()),
              "BEGIN_StimRespMeasurementSettings:" + GS + "-1" + GS + "0.0000000000000000" + GS +
                  "0.0000000000000000" + GS + "\r\nEND_StimRespMeasurementSettings:\r\n");
}

TEST(StimRespMeasurementSettingsTest, RoundTrips)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    // Adds what a reader could trip over: empty texts, a comma inside a name, wildcards, a channel
    // of -1, a kind without a measurement text, and large negative and positive numbers.
    CStimRespMeasurementSettings many = Small();
    many.m_stimuli.push_back(Stimulus("", "", 130));
    many.m_stimuli.push_back(Stimulus("Light, left", "L*R?", 2));
    many.m_responses.push_back(Response("", -1, 7, -12.125, -100000, 100000));
    many.m_responses.push_back(Response("Peak", 96, 1, 0.0, 0.1, 0.3));
    for (const CStimRespMeasurementSettings& written : {CStimRespMeasurementSettings(), Small(), many})
        for (bool asTemplate : {false, true})
        {
            // Filled with values that none of the written records has, so equality also proves
            // that reading replaces what was there: the empty record must bring the channel back
            // from 77 to -1 and drop the four stimuli.
            CStimRespMeasurementSettings read;
            read.m_reposition_channel = 77;
            read.m_stimuli.resize(4);
            wxString error;
            ASSERT_EQ(ReadBytes(read, Written(written), asTemplate, &error), 0) << error;
            EXPECT_EQ(read, written) << asTemplate << " " << written.m_stimuli.size();
        }
}

TEST(StimRespMeasurementSettingsTest, ReadsOneBlockAsTheSettingsFileHasIt)
{
    // Reading ends at the end line: the caller reads on behind it.
    {
        const std::string bytes = Written(Small()) + "BEGIN_IMU_Settings\r\n";
        wxMemoryInputStream in(bytes.data(), bytes.size());
        CStimRespMeasurementSettings read;
        ASSERT_EQ(read.ReadFile(in), 0);
        EXPECT_EQ(read, Small());
        // A reader that fetched ahead would have swallowed part of the next block's line. The 20
        // bytes left fit, and the zeroed last byte ends the string for the comparison.
        char rest[32] = {};
        in.Read(rest, sizeof rest - 1);
        EXPECT_STREQ(rest, "BEGIN_IMU_Settings\r\n");
    }
    // Without a begin line the three values stay; the lists are emptied and refilled.
    {
        CStimRespMeasurementSettings read = Small();
        // Makes two old stimuli, so a list holding just "New" shows that it was emptied first. The
        // response from Small() has to go too, although the block has no response line.
        read.m_stimuli.push_back(Stimulus("old", "*", -1));
        const std::string bytes = "STIM_VECTOR_StimResponse:" + GS + "4" + GS + "New" + GS + "N*" + GS +
                                  "\nEND_StimRespMeasurementSettings:\n";
        ASSERT_EQ(ReadBytes(read, bytes, false), 0);
        EXPECT_EQ(read.m_reposition_channel, 3);
        EXPECT_EQ(read.m_max_offset, 2.5);
        EXPECT_EQ(read.m_stimuli, (std::vector<CStimRespStimulus>{Stimulus("New", "N*", 4)}));
        EXPECT_TRUE(read.m_responses.empty());
    }
    // Missing text fields read as empty; other lines are skipped; LF line ends do.
    {
        CStimRespMeasurementSettings read;
        // The stimulus line stops after its channel and the response line after its five numbers,
        // with no separator behind them. The end line has no line break either and must still be
        // recognised.
        const std::string bytes = "a comment\nSTIM_VECTOR_StimResponse:" + GS + "-1\n" + "RESPONSE_VECTOR_StimResponse:" +
                                  GS + "2" + GS + "3" + GS + "0" + GS + "0" + GS + "1\n" +
                                  "END_StimRespMeasurementSettings:";
        ASSERT_EQ(ReadBytes(read, bytes, false), 0);
        ASSERT_EQ(read.m_stimuli.size(), 1u);
        EXPECT_EQ(read.m_stimuli[0].m_name, "");
        EXPECT_EQ(read.m_stimuli[0].m_mark_mask, "");
        ASSERT_EQ(read.m_responses.size(), 1u);
        EXPECT_EQ(read.m_responses[0], Response("", 2, 3, 0, 0, 1));
    }
}

// A damaged block or template says what is wrong and leaves the record as it was.
TEST(StimRespMeasurementSettingsTest, RefusesDamagedBlocksAndTemplates)
{
    // Keeps wxWidgets' own log messages, such as the one for the file that cannot be opened, out
    // of the test output while this object lives.
    wxLogNull quiet;
    const std::string good = Written(Small());
    const std::string begin = "BEGIN_StimRespMeasurementSettings:" + GS;
    const std::string end = "END_StimRespMeasurementSettings:\r\n";
    std::string tooMany = begin + "0" + GS + "0" + GS + "0" + GS + "\r\n";
    // The <= writes one line more than the limit. The block is otherwise well formed, so the count
    // alone is the reason to refuse it; the expected text below spells the limit out as 1000.
    for (size_t i = 0; i <= CStimRespMeasurementSettings::MAX_STIMULI; ++i)
        tooMany += "STIM_VECTOR_StimResponse:" + GS + "-1" + GS + "s" + GS + "*" + GS + "\r\n";
    tooMany += end;
    struct Case
    {
        const char* what;
        std::string bytes;
        bool asTemplate;
        const char* reason; // a piece of the error text
    };
    // The first case drops exactly the end line. The last one keeps 60 bytes, which stops inside
    // the begin line's third number after "2.50": still a readable number, so the fault reported
    // is the missing end line.
    const std::vector<Case> cases = {
        {"no end line", good.substr(0, good.size() - end.size()), false, "no end line"},
        {"a threshold that is no number", begin + "1" + GS + "x1" + GS + "0" + GS + "\r\n" + end, false,
         "\"x1\" is not a number"},
        {"a channel beyond 32 bits", begin + "99999999999" + GS + "0" + GS + "0" + GS + "\r\n" + end, false,
         "99999999999"},
        {"a decimal comma", begin + "1" + GS + "0,5" + GS + "0" + GS + "\r\n" + end, false, "0,5"},
        {"not a finite number", begin + "1" + GS + "nan" + GS + "0" + GS + "\r\n" + end, false, "nan"},
        {"a response without its window", "RESPONSE_VECTOR_StimResponse:" + GS + "0" + GS + "0" + GS + "\r\n" + end,
         false, "line 1"},
        {"more stimuli than any recording has kinds", tooMany, false, "more than 1000 stimuli"},
        {"an empty template", "", true, "no stimulus-response block"},
        {"a template without its begin line", "STIM_VECTOR_StimResponse:" + GS + "-1" + GS + "\r\n" + end, true,
         "no stimulus-response block"},
        {"a template with a second block", good + good, true, "text after the end"},
        {"a template of other bytes", "\xFF\xFE\x00\x41", true, "not UTF-8"},
        {"a template cut short", good.substr(0, 60), true, "no end line"},
    };
    for (const Case& c : cases)
    {
        // The record differs from what the damaged blocks hold, so a value stored before the fault
        // is found would show: in the "x1" case channel 1 is read first, yet the record must keep
        // its 3.
        CStimRespMeasurementSettings read = Small();
        read.m_responses.push_back(Response("kept", 9, 2, 1, 2, 3));
        const CStimRespMeasurementSettings before = read;
        wxString error;
        EXPECT_NE(ReadBytes(read, c.bytes, c.asTemplate, &error), 0) << c.what;
        EXPECT_TRUE(read == before) << c.what;
        // Looks for a piece of the message, so the wording around it may change.
        EXPECT_NE(error.Find(c.reason), wxNOT_FOUND) << c.what << ": " << error;
    }
    // A file that cannot be opened.
    wxFFileInputStream missing("/nonexistent/stim.kymsrt");
    // The stream handed in never opened. That must count as a failure with an error text, not as
    // an empty record.
    CStimRespMeasurementSettings read = Small();
    wxString error;
    EXPECT_NE(read.ReadTemplate(missing, &error), 0);
    EXPECT_EQ(read, Small());
    EXPECT_FALSE(error.empty());
}

TEST(StimRespMeasurementSettingsTest, StimulusNamesThatMayStandInAFileName)
{
    // Spaces, letters beyond ASCII, a single dot and the empty name pass. Either slash, a line
    // break, or two dots in a row are refused, the dots even inside a name as in "a..b".
    const std::vector<std::pair<const char*, bool>> cases = {
        {"Tone", true},        {"", true},           {"light left.1", true}, {"T\xC3\xB6n", true},
        {"../escape", false},  {"..", false},        {"a/b", false},         {"a\\b", false},
        {"/etc/passwd", false}, {"x\ny", false},      {"a..b", false},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(IsSafeStimulusFileName(wxString::FromUTF8(name)), safe) << name;
}

} // namespace StimRespMeasurementSettingsTestFile
