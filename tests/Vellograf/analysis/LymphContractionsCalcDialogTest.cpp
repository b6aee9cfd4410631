// The lymphatic contraction window as the user reaches it: opened from the frame's
// "Lymphatic Analysis" command on a recording of a synthetic vessel signal (100
// samples/s, a contraction every 2 s: half-cosine rise over 0.2 s to 3, relaxation
// with a 0.4 s constant towards 1), "Calculate" pressed, the cells, the report and
// the graph read back. Expected values come from tests/kymBase/analysis/LymphOracle.py,
// an independent computation from the written rules.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <cmath>
#include <random>
#include <vector>

#include "OneChannelRecording.h"
#include "shared/ResultsSheet.h"
#include "analysis/lymph/LymphContractionsCalcDialog.h"
#include "channels/DisplayState.h"
#include "charts/XYDataChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "frame/MainFrame.h"

namespace LymphContractionsCalcDialogTestFile
{
namespace
{
constexpr int RATE = 100;
constexpr int SAMPLES = 1000;
constexpr int LYMPHATIC_COMMAND = 11152;

float Vessel(int t)
{
    const int period = 200, rise = 20, p = (((t - 30) % period) + period) % period;
    const double e0 = std::exp(-(period - rise) / 40.0);
    const double g = p < rise ? e0 + (1 - e0) * (1 - std::cos(M_PI * p / rise)) / 2 : std::exp(-(p - rise) / 40.0);
    return static_cast<float>(1.0 + 2.0 * g);
}

class LymphContractionsCalcDialogTest : public COneChannelRecordingFixture
{
protected:
    void Record(float (*wave)(int)) { COneChannelRecordingFixture::Record("Vessel", RATE, SAMPLES, wave); }


    // Opens the window from the menu command, moves the data chart's cursors to the
    // ends of the display and presses "Calculate".
    CLymphContractionsCalcDialog* OpenAndCalculate(float first = 0.0f, float last = SAMPLES - 1)
    {
        Command(LYMPHATIC_COMMAND);
        auto* dialog = dynamic_cast<CLymphContractionsCalcDialog*>(m_frame->GetAnalysisDialog(12));
        if (!dialog)
            return nullptr;
        Idle();
        dialog->m_data_chart->SetCursorPositions(first, last);
        auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(CLymphContractionsCalcDialog::ID_CALCULATE));
        if (!button)
            return nullptr;
        wxCommandEvent click(wxEVT_BUTTON, CLymphContractionsCalcDialog::ID_CALCULATE);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
        Idle();
        return dialog;
    }

};
} // namespace

