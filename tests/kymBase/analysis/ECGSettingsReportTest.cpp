/*
 * Checks the plain-text settings report and the one-line selection entry that
 * BuildECGSettingsReport returns together. One helper supplies a full settings vector. The first
 * test compares the complete report with text written out by hand, and the second runs a table of
 * cases that change the range, average and start, and looks only for the lines these affect. Both
 * tests fill an input record, make one call and compare the two strings, so no state passes
 * between them.
 */
#include <gtest/gtest.h>

#include "analysis/ECGSettings.h"
#include "analysis/ECGSettingsReport.h"

namespace ECGSettingsReportTestFile
{

namespace
{
// The settings the page shows after the "Mouse" preset on a new dialog (written out
// by hand from the settings table and the preset row).
std::vector<double> MouseSettings()
{
    // Slots not assigned below stay 0 and still matter: the report prints 0 for the minimum R
    // amplitude and for the P and S percentages, and a DataRange of 0 selects the "between
    // cursors" wording.
    std::vector<double> s(ECGSetting::ECG_SETTING_COUNT, 0.0);
    s[ECGSetting::ThresholdSensitivity] = 2;
    s[ECGSetting::AverageLength] = 5;
    s[ECGSetting::RateMin] = 100;
    s[ECGSetting::RateMax] = 1000;
    s[ECGSetting::QRSWidth] = 10;
    s[ECGSetting::PrePBaseline] = 10;
    s[ECGSetting::MaxPR] = 80;
    s[ECGSetting::MaxRT] = 40;
    s[ECGSetting::MinRT] = 5;
    s[ECGSetting::STPoint] = 5;
    s[ECGSetting::CycleDuration] = 300;
    s[ECGSetting::RAmpMax] = 10000;
    // Limits of a million are expected in exponent form, -1e+06, while the 10000 of RAmpMax is
    // expected in full.
    s[ECGSetting::ActivityMin] = -1000000;
    s[ECGSetting::ActivityMax] = 1000000;
    s[ECGSetting::NoiseMax] = 1000000;
    s[ECGSetting::MinimumMin] = -1000000;
    s[ECGSetting::MinimumMax] = 1000000;
    s[ECGSetting::QBeginPercent] = 12;
    // Negative and fractional, so the expected text also shows that sign and decimals survive.
    s[ECGSetting::TEndPercent] = -7.5;
    return s;
}
} // namespace

TEST(ECGSettingsReport, SelectionBetweenCursorsAfterMousePreset)
{
    ECGSettingsReportInput in;
    in.programName = "Vellograf";
    in.channelTitle = "ECG Lead II";
    in.settings = MouseSettings();
    in.rangeStart = wxDateTime(5, wxDateTime::Mar, 2026, 10, 0, 0, 0);
    in.rangeDuration = 2.5;
    const ECGSettingsReport r = BuildECGSettingsReport(in);
    // Compared as one string: line order, tabs and the blanks before some line ends all count. The
    // stop is worked out from the input, 10:00:00.000 + 2.5 s = 10:00:02.500.
    EXPECT_EQ(r.text, "Vellograf ECG Analysis\n\n"
                      "Channel: \t ECG Lead II \n"
                      "Settings:\n"
                      "\tSelection Start: 2026-03-05    10:00:00.000\n"
                      "\tSelection Type: Selection between cursors\n"
                      "\tSelection Duration:\t2.5\tsec\n"
                      "\tSelection Stop: 2026-03-05    10:00:02.500\n"
                      "\tAverage: \t5\t cycles\n"
                      "\tTypical QRS width: \t10\n"
                      "\tPre-P Baseline: \t10\n"
                      "\tMaximum PR Interval: \t80\n"
                      "\tMinimum RT Interval: \t5\n"
                      "\tMaximum RT Interval: \t40\n"
                      "\tMeasure ST Elevation at:\t5\tms\n"
                      "Artifact Rejection:\n"
                      "\tMinimum Rate: \t100\tbpm\n"
                      "\tMaximum Rate: \t1000\tbpm\n"
                      "\tMinimum R Amplitude: \t0\n"
                      "\tMaximum R Amplitude: \t10000\n"
                      "\tMinimum Activity: \t-1e+06\n"
                      "\tMaximum Activity: \t1e+06\n"
                      "\tMinimum Noise: \t0\n"
                      "\tMaximum Noise: \t1e+06\n"
                      "\tSmallest Minimum Amplitude: \t-1e+06\n"
                      "\tHighest Minimum Amplitude: \t1e+06\n"
                      "Detection Algorithm Thresholds:\n"
                      "\tP Begin: IsoElectric Crossing +\t0\t% \n"
                      "\tP End: IsoElectric Crossing +\t0\t% \n"
                      "\tQ Begin: IsoElectric Crossing +\t12\t% of R Amplitude\n"
                      "\tS End: IsoElectric Crossing +\t0\t% of R Amplitude\n"
                      "\tT Begin: IsoElectric Crossing +\t0\t% \n"
                      "\tT End: IsoElectric Crossing +\t-7.5\t% \n");
    // Fields end in ^: date, time to the second, milliseconds as three digits, duration in
    // seconds; a newline closes the entry.
    EXPECT_EQ(r.selectionEntry, "2026-03-05^10:00:00^000^2.5^\n");
}

// The lines that depend on the data range, the average's unit and a known start.
TEST(ECGSettingsReport, RangeUnitAndStartLines)
{
    struct Case
    {
        const char* what;
        int range;
        bool cycles;
        double average;
        bool started;
        double duration;
        // Substrings sought anywhere in the report, so a new line containing a word such as "Stop"
        // or "Duration" would fail the cases that list it as absent.
        std::vector<const char*> present, absent;
        const char* entry;
    };
    // File and block ranges leave duration and stop out of the text, yet their entry still carries
    // the duration.
    const Case cases[] = {
        {"complete file", 2, true, 5, true, 3600, {"\tSelection Type: File\n", "\tSelection Start: "},
         {"Duration", "Selection Stop"}, "2026-03-05^23:59:59^999^3600^\n"},
        {"current block", 1, true, 5, true, 10, {"\tSelection Type: Block\n"}, {"Duration", "Stop"},
         "2026-03-05^23:59:59^999^10^\n"},
        // The stop crosses midnight: start + 1 s + 1 ms (the rest of 1.0015 s truncated).
        {"selection, seconds", 0, false, -8, true, 1.0015, {"\tAverage: \t8\t sec\n",
         "\tSelection Stop: 2026-03-06    00:00:01.000\n"}, {"-8", "cycles"}, "2026-03-05^23:59:59^999^1.0015^\n"},
        {"start unknown", 0, true, 5, false, 2.5, {"\tSelection Duration:\t2.5\tsec\n"},
         {"Selection Start", "Selection Stop"}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ECGSettingsReportInput in;
        in.programName = "Vellograf";
        in.channelTitle = "ECG";
        in.settings = MouseSettings();
        in.settings[ECGSetting::DataRange] = c.range;
        // The seconds case passes -8 with averageInCycles false; the report must show 8 without
        // the sign.
        in.settings[ECGSetting::AverageLength] = c.average;
        in.averageInCycles = c.cycles;
        // Without a start no stop can be computed and the entry is empty, but the duration line
        // remains.
        if (c.started)
            in.rangeStart = wxDateTime(5, wxDateTime::Mar, 2026, 23, 59, 59, 999);
        in.rangeDuration = c.duration;
        const ECGSettingsReport r = BuildECGSettingsReport(in);
        for (const char* p : c.present)
            EXPECT_TRUE(r.text.Contains(p)) << p << "\n" << r.text;
        for (const char* a : c.absent)
            EXPECT_FALSE(r.text.Contains(a)) << a << "\n" << r.text;
        // Compared whole, unlike the text, so an empty expected entry means nothing at all may be
        // returned, not even a newline.
        EXPECT_EQ(r.selectionEntry, c.entry);
    }
}

}  // namespace ECGSettingsReportTestFile
