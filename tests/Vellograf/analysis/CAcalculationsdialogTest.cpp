// The calcium-transient window as the user reaches it: opened by the frame's "Ca++
// Transients" command on a recording at 100 Hz of three transients (baseline 0.1,
// a rise of 1.0 over 10 samples from samples 190, 490 and 790, then an
// exponential decay with a time constant of 0.3 s), analysed over the whole
// display. Peaks, periods (3 s apart, worked by hand) and the tables' texts read
// back. Before the cursors are moved, only the middle transient lies between
// them.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/spinctrl.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "OneChannelRecording.h"
#include "shared/ResultsSheet.h"
#include "analysis/calcium/CAcalculationsdialog.h"
#include "analysis/calcium/CalciumTransientAnalysis.h"
#include "analysis/AutoMarkCalculation.h"
#include "channels/DisplayState.h"

namespace CAcalculationsdialogTestFile
{
namespace
{
constexpr int RATE = 100;
constexpr int SAMPLES = 1100;
constexpr int CALCIUM_COMMAND = 11141;
const int ONSET[] = {190, 490, 790};

float Transients(int i)
{
    float v = 0.1f;
    for (int onset : ONSET)
    {
        if (i >= onset && i < onset + 10)
            v = 0.1f + 0.1f * static_cast<float>(i - onset + 1);
        else if (i >= onset + 10 && i < onset + 300)
            v = 0.1f + static_cast<float>(std::exp(-(i - onset - 9) / (0.3 * RATE)));
    }
    return v;
}

using Dialog = CCAcalculationsdialog;

class CAcalculationsdialogTest : public COneChannelRecordingFixture
{
protected:
    Dialog* Open(const std::function<float(int)>& wave)
    {
        Record("Calcium", RATE, SAMPLES, wave);
        Command(CALCIUM_COMMAND);
        auto* dialog = dynamic_cast<Dialog*>(m_frame->GetAnalysisDialog(Dialog::ANALYSIS_KIND));
        Idle();
        return dialog;
    }
    void Calculate(Dialog& d, float first = 0.0f, float last = SAMPLES - 1)
    {
        d.m_cycle_duration_spin->SetValue(2.0);
        d.m_baseline_to_spin->SetValue(500.0);
        // The cursors come from the main window's pair (a third and two thirds of
        // the display); the user drags them to the ends.
        d.m_data_chart->SetCursorPositions(first, last);
        wxCommandEvent click(wxEVT_BUTTON, Dialog::ID_CALCULATE);
        d.FindWindow(Dialog::ID_CALCULATE)->GetEventHandler()->ProcessEvent(click);
        Idle();
    }
};
} // namespace

// An hour at 100 Hz, more than the display's 300 000 points hold: shown from 300 s;
// once the window is open the display runs at 50 Hz, half the block's rate (a chart
// position then names twice the seconds).
// Transients rise over 10 samples from 0.1 by 0.9 to 1.2 and decay with a 0.3 s
// constant, 2 to 5 s apart (a seeded generator), under noise of SD 0.003; no onset lies
// within 1 s of the selection's ends (1000 s and 2500 s). Expected: a row for every
// transient in the selection, its maximum above the baseline the rise put in, and periods whose mean is
// the mean gap between the onsets put in: the samples are the block's, at its rate.
TEST_F(CAcalculationsdialogTest, SelectionOfAnHourFromTheBlocksSamplesAtTheirRate)
{
    constexpr int HOUR = 3600 * RATE;
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<float> noise(0.0f, 0.003f);
    std::vector<int> onsets;
    std::vector<double> rises;
    for (double t = 2.0; t < 3590.0; t += 2.0 + 3.0 * unit(random))
    {
        if (std::abs(t - 1000.0) < 1.0 || std::abs(t - 2500.0) < 1.0)
            t += 2.0;
        onsets.push_back(static_cast<int>(t * RATE));
        rises.push_back(0.9 + 0.3 * unit(random));
    }
    std::vector<float> wave(HOUR, 0.1f);
    for (size_t k = 0; k < onsets.size(); ++k)
        for (int i = onsets[k]; i < std::min(onsets[k] + 600, HOUR); ++i)
        {
            const int p = i - onsets[k];
            const double g = p < 10 ? (p + 1) / 10.0 : std::exp(-(p - 9) / (0.3 * RATE));
            wave[static_cast<size_t>(i)] += static_cast<float>(rises[k] * g);
        }
    for (float& v : wave)
        v += noise(random);
    Record("Calcium", RATE, HOUR, [&](int i) { return wave[static_cast<size_t>(i)]; });
    m_doc->SetDisplayStartTime(300.0);
    m_doc->SetDisplayTime(3000.0);
    ASSERT_EQ(DisplayState().m_num_data_points, 300000);
    ASSERT_NEAR(m_doc->GetDisplayStartTime(), 300.0, 1e-9);
    Command(CALCIUM_COMMAND);
    auto* d = dynamic_cast<Dialog*>(m_frame->GetAnalysisDialog(Dialog::ANALYSIS_KIND));
    ASSERT_NE(d, nullptr);
    Idle();
    DisplayState().SetDisplayRate(DisplayState().m_num_data_points, RATE / 2.0f);
    d->m_cycle_duration_spin->SetValue(1.5);
    d->m_baseline_to_spin->SetValue(500.0);
    d->m_data_chart->SetCursorPositions(700.0f * RATE / 2.0f, 2200.0f * RATE / 2.0f);
    wxCommandEvent click(wxEVT_BUTTON, Dialog::ID_CALCULATE);
    d->FindWindow(Dialog::ID_CALCULATE)->GetEventHandler()->ProcessEvent(click);
    Idle();

    std::vector<size_t> inside;
    for (size_t k = 0; k < onsets.size(); ++k)
        if (onsets[k] > 1000 * RATE && onsets[k] < 2500 * RATE)
            inside.push_back(k);
    ASSERT_GT(inside.size(), 300u);
    ASSERT_EQ(d->m_row_count, static_cast<int>(inside.size()));
    CResultsSheet& sheet = *d->m_results_sheet;
    const int max = SheetColumn(sheet, " Max "), period = SheetColumn(sheet, "Period");
    ASSERT_GE(max, 0);
    ASSERT_GE(period, 0);
    double periods = 0.0;
    int counted = 0;
    for (size_t j = 0; j < inside.size(); ++j)
    {
        SCOPED_TRACE(j);
        double value = 0.0;
        ASSERT_TRUE(sheet.GetCellText(static_cast<int>(j) + 1, max).ToCDouble(&value));
        // The maximum stands above the baseline of 0.1.
        EXPECT_NEAR(value, rises[inside[j]], 0.015);
        if (sheet.GetCellText(static_cast<int>(j) + 1, period).ToCDouble(&value) && value > 0.0)
        {
            periods += value;
            ++counted;
        }
    }
    ASSERT_GT(counted, 0);
    const double gaps = (onsets[inside.back()] - onsets[inside.front()]) / (inside.size() - 1.0) / RATE;
    EXPECT_NEAR(periods / counted, gaps, 0.05 * gaps);
}

// A recording started at 00:42:38.829, shown from 2 s: a selection from the shown
// sample 100 (100/s) starts 3 s in, at 00:42:41.829, and its 8 s end at
// 00:42:49.829, in every time mode of the axis (the display's start counted once).
TEST_F(CAcalculationsdialogTest, SelectionStartIsWhenItsFirstSampleWasRecorded)
{
    Record("Calcium", RATE, SAMPLES, Transients);
    ForEachTimeMode(2.0, 9.0, [&] {
        Command(CALCIUM_COMMAND);
        auto* d = dynamic_cast<Dialog*>(m_frame->GetAnalysisDialog(Dialog::ANALYSIS_KIND));
        ASSERT_NE(d, nullptr);
        Idle();
        Calculate(*d, 100.0f, 900.0f);
        ExpectSelectionTimes(d->m_results_text->GetValue(), "00:42:41.829", "00:42:49.829");
    });
}

TEST_F(CAcalculationsdialogTest, FindsAndListsTheTransients)
{
    Dialog* d = Open(Transients);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetId(), 11034);
    // A new document's settings.
    EXPECT_DOUBLE_EQ(d->m_cycle_duration_spin->GetValue(), 20.0);
    EXPECT_DOUBLE_EQ(d->m_tau_fit_spin->GetValue(), 5.0);
    EXPECT_DOUBLE_EQ(d->m_level_b_spin->GetValue(), 10.0);
    EXPECT_DOUBLE_EQ(d->m_baseline_to_spin->GetValue(), 10000.0);
    EXPECT_EQ(d->m_sensitivity_spin->GetValue(), 2);
    EXPECT_EQ(d->m_rise_fall_choice->GetValue(), "10-90%");
    ASSERT_EQ(d->m_found.peaks, (CAutoMarkIndices{499}));
    EXPECT_EQ(d->m_results[0][CAV_PERIOD], -1.0);
    EXPECT_TRUE(std::isnan(d->m_results[0][CAV_FREQUENCY])) << "one transient: no period, no rate";
    Calculate(*d);