TEST_F(LymphContractionsCalcDialogTest, OpenedFromTheMenuShowsOneRowPerContraction)
{
    Record(Vessel);
    CLymphContractionsCalcDialog* dialog = OpenAndCalculate();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetId(), 11040);
    EXPECT_TRUE(dialog->IsShown());
    ASSERT_EQ(DisplayState().m_num_data_points, SAMPLES);
    EXPECT_EQ(dialog->m_channel_combo->GetValue(), "Vessel");

    // Peaks at 50, 250, .. 850: four cycles, each starting 0.3 s after the last.
    ASSERT_EQ(dialog->m_row_count, 4);
    EXPECT_EQ(dialog->m_row_list->GetCount(), 4u);
    CResultsSheet& sheet = *dialog->m_results_sheet;
    struct Cell
    {
        const char* column;
        const char* units;
        std::vector<const char*> values; // the four cycles, then their mean
    };
    // The baseline of 10 s reaches back to sample 0 for every cycle, so the amplitude
    // shrinks as the baseline takes in more relaxed signal. Amplitudes, slopes and
    // areas in the channel's unit (Volt, a recorder's default).
    const Cell cells[] = {
        {"Period", "sec", {"1.920", "1.920", "1.920", "1.920", "1.920"}},
        {"Frequency", "#/min", {"31.250", "31.250", "31.250", "31.250", "31.250"}},
        {"Sys. Dur", "sec", {"0.200", "0.200", "0.200", "0.200", "0.200"}},
        {"Dias. Dur", "sec", {"1.720", "1.720", "1.720", "1.720", "1.720"}},
        {"Amp", "Volt", {"1.967", "1.566", "1.537", "1.526", "1.649"}},
        {"dFdT max", "Volt/sec", {"9.266", "9.266", "9.266", "9.266", "9.266"}},
        {"dFdT min", "Volt/sec", {"-3.762", "-3.762", "-3.762", "-3.762", "-3.762"}},
        {"Amp*Frequency", "Volt/min", {"61.464", "48.922", "48.020", "47.690", "51.524"}},
        {"Sys Area", "Volt.sec", {"0.402", "0.402", "0.402", "0.402", "0.402"}},
        {"Dias. Area", "Volt.sec", {"2.509", "2.509", "2.509", "2.509", "2.509"}},
    };
    for (const Cell& c : cells)
    {
        SCOPED_TRACE(c.column);
        const int column = SheetColumn(sheet, c.column);
        ASSERT_GE(column, 0);
        EXPECT_EQ(sheet.GetCellText(0, column), c.units);
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(sheet.GetCellText(1 + j, column), c.values[static_cast<size_t>(j)]) << "cycle " << j;
        EXPECT_EQ(sheet.GetCellText(1 + 4 + 2, column), c.values[4]); // "Mean"
    }
    const int time = SheetColumn(sheet, "Time");
    ASSERT_GE(time, 0);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(sheet.GetCellText(1 + j, time), wxString::Format("%.3f", 0.3 + 2.0 * j));

    // The report: count, total period (ED of the first to the end of the last
    // cycle: 30 .. 822 samples) and average frequency.
    const wxString report = dialog->m_results_text->GetValue();
    EXPECT_NE(report.Find("Lymphatic Contraction Channel: \tVessel\n"), wxNOT_FOUND) << report;
    EXPECT_NE(report.Find("Number of contractions:\t4\n"), wxNOT_FOUND) << report;
    EXPECT_NE(report.Find("Total Period of all Cycles:\t7.92\tsec\n"), wxNOT_FOUND) << report;
    EXPECT_NE(report.Find("Average Frequency:\t30.303"), wxNOT_FOUND) << report;
    EXPECT_NE(report.Find("Selection Duration:\t9.99\tsec\n"), wxNOT_FOUND) << report;

    // The graph: the first cycle in a window of 1.2 x 192 = 230 samples that starts a
    // quarter window before its peak (50 - 57 -> 0), with the ED marker at sample 30.
    EXPECT_EQ(dialog->m_window_length, 230);
    EXPECT_EQ(dialog->m_data_points.size(), 230u);
    EXPECT_TRUE(dialog->m_derivative_points.empty());
    dialog->m_show_list->Check(CLymphContractionsCalcDialog::ShowED);
    dialog->m_show_list->Check(CLymphContractionsCalcDialog::ShowDerivative);
    wxCommandEvent toggled(wxEVT_CHECKLISTBOX, CLymphContractionsCalcDialog::ID_SHOW_ON_GRAPH);
    dialog->m_show_list->GetEventHandler()->ProcessEvent(toggled);
    Idle();
    EXPECT_EQ(dialog->m_derivative_points.size(), 230u);
    const auto& markers = dialog->m_xy_graph->GetCursorEntries();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].m_label, "D");
    EXPECT_FLOAT_EQ(markers[0].m_position, 30.0f);

    // No ticked cycle: the statistics rows are blank, never "nan".
    for (unsigned j = 0; j < 4; ++j)
        dialog->m_row_list->Check(j, false);
    dialog->m_graph_update_requested = true;
    Idle();
    const int period = SheetColumn(sheet, "Period");
    EXPECT_EQ(sheet.GetCellText(1, 0), "No");
    for (int r = 1 + 4; r < sheet.GetNumberRows(); ++r)
        EXPECT_EQ(sheet.GetCellText(r, period).Lower().Find("nan"), wxNOT_FOUND);
    EXPECT_EQ(sheet.GetCellText(1 + 4 + 2, period), "");
}

