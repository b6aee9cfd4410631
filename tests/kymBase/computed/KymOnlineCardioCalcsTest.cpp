#include "computed/KymOnlineCardioCalcs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "channels/ChannelUnitsSettings.h"
#include "analysis/KymOnlineCalcData.h"
#include "computed/KymOnlineMetabolicCalcs.h"

namespace KymOnlineCardioCalcsTestFile
{

namespace
{
// One pressure beat of ten samples at 100 samples per second: rises through the
// upper threshold 110 at its third sample, peaks at 130, falls to 60.
constexpr std::array<double, 10> BEAT = {60, 60, 115, 130, 125, 100, 90, 80, 65, 60};

CKymOnlineCalcData BpRecord(std::vector<double> parameters, int32_t window, double rate = 100.0)
{
    CKymOnlineCalcData record;
    record.m_kind = CKymOnlineCalcData::KIND_BP_FIRST;
    record.m_channels = {3};
    record.m_parameters = std::move(parameters);
    record.m_window = window;
    record.m_sampling_rate = rate;
    record.SetResultCount(17);
    return record;
}

// Feeds samples 0..last of a periodic wave into channel 3 (and of a second wave
// into channel 4); returns the sample numbers whose call reported a complete cycle.
template <size_t N>
std::vector<int> Feed(CKymOnlineGenericCalcFn& calc, const std::array<double, N>& wave, int last,
                      const std::array<double, N>* second = nullptr)
{
    std::vector<float> frame(CKymOnlineGenericCalcFn::FRAME_SIZE, 0.0f);
    std::vector<int> cycles;
    for (int n = 0; n <= last; ++n)
    {
        frame[3] = static_cast<float>(wave[static_cast<size_t>(n) % N]);
        if (second)
            frame[4] = static_cast<float>((*second)[static_cast<size_t>(n) % N]);
        if (calc.Calculate(frame.data()))
            cycles.push_back(n);
    }
    return cycles;
}

void ExpectRow(const CKymOnlineCalcData& record, const std::vector<double>& expected, const char* what)
{
    std::vector<double> row;
    record.ReadResults(row);
    ASSERT_EQ(row.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(row[i], expected[i], 1e-3 * std::max(1.0, std::fabs(expected[i]))) << what << " result " << i;
}
} // namespace

// Expected rows worked out by hand from the beat above. Smoothed slope per sample:
// (sum of the last three samples - sum of the three before) x 100 / 9; in the first
// beat the zero history gives the largest slope 250 x 100 / 9 at pressure 125, in
// later beats 190 x 100 / 9 at 125; the smallest is always -120 x 100 / 9 at 65.
// Beats cross at samples 2, 12, 22, ...: 10 samples apart, 600 beats per minute.
// Systolic time: peak (3, 13, ...) minus the previous trough (0 at start, then 9, 19, ...).
// Mean over a beat: samples 3..12 add to 885, over 10 samples.
TEST(KymOnlineBPCalc, RowsFromASyntheticPressureWave)
{
    const double maxSlopeFirst = 250.0 * 100.0 / 9.0;
    const double maxSlopeLater = 190.0 * 100.0 / 9.0;
    const double minSlope = -120.0 * 100.0 / 9.0;
    const double map = (2.0 * 60.0 + 130.0) / 3.0;
    struct Case
    {
        const char* what;
        int32_t window;
        int last;
        std::vector<double> row;
    };
    const std::vector<Case> cases = {
        {"one beat per row, first row", 1, 12,
         {1, 0.12, 600, 30, 60, 90, 0, 0, 130, 60, maxSlopeFirst, minSlope, 88.5, map, maxSlopeFirst / 125.0,
          minSlope / 65.0, 70}},
        {"one beat per row, second row", 1, 22,
         {2, 0.22, 600, 40, 60, 100, 0, 0, 130, 60, maxSlopeLater, minSlope, 88.5, map, maxSlopeLater / 125.0,
          minSlope / 65.0, 70}},
        {"two beats per row", 2, 22,
         {1.5, 0.22, 600, 35, 60, 95, 0, 0, 130, 60, (maxSlopeFirst + maxSlopeLater) / 2, minSlope, 88.5, map,
          (maxSlopeFirst + maxSlopeLater) / 2 / 125.0, minSlope / 65.0, 70}},
        // Window -1 s = 100 samples: the row comes at sample 99 over the nine beats
        // completed at 12, 22, ..., 92.
        {"one second per row", -1, 99,
         {5, 0.99, 600, (30 + 8 * 40) / 9.0, 60, (90 + 8 * 100) / 9.0, 0, 0, 130, 60,
          (maxSlopeFirst + 8 * maxSlopeLater) / 9, minSlope, 88.5, map, (maxSlopeFirst + 8 * maxSlopeLater) / 9 / 125.0,
          minSlope / 65.0, 70}},
    };
    for (const Case& c : cases)
    {
        CKymOnlineCalcData record = BpRecord({0, 110, 70}, c.window);
        CKymOnlineBPCalc calc(record);
        Feed(calc, BEAT, c.last);
        ExpectRow(record, c.row, c.what);
        // The worker's row and the published one are the same.
        EXPECT_EQ(record.m_results[0], c.row[0]) << c.what;
    }
}

TEST(KymOnlineBPCalc, CyclesRowsAndThresholds)
{
    {
        // The first crossing only starts the first beat; every later one completes one.
        CKymOnlineCalcData record = BpRecord({0, 110, 70}, 1);
        CKymOnlineBPCalc calc(record);
        const uint32_t before = record.GetResultVersion();
        EXPECT_EQ(Feed(calc, BEAT, 35), (std::vector<int>{12, 22, 32}));
        EXPECT_EQ(record.GetResultVersion(), before + 3);
    }
    {
        // A time window with no complete beat yet waits: nothing before sample 99.
        CKymOnlineCalcData record = BpRecord({0, 110, 70}, -1);
        CKymOnlineBPCalc calc(record);
        const uint32_t before = record.GetResultVersion();
        Feed(calc, BEAT, 98);
        EXPECT_EQ(record.GetResultVersion(), before);
        std::vector<float> frame(256, 60.0f);
        calc.Calculate(frame.data());
        EXPECT_EQ(record.GetResultVersion(), before + 1);
    }
    {
        // Thresholds stored the wrong way round are put in order in the record.
        CKymOnlineCalcData record = BpRecord({0, 70, 110}, 1);
        CKymOnlineBPCalc calc(record);
        EXPECT_EQ(record.m_parameters, (std::vector<double>{0, 110, 70}));
        EXPECT_EQ(Feed(calc, BEAT, 25), (std::vector<int>{12, 22}));
    }
    {
        // A signal that starts above the upper threshold and never falls below the
        // lower one never crosses.
        CKymOnlineCalcData record = BpRecord({0, 110, 70}, 1);
        CKymOnlineBPCalc calc(record);
        const std::array<double, 4> high = {150, 120, 80, 140};
        EXPECT_TRUE(Feed(calc, high, 400).empty());
    }
    {
        // Percentage mode, 60 and 50 % of a channel shown from 0 to 200: upper 120,
        // lower 100, so beats cross at 130 (samples 3, 13, 23).
        CChannelUnitsSettings units;
        units.SetTop(200.0);
        units.SetBottom(0.0);
        CKymOnlineCalcData record = BpRecord({1, 60, 50}, 1);
        record.m_rangeSettings1 = &units;
        CKymOnlineBPCalc calc(record);
        EXPECT_EQ(Feed(calc, BEAT, 23), (std::vector<int>{13, 23}));
        EXPECT_DOUBLE_EQ(record.m_results[1], 0.23);
        // A wider display puts the thresholds above the signal once it is taken.
        units.SetTop(400.0);
        calc.RefreshRanges();
        EXPECT_TRUE(Feed(calc, BEAT, 60).empty());
    }
}

TEST(KymOnlineBPCalc, BadChannelReadsZeros)
{
    CKymOnlineCalcData record = BpRecord({0, 110, 70}, 1);
    record.m_channels = {100000};
    CKymOnlineBPCalc calc(record);
    std::vector<float> frame(256, 200.0f);
    frame[0] = 0.0f; // the calculation falls back on channel 0
    for (int n = 0; n < 50; ++n)
        EXPECT_FALSE(calc.Calculate(frame.data()));
}

// Expected rows from a separate run of the loop rules in Python over the loop below
// (pressure 10..80, volume 60..100, eight samples per beat at 100 per second,
// absolute thresholds 50 and 20): the first beat has no end-diastolic point (its
// ratio never falls below the start value 0), so ejection fraction and preload-
// adjusted power add 0; later beats use the first beat's ranges to normalise.
// A bar with no result says why: the calculation's watch of its pressure,
// read as a sentence. The beat above (60 to 130) at 100 samples per second,
// 6 s of it, against absolute thresholds worked out by hand: 110/100 find
// beats; 140/100 lie above its peak; 110/50 below its trough; a flat 0 (the
// channel not recorded) stays at 0; 5 s is the least time for a verdict.
TEST(KymOnlineBPCalc, TheWatchSaysWhyNoBeatWasFound)
{
    struct Case
    {
        const char* what;
        std::vector<double> thresholds;
        bool flat;
        int samples;
        const char* hint; // the start of the sentence; "" for none
    };
    const Case cases[] = {
        {"beats found", {0.0, 110.0, 100.0}, false, 600, ""},
        {"never above the upper threshold", {0.0, 140.0, 100.0}, false, 600,
         "No beat found in \"P\": it stayed below the upper threshold 140.0 mmHg (highest 130.0 mmHg)."},
        {"never below the lower threshold", {0.0, 110.0, 50.0}, false, 600,
         "No beat found in \"P\": it never fell below the lower threshold 50.0 mmHg (lowest 60.0 mmHg)."},
        {"a channel that holds nothing", {0.0, 110.0, 100.0}, true, 600,
         "No beat found in \"P\": its value stayed at 0.0 mmHg. Is it recorded?"},
        {"too soon to say", {0.0, 140.0, 100.0}, false, 480, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CKymOnlineCalcData record = BpRecord(c.thresholds, 1);
        std::vector<double> watch;
        {
            CKymOnlineBPCalc calc(record);
            ASSERT_EQ(record.ReadWatch(watch), size_t{CKymOnlineCalcData::WATCH_COUNT}) << "published at the start";
            EXPECT_EQ(watch[CKymOnlineCalcData::WATCH_SAMPLES], 0.0);
            const std::array<double, 10> zeros{};
            Feed(calc, c.flat ? zeros : BEAT, c.samples);
        }
        record.ReadWatch(watch);
        ASSERT_EQ(watch.size(), size_t{CKymOnlineCalcData::WATCH_COUNT});
        // Published every 25 samples (a quarter of a second) and with every row.
        EXPECT_LE(watch[CKymOnlineCalcData::WATCH_SAMPLES], c.samples + 1.0);
        EXPECT_GE(watch[CKymOnlineCalcData::WATCH_SAMPLES], c.samples + 1.0 - 25.0);
        const wxString hint = CKymCycleWatch::DescribeMissing(watch, 100.0, wxS("P"), wxS("mmHg"));
        if (*c.hint == 0)
        {
            EXPECT_TRUE(hint.empty()) << hint;
            continue;
        }
        EXPECT_TRUE(hint.StartsWith(wxString::FromUTF8(c.hint))) << hint;
        EXPECT_TRUE(hint.EndsWith(wxS("in this bar's Setup."))) << hint;
    }

    // Beats found: the watch counts the rows and the crossings (samples 2, 12, ... 592).
    CKymOnlineCalcData record = BpRecord({0.0, 110.0, 100.0}, 1);
    {
        CKymOnlineBPCalc calc(record);
        Feed(calc, BEAT, 599);
    }
    std::vector<double> watch;
    record.ReadWatch(watch);
    EXPECT_EQ(watch[CKymOnlineCalcData::WATCH_CROSSINGS], 60.0);
    EXPECT_EQ(watch[CKymOnlineCalcData::WATCH_ROWS], 59.0);
    EXPECT_EQ(watch[CKymOnlineCalcData::WATCH_LOWEST], 60.0);
    EXPECT_EQ(watch[CKymOnlineCalcData::WATCH_HIGHEST], 130.0);
    // A reset forgets the watch with the results.
    record.Reset();
    EXPECT_EQ(record.ReadWatch(watch), 0u);
}

TEST(KymOnlinePVLoopCalc, RowsFromASyntheticLoop)
{
    const std::array<double, 8> pressure = {10, 10, 60, 80, 70, 40, 20, 10};
    const std::array<double, 8> volume = {100, 100, 100, 80, 60, 60, 80, 100};
    struct Case
    {
        const char* what;
        int last;
        std::vector<double> row;
    };
    const std::vector<Case> cases = {
        {"first beat", 10,
         {0.5, 0.05, 750, 70, 0, 80, 10, 2111.111111, -1666.666667, 100, 60, 60, 0, 60, 45000, 0, 0.266, 200000, 0,
          1.166666667}},
        {"second beat", 18,
         {1.5, 0.14, 750, 70, 10, 80, 10, 2000, -1666.666667, 100, 60, 60, 100, 40, 30000, 40, 0.266, 11111.11111,
          1.111111111, 1.75}},
        {"third beat", 26,
         {2.5, 0.22, 750, 70, 10, 80, 10, 2000, -1666.666667, 100, 60, 60, 100, 40, 30000, 40, 0.266, 11111.11111,
          1.111111111, 1.75}},
    };
    for (const Case& c : cases)
    {
        CKymOnlineCalcData record;
        record.m_kind = CKymOnlineCalcData::KIND_PV_LOOP;
        record.m_channels = {3, 4};
        record.m_parameters = {0, 50, 20};
        record.m_window = 1;
        record.m_sampling_rate = 100.0;
        record.SetResultCount(20);
        CKymOnlinePVLoopCalc calc(record);
        Feed(calc, pressure, c.last, &volume);
        ExpectRow(record, c.row, c.what);
    }
}

TEST(KymOnlinePVLoopCalc, EmptyParametersGetDefaultsAndFlatCyclesStayFinite)
{
    CKymOnlineCalcData record;
    record.m_kind = CKymOnlineCalcData::KIND_PV_LOOP;
    record.m_sampling_rate = 100.0;
    record.SetResultCount(20);
    CKymOnlinePVLoopCalc calc(record);
    EXPECT_EQ(record.m_parameters, (std::vector<double>{1, 60, 50}));

    // Pressure beats over a volume that never moves: no volume range to normalise by.
    CKymOnlineCalcData flat;
    flat.m_channels = {3, 4};
    flat.m_parameters = {0, 50, 20};
    flat.m_sampling_rate = 100.0;
    flat.SetResultCount(20);
    CKymOnlinePVLoopCalc loop(flat);
    const std::array<double, 8> pressure = {10, 10, 60, 80, 70, 40, 20, 10};
    const std::array<double, 8> volume = {50, 50, 50, 50, 50, 50, 50, 50};
    Feed(loop, pressure, 40, &volume);
    // At a constant volume the largest pressure-to-volume ratio is at the peak
    // pressure, beat after beat (an infinite volume scale would lose it).
    EXPECT_EQ(flat.m_results[3], 80.0);
    EXPECT_EQ(flat.m_results[5], 80.0);
}

TEST(KymOnlineCalcData, ResetResultCountAndPublishedRow)
{
    CKymOnlineCalcData record;
    record.m_kind = 3;
    record.m_window = -4;
    record.m_sampling_rate = 1000.0;
    record.m_parameters = {1, 2};
    record.Reset();
    EXPECT_EQ(record.m_sampling_rate, 200.0);
    EXPECT_EQ(record.m_window, 1);
    EXPECT_EQ(record.m_kind, 0);
    EXPECT_TRUE(record.m_parameters.empty());

    record.SetResultCount(20);
    record.m_columnWidths[16] = 80;
    record.m_columnWidths[19] = 90;
    record.SetResultCount(17);
    EXPECT_EQ(record.m_columnWidths.size(), 17u);
    EXPECT_EQ(record.m_columnWidths[16], 80);
    EXPECT_EQ(record.m_columnWidths[0], 50);

    CKymOnlineCalcData empty;
    empty.SetResultCount(17);
    EXPECT_EQ(empty.m_columnWidths, std::vector<int32_t>(17, 50));
    ASSERT_EQ(empty.m_selectedResults.size(), 17u);
    for (int32_t i = 0; i < 17; ++i)
        EXPECT_EQ(empty.m_selectedResults[static_cast<size_t>(i)], i);

    // Reset keeps the widths, the selection, the switch and the second reference.
    CChannelUnitsSettings units;
    empty.m_switched_on = 2;
    empty.m_rangeSettings1 = &units;
    empty.m_rangeSettings2 = &units;
    empty.m_exportFile = L"/tmp/x.txt";
    empty.m_kind = 4;
    empty.Reset();
    EXPECT_EQ(empty.m_switched_on, 2);
    EXPECT_EQ(empty.m_rangeSettings1, nullptr);
    EXPECT_EQ(empty.m_rangeSettings2, &units);
    EXPECT_TRUE(empty.m_exportFile.empty());
    EXPECT_EQ(empty.m_columnWidths.size(), 17u);
    EXPECT_TRUE(empty.m_results.empty());

    // A copy carries the published row.
    CKymOnlineCalcData source;
    source.SetResultCount(3);
    source.m_results = {1, 2, 3};
    source.PublishResults();
    CKymOnlineCalcData copy(source);
    std::vector<double> row;
    EXPECT_EQ(copy.ReadResults(row), 3u);
    EXPECT_EQ(row, (std::vector<double>{1, 2, 3}));
}

// One thread publishes rows whose entries all equal the row's number while another
// reads: every row read is whole (all entries equal) and the numbers never go back.
TEST(KymOnlineCalcData, ReadersNeverSeeAHalfWrittenRow)
{
    CKymOnlineCalcData record;
    record.SetResultCount(21);
    constexpr int ROWS = 20000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int r = 1; r <= ROWS; ++r)
        {
            std::fill(record.m_results.begin(), record.m_results.end(), static_cast<double>(r));
            record.PublishResults();
        }
        done.store(true, std::memory_order_release);
    });
    std::vector<double> row;
    double last = 0.0;
    int torn = 0;
    int backwards = 0;
    for (;;)
    {
        const bool finished = done.load(std::memory_order_acquire);
        ASSERT_EQ(record.ReadResults(row), 21u);
        if (std::any_of(row.begin(), row.end(), [&](double v) { return v != row[0]; }))
            ++torn;
        if (row[0] < last)
            ++backwards;
        last = row[0];
        if (finished)
            break;
    }
    writer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(last, static_cast<double>(ROWS));
    EXPECT_EQ(record.GetResultVersion(), static_cast<uint32_t>(ROWS + 1)); // SetResultCount published one too
}

