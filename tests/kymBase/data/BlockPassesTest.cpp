// The block analysis passes: dose-response records, event-related potential epochs,
// electroretinogram sweep summaries and closed-chamber gas slopes. Every expected
// value is worked out by hand from the fixture's samples in the comments beside it.
#include "data/Block.h"

#include "analysis/ChamberGasResult.h"
#include "analysis/DoseResponseData.h"
#include "analysis/ERGSweepSummary.h"
#include "analysis/ERPAnalysis.h"
#include "analysis/ERPGroupData.h"
#include "analysis/OfflineCalcData.h"
#include "support/AnalogChannelsBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace BlockPassesTestFile
{

namespace
{
const wxDateTime BLOCK_START(1, wxDateTime::Jan, 2024, 10, 0, 0);

COfflineCalcData Settings(std::vector<int32_t> channels, std::vector<double> parameters,
                          std::vector<wxString> strings)
{
    COfflineCalcData s;
    s.m_channels = std::move(channels);
    s.m_parameters = std::move(parameters);
    s.m_text_parameters = std::move(strings);
    return s;
}

void AddMarkOfKind(CBlock& block, const wxString& text, int32_t index, int32_t kind)
{
    block.GetMarks().push_back(CMark(text, block.GetBlockNumber(), index, -1, true, kind));
}

// ---------------------------------------------------------------- dose-response

// 1000 Hz; the stretch used below starts at sample 5.
const std::vector<float> DOSE_SAMPLES = {0, 0, 0, 0, 0, 2, 4, 6, 4, 2, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3};

// Parameters: 0 by mark text / by channel, 1 find mode, 2 offset 0.002 s, 3 unused,
// 4 curve 0.006 s, 5 unused, 6 baseline mode, 7-8 baseline window, 9 response mode,
// 10-11 response window, 12 two doses, 13-14 the doses 10 and 20.
std::vector<double> DoseParameters(double byChannel, double baselineMode, double b0, double b1,
                                   double responseMode, double r0, double r1)
{
    return {byChannel, 0.0, 0.002, 0.0, 0.006, 0.0, baselineMode, b0, b1, responseMode, r0, r1, 2.0, 10.0, 20.0};
}
} // namespace

TEST(BlockPassesTest, DoseResponseRecordOfOneMark)
{
    CBlock block(0);
    FillAnalogChannelsBlock(block, 1000.0, {DOSE_SAMPLES});
    block.AddMark("Dose B", 3, -1);
    block.AddMark("Other", 12, -1); // holds no "Dose": never found
    // Mark at 3 is found after sample 2; stretch start d = 2 + 3 = 5.
    const COfflineCalcData settings =
        Settings({0}, DoseParameters(0, 4, 0.0, 0.002, 0, 0.001, 0.004), {"Drug", "mM", "Dose", "Dose A", "Dose B"});
    std::vector<CDoseResponseData> results;
    CDoseResponseData record;
    wxString progress;
    EXPECT_EQ(block.GatherDoseResponse(results, record, settings, [&](const wxString& t) { progress = t; }), 0);
    ASSERT_EQ(results.size(), 1u);
    const CDoseResponseData& r = results[0];
    EXPECT_EQ(r.m_compound_name, "Drug");
    EXPECT_EQ(r.m_compound_units, "mM");
    EXPECT_EQ(progress, "Analyzing selection corresponding to:Dose");
    EXPECT_DOUBLE_EQ(r.m_concentration, 20.0); // "Dose B" is dose name 1
    EXPECT_EQ(r.m_start_sample, 5);
    EXPECT_DOUBLE_EQ(r.m_sampling_rate, 1000.0);
    EXPECT_DOUBLE_EQ(r.m_baseline, 3.0); // mean of samples 5, 6: (2 + 4) / 2
    EXPECT_DOUBLE_EQ(r.m_response, 3.0); // max of 6..8 (4, 6, 4) less 3
    // Curve: samples 5..10 (2 4 6 4 2 1) less 3.
    EXPECT_EQ(r.m_trace, (std::vector<double>{-1, 1, 3, 1, -1, -2}));
    EXPECT_DOUBLE_EQ(r.m_maximum, 3.0);
    EXPECT_DOUBLE_EQ(r.m_minimum, -2.0);
    EXPECT_EQ(r.m_mark_texts, (std::vector<wxString>{"Dose B"}));
    EXPECT_EQ(r.m_mark_positions, (std::vector<int32_t>{-2})); // c - d = 3 - 5
    EXPECT_EQ(r.m_start_time, BLOCK_START + wxTimeSpan::Milliseconds(5));
}

TEST(BlockPassesTest, DoseResponseWindowsAndModes)
{
    struct Case
    {
        const char* what;
        std::vector<double> parameters;
        double baseline, response;
    };
    // Stretch start d = 5 in every case (mark "Dose" at 3, offset 2 samples).
    const std::vector<Case> cases = {
        {"baseline mode 4 over an empty window", DoseParameters(0, 4, 0.001, 0.001, 0, 0.001, 0.004), 0.0, 6.0},
        {"baseline maximum", DoseParameters(0, 1, 0.0, 0.003, 1, 0.001, 0.004), 6.0, -2.0},   // min 4 - 6
        {"baseline minimum", DoseParameters(0, 2, 0.0, 0.003, 2, 0.001, 0.004), 2.0, 2.0},    // 6 - 4
        {"baseline max - min", DoseParameters(0, 3, 0.0, 0.003, 0, 0.0, 0.001), 4.0, -2.0},   // 6-2; 2-4
        {"unknown baseline mode", DoseParameters(0, 7, 0.0, 0.003, 0, 0.0, 0.001), 0.0, 2.0},
        // Mean over 6..8: 14 / 3, less the baseline 2 (minimum of 5..7).
        {"response mean", DoseParameters(0, 2, 0.0, 0.003, 3, 0.001, 0.004), 2.0, 14.0 / 3.0 - 2.0},
        // Window 18..21 cut at the channel's end (20): (3 + 3) over the full length 4.
        {"response mean cut at the end", DoseParameters(0, 0, 0.0, 0.0, 3, 0.013, 0.017), 0.0, 1.5},
        {"response max - min in percent", DoseParameters(0, 2, 0.0, 0.003, 4, 0.001, 0.004), 2.0, 100.0},
        // Both windows begin past the channel's end: nothing is read, extremes from 0.
        {"windows past the end", DoseParameters(0, 1, 0.02, 0.03, 0, 0.02, 0.03), 0.0, 0.0},
        {"unknown response mode", DoseParameters(0, 2, 0.0, 0.003, 5, 0.001, 0.004), 2.0, 0.0},
    };
    for (const Case& c : cases)
    {
        CBlock block(0);
        FillAnalogChannelsBlock(block, 1000.0, {DOSE_SAMPLES});
        block.AddMark("Dose", 3, -1);
        std::vector<CDoseResponseData> results;
        CDoseResponseData record;
        block.GatherDoseResponse(results, record, Settings({0}, c.parameters, {"Drug", "mM", "Dose"}));
        ASSERT_EQ(results.size(), 1u) << c.what;
        EXPECT_DOUBLE_EQ(results[0].m_baseline, c.baseline) << c.what;
        EXPECT_DOUBLE_EQ(results[0].m_response, c.response) << c.what;
    }
}

TEST(BlockPassesTest, DoseResponseMarksDosesAndChannels)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<wxString, int32_t>> marks; // text, mark channel
        double byChannel, findMode;
        std::vector<wxString> strings;
        std::vector<double> doses;  // of the records, in order
        std::vector<int32_t> starts;
    };
    const std::vector<wxString> byText = {"Drug", "mM", "Dose", "Dose A", "Dose B"};
    const std::vector<Case> cases = {
        {"find mode not 0 appends nothing", {{"Dose A", -1}}, 0, 1, byText, {}, {}},
        // The second mark names no dose: it keeps the first one's.
        {"an unnamed dose stays", {{"Dose A", -1}, {"Dose C", -1}}, 0, 0, byText, {10, 10}, {5, 7}},
        {"a mark of another channel", {{"Dose A", 3}}, 0, 0, byText, {}, {}},
        {"a mark of this channel", {{"Dose A", 0}}, 0, 0, byText, {10}, {5}},
        // By channel: channel 0's name is string 3 + 2 + 0 = 5, read while 5 < count - 3.
        {"dose by channel name", {{"Dose", -1}}, 1, 0, {"Drug", "mM", "Dose", "A", "B", "B", "x", "y", "z"}, {20}, {5}},
        {"channel name beyond the strings", {{"Dose", -1}}, 1, 0, {"Drug", "mM", "Dose", "A", "B", "B", "x", "y"}, {0}, {5}},
    };
    for (const Case& c : cases)
    {
        CBlock block(0);
        FillAnalogChannelsBlock(block, 1000.0, {DOSE_SAMPLES});
        int32_t at = 3;
        for (const auto& [text, channel] : c.marks)
        {
            block.GetMarks().push_back(CMark(text, 0, at, channel, true, 0));
            at += 2;
        }
        std::vector<double> p = DoseParameters(c.byChannel, 0, 0.0, 0.001, 0, 0.0, 0.001);
        p[1] = c.findMode;
        std::vector<CDoseResponseData> results;
        CDoseResponseData record;
        EXPECT_EQ(block.GatherDoseResponse(results, record, Settings({0}, p, c.strings)), 0) << c.what;
        ASSERT_EQ(results.size(), c.doses.size()) << c.what;
        for (size_t k = 0; k < results.size(); ++k)
        {
            EXPECT_DOUBLE_EQ(results[k].m_concentration, c.doses[k]) << c.what;
            EXPECT_EQ(results[k].m_start_sample, c.starts[k]) << c.what;
        }
        if (c.findMode != 0.0)
            EXPECT_EQ(record.m_compound_name, CDoseResponseData().m_compound_name) << c.what;
    }
}

