#include "data/Block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace BlockMarksTestFile
{

namespace
{
// A block with one analog channel (number 0) holding the samples.
class BlockMarksTest : public ::testing::Test
{
protected:
    void Build(double rate, const std::vector<double>& samples, int32_t number = 0)
    {
        // Assignment keeps a block's own channels, so each build starts from a new block.
        holder = std::make_unique<CBlock>(number);
        CBlock& block = *holder;
        block.GetAcquisitionSettings().SetSpeed(rate);
        CDataChannel channel(0);
        channel.AppendValues(samples.data(), static_cast<int>(samples.size()));
        block.GetAnalogChannels().push_back(channel);
        block.SetPointCount(static_cast<int32_t>(samples.size()));
        block.RebuildChannelList();
    }
    std::unique_ptr<CBlock> holder = std::make_unique<CBlock>();
    CBlock& block() { return *holder; }
};
}

TEST_F(BlockMarksTest, CollectMarksFillsTimesValuesAndAdvancesOffset)
{
    std::vector<double> samples(500);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<double>(i) / 10.0;
    Build(100.0, samples);
    block().GetAcquisitionSettings().SetStartTime(wxDateTime(1, wxDateTime::Jan, 2024, 12, 0, 0, 0));
    block().AddMark("in", 250, 0);
    block().AddMark("end", 500, 0);     // at the point count: left out
    block().AddMark("none", 10, -1);    // no channel: value 0
    block().AddMark("missing", 20, 7);  // no samples for channel 7: value 0

    std::vector<MarkTimeEntry> table;
    double offset = 10.0;
    block().CollectMarks(table, offset);
    EXPECT_DOUBLE_EQ(offset, 15.0);
    EXPECT_DOUBLE_EQ(block().GetTimeOffset(), 10.0);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].m_mark_value, "in");
    EXPECT_DOUBLE_EQ(table[0].m_time, 12.5);
    EXPECT_FLOAT_EQ(static_cast<float>(table[0].m_value), 25.0f);
    EXPECT_EQ(table[0].m_date_time, wxDateTime(1, wxDateTime::Jan, 2024, 12, 0, 2, 500));
    EXPECT_EQ(table[1].m_value, 0.0);
    EXPECT_EQ(table[2].m_mark_value, "missing");
    EXPECT_EQ(table[2].m_value, 0.0);
}

// A mark's clock time is the block's start plus its sample's time in whole
// milliseconds, as the time of day at the cursor reads; a recovered block has
// only its start and its marks' samples to give it. Each mark below lies at
// 12:46:48.987, worked by hand: the sample over the rate is a whole number of
// milliseconds (or, last, 0.32 ms past one) that the start makes .987.
TEST_F(BlockMarksTest, AMarksClockTimeKeepsTheMillisecondOfItsSample)
{
    struct Case
    {
        double rate;
        int32_t sample;
        int startMs; // of 12:46:47
    };
    const Case cases[] = {
        {100.0, 115, 837},    // 1.150 s
        {1000.0, 1005, 982},  // 1.005 s
        {1000.0, 1001, 986},  // 1.001 s
        {200.0, 201, 982},    // 1.005 s
        {10000.0, 10010, 986}, // 1.001 s
        {3125.0, 3525, 859},  // 1.128 s
        {3125.0, 3526, 859},  // 1.12832 s: the millisecond below
        {1000.0, 0, 987},     // at the start (12:46:47.987 + 0): 12:46:47.987, one second earlier
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.sample << " at " << c.rate << "/s");
        Build(c.rate, std::vector<double>(static_cast<size_t>(c.sample) + 10));
        block().GetAcquisitionSettings().SetStartTime(
            wxDateTime(31, wxDateTime::Dec, 2026, 12, 46, 47, static_cast<wxDateTime::wxDateTime_t>(c.startMs)));
        block().AddMark("m", c.sample, 0);
        std::vector<MarkTimeEntry> table;
        double offset = 0.0;
        block().CollectMarks(table, offset);
        ASSERT_EQ(table.size(), 1u);
        const wxDateTime expected = c.sample == 0 ? wxDateTime(31, wxDateTime::Dec, 2026, 12, 46, 47, 987)
                                                  : wxDateTime(31, wxDateTime::Dec, 2026, 12, 46, 48, 987);
        EXPECT_EQ(table[0].m_date_time.Format("%H:%M:%S.%l"), expected.Format("%H:%M:%S.%l"));
    }
}

