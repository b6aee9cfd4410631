// The ranges the analysis windows ask for, as the blocks' own samples: display
// positions turned into moments and each block's moment into its sample, whatever the
// display's rate and start; the current block; every block; and the samples read end
// to end. Expected samples are worked by hand from the blocks' rates and lengths.
#include "datamodule/DataModule.h"

#include "SourcePlusOneSettings.h"

#include "PlaceAnalysisDisplay.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace DataModuleAnalysisRangeTestFile
{
namespace
{
// Blocks of the given rates and lengths, channel 0 holding sample i of block b as
// b * 100000 + i (so a value names its block and sample); computed channel 128 is
// channel 0 plus 1. The display starts at `displayStart` seconds.
struct RangeFixture
{
    CTempDir dir;
    CDataModule module;

    RangeFixture(const std::vector<std::pair<double, int>>& blocks, double displayStart)
    {
        module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            COnlineBlock& block = module.GetBlockList().emplace_back();
            block.GetAcquisitionSettings() = SourcePlusOneSettings(blocks[b].first, blocks[b].second);
            block.SetBlockNumber(static_cast<int>(b));
            block.CreateChannels();
            CSampleStore& samples = block.FindDataChannel(0)->GetSamplesForWriting();
            for (int i = 0; i < blocks[b].second; ++i)
                samples.push_back(static_cast<float>(b * 100000 + i));
        }
        module.UpdateBlockList();
        PlaceAnalysisDisplay(module, blocks.front().first, displayStart, SourcePlusOneSettings(blocks.front().first, blocks.front().second));
    }
};

struct Piece
{
    int32_t block;
    int64_t from, to;
};

std::vector<Piece> Plain(const std::vector<SAnalysisPiece>& pieces)
{
    std::vector<Piece> out;
    for (const SAnalysisPiece& p : pieces)
        out.push_back({p.block_index, p.from, p.to});
    return out;
}

bool operator==(const Piece& a, const Piece& b)
{
    return a.block == b.block && a.from == b.from && a.to == b.to;
}

void PrintTo(const Piece& p, std::ostream* os)
{
    *os << "{block " << p.block << ", " << p.from << ".." << p.to << "}";
}
} // namespace

TEST(DataModuleAnalysisRange, DisplayPositionsMapToEachBlocksOwnSamples)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<double, int>> blocks;
        double displayStart;
        float displayRate; // 0: the rate the display was filled at
        double a, b;
        std::vector<Piece> expected;
    };
    // Two 1 kHz blocks of 1 s. A display starting 0.2 s into block 0 at its own rate:
    // positions 100 and 500 are 0.3 s and 0.7 s, samples 300 and 700. At a display
    // rate of 250 Hz (below the block's) positions 100 and 300 are 0.6 s and 1.4 s:
    // from sample 600 of block 0 on to sample 400 of block 1. Block 1 at 500 Hz after a
    // 1 kHz block: 1.5 s is its sample 250.
    const Case cases[] = {
        {"display at the block's rate, inside a block", {{1000.0, 1000}, {1000.0, 1000}}, 0.2, 0.0f, 100, 500,
         {{0, 300, 700}}},
        {"cursors reversed", {{1000.0, 1000}, {1000.0, 1000}}, 0.2, 0.0f, 500, 100, {{0, 300, 700}}},
        {"display rate below the block's", {{1000.0, 1000}, {1000.0, 1000}}, 0.2, 250.0f, 100, 300,
         {{0, 600, 1000}, {1, 0, 400}}},
        {"display starts in the second block", {{1000.0, 1000}, {1000.0, 1000}}, 1.25, 0.0f, 0, 250,
         {{1, 250, 500}}},
        {"second block at half the rate", {{1000.0, 1000}, {500.0, 500}}, 1.25, 1000.0f, 250, 500,
         {{1, 250, 375}}},
        {"a cursor not placed", {{1000.0, 1000}, {1000.0, 1000}}, 0.2, 0.0f, -1, 500, {}},
        {"an empty selection", {{1000.0, 1000}, {1000.0, 1000}}, 0.2, 0.0f, 300, 300, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RangeFixture f(c.blocks, c.displayStart);
        if (c.displayRate > 0.0f)
            DisplayState().SetDisplayRate(DisplayState().m_num_data_points, c.displayRate);
        EXPECT_EQ(Plain(f.module.DisplayRangePieces(c.a, c.b)), c.expected);
    }
}

