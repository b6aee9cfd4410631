/*
 * Checks CMark and CMarkList through their public calls: building and editing a mark, finding and
 * matching texts, and writing a list as text and reading it back. Most tests walk a table of
 * cases, and the failing input is streamed into the message. The text tests run through the small
 * helpers below, which put WriteMarks and ReadMarks on a memory stream, so written text can be
 * compared byte for byte or fed straight back in. The id counter and the switch for image marks
 * belong to the class, not to one mark, so a test that depends on their value must set it first.
 */
#include "channels/Mark.h"

#include "kymBase/data/MemberTextHelpers.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>

namespace MarkTestFile
{

namespace
{
// The separator is spelled out by its byte value, so the expected lines do not follow a change of
// MARK_FIELD_SEPARATOR: such a change alters the stored format and should fail here.
const std::string GS = "\x1D";
// The header names six columns and uses comma and tab, while a full mark line has ten fields, each
// closed by 0x1D. It must match exactly, since it is written even for an empty list.
const std::string HEADER = "MarkValue,\tBlockNumber,\tDatapointIndex,\tChannel,\tPosition,\tWidth,\r\n";

// With the default offset 0 and step 1 the datapoint indices are written unchanged.
std::string Write(const CMarkList& marks, int32_t offset = 0, int32_t step = 1)
{
    return WriteMemberText([&](wxCLocaleTextOutputStream& out) { WriteMarks(out, marks, offset, step); });
}

// Every mark read gets the given block number, whatever number its line holds. The optional
// skipped receives the return value of ReadMarks, the count of lines that gave no mark.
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

// One 0x1D line from its fields (each followed by the separator).
std::string Line(std::initializer_list<const char*> fields)
{
    // The last field is closed by a separator too, and an empty field still adds one: {"m", ""}
    // gives m, 0x1D, 0x1D, then the line end.
    std::string line;
    for (const char* f : fields)
        line += std::string(f) + GS;
    return line + "\r\n";
}
}

// Reset brings a used mark back to the values of a default one, id included, with one exception:
// the extra text stays. The default width 4 is the length of "Mark".
TEST(MarkTest, DefaultMarkAndReset)
{
    CMark mark;
    EXPECT_EQ(mark.GetMarkValue(), "Mark");
    EXPECT_EQ(mark.GetWidth(), 4);
    EXPECT_EQ(mark.GetMarkId(), -1);
    EXPECT_EQ(mark.GetDatapointIndex(), -1);
    EXPECT_EQ(mark.GetChannel(), -1);
    EXPECT_EQ(mark.GetPosition(), -1.0);

    // Every value reset below is first moved away from its default, so a member that Reset forgets
    // shows up.
    CMark used("x", 3, 10, 2, true, MARK_KIND_MEDIA);
    used.SetColourIndex(4);
    used.SetExtraValue(9);
    used.SetExtraText("kept");
    used.Reset();
    EXPECT_EQ(used.GetMarkValue(), "Mark");
    EXPECT_EQ(used.GetWidth(), 4);
    EXPECT_EQ(used.GetBlockNumber(), -1);
    EXPECT_EQ(used.GetChannel(), -1);
    EXPECT_EQ(used.GetKind(), 0);
    EXPECT_EQ(used.GetColourIndex(), 0);
    EXPECT_EQ(used.GetExtraValue(), 0);
    EXPECT_EQ(used.GetMarkId(), -1);
    EXPECT_EQ(used.GetExtraText(), "kept");
}

TEST(MarkTest, ConstructionTakesIdsFromTheGlobalCounter)
{
    // The counter holds the last id given out, so 41 makes the next numbered mark 42.
    CMark::SetCounter(41);
    CMark numbered("a", 2, 10, 3, true, 0);
    EXPECT_EQ(numbered.GetMarkId(), 42);
    EXPECT_EQ(CMark::GetCounter(), 42);
    // Without numbering, the mark takes the counter's present value and does not advance it. It
    // therefore shares id 42 with the mark before, and such ids are not unique.
    CMark unnumbered("b", 2, 10, 3, false, 0);
    EXPECT_EQ(unnumbered.GetMarkId(), 42);
    EXPECT_EQ(CMark::GetCounter(), 42);
    EXPECT_EQ(numbered.GetBlockNumber(), 2);
    EXPECT_EQ(numbered.GetDatapointIndex(), 10);
    EXPECT_EQ(numbered.GetDisplayIndex(), 10);
    EXPECT_EQ(numbered.GetChannel(), 3);
    // A mark on a channel starts at position 0.5, one without a channel at -1. The width starts as
    // the length of the text, here 1.
    EXPECT_EQ(numbered.GetPosition(), 0.5);
    EXPECT_EQ(numbered.GetWidth(), 1);
    // Channel numbers outside the 256-entry tables mean no channel.
    EXPECT_EQ(CMark("c", 0, 0, 256, false, 0).GetChannel(), -1);
    EXPECT_EQ(CMark("c", 0, 0, -7, false, 0).GetChannel(), -1);
    // One more step from the largest 32-bit value would overflow, so numbering starts again at 1.
    CMark::SetCounter(INT32_MAX);
    EXPECT_EQ(CMark("d", 0, 0, 0, true, 0).GetMarkId(), 1);  // wraps, never negative
}

// The letter picks the start of a channel group and the number counts from one within it: C starts
// at 128, so C2 is 128 + 1 = 129, and A1 is 0. The suffix is cut off even when it names no usable
// channel (X5, or C200, which would be 327). It stays in the text when a channel is given as an
// argument, or when nothing follows the caret.
TEST(MarkTest, CaretSuffixNamesTheChannel)
{
    struct Case
    {
        const char* text;
        int32_t channel;  // given
        const char* value;
        int32_t expected;
    };
    const Case cases[] = {
        {"Drug^C2", -1, "Drug", 129},  {"Drug^A1", -1, "Drug", 0},    {"Drug^S1", -1, "Drug", 65},
        {"Drug^D1", -1, "Drug", 96},   {"Drug^X5", -1, "Drug", -1},   {"Drug^A", -1, "Drug", -1},
        {"Drug^", -1, "Drug^", -1},    {"Drug^A 7", -1, "Drug", 6},   {"Drug^A2", 5, "Drug^A2", 5},
        {"Drug^C200", -1, "Drug", -1}, {"Drug^A99999999999", -1, "Drug", -1},
    };
    for (const Case& c : cases)
    {
        const CMark mark(c.text, 0, 0, c.channel, false, 0);
        EXPECT_EQ(mark.GetMarkValue(), c.value) << c.text;
        EXPECT_EQ(mark.GetChannel(), c.expected) << c.text;
        // The width follows the text after the cut: 4 for "Drug^C2", but 7 for "Drug^A2" with
        // channel 5 given.
        EXPECT_EQ(mark.GetWidth(), static_cast<int32_t>(wxString(c.value).length())) << c.text;
        EXPECT_EQ(mark.GetPosition(), c.expected >= 0 ? 0.5 : -1.0) << c.text;
    }
}

TEST(MarkTest, PositionsAndDisplayIndex)
{
    CMark onChannel("a", 1, 500, 2, false, 0);
    CMark noChannel("b", 1, 500, -1, false, 0);
    noChannel.SetDisplayIndex(12);
    EXPECT_EQ(noChannel.GetDisplayIndex(), 12);
    onChannel.SetPosition(1.25);
    // Setting a position on a mark without a channel has no effect; it stays at -1.
    noChannel.SetPosition(1.25);
    EXPECT_EQ(onChannel.GetPosition(), 1.25);
    EXPECT_EQ(noChannel.GetPosition(), -1.0);

    struct Case
    {
        int32_t start, block, expected;
    };
    // The display index is the datapoint index less the start: 500 - 100 = 400. Block -1 accepts a
    // mark of any block, another block gives -1, and a start behind the mark gives a negative
    // index (500 - 600 = -100) that is not clamped.
    for (const Case& c : {Case{100, 1, 400}, Case{100, -1, 400}, Case{100, 2, -1}, Case{600, 1, -100}})
    {
        onChannel.UpdateDisplayIndex(c.start, c.block);
        EXPECT_EQ(onChannel.GetDisplayIndex(), c.expected) << c.start << " " << c.block;
    }
}

TEST(MarkTest, TextsLabelsSearchAndRanges)
{
    CMark mark("Add Drug A", 0, 150, 4, false, 0);
    // Appending an empty text adds no "; " either.
    mark.AppendText("");
    EXPECT_EQ(mark.GetMarkValue(), "Add Drug A");
    mark.AppendText("B");
    EXPECT_EQ(mark.GetMarkValue(), "Add Drug A; B");
    EXPECT_EQ(mark.GetWidth(), 10);  // appending keeps the width

    CMark plain;
    // The default text counts as text, so it is kept in front of the appended part. The width is
    // still 4, which is why only "Mark" is displayed.
    plain.AppendText("x");
    EXPECT_EQ(plain.GetMarkValue(), "Mark; x");
    wxString shown;
    EXPECT_EQ(plain.GetDisplayText(shown), 4);
    EXPECT_EQ(shown, "Mark");
    // The sign of a width does not change how many characters are shown: -2 shows two, and the
    // return value keeps the sign.
    plain.SetWidth(-2);
    EXPECT_EQ(plain.GetDisplayText(shown), -2);
    EXPECT_EQ(shown, "Ma");
    plain.SetWidth(0);
    plain.GetDisplayText(shown);
    EXPECT_EQ(shown, "");
    // SetText sets the width to the new length, unlike AppendText, so the mark hidden by width 0
    // shows again.
    plain.SetText("Stim");
    EXPECT_EQ(plain.GetWidth(), 4);
    // A width beyond the end of the text shows the whole text, without padding.
    plain.SetWidth(100);
    plain.GetDisplayText(shown);
    EXPECT_EQ(shown, "Stim");

    struct Case
    {
        int32_t after;
        const char* text;
        bool exact;
        int32_t expected;
    };
    // The mark lies at 150 and must come strictly after the given index, so 150 itself finds
    // nothing. The search is case-sensitive and takes part of the text, or the whole text when
    // exact is set; an empty search text matches any mark.
    const Case cases[] = {
        {100, "Drug", false, 150}, {100, "Drug", true, -1},  {100, "", false, 150},
        {150, "Drug", false, -1},  {100, "Add Drug A; B", true, 150}, {100, "drug", false, -1},
    };
    for (const Case& c : cases)
    {
        // Both outputs start with marker values, because a search without a hit must leave them as
        // they were.
        wxString out = "untouched";
        int32_t channel = -9;
        EXPECT_EQ(mark.FindAfter(c.after, c.text, out, channel, c.exact), c.expected) << c.text;
        EXPECT_EQ(out, c.expected >= 0 ? wxString("Add Drug A; B") : wxString("untouched"));
        EXPECT_EQ(channel, c.expected >= 0 ? 4 : -9);
    }

    wxString joined;
    // The range includes its start and excludes its end, so 150 to 151 is the smallest one that
    // holds this mark.
    EXPECT_TRUE(mark.AppendLabelIfInRange(150, 151, joined, "|"));
    EXPECT_FALSE(mark.AppendLabelIfInRange(100, 150, joined, "|"));  // end excluded
    // The index is well inside the range; the hidden kind alone keeps the label out.
    EXPECT_FALSE(CMark("x", 0, 150, 0, false, MARK_KIND_HIDDEN).AppendLabelIfInRange(0, 1000, joined, "|"));
    EXPECT_EQ(joined, "Add Drug A; B|");
}

TEST(MarkTest, Visibility)
{
    struct Case
    {
        int32_t kind, width;
        bool shownWithImages, shownWithoutImages;
    };
    // Width 0 hides a mark of a visible kind, while a negative width does not. Hidden and range
    // marks are not shown under either setting, and media and raw-sample marks follow the image
    // switch.
    const Case cases[] = {
        {MARK_KIND_USER, 4, true, true},          {MARK_KIND_USER, 0, false, false},
        {MARK_KIND_USER, -3, true, true},         {MARK_KIND_HIDDEN, 4, false, false},
        {MARK_KIND_RANGE_START, 4, false, false}, {MARK_KIND_RANGE_END, 4, false, false},
        {MARK_KIND_EVENT, 4, true, true},         {MARK_KIND_CAL_AIR, 4, true, true},
        {MARK_KIND_MEDIA, 4, true, false},        {MARK_KIND_RAW_SAMPLE, 4, true, false},
    };
    for (bool images : {true, false})
    {
        CMark::SetImageMarksShown(images);
        for (const Case& c : cases)
        {
            CMark mark("label", 0, 0, -1, false, c.kind);
            // The constructor has set the width from "label", so the width of the case must be set
            // afterwards.
            mark.SetWidth(c.width);
            const bool expected = images ? c.shownWithImages : c.shownWithoutImages;
            EXPECT_EQ(mark.IsVisible(), expected) << c.kind << " " << c.width << " " << images;
            // The entry decides its visibility from the copied values and must agree with the
            // mark.
            MarkTimeEntry entry;
            int32_t index = 0;
            mark.ToTimeEntry(entry, index);
            EXPECT_EQ(entry.IsVisible(), expected);
        }
    }
    // The switch outlives this test, so it is put back on for the tests that follow.
    CMark::SetImageMarksShown(true);
}

TEST(MarkTest, PatternMatching)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        bool match;
    };
    // A pattern must cover the whole text, with * for any run, also an empty one, and ? for
    // exactly one character. In "abcabc" the pattern "*b*c" has to go on past the first c to reach
    // the end. The last case has many stars and no match, which is costly for a matcher that
    // retries every split.
    const Case cases[] = {
        {"Drug A", "Drug A", true},   {"Drug A", "Drug", false},   {"Drug A", "Drug*", true},
        {"Drug A", "*A", true},       {"Drug A", "D?ug ?", true},  {"Drug A", "d*", false},
        {"", "*", true},              {"", "?", false},            {"", "", true},
        {"abcabc", "*b*c", true},     {"abcabd", "*b*c", false},   {"a*b", "a*b", true},
        {"Apple", "A*", true},        {"A", "A*", true},           {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", false},
    };
    for (const Case& c : cases)
    {
        CMark mark;
        mark.SetText(c.text);
        EXPECT_EQ(mark.MatchesPattern(c.pattern), c.match) << c.text << " / " << c.pattern;
    }
}

