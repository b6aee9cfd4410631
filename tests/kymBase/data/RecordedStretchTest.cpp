// The recorded samples behind display positions, for displays at the blocks' own
// rate, thinned, stretched and shifted. Block 0 records 1000 samples a second
// for 4 s and holds the value k at sample k; block 1 records 250 a second for 2 s
// and holds 10000 + k. Expected first samples and counts are worked out by hand
// as seconds x rate, rounded down.
#include "data/RecordedStretch.h"

#include "data/OnlineBlock.h"
#include "foundation/ResultCodes.h"
#include "support/OneChannelBlock.h"

#include <gtest/gtest.h>

namespace RecordedStretchTestFile
{
namespace
{
void AppendBlock(std::list<COnlineBlock>& blocks, double rate, int points, float base)
{
    std::vector<float> samples(static_cast<size_t>(points));
    for (int k = 0; k < points; ++k)
        samples[static_cast<size_t>(k)] = base + static_cast<float>(k);
    FillOneChannelBlock(blocks.emplace_back(), rate, samples);
}
} // namespace

TEST(RecordedStretch, DisplayPositionsReadTheBlockAtItsOwnRate)
{
    std::list<COnlineBlock> blocks;
    AppendBlock(blocks, 1000.0, 4000, 0.0f);
    AppendBlock(blocks, 250.0, 500, 10000.0f);
    struct Case
    {
        const char* name;
        int32_t channel;
        double start, rate;
        int32_t first, end;
        int32_t result;
        int block;
        int64_t firstSample;
        size_t count;
    };
    const Case cases[] = {
        {"display at the block's rate", 0, 0.0, 1000.0, 300, 600, 0, 0, 300, 300},
        // 300 / 250 s = 1.2 s -> sample 1200; 600 / 250 s = 2.4 s -> 2400.
        {"display thinned four times", 0, 0.0, 250.0, 300, 600, 0, 0, 1200, 1200},
        {"positions in either order", 0, 0.0, 250.0, 600, 300, 0, 0, 1200, 1200},
        // 1 / 300 s = 3.33 samples -> 3; 4 / 300 s = 13.3 -> 13.
        {"display at a rate that is no divisor", 0, 0.0, 300.0, 1, 4, 0, 0, 3, 10},
        {"display starting 1.5 s in", 0, 1.5, 1000.0, 0, 10, 0, 0, 1500, 10},
        // Block 1 starts at 4 s; 0.4 s and 0.8 s into it at 250/s: 100 and 200.
        {"slower block stretched on the display", 0, 4.0, 1000.0, 400, 800, 0, 1, 100, 100},
        {"stretch cut at the block's end", 0, 0.0, 1000.0, 3990, 4100, 0, 0, 3990, 10},
        // 10 / 2000 s and 11 / 2000 s both lie in sample 5.
        {"two positions on one sample", 0, 0.0, 2000.0, 10, 11, 0, 0, 5, 0},
        {"past the recording", 0, 10.0, 1000.0, 0, 10, vgf::ERR_NO_DATA_RECORDED, -1, 0, 0},
        {"before the recording", 0, -1.0, 1000.0, 0, 10, vgf::ERR_NO_DATA_RECORDED, -1, 0, 0},
        {"channel not recorded", 3, 0.0, 1000.0, 0, 10, vgf::ERR_INVALID_CHANNEL, -1, 0, 0},
        {"display without a rate", 0, 0.0, 0.0, 0, 10, vgf::ERR_NO_SAMPLING_RATE, -1, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRecordedStretch stretch;
        stretch.samples.assign(3, 1.0f); // replaced, never appended to
        ASSERT_EQ(ReadRecordedStretch(blocks, c.channel, c.start, c.rate, c.first, c.end, stretch), c.result);
        EXPECT_EQ(stretch.block, c.block);
        ASSERT_EQ(stretch.samples.size(), c.count);
        if (c.result != vgf::RESULT_OK)
            continue;
        EXPECT_EQ(stretch.first, c.firstSample);
        const float base = c.block == 1 ? 10000.0f : 0.0f;
        for (size_t k = 0; k < c.count; ++k)
            ASSERT_EQ(stretch.samples[k], base + static_cast<float>(c.firstSample + static_cast<int64_t>(k))) << k;
    }
}
} // namespace RecordedStretchTestFile