TEST(DataModuleAnalysisRange, BlockRangesAndTheSamplesReadEndToEnd)
{
    RangeFixture f({{1000.0, 1000}, {1000.0, 800}, {500.0, 400}}, 1.25);
    // The current block is the one under the display's left edge, whole.
    EXPECT_EQ(Plain(f.module.BlockRangePieces(false)), (std::vector<Piece>{{1, 0, 800}}));
    EXPECT_EQ(Plain(f.module.BlockRangePieces(true)), (std::vector<Piece>{{0, 0, 1000}, {1, 0, 800}, {2, 0, 400}}));

    // Block 0's last 100 samples and block 1's first 300: channel 128, recalculated, is
    // the sample's value plus 1.
    CRangeSamples samples;
    ASSERT_EQ(f.module.ReadRangeSamples(f.module.RangePieces(0.9, 1.3), 128, samples), 0);
    ASSERT_EQ(samples.size(), 400u);
    EXPECT_EQ(samples.rate, 1000.0);
    EXPECT_EQ(samples.values[0], 901.0f);
    EXPECT_EQ(samples.values[99], 1000.0f);
    EXPECT_EQ(samples.values[100], 100001.0f);
    EXPECT_EQ(samples.values[399], 100300.0f);
    // Index 150 is block 1's sample 50: 1.05 s of the recording; and back.
    EXPECT_NEAR(samples.SecondsOf(150.0), 1.05, 1e-12);
    EXPECT_EQ(samples.IndexAt(1.05), 150);
    EXPECT_EQ(samples.IndexAt(0.95), 50);
    EXPECT_EQ(samples.IndexAt(0.0), 0);
    EXPECT_EQ(samples.IndexAt(9.0), 400);

    // Samples at two rates are no one signal; a channel no block has, nothing.
    EXPECT_EQ(f.module.ReadRangeSamples(f.module.RangePieces(1.5, 2.0), 0, samples), vgf::ERR_SAMPLING_RATE_TOO_LOW);
    EXPECT_TRUE(samples.empty());
    EXPECT_EQ(f.module.ReadRangeSamples(f.module.RangePieces(0.0, 0.5), 77, samples), vgf::ERR_INVALID_CHANNEL);
    EXPECT_EQ(f.module.ReadRangeSamples({}, 0, samples), vgf::ERR_INSUFFICIENT_DATA);
}

