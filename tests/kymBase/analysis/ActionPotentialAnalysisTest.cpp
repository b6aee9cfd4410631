// The action potentials of a selection, their cursor values, the average of the
// ticked ones and its export. The signal: six triangular potentials at 1 kHz (one
// sample a millisecond), apexes at 100, 200, ... 600, each rising from 0 at apex - 20
// by 3 a sample to 60 and falling by 1.5 a sample back to 0 at apex + 40. Expected
// values are worked by hand from the written rules (comments give the steps).
#include <gtest/gtest.h>

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <cmath>
#include <vector>

#include "analysis/ActionPotentialAnalysis.h"
#include "analysis/OfflineCalcData.h"

namespace ActionPotentialAnalysisTestFile
{
namespace
{
constexpr float RATE = 1000.0f;
constexpr int APEX[] = {100, 200, 300, 400, 500, 600};

float Triangle(int i)
{
    for (int p : APEX)
    {
        if (i >= p - 20 && i <= p)
            return 3.0f * static_cast<float>(i - (p - 20));
        if (i > p && i < p + 40)
            return 60.0f - 1.5f * static_cast<float>(i - p);
    }
    return 0.0f;
}

CAutoMarkQueue Train(int n = 700)
{
    CAutoMarkQueue x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = Triangle(i);
    return x;
}

// A record as the window saves it: sensitivity 2, windows 30 ms before the peak and
// 80 ms long, baseline over the first 10 ms, search windows wide open.
COfflineCalcData Record(double ignore = 0)
{
    COfflineCalcData r;
    r.m_analysis_type = 7;
    r.m_channels = {0, -1};
    r.m_parameters = {0, 2, 30, 60, 90, 0, 0, 0, 30, 80, 0, 0, 10, 1, 0, 100000, 0, 100000, ignore};
    return r;
}
} // namespace

TEST(ActionPotentialAnalysis, DerivativeIsTheSlopePerSecondAfterTenSamples)
{
    // x = 2 h: S(h) - S(h-3) = 18, times rate / 9 = 2 * rate.
    CAutoMarkQueue ramp(40);
    for (size_t h = 0; h < ramp.size(); ++h)
        ramp[h] = 2.0f * static_cast<float>(h);
    const SActionPotentialSignals s = ActionPotentialSignals(ramp, RATE, 4.0);
    for (size_t h = 0; h < 10; ++h)
        EXPECT_EQ(s.derivative[h], 0.0f) << h;
    for (size_t h = 10; h < ramp.size(); ++h)
        EXPECT_NEAR(s.derivative[h], 2000.0f, 1e-3f) << h;
    EXPECT_NEAR(s.largest, 2000.0f, 1e-3f);
    EXPECT_EQ(s.smallest, 0.0f);
    EXPECT_NEAR(s.upper, 500.0f, 1e-3f);
    EXPECT_EQ(s.lower, 0.0f);
}

TEST(ActionPotentialAnalysis, SelectionMeasuresEveryPeakTheLastToo)
{
    const CAutoMarkQueue x = Train();
    const COfflineCalcData record = Record();
    const SActionPotentialSignals s = ActionPotentialSignals(x, RATE, 2.0);
    // Rising slope 3 a sample = 3000 per second, falling -1500.
    EXPECT_NEAR(s.largest, 3000.0f, 0.01f);
    EXPECT_NEAR(s.smallest, -1500.0f, 0.01f);
    const SActionPotentialSelection found = FindActionPotentials(record, x, s, RATE, 0.0, 699.0);
    EXPECT_EQ(found.peaks, (CAutoMarkIndices{100, 200, 300, 400, 500, 600}));
    // The last potential falls back to 0 at 640, its window ends at 650: it is whole.
    ASSERT_EQ(found.rows.size(), 6u);
    EXPECT_EQ(found.numbers, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(found.window_starts, (std::vector<int32_t>{70, 170, 270, 370, 470, 570}));
    EXPECT_EQ(found.past_end, 0);
    EXPECT_EQ(found.longest, 96); // 80 x 1.2
    for (size_t j = 0; j < found.rows.size(); ++j)
    {
        const std::vector<double>& row = found.rows[j];
        const double p = APEX[j];
        ASSERT_EQ(row.size(), 49u);
        EXPECT_EQ(found.windows[j].size(), 80u);
        EXPECT_EQ(row[1], static_cast<double>(j + 1));
        EXPECT_NEAR(row[2], (p - 30) / 1000.0, 1e-6);
        EXPECT_NEAR(row[3], j == 0 ? -1.0 : 0.1, 1e-6) << j;
        EXPECT_NEAR(row[4], j == 0 ? -1.0 : 10.0, 1e-4) << j;
        EXPECT_DOUBLE_EQ(row[5], 60.0);
        EXPECT_DOUBLE_EQ(row[6], 0.0);
        EXPECT_DOUBLE_EQ(row[7], 60.0);
        EXPECT_DOUBLE_EQ(row[10], 0.0);
        // Peak start: back from the last steepest rise while the derivative is above 0:
        // apex - 20. Rise time 20 ms.
        EXPECT_DOUBLE_EQ(row[37], p - 20);
        EXPECT_DOUBLE_EQ(row[20], 20.0);
        EXPECT_DOUBLE_EQ(row[32], p);
        // Stop: back from the end to x >= 6 (apex + 36), then on while the derivative
        // falls; it is 0 once x[h-5 .. h] are all 0: apex + 45. Duration 65 ms.
        EXPECT_DOUBLE_EQ(row[42], p + 45);
        EXPECT_DOUBLE_EQ(row[22], 65.0);
        EXPECT_DOUBLE_EQ(row[24], 0.0);
        // The triangle's area, 60 x 60 / 2, less its last trapezoid (1.5 / 2): mV.ms.
        EXPECT_NEAR(row[25], 1799.25, 1e-9);
        // Onset: the first derivative above 300 after the baseline, at apex - 19.
        EXPECT_DOUBLE_EQ(row[44], 11.0);
        EXPECT_DOUBLE_EQ(row[45], 0.0);
    }
}

TEST(ActionPotentialAnalysis, SelectionEdges)
{
    const CAutoMarkQueue x = Train();
    const SActionPotentialSignals s = ActionPotentialSignals(x, RATE, 2.0);
    struct Case
    {
        const char* what;
        double ignore, c1, c2;
        std::vector<int32_t> numbers;
        int32_t start, end;
    };
    const Case cases[] = {
        // Two ignored of six: peaks 3 to 6, the first without a period.
        {"ignore two", 2, 0, 699, {3, 4, 5, 6}, 0, 699},
        {"cursors reversed", 0, 699, 0, {1, 2, 3, 4, 5, 6}, 0, 699},
        // The potential at 300 has fallen back by 340, before the selection ends.
        {"negative start", 0, -50, 350, {1, 2, 3}, 0, 350},
        {"end beyond the data", 0, 250, 5000, {1, 2, 3, 4}, 250, 700},
        {"all but one ignored", 5, 0, 699, {6}, 0, 699},
        {"all ignored", 6, 0, 699, {}, 0, 699},
        {"one peak", 0, 50, 150, {1}, 50, 150},
        // The selection ends on the rise of the sixth potential (apex 600): its largest
        // sample is the selection's last, no potential.
        {"end on a rise", 0, 0, 595, {1, 2, 3, 4, 5}, 0, 595},
    };
    for (const Case& c : cases)
    {
        const SActionPotentialSelection found = FindActionPotentials(Record(c.ignore), x, s, RATE, c.c1, c.c2);
        EXPECT_EQ(found.numbers, c.numbers) << c.what;
        EXPECT_EQ(found.rows.size(), c.numbers.size()) << c.what;
        EXPECT_EQ(found.start, c.start) << c.what;
        EXPECT_EQ(found.end, c.end) << c.what;
        if (!found.rows.empty())
        {
            EXPECT_EQ(found.rows[0][3], -1.0) << c.what;
            EXPECT_EQ(found.rows[0][1], c.numbers[0]) << c.what;
        }
    }
}

TEST(ActionPotentialAnalysis, AWindowRunningPastTheDataIsNotMeasured)
{
    // Data ends at 620. With 150 ms windows from 30 ms before each peak, the window of
    // the peak at 500 (470 .. 620) fits exactly; that of the peak at 600 (570 .. 720)
    // would run past the data: that potential is left out, and counted.
    const CAutoMarkQueue x = Train(620);
    COfflineCalcData record = Record();
    record.m_parameters[9] = 150;
    const SActionPotentialSignals s = ActionPotentialSignals(x, RATE, 2.0);
    const SActionPotentialSelection found = FindActionPotentials(record, x, s, RATE, 0, 619);
    EXPECT_EQ(found.peaks.size(), 6u);
    ASSERT_EQ(found.rows.size(), 5u);
    EXPECT_EQ(found.past_end, 1);
    EXPECT_EQ(found.numbers, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(found.windows[4].size(), 150u);
    EXPECT_DOUBLE_EQ(found.rows[4][5], 60.0);
    EXPECT_DOUBLE_EQ(found.rows[4][32], 500.0);
    // 160 ms: the window of the peak at 500 (470 .. 630) would run past it too.
    record.m_parameters[9] = 160;
    const SActionPotentialSelection longer = FindActionPotentials(record, x, s, RATE, 0, 619);
    ASSERT_EQ(longer.rows.size(), 4u);
    EXPECT_EQ(longer.past_end, 2);
    for (const std::vector<double>& row : longer.rows)
        EXPECT_DOUBLE_EQ(row[5], 60.0);
}

TEST(ActionPotentialAnalysis, WindowsBeyondMemoryAreRefused)
{
    // 3000 potentials 100 ms apart, each with a window of 300 s cut at the data's end:
    // about 4.5e8 samples of windows, more than the bound. Nothing is measured.
    const int n = 300000;
    CAutoMarkQueue x(static_cast<size_t>(n), 0.0f);
    for (int i = 0; i < n; ++i)
    {
        const int phase = (i + 80) % 100;
        x[static_cast<size_t>(i)] = phase <= 20 ? 3.0f * phase : phase < 60 ? 60.0f - 1.5f * (phase - 20) : 0.0f;
    }
    COfflineCalcData record = Record();
    record.m_parameters[9] = 300000;
    const SActionPotentialSignals s = ActionPotentialSignals(x, RATE, 2.0);
    const SActionPotentialSelection refused = FindActionPotentials(record, x, s, RATE, 0, n - 1);
    EXPECT_TRUE(refused.too_large);
    EXPECT_GT(refused.peaks.size(), 2900u);
    EXPECT_TRUE(refused.rows.empty());
    EXPECT_TRUE(refused.windows.empty());
    // A window of 80 ms over the same peaks is measured.
    record.m_parameters[9] = 80;
    const SActionPotentialSelection measured = FindActionPotentials(record, x, s, RATE, 0, n - 1);
    EXPECT_FALSE(measured.too_large);
    // The last potential (apex at 299 940) has fallen back long before the data ends.
    EXPECT_EQ(measured.rows.size(), measured.peaks.size());
}

TEST(ActionPotentialAnalysis, CursorValues)
{
    const CAutoMarkQueue x = Train();
    const SActionPotentialSignals s = ActionPotentialSignals(x, RATE, 2.0);
    SActionPotentialSelection found = FindActionPotentials(Record(), x, s, RATE, 0, 699);
    ASSERT_FALSE(found.rows.empty());
    std::vector<double>& row = found.rows[0];
    // Defaults: peak at offset 30, stop at 75: one and two thirds of the way.
    EXPECT_EQ(ActionPotentialDefaultCursor(row, 1), 45);
    EXPECT_EQ(ActionPotentialDefaultCursor(row, 2), 60);
    EXPECT_EQ(ActionPotentialCursorOffset(row, 1, RATE), -1);

    struct Case
    {
        int32_t c1, c2;
        double from1, from2, span, range;
    };
    // Onset 11. Offsets 10 .. 39 hold 0 (at 10) up to 60 (at 30): range 60.
    // 45 .. 59: 37.5 down to 16.5. Reversed cursors: no samples between them.
    const Case cases[] = {{10, 40, -1, 29, 30, 60}, {45, 60, 34, 49, 15, 21}, {60, 45, 49, 34, -15, 0},
                          {70, 200, 59, 189, 130, 0}};
    for (const Case& c : cases)
    {
        SetActionPotentialCursorValues(row, found.windows[0], c.c1, c.c2, RATE);
        EXPECT_DOUBLE_EQ(row[26], c.from1) << c.c1;
        EXPECT_DOUBLE_EQ(row[27], c.from2) << c.c1;
        EXPECT_DOUBLE_EQ(row[28], c.span) << c.c1;
        EXPECT_DOUBLE_EQ(row[29], c.range) << c.c1;
    }
    // Stored values give the cursors back.
    SetActionPotentialCursorValues(row, found.windows[0], 45, 60, RATE);
    EXPECT_EQ(ActionPotentialCursorOffset(row, 1, RATE), 45);
    EXPECT_EQ(ActionPotentialCursorOffset(row, 2, RATE), 60);
}

TEST(ActionPotentialAnalysis, AverageOfTheTickedWindows)
{
    const std::vector<CAutoMarkQueue> windows = {{1, 2, 3, 4, 5}, {3, 4, 5, 6, 7, 8}, {10, 20, 30, 40}};
    struct Case
    {
        const char* what;
        std::vector<bool> ticked;
        int32_t xs, xe;
        std::vector<double> trace;
        int32_t common;
    };
    const double nan = NAN;
    const Case cases[] = {
        // The shortest window (4) bounds the average; entries beyond stay 0.
        {"all", {true, true, true}, 0, 10, {14.0 / 3, 26.0 / 3, 38.0 / 3, 50.0 / 3, 0, 0}, 4},
        {"first two", {true, true, false}, 0, 10, {2, 3, 4, 5, 0, 0}, 4},
        {"from 1 to 3", {true, true, false}, 1, 3, {3, 4, 0, 0, 0, 0}, 3},
        // Nothing ticked: nothing to average, every entry is blank.
        {"none", {false, false, false}, 0, 10, {nan, nan, nan, nan, nan, nan}, 4},
    };
    for (const Case& c : cases)
    {
        const SActionPotentialAverage a = AverageActionPotentials(windows, c.ticked, c.xs, c.xe, 6);
        EXPECT_EQ(a.common, c.common) << c.what;
        ASSERT_EQ(a.trace.size(), c.trace.size()) << c.what;
        for (size_t k = 0; k < a.trace.size(); ++k)
        {
            if (std::isnan(c.trace[k]))
                EXPECT_TRUE(std::isnan(a.trace[k])) << c.what << " " << k;
            else
                EXPECT_NEAR(a.trace[k], c.trace[k], 1e-12) << c.what << " " << k;
        }
    }
}

TEST(ActionPotentialAnalysis, AverageExport)
{
    const wxString path = wxFileName::CreateTempFileName("apavg");
    wxString error;
    // Under a comma-decimal locale the numbers keep their points.
    wxLocale german;
    const bool haveGerman = german.Init(wxLANGUAGE_GERMAN, wxLOCALE_DONT_LOAD_DEFAULT);
    ASSERT_TRUE(WriteActionPotentialAverage(path, {1.5, -0.25, 1e-7, 0, NAN}, error)) << error;
    wxFFile file(path, "rb");
    wxString text;
    ASSERT_TRUE(file.ReadAll(&text));
    EXPECT_EQ(text, "\r\n1.5\r\n-0.25\r\n1e-07\r\n0\r\n\r\n") << haveGerman;
    file.Close();
    EXPECT_FALSE(WriteActionPotentialAverage(path, {}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(WriteActionPotentialAverage("/nonexistent-folder/avg.txt", {1.0}, error));
    EXPECT_TRUE(error.Contains("/nonexistent-folder/avg.txt"));
    wxRemoveFile(path);
}

TEST(ActionPotentialAnalysis, ColumnTables)
{
    const wxString* names = ActionPotentialShortNames();
    const std::vector<wxString>& units = ActionPotentialUnits();
    ASSERT_EQ(units.size(), 30u);
    EXPECT_EQ(names[1], "#");
    EXPECT_EQ(names[11], "Plto");
    EXPECT_EQ(names[21], "Min Time");
    EXPECT_EQ(names[29], "Cmaxmin");
    EXPECT_EQ(ActionPotentialTitles()[1], "Cycle #(#)");
    EXPECT_EQ(units[16], "mV/sec");
    EXPECT_EQ(units[25], "mV.s");
    EXPECT_EQ(ActionPotentialDecimals()[1], 0);
    EXPECT_EQ(ActionPotentialDecimals()[29], 3);
    EXPECT_EQ(ActionPotentialPeakStopRules().size(), 7u);
    EXPECT_EQ(ActionPotentialPeakStopRules()[6], "Start Value");
    EXPECT_TRUE(ActionPotentialHelpPage().Contains("<title>Calcium Transients Algorithms</title>"));
}
} // namespace ActionPotentialAnalysisTestFile