TEST(BlockPassesTest, DoseResponseStretchStart)
{
    struct Case
    {
        double offset;
        int32_t mark, start;
    };
    // d = rate x offset + mark, truncated once: -2.5 + 10 = 7.5 -> 7 (not 10 - 2);
    // never below 0. The first mark is looked for after trunc(rate x offset).
    const std::vector<Case> cases = {{-0.0025, 10, 7}, {0.0025, 10, 12}, {-0.02, 10, 0}};
    for (const Case& c : cases)
    {
        CBlock block(0);
        FillAnalogChannelsBlock(block, 1000.0, {DOSE_SAMPLES});
        block.AddMark("Dose", c.mark, -1);
        std::vector<double> p = DoseParameters(0, 0, 0.0, 0.001, 0, 0.0, 0.001);
        p[2] = c.offset;
        std::vector<CDoseResponseData> results;
        CDoseResponseData record;
        block.GatherDoseResponse(results, record, Settings({0}, p, {"D", "u", "Dose"}));
        ASSERT_EQ(results.size(), 1u) << c.offset;
        EXPECT_EQ(results[0].m_start_sample, c.start) << c.offset;
        EXPECT_EQ(results[0].m_mark_positions, (std::vector<int32_t>{c.mark - c.start})) << c.offset;
    }
}

