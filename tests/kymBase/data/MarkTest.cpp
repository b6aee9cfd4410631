/*
 * Pins the behaviour of marks: numbering, positions, label search, wildcard patterns, sorting, and
 * the text form written and read back. The text tests go through Write and Read below, which run
 * WriteMarks and ReadMarks over in-memory streams, so a result can be compared byte for byte or
 * parsed again. The number counter is static and shared by the tests, so a test that expects an
 * exact number sets the counter first, while the others compare numbers only with each other.
 */
#include "data/Mark.h"

#include "MemberTextHelpers.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <iterator>

namespace
{
// Ends each field of a mark line, the last one included; the header line uses commas and tabs
// instead.
const std::string GS = "\x1D";
const std::string HEADER = "MarkValue,\tBlockNumber,\tDatapointIndex,\tChannel,\tPosition,\tWidth,\r\n";

// The defaults leave datapoint indices as they are: (index - 0) / 1.
std::string Write(const CMarkList& marks, int32_t offset = 0, int32_t divisor = 1)
{
    return WriteMemberText([&](wxCLocaleTextOutputStream& out) { WriteMarks(out, marks, offset, divisor); });
}

// Every mark read gets the given block, whatever block number its line holds. The result of
// ReadMarks goes to skipped when that is not null.
CMarkList Read(const std::string& text, int32_t block, int32_t* skipped = nullptr)
{
    CMarkList marks;
    ReadMemberText(text, [&](wxCLocaleTextInputStream& in) {
        const int32_t n = ReadMarks(in, marks, block);
        if (skipped)
            *skipped = n;
    });
    return marks;
}
}

TEST(MarkTest, ConstructionTakesNumbersFromTheGlobalCounter)
{
    CMark::SetCounter(41);
    CMark numbered("a", 2, 10, 3, true, 0);
    EXPECT_EQ(numbered.GetNumber(), 42);
    EXPECT_EQ(CMark::GetCounter(), 42);
    // Without numbering, a mark shows the counter's present value and does not advance it, so its
    // number can equal that of an earlier mark.
    CMark unnumbered("b", 2, 10, 3, false, 0);
    EXPECT_EQ(unnumbered.GetNumber(), 42);
    EXPECT_EQ(CMark::GetCounter(), 42);
    EXPECT_EQ(numbered.GetBlock(), 2);
    EXPECT_EQ(numbered.GetIndex(), 10);
    EXPECT_EQ(numbered.GetChannel(), 3);
    // Channel numbers outside the 256-entry tables mean no channel.
    EXPECT_EQ(CMark("c", 0, 0, 256, false, 0).GetChannel(), -1);
    EXPECT_EQ(CMark("c", 0, 0, -7, false, 0).GetChannel(), -1);
    CMark::SetCounter(INT32_MAX);
    EXPECT_EQ(CMark("d", 0, 0, 0, true, 0).GetNumber(), 1);  // wraps, never negative
}

TEST(MarkTest, PositionsAndShift)
{
    CMark onChannel("a", 1, 500, 2, false, 0);
    CMark noChannel("b", 1, 500, -1, false, 0);
    onChannel.SetDisplayPositionForChannel(77);
    // The setter for channel marks does nothing on a mark without a channel, which keeps -1;
    // SetDisplayPosition below has no such condition. SetPosition follows the channel rule too.
    noChannel.SetDisplayPositionForChannel(77);
    EXPECT_EQ(onChannel.GetDisplayPosition(), 77);
    EXPECT_EQ(noChannel.GetDisplayPosition(), -1);
    noChannel.SetDisplayPosition(12);
    EXPECT_EQ(noChannel.GetDisplayPosition(), 12);
    onChannel.SetPosition(1.25);
    noChannel.SetPosition(1.25);
    EXPECT_EQ(onChannel.GetPosition(), 1.25);
    EXPECT_EQ(noChannel.GetPosition(), -1.0);

    struct Case
    {
        int32_t offset, block, expected;
    };
    // Shift starts from the stored index 500 each time, so the cases do not add up: 500 - 100
    // gives 400 twice. Block -1 fits a mark of any block, another block gives -1, and 500 - 600
    // stays at -100 without being clamped.
    for (const Case& c : {Case{100, 1, 400}, Case{100, -1, 400}, Case{100, 2, -1}, Case{600, 1, -100}})
    {
        onChannel.Shift(c.offset, c.block);
        EXPECT_EQ(onChannel.GetDisplayPosition(), c.expected) << c.offset << " " << c.block;
    }
}

