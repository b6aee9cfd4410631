/*
 * Checks how a CBlock is built, copied, filled with channels and annotated with marks, and how
 * three small records keep and exchange their values. Channels go into the typed lists (analog,
 * output, digital, computed), and the tests call RebuildChannelList before reading GetChannels,
 * which hands out pointers into those lists. Marks are checked through a flattened view, so one
 * comparison covers text, sample, channel and order. The tests on number formatting run under a
 * comma locale to show that the texts keep the decimal point.
 */
#include "data/Block.h"
#include "data/SegmentExportData.h"
#include "data/TextImportParameters.h"

#include "MemberTextHelpers.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace BlockTestFile
{

namespace
{
CDataChannel Channel(int index, const std::vector<double>& samples)
{
    CDataChannel channel(index);
    channel.AppendValues(samples.data(), static_cast<int>(samples.size()));
    return channel;
}

// The part of a mark that the tests spell out as literals. Block number, kind and id are left out
// and checked separately where they matter.
struct MarkView
{
    wxString text;
    int32_t index;
    int32_t channel;
    bool operator==(const MarkView&) const = default;
};

// Keeps the order of the list, so comparing two views also checks where each mark was inserted.
std::vector<MarkView> View(const CMarkList& marks)
{
    std::vector<MarkView> v;
    for (const CMark& m : marks)
        v.push_back({m.GetMarkValue(), m.GetDatapointIndex(), m.GetChannel()});
    return v;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MarkView. A failed comparison then prints, for example, Stim@501/2 instead of raw bytes.
void PrintTo(const MarkView& m, std::ostream* os) { *os << m.text.utf8_string() << "@" << m.index << "/" << m.channel; }
}

TEST(BlockTest, ConstructionDefaults)
{
    CBlock block;
    EXPECT_EQ(block.GetBlockNumber(), -1);
    EXPECT_EQ(CBlock(4).GetBlockNumber(), 4);
    EXPECT_EQ(block.GetDecimation(0), 1);
    // The block has no channels here, so a decimation of 1 is also the answer for channel numbers
    // that hold nothing.
    EXPECT_EQ(block.GetDecimation(255), 1);
    EXPECT_EQ(block.GetSettlingCount(), 0);
    EXPECT_EQ(block.GetLastCalcResult(), 0);
    EXPECT_EQ(block.GetTimeOffset(), 0.0);
    EXPECT_TRUE(block.GetWorkingFolder().empty());
    EXPECT_TRUE(block.GetChannels().empty());
    EXPECT_FALSE(block.m_start_time.IsValid());
    EXPECT_FALSE(block.GetVideoCapture().m_start_time.IsValid());
    EXPECT_FALSE(block.IsChannelChanged(0));
}

TEST(BlockTest, CopyAndAssignmentCopyTheTemplateNotTheData)
{
    CBlock source(3);
    source.SetWorkingFolder("/tmp/blk3");
    source.SetSettlingCount(20);
    source.GetAcquisitionSettings().SetSpeed(250.0);
    source.GetAcquisitionSettings().SetTitle("Template");
    source.GetDeviceChannelCounts() = {4, 2};
    source.GetAnalogChannels().push_back(Channel(0, {1, 2, 3}));
    source.RebuildChannelList();
    // The mark and the artifact are there only so that the empty lists of the copy prove they were
    // not taken over.
    source.AddMark("m", 1, -1);
    source.AddArtifact(0, 2, 0);

    const CBlock copy(source);
    EXPECT_EQ(copy.GetBlockNumber(), 3);
    EXPECT_EQ(copy.GetWorkingFolder(), "/tmp/blk3");
    EXPECT_EQ(copy.GetSettlingCount(), 20);
    EXPECT_EQ(copy.GetRate(), 250.0);
    EXPECT_EQ(copy.GetTitle(), "Template");
    EXPECT_EQ(copy.GetDeviceChannelCounts(), (std::vector<int32_t>{4, 2}));
    EXPECT_TRUE(copy.GetChannels().empty());
    EXPECT_TRUE(copy.GetMarks().empty());
    EXPECT_TRUE(copy.GetArtifacts().empty());

    // An assigned block keeps its own data and points at its own channels.
    CBlock target(8);
    // Channel 5 differs from the source's channel 0, so the checks after the assignment can tell
    // whose channel survived.
    target.GetAnalogChannels().push_back(Channel(5, {9}));
    target.RebuildChannelList();
    target.AddMark("own", 0, -1);
    target = source;
    EXPECT_EQ(target.GetBlockNumber(), 3);
    ASSERT_EQ(target.GetChannels().size(), 1u);
    // Compares addresses, not contents: a pointer list taken over from the source would refer to
    // the source's channels and dangle once that block is gone.
    EXPECT_EQ(target.GetChannels()[0], &target.GetAnalogChannels()[0]);
    EXPECT_EQ(target.GetChannels()[0]->GetChannelIndex(), 5);
    ASSERT_EQ(target.GetMarks().size(), 1u);
    EXPECT_EQ(target.GetMarks().front().GetMarkValue(), "own");
    target = target;  // self-assignment changes nothing
    EXPECT_EQ(target.GetChannels().size(), 1u);
}

TEST(BlockTest, ChannelListOrderLookupAndPointCount)
{
    CBlock block;
    // A count that fits none of the channels; the rebuild must replace it with the shortest
    // length, 3 out of 5, 3 and 4.
    block.SetPointCount(100);
    // Added in the reverse of the expected order, so the order analog, output, digital must come
    // from the rebuild.
    block.GetDigitalChannels().push_back(Channel(96, {1, 2, 3, 4}));
    block.GetOutputChannels().push_back(Channel(65, {1, 2, 3}));
    block.GetAnalogChannels().push_back(Channel(0, {1, 2, 3, 4, 5}));
    // Gets no samples, so the rebuild drops it. If it stayed, the list would have four entries and
    // the shortest length would be 0.
    block.GetComputedChannels().push_back(CComputedDataChannel(128));
    block.RebuildChannelList();
    ASSERT_EQ(block.GetChannels().size(), 3u);
    EXPECT_EQ(block.GetChannels()[0]->GetChannelIndex(), 0);
    EXPECT_EQ(block.GetChannels()[1]->GetChannelIndex(), 65);
    EXPECT_EQ(block.GetChannels()[2]->GetChannelIndex(), 96);
    EXPECT_TRUE(block.GetComputedChannels().empty());
    EXPECT_EQ(block.GetPointCount(), 3);
    EXPECT_NE(block.FindDataChannel(65), nullptr);
    EXPECT_EQ(block.FindDataChannel(64), nullptr);
    EXPECT_EQ(block.FindDataChannel(-1), nullptr);
    EXPECT_EQ(block.FindDataChannel(256), nullptr);
}

// The text before the first ^ becomes the text of every mark, and each token after it yields one
// mark, a sample later than the one before.
TEST(BlockTest, AddMarkSplitsChannelTokens)
{
    struct Case
    {
        const char* text;
        int32_t sample, channel;
        std::vector<MarkView> expected;
    };
    // The letter picks the base of the channel number: An gives n - 1, Sn gives 64 + n, Dn gives
    // 95 + n and Cn gives 127 + n, so D2 is 97 and C1 is 128. A number out of range gives -1, as
    // with C200 (327). A token with an unknown letter keeps the channel in force: in the Drug case
    // Q repeats 97 from D2, not the 5 passed in.
    const std::vector<Case> cases = {
        {"Stim^A1^A3", 500, -1, {{"Stim", 500, 0}, {"Stim", 501, 2}}},
        {"Drug^D2^Q^C1", 100, 5, {{"Drug", 100, 97}, {"Drug", 101, 97}, {"Drug", 102, 128}}},
        {"Out^S2^S31", 0, -1, {{"Out", 0, 66}, {"Out", 1, 95}}},
        {"Plain", 7, 3, {{"Plain", 7, 3}}},
        {"Trailing^", 7, 3, {{"Trailing^", 7, 3}}},          // a trailing empty token does not count
        {"X^^A2", 7, 3, {{"X", 7, 3}, {"X", 8, 1}}},         // an empty token keeps the channel
        {"^A1", 9, -1, {{"", 9, 0}}},
        {"N^A0^A99999999999^C200", 0, 1, {{"N", 0, -1}, {"N", 1, -1}, {"N", 2, -1}}},  // no such channels
        {"Q^Z", 0, 4, {{"Q", 0, 4}}},
        {"Dig^D", 0, 4, {{"Dig", 0, 95}}},                   // no number: 0
    };
    for (const Case& c : cases)
    {
        // A fresh block for each case, numbered 2 so that its marks cannot pass with the default
        // of -1.
        CBlock block(2);
        EXPECT_EQ(block.AddMark(c.text, c.sample, c.channel), 0);
        EXPECT_EQ(View(block.GetMarks()), c.expected) << c.text;
        for (const CMark& m : block.GetMarks())
        {
            EXPECT_EQ(m.GetBlockNumber(), 2);
            EXPECT_EQ(m.GetKind(), 0);
        }
    }
}

TEST(BlockTest, AddMarkNamesEmptyTextsAndNumbersEveryMark)
{
    CBlock block;
    for (int i = 0; i < 3; ++i)
        block.AddMark("x", i, -1);
    block.AddMark("", 10, -1);
    // Three marks exist already, so the fourth is named with 3: the numbering in the name starts
    // at 0.
    EXPECT_EQ(View(block.GetMarks()).back(), (MarkView{"mark #3", 10, -1}));
    // A set drops duplicates, so four entries for four marks mean that no id repeats.
    std::set<int32_t> numbers;
    for (const CMark& m : block.GetMarks())
        numbers.insert(m.GetMarkId());
    EXPECT_EQ(numbers.size(), 4u);
    EXPECT_EQ(block.AddMark("neg", -1, -1), vgf::ERR_INVALID_MARK);
    EXPECT_EQ(block.GetMarks().size(), 4u);
}

TEST(BlockTest, AddMarkAtTimeJoinsExistingMark)
{
    CBlock block;
    block.GetAcquisitionSettings().SetSpeed(1000.0);
    block.AddMark("A", 1500, -1);
    // 1.5 s at 1000 Hz is sample 1500, where A already lies, so the text is appended after "; "
    // and no second mark appears.
    EXPECT_EQ(block.AddMarkAtTime("B", 1.5, -1), 0);
    EXPECT_EQ(View(block.GetMarks()), (std::vector<MarkView>{{"A; B", 1500, -1}}));
    // An empty text joins nothing: neither a separator nor a generated name is added.
    block.AddMarkAtTime("", 1.5, -1);
    EXPECT_EQ(block.GetMarks().front().GetMarkValue(), "A; B");
    // 1.5009 s is 1500.9 samples. The mark joins although it names channel 2 and the existing one
    // has -1, so the sample alone decides.
    block.AddMarkAtTime("C", 1.5009, 2);  // truncated toward zero: the same sample
    EXPECT_EQ(block.GetMarks().front().GetMarkValue(), "A; B; C");
    block.AddMarkAtTime("D", 2.0, 2);
    EXPECT_EQ(View(block.GetMarks()).back(), (MarkView{"D", 2000, 2}));
    EXPECT_EQ(block.AddMarkAtTime("E", -1.0, 2), vgf::ERR_INVALID_MARK);
    // Neither this time nor NaN has a sample number that fits an int32_t, and converting such a
    // double to an integer is undefined in C++. Both must be refused, leaving the list as it was.
    EXPECT_EQ(block.AddMarkAtTime("E", 1e300, 2), vgf::ERR_INVALID_MARK);
    EXPECT_EQ(block.AddMarkAtTime("E", std::nan(""), 2), vgf::ERR_INVALID_MARK);
    EXPECT_EQ(block.GetMarks().size(), 2u);
}

TEST(BlockTest, LactateMarksIgnoreTheLocale)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    CBlock block;
    block.GetAcquisitionSettings().SetSpeed(100.0);
    // Pairs of time in seconds and value, given out of order. At 100 Hz they land on samples 200
    // and 100, and the list comes out sorted by sample.
    block.AddLactateMarks({{2.0f, 2.5f}, {1.0f, 11.0f}});
    EXPECT_EQ(View(block.GetMarks()),
              (std::vector<MarkView>{{"Lactate = 11 mmol/L", 100, -1}, {"Lactate = 2.5 mmol/L", 200, -1}}));
}

TEST(BlockTest, SmallRecordsDefaultsAndCopies)
{
    CTextImportParameters p;
    EXPECT_EQ(p.m_load_mode, 2);
    EXPECT_EQ(p.m_standard_speed, 100.0f);
    EXPECT_EQ(p.m_channel_count, 1);
    EXPECT_EQ(p.m_starting_row, 1);
    EXPECT_EQ(p.m_starting_column, 1);
    EXPECT_TRUE(p.m_enabled);
    EXPECT_EQ(p.m_decimal_point, L'.');
    p.m_titles.Add("T1");
    p.m_units.Add("mV");
    p.m_file_rate = 300.0f;
    CTextImportParameters q(p);
    EXPECT_EQ(q.m_titles[0], "T1");
    EXPECT_EQ(q.m_units[0], "mV");
    // Works on the copy, which held the title T1 and a rate of 300, so the cleared title and the
    // rate of 100 come from the reset.
    q.SetDefaults();
    EXPECT_TRUE(q.m_titles.empty());
    EXPECT_EQ(q.m_file_rate, 100.0f);

    CSegmentExportData s;
    EXPECT_EQ(s.m_channel, 0);
    s.m_mark_text = "Stim";
    s.m_duration = 2.0;
    CSegmentExportData t;
    t = s;
    EXPECT_EQ(t.m_mark_text, "Stim");
    EXPECT_EQ(t.m_duration, 2.0);
}

TEST(BlockTest, VideoCaptureTextRoundTripUnderCommaLocale)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    CVideoCaptureData video;
    video.m_start_time = wxDateTime(7, wxDateTime::Mar, 2024, 14, 5, 9, 321);
    // 1.25 is exact in binary, so the sixteen written decimals and the equality after reading hold
    // without a tolerance.
    video.m_time_offset = 1.25f;
    video.m_file = "/keep/me.mp4";
    const std::string text = WriteMemberText([&](wxCLocaleTextOutputStream& out) { video.WriteSettings(out); });
    EXPECT_NE(text.find("STARTTIME^2024-03-07^14:05:09^321\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("VIDEOCAPTURE_TIME_OFFSET^1.2500000000000000^\r\n"), std::string::npos) << text;

    CVideoCaptureData read;
    // Set before reading, to show that ReadSettings leaves the file path alone.
    read.m_file = "/keep/me.mp4";
    ReadMemberText(text + "TRAILING\r\n", [&](wxCLocaleTextInputStream& in) { read.ReadSettings(in); });
    EXPECT_EQ(read.m_start_time, video.m_start_time);
    EXPECT_EQ(read.m_time_offset, 1.25f);
    EXPECT_EQ(read.m_file, "/keep/me.mp4");

    // An unset time stays unset; garbage leaves the defaults.
    CVideoCaptureData empty;
    const std::string unset = WriteMemberText([&](wxCLocaleTextOutputStream& out) { empty.WriteSettings(out); });
    CVideoCaptureData again;
    ReadMemberText(unset, [&](wxCLocaleTextInputStream& in) { again.ReadSettings(in); });
    EXPECT_FALSE(again.m_start_time.IsValid());
    // Month 13 with day 99 is no date and abc is no number, so neither field may take a value from
    // these lines.
    ReadMemberText("STARTTIME^2024-13-99^xx^5\r\nVIDEOCAPTURE_TIME_OFFSET^abc\r\n",
                   [&](wxCLocaleTextInputStream& in) { again.ReadSettings(in); });
    EXPECT_FALSE(again.m_start_time.IsValid());
    EXPECT_EQ(again.m_time_offset, 0.0f);
}

}  // namespace BlockTestFile