// Block 0's last 100 samples, block 1 whole (800) and block 2's first 400 set end to end:
// the pieces start at 0, 100 and 900 of the range. A selection is cut where a piece
// ends, and a filter run piece by piece sees no seam: the first difference of the
// samples (each naming its block and sample) is 1 inside a block, 0 at a piece's first
// sample, where without pieces it would jump by 100000 less the block's length.
TEST(DataModuleAnalysisRange, StretchesAndFiltersStopAtTheSeams)
{
    RangeFixture f({{1000.0, 1000}, {1000.0, 800}, {1000.0, 600}}, 0.0);
    CRangeSamples r;
    ASSERT_EQ(f.module.ReadRangeSamples(f.module.RangePieces(0.9, 2.2), 0, r), 0);
    ASSERT_EQ(r.size(), 1300u);
    using Stretch = std::pair<int32_t, int32_t>;
    struct Case
    {
        int64_t first, last;
        std::vector<Stretch> expected;
    };
    const Case cases[] = {
        {50, 1000, {{50, 100}, {100, 900}, {900, 1000}}},
        {150, 600, {{150, 600}}},
        {0, 100, {{0, 100}}},
        {99, 101, {{99, 100}, {100, 101}}},
        {1200, 5000, {{1200, 1300}}},
        {-20, 30, {{0, 30}}},
        {500, 500, {}},
        {600, 400, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        EXPECT_EQ(r.Stretches(c.first, c.last), c.expected);
    }
    EXPECT_EQ(r.PieceSpan(0), Stretch(0, 100));
    EXPECT_EQ(r.PieceSpan(99), Stretch(0, 100));
    EXPECT_EQ(r.PieceSpan(100), Stretch(100, 900));
    EXPECT_EQ(r.PieceSpan(899), Stretch(100, 900));
    EXPECT_EQ(r.PieceSpan(900), Stretch(900, 1300));
    EXPECT_EQ(r.PieceSpan(7000), Stretch(900, 1300));

    const auto difference = [](const CSampleStore& x) {
        CSampleStore d(x.size(), 0.0f);
        for (size_t i = 1; i < x.size(); ++i)
            d[i] = x[i] - x[i - 1];
        return d;
    };
    const CSampleStore d = r.PerPiece(r.values, difference);
    ASSERT_EQ(d.size(), 1300u);
    for (size_t i = 0; i < d.size(); ++i)
        EXPECT_EQ(d[i], (i == 0 || i == 100 || i == 900) ? 0.0f : 1.0f) << i;
    // One piece: the filter over all of it.
    CRangeSamples one;
    ASSERT_EQ(f.module.ReadRangeSamples(f.module.RangePieces(0.2, 0.5), 0, one), 0);
    const CSampleStore whole = one.PerPiece(one.values, difference);
    EXPECT_EQ(whole[0], 0.0f);
    EXPECT_EQ(whole[299], 1.0f);
    EXPECT_EQ(one.Stretches(0, 300), (std::vector<Stretch>{{0, 300}}));
}

// A moment of the recording's axis as a result row's time: blocks of 32 s and 20 s at
// 100 Hz, begun at 10:00:00 and 10:00:40 (a pause of 8 s). 49.28 s of the axis lies
// 17.28 s into the second block: 57.28 s after the recording began, at 10:00:57.280.
// Without start times the file's seconds are the axis's and there is no time of day.
TEST(DataModuleAnalysisRange, RowTimesNameTheBlockTheFileAndTheDay)
{
    const wxDateTime day(4, wxDateTime::Mar, 2026, 10, 0, 0, 0);
    struct Case
    {
        double axis;
        int32_t block;
        double blockSeconds, fileSeconds;
        const char* when;
    };
    const Case cases[] = {
        {5.5, 0, 5.5, 5.5, "10:00:05.500"},
        {31.99, 0, 31.99, 31.99, "10:00:31.990"},
        {32.0, 1, 0.0, 40.0, "10:00:40.000"},
        {49.28, 1, 17.28, 57.28, "10:00:57.280"},
    };
    for (bool dated : {true, false})
    {
        RangeFixture f({{100.0, 3200}, {100.0, 2000}}, 0.0);
        if (dated)
        {
            auto it = f.module.GetBlockList().begin();
            it->GetAcquisitionSettings().SetStartTime(day);
            (++it)->GetAcquisitionSettings().SetStartTime(day + wxTimeSpan::Seconds(40));
            f.module.UpdateBlockList();
        }
        EXPECT_DOUBLE_EQ(f.module.BlockAxisStart(f.module.GetBlockList().back()), 32.0);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.axis << (dated ? " dated" : " undated"));
            const SRowTime t = f.module.RowTimeAt(c.axis);
            EXPECT_EQ(t.block_index, c.block);
            EXPECT_NEAR(t.block_seconds, c.blockSeconds, 1e-9);
            EXPECT_NEAR(t.file_seconds, dated ? c.fileSeconds : c.axis, 1e-9);
            EXPECT_EQ(t.when.IsValid(), dated);
            if (dated)
                EXPECT_EQ(t.when.Format("%H:%M:%S.%l"), c.when);
        }
    }
}
} // namespace DataModuleAnalysisRangeTestFile