TEST(MarkTest, AnnotationValues)
{
    struct Case
    {
        const char* text;
        double lactate, power;
    };
    // A value of -1 means none was found. For lactate one word after the key is skipped and the
    // next is read, so "= 4.5" gives 4.5 and "3 2.25" gives 2.25. For power the word right after
    // the key is read, or the one after a "=". The key need not come first.
    const Case cases[] = {
        {"Lactate = 4.5 mmol/L", 4.5, -1.0},
        {"Lactate 3 2.25", 2.25, -1.0},      // key, stage, value
        {"2 Lactate 1.5", -1.0, -1.0},       // first word an integer: the second word is the value
        {"7 3.5 Lactate", 3.5, -1.0},
        {"Lactate: 4.2", -1.0, -1.0},        // the number is the skipped word
        {"Lactate4.2", -1.0, -1.0},
        {"Lactate = 4.2mmol", 4.2, -1.0},    // a leading number counts
        {"Lactate = high", -1.0, -1.0},
        {"power 150 W", -1.0, 150.0},
        {"power = 150", -1.0, 150.0},
        {"power 200", -1.0, 200.0},
        {"power", -1.0, -1.0},
        {"power =", -1.0, -1.0},
        {"step power 75.5W", -1.0, 75.5},
        {"no annotation", -1.0, -1.0},
    };
    for (const Case& c : cases)
    {
        CMark mark;
        mark.SetText(c.text);
        EXPECT_DOUBLE_EQ(mark.GetLactateValue(), c.lactate) << c.text;
        EXPECT_DOUBLE_EQ(mark.GetPowerValue(), c.power) << c.text;
    }
}

