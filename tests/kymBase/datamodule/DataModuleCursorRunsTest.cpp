// The heart-rate and spike runs of the analysis dialogs: between the cursors of the
// block under the display's left edge (cursors counted from that edge, results only
// from the range) or over every block.
#include "datamodule/DataModule.h"

#include "SourcePlusOneSettings.h"

#include "../analysis/SyntheticEcg.h"
#include "PlaceAnalysisDisplay.h"
#include "analysis/ECGBeatRecord.h"
#include "analysis/SpikeClassWindow.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace DataModuleCursorRunsTestFile
{

namespace
{
// Triangular spikes of height 10 at 100, 250, 400, 550 and 700 (each spans 10
// samples either side of its peak).
const std::vector<int32_t> SPIKE_PEAKS = {100, 250, 400, 550, 700};

float CursorRunsSpike(int i)
{
    for (int peak : SPIKE_PEAKS)
        if (std::abs(i - peak) <= 10)
            return static_cast<float>(10 - std::abs(i - peak));
    return 0.0f;
}

// Blocks at 1000 Hz one minute apart, channel 0 holding the given samples; computed
// channel 128 is channel 0 plus 1 and exists only after a recalculation. The display
// starts at `displayStart` seconds of the recording.
struct CursorRunsFixture
{
    CTempDir dir;
    CDataModule module;
    wxDateTime first = wxDateTime(1, wxDateTime::Mar, 2024, 9, 0, 0);

    CursorRunsFixture(const std::vector<std::vector<float>>& blocks, double displayStart)
    {
        module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            CAcquisitionSettings s = SourcePlusOneSettings(1000.0, static_cast<int>(blocks[b].size()));
            s.SetStartTime(first + wxTimeSpan::Minutes(static_cast<long>(b)));
            COnlineBlock& block = module.GetBlockList().emplace_back();
            block.GetAcquisitionSettings() = s;
            block.SetBlockNumber(static_cast<int>(b));
            block.CreateChannels();
            CSampleStore& samples = block.FindDataChannel(0)->GetSamplesForWriting();
            samples.assign(blocks[b].begin(), blocks[b].end());
        }
        module.UpdateBlockList();
        PlaceAnalysisDisplay(module, 1000.0, displayStart, SourcePlusOneSettings(1000.0, static_cast<int>(blocks.front().size())));
    }
};

std::vector<float> SpikeBlock(float offset)
{
    std::vector<float> samples;
    for (int i = 0; i < 1000; ++i)
        samples.push_back(CursorRunsSpike(i) + offset);
    return samples;
}

// 4.2 s of ECG at 1000/s, R waves at 250, 1000, 1800, 2550 and 3400.
std::vector<float> CursorRunsEcg()
{
    return SyntheticEcg<std::vector<float>>(4200, {250, 1000, 1800, 2550, 3400});
}

// At 1000/s: at most 200 beats/min, QRS 40 ms, pre-P 100 ms, P-R at most 200 ms, R-T at
// most 450 ms, cycle 700 ms, detector thresholds 1e8 and 1e6: the classic detector with
// those fixed thresholds (setting 49).
std::vector<double> CursorRunsBeatSettings()
{
    std::vector<double> p(50, 0.0);
    p[4] = 200, p[5] = 40, p[6] = 100, p[7] = 200, p[8] = 450, p[17] = 1e8, p[18] = 1e6, p[19] = 1, p[36] = 700;
    p[49] = 1;
    return p;
}

// Snippets of 20 ms asked, 100 ms taken (never under a tenth of a second); peaks above 5 (channel 128 adds 1 to channel 0), back below 2.
const std::vector<double> SPIKES_BETWEEN_CURSORS = {0, 0, 0, 6, 3, 0.02};
} // namespace