TEST(MarkTest, LabelsSearchAndRanges)
{
    CMark mark("Add Drug A", 0, 150, 4, false, 0);
    // An empty label adds nothing, not even the "; " separator.
    mark.AppendLabel("");
    EXPECT_EQ(mark.GetText(), "Add Drug A");
    mark.AppendLabel("B");
    EXPECT_EQ(mark.GetText(), "Add Drug A; B");

    struct Case
    {
        int32_t after;
        const char* text;
        bool exact;
        int32_t expected;
    };
    // The search start is exclusive: index 150 is found after 100 but not after 150. Exact
    // compares the whole joined label, otherwise any part fits, the empty text included; case
    // counts in both.
    const Case cases[] = {
        {100, "Drug", false, 150}, {100, "Drug", true, -1},  {100, "", false, 150},
        {150, "Drug", false, -1},  {100, "Add Drug A; B", true, 150}, {100, "drug", false, -1},
    };
    for (const Case& c : cases)
    {
        // Preset values show that a miss leaves both output arguments alone.
        wxString out = "untouched";
        int32_t channel = -9;
        EXPECT_EQ(mark.MatchText(c.after, c.text, out, channel, c.exact), c.expected) << c.text;
        EXPECT_EQ(out, c.expected >= 0 ? wxString("Add Drug A; B") : wxString("untouched"));
        EXPECT_EQ(channel, c.expected >= 0 ? 4 : -9);
    }

    wxString joined;
    // The separator follows each label taken, so the joined text ends with one.
    EXPECT_TRUE(mark.AppendLabelIfInRange(150, 151, joined, "|"));
    EXPECT_FALSE(mark.AppendLabelIfInRange(100, 150, joined, "|"));  // end excluded
    EXPECT_FALSE(CMark("x", 0, 150, 0, false, MARK_KIND_NOT_JOINED).AppendLabelIfInRange(0, 1000, joined, "|"));
    EXPECT_EQ(joined, "Add Drug A; B|");
}

TEST(MarkTest, PatternMatching)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        bool match;
    };
    // A pattern must cover the whole text: "*" stands for any run, even an empty one, and "?" for
    // exactly one character. The long row of a's would cost a matcher that retries every star at
    // every place very many steps before it could answer false.
    const Case cases[] = {
        {"Drug A", "Drug A", true},   {"Drug A", "Drug", false},   {"Drug A", "Drug*", true},
        {"Drug A", "*A", true},       {"Drug A", "D?ug ?", true},  {"Drug A", "d*", false},
        {"", "*", true},              {"", "?", false},            {"", "", true},
        {"abcabc", "*b*c", true},     {"abcabd", "*b*c", false},   {"a*b", "a*b", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMark(c.text, 0, 0, 0, false, 0).MatchesPattern(c.pattern), c.match)
            << c.text << " / " << c.pattern;
}

TEST(MarkTest, ListOrderIsBlockThenIndex)
{
    CMarkList marks;
    marks.emplace_back("c", 1, 5, 0, false, 0);
    marks.emplace_back("a", 0, 9, 0, false, 0);
    marks.emplace_back("b", 1, 2, 0, false, 0);
    marks.emplace_back("z", 0, 1, 0, false, 0);
    SortMarks(marks);
    wxString order;
    for (const CMark& m : marks)
        order += m.GetText();
    // Neither insertion order (cabz) nor alphabetical order (abcz) gives this result.
    EXPECT_EQ(order, "zabc");
}

TEST(MarkTest, WriterFormat)
{
    CMark::SetCounter(6);
    CMarkList marks;
    marks.emplace_back("Stim", 3, 250, 2, true, 0);
    marks.back().SetPosition(0.5);
    marks.back().SetSecondText("note");
    marks.emplace_back("early", 3, 99, -1, true, 0);  // before the offset: left out
    // With offset 100 and divisor 2, index 250 becomes (250 - 100) / 2 = 75. The 7 is the mark's
    // number, one above the counter set to 6.
    const std::string expected = HEADER + "Stim" + GS + "3" + GS + "75" + GS + "2" + GS + "0.5000000000000000" + GS +
                                 "0.0000000000000000" + GS + "0" + GS + "7" + GS + "0" + GS + "note" + GS + "\r\n";
    EXPECT_EQ(Write(marks, 100, 2), expected);
    EXPECT_EQ(Write({}), HEADER);
}

