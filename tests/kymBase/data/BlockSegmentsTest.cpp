// The block hands its channels, rate and marks to the segment and spike analyses.
#include "data/Block.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "analysis/OfflineCalcData.h"
#include "analysis/SpikeClassWindow.h"

namespace BlockSegmentsTestFile
{

namespace
{
// A 10 Hz block of 200 samples with analog channels 0 (O2), 1 (CO2), 2 (volume),
// 3 (heart rate); channel k holds 10 k + i / 100 at sample i.
std::unique_ptr<CBlock> MakeBlock()
{
    auto block = std::make_unique<CBlock>(0);
    block->GetAcquisitionSettings().SetSpeed(10.0);
    for (int k = 0; k < 4; ++k)
    {
        std::vector<double> samples(200);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 10.0 * k + static_cast<double>(i) / 100.0;
        CDataChannel channel(k);
        channel.AppendValues(samples.data(), static_cast<int>(samples.size()));
        block->GetAnalogChannels().push_back(channel);
    }
    block->SetPointCount(200);
    block->RebuildChannelList();
    return block;
}

double Sample(int channel, int i)
{
    return static_cast<float>(10.0 * channel + static_cast<double>(i) / 100.0);
}
} // namespace

TEST(BlockSegments, MixingChamberReadsTheChannelsByPosition)
{
    auto block = MakeBlock();
    block->AddMark("power 150", 45, 0);
    block->AddMark("Lactate = 2.5", 47, 0);
    COfflineCalcData record;
    record.m_parameters = {20.9, 0.04, 0.1, 70, 0, 0, 0}; // a segment per sample
    // O2, CO2, volume, heart rate; power and the rest lie beyond the list: channel 0.
    record.m_channels = {0, 1, 2, 3};
    std::vector<std::vector<double>> results;
    std::vector<wxString> labels;
    EXPECT_EQ(block->AnalyzeSegments(record, results, labels, 0, nullptr), 0);
    ASSERT_EQ(results.size(), 200u);
    for (int i : {0, 44, 45, 46, 47, 100, 199})
    {
        const auto& v = results[static_cast<size_t>(i)];
        const int delayed = std::min(i + 80, 199); // the gas 8 s later
        EXPECT_DOUBLE_EQ(v[12], Sample(0, delayed)) << i;
        EXPECT_DOUBLE_EQ(v[13], Sample(1, delayed)) << i;
        EXPECT_DOUBLE_EQ(v[16], Sample(3, i)) << i;
        EXPECT_DOUBLE_EQ(v[15], Sample(0, i)) << i; // power from channel 0, not from the mark
        EXPECT_DOUBLE_EQ(v[17], Sample(0, i)) << i;
    }
    EXPECT_EQ(labels[45], "power 150 ");
    EXPECT_EQ(labels[47], "Lactate = 2.5 ");
    EXPECT_EQ(results[47][18], 2.5);
    EXPECT_EQ(results[46][18], -1.0);
}

TEST(BlockSegments, PowerFromMarksWithoutAPowerChannel)
{
    auto block = MakeBlock();
    block->AddMark("power 150", 45, 0);
    COfflineCalcData record;
    record.m_parameters = {20.9, 0.04, 0.1, 70, 0, 0, 0};
    // Power at channel 200, which the block does not hold: an empty queue.
    record.m_channels = {0, 1, 2, 3, 200, 200, 200, 200, 200, 200, 200, 200};
    std::vector<std::vector<double>> results;
    std::vector<wxString> labels;
    block->AnalyzeSegments(record, results, labels, 0, nullptr);
    ASSERT_EQ(results.size(), 200u);
    EXPECT_EQ(results[44][15], 0.0);
    EXPECT_EQ(results[45][15], 150.0);
    EXPECT_EQ(results[120][15], 150.0);
    EXPECT_EQ(results[120][17], 0.0); // respiratory rate channel absent
}

TEST(BlockSegments, MissingGasOrVolumeChannelCalculatesNothing)
{
    auto block = MakeBlock();
    for (const std::vector<int32_t>& channels : {std::vector<int32_t>{0, 1, 9}, std::vector<int32_t>{300, 1, 2},
                                                 std::vector<int32_t>{0, -1, 2}})
    {
        COfflineCalcData record;
        record.m_parameters = {20.9, 0.04, 0, 70, 0, 0, 0};
        record.m_channels = channels;
        std::vector<std::vector<double>> results;
        std::vector<wxString> labels;
        EXPECT_EQ(block->AnalyzeSegments(record, results, labels, 0, nullptr), 0);
        EXPECT_TRUE(results.empty());
    }
}

TEST(BlockSegments, SpikesOfAChannel)
{
    auto block = MakeBlock();
    // Channel 3 rises steadily: no spike above the thresholds 100 and 90; channel 9 is
    // not in the block.
    for (int32_t channel : {3, 9, 400})
    {
        std::vector<int32_t> positions;
        std::vector<SpikeRecord> records;
        std::vector<CSampleStore> waves;
        EXPECT_EQ(block->AnalyzeSpikes(channel, positions, records, waves, 0, -1, {0, 0, 0, 100, 90, 0.1}, nullptr, 0.0),
                  0);
        EXPECT_TRUE(positions.empty());
        EXPECT_EQ(records.size(), channel == 3 ? 2u : 0u) << channel;
    }
}

}  // namespace BlockSegmentsTestFile
