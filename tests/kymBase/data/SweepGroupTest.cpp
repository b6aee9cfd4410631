/*
 * Exercises a named, ordered set of sweep numbers and its one-line text form, alone and inside a
 * list. Two helpers reduce a group to a plain vector and to its written text, so the tests compare
 * whole values. The list writer emits a begin line that the caller must consume before calling the
 * list reader, so the hand-made lists start directly at a group line.
 */
#include "data/SweepGroup.h"

#include "foundation/ResultCodes.h"

#include "MemberTextHelpers.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <vector>

namespace SweepGroupTestFile
{

namespace
{
std::vector<int32_t> Sweeps(const CSweepGroup& group) { return {group.GetSweeps().begin(), group.GetSweeps().end()}; }

std::string WriteGroup(const CSweepGroup& group)
{
    return WriteMemberText([&](wxCLocaleTextOutputStream& out) { group.Write(out); });
}
}

TEST(SweepGroupTest, AddAndRemoveSweeps)
{
    CSweepGroup group("Control");
    EXPECT_EQ(group.AddSweep(3), vgf::RESULT_OK);
    EXPECT_EQ(group.AddSweep(3), vgf::ERR_SWEEP_IN_GROUP);
    EXPECT_EQ(group.AddSweep(-1), vgf::ERR_CHANNEL_INFO_UNAVAILABLE);  // no such sweep
    EXPECT_EQ(Sweeps(group), std::vector<int32_t>{3});
    // Removing a number the group does not hold changes nothing.
    group.RemoveSweep(8);
    EXPECT_EQ(Sweeps(group), std::vector<int32_t>{3});
    group.RemoveSweep(3);
    EXPECT_TRUE(group.GetSweeps().empty());
}

TEST(SweepGroupTest, LineFormat)
{
    CSweepGroup group("Control");
    // Added out of order on purpose: the line must list 2, 5, 7, by number and not by insertion.
    for (int32_t sweep : {7, 2, 5})
        group.AddSweep(sweep);
    EXPECT_EQ(WriteGroup(group), "SWEEP_GROUP_SETTING: Control: 2: 5: 7: \r\n");
    EXPECT_EQ(WriteGroup(CSweepGroup("Empty")), "SWEEP_GROUP_SETTING: Empty: \r\n");
}

TEST(SweepGroupTest, ListRoundTripUnderCommaLocale)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    std::vector<CSweepGroup> groups(3);
    groups[0].SetGroupName("Control");
    groups[0].AddSweep(12);
    // Long enough to gain a digit separator if locale formatting reached the stream.
    groups[0].AddSweep(1000000);
    groups[0].AddSweep(0);
    groups[1].SetGroupName(wxString::FromUTF8("Größe 1.5"));
    groups[2].SetGroupName("Ratio a:b");  // the name is cut at its colon
    groups[2].AddSweep(4);
    const std::string text = WriteMemberText([&](wxCLocaleTextOutputStream& out) {
        WriteSweepGroups(out, groups);
        out << "AFTER\n";
    });

    // Starts with one group, so the final size of 3 shows that the reader replaces the contents;
    // appending would give 4.
    std::vector<CSweepGroup> read(1);
    wxString after;
    ReadMemberText(text, [&](wxCLocaleTextInputStream& in) {
        EXPECT_EQ(in.ReadLine(), "BEGIN_SWEEP_GROUPS");
        EXPECT_TRUE(ReadSweepGroups(in, read));
        after = in.ReadLine();
    });
    EXPECT_EQ(after, "AFTER");  // the reader stops right after the end line
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].GetGroupName(), "Control");
    EXPECT_EQ(Sweeps(read[0]), (std::vector<int32_t>{0, 12, 1000000}));
    EXPECT_EQ(read[1].GetGroupName(), wxString::FromUTF8("Größe 1.5"));
    EXPECT_TRUE(read[1].GetSweeps().empty());
    EXPECT_EQ(read[2].GetGroupName(), "Ratio a");
    EXPECT_EQ(Sweeps(read[2]), std::vector<int32_t>{4});
}