    EXPECT_EQ(d->m_calc_data.m_parameters, (std::vector<double>{5, 5, 10, 0, 0.5, 2, 2, 0}));
    ASSERT_EQ(d->m_found.peaks.size(), 3u);
    EXPECT_EQ(d->m_found.peaks, (CAutoMarkIndices{199, 499, 799}));
    ASSERT_EQ(d->m_row_count, 3);
    EXPECT_EQ(d->m_row_list->GetCount(), 3u);
    EXPECT_EQ(d->m_row_list->GetSelection(), 0);
    for (unsigned j = 0; j < 3; ++j)
        EXPECT_TRUE(d->m_row_list->IsChecked(j)) << j;

    CResultsSheet& sheet = *d->m_results_sheet;
    const int period = SheetColumn(sheet, "Period"), freq = SheetColumn(sheet, "Freq"),
              time = SheetColumn(sheet, "Time"), max = SheetColumn(sheet, " Max ");
    ASSERT_GE(period, 0);
    ASSERT_GE(freq, 0);
    ASSERT_GE(time, 0);
    ASSERT_GE(max, 0);
    // The units row, then one row per transient.
    EXPECT_EQ(sheet.GetCellText(0, period), "s");
    EXPECT_EQ(sheet.GetCellText(0, freq), "bpm");
    // The channel's unit (a recorder's default, Volt): the transient is measured
    // on what the channel holds.
    EXPECT_EQ(sheet.GetCellText(0, max), "Volt");
    // The rate is 60 / period: 20 a minute, whatever the cycle window.
    for (int r = 1; r <= 3; ++r)
    {
        EXPECT_EQ(sheet.GetCellText(r, period), "3.000") << r;
        EXPECT_EQ(sheet.GetCellText(r, freq), "20") << r;
    }
    EXPECT_EQ(SheetColumn(sheet, "Tau W") - SheetColumn(sheet, "Area"), 1);
    // The graph: the average of the three equal windows, the selected one, its
    // baseline and two levels, and the four markers.
    EXPECT_EQ(d->m_average_curve.size(), 200u);
    EXPECT_EQ(d->m_selected_curve.size(), 200u);
    EXPECT_EQ(d->m_level_lines.size(), 6u);
    ASSERT_EQ(d->m_graph_markers.size(), 4u);
    EXPECT_EQ(d->m_graph_markers[2].m_label, "Max");
    // The peak sits a third of the 200-sample window in: 199 - trunc(199 - 66.67) = 67.
    EXPECT_FLOAT_EQ(d->m_graph_markers[2].m_position, 67.0f);

