// The data module's walks of the offline analyses over every block: the progress
// texts, the recalculation of computed channels before each block, and results of
// all blocks appended in block order.
#include "datamodule/DataModule.h"

#include "SourcePlusOneSettings.h"

#include "analysis/ECGBeatRecord.h"
#include "analysis/SpikeClassWindow.h"
#include "support/RecordingStatus.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DataModuleBlockAnalysesTestFile
{

namespace
{
// Triangular spikes of height 10 at 100, 250, 400, 550 and 700 (half-width 10).
float Spike(int i)
{
    for (int peak : {100, 250, 400, 550, 700})
        if (std::abs(i - peak) <= 10)
            return static_cast<float>(10 - std::abs(i - peak));
    return 0.0f;
}

// Two blocks of 1 s at 1000 Hz; analog channel 0 holds the spikes, computed channel
// 128 is channel 0 plus 1 (its samples exist only after a recalculation).
struct AnalysisFixture
{
    CTempDir dir;
    CDataModule module;
    CRecordingStatus progress;

    AnalysisFixture()
    {
        module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
        CAcquisitionSettings s = SourcePlusOneSettings(1000.0, 1000);
        for (int b = 0; b < 2; ++b)
        {
            COnlineBlock& block = module.GetBlockList().emplace_back();
            block.GetAcquisitionSettings() = s;
            block.SetBlockNumber(b);
            block.CreateChannels();
            CSampleStore& samples = block.FindDataChannel(0)->GetSamplesForWriting();
            for (int i = 0; i < 1000; ++i)
                samples.push_back(Spike(i));
        }
        module.GetAcquisitionSettings() = s;
    }
};

const std::vector<std::string> TWO_BLOCKS = {"Analyzing Block: 1", "Analyzing Block: 2"};
} // namespace

TEST(DataModuleBlockAnalyses, ActionPotentialsOfEveryBlockFromRecalculatedChannels)
{
    AnalysisFixture f;
    COfflineCalcData record;
    record.m_channels = {128};
    record.m_parameters.assign(20, 0.0);
    record.m_parameters[1] = 2.0;  // thresholds at half the slope extremes
    record.m_parameters[8] = 20.0; // lead, ms
    record.m_parameters[9] = 60.0; // window, ms
    record.m_parameters[10] = 1.0; // by slope
    std::vector<CSampleStore> traces;
    std::vector<std::vector<double>> rows;
    std::vector<wxString> markTexts, labels;
    EXPECT_EQ(f.module.AnalyzeBlocks(record, traces, rows, markTexts, labels, &f.progress), 0);
    EXPECT_EQ(f.progress.m_shown, TWO_BLOCKS);
    ASSERT_EQ(rows.size(), 10u);
    ASSERT_EQ(traces.size(), 10u);
    for (size_t k = 0; k < rows.size(); ++k)
        EXPECT_EQ(rows[k][45], k < 5 ? 0.0 : 1.0) << k;
    // The rows' times lie on the recording's axis: the second block's spikes, the same
    // as the first's, 1 s (the first block's length) later.
    for (size_t k = 5; k < rows.size(); ++k)
        EXPECT_NEAR(rows[k][2] - rows[k - 5][2], 1.0, 1e-9) << k;
    EXPECT_EQ(labels[0], "1:1");
    EXPECT_EQ(labels[9], "2:5");
    // The computed channel's samples: the spike at 100 plus 1, from 20 samples before it.
    ASSERT_EQ(traces[0].size(), 60u);
    for (int j = 0; j < 60; ++j)
        EXPECT_EQ(traces[0][j], Spike(80 + j) + 1.0f) << j;

    // Without a progress display the walk is the same.
    rows.clear();
    EXPECT_EQ(f.module.AnalyzeBlocks(record, traces, rows, markTexts, labels, nullptr), 0);
    EXPECT_EQ(rows.size(), 10u);
}

TEST(DataModuleBlockAnalyses, BloodPressureStatusCarriesTheBlockPrefix)
{
    AnalysisFixture f;
    COfflineCalcData record;
    record.m_channels = {0};
    record.m_parameters.assign(42, 0.0);
    record.m_parameters[30] = 10.0; // a selection longer than the 1 s blocks: cut at each block's end
    record.m_parameters[38] = 240.0;
    record.m_parameters[39] = 40.0;
    record.m_parameters[41] = 800.0;
    std::vector<CSampleStore> traces;
    std::vector<std::vector<double>> rows;
    std::vector<wxString> markTexts;
    EXPECT_EQ(f.module.AnalyzeBlocksCardiac(record, traces, rows, markTexts, &f.progress), 0);
    const std::vector<std::string> expected = {
        "Analyzing Block: 1", "Analyzing Block: 1: Sel#: 1  #cycles= 0", "Analyzing Block: 1: Done",
        "Analyzing Block: 2", "Analyzing Block: 2: Sel#: 1  #cycles= 0", "Analyzing Block: 2: Done"};
    EXPECT_EQ(f.progress.m_shown, expected);
    EXPECT_TRUE(rows.empty());
}

TEST(DataModuleBlockAnalyses, PassesWalkEveryBlock)
{
    AnalysisFixture f;
    COfflineCalcData lymph;
    lymph.m_channels = {0};
    lymph.m_parameters = {0.0, 2.0, 0.0, 0.0};
    std::vector<std::vector<double>> rows;
    std::vector<wxString> labels;
    EXPECT_EQ(f.module.AnalyzeBlocksLymph(lymph, rows, labels, &f.progress), 0);
    EXPECT_EQ(f.progress.m_shown, TWO_BLOCKS);
    EXPECT_EQ(rows.size(), 8u); // five peaks, four cycles per block
    EXPECT_EQ(labels.size(), 8u);
    // On the recording's axis: the second block's cycles 1 s after the first's.
    for (size_t k = 4; k < rows.size(); ++k)
        EXPECT_NEAR(rows[k][1] - rows[k - 4][1], 1.0, 1e-6) << k;

    // Missing channels: every block is visited and nothing is appended.
    struct Walk
    {
        const char* name;
        std::function<int(IAutoMarkProgress*)> run;
    };
    std::vector<std::vector<double>> results;
    std::vector<ECGBeatRecord> beats;
    std::vector<CSampleStore> windows;
    std::vector<int32_t> positions;
    std::vector<SpikeRecord> spikes;
    COfflineCalcData segments;
    segments.m_channels = {0, 7, 8};
    const Walk walks[] = {
        {"segments", [&](IAutoMarkProgress* p) { return f.module.AnalyzeBlocksSegments(segments, results, labels, 0, p); }},
        {"heart rate", [&](IAutoMarkProgress* p) { return f.module.AnalyzeBlocksHeartRate(9, beats, windows, {}, p); }},
        {"spikes",
         [&](IAutoMarkProgress* p) { return f.module.AnalyzeBlocksSpikes(300, positions, spikes, windows, {}, p); }},
    };
    for (const Walk& w : walks)
    {
        SCOPED_TRACE(w.name);
        CRecordingStatus progress;
        EXPECT_EQ(w.run(&progress), 0);
        EXPECT_EQ(progress.m_shown, TWO_BLOCKS);
    }
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(beats.empty());
    EXPECT_TRUE(windows.empty());
    EXPECT_TRUE(positions.empty());
}

}  // namespace DataModuleBlockAnalysesTestFile