// An hour at 100 Hz, more than the display's 300 000 points hold: shown from 300 s for
// 3000 s. Contractions of 1.5 to 2.5 rise over 0.2 s (half a cosine) from 1 and relax
// with a 0.4 s constant, 1.6 to 3 s apart (a seeded generator), under noise of SD 0.01;
// none starts within 1 s of the selection's ends (1000 s and 2000 s). A one-sample
// artifact of 50 at 500 s lies on the chart but outside the selection: its slope, were
// the thresholds taken from all that is shown, would hide every contraction. Expected:
// one row for each contraction in the selection but the last, its time the onset put in
// (the recording's time, not the display's).
TEST_F(LymphContractionsCalcDialogTest, SelectionOfAnHourFromTheBlocksSamples)
{
    constexpr int HOUR = 3600 * RATE;
    std::mt19937 random(5150);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    std::vector<double> onsets, amplitudes;
    for (double t = 2.0; t < 3590.0; t += 1.6 + 1.4 * unit(random))
    {
        if (std::abs(t - 1000.0) < 1.0 || std::abs(t - 2000.0) < 1.0 || std::abs(t - 500.0) < 1.0)
            t += 2.0;
        onsets.push_back(t);
        amplitudes.push_back(1.5 + unit(random));
    }
    std::vector<float> wave(HOUR, 1.0f);
    for (size_t k = 0; k < onsets.size(); ++k)
    {
        const int at = static_cast<int>(std::lround(onsets[k] * RATE));
        const int next = k + 1 < onsets.size() ? static_cast<int>(std::lround(onsets[k + 1] * RATE)) : HOUR;
        for (int i = at; i < next; ++i)
        {
            const double p = (i - at) / static_cast<double>(RATE);
            const double g = p < 0.2 ? (1.0 - std::cos(M_PI * p / 0.2)) / 2.0 : std::exp(-(p - 0.2) / 0.4);
            wave[static_cast<size_t>(i)] = static_cast<float>(1.0 + amplitudes[k] * g);
        }
    }
    for (float& v : wave)
        v += noise(random);
    wave[500 * RATE] = 50.0f;
    COneChannelRecordingFixture::Record("Vessel", RATE, HOUR, [&](int i) { return wave[static_cast<size_t>(i)]; });
    m_doc->SetDisplayStartTime(300.0);
    m_doc->SetDisplayTime(3000.0);
    ASSERT_EQ(DisplayState().m_num_data_points, 300000);
    ASSERT_NEAR(m_doc->GetDisplayStartTime(), 300.0, 1e-9);

    Command(LYMPHATIC_COMMAND);
    auto* dialog = dynamic_cast<CLymphContractionsCalcDialog*>(m_frame->GetAnalysisDialog(12));
    ASSERT_NE(dialog, nullptr);
    Idle();
    dialog->m_data_chart->SetCursorPositions(700.0f * RATE, 1700.0f * RATE);
    auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(CLymphContractionsCalcDialog::ID_CALCULATE));
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, CLymphContractionsCalcDialog::ID_CALCULATE);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    Idle();

    std::vector<double> inside;
    for (double t : onsets)
        if (t > 1000.0 && t < 2000.0)
            inside.push_back(t);
    ASSERT_GT(inside.size(), 300u);
    ASSERT_EQ(dialog->m_row_count, static_cast<int>(inside.size()) - 1);
    CResultsSheet& sheet = *dialog->m_results_sheet;
    const int time = SheetColumn(sheet, "Time");
    ASSERT_GE(time, 0);
    for (size_t j = 0; j + 1 < inside.size(); ++j)
    {
        double value = 0.0;
        ASSERT_TRUE(sheet.GetCellText(static_cast<int>(j) + 1, time).ToCDouble(&value)) << j;
        // The relaxed tail is nearly flat before an onset: the noise moves its lowest point,
        // where a cycle starts, by up to a few tenths of a second (never by a cycle). The
        // time is the recording's, wherever the display starts.
        EXPECT_NEAR(value, inside[j], 0.4) << j;
    }
}