    // The report: the selection (0 .. 1099 at 100 Hz) and three cycles' fits.
    const wxString report = d->m_results_text->GetValue();
    EXPECT_TRUE(report.Contains("Selection Duration:\t10.99\tsec\n")) << report;
    EXPECT_TRUE(report.Contains("Cycle 3\n\t Tau Weiss  : ")) << report;
    EXPECT_FALSE(report.Contains("Cycle 4"));

    // The average cycle exported: the header lines, 200 values, an empty line,
    // CR LF throughout. The windows start at 133, 432 and 732: the first on the
    // baseline, the others on the previous decay's tail, 0.1 + exp(-233 / 30), so
    // the first value is 0.1 + 2/3 exp(-233 / 30) = 0.100282.
    const wxString path = wxFileName::CreateTempFileName("ca_average") + ".csv";
    wxString error;
    ASSERT_TRUE(d->ExportAverageData(path, error)) << error;
    wxFFile file(path, "rb");
    wxString text;
    ASSERT_TRUE(file.ReadAll(&text));
    file.Close();
    wxRemoveFile(path);
    EXPECT_TRUE(text.StartsWith("Average Cycle Export \r\nSampling Speed: 100\r\nCa Concentration\r\n 0.100282\r\n"))
        << text.Left(80);
    EXPECT_TRUE(text.EndsWith("\r\n\r\n"));
    EXPECT_EQ(text.Freq('\n'), 3 + 200 + 1);
    EXPECT_EQ(text.Freq('\r'), text.Freq('\n'));