TEST(CreateOnlineCalculation, TheKindSelectsTheClass)
{
    struct Case
    {
        int32_t kind;
        const char* expected; // class, or "" for none
    };
    const std::vector<Case> cases = {{0, ""},     {1, "pv"},  {2, "bp"}, {5, "bp"}, {9, "bp"}, {10, "cart"},
                                     {11, "mc"},  {12, "osb"}, {13, ""},  {14, ""},  {-1, ""}};
    for (const Case& c : cases)
    {
        CKymOnlineCalcData record;
        record.m_kind = c.kind;
        record.m_sampling_rate = 100.0;
        record.m_window = 1;
        record.SetResultCount(21);
        const std::unique_ptr<CKymOnlineGenericCalcFn> calc = CreateOnlineCalculation(record);
        CKymOnlineGenericCalcFn* object = calc.get();
        const std::string name = !object                                              ? ""
                                 : dynamic_cast<CKymOnlinePVLoopCalc*>(object)        ? "pv"
                                 : dynamic_cast<CKymOnlineBPCalc*>(object)            ? "bp"
                                 : dynamic_cast<CKymOnlineMBCartCalc*>(object)        ? "cart"
                                 : dynamic_cast<CKymOnlineMixingChamberCalc*>(object) ? "mc"
                                 : dynamic_cast<CKymOnlineOSBCalc*>(object)           ? "osb"
                                                                                      : "other";
        EXPECT_EQ(name, c.expected) << c.kind;
    }
    // The biofeedback calculation is inert.
    CKymOnlineCalcData record;
    CKymOnlineBioFeedbackCalc inert(record);
    std::vector<float> frame(256, 1.0f);
    EXPECT_FALSE(inert.Calculate(frame.data()));
}

}  // namespace KymOnlineCardioCalcsTestFile