TEST(MarkTest, ListOrderIsBlockThenIndex)
{
    CMarkList marks;
    marks.emplace_back("c", 1, 5, 0, false, 0);
    marks.emplace_back("a", 0, 9, 0, false, 0);
    marks.emplace_back("b", 1, 2, 0, false, 0);
    marks.emplace_back("z", 0, 1, 0, false, 0);
    // Block 0 comes first with z (1) and a (9), then block 1 with b (2) and c (5).
    SortMarks(marks);
    wxString order;
    for (const CMark& m : marks)
        order += m.GetMarkValue();
    EXPECT_EQ(order, "zabc");
}

TEST(MarkTest, WriterFormat)
{
    CMark::SetCounter(6);
    CMarkList marks;
    marks.emplace_back("Stim", 3, 250, 2, true, MARK_KIND_EVENT);
    marks.back().SetColourIndex(7);
    marks.back().SetExtraValue(-2);
    marks.back().SetExtraText("note");
    marks.emplace_back("early", 3, 99, -1, true, 0);  // before the offset: left out
    // The index is written as (250 - 100) / 2 = 75. After the width 4 come the kind, the colour
    // index, the extra value and the extra text; the mark's id is not written.
    const std::string expected =
        HEADER + Line({"Stim", "3", "75", "2", "0.5000000000000000", "4", "5", "7", "-2", "note"});
    EXPECT_EQ(Write(marks, 100, 2), expected);
    EXPECT_EQ(Write({}), HEADER);
}