TEST(BlockPassesTest, DoseResponseStretchPastTheEnd)
{
    CBlock block(0);
    FillAnalogChannelsBlock(block, 1000.0, {DOSE_SAMPLES});
    block.AddMark("Dose", 19, -1); // d = 21, beyond the 20 samples
    std::vector<CDoseResponseData> results;
    CDoseResponseData record;
    block.GatherDoseResponse(results, record,
                             Settings({0}, DoseParameters(0, 1, 0.0, 0.002, 0, 0.0, 0.002), {"D", "u", "Dose"}));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].m_start_sample, 21);
    EXPECT_TRUE(results[0].m_trace.empty());
    EXPECT_DOUBLE_EQ(results[0].m_baseline, 0.0);
    EXPECT_DOUBLE_EQ(results[0].m_maximum, 0.0);
    EXPECT_DOUBLE_EQ(results[0].m_minimum, 0.0);
}

// ---------------------------------------------------------------- ERP epochs

namespace
{
// 1000 Hz, 100 samples: sample i = i, except sample 0 = 50.
std::vector<float> ErpSignal()
{
    std::vector<float> s(100);
    for (int i = 0; i < 100; ++i)
        s[static_cast<size_t>(i)] = static_cast<float>(i);
    s[0] = 50.0f;
    return s;
}

// Channel 0, 50 ms before, 20 ms after, one kind: marks "S", exclusion marks "X".
COfflineCalcData ErpSettings(double largest, std::vector<int32_t> channels = {0})
{
    std::vector<double> p(14, 0.0);
    p[4] = 50.0;
    p[5] = 20.0;
    p[10] = largest;
    p[13] = 1.0;
    return Settings(std::move(channels), p, {"S", "X"});
}
} // namespace

TEST(BlockPassesTest, ErpEpochPaddedBeforeTheFirstSample)
{
    CBlock block(0);
    FillAnalogChannelsBlock(block, 1000.0, {ErpSignal()});
    block.AddMark("S", 10, -1);
    std::vector<CERPGroupData> groups;
    ASSERT_EQ(block.GatherERPEpochs(ErpSettings(49.0), groups), 0);
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].m_epochs.size(), 1u);
    const CERPEpoch& e = groups[0].m_epochs[0];
    // start = 10 - 50 = -40, end = 20 + 10 = 30: 70 positions, the first 40 repeat sample 0.
    ASSERT_EQ(e.m_samples.size(), 70u);
    for (size_t p = 0; p < 40; ++p)
        EXPECT_FLOAT_EQ(e.m_samples[p], 50.0f) << p;
    EXPECT_FLOAT_EQ(e.m_samples[40], 50.0f);
    for (size_t p = 41; p < 70; ++p)
        EXPECT_FLOAT_EQ(e.m_samples[p], static_cast<float>(p - 40)) << p;
    // Real samples 0..29: 50, 1, ..., 29.
    EXPECT_FLOAT_EQ(e.m_peak_to_peak, 49.0f);
    EXPECT_EQ(groups[0].m_picked, (std::vector<int32_t>{0})); // equal to the limit: accepted
}

