/*
 * Exercises the artifacts a data block holds: stretches of samples with a start, an end and a
 * channel, where -1 stands for every channel. The block's methods add, remove and query entries or
 * derive them from samples and marks, while free functions clip a list and convert it to and from
 * text. Block tests often fill the list directly through GetArtifacts, then make a call and
 * compare what is left. Text tests pass a lambda to WriteMemberText or ReadMemberText, which hand
 * it the stream to work on.
 */
#include "data/Artifact.h"
#include "data/Block.h"

#include "MemberTextHelpers.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

namespace ArtifactTestFile
{

namespace
{
CArtifact A(int32_t start, int32_t end, int32_t channel) { return CArtifact::FromSigned(start, end, channel); }

// Orders by all three fields, so that lists compare equal whatever the order of entries that share
// a start. AddArtifact is checked for order by start alone.
CArtifactList Sorted(CArtifactList list)
{
    std::sort(list.begin(), list.end(), [](const CArtifact& a, const CArtifact& b) {
        return std::tie(a.m_start, a.m_end, a.m_channel) < std::tie(b.m_start, b.m_end, b.m_channel);
    });
    return list;
}

// Kept as a separate string because a hex escape takes in every hex digit after it: written in one
// literal, the E of "End" or the C of "Channel" would become part of the escape.
const std::string GS = "\x1D";
}

TEST(ArtifactTest, DefaultIsEveryChannelAtLargestIndex)
{
    CArtifact a;
    EXPECT_EQ(a.m_start, UINT64_MAX);
    EXPECT_EQ(a.m_end, UINT64_MAX);
    EXPECT_EQ(a.m_channel, -1);
    // -1 is sign-extended to 64 bits and so equals the default start; widening it as an unsigned
    // 32-bit value would give 4294967295.
    EXPECT_EQ(A(-1, 5, 0).m_start, UINT64_MAX);  // widened with its sign
}

TEST(ArtifactTest, AddRemovesOnlyEnclosedArtifactsOfTheSameChannel)
{
    CBlock block;
    block.GetArtifacts() = {A(20, 40, 2), A(10, 30, 2), A(20, 40, 3)};
    block.AddArtifact(10, 50, 2);
    // 20-40 on channel 2 lies inside the new stretch and goes. 10-30 stays although it ends
    // inside, because it begins exactly where the new one does.
    EXPECT_EQ(Sorted(block.GetArtifacts()), Sorted({A(10, 30, 2), A(10, 50, 2), A(20, 40, 3)}));
    // Sorted by start.
    EXPECT_TRUE(std::is_sorted(block.GetArtifacts().begin(), block.GetArtifacts().end(),
                               [](const CArtifact& a, const CArtifact& b) { return a.m_start < b.m_start; }));
}

TEST(ArtifactTest, AddWithNegativeEndStoresPointCount)
{
    CBlock block;
    // The count has to be set before the call, since the negative end is replaced by it when the
    // artifact is added.
    block.SetPointCount(1000);
    block.AddArtifact(5, -1, 1);
    ASSERT_EQ(block.GetArtifacts().size(), 1u);
    EXPECT_EQ(block.GetArtifacts()[0], A(5, 1000, 1));
}

TEST(ArtifactTest, RemoveAndWithinMatchChannelsAsSpecified)
{
    CBlock block;
    block.GetArtifacts() = {A(10, 30, 2), A(10, 30, -1)};
    // Removal compares channel numbers exactly: the entry for channel -1 also covers sample 25 but
    // stays. HasArtifactWithin below does count such an entry for channel 2.
    block.RemoveArtifactAt(25, 2);
    EXPECT_EQ(block.GetArtifacts(), CArtifactList{A(10, 30, -1)});
    block.RemoveArtifactAt(31, -1);  // outside the stretch
    EXPECT_EQ(block.GetArtifacts().size(), 1u);

    struct Case
    {
        CArtifact artifact;
        bool within;
    };
    const Case cases[] = {
        {A(10, 30, 2), false},   // begins exactly at first
        {A(11, 30, -1), true},   // every channel counts
        {A(11, 50, 2), true},    // end equal to last counts
        {A(11, 51, 2), false},   // only overlaps
        {A(11, 30, 3), false},   // other channel
    };
    for (const Case& c : cases)
    {
        block.GetArtifacts() = {c.artifact};
        EXPECT_EQ(block.HasArtifactWithin(10, 50, 2), c.within) << c.artifact.m_start << " " << c.artifact.m_channel;
    }
    block.ClearArtifacts();
    EXPECT_TRUE(block.GetArtifacts().empty());
}

TEST(ArtifactTest, ClipKeepsStretchAndDropsWhatLiesOutside)
{
    CArtifactList list = {A(150, 400, 1), A(50, 120, 1), A(10, 60, 1), A(100, 150, 1), A(250, 300, 1)};
    // Both limits belong to the kept stretch, and positions are then counted from 100: 150-400 is
    // cut to 150-199 and becomes 50-99, and 50-120 becomes 0-20. 10-60 ends before the stretch and
    // goes. The order of the list is kept.
    ClipArtifacts(list, 100, 199);
    // The last one begins after the kept stretch and is dropped.
    EXPECT_EQ(list, (CArtifactList{A(50, 99, 1), A(0, 20, 1), A(0, 50, 1)}));
}

TEST(ArtifactTest, WriteUsesOffsetDivisorAndSeparators)
{
    struct Case
    {
        CArtifactList list;
        int32_t offset, divisor;
        std::string expected;
    };
    const std::string header = "Start" + GS + "End" + GS + "Channel\r\n";
    // The offset is subtracted from start and end, and an entry that starts before it (99 against
    // 100) is left out whole. The divisor cuts to whole numbers, 10 / 4 = 2 and 21 / 4 = 5; the
    // channel is written unchanged.
    const Case cases[] = {
        {{}, 0, 1, header},
        {{A(99, 120, 1), A(100, 150, 2)}, 100, 1, header + "0" + GS + "50" + GS + "2\r\n"},
        {{A(10, 21, -1)}, 0, 4, header + "2" + GS + "5" + GS + "-1\r\n"},
        // A divisor of 0 must not divide by zero: taken as 1.
        {{A(10, 21, 3)}, 0, 0, header + "10" + GS + "21" + GS + "3\r\n"},
    };
    for (const Case& c : cases)
    {
        const std::string text = WriteMemberText([&](wxCLocaleTextOutputStream& out) {
            WriteArtifacts(out, c.list, c.offset, c.divisor);
        });
        EXPECT_EQ(text, c.expected);
    }
}

TEST(ArtifactTest, RoundTripUnderCommaLocale)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    // Covers the largest channel, 255, and the default position. The latter has to be written as
    // -1, because its unsigned value would exceed the 32 bits the reader accepts and the line
    // would be skipped.
    const CArtifactList list = {A(1234567, 2345678, 5), A(5, 9, -1), A(0, 0, 255), A(-1, -1, -1)};
    const std::string text = WriteMemberText([&](wxCLocaleTextOutputStream& out) { WriteArtifacts(out, list, 0, 1); });
    CArtifactList read;
    // Starts at a value other than the expected 0, so the check also shows that the reader
    // returned a count.
    int32_t skipped = -1;
    ReadMemberText(text, [&](wxCLocaleTextInputStream& in) { skipped = ReadArtifacts(in, read); });
    EXPECT_EQ(read, list);  // file order kept
    EXPECT_EQ(skipped, 0);