    // Nothing ticked: no average, and the export says so and writes nothing.
    for (unsigned j = 0; j < 3; ++j)
        d->m_row_list->Check(j, false);
    d->UpdateGraph();
    EXPECT_TRUE(d->m_average_curve.empty());
    const wxString none = wxFileName::CreateTempFileName("ca_none");
    wxRemoveFile(none);
    EXPECT_FALSE(d->ExportAverageData(none, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(wxFileExists(none));
}

// A flat channel: no transient, one row measured at the middle, period -1.
// The road of the user without calcium transients: a recorder's 1 Hz sine, "Cycle
// Duration" 1 s (20 by default). A transient per second, its period 1.000 s and its
// rate 60 / 1 = 60 a minute.
TEST_F(CAcalculationsdialogTest, ASineOfOneHertzHasARateOfSixty)
{
    Dialog* d = Open([](int i) { return static_cast<float>(std::sin(2.0 * M_PI * i / RATE)); });
    ASSERT_NE(d, nullptr);
    d->m_cycle_duration_spin->SetValue(1.0);
    // The cursors at troughs (the sine's lowest at a quarter to each second).
    d->m_data_chart->SetCursorPositions(75.0f, 1075.0f);
    wxCommandEvent click(wxEVT_BUTTON, Dialog::ID_CALCULATE);
    d->FindWindow(Dialog::ID_CALCULATE)->GetEventHandler()->ProcessEvent(click);
    Idle();
    ASSERT_EQ(d->m_found.peaks, (CAutoMarkIndices{125, 225, 325, 425, 525, 625, 725, 825, 925, 1025}));
    CResultsSheet& sheet = *d->m_results_sheet;
    const int period = SheetColumn(sheet, "Period"), freq = SheetColumn(sheet, "Freq");
    for (int r = 1; r <= d->m_row_count; ++r)
    {
        EXPECT_EQ(sheet.GetCellText(r, period), "1.000") << r;
        EXPECT_EQ(sheet.GetCellText(r, freq), "60") << r;
    }
}

TEST_F(CAcalculationsdialogTest, NoTransientGivesOneRow)
{
    Dialog* d = Open([](int) { return 0.5f; });
    ASSERT_NE(d, nullptr);
    Calculate(*d);
    EXPECT_TRUE(d->m_found.peaks.empty());
    ASSERT_EQ(d->m_row_count, 1);
    EXPECT_EQ(d->m_results[0][CAV_PERIOD], -1.0);
    EXPECT_EQ(d->m_row_list->GetCount(), 1u);
}

TEST(CalciumTablesTest, Texts)
{
    EXPECT_EQ(CalciumTitles()[5], "Max Slope");
    EXPECT_EQ(CalciumTitles()[12], "Cycle Duration");
    EXPECT_EQ(CalciumTitles()[3], " Max ");
    EXPECT_EQ(CalciumShortNames()[0], "#");
    EXPECT_EQ(CalciumShortNames()[11], "Time-MaxMin");
    EXPECT_EQ(CalciumUnits().size(), static_cast<size_t>(CALCIUM_PARAMETER_COUNT));
    EXPECT_EQ(CalciumUnits()[23], "mV");
    EXPECT_EQ(CalciumDecimals()[2], 0);
    EXPECT_EQ(CalciumDecimals()[1], 3);
    const wxString& page = CalciumHelpPage();
    EXPECT_TRUE(page.Contains("<title>Calcium Transients Algorithms</title>"));
    EXPECT_TRUE(page.Contains("charset=windows-1252"));
    EXPECT_TRUE(page.Contains("The program detects a cycle using threshold crossing on the Calcium channel.<br>"));
    EXPECT_EQ(page.Freq('<') - page.Freq('>'), 0);
    size_t rows = 0;
    for (size_t at = page.find("<tr>"); at != wxString::npos; at = page.find("<tr>", at + 1))
        ++rows;
    EXPECT_EQ(rows, 20u);
}
} // namespace CAcalculationsdialogTestFile

namespace CAcalculationsdialogTestFile
{
// Windows of 5 s start at trunc(peak - 500 / 3) = 32, 332 and 632; the last one runs 32 samples past the
// 1100 recorded, so the average's tail is the mean of the two windows that reach
// it, not a third of their sum.
TEST_F(CAcalculationsdialogTest, AverageTailTakesOnlyWindowsThatReachIt)
{
    Dialog* d = Open(Transients);
    ASSERT_NE(d, nullptr);
    Calculate(*d);
    d->m_cycle_duration_spin->SetValue(5.0);
    wxCommandEvent click(wxEVT_BUTTON, Dialog::ID_CALCULATE);
    d->FindWindow(Dialog::ID_CALCULATE)->GetEventHandler()->ProcessEvent(click);
    Idle();
    ASSERT_EQ(d->m_average.size(), 500u);
    EXPECT_NEAR(d->m_average[499], (Transients(531) + Transients(831)) / 2.0, 1e-6);
    EXPECT_NEAR(d->m_average[0], (Transients(32) + Transients(332) + Transients(632)) / 3.0, 1e-6);
}
// The report of a cycle whose decay fits were not made (a time constant of -1
// and no coefficients) says so, and a fit that was made keeps its numbers; the
// fits of one cycle are judged apart.
TEST(CalciumReportTest, AFitNotMadeReadsAsNone)
{
    std::vector<double> fitted(CAutoMarkCalculation::CALCIUM_SLOTS, 0.0), none = fitted;
    none[14] = none[15] = none[16] = -1.0;
    fitted[14] = 0.5;
    fitted[29] = -2.0;
    fitted[30] = 1.5;
    fitted[31] = 0.99;
    fitted[15] = -1.0;   // the logistic fit failed, the Glantz fit was made
    fitted[16] = 0.25;
    fitted[36] = -4.0;
    fitted[37] = 0.1;
    fitted[38] = 0.98;
    const wxString report = CalciumReport(wxDateTime(), 1.0, {none, fitted});
    EXPECT_TRUE(report.Contains("Cycle 1\n\t Tau Weiss  : no fit\n\t Tau Logistic  : no fit\n\t Tau Glantz  : no fit\n"))
        << report;
    EXPECT_TRUE(report.Contains("Cycle 2\n\t Tau Weiss  : 1.500000*exp(-2.000000*V) \t R: 0.990000\n"
                                "\t Tau Logistic  : no fit\n"
                                "\t Tau Glantz  : dV/dt = -4.000000*V \t R: 0.980000\n"))
        << report;
    EXPECT_FALSE(report.Contains("0.000000*exp(0.000000*V)")) << report;
}
} // namespace CAcalculationsdialogTestFile