TEST_F(BlockMarksTest, DeleteAndMoveMarksByIdentifierAcrossBlocks)
{
    Build(100.0, std::vector<double>(100), 2);
    CBlock other(3);
    block().AddMark("a", 1, 0);
    block().AddMark("b", 2, 0);
    other.AddMark("c", 3, 0);
    const int32_t idA = block().GetMarks().front().GetMarkId();
    const int32_t idC = other.GetMarks().front().GetMarkId();

    struct Case
    {
        int32_t block, id, expected;
    };
    // Another block's number, and an identifier that lives in another block().
    for (const Case& c : {Case{3, idA, 39}, Case{2, idC, 44}, Case{-1, idA, 39}})
    {
        EXPECT_EQ(block().DeleteMark(c.block, c.id), c.expected);
        EXPECT_EQ(block().SetMarkPosition(c.block, c.id, 1, 2.0), c.expected);
        EXPECT_EQ(block().GetMarks().size(), 2u);
    }
    EXPECT_EQ(other.GetMarks().size(), 1u);

    EXPECT_EQ(block().SetMarkPosition(2, idA, 4, 3.5), 0);
    EXPECT_EQ(block().GetMarks().front().GetChannel(), 4);
    EXPECT_EQ(block().GetMarks().front().GetPosition(), 3.5);
    EXPECT_EQ(block().SetMarkPosition(2, idA, -1, 3.5), 0);
    EXPECT_EQ(block().GetMarks().front().GetPosition(), -1.0);
    EXPECT_EQ(block().SetMarkPosition(2, idA, 999, 3.5), 0);  // no such channel
    EXPECT_EQ(block().GetMarks().front().GetChannel(), -1);

    EXPECT_EQ(block().DeleteMark(2, idA), 0);
    ASSERT_EQ(block().GetMarks().size(), 1u);
    EXPECT_EQ(block().GetMarks().front().GetMarkValue(), "b");
    EXPECT_EQ(block().DeleteMark(2, idA), 44);
}

TEST_F(BlockMarksTest, FindMarkForwardFromASample)
{
    Build(100.0, std::vector<double>(1000));
    block().AddMark("Add Drug A", 150, 3);
    block().AddMark("Drug", 120, 4);  // later in the list, earlier in time
    block().AddMark("Wash", 300, -1);

    struct Case
    {
        int32_t after;
        const char* text;
        bool exact;
        int32_t index;
        const char* found;
        int32_t channel;
    };
    const Case cases[] = {
        {100, "Drug", false, 150, "Add Drug A", 3}, // first in list order
        {100, "Drug", true, 120, "Drug", 4},
        {150, "Drug", false, -1, "", -9},
        {150, "", false, 300, "Wash", -1},
        {0, "Nothing", false, -1, "", -9},
    };
    for (const Case& c : cases)
    {
        wxString found = "stale";
        int32_t channel = -9;
        EXPECT_EQ(block().FindMark(c.after, c.text, found, channel, c.exact), c.index) << c.text << c.after;
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(channel, c.channel);
    }
}