// The trigger is a sample of its own whatever the rate: the epoch starts the
// whole samples of the pre-stimulus period before it (51 for 100 ms at 512/s,
// where 51.2 does not fit), and the averaging counts every time from that
// sample, so a response on the trigger's sample is at 0 ms and one d samples
// later at d / rate.
TEST(BlockPassesTest, ErpTriggerOnItsOwnSampleAtAnyRate)
{
    struct Case
    {
        double rate;
        double pre;     // ms
        size_t trigger; // the trigger's sample in the epoch, by hand
    };
    const Case cases[] = {{512.0, 100.0, 51}, {1000.0, 100.0, 100}, {250.0, 100.0, 25}, {2048.0, 100.0, 204},
                          {500.0, 33.0, 16}, {333.0, 7.3, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        constexpr int MARK = 600;
        constexpr int LATER = 37;
        std::vector<float> signal(1200, 0.0f);
        signal[MARK] = 3.0f;          // on the trigger's sample
        signal[MARK + LATER] = -2.0f; // a later trough
        CBlock block(0);
        FillAnalogChannelsBlock(block, c.rate, {signal});
        block.AddMark("S", MARK, -1);
        std::vector<double> p(26, 0.0);
        p[4] = c.pre;
        p[5] = 200.0;
        p[10] = 1000.0;
        p[13] = 1.0;
        const COfflineCalcData record = Settings({0}, p, {"S", "X"});
        std::vector<CERPGroupData> groups;
        ASSERT_EQ(block.GatherERPEpochs(record, groups), 0);
        ASSERT_EQ(groups.size(), 1u);
        ASSERT_EQ(groups[0].m_epochs.size(), 1u);
        const CSampleStore& epoch = groups[0].m_epochs[0].m_samples;
        ASSERT_GT(epoch.size(), c.trigger + LATER);
        EXPECT_EQ(epoch[c.trigger], 3.0f);
        EXPECT_EQ(epoch[c.trigger + LATER], -2.0f);
        EXPECT_EQ(CERPSettings::TriggerSample(c.pre, c.rate), static_cast<int32_t>(c.trigger));

        CERPSettings settings = ERPSettingsFromRecord(record);
        settings.m_baselineMode = 0.0; // "Zero": the samples as they are
        const std::vector<double> row = MeasureERPStimulus(groups[0], settings, c.rate);
        EXPECT_DOUBLE_EQ(row[CERPGroupData::PARAM_MAXIMUM], 3.0);
        EXPECT_DOUBLE_EQ(row[CERPGroupData::PARAM_MAXIMUM_TIME], 0.0);
        EXPECT_DOUBLE_EQ(row[CERPGroupData::PARAM_MINIMUM], -2.0);
        EXPECT_NEAR(row[CERPGroupData::PARAM_MINIMUM_TIME], LATER * 1000.0 / c.rate, 1e-9);
    }
}

TEST(BlockPassesTest, ErpAcceptanceAndExclusion)
{
    struct Case
    {
        const char* what;
        double largest;
        std::vector<std::pair<const char*, int32_t>> marks;
        std::vector<std::array<int32_t, 3>> artifacts; // start, end, channel
        std::vector<int32_t> picked;
        size_t epochs;
    };
    // Mark "S" at 60: start 10, end 80.
    const std::vector<Case> cases = {
        {"peak-to-peak equal to the limit", 69.0, {{"S", 60}}, {}, {0}, 1}, // 79 - 10 = 69
        {"peak-to-peak just above", 68.9, {{"S", 60}}, {}, {}, 1},
        {"exclusion mark at the end sample", 1000, {{"S", 60}, {"X", 80}}, {}, {}, 1},
        {"exclusion mark past the end", 1000, {{"S", 60}, {"X", 81}}, {}, {0}, 1},
        {"exclusion mark at the start", 1000, {{"S", 60}, {"X", 10}}, {}, {}, 1},
        {"artifact beginning at the start sample", 1000, {{"S", 60}}, {{10, 20, 0}}, {0}, 1},
        {"artifact inside", 1000, {{"S", 60}}, {{11, 80, 0}}, {}, 1},
        {"artifact of every channel", 1000, {{"S", 60}}, {{11, 80, -1}}, {}, 1},
        {"artifact of another channel", 1000, {{"S", 60}}, {{11, 80, 1}}, {0}, 1},
        {"artifact running past the end", 1000, {{"S", 60}}, {{11, 81, 0}}, {0}, 1},
        {"two epochs, the second excluded", 1000, {{"S", 60}, {"S2", 70}, {"X", 90}}, {}, {0}, 2},
    };
    for (const Case& c : cases)
    {
        CBlock block(0);
        FillAnalogChannelsBlock(block, 1000.0, {ErpSignal(), std::vector<float>(100, 0.0f)});
        for (const auto& [text, index] : c.marks)
            block.AddMark(text, index, -1);
        for (const auto& a : c.artifacts)
            block.AddArtifact(a[0], a[1], a[2]);
        std::vector<CERPGroupData> groups;
        ASSERT_EQ(block.GatherERPEpochs(ErpSettings(c.largest), groups), 0) << c.what;
        ASSERT_EQ(groups.size(), 1u) << c.what;
        EXPECT_EQ(groups[0].m_epochs.size(), c.epochs) << c.what;
        EXPECT_EQ(groups[0].m_picked, c.picked) << c.what;
        EXPECT_FLOAT_EQ(groups[0].m_epochs[0].m_peak_to_peak, 69.0f) << c.what; // samples 10..79
    }
}

TEST(BlockPassesTest, ErpTriggerReferenceKindsAndBlocks)
{
    // Channel 0 the signal (i), 1 a reference (i / 2 on even i... here 1 everywhere),
    // 2 a trigger that rises at sample 15.
    std::vector<float> trigger(100, 0.0f);
    for (size_t i = 15; i < 100; ++i)
        trigger[i] = 1.0f;
    CBlock block(0);
    FillAnalogChannelsBlock(block, 1000.0, {ErpSignal(), std::vector<float>(100, 1.0f), trigger});
    block.AddMark("S", 10, -1);                 // trigger moves it to 15: start -35, end 35
    AddMarkOfKind(block, "S", 40, 900);         // an interval mark: no epoch
    AddMarkOfKind(block, "S", 90, 2000);        // counts; start 40, end 110
    block.AddMark("T", 50, -1);                 // another kind's text
    std::vector<CERPGroupData> groups(3);       // longer than the kinds: kept
    COfflineCalcData settings = ErpSettings(1000.0, {0, 1, 2});
    ASSERT_EQ(block.GatherERPEpochs(settings, groups), 0);
    ASSERT_EQ(groups.size(), 3u);
    ASSERT_EQ(groups[0].m_epochs.size(), 2u);
    const CERPEpoch& first = groups[0].m_epochs[0];
    ASSERT_EQ(first.m_samples.size(), 70u);
    EXPECT_FLOAT_EQ(first.m_samples[0], 49.0f);  // sample 0 less the reference
    EXPECT_FLOAT_EQ(first.m_samples[36], 0.0f);  // sample 1 - 1
    EXPECT_FLOAT_EQ(first.m_samples[69], 33.0f); // sample 34 - 1
    EXPECT_FLOAT_EQ(first.m_peak_to_peak, 49.0f); // 49 .. 0
    const CERPEpoch& second = groups[0].m_epochs[1];
    ASSERT_EQ(second.m_samples.size(), 70u);
    EXPECT_FLOAT_EQ(second.m_samples[59], 98.0f); // sample 99 - 1
    EXPECT_FLOAT_EQ(second.m_samples[60], 98.0f); // past the end: the last value again
    EXPECT_FLOAT_EQ(second.m_samples[69], 98.0f);
    EXPECT_FLOAT_EQ(second.m_peak_to_peak, 59.0f); // 39 .. 98
    EXPECT_EQ(groups[0].m_picked, (std::vector<int32_t>{0, 1}));

    // The next block's epochs join the group; their numbers go on from the group's count.
    CBlock next(1);
    FillAnalogChannelsBlock(next, 1000.0, {ErpSignal()});
    next.AddMark("S", 60, -1);
    ASSERT_EQ(next.GatherERPEpochs(ErpSettings(1000.0), groups), 0);
    ASSERT_EQ(groups[0].m_epochs.size(), 3u);
    EXPECT_EQ(groups[0].m_picked, (std::vector<int32_t>{0, 1, 2}));

    // A reference shorter than the signal: the samples end where the reference ends.
    CBlock shortReference(2);
    FillAnalogChannelsBlock(shortReference, 1000.0, {ErpSignal(), std::vector<float>(50, 1.0f)});
    shortReference.AddMark("S", 40, -1); // start -10, end 60
    std::vector<CERPGroupData> shortGroups;
    ASSERT_EQ(shortReference.GatherERPEpochs(ErpSettings(1000.0, {0, 1}), shortGroups), 0);
    ASSERT_EQ(shortGroups[0].m_epochs.size(), 1u);
    const CSampleStore& cut = shortGroups[0].m_epochs[0].m_samples;
    ASSERT_EQ(cut.size(), 70u);
    EXPECT_FLOAT_EQ(cut[0], 49.0f);  // sample 0 - 1
    EXPECT_FLOAT_EQ(cut[59], 48.0f); // sample 49 - 1
    EXPECT_FLOAT_EQ(cut[60], 48.0f); // past the reference's end: the last value again
    EXPECT_FLOAT_EQ(cut[69], 48.0f);

    // The signal channel is required.
    std::vector<CERPGroupData> none;
    EXPECT_EQ(block.GatherERPEpochs(ErpSettings(1000.0, {7}), none), 43);
    EXPECT_EQ(block.GatherERPEpochs(ErpSettings(1000.0, {}), none), 43);
    EXPECT_TRUE(none.empty());
}

// ---------------------------------------------------------------- ERG sweeps

TEST(BlockPassesTest, ErgSweepSummary)
{
    CBlock block(4);
    FillAnalogChannelsBlock(block, 1000.0, {{1.0f, 2.0f, 3.0f}});
    CAcquisitionSettings& s = block.GetAcquisitionSettings();
    ERGStimSetting& stim = s.m_erg_stim;
    stim.m_species = 0;
    stim.m_type = 1;
    stim.m_reserved = 2;
    stim.m_spot_size = 4;
    stim.m_eye = 1;
    // LED 0: p 100, q 10, r 30, k 3 -> log10(1 x 0.1) = -1.0; (3 - 1) x 0.3 + 2.0 = 2.6.
    stim.m_on[0] = 1, stim.m_amplitude[0] = 100, stim.m_width_ms[0] = 10, stim.m_delay_ms[0] = 30, stim.m_background[0] = 3;
    // LED 1: no strength -> -1000; k 0 -> 0.
    stim.m_on[1] = 1, stim.m_amplitude[1] = 0, stim.m_width_ms[1] = 5, stim.m_delay_ms[1] = 0, stim.m_background[1] = 0;
    // LED 2: off while the word after the type is above 1 -> p counts as 0; k -2 stays.
    stim.m_on[2] = 0, stim.m_amplitude[2] = 100, stim.m_width_ms[2] = 10, stim.m_delay_ms[2] = 5, stim.m_background[2] = -2;
    // LED 3: p 1000, q 100 -> log10(10 x 1) = 1.0; k 1 -> 2.0.
    stim.m_on[3] = 2, stim.m_amplitude[3] = 1000, stim.m_width_ms[3] = 100, stim.m_delay_ms[3] = 1, stim.m_background[3] = 1;
    SweepInfo sweep;
    sweep.sweep_identifier = 0x00030002u;
    sweep.sweep_delay = 1.5f;
    s.SetSweepInfo(sweep);
    CDacChannelSettings constant;
    constant.m_mode = CDacChannelSettings::MODE_CONSTANT;
    constant.m_delay = 9.0f;
    CDacChannelSettings pulse;
    pulse.m_mode = CDacChannelSettings::MODE_PULSE;
    pulse.m_delay = 0.25f, pulse.m_pulse_count = 4, pulse.m_pulse_width = 0.5f, pulse.m_off_time = 1.25f;
    s.m_output_settings = {constant, pulse};
    block.AddMark("a", 0, -1);
    block.AddMark("b", 1, -1);

    wxDateTime reference = BLOCK_START - wxTimeSpan::Milliseconds(2500);
    std::vector<CSampleStore> signals;
    std::vector<CERGSweepSummary> summaries;
    ASSERT_EQ(block.SummarizeERGSweep(Settings({0}, {}, {}), reference, signals, summaries), 0);
    EXPECT_EQ(reference, BLOCK_START);
    ASSERT_EQ(signals.size(), 1u);
    EXPECT_EQ(signals[0], (CSampleStore{1.0f, 2.0f, 3.0f}));
    ASSERT_EQ(summaries.size(), 1u);
    const CERGSweepSummary& e = summaries[0];
    EXPECT_DOUBLE_EQ(e.m_seconds, 2.5);
    EXPECT_EQ(e.m_block_number, 4);
    EXPECT_EQ(e.m_sweep_group, 3);
    EXPECT_EQ(e.m_sweep_index, 2);
    EXPECT_TRUE(e.m_set);
    EXPECT_EQ(e.m_mark_texts, "a; b; ");
    const std::array<float, 4> delays = {3.0f, 0.0f, 0.5f, 0.1f};
    const std::array<double, 4> steps = {2.6, 0.0, -2.0, 2.0};
    const std::array<double, 4> logs = {-1.0, -1000.0, -1000.0, 1.0};
    const std::array<float, 4> widths = {1.0f, 0.5f, 1.0f, 10.0f};
    for (size_t k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(e.m_delay[k], delays[k]) << k;
        EXPECT_DOUBLE_EQ(e.m_step[k], steps[k]) << k;
        EXPECT_DOUBLE_EQ(e.m_log_intensity[k], logs[k]) << k;
        EXPECT_FLOAT_EQ(e.m_width[k], widths[k]) << k;
    }
    EXPECT_EQ(e.m_species, 0);
    EXPECT_FLOAT_EQ(e.m_pulse_delay, 0.25f);
    EXPECT_FLOAT_EQ(e.m_pulse_count, 4.0f);
    EXPECT_FLOAT_EQ(e.m_pulse_period, 1.75f);
    EXPECT_FLOAT_EQ(e.m_sweep_delay, 1.5f);
    EXPECT_EQ(e.m_eye, 1);
    EXPECT_FLOAT_EQ(e.m_spot_size, 1500.0f); // (4 + 1) / 2 = 2.5 -> 3, halved for species 0

    // Without the signal channel nothing is appended and the reference stays.
    wxDateTime unchanged = BLOCK_START - wxTimeSpan::Milliseconds(100);
    EXPECT_EQ(block.SummarizeERGSweep(Settings({9}, {}, {}), unchanged, signals, summaries), 0);
    EXPECT_EQ(unchanged, BLOCK_START - wxTimeSpan::Milliseconds(100));
    EXPECT_EQ(summaries.size(), 1u);
    EXPECT_EQ(signals.size(), 1u);
}

TEST(BlockPassesTest, ErgStepBasesAndSpotSizes)
{
    struct Case
    {
        int32_t species, type, spot, steps;
        double step;
        float spotSize;
    };
    const std::vector<Case> cases = {
        {1, 1, 0, 2, 1.7, 500.0f},  // 0.3 + 1.4; (0 + 1) / 2 x 1000
        {1, 0, 2, 2, 1.0, 1500.0f}, // 0.3 + 0.7; 1.5
        {0, 0, 3, 4, 2.2, 1000.0f}, // 0.9 + 1.3; 2 halved
        {0, 1, 1, 1, 2.0, 500.0f},  // 2.0; 1 halved
    };
    for (const Case& c : cases)
    {
        CBlock block(0);
        FillAnalogChannelsBlock(block, 1000.0, {{0.0f}});
        ERGStimSetting& stim = block.GetAcquisitionSettings().m_erg_stim;
        stim.m_species = c.species;
        stim.m_type = c.type;
        stim.m_spot_size = c.spot;
        stim.m_background[0] = c.steps;
        wxDateTime reference = BLOCK_START;
        std::vector<CSampleStore> signals;
        std::vector<CERGSweepSummary> summaries;
        block.SummarizeERGSweep(Settings({0}, {}, {}), reference, signals, summaries);
        ASSERT_EQ(summaries.size(), 1u);
        EXPECT_DOUBLE_EQ(summaries[0].m_step[0], c.step) << c.species << c.type;
        EXPECT_FLOAT_EQ(summaries[0].m_spot_size, c.spotSize) << c.species << c.type;
        EXPECT_DOUBLE_EQ(summaries[0].m_seconds, 0.0);
    }
}

// ---------------------------------------------------------------- chamber

namespace
{
// 1 Hz: O2 falls 0.5 per minute from 20, CO2 rises 0.4 per minute from 0.1; the
// first and last two minutes (120 samples) hold nonsense that must not count.
std::vector<std::vector<float>> ChamberChannels(size_t o2Length, size_t co2Length)
{
    std::vector<float> o2(o2Length), co2(co2Length);
    for (size_t i = 0; i < o2Length; ++i)
        o2[i] = 20.0f - 0.5f * static_cast<float>(i) / 60.0f;
    for (size_t i = 0; i < co2Length; ++i)
        co2[i] = 0.1f + 0.4f * static_cast<float>(i) / 60.0f;
    const size_t n = std::min(o2Length, co2Length);
    for (size_t i = 0; i < 120 && i < n; ++i)
    {
        o2[i] = 999.0f;
        co2[i] = -999.0f;
    }
    for (size_t i = n >= 120 ? n - 120 : 0; i < o2Length; ++i)
        o2[i] = 999.0f;
    for (size_t i = n >= 120 ? n - 120 : 0; i < co2Length; ++i)
        co2[i] = -999.0f;
    return {o2, co2};
}
} // namespace

TEST(BlockPassesTest, ChamberSlopesAndRatio)
{
    CBlock block(0);
    FillAnalogChannelsBlock(block, 1.0, ChamberChannels(300, 290)); // 290 counts: 120..169 kept
    block.GetAcquisitionSettings().m_barometric_pressure = 745;
    block.AddMark("Chamber12", 5, -1);
    std::vector<CChamberGasResult> results;
    ASSERT_EQ(block.MeasureChamberGas({0, 1}, results), 0);
    ASSERT_EQ(results.size(), 1u);
    const CChamberGasResult& r = results[0];
    EXPECT_EQ(r.m_start_time, BLOCK_START);
    EXPECT_NEAR(r.m_o2_fall, 0.5f, 1e-4);
    EXPECT_NEAR(r.m_co2_rise, 0.4f, 1e-4);
    EXPECT_NEAR(r.m_ratio, 0.8f, 1e-4);
    EXPECT_EQ(r.m_chamber, 12);
    EXPECT_TRUE(r.m_name.empty());
    EXPECT_EQ(r.m_barometric_pressure, 745);
}

// A chamber whose O2 reading stays put has no exchange ratio: the fitted slope
// is rounding noise, and a ratio to it would be a number of no meaning.
TEST(BlockPassesTest, ChamberWithSteadyO2HasNoRatio)
{
    CBlock block(0);
    std::vector<float> o2(300, 20.9f);
    std::vector<float> co2(300);
    for (size_t i = 0; i < co2.size(); ++i)
        co2[i] = 0.04f + 0.4f * static_cast<float>(i) / 60.0f;
    FillAnalogChannelsBlock(block, 1.0, {o2, co2});
    block.AddMark("Chamber 3", 5, -1);
    std::vector<CChamberGasResult> results;
    ASSERT_EQ(block.MeasureChamberGas({0, 1}, results), 0);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_NEAR(results[0].m_o2_fall, 0.0f, 1e-6);
    EXPECT_NEAR(results[0].m_co2_rise, 0.4f, 1e-4);
    EXPECT_TRUE(std::isnan(results[0].m_ratio)) << results[0].m_ratio;
}

TEST(BlockPassesTest, ChamberNumbersAndRefusals)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> marks;
        size_t length;
        std::vector<int32_t> channels;
        int results;
        int32_t chamber;
    };
    const std::vector<Case> cases = {
        {"Chamber12", {"Chamber12"}, 300, {0, 1}, 1, 12},
        {"a short text is read whole", {"12"}, 300, {0, 1}, 1, 12},
        {"no number", {"Chamber A"}, 300, {0, 1}, 1, 0},
        {"a negative number reads the next mark", {"Chamber-3", "Chamber 7"}, 300, {0, 1}, 1, 7},
        {"the last number read stands", {"-1", "-2"}, 300, {0, 1}, 1, -2},
        {"no marks", {}, 300, {0, 1}, 0, 0},
        {"exactly four minutes", {"Chamber1"}, 240, {0, 1}, 0, 0},
        {"one point left", {"Chamber1"}, 241, {0, 1}, 0, 0},
        {"two points left", {"Chamber1"}, 242, {0, 1}, 1, 1},
        {"a missing CO2 channel", {"Chamber1"}, 300, {0, 5}, 0, 0},
        {"CO2 entry missing: channel 0 for both", {"Chamber1"}, 300, {0}, 1, 1},
    };
    for (const Case& c : cases)
    {
        CBlock block(0);
        FillAnalogChannelsBlock(block, 1.0, ChamberChannels(c.length, c.length));
        for (size_t k = 0; k < c.marks.size(); ++k)
            block.AddMark(c.marks[k], static_cast<int32_t>(k), -1);
        std::vector<CChamberGasResult> results;
        EXPECT_EQ(block.MeasureChamberGas(c.channels, results), 0) << c.what;
        ASSERT_EQ(results.size(), static_cast<size_t>(c.results)) << c.what;
        if (c.results == 1)
            EXPECT_EQ(results[0].m_chamber, c.chamber) << c.what;
    }
}

}  // namespace BlockPassesTestFile