// A recording started at 00:42:38.829, shown from 60 s: a selection from the shown
// sample 589 (100/s) starts 65.89 s in, at 00:43:44.719, and its 2 s end at
// 00:43:46.719, in every time mode of the axis.
TEST_F(LymphContractionsCalcDialogTest, SelectionStartIsWhenItsFirstSampleWasRecorded)
{
    COneChannelRecordingFixture::Record("Vessel", RATE, 8000, Vessel);
    ForEachTimeMode(60.0, 10.0, [&] {
        ASSERT_NEAR(Module().GetDisplayStart(), 60.0, 1e-9);
        CLymphContractionsCalcDialog* dialog = OpenAndCalculate(589.0f, 789.0f);
        ASSERT_NE(dialog, nullptr);
        ExpectSelectionTimes(dialog->m_results_text->GetValue(), "00:43:44.719", "00:43:46.719");
    });
}

TEST_F(LymphContractionsCalcDialogTest, FlatSignalReportsNoContractions)
{
    Record([](int) { return 2.5f; });
    CLymphContractionsCalcDialog* dialog = OpenAndCalculate();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->m_row_count, 0);
    EXPECT_EQ(dialog->m_row_list->GetCount(), 0u);
    const wxString report = dialog->m_results_text->GetValue();
    EXPECT_NE(report.Find("Number of contractions:\t0\n"), wxNOT_FOUND) << report;
    EXPECT_EQ(report.Find("Total Period"), wxNOT_FOUND) << report;
    EXPECT_TRUE(dialog->m_data_points.empty());
}
} // namespace LymphContractionsCalcDialogTestFile

