// The data module's further runs over the blocks: sweep progress of the
// electroretinogram walk, the metabolic block under the display's centre, automatic
// peak marking between a start and an end mark, the offline record access and the
// blood-pressure result line.
#include "datamodule/DataModule.h"

#include "SourcePlusOneSettings.h"

#include "RecordingOracle.h"
#include "analysis/ChamberGasResult.h"
#include "analysis/DoseResponseData.h"
#include "analysis/ERGSweepSummary.h"
#include "analysis/ERPGroupData.h"
#include "analysis/PeakAnalysisSettings.h"
#include "support/RecordingStatus.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace DataModuleAnalysisRunsTestFile
{

namespace
{
// Peaks of height 10 (half-width 10 samples) at 100 and 600.
float Peaks(int i)
{
    for (int peak : {100, 600})
        if (std::abs(i - peak) <= 10)
            return static_cast<float>(10 - std::abs(i - peak));
    return 0.0f;
}

// `count` blocks of 1 s at 1000 Hz starting one minute apart; analog channel 0 holds
// the peaks plus the block's index, computed channel 128 is channel 0 plus 1 (its
// samples exist only after a recalculation).
struct RunsFixture
{
    CTempDir dir;
    CDataModule module;
    CRecordingStatus progress;
    wxDateTime first = wxDateTime(1, wxDateTime::Mar, 2024, 9, 0, 0);

    explicit RunsFixture(int count)
    {
        module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
        CAcquisitionSettings s = SourcePlusOneSettings(1000.0, 1000);
        for (int b = 0; b < count; ++b)
        {
            COnlineBlock& block = module.GetBlockList().emplace_back();
            s.SetStartTime(first + wxTimeSpan::Minutes(b));
            block.GetAcquisitionSettings() = s;
            block.SetBlockNumber(b);
            block.CreateChannels();
            CSampleStore& samples = block.FindDataChannel(0)->GetSamplesForWriting();
            for (int i = 0; i < 1000; ++i)
                samples.push_back(Peaks(i) + static_cast<float>(b));
        }
        module.GetAcquisitionSettings() = s;
        module.UpdateBlockList();
    }

    COnlineBlock& Block(int b)
    {
        auto it = module.GetBlockList().begin();
        std::advance(it, b);
        return *it;
    }

    std::vector<std::pair<int32_t, std::string>> MarksOf(int b)
    {
        std::vector<std::pair<int32_t, std::string>> marks;
        for (const CMark& mark : Block(b).GetMarks())
            marks.emplace_back(mark.GetDatapointIndex(), mark.GetMarkValue().utf8_string());
        return marks;
    }
};
} // namespace

TEST(DataModuleAnalysisRuns, SweepWalkCountsSweepsAndEndsWithTheirNumber)
{
    RunsFixture f(5);
    COfflineCalcData settings;
    settings.m_channels = {128};
    std::vector<CSampleStore> signals;
    std::vector<CERGSweepSummary> summaries;
    EXPECT_EQ(f.module.AnalyzeSweeps(settings, signals, &f.progress, summaries), 0);
    const std::vector<std::string> expected = {"Analyzing Sweep: 1", "Analyzing Sweep: 2", "Analyzing Sweep: 3",
                                               "Analyzing Sweep: 4", "Analyzing Sweep: 5",
                                               "Finished Analyzing 5 Sweeps."};
    EXPECT_EQ(f.progress.m_shown, expected);
    ASSERT_EQ(summaries.size(), 5u);
    ASSERT_EQ(signals.size(), 5u);
    for (int b = 0; b < 5; ++b)
    {
        // Recalculated before its sweep: the computed channel is the source plus 1.
        ASSERT_EQ(signals[b].size(), 1000u) << b;
        EXPECT_EQ(signals[b][100], 10.0f + b + 1.0f) << b;
        EXPECT_EQ(summaries[b].m_block_number, b);
        // The first sweep counts from the recording's start, each later one from the sweep before.
        EXPECT_DOUBLE_EQ(summaries[b].m_seconds, b == 0 ? 0.0 : 60.0) << b;
    }

    // Without blocks nothing is shown.
    RunsFixture none(0);
    EXPECT_EQ(none.module.AnalyzeSweeps(settings, signals, &none.progress, summaries), 0);
    EXPECT_TRUE(none.progress.m_shown.empty());
}

TEST(DataModuleAnalysisRuns, MetabolicRunTakesTheBlockUnderTheDisplayCentre)
{
    struct Case
    {
        double start;
        double shown; // the span filled (the display stays inside the recording)
        double width; // the display width then set
        int block;    // -1: none
    };
    const Case cases[] = {
        {0.2, 0.4, 0.4, 0},  // centre 0.4 s
        {1.2, 0.6, 0.6, 1},  // centre 1.5 s: the second block
        {1.9, 0.4, 0.4, 2},  // centre 2.1 s
        {2.9, 0.1, 0.4, -1}, // centre 3.1 s: beyond the last of three blocks
    };
    for (const Case& c : cases)
    {
        RunsFixture f(3);
        // Display channels, so that the display can be placed.
        CAcquisitionSettings shown;
        recording_oracle::SelectThreeChannels(shown, 1000.0);
        f.module.GetAcquisitionSettings() = shown;
        f.module.OnAcquisitionSettingsChanged(false);
        double start = c.start;
        double span = c.shown;
        ASSERT_EQ(f.module.FillDisplayChannels(start, span), 0);
        ASSERT_NEAR(f.module.GetDisplayStart(), c.start, 1e-9);
        f.module.SetDisplayWidth(c.width);
        const wxDateTime untouched(2, wxDateTime::Jan, 2000, 0, 0, 0);
        wxDateTime blockStart = untouched;
        COfflineCalcData settings;
        std::vector<std::vector<double>> results;
        std::vector<wxString> labels;
        EXPECT_EQ(f.module.AnalyzeMetabolicBlock(settings, results, labels, blockStart, 0, nullptr), 0);
        const wxDateTime expected = c.block < 0 ? untouched : f.first + wxTimeSpan::Minutes(c.block);
        EXPECT_EQ(blockStart, expected) << c.start;
    }
}

TEST(DataModuleAnalysisRuns, PeakMarkingRunsFromTheStartMarkToTheEndMark)
{
    // Start at the first block's beginning (-1), end mark at 400 in the second of
    // four blocks: the peaks at 100 and 600 of block 1 and at 100 of block 2 are
    // marked; blocks 3 and 4 are neither recalculated nor marked.
    {
        RunsFixture f(4);
        ASSERT_EQ(static_cast<CBlock&>(f.Block(1)).AddMark("stop", 400, -1), 0);
        CPeakAnalysisSettings settings;
        settings.m_start_mark = -1;
        settings.m_end_mark = f.Block(1).GetMarks().back().GetMarkId();
        settings.m_channel = 128;
        settings.m_start_threshold = 6.0;
        settings.m_end_threshold = 6.0;
        settings.m_parameters[CPeakAnalysisSettings::PARAM_START_MODE] = CPeakAnalysisSettings::MODE_RISING;
        settings.m_parameters[CPeakAnalysisSettings::PARAM_END_MODE] = CPeakAnalysisSettings::MODE_FALLING;
        settings.m_flags |= CPeakAnalysisSettings::MARK_MAXIMUM;
        wxString output;
        EXPECT_EQ(f.module.AutoMarkPeaks(settings, output), 0);
        EXPECT_TRUE(settings.m_flags & CPeakAnalysisSettings::START_MET);
        EXPECT_TRUE(settings.m_flags & CPeakAnalysisSettings::END_MET);
        using Marks = std::vector<std::pair<int32_t, std::string>>;
        EXPECT_EQ(f.MarksOf(0), (Marks{{100, "Peak_Max#1"}, {600, "Peak_Max#2"}}));
        EXPECT_EQ(f.MarksOf(1), (Marks{{400, "stop"}, {100, "Peak_Max#3"}}));
        EXPECT_TRUE(f.MarksOf(2).empty());
        EXPECT_TRUE(f.MarksOf(3).empty());
        EXPECT_NE(f.Block(0).GetRegisteredStore(128), nullptr);
        EXPECT_NE(f.Block(1).GetRegisteredStore(128), nullptr);
        EXPECT_EQ(f.Block(2).GetRegisteredStore(128), nullptr);
        EXPECT_EQ(f.Block(3).GetRegisteredStore(128), nullptr);
        // The all-blocks list holds the new marks at their times on the recording.
        std::vector<double> times;
        for (const MarkTimeEntry& entry : f.module.GetAllMarks())
            times.push_back(entry.m_time);
        ASSERT_EQ(times.size(), 4u);
        EXPECT_NEAR(times[0], 0.1, 1e-9);
        EXPECT_NEAR(times[1], 0.6, 1e-9);
        EXPECT_TRUE(f.module.GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT);
    }

    // A start mark at 300 of block 2 and no end mark: from there to the end.
    {
        RunsFixture f(4);
        ASSERT_EQ(static_cast<CBlock&>(f.Block(1)).AddMark("go", 300, -1), 0);
        CPeakAnalysisSettings settings;
        settings.m_start_mark = f.Block(1).GetMarks().back().GetMarkId();
        settings.m_end_mark = -1;
        settings.m_channel = 0;
        settings.m_start_threshold = 6.0 + 3.0; // above block 3's level of 3
        settings.m_end_threshold = 6.0 + 3.0;
        settings.m_parameters[CPeakAnalysisSettings::PARAM_START_MODE] = CPeakAnalysisSettings::MODE_RISING;
        settings.m_parameters[CPeakAnalysisSettings::PARAM_END_MODE] = CPeakAnalysisSettings::MODE_FALLING;
        settings.m_flags |= CPeakAnalysisSettings::MARK_MAXIMUM;
        wxString output;
        EXPECT_EQ(f.module.AutoMarkPeaks(settings, output), 0);
        using Marks = std::vector<std::pair<int32_t, std::string>>;
        EXPECT_TRUE(f.MarksOf(0).empty());
        EXPECT_EQ(f.MarksOf(1), (Marks{{300, "go"}, {600, "Peak_Max#1"}}));
        EXPECT_EQ(f.MarksOf(2), (Marks{{100, "Peak_Max#2"}, {600, "Peak_Max#3"}}));
        EXPECT_EQ(f.MarksOf(3), (Marks{{100, "Peak_Max#4"}, {600, "Peak_Max#5"}}));
    }
}

TEST(DataModuleAnalysisRuns, OfflineRecordOfAnUnknownKindIsTheFirst)
{
    CDataModule module;
    COfflineCalcData first;
    first.m_analysis_type = 0;
    first.m_channels = {3, 4};
    first.m_parameters = {1.5, 2.5};
    ASSERT_TRUE(module.SetOfflineCalcData(first));
    for (int kind : {15, -1, 1000})
        EXPECT_EQ(module.GetOfflineCalcData(kind), first) << kind;
    EXPECT_EQ(module.GetOfflineCalcData(14).m_analysis_type, 14);
}

TEST(DataModuleAnalysisRuns, BloodPressureLineHasItsHeaderOnce)
{
    CDataModule module;
    module.GetDisplaySettings().m_data_separator = 2; // ", "
    CKymOnlineCalcData& store = *module.GetOnlineCalcList().at(1 + 3); // blood pressure row 3
    store.m_results.assign(138, 0.0);
    store.m_results[2] = 72.0;
    store.m_results[0] = 5.0;
    store.m_results[8] = 120.5;
    store.m_results[113] = 36.6;
    store.m_selectedResults = {2, 0, 8, 113};
    store.m_switched_on = 1;

    wxString text;
    EXPECT_EQ(module.GetBPResultsLine(text, 3),
              "HR, #, P1:Pmax, Mark: Temp1, \n72.000000, 5.000000, 120.500000, 36.600000, \n");
    EXPECT_EQ(text, "HR, #, P1:Pmax, Mark: Temp1, \n72.000000, 5.000000, 120.500000, 36.600000, \n");
    EXPECT_EQ(store.m_switched_on, 2);
    EXPECT_EQ(module.GetBPResultsLine(text, 3), "72.000000, 5.000000, 120.500000, 36.600000, \n");

    // Rows outside 0 to 7 give nothing; no selection gives a bare line break.
    EXPECT_EQ(module.GetBPResultsLine(text, 8), "");
    EXPECT_EQ(module.GetBPResultsLine(text, -1), "");
    store.m_selectedResults.clear();
    EXPECT_EQ(module.GetBPResultsLine(text, 3), "\n");
}

TEST(DataModuleAnalysisRuns, ClosedChamberRunMeasuresEveryBlockAfterItsRecalculation)
{
    // Two blocks of 5 minutes at 10 Hz: O2 on analog 0 and CO2 on analog 1 change
    // linearly (block 0: -0.5 and +0.4 per minute, block 1: -1.0 and +0.5).
    CTempDir dir;
    CDataModule module;
    module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
    CAcquisitionSettings s = SourcePlusOneSettings(10.0, 3000);
    s.m_ain_settings.assign(2, CChannelUnitsSettings());
    s.m_analog_used = 3;
    const double slopes[2][2] = {{-0.5, 0.4}, {-1.0, 0.5}};
    for (int b = 0; b < 2; ++b)
    {
        COnlineBlock& block = module.GetBlockList().emplace_back();
        block.GetAcquisitionSettings() = s;
        block.SetBlockNumber(b);
        block.CreateChannels();
        for (int c = 0; c < 2; ++c)
        {
            CSampleStore& samples = block.FindDataChannel(c)->GetSamplesForWriting();
            for (int i = 0; i < 3000; ++i)
                samples.push_back(static_cast<float>((c == 0 ? 21.0 : 0.1) + slopes[b][c] * i / 600.0));
        }
        static_cast<CBlock&>(block).AddMark("chamber", 0, -1);
    }
    module.GetAcquisitionSettings() = s;
    CKymOnlineCalcData& store = *module.GetOnlineCalcList().at(12); // the closed chamber's
    store.m_channels = {0, 1};

    std::vector<CChamberGasResult> results;
    for (COnlineBlock& block : module.GetBlockList())
        ASSERT_EQ(block.GetRegisteredStore(128), nullptr);
    EXPECT_EQ(module.AnalyzeClosedChamberBlocks(results), 0);
    ASSERT_EQ(results.size(), 2u);
    for (int b = 0; b < 2; ++b)
    {
        EXPECT_NEAR(results[b].m_o2_fall, -slopes[b][0], 1e-3) << b;
        EXPECT_NEAR(results[b].m_co2_rise, slopes[b][1], 1e-3) << b;
        EXPECT_NEAR(results[b].m_ratio, slopes[b][1] / -slopes[b][0], 1e-3) << b;
    }
    for (COnlineBlock& block : module.GetBlockList())
        EXPECT_NE(block.GetRegisteredStore(128), nullptr);
}

TEST(DataModuleAnalysisRuns, EpochRunRecalculatesEveryBlock)
{
    RunsFixture f(3);
    COfflineCalcData settings;
    std::vector<CERPGroupData> groups;
    for (int b = 0; b < 3; ++b)
        ASSERT_EQ(f.Block(b).GetRegisteredStore(128), nullptr) << b;
    EXPECT_EQ(f.module.AnalyzeBlocksERP(settings, groups), 0);
    for (int b = 0; b < 3; ++b)
        EXPECT_NE(f.Block(b).GetRegisteredStore(128), nullptr) << b;
}

TEST(DataModuleAnalysisRuns, DoseResponseRunTakesEveryBlockInOrder)
{
    RunsFixture f(3);
    for (int b = 0; b < 3; ++b)
        static_cast<CBlock&>(f.Block(b)).AddMark("dose", 200 + 100 * b, -1);
    COfflineCalcData settings;
    settings.m_channels = {0};
    settings.m_parameters.assign(13, 0.0);
    settings.m_parameters[4] = 0.1; // 100 samples of curve
    settings.m_text_parameters = {"drug", "mM", "dose"};
    std::vector<CDoseResponseData> results;
    CDoseResponseData record;
    EXPECT_EQ(f.module.GatherDoseResponseData(results, record, settings), 0);
    ASSERT_EQ(results.size(), 3u);
    for (int b = 0; b < 3; ++b)
    {
        EXPECT_EQ(results[b].m_start_sample, 200 + 100 * b) << b;
        EXPECT_EQ(results[b].m_start_time, f.first + wxTimeSpan::Minutes(b) + wxTimeSpan::Milliseconds(200 + 100 * b))
            << b;
        EXPECT_EQ(results[b].m_trace.size(), 100u) << b;
    }
}

TEST(DataModuleAnalysisRuns, BlockWalkOverThreeBlocksNumbersThemFromOne)
{
    RunsFixture f(3);
    COfflineCalcData lymph;
    lymph.m_channels = {128};
    std::vector<std::vector<double>> rows;
    std::vector<wxString> labels;
    EXPECT_EQ(f.module.AnalyzeBlocksLymph(lymph, rows, labels, &f.progress), 0);
    const std::vector<std::string> expected = {"Analyzing Block: 1", "Analyzing Block: 2", "Analyzing Block: 3"};
    EXPECT_EQ(f.progress.m_shown, expected);
    for (int b = 0; b < 3; ++b)
        EXPECT_NE(f.Block(b).GetRegisteredStore(128), nullptr) << b;
}

}  // namespace DataModuleAnalysisRunsTestFile