TEST(MarkTest, WrittenIndexFollowsOffsetAndStep)
{
    struct Case
    {
        int32_t index, offset, step;
        const char* written;  // nullptr: no line
    };
    // The written index is (index - offset) / step, rounded down: 1000 / 3 gives 333. The offset
    // has to be checked before the division, as (1000 - 1001) / 4 is 0 in integer arithmetic. A
    // step of 0 or a negative index writes no line.
    const Case cases[] = {
        {1000, 400, 1, "600"}, {1000, 1200, 1, nullptr}, {1000, 0, 4, "250"}, {1000, 0, 3, "333"},
        // Just before the offset: truncation alone would place it on the first sample.
        {1000, 1001, 4, nullptr}, {1000, 0, 0, nullptr}, {-1, 0, 1, nullptr},
    };
    for (const Case& c : cases)
    {
        const CMark mark("m", 0, c.index, -1, false, 0);
        const std::string text = Write({mark}, c.offset, c.step);
        if (c.written == nullptr)
            EXPECT_EQ(text, HEADER) << c.index << " " << c.offset << " " << c.step;
        else
            EXPECT_EQ(text, HEADER + Line({"m", "0", c.written, "-1", "-1.0000000000000000", "1", "0", "0", "0", ""}));
    }
}

TEST(MarkTest, RoundTripUnderCommaLocale)
{
    // The guard must live to the end of the test, so that writing and reading both run under the
    // comma locale. A number formatted by that locale would turn 12.75 into "12,75".
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    CMarkList marks;
    marks.emplace_back("Drug A", 7, 1500, 3, true, MARK_KIND_RANGE_START);
    marks.back().SetPosition(12.75);
    marks.back().SetWidth(2);
    marks.back().SetColourIndex(3);
    marks.back().SetExtraValue(4);
    marks.back().SetExtraText("second text");
    marks.emplace_back("BlockNumber check", 7, 0, -1, true, 0);  // holds the header's word
    marks.emplace_back("", 7, 2, 255, true, MARK_KIND_HIDDEN);    // an empty text survives too
    marks.emplace_back(wxString::FromUTF8("Ünïcödé, with commas"), 7, 3, 0, true, MARK_KIND_MACRO);

    // The marks were written with block 7 and are read as block 9, to show which number wins.
    const CMarkList read = Read(Write(marks), 9);
    ASSERT_EQ(read.size(), marks.size());
    auto it = read.begin();
    // Ids of both lists go into one set, where a repeated id would leave fewer than two entries
    // per mark.
    std::set<int32_t> ids;
    for (const CMark& m : marks)
    {
        ids.insert(m.GetMarkId());
        const CMark& r = *it++;
        ids.insert(r.GetMarkId());
        EXPECT_EQ(r.GetMarkValue(), m.GetMarkValue());
        EXPECT_EQ(r.GetBlockNumber(), 9);  // the block's own number
        EXPECT_EQ(r.GetDatapointIndex(), m.GetDatapointIndex());
        EXPECT_EQ(r.GetChannel(), m.GetChannel());
        EXPECT_EQ(r.GetPosition(), m.GetPosition());
        EXPECT_EQ(r.GetWidth(), m.GetWidth());
        EXPECT_EQ(r.GetKind(), m.GetKind());
        EXPECT_EQ(r.GetColourIndex(), m.GetColourIndex());
        EXPECT_EQ(r.GetExtraValue(), m.GetExtraValue());
        EXPECT_EQ(r.GetExtraText(), m.GetExtraText());
        // The display index is not stored in the text, so it is unset after reading.
        EXPECT_EQ(r.GetDisplayIndex(), -1);
    }
    // Ids read are fresh: unique among every mark of this session, the written ones included.
    EXPECT_EQ(ids.size(), 2 * marks.size());
    // Reading the same text twice gives new ids each time, so an id cannot identify a mark across
    // two reads.
    const CMarkList again = Read(Write(marks), 9);
    EXPECT_NE(again.front().GetMarkId(), read.front().GetMarkId());
}