namespace LymphContractionsCalcDialogTestFile
{
TEST_F(LymphContractionsCalcDialogTest, BindingNormalisesAShortOrFractionalRecord)
{
    Record(Vessel);
    CLymphContractionsCalcDialog* dialog = OpenAndCalculate();
    ASSERT_NE(dialog, nullptr);
    struct Case
    {
        const char* what;
        std::vector<int32_t> channels;
        std::vector<double> parameters;
        int threshold, smooth;
        double baseline;
    };
    const Case cases[] = {
        // No channel: channel 0 is wanted and held; two values set only the sensitivity.
        {"two values, no channel", {}, {0.0, 3.7}, 3, 10, 10.0},
        {"a channel that does not exist", {42}, {5.0, 4.0, 0.25, 7.9}, 4, 7, 0.25},
        {"out-of-range values", {0}, {0.0, 1e9, 0.5, -3.0}, 100, 0, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        dialog->m_smooth_spin->SetValue(10);
        dialog->m_baseline_spin->SetValue(10.0);
        dialog->m_calc_data.m_channels = c.channels;
        dialog->m_calc_data.m_parameters = c.parameters;
        dialog->LoadParameterData();
        EXPECT_EQ(dialog->m_threshold_spin->GetValue(), c.threshold);
        EXPECT_EQ(dialog->m_smooth_spin->GetValue(), c.smooth);
        EXPECT_DOUBLE_EQ(dialog->m_baseline_spin->GetValue(), c.baseline);
        EXPECT_EQ(dialog->m_calc_data.m_channels, std::vector<int32_t>{0});
        EXPECT_EQ(dialog->m_calc_data.m_parameters,
                  (std::vector<double>{0.0, double(c.threshold), c.baseline, double(c.smooth)}));
        EXPECT_FALSE(dialog->ParametersChanged());
    }
}
} // namespace LymphContractionsCalcDialogTestFile

namespace LymphContractionsCalcDialogTestFile
{
// A 1 Hz sine at 100 samples/s, 40 s of it, shown from 26.1 s for 10 s, analysed over
// 3.13 .. 6.66 s of the display: a selection that begins on the top of a peak (at
// 3.15 s), after the derivative's rise and before its fall, so that between it and the
// next rise lies a whole fall. Its peaks at 3.15, 4.15, 5.15 and 6.15 s bound three
// cycles. By hand: the smoothed derivative at k is the slope at k - 2.5 samples, so
// each cycle starts 2 samples after its trough (2.67 s, 3.67 s, 4.67 s) and ends 2
// samples after the next: 1.000 s at 60/min, 0.48 s up and 0.52 s down. Amplitudes
// and areas from LymphOracle.py (sine_window).
TEST_F(LymphContractionsCalcDialogTest, SineGivesEveryCycleAtItsPeriodAndDrawsOneCycleToo)
{
    COneChannelRecordingFixture::Record("Sine", RATE, 4000,
                                        [](int i) { return static_cast<float>(std::sin(2.0 * M_PI * i / RATE)); });
    m_doc->SetDisplayStartTime(26.1);
    m_doc->SetDisplayTime(10.0);
    ASSERT_EQ(DisplayState().m_num_data_points, 1000);
    Command(LYMPHATIC_COMMAND);
    auto* dialog = dynamic_cast<CLymphContractionsCalcDialog*>(m_frame->GetAnalysisDialog(12));
    ASSERT_NE(dialog, nullptr);
    Idle();
    auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(CLymphContractionsCalcDialog::ID_CALCULATE));
    ASSERT_NE(button, nullptr);
    auto calculate = [&](float second) {
        dialog->m_data_chart->SetCursorPositions(313.0f, second);
        wxCommandEvent click(wxEVT_BUTTON, CLymphContractionsCalcDialog::ID_CALCULATE);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
        Idle();
    };
    calculate(666.0f);
    ASSERT_EQ(dialog->m_row_count, 3);
    CResultsSheet& sheet = *dialog->m_results_sheet;
    struct Cell
    {
        const char* column;
        std::vector<const char*> rows;
    };
    const Cell cells[] = {
        // The recording's times: the display's 26.1 s plus the cycles' starts in it.
        {"Time", {"28.770", "29.770", "30.770"}},
        {"Period", {"1.000", "1.000", "1.000"}},
        {"Frequency", {"60.000", "60.000", "60.000"}},
        {"Sys. Dur", {"0.480", "0.480", "0.480"}},
        {"Dias. Dur", {"0.520", "0.520", "0.520"}},
        {"Cycle Dur.", {"1.000", "1.000", "1.000"}},
        {"Amp", {"0.960", "0.971", "0.977"}},
        {"dFdT max", {"5.819", "5.819", "5.819"}},
        {"dFdT min", {"-5.819", "-5.819", "-5.819"}},
        {"Amp*Frequency", {"57.610", "58.259", "58.631"}},
        {"Sys Area", {"0.020", "0.020", "0.020"}},
        {"Dias. Area", {"-0.020", "-0.020", "-0.020"}},
    };
    for (const Cell& c : cells)
    {
        SCOPED_TRACE(c.column);
        const int column = SheetColumn(sheet, c.column);
        ASSERT_GE(column, 0);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(sheet.GetCellText(1 + j, column), c.rows[static_cast<size_t>(j)]) << "cycle " << j;
    }
    const wxString report = dialog->m_results_text->GetValue();
    EXPECT_NE(report.Find("Number of contractions:\t3\n"), wxNOT_FOUND) << report;
    EXPECT_NE(report.Find("Total Period of all Cycles:\t3\tsec\n"), wxNOT_FOUND) << report;
    EXPECT_NE(report.Find("Average Frequency:\t60\n"), wxNOT_FOUND) << report;
    // The selection counts from the display's first sample, 26.1 s into the recording.
    EXPECT_NE(report.Find("00:00:29.230\nSelection Duration:\t3.53\tsec\n"), wxNOT_FOUND) << report;
    EXPECT_NE(report.Find("00:00:32.760\n"), wxNOT_FOUND) << report;
    // The overlay: 1.2 x 100 samples from a quarter window before the first peak.
    EXPECT_EQ(dialog->m_window_length, 120);
    EXPECT_EQ(dialog->m_data_points.size(), 120u);

    // Up to 4.66 s only the peaks at 3.15 and 4.15 s: one cycle, drawn like three.
    calculate(466.0f);
    ASSERT_EQ(dialog->m_row_count, 1);
    EXPECT_EQ(sheet.GetCellText(1, SheetColumn(sheet, "Period")), "1.000");
    ASSERT_EQ(dialog->m_data_points.size(), 120u);
    // Its first point lies 30 samples before the peak at 29.25 s: the sine at 28.95 s, in
    // the channel's displayed range.
    const double first = std::sin(2.0 * M_PI * 28.95);
    EXPECT_NEAR(dialog->m_data_points.front().y, (first - dialog->m_y_min) / (dialog->m_y_max - dialog->m_y_min), 1e-6);
}
} // namespace LymphContractionsCalcDialogTestFile