TEST_F(BlockMarksTest, FindPositionRules)
{
    //                      0    1    2    3    4    5    6    7    8    9   10   11   12   13   14
    const std::vector<double> s = {0.5, 0.6, -1, -0.5, 1.2, 3, 2, 1.5, 0.5, -1, -2, -3, 0.2, 1.5, 0.1};
    Build(10.0, s);
    struct Case
    {
        int32_t rule;
        double from;
        bool found;
        int32_t sample;
    };
    const Case cases[] = {
        {FIND_NEXT_POSITIVE_THRESHOLD, 0.0, true, 4},   // after the sample at or below 0
        {FIND_NEXT_POSITIVE_THRESHOLD, 0.5, true, 13},
        {FIND_NEXT_NEGATIVE_THRESHOLD, 0.4, true, 9},
        {FIND_NEXT_MAXIMUM, 0.0, true, 5},
        {FIND_NEXT_MINIMUM, 0.4, true, 11},
        {FIND_PREVIOUS_MAXIMUM, 0.9, true, 5},
        {FIND_PREVIOUS_MINIMUM, 1.3, true, 11},
        {FIND_PREVIOUS_POSITIVE_THRESHOLD, 1.1, true, 7},
        {FIND_PREVIOUS_POSITIVE_THRESHOLD, 0.0, true, 0},  // d = 0 gives sample 0
        {FIND_PREVIOUS_POSITIVE_THRESHOLD, 0.1, true, 0},  // runs into sample 0
        {FIND_PREVIOUS_NEGATIVE_THRESHOLD, 1.4, true, 11},
        {FIND_NEXT_POSITIVE_THRESHOLD, 1.4, false, 0},     // runs into the end while skipping
        {FIND_PREVIOUS_MAXIMUM, 0.3, false, 0},
        {FIND_NEXT_MAXIMUM, 99.0, false, 0},               // beyond the block
        {4, 0.0, false, 0},                                // no such rule
    };
    for (const Case& c : cases)
    {
        double t = c.from;
        EXPECT_EQ(block().FindPosition(t, 0, c.rule, 1.0f, 0.0f), c.found) << c.rule << " from " << c.from;
        if (c.found)
            EXPECT_DOUBLE_EQ(t, c.sample / 10.0) << c.rule << " from " << c.from;
        else
            EXPECT_EQ(t, c.from);
    }
    double t = 0.0;
    EXPECT_FALSE(block().FindPosition(t, 300, FIND_NEXT_MAXIMUM, 1.0f, 0.0f));
    EXPECT_FALSE(block().FindPosition(t, 5, FIND_NEXT_MAXIMUM, 1.0f, 0.0f));
    t = std::nan("");
    EXPECT_FALSE(block().FindPosition(t, 0, FIND_NEXT_MAXIMUM, 1.0f, 0.0f));
}

TEST_F(BlockMarksTest, MaximumFollowsAtLeastFiveSamplesPastFirstSkip)
{
    // The signal dips to 0 (at or below L) for one sample inside the peak: within five
    // samples of the first skip the search goes on and finds the later, larger peak.
    // The first skip ends at sample 1, so the peak is followed at least up to sample 5;
    // the 9 at sample 8 lies beyond the run.
    Build(1.0, {0.5, -1, 2, 0, 5, -1, -1, -1, 9});
    double t = 0.0;
    ASSERT_TRUE(block().FindPosition(t, 0, FIND_NEXT_MAXIMUM, 1.0f, 0.0f));
    EXPECT_EQ(t, 4.0);
    // Backward the same way: the dip at sample 5 lies within five samples of the first skip.
    Build(1.0, {0, -1, -1, 9, -1, 0, 5, 0, 2, -1, 0.5});
    t = 10.0;
    ASSERT_TRUE(block().FindPosition(t, 0, FIND_PREVIOUS_MAXIMUM, 1.0f, 0.0f));
    EXPECT_EQ(t, 6.0);
}

TEST_F(BlockMarksTest, TitlesAndSampleCounts)
{
    CBlock b(4);
    EXPECT_EQ(b.GetTitle(), "5");
    b.GetAcquisitionSettings().m_recording_index = 2 * 65536 + 3;
    EXPECT_EQ(b.GetTitle(), "2:3");
    b.GetAcquisitionSettings().SetTitle("Baseline");
    EXPECT_EQ(b.GetTitle(), "Baseline");

    struct Case
    {
        bool trim;
        int32_t settling, points, expectedPoints, expectedSettling;
    };
    const Case cases[] = {
        {true, 20, 0, 980, 0},
        {false, 20, 0, 1000, 20},
        {true, 2000, 0, 1000, 0},  // settling larger than the count: count kept
        {false, 0, 1200, 1200, 0}, // never lowered without trimming
    };
    for (const Case& c : cases)
    {
        CBlock local;
        local.GetAnalogChannels().push_back(CDataChannel(0));
        local.GetAnalogChannels().push_back(CDataChannel(1));
        local.GetAnalogChannels()[0].Resize(1000);
        local.GetAnalogChannels()[1].Resize(990);
        local.RebuildChannelList();
        local.SetPointCount(c.points);
        local.SetSettlingCount(c.settling);
        local.UpdateSampleCount(c.trim);
        EXPECT_EQ(local.GetPointCount(), c.expectedPoints);
        EXPECT_EQ(local.GetSettlingCount(), c.expectedSettling);
        for (const CDataChannel* ch : local.GetChannels())
            EXPECT_EQ(ch->GetSampleCount(), c.expectedPoints);
    }
}

