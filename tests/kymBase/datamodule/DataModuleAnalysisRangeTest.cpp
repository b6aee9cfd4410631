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
} // namespace DataModuleAnalysisRangeTestFile
