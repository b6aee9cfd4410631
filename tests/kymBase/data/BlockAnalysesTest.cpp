// The block's offline analyses: which windows they cut, how they label and average
// them, and the values they fill into the rows themselves. Expected values come from
// the test signals' own formulas.
#include "data/Block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/ECGBeatRecord.h"
#include "analysis/OfflineCalcData.h"
#include "kymBase/analysis/SyntheticArterialPressure.h"
#include "kymBase/analysis/SyntheticEcg.h"
#include "support/CommaLocale.h"
#include "support/RecordingStatus.h"

namespace BlockAnalysesTestFile
{

namespace
{
// A block of analog channels 0 .. n - 1 at a rate, each holding its samples.
void FillBlock(CBlock& block, double rate, const std::vector<std::vector<float>>& channels,
               const wxString& title = "Cell", int32_t number = 4)
{
    CAcquisitionSettings s;
    s.m_ain_settings.assign(channels.size(), CChannelUnitsSettings());
    s.SetAnalogChannelBits((uint64_t{1} << channels.size()) - 1);
    s.SetSpeed(rate);
    s.SetPointCount(static_cast<int32_t>(channels[0].size()));
    s.SetStartTime(wxDateTime(1, wxDateTime::Jan, 2024, 10, 0, 0));
    s.SetTitle(title);
    block.GetAcquisitionSettings() = s;
    block.SetBlockNumber(number);
    block.CreateChannels();
    for (size_t k = 0; k < channels.size(); ++k)
    {
        CSampleStore& store = block.FindDataChannel(static_cast<int32_t>(k))->GetSamplesForWriting();
        for (float v : channels[k])
            store.push_back(v);
    }
}

// Triangular spikes of half-width 10 samples; spike k peaks at peaks[k] with 10 + k.
std::vector<float> Spikes(size_t n, const std::vector<int>& peaks)
{
    std::vector<float> x(n, 0.0f);
    for (size_t k = 0; k < peaks.size(); ++k)
        for (int d = -10; d <= 10; ++d)
            x[peaks[k] + d] = static_cast<float>((10.0 + k) * (10 - std::abs(d)) / 10.0);
    return x;
}

// Pulses of 5 for 5 samples, starting at each given sample.
std::vector<float> Pulses(size_t n, int first, int every)
{
    std::vector<float> x(n, 0.0f);
    for (int s = first; s + 5 <= static_cast<int>(n); s += every)
        for (int d = 0; d < 5; ++d)
            x[s + d] = 5.0f;
    return x;
}

struct ApResults
{
    int32_t result = 0;
    std::vector<CSampleStore> traces;
    std::vector<std::vector<double>> rows;
    std::vector<wxString> marks;
    std::vector<wxString> labels;
};

ApResults RunAp(CBlock& block, const COfflineCalcData& record)
{
    ApResults r;
    r.result = block.AnalyzeActionPotentials(record, r.traces, r.rows, r.marks, r.labels);
    return r;
}

COfflineCalcData ApRecord(double average, double mode, double leadMs, double windowMs, double ignore,
                          std::vector<int32_t> channels = {0, 1})
{
    COfflineCalcData record;
    record.m_channels = std::move(channels);
    record.m_parameters.assign(20, 0.0);
    record.m_parameters[0] = average;
    record.m_parameters[1] = 2.0; // slope thresholds at half the extremes
    record.m_parameters[8] = leadMs;
    record.m_parameters[9] = windowMs;
    record.m_parameters[10] = mode;
    record.m_parameters[13] = 2.5;
    record.m_parameters[18] = ignore;
    return record;
}

const std::vector<int> PEAKS = {100, 250, 400, 550, 700};
} // namespace

TEST(BlockActionPotentials, RowsWindowsLabelsAndIntervals)
{
    // 1000 Hz; channel 0 five spikes, channel 1 a stimulus every 100 ms from sample 50.
    const std::vector<float> x = Spikes(1000, PEAKS);
    CBlock block;
    FillBlock(block, 1000.0, {x, Pulses(1000, 50, 100)});
    block.AddMark("in", 405, -1);
    block.AddMark("hidden", 406, -1);
    block.GetMarks().back().SetKind(MARK_KIND_HIDDEN);
    block.AddMark("late", 990, -1);

    struct Case
    {
        const char* name;
        COfflineCalcData record;
        std::vector<std::string> labels;
        std::vector<int> windowStarts; // of the traces, lead 20 samples before each event
        std::vector<double> intervals; // element 3 from the second row on (s)
    };
    const Case cases[] = {
        {"slope, ignore 2", ApRecord(0, 1, 20, 60, 2), {"Cell:3", "Cell:4", "Cell:5"}, {380, 530, 680}, {0.15, 0.15}},
        {"slope, all", ApRecord(0, 1, 20, 60, 0), {"Cell:1", "Cell:2", "Cell:3", "Cell:4", "Cell:5"},
         {80, 230, 380, 530, 680}, {0.15, 0.15, 0.15, 0.15}},
        // 250 ms windows: the two stimuli inside each window are passed over; the
        // window of the stimulus at 950 would run past the end.
        {"stimulus", ApRecord(0, 2, 20, 250, 0), {"Cell:1", "Cell:4", "Cell:7"}, {30, 330, 630}, {0.3, 0.3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ApResults r = RunAp(block, c.record);
        EXPECT_EQ(r.result, 0);
        std::vector<std::string> labels;
        for (const wxString& l : r.labels)
            labels.push_back(l.ToStdString());
        EXPECT_EQ(labels, c.labels);
        ASSERT_EQ(r.traces.size(), c.windowStarts.size());
        ASSERT_EQ(r.rows.size(), c.windowStarts.size());
        ASSERT_EQ(r.marks.size(), c.windowStarts.size());
        const size_t length = c.record.m_parameters[9] == 60 ? 60 : 250;
        for (size_t k = 0; k < r.traces.size(); ++k)
        {
            const std::vector<float> expected(x.begin() + c.windowStarts[k], x.begin() + c.windowStarts[k] + length);
            EXPECT_EQ(std::vector<float>(r.traces[k].begin(), r.traces[k].end()), expected) << k;
            ASSERT_GE(r.rows[k].size(), 46u);
            EXPECT_EQ(r.rows[k][45], 4.0);
            const int start = c.windowStarts[k];
            const bool holdsMark = start <= 405 && 405 < start + static_cast<int>(length);
            EXPECT_EQ(r.marks[k], holdsMark ? wxString("in") : wxString()) << k;
        }
        for (size_t k = 1; k < r.rows.size(); ++k)
        {
            EXPECT_NEAR(r.rows[k][3], c.intervals[k - 1], 1e-12) << k;
            EXPECT_NEAR(r.rows[k][4], 1.0 / c.intervals[k - 1], 1e-9) << k;
        }
    }
}

TEST(BlockActionPotentials, AveragesAndFixedWindows)
{
    const std::vector<float> x = Spikes(1000, PEAKS);
    CBlock block;
    FillBlock(block, 1000.0, {x, Pulses(1000, 50, 100)});
    block.AddMark("first", 3, -1);
    block.AddMark("second", 700, -1);

    struct Case
    {
        const char* name;
        COfflineCalcData record;
        std::vector<int> windowStarts; // windows averaged
        double interval;               // element 3 of the averaged row
    };
    const Case cases[] = {
        // Ignore 1: the spikes at 250 .. 700, 150 ms apart.
        {"slope", ApRecord(1, 1, 20, 60, 1), {230, 380, 530, 680}, 0.15},
        // Stimuli at 50, 150, ..., 750 fit a 250 ms window (with 20 ms lead); none is passed over.
        {"stimulus", ApRecord(1, 2, 20, 250, 0), {30, 130, 230, 330, 430, 530, 630, 730}, 0.1},
        {"single", ApRecord(1, 1, 20, 60, 4), {680}, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ApResults r = RunAp(block, c.record);
        EXPECT_EQ(r.result, 0);
        ASSERT_EQ(r.traces.size(), 1u);
        ASSERT_EQ(r.rows.size(), 1u);
        const auto length = static_cast<size_t>(c.record.m_parameters[9]);
        ASSERT_EQ(r.traces[0].size(), length);
        for (size_t j = 0; j < length; ++j)
        {
            double sum = 0.0;
            for (int start : c.windowStarts)
                sum += x[start + j];
            EXPECT_NEAR(r.traces[0][j], sum / c.windowStarts.size(), 1e-5) << j;
        }
        EXPECT_NEAR(r.rows[0][3], c.interval, 1e-12);
        EXPECT_NEAR(r.rows[0][4], c.interval > 0 ? 1.0 / c.interval : 0.0, 1e-9);
        EXPECT_EQ(r.rows[0][45], 4.0);
        EXPECT_EQ(r.labels, std::vector<wxString>{"Cell"});
        EXPECT_EQ(r.marks, std::vector<wxString>{"firstsecond"});
    }

    // Mode 0: one window from the lead on; with ignore 1 a trace and no row.
    const ApResults fixedRow = RunAp(block, ApRecord(0, 0, 600, 200, 0));
    ASSERT_EQ(fixedRow.traces.size(), 1u);
    EXPECT_EQ(std::vector<float>(fixedRow.traces[0].begin(), fixedRow.traces[0].end()),
              std::vector<float>(x.begin() + 600, x.begin() + 800));
    ASSERT_EQ(fixedRow.rows.size(), 1u);
    EXPECT_EQ(fixedRow.rows[0][3], 0.0);
    EXPECT_EQ(fixedRow.rows[0][4], 0.0);
    EXPECT_EQ(fixedRow.rows[0][45], 4.0);
    EXPECT_EQ(fixedRow.labels, std::vector<wxString>{"Cell"});
    EXPECT_EQ(fixedRow.marks, std::vector<wxString>{"second"});

    const ApResults fixedIgnored = RunAp(block, ApRecord(0, 0, 900, 200, 1));
    ASSERT_EQ(fixedIgnored.traces.size(), 1u);
    EXPECT_EQ(fixedIgnored.traces[0].size(), 100u); // cut at the channel's end
    EXPECT_TRUE(fixedIgnored.rows.empty());
    EXPECT_TRUE(fixedIgnored.labels.empty());
    EXPECT_TRUE(fixedIgnored.marks.empty());

    // Mode 2 without a stimulus channel is the fixed window.
    const ApResults noStimulus = RunAp(block, ApRecord(0, 2, 100, 50, 0, {0, 7}));
    ASSERT_EQ(noStimulus.traces.size(), 1u);
    EXPECT_EQ(std::vector<float>(noStimulus.traces[0].begin(), noStimulus.traces[0].end()),
              std::vector<float>(x.begin() + 100, x.begin() + 150));
}

TEST(BlockActionPotentials, NothingAppendedWithoutChannelOrWindow)
{
    CBlock block;
    FillBlock(block, 1000.0, {Spikes(1000, PEAKS)});
    struct Case
    {
        const char* name;
        COfflineCalcData record;
        int32_t result;
    };
    const Case cases[] = {
        {"no channel", ApRecord(0, 1, 20, 60, 0, {3}), 43},
        {"channel above 255", ApRecord(0, 1, 20, 60, 0, {256}), 43},
        {"negative channel", ApRecord(0, 1, 20, 60, 0, {-1}), 43},
        {"empty list", ApRecord(0, 1, 20, 60, 0, {}), 43},
        {"no more events than ignored", ApRecord(0, 1, 20, 60, 5), 0},
        {"averaging, no more events than ignored", ApRecord(1, 1, 20, 60, 5), 0},
        // Every window runs past the end: an average of no window is no result.
        {"averaging, no window fits", ApRecord(1, 1, 20, 2000, 0), 20},
        {"one row per event, no window fits", ApRecord(0, 1, 20, 2000, 0), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ApResults r = RunAp(block, c.record);
        EXPECT_EQ(r.result, c.result);
        EXPECT_TRUE(r.traces.empty());
        EXPECT_TRUE(r.rows.empty());
        EXPECT_TRUE(r.labels.empty());
        EXPECT_TRUE(r.marks.empty());
    }
}

namespace
{
// A pressure wave of period `period` samples whose cycles start at `phase`: it rises
// from 80 to 120 over the first fifth of a cycle (at most 10 samples) and falls back
// linearly over the rest, so each cycle's minimum is its first sample.
float Pressure(int i, int period, int phase)
{
    const int rise = std::min(10, period / 5);
    const int k = ((i - phase) % period + period) % period;
    if (k <= rise)
        return static_cast<float>(80.0 + 40.0 * k / rise);
    return static_cast<float>(120.0 - 40.0 * (k - rise) / (period - rise));
}

std::vector<float> PressureWave(size_t n, int period, int phase)
{
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = Pressure(static_cast<int>(i), period, phase);
    return x;
}

// 100 Hz; selections from 0 s, 10 s long; 40 to 240 bpm; 800 ms averaging windows.
COfflineCalcData BpRecord(double repeat, double repeatSeconds = 10.0, double fastest = 240.0)
{
    COfflineCalcData record;
    record.m_channels = {0, -1, -1, -1, -1};
    record.m_parameters.assign(42, 0.0);
    record.m_parameters[29] = 0.0;
    record.m_parameters[30] = 10.0;
    record.m_parameters[31] = repeat;
    record.m_parameters[32] = repeatSeconds;
    record.m_parameters[34] = 4.0;
    record.m_parameters[38] = fastest;
    record.m_parameters[39] = 40.0;
    record.m_parameters[41] = 800.0;
    return record;
}

struct BpResults
{
    std::vector<CSampleStore> traces;
    std::vector<std::vector<double>> rows;
    std::vector<wxString> marks;
    CRecordingStatus status;
};

void RunBp(CBlock& block, const COfflineCalcData& record, BpResults& r)
{
    r.status.m_text = "Analyzing Block: 1";
    EXPECT_EQ(block.AnalyzeBloodPressure(record, r.traces, r.rows, r.marks, &r.status, wxDateTime()), 0);
}
} // namespace

TEST(BlockBloodPressure, SelectionsAndCycleLimits)
{
    struct Case
    {
        const char* name;
        double seconds;
        int period;
        COfflineCalcData record;
        size_t rows;
    };
    const Case cases[] = {
        // 0-10, 10-20, 20-30 s, and 30-35 s: the fourth selection ends with the data.
        {"35 s, repeated", 35.0, 100, BpRecord(1), 4},
        {"35 s, once", 35.0, 100, BpRecord(0), 1},
        {"9 s, shorter than one selection", 9.0, 100, BpRecord(1), 1},
        // A 0.2 s cycle is shorter than the 0.25 s of 240 bpm; at 400 bpm it is used.
        {"0.2 s cycles at 240 bpm", 35.0, 20, BpRecord(0), 0},
        {"0.2 s cycles at 400 bpm", 35.0, 20, BpRecord(0, 10.0, 400.0), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CBlock block;
        FillBlock(block, 100.0, {PressureWave(static_cast<size_t>(c.seconds * 100), c.period, 50)});
        BpResults r;
        RunBp(block, c.record, r);
        EXPECT_EQ(r.rows.size(), c.rows);
        EXPECT_EQ(r.traces.size(), c.rows);
        EXPECT_EQ(r.marks.size(), c.rows);
        for (const auto& row : r.rows)
            EXPECT_EQ(row.size(), 149u);
        EXPECT_EQ(r.status.m_text, "Analyzing Block: 1: Done");
    }
}

TEST(BlockBloodPressure, AveragedCyclesAndStatus)
{
    struct Case
    {
        const char* name;
        size_t samples;
        int phase;
        COfflineCalcData record;
        std::function<double(int)> expected; // sample j of the first averaged trace
        std::vector<std::string> status;
    };
    const Case cases[] = {
        // Cycles start at 50, 150, 250, ...: ten boundaries and nine cycles in each
        // whole selection, each averaged from 20 samples (a fifth of the mean cycle)
        // before its foot, over 140 samples (the cycle, the next upstroke and as much
        // again); the last selection, 30 to 35 s, holds four.
        {"repeated selections", 3500, 50, BpRecord(1), [](int j) { return Pressure(50 - 20 + j, 100, 50); },
         {"Analyzing Block: 1: Sel#: 1  #cycles= 9", "Analyzing Block: 1: Sel#: 2  #cycles= 9",
          "Analyzing Block: 1: Sel#: 3  #cycles= 9", "Analyzing Block: 1: Sel#: 4  #cycles= 4",
          "Analyzing Block: 1: Done"}},
        // Cycles start at 2, 102, ..., 902: the first window would begin 18 samples
        // before the data. Those samples are the other cycles' mean alone, so the
        // averaged cycle is the wave's own.
        {"cycle near the first sample", 1500, 2, BpRecord(0), [](int j) { return Pressure(2 - 20 + j, 100, 2); },
         {"Analyzing Block: 1: Sel#: 1  #cycles= 9", "Analyzing Block: 1: Done"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CBlock block;
        FillBlock(block, 100.0, {PressureWave(c.samples, 100, c.phase)});
        BpResults r;
        RunBp(block, c.record, r);
        ASSERT_EQ(r.traces.size(), c.status.size() - 1);
        ASSERT_EQ(r.traces[0].size(), 140u);
        for (int j = 0; j < 140; ++j)
            EXPECT_NEAR(r.traces[0][j], c.expected(j), 1e-4) << j;
        EXPECT_EQ(r.status.m_shown, c.status);
    }
}

TEST(BlockBloodPressure, EnvironmentValuesFromMarks)
{
    CBlock block;
    FillBlock(block, 100.0, {PressureWave(3500, 100, 50)});
    const wxString degree(wxUniChar(0xB0));
    block.AddMark("Act3= 12#", 150, -1);
    block.AddMark("Temp2= 36.8" + degree + "C", 150, -1);
    block.AddMark("Temp.= 37.25" + degree + "C: rectal", 160, -1);
    block.AddMark("Act3= 99#", 150, -1); // same index: the first mark wins
    block.AddMark("Baro.P.= 745.5 mmHg", 1000, -1);
    block.AddMark("Baro.P.= 750", 2500, -1); // no terminator: to the end of the text
    block.AddMark("Temp12= 30.5" + degree + "C", 2400, -1);
    // Once under a comma-decimal locale: the values are read with '.' whatever the locale.
    for (bool comma : {false, true})
    {
        SCOPED_TRACE(comma ? "comma locale" : "C locale");
        std::unique_ptr<CScopedCommaLocale> locale;
        if (comma)
        {
            locale = std::make_unique<CScopedCommaLocale>();
            ASSERT_TRUE(locale->IsActive());
        }
        BpResults r;
        RunBp(block, BpRecord(1), r);
        ASSERT_EQ(r.rows.size(), 4u);
        struct Expect
        {
            size_t element;
            double values[4]; // rows of the selections 0-10, 10-20, 20-30, 30-35 s
        };
        const Expect expected[] = {
            {112, {0.0, 745.5, 750.0, 750.0}}, {113, {37.25, 37.25, 37.25, 37.25}}, {114, {36.8, 36.8, 36.8, 36.8}},
            {127, {12.0, 12.0, 12.0, 12.0}},   {124, {0.0, 0.0, 30.5, 30.5}},      {125, {0.0, 0.0, 0.0, 0.0}},
        };
        for (const Expect& e : expected)
            for (size_t k = 0; k < 4; ++k)
                EXPECT_NEAR(r.rows[k][e.element], e.values[k], 1e-12) << "element " << e.element << " row " << k;
        // The marks inside the cycles' ranges, in list order.
        EXPECT_EQ(r.marks[0], "Act3= 12#Temp2= 36.8" + degree + "CTemp.= 37.25" + degree + "C: rectalAct3= 99#");
    }
}

TEST(BlockBloodPressure, MissingFirstPressureChannelAddsNothing)
{
    CBlock block;
    FillBlock(block, 100.0, {PressureWave(3500, 100, 50)});
    for (int32_t channel : {-1, 5, 300})
    {
        COfflineCalcData record = BpRecord(1);
        record.m_channels[0] = channel;
        BpResults r;
        EXPECT_EQ(block.AnalyzeBloodPressure(record, r.traces, r.rows, r.marks, nullptr, wxDateTime()), 0);
        EXPECT_TRUE(r.rows.empty() && r.traces.empty() && r.marks.empty()) << channel;
    }
    // The ECG asked for with a list of four entries: there is no entry 4 to read.
    COfflineCalcData fourEntries = BpRecord(1);
    fourEntries.m_channels = {0, -1, -1, -1};
    fourEntries.m_parameters[33] = 1.0;
    BpResults withoutEcg;
    RunBp(block, fourEntries, withoutEcg);
    EXPECT_EQ(withoutEcg.rows.size(), 4u);
    // A repeat interval of 0 s analyses the first selection once instead of for ever.
    BpResults once;
    RunBp(block, BpRecord(1, 0.0), once);
    EXPECT_EQ(once.rows.size(), 1u);
}

// An arterial pressure of exactly 75 a minute at 250/s (SyntheticArterialPressure.h:
// feet 200 samples apart from 0.3 s, 120/80 mmHg, a dicrotic dip 1.5 mmHg above the
// foot), analysed over the whole block with the window's defaults (the slope, a fifth
// of its steepest, 10 to 1000 a minute, 1000 ms cycles). Each averaged row reads the
// wave's own rate and cycle, its highest and lowest sample and the mean of one cycle,
// however long the selection: the whole record, a selection running past its end,
// repeated selections whose last ends with the record, and 59 s.
TEST(BlockBloodPressure, WholeRecordOfAnArterialPressure)
{
    const synthetic_arterial::CShape shape = synthetic_arterial::Regular(250.0, 600.0, 75.0);
    const synthetic_arterial::CWave w = synthetic_arterial::Make(shape);
    double cycleMean = 0.0;
    for (int i = 75 + 200 * 10; i < 75 + 200 * 11; ++i)
        cycleMean += w.pressure[static_cast<size_t>(i)] / 200.0;
    const std::vector<float> slope = synthetic_arterial::Slope(w.pressure, shape.rate);
    const float steepest = *std::max_element(slope.begin(), slope.end());
    auto record = [&](double start, double duration, double repeat) {
        COfflineCalcData r;
        r.m_channels = {0, -1, -1, -1, -1};
        r.m_parameters.assign(42, 0.0);
        for (size_t k = 0; k < 4; ++k)
        {
            r.m_parameters[7 * k + 1] = 5;
            r.m_parameters[7 * k + 2] = 50;
        }
        r.m_parameters[29] = start;
        r.m_parameters[30] = duration;
        r.m_parameters[31] = repeat > 0.0 ? 1.0 : 0.0;
        r.m_parameters[32] = repeat;
        r.m_parameters[34] = 5.0;
        r.m_parameters[35] = 1.0;
        r.m_parameters[36] = steepest / 5.0;
        r.m_parameters[37] = -steepest / 5.0;
        r.m_parameters[38] = 1000.0;
        r.m_parameters[39] = 10.0;
        r.m_parameters[41] = 1000.0;
        return r;
    };
    struct Case
    {
        const char* name;
        double seconds; // of the block
        COfflineCalcData settings;
        size_t rows;
    };
    const Case cases[] = {
        {"the whole record, start 0 and its length", 600.0, record(0.0, 600.0, 0.0), 1},
        {"a duration beyond the record", 600.0, record(0.0, 700.0, 0.0), 1},
        {"every 60 s for 60 s, the last ending with the record", 600.0, record(0.0, 60.0, 60.0), 10},
        {"59 s of a minute", 60.0, record(0.0, 59.0, 0.0), 1},
        {"from 30 s to the end", 60.0, record(30.0, 30.0, 0.0), 1},
        {"a duration of 0: nothing", 60.0, record(0.0, 0.0, 0.0), 0},
        {"a start beyond the record: nothing", 60.0, record(61.0, 10.0, 0.0), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CBlock block;
        const auto n = static_cast<std::ptrdiff_t>(c.seconds * shape.rate);
        FillBlock(block, shape.rate, {std::vector<float>(w.pressure.begin(), w.pressure.begin() + n)});
        BpResults r;
        RunBp(block, c.settings, r);
        ASSERT_EQ(r.rows.size(), c.rows);
        ASSERT_EQ(r.traces.size(), c.rows);
        for (const std::vector<double>& row : r.rows)
        {
            EXPECT_NEAR(row[2], 75.0, 1e-3);     // HR
            EXPECT_NEAR(row[5], 800.0, 1e-2);    // DURc
            EXPECT_NEAR(row[8], 120.0, 0.02);    // Pmax: the highest sample, 2 ms from the peak
            EXPECT_NEAR(row[9], 80.0, 1e-3);     // Pmin
            EXPECT_NEAR(row[12], cycleMean, 0.01); // Pmean of one cycle
            EXPECT_NEAR(row[18], 80.0, 1.0);     // EDP: end diastole at the foot
            EXPECT_GT(row[3], 0.0);              // DURs
            EXPECT_GT(row[4], 0.0);              // DURd
            EXPECT_LT(row[3] + row[4], 800.0 + 40.0);
        }
    }
}

TEST(BlockLymphContractions, OneRowAndMarkTextPerCycle)
{
    CBlock block;
    FillBlock(block, 1000.0, {Spikes(1000, PEAKS)});
    block.AddMark("a", 120, -1);
    block.AddMark("h", 130, -1);
    block.GetMarks().back().SetKind(MARK_KIND_HIDDEN);
    block.AddMark("b", 260, -1);
    block.AddMark("c", 270, -1);
    block.AddMark("after", 800, -1);
    COfflineCalcData record;
    record.m_channels = {0};
    record.m_parameters = {0.0, 2.0, 0.0, 0.0};
    std::vector<std::vector<double>> rows;
    std::vector<wxString> labels;
    EXPECT_EQ(block.AnalyzeLymphContractions(record, rows, labels), 0);
    // Five peaks bound four cycles.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(labels, (std::vector<wxString>{"a", "bc", "", ""}));
    for (const auto& row : rows)
        EXPECT_EQ(row.size(), 19u);

    record.m_channels = {9};
    EXPECT_EQ(block.AnalyzeLymphContractions(record, rows, labels), 43);
    record.m_channels.clear();
    EXPECT_EQ(block.AnalyzeLymphContractions(record, rows, labels), 43);
    EXPECT_EQ(rows.size(), 4u);
}

TEST(BlockHeartRate, BlockTimeFromTheReferenceStart)
{
    const std::vector<int64_t> placed = {250, 1000, 1800, 2550, 3400};
    const std::vector<float> ecg = SyntheticEcg<std::vector<float>>(4200, placed);
    CBlock block;
    FillBlock(block, 1000.0, {ecg});
    const wxDateTime start = block.GetStartTime();
    const wxDateTime reference = start - wxTimeSpan::Milliseconds(2500);
    // The beat pass at 1000/s: at most 200 beats/min, QRS 40 ms, pre-P 100 ms, P-R at
    // most 200 ms, R-T at most 450 ms, cycle 700 ms, detector thresholds 1e8 and 1e6.
    std::vector<double> p(49, 0.0);
    p[4] = 200, p[5] = 40, p[6] = 100, p[7] = 200, p[8] = 450, p[17] = 1e8, p[18] = 1e6, p[19] = 1, p[36] = 700;
    struct Case
    {
        double mode;
        double blockTime;
    };
    for (const Case& c : {Case{2.0, 2.5}, Case{0.0, 0.0}, Case{1.0, 0.0}})
    {
        SCOPED_TRACE(c.mode);
        p[0] = c.mode;
        std::vector<ECGBeatRecord> records;
        std::vector<CSampleStore> windows;
        EXPECT_EQ(block.AnalyzeHeartRate(0, records, windows, 0, -1, p, reference, nullptr), 0);
        // The first beat lies too near the start for a window, the last one counts;
        // two summary rows follow.
        ASSERT_EQ(records.size(), 6u);
        for (size_t k = 0; k < 4; ++k)
        {
            EXPECT_EQ(records[k].m_r_index, placed[k + 1]);
            EXPECT_EQ(records[k].m_block_start, c.blockTime);
            EXPECT_EQ(records[k].m_block_number, 4);
        }
    }
    std::vector<ECGBeatRecord> none;
    std::vector<CSampleStore> windows;
    EXPECT_EQ(block.AnalyzeHeartRate(1, none, windows, 0, -1, p, reference, nullptr), 0);
    EXPECT_TRUE(none.empty());
}

}  // namespace BlockAnalysesTestFile