TEST(SweepGroupTest, ReaderOnOddLines)
{
    struct Case
    {
        const char* line;
        bool ok;
        const char* name;
        std::vector<int32_t> sweeps;
    };
    // The first line names sweep 3 twice and keeps it once. In the second, leading blanks of the
    // name go but trailing ones stay; "4x" gives 4, while "x4", -2, the empty field and
    // 99999999999, which exceeds int32_t, are skipped, and 2147483647 just fits.
    const Case cases[] = {
        {"SWEEP_GROUP_SETTING: G: 3: 1: 3: ", true, "G", {1, 3}},
        {"SWEEP_GROUP_SETTING:   G  : 4x: x4: -2: : 99999999999: 2147483647: ", true, "G  ", {4, INT32_MAX}},
        {"SWEEP_GROUP_SETTING:", true, "", {}},
        {"END_SWEEP_GROUPS", false, "kept", {9}},
        {"SWEEP_GROUP_SETTIN", false, "kept", {9}},
        {"BEGIN_EVENT:0,2,1,0,1,", false, "kept", {9}},
        {"", false, "kept", {9}},
    };
    for (const Case& c : cases)
    {
        // Filled beforehand, so an accepted line must replace both name and sweeps, and a refused
        // one must leave both as they were.
        CSweepGroup group("kept");
        group.AddSweep(9);
        EXPECT_EQ(group.ReadLine(c.line), c.ok) << c.line;
        EXPECT_EQ(group.GetGroupName(), c.name) << c.line;
        EXPECT_EQ(Sweeps(group), c.sweeps) << c.line;
    }

    // Through the stream: one line per call, false at the end of the stream.
    ReadMemberText("SWEEP_GROUP_SETTING: A: 1: \r\nSWEEP_GROUP_SETTING: B: 2: \r\n", [](wxCLocaleTextInputStream& in) {
        CSweepGroup group;
        EXPECT_TRUE(group.Read(in));
        EXPECT_EQ(group.GetGroupName(), "A");
        EXPECT_TRUE(group.Read(in));
        EXPECT_EQ(group.GetGroupName(), "B");
        EXPECT_FALSE(group.Read(in));
        // The failed read leaves the group from the previous line untouched.
        EXPECT_EQ(group.GetGroupName(), "B");
    });
}

TEST(SweepGroupTest, ListEndedByAStrayLineKeepsWhatWasRead)
{
    const std::string text = "SWEEP_GROUP_SETTING: A: 1: \r\ngarbage\r\nSWEEP_GROUP_SETTING: B: 2: \r\n";
    // The four placeholders must vanish: only A remains, and B behind the stray line is not
    // reached.
    std::vector<CSweepGroup> groups(4);
    ReadMemberText(text, [&](wxCLocaleTextInputStream& in) { EXPECT_FALSE(ReadSweepGroups(in, groups)); });
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].GetGroupName(), "A");

    // A list without its end line.
    ReadMemberText("SWEEP_GROUP_SETTING: A: 1: \r\n",
                   [&](wxCLocaleTextInputStream& in) { EXPECT_FALSE(ReadSweepGroups(in, groups)); });
    EXPECT_EQ(groups.size(), 1u);

    // More group lines than any document holds: the reader stops at its bound.
    std::string many;
    // The <= writes MAX_GROUPS + 1 lines, one more than the reader accepts; it returns false but
    // keeps the first MAX_GROUPS.
    for (size_t i = 0; i <= CSweepGroup::MAX_GROUPS; ++i)
        many += "SWEEP_GROUP_SETTING: g: \r\n";
    ReadMemberText(many, [&](wxCLocaleTextInputStream& in) { EXPECT_FALSE(ReadSweepGroups(in, groups)); });
    EXPECT_EQ(groups.size(), CSweepGroup::MAX_GROUPS);
}

}  // namespace SweepGroupTestFile