TEST(DataModuleCursorRuns, SpikesOnlyBetweenTheCursorsOfTheBlockUnderTheDisplayEdge)
{
    struct Case
    {
        const char* what;
        double displayStart;
        int32_t a, b;                  // cursors from the display's left edge
        std::vector<int32_t> expected; // peaks found, in the block's samples
        double blockStart;             // the block's start on the recording's axis
        long startMs;                  // the out date-time after the block's start
    };
    // The display starts 200 samples into the second block. Cursors 61 and 489 (in
    // either order) bound samples 261 to 689: the spike at 250 ends at 260 and the one
    // at 700 begins at 690, so only 400 and 550 lie inside. Cursors 40 and 511 bound
    // 240 to 710 and take in both outer spikes whole.
    const Case cases[] = {
        {"cursors in order", 1.2, 61, 489, {400, 550}, 1.0, 200},
        {"cursors reversed", 1.2, 489, 61, {400, 550}, 1.0, 200},
        {"just wide enough for the outer spikes", 1.2, 40, 511, {250, 400, 550, 700}, 1.0, 200},
        {"first block", 0.05, 0, 461, {100, 250, 400}, 0.0, 50},
        {"cursor not placed: the whole block", 1.2, -1, 300, SPIKE_PEAKS, 1.0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CursorRunsFixture f({SpikeBlock(0.0f), SpikeBlock(0.0f)}, c.displayStart);
        const int block = c.blockStart > 0.0 ? 1 : 0;
        // Leftovers of an earlier run are dropped.
        std::vector<int32_t> positions = {7};
        std::vector<SpikeRecord> records(3);
        std::vector<CSampleStore> waveforms(2);
        wxDateTime start;
        double blockStart = -1.0;
        EXPECT_EQ(f.module.AnalyzeBlocksSpikes(start, 128, positions, records, waveforms, c.a, c.b,
                                               SPIKES_BETWEEN_CURSORS, nullptr, blockStart),
                  0);
        EXPECT_EQ(positions, c.expected);
        EXPECT_DOUBLE_EQ(blockStart, c.blockStart);
        EXPECT_EQ(start, f.first + wxTimeSpan::Minutes(block) + wxTimeSpan::Milliseconds(c.startMs));
        // Every spike is measured, the last too, then the two range rows.
        ASSERT_EQ(records.size(), c.expected.size() + 2);
        for (size_t k = 0; k < c.expected.size(); ++k)
        {
            EXPECT_EQ(records[k].m_position, c.expected[k]);
            EXPECT_EQ(records[k].m_absolute_position, c.expected[k] + 1000 * block);
            // Channel 128 was recalculated: the peak is channel 0's 10 plus 1.
            EXPECT_DOUBLE_EQ(records[k].m_peak, 11.0);
        }
        EXPECT_EQ(waveforms.size(), c.expected.size());
    }
}

// The cursors are display positions: at a display rate of 500 Hz over the 1 kHz blocks,
// with the display 0.2 s into the second block, cursors 30 and 245 are 1.26 s and 1.69 s,
// samples 260 to 690 of that block (not 230 to 445, as counting display points as block
// samples would give): the spikes at 400 and 550.
TEST(DataModuleCursorRuns, SpikeCursorsOfADisplaySlowerThanTheBlock)
{
    CursorRunsFixture f({SpikeBlock(0.0f), SpikeBlock(0.0f)}, 1.2);
    DisplayState().SetDisplayRate(DisplayState().m_num_data_points, 500.0f);
    std::vector<int32_t> positions;
    std::vector<SpikeRecord> records;
    std::vector<CSampleStore> waveforms;
    wxDateTime start;
    double blockStart = -1.0;
    EXPECT_EQ(f.module.AnalyzeBlocksSpikes(start, 128, positions, records, waveforms, 30, 245,
                                           SPIKES_BETWEEN_CURSORS, nullptr, blockStart),
              0);
    EXPECT_EQ(positions, (std::vector<int32_t>{400, 550}));
    EXPECT_DOUBLE_EQ(blockStart, 1.0);
}

TEST(DataModuleCursorRuns, SpikesOverEveryBlockRunOnTheRecordingAxis)
{
    CursorRunsFixture f({SpikeBlock(0.0f), SpikeBlock(0.0f), SpikeBlock(0.0f)}, 1.2);
    std::vector<double> parameters = SPIKES_BETWEEN_CURSORS;
    parameters[0] = 2.0;
    std::vector<int32_t> positions;
    std::vector<SpikeRecord> records(4);
    std::vector<CSampleStore> waveforms;
    wxDateTime start;
    double blockStart = 0.0;
    // The cursors play no part.
    EXPECT_EQ(f.module.AnalyzeBlocksSpikes(start, 128, positions, records, waveforms, 61, 489, parameters, nullptr,
                                           blockStart),
              0);
    EXPECT_EQ(start, f.first);
    EXPECT_DOUBLE_EQ(blockStart, 3.0);
    // Five measured spikes per block, then the two range rows.
    ASSERT_EQ(records.size(), 3u * 5u + 2u);
    for (size_t k = 0; k < 15; ++k)
        EXPECT_EQ(records[k].m_absolute_position, SPIKE_PEAKS[k % 5] + 1000 * static_cast<int32_t>(k / 5)) << k;
}

TEST(DataModuleCursorRuns, HeartRateOnlyFromTheBeatsBetweenTheCursors)
{
    // R waves of the second block (4.2 s) at these samples.
    const std::vector<float> ecg = CursorRunsEcg();
    std::vector<double> p = CursorRunsBeatSettings();
    struct Case
    {
        const char* what;
        int32_t a, b;                // from the display's left edge, 500 samples into the block
        std::vector<int32_t> rWaves; // R indices of the beats measured
        long startMs;                // out date-time after the block's start
    };
    // Each beat found is measured, the last one too (its QRS lies inside the range);
    // the beat at 250 lies too near the block's start for its window.
    const Case cases[] = {
        {"three beats inside", 350, 2200, {1000, 1800, 2550}, 850},
        {"cursors reversed", 2200, 350, {1000, 1800, 2550}, 850},
        {"last two beats", 1450, 3500, {2550, 3400}, 1950},
        {"cursor not placed: the whole block", -1, 1500, {1000, 1800, 2550, 3400}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CursorRunsFixture f({SpikeBlock(0.0f), ecg}, 1.5);
        p[0] = 0.0;
        std::vector<ECGBeatRecord> records;
        std::vector<CSampleStore> windows;
        wxDateTime start;
        EXPECT_EQ(f.module.AnalyzeBlocksHeartRate(start, 0, records, windows, c.a, c.b, p, nullptr), 0);
        EXPECT_EQ(start, f.first + wxTimeSpan::Minutes(1) + wxTimeSpan::Milliseconds(c.startMs));
        ASSERT_EQ(records.size(), c.rWaves.size() + 2); // two summary rows follow
        for (size_t k = 0; k < c.rWaves.size(); ++k)
            EXPECT_EQ(records[k].m_r_index, c.rWaves[k]);
    }
}


// A selection over two blocks of the same ECG (4.2 s each, R waves at 250, 1000, 1800,
// 2550 and 3400): each block's part is a run of its own, so no R-R interval joins the
// last beat of one block to the first of the next. Shown from 1.5 s, cursors at 350 and
// 5400: block 0 from 1850 (beats 2550 and 3400) and block 1 up to 2700 (beats 250,
// 1000, 1800, 2550; 250 too near the block's start for its window). A block's last
// beat counts, its rate from the interval before it in its own block. Each beat counts
// its time from its block's start on the recording's axis: 0 and 4.2 s.
TEST(DataModuleCursorRuns, HeartRateOverASeamIsEachBlocksOwn)
{
    const std::vector<float> ecg = CursorRunsEcg();
    const std::vector<double> p = CursorRunsBeatSettings();
    CursorRunsFixture f({ecg, ecg}, 1.5);
    std::vector<ECGBeatRecord> records;
    std::vector<CSampleStore> windows;
    wxDateTime start;
    EXPECT_EQ(f.module.AnalyzeBlocksHeartRate(start, 0, records, windows, 350, 5400, p, nullptr), 0);
    EXPECT_EQ(start, f.first + wxTimeSpan::Milliseconds(1850));
    struct Beat
    {
        int32_t block, r;
        double blockStart;
    };
    const Beat expected[] = {{0, 2550, 0.0}, {0, 3400, 0.0}, {1, 1000, 4.2}, {1, 1800, 4.2}, {1, 2550, 4.2}};
    ASSERT_EQ(records.size(), std::size(expected) + 2); // two summary rows follow
    for (size_t k = 0; k < std::size(expected); ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(records[k].m_block_number, expected[k].block);
        EXPECT_EQ(records[k].m_r_index, expected[k].r);
        EXPECT_NEAR(records[k].m_block_start, expected[k].blockStart, 1e-9);
    }
    // Block 0's last beat has the interval before it, and block 1's first the interval
    // to its own next beat: neither one over the seam.
    EXPECT_NEAR(records[1].m_parameters[ECGBeatRecord::HEART_RATE], 60000.0 / 850.0, 1e-6);
    EXPECT_NEAR(records[2].m_parameters[ECGBeatRecord::HEART_RATE], 60000.0 / 800.0, 1e-6);
    EXPECT_EQ(records[5].m_block_number, -1);
    EXPECT_EQ(records[6].m_block_number, -1);
}
}  // namespace DataModuleCursorRunsTestFile
