// The spike model on a hand-built trace: detection, sorting into overlapping types,
// the per-type measures after marks, the histogram and the export texts. Every
// expected value is worked by hand in the comments.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "analysis/AutoMarkCalculation.h"
#include "analysis/SpikeAnalysis.h"

namespace SpikeAnalysisTestFile
{
namespace
{
// 1 kHz, 1000 samples, the block starting 2 s into the recording. Large spikes
// (10, 6, 2 either side: 2 + 2 samples above half = 4000 us) at 100, 300, 500, 700;
// small ones (5, 4, 3, 0.5: 3 + 3 samples above 2.5 = 6000 us) at 200, 400, 650.
constexpr double RATE = 1000.0;
const std::vector<int> LARGE = {100, 300, 500, 700};
const std::vector<int> SMALL = {200, 400, 650};

CAutoMarkQueue Trace()
{
    CAutoMarkQueue q(1000, 0.0f);
    auto put = [&](int at, const std::vector<float>& shape) {
        for (size_t k = 0; k < shape.size(); ++k)
            q[static_cast<size_t>(at) + k] = q[static_cast<size_t>(at) - k] = shape[k];
    };
    for (int at : LARGE)
        put(at, {10, 6, 2});
    for (int at : SMALL)
        put(at, {5, 4, 3, 0.5f});
    return q;
}

struct Detected
{
    std::vector<int32_t> positions;
    std::vector<SpikeRecord> records;
    std::vector<CAutoMarkQueue> waves;
};

Detected Detect()
{
    Detected d;
    // Thresholds 3 and 1; a tenth of a second of waveform: 100 samples, centre 50.
    CAutoMarkCalculation().FindSpikes(Trace(), d.positions, d.records, d.waves, static_cast<float>(RATE), 0, -1,
                                      {0, 0, 0, 3, 1, 0.1}, nullptr, 2.0);
    return d;
}

SpikeType Box(double heightLower, double heightUpper, double widthLower, double widthUpper)
{
    SpikeType t;
    t.m_peak_lower = heightLower;
    t.m_peak_upper = heightUpper;
    t.m_width_lower = widthLower;
    t.m_width_upper = widthUpper;
    return t;
}
} // namespace

TEST(SpikeAnalysis, DetectsEverySpikeWithItsHeightWidthAndAbsoluteIndex)
{
    const Detected d = Detect();
    ASSERT_EQ(SpikeCount(d.records), 7u);
    ASSERT_EQ(d.waves.size(), 7u);
    const struct
    {
        int at;
        double height, width;
    } expected[] = {{100, 10, 4000}, {200, 5, 6000}, {300, 10, 4000}, {400, 5, 6000},
                    {500, 10, 4000}, {650, 5, 6000}, {700, 10, 4000}};
    for (size_t k = 0; k < 7; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(d.records[k].m_position, expected[k].at);
        EXPECT_EQ(d.records[k].m_absolute_position, 2000 + expected[k].at);
        EXPECT_DOUBLE_EQ(d.records[k].m_peak, expected[k].height);
        EXPECT_DOUBLE_EQ(d.records[k].m_width, expected[k].width);
        EXPECT_EQ(d.waves[k].size(), 100u);
        EXPECT_FLOAT_EQ(d.waves[k][50], static_cast<float>(expected[k].height));
    }
    // Summary records: smallest then largest.
    EXPECT_DOUBLE_EQ(d.records[7].m_peak, 5.0);
    EXPECT_DOUBLE_EQ(d.records[7].m_width, 4000.0);
    EXPECT_DOUBLE_EQ(d.records[8].m_peak, 10.0);
    EXPECT_DOUBLE_EQ(d.records[8].m_width, 6000.0);
}

TEST(SpikeAnalysis, WaveformWindowAndThresholds)
{
    const struct
    {
        double rate, duration;
        int64_t length;
    } cases[] = {{20000, 0.002, 2000}, {1000, 0.5, 500}, {100, 0.0, 10}, {0, 1.0, 0}, {1000, -1.0, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(SpikeWaveformLength(c.rate, c.duration), c.length) << c.rate << " " << c.duration;
    const SpikeThresholds t = SpikeDetectionThresholds(10.0, -5.0, 20.0);
    EXPECT_DOUBLE_EQ(t.upper, 0.5);
    EXPECT_DOUBLE_EQ(t.lower, -0.25);
    EXPECT_EQ(SpikeTypeName(0), "Unsorted");
    EXPECT_EQ(SpikeTypeName(1), "Type A");
    EXPECT_EQ(SpikeTypeName(26), "Type Z");
    EXPECT_EQ(SpikeTypeName(27), "Type [");
    EXPECT_EQ(SpikeNewTypeColour(5, *wxLIGHT_GREY), wxColour(0, 255, 255));
    EXPECT_EQ(SpikeNewTypeColour(6, wxColour(192, 192, 192)), wxColour(192, 192, 192));
    // Sorting ranges: 1.02 spans either side; alike spikes get a tenth of the value, at least 1.
    const SpikeRange spread = SpikeSortingRange(5.0, 10.0);
    EXPECT_DOUBLE_EQ(spread.lower, 5.0 - 5.1f);
    EXPECT_DOUBLE_EQ(spread.upper, 10.0 + 5.1f);
    const SpikeRange alike = SpikeSortingRange(3000.0, 3000.0);
    EXPECT_DOUBLE_EQ(alike.lower, 2700.0);
    EXPECT_DOUBLE_EQ(alike.upper, 3300.0);
    EXPECT_DOUBLE_EQ(SpikeSortingRange(0.5, 0.5).upper, 1.5);
}

TEST(SpikeAnalysis, OverlappingTypesFirstMatchWins)
{
    Detected d = Detect();
    // A holds the large spikes only; B holds both sizes, so the large ones match A
    // first and stay there; C (never reached for either) would hold all.
    std::vector<SpikeType> types = {UnsortedSpikeType(), Box(8, 20, 0, 5000), Box(4, 20, 0, 10000),
                                    Box(0, 100, 0, 100000)};
    std::vector<std::vector<float>> averages;
    ASSERT_TRUE(SortSpikes(d.records, d.waves, types, averages));
    const int32_t expected[] = {1, 2, 1, 2, 1, 2, 1};
    for (size_t k = 0; k < 7; ++k)
        EXPECT_EQ(d.records[k].m_class, expected[k]) << k;
    // Unsorted takes the summary extremes.
    EXPECT_DOUBLE_EQ(types[0].m_peak_upper, 10.0);
    EXPECT_DOUBLE_EQ(types[0].m_peak_lower, 5.0);
    EXPECT_DOUBLE_EQ(types[0].m_width_upper, 6000.0);
    EXPECT_DOUBLE_EQ(types[0].m_width_lower, 4000.0);
    ASSERT_EQ(averages.size(), 4u);
    EXPECT_FLOAT_EQ(averages[1][50], 10.0f);
    EXPECT_FLOAT_EQ(averages[1][52], 2.0f);
    EXPECT_FLOAT_EQ(averages[2][50], 5.0f);
    EXPECT_FLOAT_EQ(averages[2][53], 0.5f);
    EXPECT_FLOAT_EQ(averages[3][50], 0.0f);

    // A height at a lower limit belongs to the type; at the upper limit it does not.
    types = {UnsortedSpikeType(), Box(5, 10, 0, 10000)};
    ASSERT_TRUE(SortSpikes(d.records, d.waves, types, averages));
    EXPECT_EQ(d.records[0].m_class, 0); // height 10 = upper
    EXPECT_EQ(d.records[1].m_class, 1); // height 5 = lower

    // Without a spike nothing changes.
    std::vector<SpikeRecord> none(2);
    EXPECT_FALSE(SortSpikes(none, {}, types, averages));
    EXPECT_DOUBLE_EQ(types[0].m_peak_upper, 10.0);
}

TEST(SpikeAnalysis, MeasuresPerTypeAfterTheMarks)
{
    Detected d = Detect();
    std::vector<SpikeType> types = {UnsortedSpikeType(), Box(8, 20, 0, 5000), Box(4, 20, 0, 10000)};
    std::vector<std::vector<float>> averages;
    ASSERT_TRUE(SortSpikes(d.records, d.waves, types, averages));
    // B at 2 s, 0 .. 0.45 s after it: absolute [2000, 2450). S at 2.45 s, 0 .. 0.3 s:
    // [2450, 2750). No R mark.
    const std::array<SpikeMarkWindow, 3> windows = {SpikeWindowAfterMark(RATE, 2.0, 0.0, 0.45),
                                                    SpikeWindowAfterMark(RATE, 2.45, 0.0, 0.3),
                                                    SpikeWindowAfterMark(RATE, -1.0, 0.0, 0.3)};
    EXPECT_EQ(windows[0].start, 2000);
    EXPECT_EQ(windows[0].end, 2450);
    EXPECT_FALSE(windows[2].chosen);
    auto rows = SpikeGroupMeasures(d.records, averages, types.size(), RATE, windows);
    ASSERT_EQ(rows.size(), 3u);
    const double _ = -1.0;
    // Columns: -, height, width, B/S/R freq, B/S/R period (s), B/S/R count.
    // Unsorted has no spike: blanks for its shape, counts 0.
    // A: B window 2100, 2300 -> period 0.2 s, 5 Hz; S window 2500, 2700 -> the same.
    // B: B window 2200, 2400 -> 0.2 s, 5 Hz; S window 2650 alone -> count 1, blanks.
    const std::vector<std::vector<double>> expected = {
        {_, _, _, _, _, _, _, _, _, 0, 0, 0},
        {_, 10, 4000, 5, 5, _, 0.2, 0.2, _, 2, 2, 0},
        {_, 5, 6000, 5, _, _, 0.2, _, _, 2, 1, 0}};
    for (size_t t = 0; t < 3; ++t)
        for (size_t j = 0; j < SPIKE_COLUMN_COUNT; ++j)
            EXPECT_NEAR(rows[t][j], expected[t][j], 1e-9) << "type " << t << " column " << j;

    // An excluded member of A (the spike at 2100) counts for Unsorted.
    d.records[0].m_class = -1;
    rows = SpikeGroupMeasures(d.records, averages, types.size(), RATE, windows);
    EXPECT_EQ(rows[0][SPIKE_COUNT], 1.0);
    EXPECT_EQ(rows[1][SPIKE_COUNT], 1.0);
    EXPECT_EQ(rows[1][SPIKE_PERIOD], -1.0);
    EXPECT_EQ(rows[1][SPIKE_HEIGHT], 10.0); // still in A's average until the next sort

    // Two spikes at one index: period 0, frequency blank.
    std::vector<SpikeRecord> twins = d.records;
    twins[2].m_absolute_position = twins[0].m_absolute_position = 2300;
    twins[0].m_class = 1;
    rows = SpikeGroupMeasures(twins, averages, types.size(), RATE, windows);
    EXPECT_EQ(rows[1][SPIKE_PERIOD], 0.0);
    EXPECT_EQ(rows[1][SPIKE_FREQ], -1.0);

    // A type added since the sort has no average: the rows stop before it.
    EXPECT_EQ(SpikeGroupMeasures(d.records, averages, 4, RATE, windows).size(), 3u);
    EXPECT_FALSE(SpikeMeasuresComplete(SpikeGroupMeasures(d.records, averages, 4, RATE, windows), 4));
    // Fewer than three spikes: nothing.
    std::vector<SpikeRecord> two = {d.records[0], d.records[1], d.records[7], d.records[8]};
    EXPECT_TRUE(SpikeGroupMeasures(two, averages, 3, RATE, windows).empty());
}

// The bin count is ceil((last - first + 1) / bin) + 1: spikes at 1000, 1500 and 2600
// at 1 kHz in bins of 1 s give ceil(1601 / 1000) + 1 = 3 bins, the three spikes in
// bins 0, 0 and 1 and the last bin empty.
TEST(SpikeAnalysis, HistogramBinCount)
{
    auto spikes = [](std::vector<int32_t> at, std::vector<int32_t> types) {
        std::vector<SpikeRecord> records(at.size() + 2); // the two summary records last
        for (size_t k = 0; k < at.size(); ++k)
        {
            records[k].m_absolute_position = at[k];
            records[k].m_class = types[k];
        }
        return records;
    };
    struct Case
    {
        const char* name;
        std::vector<int32_t> at, types;
        double rate, bin;
        std::vector<std::vector<double>> bins;
    };
    const Case cases[] = {
        {"worked example", {1000, 1500, 2600}, {0, 0, 0}, 1000, 1.0, {{2, 1, 0}}},
        // 1000 samples per bin from 0: ceil(2001 / 1000) + 1 = 4; the spike at 2000
        // opens bin 2.
        {"last spike on a bin edge", {0, 999, 2000}, {0, 1, 1}, 1000, 1.0, {{1, 0, 0, 0}, {1, 0, 1, 0}}},
        // An excluded member of A (-1) counts for Unsorted; bins of 0.5 s at 2 kHz.
        {"excluded spike", {10, 1200, 2300}, {1, -1, 1}, 2000, 0.5, {{0, 1, 0, 0}, {1, 0, 1, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpikeHistogram(spikes(c.at, c.types), c.bins.size(), c.rate, c.bin), c.bins);
    }
}

TEST(SpikeAnalysis, HistogramAndExports)
{
    Detected d = Detect();
    std::vector<SpikeType> types = {UnsortedSpikeType(), Box(8, 20, 0, 5000), Box(4, 20, 0, 10000)};
    std::vector<std::vector<float>> averages;
    ASSERT_TRUE(SortSpikes(d.records, d.waves, types, averages));
    // Bins of 0.25 s (250 samples) from 2100: A at offsets 0, 200, 400, 600 -> bins
    // 0, 0, 1, 2; B at 100, 300, 550 -> 0, 1, 2; ceil(601 / 250) + 1 = 4 bins.
    const auto bins = SpikeHistogram(d.records, 3, RATE, 0.25);
    ASSERT_EQ(bins.size(), 3u);
    EXPECT_EQ(bins[0], (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(bins[1], (std::vector<double>{2, 1, 1, 0}));
    EXPECT_EQ(bins[2], (std::vector<double>{1, 1, 1, 0}));
    EXPECT_TRUE(SpikeHistogram(d.records, 3, RATE, 0.0).empty());

    // One comma layout: the header names Time, Unsorted, Type A and Type B, each
    // followed by a comma; the bin start "%f", the counts "%g", each with its comma.
    const wxString histogram = SpikeHistogramExportText(bins, 0.25);
    EXPECT_EQ(histogram, "Spike Histogram Data\r\nTime,Unsorted,Type A,Type B,\r\n0.000000,0,2,1,\r\n"
                         "0.250000,0,1,1,\r\n0.500000,0,1,1,\r\n0.750000,0,0,0,\r\n");
    // The window of the large spike at 700 starts at 650, on the small spike's peak 5:
    // A's average starts at 5 / 4. The groups in type order, Unsorted first.
    const wxString average = SpikeAverageExportText(averages, RATE);
    EXPECT_TRUE(average.StartsWith("Average SPIKE Cycle Data\r\nTime (ms),Group1,Group2,Group3,\r\n"
                                   "0.000000,0.000000,1.250000,0.000000,\r\n"))
        << average.Left(120);
    EXPECT_NE(average.Find("\r\n50.000000,0.000000,10.000000,5.000000,\r\n"
                           "51.000000,0.000000,6.000000,4.000000,\r\n"),
              wxNOT_FOUND);
    // The time is rounded to single precision before it is written: at 3 kHz sample
    // 37037 is at 12345.666667 ms, in single precision 12345.666992.
    const wxString longWave = SpikeAverageExportText({std::vector<float>(37038, 0.5f)}, 3000.0);
    EXPECT_TRUE(longWave.EndsWith("\r\n12345.666992,0.500000,\r\n")) << longWave.Right(40);
    wxString error;
    EXPECT_FALSE(WriteSpikeExport("/nonexistent-folder/x.txt", average, error));
    EXPECT_TRUE(error.Contains("/nonexistent-folder/x.txt"));
    EXPECT_FALSE(WriteSpikeExport("/tmp/unused.txt", wxString(), error));
}

} // namespace SpikeAnalysisTestFile