    CArtifactList empty;
    const std::string header = WriteMemberText([&](wxCLocaleTextOutputStream& out) { WriteArtifacts(out, {}, 0, 1); });
    ReadMemberText(header, [&](wxCLocaleTextInputStream& in) { ReadArtifacts(in, empty); });
    EXPECT_TRUE(empty.empty());
}

TEST(ArtifactTest, ReaderSkipsMalformedLines)
{
    const std::string text = "Start" + GS + "End" + GS + "Channel\r\n"   // header
                             "\r\n"                                          // empty
                             "5" + GS + "9" + GS + "-1\n"                    // good, LF only
                             "1" + GS + "2\r\n"                              // too few pieces
                             "x" + GS + "2" + GS + "3\r\n"                   // not a number
                             "1" + GS + "2" + GS + "256\r\n"                 // no such channel
                             "1" + GS + "2" + GS + "-2\r\n"                  // no such channel
                             "99999999999" + GS + "2" + GS + "1\r\n"         // beyond 32 bits
                             "1.5" + GS + "2" + GS + "1\r\n"                 // not an integer
                             "7" + GS + "8" + GS + "3" + GS + "extra\r"      // extra pieces ignored, CR only
                             "10" + GS + "20" + GS + "0";                    // last line without end
    CArtifactList read;
    int32_t skipped = 0;
    ReadMemberText(text, [&](wxCLocaleTextInputStream& in) { skipped = ReadArtifacts(in, read); });
    EXPECT_EQ(read, (CArtifactList{A(5, 9, -1), A(7, 8, 3), A(10, 20, 0)}));
    // The six are the short line, the non-number, channels 256 and -2, the oversized start and
    // 1.5. The header and the empty line are not counted.
    EXPECT_EQ(skipped, 6);
}

TEST(ArtifactTest, ArtifactsOutsideRangeAndFromMarks)
{
    CBlock block;
    CDataChannel channel(4);
    const double samples[] = {0, 2, 2, 0, 3};
    channel.AppendValues(samples, 5);
    block.GetAnalogChannels().push_back(channel);
    block.RebuildChannelList();
    // The upper limit comes first. Samples 1 and 2 exceed 1.0, and the stretch ends at 3, the
    // first sample back in range; sample 4 is the last one, so its stretch ends on itself. The
    // result is 0 here and for a missing channel alike, so only the list shows what happened.
    EXPECT_EQ(block.AddArtifactsOutsideRange(1.0f, -1.0f, 4), 0);
    EXPECT_EQ(block.GetArtifacts(), (CArtifactList{A(1, 3, 4), A(4, 4, 4)}));
    // No such channel, or no channel number at all: nothing happens.
    EXPECT_EQ(block.AddArtifactsOutsideRange(1.0f, -1.0f, 7), 0);
    EXPECT_EQ(block.AddArtifactsOutsideRange(1.0f, -1.0f, 300), 0);
    EXPECT_EQ(block.GetArtifacts().size(), 2u);

    auto& marks = block.GetMarks();
    marks.emplace_back("a", 0, 10, 1, true, MARK_KIND_RANGE_START);
    marks.emplace_back("b", 0, 20, 1, true, MARK_KIND_RANGE_START);
    marks.emplace_back("c", 0, 30, 2, true, MARK_KIND_RANGE_END);
    marks.emplace_back("d", 0, 40, 1, true, MARK_KIND_RANGE_END);
    // A later start replaces an open one, so 20 is used and not 10. The end at 30 closes it and
    // supplies channel 2, although the start was on channel 1. The end at 40 finds no open start
    // and adds nothing. The two artifacts found from the samples are replaced.
    block.ArtifactsFromMarks();
    EXPECT_EQ(block.GetArtifacts(), CArtifactList{A(20, 30, 2)});
}

}  // namespace ArtifactTestFile