TEST(CompareMarksTest, BlockNumberFirstThenSample)
{
    struct Case
    {
        int32_t blockA, indexA, blockB, indexB;
        bool expected;
    };
    const Case cases[] = {
        {0, 5, 1, 0, true},     // an earlier block comes first, whatever the samples
        {1, 0, 0, 5, false},
        {1, 2, 1, 3, true},     // same block: the earlier sample
        {1, 3, 1, 2, false},
        {1, 3, 1, 3, false},    // equal marks: neither comes first
        {-1, 100, 0, 0, true},  // a mark of no block before every block
    };
    for (const Case& c : cases)
    {
        const CMark a("a", c.blockA, c.indexA, -1, false, 0);
        const CMark b("b", c.blockB, c.indexB, -1, false, 0);
        EXPECT_EQ(CompareMarks(a, b), c.expected)
            << c.blockA << ":" << c.indexA << " before " << c.blockB << ":" << c.indexB;
    }
}

TEST_F(BlockMarksTest, UpdateMarksTakesTheRowsWithinTheBlockOnly)
{
    // 500 samples at 100 Hz: the block lasts 5 s and sits at 10 s to 15 s of the recording.
    Build(100.0, std::vector<double>(500), 1);
    block().AddMark("A", 100, -1);
    block().AddMark("B", 200, -1);
    block().AddMark("C", 300, 0);
    std::vector<int32_t> ids;
    for (const CMark& mark : block().GetMarks())
        ids.push_back(mark.GetMarkId());
    const wxDateTime when(1, wxDateTime::Mar, 2024, 9, 0, 0, 0);

    auto row = [](double time, int32_t id, const wxString& text, int32_t channel, int32_t width, wxDateTime date) {
        MarkTimeEntry entry;
        entry.m_time = time;
        entry.m_mark_id = id;
        entry.m_mark_value = text;
        entry.m_channel = channel;
        entry.m_width = width;
        entry.m_kind = MARK_KIND_USER;
        entry.m_date_time = date;
        return entry;
    };
    const std::vector<MarkTimeEntry> rows = {
        row(10.0, ids[0], "A edited", 0, 8, when),       // at the block's first instant: taken
        row(12.0, ids[1], "B", -1, 1, wxDateTime()),     // deleted row: B goes
        row(15.0, ids[2], "C late", 1, 6, when),         // at the block's end: another block's time
        row(9.99, ids[2], "C early", 1, 7, when),        // before the block
        row(13.0, 123456789, "nobody", 2, 6, when),      // no mark has this number
        row(14.5, ids[2], "C edited", -1, 8, when),      // taken: C leaves its channel
    };
    double start = 10.0;
    block().UpdateMarks(rows, start);
    EXPECT_DOUBLE_EQ(start, 15.0);

    const CMarkList& marks = block().GetMarks();
    ASSERT_EQ(marks.size(), 2u);
    const CMark& a = marks.front();
    const CMark& c = marks.back();
    EXPECT_EQ(a.GetMarkValue(), "A edited");
    EXPECT_EQ(a.GetChannel(), 0);
    EXPECT_EQ(a.GetWidth(), 8);
    EXPECT_EQ(a.GetDatapointIndex(), 100);   // the sample never moves this way
    EXPECT_EQ(c.GetMarkValue(), "C edited");
    EXPECT_EQ(c.GetChannel(), -1);
    EXPECT_EQ(c.GetPosition(), -1.0);
    EXPECT_EQ(c.GetDatapointIndex(), 300);
    EXPECT_EQ(c.GetMarkId(), ids[2]);

    // A block without a rate holds no time: nothing is taken and the start stays.
    Build(0.0, std::vector<double>(10), 2);
    block().AddMark("kept", 1, -1);
    const std::vector<MarkTimeEntry> deleting = {
        row(0.0, block().GetMarks().front().GetMarkId(), "x", -1, 1, wxDateTime())};
    double none = 0.0;
    block().UpdateMarks(deleting, none);
    EXPECT_EQ(none, 0.0);
    ASSERT_EQ(block().GetMarks().size(), 1u);
    EXPECT_EQ(block().GetMarks().front().GetMarkValue(), "kept");
}

