// Spike detection on hand-built spike trains, and the classifier window's text form.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "analysis/AutoMarkCalculation.h"
#include "analysis/AutoMarkProgress.h"
#include "analysis/SpikeClassWindow.h"
#include "support/CommaLocale.h"

namespace SpikeDetectionTestFile
{

namespace
{
using Queue = CAutoMarkQueue;

// Spikes of the given shapes (samples from the peak outwards, symmetric) on a zero line.
Queue SpikeTrain(int n, const std::vector<std::pair<int, std::vector<float>>>& spikes)
{
    Queue q(static_cast<size_t>(n), 0.0f);
    for (const auto& [at, shape] : spikes)
        for (size_t k = 0; k < shape.size(); ++k)
        {
            q[static_cast<size_t>(at) + k] = shape[k];
            q[static_cast<size_t>(at) - k] = shape[k];
        }
    return q;
}

class CRecordingProgress : public IAutoMarkProgress
{
public:
    void ShowFoundCycles(const wxString&, int found) override { m_found = found; }
    void ShowStatus(const wxString& text) override { m_texts.push_back(text.ToStdString()); }
    int m_found = 0;
    std::vector<std::string> m_texts;
};

// Sharp spike (half peak reached after 2 samples each way) and a broad one (3 each way).
const std::vector<float> SHARP = {10, 6, 2};
const std::vector<float> BROAD = {8, 6.5f, 5, 2};
} // namespace

TEST(FindSpikes, MeasuresEverySpikeTheLastToo)
{
    // 100 Hz, snippets of 0.1 s: F = 10, h = 5 (the tenth of a second that a snippet
    // never goes below). Five spikes, all five measured.
    const Queue x = SpikeTrain(400, {{50, SHARP}, {120, BROAD}, {190, {12, 7, 1}}, {260, SHARP}, {330, SHARP}});
    std::vector<int32_t> positions;
    std::vector<SpikeRecord> records;
    std::vector<Queue> waves;
    CRecordingProgress progress;
    CAutoMarkCalculation().FindSpikes(x, positions, records, waves, 100.0f, 0, -1, {0, 0, 0, 3, 1, 0.1},
                                      &progress, 0.5);
    EXPECT_EQ(positions, (std::vector<int32_t>{50, 120, 190, 260, 330}));
    ASSERT_EQ(records.size(), 7u);
    ASSERT_EQ(waves.size(), 5u);
    const struct
    {
        int32_t at;
        double peak, width;
    } expected[] = {{50, 10, 40000}, {120, 8, 60000}, {190, 12, 40000}, {260, 10, 40000}, {330, 10, 40000}};
    // Widths: samples above half the peak forward (peak included) plus backward (peak
    // again), times 10 000 us: 10 6 | 2 gives 2 + 2; 8 6.5 5 | 2 gives 3 + 3; 12 7 | 1, 2 + 2.
    for (size_t k = 0; k < 5; ++k)
    {
        EXPECT_EQ(records[k].m_position, expected[k].at);
        EXPECT_EQ(records[k].m_absolute_position, 50 + expected[k].at);
        EXPECT_DOUBLE_EQ(records[k].m_peak, expected[k].peak);
        EXPECT_EQ(records[k].m_class, 0);
        EXPECT_EQ(records[k].m_third, 0.0);
        EXPECT_DOUBLE_EQ(records[k].m_width, expected[k].width);
    }
    // Range records: minimum then maximum, third fields 1e9 and -1e9 on a first run.
    EXPECT_DOUBLE_EQ(records[5].m_peak, 8.0);
    EXPECT_DOUBLE_EQ(records[5].m_width, 40000.0);
    EXPECT_DOUBLE_EQ(records[5].m_third, 1e9);
    EXPECT_DOUBLE_EQ(records[6].m_peak, 12.0);
    EXPECT_DOUBLE_EQ(records[6].m_width, 60000.0);
    EXPECT_DOUBLE_EQ(records[6].m_third, -1e9);
    // Snippet: x[E - 5 .. E] then x[E + 1 .. E + 4].
    EXPECT_EQ(waves[0], (Queue{0, 0, 0, 2, 6, 10, 6, 2, 0, 0}));
    EXPECT_EQ(waves[1], (Queue{0, 0, 2, 5, 6.5f, 8, 6.5f, 5, 2, 0}));
    EXPECT_EQ(waves[4], (Queue{0, 0, 0, 2, 6, 10, 6, 2, 0, 0}));
    EXPECT_EQ(progress.m_found, 5);
    EXPECT_EQ(progress.m_texts, (std::vector<std::string>{"Finding Spikes", "Detecting Peaks", "Detected 5 spikes",
                                                           "Calculating Classifier Parameters for cycle# 0",
                                                           "Done: Detecting Spikes"}));
}

TEST(FindSpikes, RangesCarryOverAndSpikesNearTheEdgesAreSkipped)
{
    // 1 kHz with a snippet length of 0: F = 100, h = 50, so the search starts at 51 and a
    // spike needs 50 samples after it. The spike at 20 is never found; the one at 980 is
    // found but has no room for its snippet, nor has the one at 995.
    const Queue x = SpikeTrain(1000, {{20, SHARP}, {300, SHARP}, {600, BROAD}, {980, SHARP}, {995, {9, 1}}});
    std::vector<int32_t> positions;
    SpikeRecord oldMinimum, oldMaximum;
    oldMinimum.m_peak = 9.0;
    oldMinimum.m_width = 1000.0;
    oldMinimum.m_third = 7.0;
    oldMinimum.m_class = 3;
    oldMaximum.m_peak = 9.5;
    oldMaximum.m_width = 3000.0;
    oldMaximum.m_third = -7.0;
    SpikeRecord earlier;
    earlier.m_position = 42;
    std::vector<SpikeRecord> records = {earlier, oldMinimum, oldMaximum};
    std::vector<Queue> waves;
    CAutoMarkCalculation().FindSpikes(x, positions, records, waves, 1000.0f, 0, -1, {0, 0, 0, 1, 3, 0.0}, nullptr, 2.0);
    EXPECT_EQ(positions, (std::vector<int32_t>{300, 600, 980, 995}));
    ASSERT_EQ(records.size(), 5u); // the earlier spike, two new ones, the two ranges
    ASSERT_EQ(waves.size(), 2u);
    EXPECT_EQ(waves[0].size(), 100u);
    EXPECT_EQ(records[0].m_position, 42);
    EXPECT_EQ(records[1].m_absolute_position, 2300);
    EXPECT_EQ(records[2].m_position, 600);
    EXPECT_DOUBLE_EQ(records[2].m_width, 6000.0);
    EXPECT_DOUBLE_EQ(records[3].m_peak, 8.0);     // new smallest peak
    EXPECT_DOUBLE_EQ(records[3].m_width, 1000.0); // old smallest width stays
    EXPECT_DOUBLE_EQ(records[3].m_third, 7.0);
    EXPECT_EQ(records[3].m_class, 3);
    EXPECT_DOUBLE_EQ(records[4].m_peak, 10.0);
    EXPECT_DOUBLE_EQ(records[4].m_width, 6000.0);
    EXPECT_DOUBLE_EQ(records[4].m_third, -7.0);
}

TEST(FindSpikes, WithoutAMeasurableSpikeOnlyTheRangesAreLeft)
{
    // 100 Hz, snippets of 0.1 s (F = 10, h = 5). A lone spike is measured like any
    // other; without a usable rate nothing is measured.
    const struct
    {
        const char* what;
        Queue x;
        float rate;
        size_t found;    // spikes found
        size_t measured; // of which measured
    } cases[] = {{"flat", Queue(300, 0.0f), 100.0f, 0, 0},
                 {"one spike", SpikeTrain(300, {{150, SHARP}}), 100.0f, 1, 1},
                 {"empty", Queue(), 100.0f, 0, 0},
                 {"rate 0", SpikeTrain(300, {{100, SHARP}, {200, SHARP}}), 0.0f, 2, 0},
                 {"rate not a number", SpikeTrain(300, {{100, SHARP}, {200, SHARP}}),
                  std::numeric_limits<float>::quiet_NaN(), 2, 0}};
    for (const auto& c : cases)
    {
        std::vector<int32_t> positions = {7};
        std::vector<SpikeRecord> records;
        std::vector<Queue> waves;
        CAutoMarkCalculation().FindSpikes(c.x, positions, records, waves, c.rate, 0, -1, {0, 0, 0, 3, 1, 0.1},
                                          nullptr, 0.0);
        EXPECT_EQ(records.size(), c.measured + 2) << c.what;
        EXPECT_EQ(waves.size(), c.measured) << c.what;
        EXPECT_EQ(positions.size(), c.found) << c.what;
    }
}

TEST(SpikeClassWindow, TextRoundTripInAnyLocale)
{
    for (const bool comma : {false, true})
    {
        SCOPED_TRACE(comma ? "de_DE.UTF-8" : "C");
        std::optional<CScopedCommaLocale> guard;
        if (comma)
        {
            guard.emplace();
            VGF_REQUIRE_COMMA_LOCALE(*guard);
        }
        SpikeClassWindow w;
        w.m_peak_upper = 2.5;
        w.m_peak_lower = 0.0001234567;
        w.m_width_upper = 1500;
        w.m_width_lower = -12.75;
        w.m_colour = wxColour(10, 20, 30);
        const wxString text = w.ToString();
        const wxString sep(SpikeClassWindow::SEPARATOR);
        EXPECT_EQ(text, "2" + sep + "2.5" + sep + "0.0001234567" + sep + "1500" + sep + "-12.75" + sep +
                            "rgb(10, 20, 30)");
        SpikeClassWindow r;
        EXPECT_TRUE(r.FromString(text));
        EXPECT_DOUBLE_EQ(r.m_peak_upper, 2.5);
        EXPECT_EQ(r.m_peak_lower, 0.0001234567); // every digit back
        EXPECT_DOUBLE_EQ(r.m_width_upper, 1500);
        EXPECT_DOUBLE_EQ(r.m_width_lower, -12.75);
        EXPECT_EQ(r.m_colour, wxColour(10, 20, 30)); // the commas of rgb() survive
    }
}

TEST(SpikeClassWindow, ReadsOlderFormsAndKeepsWhatIsNotANumber)
{
    const struct
    {
        const char* what;
        wxString text;
        double limits[4];
        wxColour colour;
    } cases[] = {
        {"comma form", "1,10.5,2,500,100,#FF0000", {10.5, 2, 500, 100}, wxColour(255, 0, 0)},
        {"comma form with 0x1D", wxString("0,3,1") + wxUniChar(0x1D) + "9,4", {3, 1, 9, 4}, wxColour(1, 2, 3)},
        {"not numbers", wxString("2") + wxUniChar(0x1D) + "x" + wxUniChar(0x1D) + "1,5" + wxUniChar(0x1D) + "7" +
                            wxUniChar(0x1D) + "",
         {-1, -2, 7, -4}, wxColour(1, 2, 3)},
        {"short", "2", {-1, -2, -3, -4}, wxColour(1, 2, 3)},
    };
    for (const auto& c : cases)
    {
        SpikeClassWindow w;
        w.m_peak_upper = -1;
        w.m_peak_lower = -2;
        w.m_width_upper = -3;
        w.m_width_lower = -4;
        w.m_colour = wxColour(1, 2, 3);
        EXPECT_TRUE(w.FromString(c.text)) << c.what;
        EXPECT_DOUBLE_EQ(w.m_peak_upper, c.limits[0]) << c.what;
        EXPECT_DOUBLE_EQ(w.m_peak_lower, c.limits[1]) << c.what;
        EXPECT_DOUBLE_EQ(w.m_width_upper, c.limits[2]) << c.what;
        EXPECT_DOUBLE_EQ(w.m_width_lower, c.limits[3]) << c.what;
        EXPECT_EQ(w.m_colour, c.colour) << c.what;
    }
}

TEST(SpikeClassWindow, DraggedLimitsReadBackExactly)
{
    // Limits as a drag leaves them: range minimum + span x pixel / width, rarely a
    // short decimal. Six digits would put 2.9400000000000004 at 2.94, and a spike of
    // that height would change its type after a save and open.
    const double cases[] = {-0.1 + 15.2 * (80.0 / 400.0), 1960.0 + 6080.0 * (1.0 - 73.0 / 293.0), 1.0 / 3.0,
                            1.0e-7 / 3.0, 12345.678901234, -6.02e23, 0.0};
    for (const double v : cases)
    {
        SpikeClassWindow w;
        w.m_peak_upper = v;
        w.m_peak_lower = -v;
        w.m_width_upper = v * 7.0;
        w.m_width_lower = v / 7.0;
        w.m_colour = wxColour(1, 2, 3);
        SpikeClassWindow r;
        ASSERT_TRUE(r.FromString(w.ToString())) << v;
        EXPECT_EQ(r.m_peak_upper, w.m_peak_upper) << w.ToString();
        EXPECT_EQ(r.m_peak_lower, w.m_peak_lower) << w.ToString();
        EXPECT_EQ(r.m_width_upper, w.m_width_upper) << w.ToString();
        EXPECT_EQ(r.m_width_lower, w.m_width_lower) << w.ToString();
    }
}

TEST(SpikeClassWindow, OrderLimitPairsAndContains)
{
    SpikeClassWindow w;
    w.m_peak_upper = 1;
    w.m_peak_lower = 5;
    w.m_width_upper = 300;
    w.m_width_lower = 100;
    OrderLimitPairs(w);
    EXPECT_EQ(w.m_peak_upper, 5);
    EXPECT_EQ(w.m_peak_lower, 1);
    EXPECT_EQ(w.m_width_upper, 300);
    EXPECT_EQ(w.m_width_lower, 100);
    EXPECT_TRUE(w.Contains(1, 100));
    EXPECT_FALSE(w.Contains(5, 200)); // upper limits are outside
    EXPECT_FALSE(w.Contains(3, 300));
    EXPECT_FALSE(w.Contains(0.5, 200));
}

}  // namespace SpikeDetectionTestFile