TEST(MarkTest, TextsFromOutsideCannotBreakLines)
{
    // Every way a text enters a mark: constructor, SetText, AppendText, the extra text and
    // an edited mark-list entry.
    CMarkList marks;
    // The literal is split after \x1D because a hex escape takes every hex digit that follows, and
    // the b would become part of it. Each separator or line-break character turns into one blank,
    // so "\r\n" leaves two.
    marks.emplace_back(wxString("a\x1D" "b\r\nc"), 0, 5, 1, true, 0);
    marks.back().SetExtraText(wxString("x\ry\x1Dz\n"));
    marks.back().AppendText(wxString("d\ne"));
    EXPECT_EQ(marks.back().GetMarkValue(), "a b  c; d e");
    marks.emplace_back("plain", 0, 6, 1, true, 0);
    marks.back().SetText(wxString("p\x1Dq\r"));
    marks.emplace_back("edited", 0, 7, 1, true, 0);
    MarkTimeEntry entry;
    int32_t index = 0;
    marks.back().ToTimeEntry(entry, index);
    entry.m_mark_value = wxString("e\r\nf\x1D");
    entry.m_extra_text = wxString("g\nh");
    EXPECT_TRUE(marks.back().UpdateFromTimeEntry(entry));

    const std::string text = Write(marks);
    size_t lines = 0;
    // The search goes on two characters further, past the line end just found.
    for (size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2))
        ++lines;
    EXPECT_EQ(lines, 4u);  // header and one line per mark
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
    const CMarkList read = Read(text, 0);
    ASSERT_EQ(read.size(), 3u);
    auto it = read.begin();
    EXPECT_EQ(it->GetMarkValue(), "a b  c; d e");
    EXPECT_EQ(it->GetExtraText(), "x y z ");
    EXPECT_EQ((++it)->GetMarkValue(), "p q");
    // The blank left by the final 0x1D is gone from the mark text, whereas the extra text above
    // keeps its trailing blank.
    EXPECT_EQ((++it)->GetMarkValue(), "e  f");
    EXPECT_EQ(it->GetExtraText(), "g h");
}