TEST_F(BlockMarksTest, UpdateMarksWithARepeatedNumberEditsTheFirstAndDeletesInListOrder)
{
    // Marks read from a file may share a number: a row edits the first mark
    // of its number; once a row deleted it, the next row reaches the next one.
    const int32_t other = 8;
    auto build = [&] {
        Build(100.0, std::vector<double>(500), 0);
        for (const char* text : {"first", "other", "second", "third"})
            block().AddMark(text, 100, -1);
        for (CMark& mark : block().GetMarks())
            mark.SetMarkId(mark.GetMarkValue() == "other" ? other : 7);
    };
    const wxDateTime when(1, wxDateTime::Mar, 2024, 9, 0, 0, 0);
    auto row = [](int32_t id, const char* text, wxDateTime date) {
        MarkTimeEntry entry;
        entry.m_time = 1.0;
        entry.m_mark_id = id;
        entry.m_mark_value = text;
        entry.m_width = 1;
        entry.m_date_time = date;
        return entry;
    };
    struct SCase
    {
        const char* what;
        std::vector<MarkTimeEntry> rows;
        std::vector<const char*> left;
    };
    const SCase cases[] = {
        {"two edits reach the first mark only", {row(7, "e1", when), row(7, "e2", when)},
         {"e2", "other", "second", "third"}},
        {"a deletion passes on to the next mark of the number",
         {row(7, "gone", wxDateTime()), row(7, "edited", when)}, {"other", "edited", "third"}},
        {"three deletions take all three", {row(7, "", wxDateTime()), row(7, "", wxDateTime()),
                                            row(other, "kept", when), row(7, "", wxDateTime())},
         {"kept"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case on the same four marks.
        build();
        double start = 0.0;
        block().UpdateMarks(c.rows, start);
        std::vector<wxString> left;
        for (const CMark& mark : block().GetMarks())
            left.push_back(mark.GetMarkValue());
        EXPECT_EQ(left, std::vector<wxString>(c.left.begin(), c.left.end()));
    }
}

TEST_F(BlockMarksTest, MarksPlacedInARowFindTheMarkAlreadyAtTheirSample)
{
    // 1000 Hz: 1.5 s is sample 1500, where "A" stands.
    Build(1000.0, std::vector<double>(3000), 0);
    block().AddMark("A", 1500, -1);
    CBlock::SMarkSampleIndex index;
    EXPECT_EQ(block().AddMarkAtTime("B", 1.5, -1, index), 0);
    EXPECT_EQ(block().AddMarkAtTime("C", 2.0, -1, index), 0);
    EXPECT_EQ(block().AddMarkAtTime("D", 2.0004, -1, index), 0);   // truncated to sample 2000
    EXPECT_EQ(block().AddMarkAtTime("", 2.0, -1, index), 0);       // an empty text changes nothing
    // A mark placed behind the index's back is found too (the list grew).
    block().AddMark("E", 2500, -1);
    EXPECT_EQ(block().AddMarkAtTime("F", 2.5, -1, index), 0);
    EXPECT_NE(block().AddMarkAtTime("G", -1.0, -1, index), 0);
    std::vector<std::pair<wxString, int32_t>> marks;
    for (const CMark& mark : block().GetMarks())
        marks.emplace_back(mark.GetMarkValue(), mark.GetDatapointIndex());
    const std::vector<std::pair<wxString, int32_t>> expected = {{"A; B", 1500}, {"C; D", 2000}, {"E; F", 2500}};
    EXPECT_EQ(marks, expected);
}

}  // namespace BlockMarksTestFile