TEST(MarkTest, RoundTripUnderCommaLocale)
{
    // The guard has to span both Write and Read, since either could pick up the decimal comma. The
    // fractions used are exact in binary, so they can be compared with EXPECT_EQ.
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    CMarkList marks;
    marks.emplace_back("Drug A", 7, 1500, 3, true, 900);
    marks.back().SetPosition(12.75);
    marks.back().SetWidth(-0.25);
    marks.back().SetFlag(4);
    marks.back().SetSecondText("second text");
    marks.emplace_back("BlockNumber check", 7, 0, -1, true, 0);  // looks like the header's word
    // An empty text still makes a mark, and 255 is the highest valid channel.
    marks.emplace_back("", 7, 2, 255, true, 3);

    const CMarkList read = Read(Write(marks), 9);
    ASSERT_EQ(read.size(), marks.size());
    auto it = read.begin();
    for (const CMark& m : marks)
    {
        const CMark& r = *it++;
        EXPECT_EQ(r.GetText(), m.GetText());
        EXPECT_EQ(r.GetBlock(), 9);  // the block's own number
        EXPECT_EQ(r.GetIndex(), m.GetIndex());
        EXPECT_EQ(r.GetChannel(), m.GetChannel());
        EXPECT_EQ(r.GetPosition(), m.GetPosition());
        EXPECT_EQ(r.GetWidth(), m.GetWidth());
        EXPECT_EQ(r.GetKind(), m.GetKind());
        EXPECT_EQ(r.GetFlag(), m.GetFlag());
        EXPECT_EQ(r.GetSecondText(), m.GetSecondText());
    }
    // Identifiers read are fresh and unique in this session.
    EXPECT_NE(read.front().GetNumber(), read.back().GetNumber());
    // The numbers in the text are not taken over; reading draws new ones from the counter, which
    // are higher as long as it does not wrap.
    EXPECT_GT(read.front().GetNumber(), marks.back().GetNumber());
}

TEST(MarkTest, SeparatorsAndLineEndsInTextsCannotBreakLines)
{
    CMarkList marks;
    // The literal is split because "b" is a hex digit and would otherwise become part of the \x1D
    // escape.
    marks.emplace_back(wxString("a\x1D" "b\r\nc"), 0, 5, 1, true, 0);
    marks.back().SetSecondText(wxString("x\ry\x1Dz\n"));
    marks.back().AppendLabel(wxString("d\ne"));
    // Each separator, CR or LF turns into one space, so the CR LF pair leaves two.
    EXPECT_EQ(marks.back().GetText(), "a b  c; d e");
    const std::string text = Write(marks);
    // Header and one line, each with one CR LF.
    size_t lines = 0;
    for (size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2))
        ++lines;
    EXPECT_EQ(lines, 2u);
    const CMarkList read = Read(text, 0);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.front().GetText(), "a b  c; d e");
    EXPECT_EQ(read.front().GetSecondText(), "x y z ");
}

TEST(MarkTest, ReaderRejectsMalformedLines)
{
    // Text, block, index and channel are enough for a mark. A channel out of range only clears the
    // channel, while a bad index or a position with a decimal comma drops the line.
    const std::string text = HEADER + "\r\n" +
                             "ok" + GS + "1" + GS + "10" + GS + "2" + GS + "\r\n" +             // short, valid
                             "only" + GS + "1\r\n" +                                            // no index
                             "neg" + GS + "1" + GS + "-3" + GS + "2" + GS + "\r\n" +            // negative index
                             "bad" + GS + "1" + GS + "12x" + GS + "2" + GS + "\r\n" +           // not a number
                             "badpos" + GS + "1" + GS + "1" + GS + "2" + GS + "1,5" + GS + "\r\n" +
                             "chan" + GS + "1" + GS + "11" + GS + "999" + GS + "\r\n" +         // no such channel
                             "no separators at all\r\n";
    int32_t skipped = 0;
    const CMarkList read = Read(text, 4, &skipped);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read.front().GetText(), "ok");
    EXPECT_EQ(read.front().GetIndex(), 10);
    EXPECT_EQ(read.front().GetChannel(), 2);
    EXPECT_EQ(read.back().GetText(), "chan");
    EXPECT_EQ(read.back().GetChannel(), -1);
    // The blank line and five others give no mark, yet the result is 4, so not every line without
    // a mark is counted.
    EXPECT_EQ(skipped, 4);
}

TEST(MarkTest, TableEntryCopiesTheMark)
{
    CMark mark("t", 2, 30, 5, true, 901);
    mark.SetWidth(2.5);
    mark.SetFlag(3);
    mark.SetSecondText("s");
    const CMarkTableEntry entry(mark);
    EXPECT_EQ(entry.m_text, "t");
    EXPECT_EQ(entry.m_second_text, "s");
    EXPECT_EQ(entry.m_channel, 5);
    EXPECT_EQ(entry.m_width, 2.5);
    EXPECT_EQ(entry.m_number, mark.GetNumber());
    EXPECT_EQ(entry.m_kind, 901);
    EXPECT_EQ(entry.m_flag, 3);
    // A mark alone gives the entry no valid date and time.
    EXPECT_FALSE(entry.m_date_time.IsValid());
}