TEST(MarkTest, ReaderTakesOnlyUsableLines)
{
    CMark mark;
    EXPECT_FALSE(mark.Read("", 0));
    // The header line is refused as a mark, so it cannot turn up as one named "MarkValue".
    EXPECT_FALSE(mark.Read("MarkValue,\tBlockNumber,\tDatapointIndex,\tChannel,\tPosition,\tWidth,", 0));
    EXPECT_FALSE(mark.Read(wxString("t") + wxString(MARK_FIELD_SEPARATOR) + "1" + wxString(MARK_FIELD_SEPARATOR) +
                               "10" + wxString(MARK_FIELD_SEPARATOR) + " " + wxString(MARK_FIELD_SEPARATOR),
                           0));  // empty channel field

    // Text, block, index and channel are required; a missing or unusable later field falls back to
    // a default. The empty line and the header are not counted as skipped. In the comma form the
    // text itself may hold commas, as "a,b,c" does.
    const std::string text = HEADER + "\r\n" +
                             Line({"short", "1", "10", "2"}) +           // only the required fields
                             Line({"only", "1"}) +                       // no index
                             Line({"neg", "1", "-3", "2"}) +             // not a sample of the block
                             Line({"big", "1", "99999999999", "2"}) +    // beyond 32 bits
                             Line({"lead", "1", "12x", "2"}) +           // leading number counts
                             Line({"badpos", "1", "1", "2", "1,5", "-3"}) +  // position 1, width = length
                             Line({"chan", "1", "11", "999", "0.25", "x"}) + // no such channel
                             "a,b,c,0,1234,2,0.5,3\r\n" +                 // the old comma form
                             "old,0,77\r\n" +
                             "no separators at all\r\n";
    int32_t skipped = 0;
    const CMarkList read = Read(text, 4, &skipped);
    EXPECT_EQ(skipped, 4);  // only, neg, big, no separators
    ASSERT_EQ(read.size(), 6u);
    auto it = read.begin();
    EXPECT_EQ(it->GetMarkValue(), "short");
    EXPECT_EQ(it->GetDatapointIndex(), 10);
    EXPECT_EQ(it->GetChannel(), 2);
    // A missing position is read as -1 even on a valid channel, unlike the 0.5 given by the
    // constructor.
    EXPECT_EQ(it->GetPosition(), -1.0);
    EXPECT_EQ(it->GetWidth(), 5);
    ++it;
    EXPECT_EQ(it->GetMarkValue(), "lead");
    EXPECT_EQ(it->GetDatapointIndex(), 12);
    ++it;
    EXPECT_EQ(it->GetMarkValue(), "badpos");
    EXPECT_EQ(it->GetPosition(), 1.0);
    // The width -3 in the line is not taken; the length of "badpos" is used.
    EXPECT_EQ(it->GetWidth(), 6);
    ++it;
    EXPECT_EQ(it->GetMarkValue(), "chan");
    EXPECT_EQ(it->GetChannel(), -1);
    // The line holds 0.25, but without a valid channel the position is dropped.
    EXPECT_EQ(it->GetPosition(), -1.0);
    EXPECT_EQ(it->GetWidth(), 4);
    ++it;
    EXPECT_EQ(it->GetMarkValue(), "a,b,c");
    EXPECT_EQ(it->GetBlockNumber(), 4);
    EXPECT_EQ(it->GetDatapointIndex(), 1234);
    EXPECT_EQ(it->GetChannel(), 2);
    EXPECT_EQ(it->GetPosition(), 0.5);
    EXPECT_EQ(it->GetWidth(), 3);
    ++it;
    EXPECT_EQ(it->GetMarkValue(), "old");
    EXPECT_EQ(it->GetDatapointIndex(), 77);
    EXPECT_EQ(it->GetChannel(), -1);
    EXPECT_EQ(it->GetWidth(), 3);
}

TEST(MarkTest, TimeEntryCarriesTheMarkAndEditsComeBackById)
{
    CMark mark("t", 2, 30, 5, true, MARK_KIND_RANGE_END);
    mark.SetWidth(2);
    mark.SetColourIndex(6);
    mark.SetExtraValue(3);
    mark.SetExtraText("s");
    MarkTimeEntry entry;
    // A valid time is put in first, so the check below proves that ToTimeEntry clears it.
    entry.m_date_time = wxDateTime::Now();
    int32_t index = -5;
    mark.ToTimeEntry(entry, index);
    EXPECT_EQ(index, 30);
    EXPECT_EQ(entry.m_mark_value, "t");
    EXPECT_EQ(entry.m_extra_text, "s");
    EXPECT_EQ(entry.m_channel, 5);
    EXPECT_EQ(entry.m_width, 2);
    EXPECT_EQ(entry.m_mark_id, mark.GetMarkId());
    EXPECT_EQ(entry.m_kind, MARK_KIND_RANGE_END);
    EXPECT_EQ(entry.m_colour_index, 6);
    EXPECT_EQ(entry.m_extra_value, 3);
    EXPECT_FALSE(entry.m_date_time.IsValid());

    entry.m_mark_value = "edited";
    entry.m_channel = -1;
    entry.m_width = 6;
    entry.m_kind = MARK_KIND_USER;
    entry.m_colour_index = 1;
    entry.m_extra_value = 8;
    entry.m_extra_text = "e";
    // This mark has the same block, index and channel as the edited one, so only its id can make
    // the update refuse it.
    CMark other("other", 2, 30, 5, true, 0);
    EXPECT_FALSE(other.UpdateFromTimeEntry(entry));
    EXPECT_EQ(other.GetMarkValue(), "other");
    EXPECT_TRUE(mark.UpdateFromTimeEntry(entry));
    EXPECT_EQ(mark.GetMarkValue(), "edited");
    EXPECT_EQ(mark.GetChannel(), -1);
    // Taking the channel away also resets the position, so a mark without a channel has none.
    EXPECT_EQ(mark.GetPosition(), -1.0);
    EXPECT_EQ(mark.GetWidth(), 6);
    EXPECT_EQ(mark.GetKind(), MARK_KIND_USER);
    EXPECT_EQ(mark.GetColourIndex(), 1);
    EXPECT_EQ(mark.GetExtraValue(), 8);
    EXPECT_EQ(mark.GetExtraText(), "e");
    // Block and datapoint index are not changed by an edit; the mark stays on its sample.
    EXPECT_EQ(mark.GetBlockNumber(), 2);
    EXPECT_EQ(mark.GetDatapointIndex(), 30);
    entry.m_channel = 400;  // an edited channel is range-checked like any other
    // The id is unchanged by the first update, so the same entry can be applied again. The update
    // succeeds although channel 400 is turned into no channel.
    EXPECT_TRUE(mark.UpdateFromTimeEntry(entry));
    EXPECT_EQ(mark.GetChannel(), -1);
}

}  // namespace MarkTestFile
