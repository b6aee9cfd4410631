// The respiration analysis window as the user reaches it: opened from the frame's
// "Respiratory Analysis" command on a recording of a volume channel at 100 Hz (the
// synthetic breaths of RespirationAnalysisTest.cpp: a 50-sample pause at 0 L, a
// linear rise to 0.6 L over 150 samples and a linear fall over 250; troughs at 150,
// 600, ... 2400) and a pressure channel P = 2 V + 1, "Calculate" pressed, and the
// sheet, the graph and the report read back. Expected values are worked by hand in
// RespirationAnalysisTest.cpp; with this pressure the compliance is 0.6 / 1.2 and,
// between the isovolume points at s + 148 and s + 288, dP = 2 (0.3888 - 0.392) =
// -0.0064 against dF = -0.64: resistance 0.01, conductance 100.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <random>
#include <vector>

#include "OneChannelRecording.h"
#include "shared/ResultsSheet.h"
#include "analysis/respiration/RESPcalculationsdialog.h"
#include "charts/AxisPanel.h"
#include "charts/ChartEvents.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "frame/MainFrame.h"

namespace RESPcalculationsdialogTestFile
{
namespace
{
constexpr int RATE = 100;
constexpr int SAMPLES = 3000;
constexpr int RESPIRATORY_COMMAND = 11144;

float Volume(int i)
{
    const int phase = (i + 300) % 450;
    if (phase < 50)
        return 0.0f;
    if (phase <= 200)
        return static_cast<float>(0.6 * (phase - 50) / 150.0);
    return static_cast<float>(0.6 * (1.0 - (phase - 200) / 250.0));
}

// The breaths above with a spike of 1 L on four of their ramps (samples 400, 1130,
// 1777 and 2500, one sample each, none near a trough or a top).
float SpikedVolume(int i)
{
    return Volume(i) + (i == 400 || i == 1130 || i == 1777 || i == 2500 ? 1.0f : 0.0f);
}

using Dialog = CRESPcalculationsdialog;

class RESPcalculationsdialogTest : public COneChannelRecordingFixture
{
protected:
    void RecordBreaths()
    {
        Record({{wxS("Volume"), 0.0, 0.0, true, Volume},
                {wxS("Paw"), 0.0, 0.0, true, [](int i) { return 2.0f * Volume(i) + 1.0f; }}},
               RATE, SAMPLES);
    }

    Dialog* Open()
    {
        Command(RESPIRATORY_COMMAND);
        auto* dialog = dynamic_cast<Dialog*>(m_frame->GetAnalysisDialog(Dialog::ANALYSIS_KIND));
        Idle();
        return dialog;
    }

    static void Select(wxComboBox* combo, int item)
    {
        combo->SetSelection(item);
        wxCommandEvent changed(wxEVT_COMBOBOX, combo->GetId());
        changed.SetEventObject(combo);
        changed.SetInt(item);
        combo->GetEventHandler()->ProcessEvent(changed);
    }

    void Calculate(Dialog& d, float from, float to)
    {
        d.m_data_chart->SetCursorPositions(from, to);
        auto* button = dynamic_cast<wxButton*>(d.FindWindow(Dialog::ID_CALCULATE));
        ASSERT_NE(button, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, Dialog::ID_CALCULATE);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
        Idle();
    }

    // The six breaths of the recording above, each of VT 0.600 L at 13 a minute, and
    // the status line and the end of the Results page saying `said`.
    static void ExpectTheSixBreathsAndSaid(Dialog& d, const wxString& said)
    {
        ASSERT_EQ(d.m_row_count, 6);
        for (int row = 1; row <= 6; ++row)
        {
            EXPECT_EQ(Cell(d, row, "VT"), "0.600") << row;
            EXPECT_EQ(Cell(d, row, "Rate"), "13") << row;
        }
        EXPECT_EQ(d.m_status_text->GetLabel(), said);
        EXPECT_TRUE(d.m_results_text->GetValue().EndsWith(said + "\n")) << d.m_results_text->GetValue();
    }

    // The text of the sheet's cell in the column headed `label`.
    static wxString Cell(Dialog& d, int row, const wxString& label)
    {
        const int column = SheetColumn(*d.m_results_sheet, label);
        EXPECT_GE(column, 0) << label;
        return column >= 0 ? d.m_results_sheet->GetCellText(row, column) : wxString(wxS("?"));
    }
};
} // namespace

TEST_F(RESPcalculationsdialogTest, OpensFromTheMenuWithItsDefaults)
{
    RecordBreaths();
    wxMenuItem* item = m_frame->GetMenuBar() ? m_frame->GetMenuBar()->FindItem(RESPIRATORY_COMMAND) : nullptr;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemLabelText(), "Respiratory Analysis");
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetId(), 11037);
    EXPECT_TRUE(d->IsShown());
    EXPECT_TRUE(d->GetTitle().StartsWith("RESP Calculations : ")) << d->GetTitle();
    EXPECT_EQ(d->m_volume_combo->GetValue(), "Volume");
    ASSERT_EQ(d->m_pressure_combo->GetCount(), 3u);
    EXPECT_EQ(d->m_pressure_combo->GetValue(), "None");
    EXPECT_EQ(d->m_end_of_breath_spin->GetValue(), 1);
    EXPECT_EQ(d->m_resistance_spin->GetValue(), 70);
    EXPECT_EQ(d->m_sensitivity_spin->GetValue(), 5);
    // The shortest breath suits an adult: a breath a second.
    EXPECT_EQ(d->m_shortest_breath_spin->GetValue(), 1000);
    EXPECT_EQ(d->m_calc_data.m_channels, (std::vector<int32_t>{0, Dialog::NO_CHANNEL}));
    EXPECT_EQ(d->m_calc_data.m_parameters, (std::vector<double>{1, 70, 5, 1000}));
    EXPECT_EQ(d->m_notebook->GetPageCount(), 3u);
    // The 13 parameter columns after "Sel", units in the first row.
    CResultsSheet& sheet = *d->m_results_sheet;
    EXPECT_EQ(sheet.GetColCount(), 14);
    EXPECT_EQ(sheet.GetCellText(0, SheetColumn(sheet, "Rate")), "bpm");
    // The volume channel is in Volt (a recorder's default): so are the volumes,
    // and without a pressure channel the pressure keeps its default unit.
    EXPECT_EQ(sheet.GetCellText(0, SheetColumn(sheet, "Resistance")), "mmHg.s/Volt");
    // Opening analysed the cursors' range once at idle time.
    EXPECT_GT(d->m_row_count, 0);
}

// 4000 s at 100 Hz, more than the display's 300 000 points hold: shown from 200 s for
// 3000 s. Breaths of 3 to 5 s (a seeded generator) rise over 40 % of their length (half
// a cosine) to a tidal volume of 0.4 to 0.8 L and fall back over the rest, under noise
// of SD 1 mL; no trough lies within 0.5 s of the selection's ends (1000 s and 2500 s).
// A 20 ms artifact of 50 L at 500 s lies on the chart but outside the selection: its flow,
// were the thresholds taken from all that is shown, would hide every breath. Expected:
// a row for every breath between the troughs in the selection, its time the trough put
// in (the recording's time, not the display's) and its volume the one put in.
TEST_F(RESPcalculationsdialogTest, SelectionOfALongRecordingFromTheBlocksSamples)
{
    constexpr int LONG_RATE = 100;
    constexpr int LONG_SAMPLES = 4000 * LONG_RATE;
    std::mt19937 random(777);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<float> noise(0.0f, 0.001f);
    std::vector<double> troughs, volumes;
    for (double t = 0.5; t < 3990.0;)
    {
        if (std::abs(t - 1000.0) < 0.5 || std::abs(t - 2500.0) < 0.5 || std::abs(t - 500.0) < 0.5)
            t += 1.0;
        troughs.push_back(t);
        volumes.push_back(0.4 + 0.4 * unit(random));
        t += 3.0 + 2.0 * unit(random);
    }
    std::vector<float> wave(LONG_SAMPLES, 0.0f);
    for (size_t k = 0; k + 1 < troughs.size(); ++k)
    {
        const int at = static_cast<int>(std::lround(troughs[k] * LONG_RATE));
        const int next = static_cast<int>(std::lround(troughs[k + 1] * LONG_RATE));
        const double in = 0.4 * (next - at);
        for (int i = at; i < next; ++i)
        {
            const double p = i - at;
            const double g = p < in ? (1.0 - std::cos(M_PI * p / in)) / 2.0
                                    : (1.0 + std::cos(M_PI * (p - in) / (next - at - in))) / 2.0;
            wave[static_cast<size_t>(i)] = static_cast<float>(volumes[k] * g);
        }
    }
    for (float& v : wave)
        v += noise(random);
    wave[500 * LONG_RATE] = wave[500 * LONG_RATE + 1] = 50.0f;
    Record({{wxS("Volume"), 0.0, 0.0, true, [&](int i) { return wave[static_cast<size_t>(i)]; }}}, LONG_RATE,
           LONG_SAMPLES);
    m_doc->SetDisplayStartTime(200.0);
    m_doc->SetDisplayTime(3000.0);
    ASSERT_EQ(DisplayState().m_num_data_points, 300000);
    ASSERT_NEAR(m_doc->GetDisplayStartTime(), 200.0, 1e-9);

    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    Calculate(*d, 800.0f * LONG_RATE, 2300.0f * LONG_RATE);

    std::vector<size_t> inside;
    for (size_t k = 0; k < troughs.size(); ++k)
        if (troughs[k] > 1000.0 && troughs[k] < 2500.0)
            inside.push_back(k);
    ASSERT_GT(inside.size(), 300u);
    ASSERT_EQ(d->m_row_count, static_cast<int>(inside.size()) - 1);
    for (size_t j = 0; j + 1 < inside.size(); ++j)
    {
        SCOPED_TRACE(j);
        double value = 0.0;
        ASSERT_TRUE(Cell(*d, static_cast<int>(j) + 1, "Time").ToCDouble(&value));
        // The trough lies within the noise for a tenth of a second either side; the time is
        // the recording's, wherever the display starts.
        EXPECT_NEAR(value, troughs[inside[j]], 0.15);
        ASSERT_TRUE(Cell(*d, static_cast<int>(j) + 1, "VT").ToCDouble(&value));
        EXPECT_NEAR(value, volumes[inside[j]], 0.01);
    }
}

TEST_F(RESPcalculationsdialogTest, CalculateShowsTheBreathsInTableAndGraph)
{
    RecordBreaths();
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    // The selection ends one sample before the display does, so the trough at 2850
    // ends a sixth breath there (on the display's end it would begin nothing).
    Calculate(*d, 0.0f, static_cast<float>(SAMPLES - 1));
    ASSERT_EQ(d->m_row_count, 6);
    ASSERT_EQ(d->m_row_list->GetCount(), 6u);
    for (unsigned j = 0; j < 6; ++j)
    {
        EXPECT_EQ(d->m_row_list->GetString(j), wxString::Format("%u", j + 1));
        EXPECT_TRUE(d->m_row_list->IsChecked(j));
    }
    EXPECT_EQ(d->m_row_list->GetSelection(), 0);
    EXPECT_EQ(d->m_time_format, 0);
    EXPECT_FALSE(d->m_calc_data.m_column_mask.test(255));

    const int mean = 1 + 6 + 2; // units row, six breaths, blank, "#"
    EXPECT_EQ(d->m_results_sheet->GetRowCount(), 1 + 6 + 6);
    EXPECT_EQ(d->m_results_sheet->GetCellText(mean, 0), "Mean");
    struct Expect
    {
        const char* column;
        const char* first;
        const char* second;
        const char* mean;
    } expected[] = {
        {"Sel", "Yes", "Yes", "Mean"},
        {"Time", "1.500", "6.000", ""},
        {"Rate", "13", "13", "13"},
        {"VE", "8.000", "8.000", "8.000"},
        {"VT", "0.600", "0.600", "0.600"},
        {"PIF", "-0.240", "-0.240", "-0.240"},
        {"PEF", "0.400", "0.400", "0.400"},
        {"Insp. T", "2.000", "2.000", "2.000"},
        {"Exp T", "2.500", "2.500", "2.500"},
        {"FIT", "0.444", "0.444", "0.444"},
        {"Apneic T", "0.540", "0.540", "0.540"},
        {"Compliance", "0.000", "0.000", "0.000"},
        {"Resistance", "0.000", "0.000", "0.000"},
        {"Conductance", "0.000", "0.000", "0.000"},
    };
    for (const Expect& e : expected)
    {
        SCOPED_TRACE(e.column);
        EXPECT_EQ(Cell(*d, 1, e.column), e.first);
        EXPECT_EQ(Cell(*d, 2, e.column), e.second);
        EXPECT_EQ(Cell(*d, mean, e.column), e.mean);
    }

    // The first breath's volume in red over 1.2 x 450 samples = 5400 ms.
    EXPECT_EQ(d->m_cycle_window, 540);
    ASSERT_EQ(d->m_overlay_series.size(), 540u);
    EXPECT_DOUBLE_EQ(d->m_overlay_series[0].x, 0.0);
    // Volume 0 at the trough, on the bottom of the channel's displayed range.
    EXPECT_NEAR(d->m_overlay_series[200].y, (0.6 - d->m_y_min) / (d->m_y_max - d->m_y_min), 1e-6);
    EXPECT_DOUBLE_EQ(d->m_x_axis_panel->GetMaximum(), 5400.0);
    EXPECT_EQ(d->m_x_axis_panel->GetTitle(), "Time (ms)");

    // The report on the Results page, which is shown: no pressure, four lines.
    EXPECT_EQ(d->m_notebook->GetSelection(), 2);
    const wxString report = d->m_results_text->GetValue();
    EXPECT_TRUE(report.StartsWith("Volume Channel \tVolume\nSelection Start:\t")) << report;
    EXPECT_NE(report.Find("Selection Duration:\t29.99\tsec\n"), wxNOT_FOUND) << report;
    EXPECT_EQ(report.Freq('\n'), 4u);

    // Unticking a breath leaves it out of the statistics; selecting another draws it.
    d->m_row_list->Check(0, false);
    d->m_row_list->SetSelection(1);
    wxCommandEvent ticked(wxEVT_CHECKLISTBOX, CCalculationsDialogBase::ID_ROW_LIST);
    ticked.SetEventObject(d->m_row_list);
    ticked.SetInt(0);
    d->m_row_list->GetEventHandler()->ProcessEvent(ticked);
    Idle();
    EXPECT_EQ(Cell(*d, 1, "Sel"), "No");
    EXPECT_EQ(d->m_results[0][RSP_TICKED], 0.0);
    EXPECT_EQ(Cell(*d, mean - 1, "Rate"), "5");
    EXPECT_EQ(d->m_overlay_series.size(), 540u);
}

// A recording started at 00:42:38.829, shown from 5 s: a selection from the shown
// sample 350 (100/s) starts 8.5 s in, at 00:42:47.329, and its 18 s end at
// 00:43:05.329, in every time mode of the axis (the display's start counted once).
TEST_F(RESPcalculationsdialogTest, SelectionStartIsWhenItsFirstSampleWasRecorded)
{
    RecordBreaths();
    ForEachTimeMode(5.0, 25.0, [&] {
        Dialog* d = Open();
        ASSERT_NE(d, nullptr);
        Calculate(*d, 350.0f, 2150.0f);
        ExpectSelectionTimes(d->m_results_text->GetValue(), "00:42:47.329", "00:43:05.329");
    });
}

// Opened on a recording whose first channel is an ECG in mV, the window takes
// the breathing channel (its title, or its litres), and every volume, flow and
// compliance reads in the units of the channels chosen, in the sheet the user
// sees: VT in L, VE in L/min, PIF in L/sec; with the pressure in cmH2O the
// compliance in L/cmH2O.
TEST_F(RESPcalculationsdialogTest, OpensOnTheBreathingChannelAndTakesItsUnits)
{
    struct Case
    {
        const char* what;
        const char* title;
        const char* units;
        const char* volumeUnit;
    };
    const Case cases[] = {
        {"titled as a respiration", "Respiration", "mL", "mL"},
        {"in litres", "Spirometer", "L", "L"},
        {"a flow", "Flow", "L/s", "L/s"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Module().GetBlockList().clear();
        COfflineCalcData none;
        none.m_analysis_type = Dialog::ANALYSIS_KIND;
        Module().SetOfflineCalcData(none);
        Record({{wxS("ECG"), 0.0, 0.0, true, [](int i) { return static_cast<float>(std::sin(i * 0.3)); }, wxS("mV")},
                {wxS("Paw"), 0.0, 0.0, true, [](int i) { return 2.0f * Volume(i) + 1.0f; }, wxS("cmH2O")},
                {wxString::FromUTF8(c.title), 0.0, 0.0, true, Volume, wxString::FromUTF8(c.units)}},
               RATE, SAMPLES);
        Dialog* d = Open();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->m_volume_combo->GetValue(), c.title);
        Calculate(*d, 0.0f, static_cast<float>(SAMPLES - 1));
        ASSERT_EQ(d->m_row_count, 6);
        const wxString v = wxString::FromUTF8(c.volumeUnit);
        EXPECT_EQ(Cell(*d, 0, "VT"), v);
        EXPECT_EQ(Cell(*d, 0, "VE"), v + "/min");
        EXPECT_EQ(Cell(*d, 0, "PIF"), v + "/sec");
        EXPECT_EQ(Cell(*d, 0, "Rate"), "bpm");
        Select(d->m_pressure_combo, 2); // "Paw"
        Idle();
        Calculate(*d, 0.0f, static_cast<float>(SAMPLES - 1));
        EXPECT_EQ(Cell(*d, 0, "Compliance"), v + "/cmH2O");
        EXPECT_EQ(Cell(*d, 0, "Resistance"), "cmH2O.s/" + v);
        d->Close();
    }
}

TEST_F(RESPcalculationsdialogTest, PressureChannelGivesTheMechanics)
{
    RecordBreaths();
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    Select(d->m_pressure_combo, 2);
    Idle();
    EXPECT_EQ(d->m_calc_data.m_channels, (std::vector<int32_t>{0, 1}));
    d->m_resistance_spin->SetValue(65);
    Calculate(*d, 0.0f, static_cast<float>(SAMPLES - 1));
    ASSERT_EQ(d->m_row_count, 6);
    EXPECT_EQ(Cell(*d, 1, "Compliance"), "0.500");
    EXPECT_EQ(Cell(*d, 3, "Resistance"), "0.010");
    // dP is a difference of nearby single-precision samples: 100 to a few parts in 1e5.
    double conductance = 0.0;
    ASSERT_TRUE(Cell(*d, 3, "Conductance").ToCDouble(&conductance));
    EXPECT_NEAR(conductance, 100.0, 0.01);
    const wxString report = d->m_results_text->GetValue();
    EXPECT_TRUE(report.StartsWith("Volume Channel \tVolume\nPressure Channel \tPaw\n")) << report;
    EXPECT_EQ(report.Freq('\n'), 5u);

    // Closing stores the settings in the data module for the next time.
    d->Close();
    const COfflineCalcData& stored = Module().GetOfflineCalcData(Dialog::ANALYSIS_KIND);
    EXPECT_EQ(stored.m_channels, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(stored.m_parameters, (std::vector<double>{1, 65, 5, 1000}));
}

TEST_F(RESPcalculationsdialogTest, NoBreathAndMissingApneaGiveBlanks)
{
    RecordBreaths();
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    // Level 11 %: the last breath's pause does not end before the selection does.
    d->m_end_of_breath_spin->SetValue(11);
    Calculate(*d, 0.0f, 2460.0f);
    ASSERT_EQ(d->m_row_count, 5);
    EXPECT_EQ(Cell(*d, 1, "Apneic T"), "0.940");
    EXPECT_EQ(Cell(*d, 5, "Apneic T"), "");
    EXPECT_EQ(Cell(*d, 1 + 5 + 2, "Apneic T"), "0.940");

    // A selection without a whole breath, and one of no width: the last breaths go.
    for (float to : {100.0f, 0.0f})
    {
        SCOPED_TRACE(to);
        Calculate(*d, 0.0f, to);
        EXPECT_EQ(d->m_row_count, 0);
        EXPECT_EQ(d->m_row_list->GetCount(), 0u);
        EXPECT_EQ(d->m_results_sheet->GetRowCount(), 1 + 6);
        EXPECT_EQ(d->m_status_text->GetLabel(), "No breath found in the selection");
        EXPECT_TRUE(d->m_overlay_series.empty());
    }
}
TEST_F(RESPcalculationsdialogTest, StoredSettingsComeBackIntoTheControls)
{
    RecordBreaths();
    struct Case
    {
        const char* name;
        std::vector<int32_t> channels;
        std::vector<double> parameters;
        const char* volume;
        const char* pressure;
        int levels[4];
    } cases[] = {
        {"both channels and the levels", {1, 0}, {20, 40, 10, 300}, "Paw", "Volume", {20, 40, 10, 300}},
        // One stored entry counts as none: the first channel, no pressure; levels that
        // are not stored leave the spins as the window had them.
        {"a single channel entry", {1}, {}, "Volume", "None", {20, 40, 10, 300}},
        // Stored levels outside the spins' ranges come in at their ends.
        {"a channel no longer recorded", {7, 9}, {0, 500, 1, 1e9}, "Volume", "None", {1, 100, 2, 60000}},
        // A record of before the shortest breath keeps what the window shows.
        {"three levels", {0, 1000}, {5, 50, 5}, "Volume", "None", {5, 50, 5, 60000}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        COfflineCalcData record;
        record.m_analysis_type = Dialog::ANALYSIS_KIND;
        record.m_channels = c.channels;
        record.m_parameters = c.parameters;
        Module().SetOfflineCalcData(record);
        Dialog* d = Open();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->m_volume_combo->GetValue(), c.volume);
        EXPECT_EQ(d->m_pressure_combo->GetValue(), c.pressure);
        EXPECT_EQ(d->m_end_of_breath_spin->GetValue(), c.levels[0]);
        EXPECT_EQ(d->m_resistance_spin->GetValue(), c.levels[1]);
        EXPECT_EQ(d->m_sensitivity_spin->GetValue(), c.levels[2]);
        EXPECT_EQ(d->m_shortest_breath_spin->GetValue(), c.levels[3]);
        d->Close();
        Idle();
    }
}

// The breaths with spikes (SpikedVolume): the same six breaths, each
// measured without its spike (VT 0.600 L, not 1.6), and the status line and the
// Results page say what was not taken for a breath.
TEST_F(RESPcalculationsdialogTest, SpikesAreNoBreathsAndTheWindowSaysSo)
{
    Record("Volume", RATE, SAMPLES, SpikedVolume);
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    Calculate(*d, 0.0f, static_cast<float>(SAMPLES - 1));
    ExpectTheSixBreathsAndSaid(*d, "Not counted as breaths: 4 spikes (taken out of the signal).");
}

// The same recording: the calculation made on opening the window, and the one made on
// moving a cursor, write the Results page as Calculate does, for the selection the rows
// come from: the first half (two of the spikes, 15 s) after the whole, not the report
// of an earlier selection or none.
TEST_F(RESPcalculationsdialogTest, ResultsPageFollowsTheCalculationOnOpeningAndOnMovingACursor)
{
    Record("Volume", RATE, SAMPLES, SpikedVolume);
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    ASSERT_GT(d->m_row_count, 0);
    wxString report = d->m_results_text->GetValue();
    EXPECT_TRUE(report.StartsWith("Volume Channel \tVolume\nSelection Start:\t")) << report;
    EXPECT_TRUE(report.EndsWith(d->m_status_text->GetLabel() + "\n")) << report;

    d->m_data_chart->SetCursorPositions(0.0f, 1500.0f);
    wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, CCalculationsDialogBase::ID_DATA_CHART);
    d->m_data_chart->GetEventHandler()->ProcessEvent(moved);
    Idle();
    report = d->m_results_text->GetValue();
    EXPECT_NE(report.Find("Selection Duration:\t15\tsec\n"), wxNOT_FOUND) << report;
    EXPECT_TRUE(report.EndsWith("Not counted as breaths: 2 spikes (taken out of the signal).\n")) << report;
}

// The breaths above as a recorder whose range ends at 0.5 L keeps them: each top runs
// past 0.5 L and comes back 0.6 L lower, at the range's other end, until the breath
// falls below 0.5 L again. The window puts the range back: the same six breaths, each
// of VT 0.600 L, and the status line and the Results page say what was put back.
TEST_F(RESPcalculationsdialogTest, TopsPastTheRecordersRangeArePutBackAndTheWindowSaysSo)
{
    Record("Volume", RATE, SAMPLES, [](int i) {
        const float v = Volume(i);
        return v >= 0.5f ? v - 0.6f : v;
    });
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    Calculate(*d, 0.0f, static_cast<float>(SAMPLES - 1));
    ExpectTheSixBreathsAndSaid(*d, "6 runs past the recorder's range put back.");
}

TEST_F(RESPcalculationsdialogTest, OneBreathIsShownToo)
{
    RecordBreaths();
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    // Troughs at 600 and 1050 only: one breath.
    Calculate(*d, 500.0f, 1200.0f);
    ASSERT_EQ(d->m_row_count, 1);
    EXPECT_EQ(Cell(*d, 1, "Time"), "6.000");
    EXPECT_EQ(Cell(*d, 1, "VT"), "0.600");
    EXPECT_EQ(d->m_overlay_series.size(), 540u);
}

// Three blocks of 10 s at 100 Hz begun at 10:00:00, 10:00:12 and 10:00:25 (pauses of 2
// and 3 s), breaths of 4 s and 0.5 L, v = 0.25 (1 - cos(2 pi (t - T) / 4)) with troughs
// at T + 4k: T = 1 s in the first two blocks (troughs at 13 and 17 s of the display's
// axis in the second), T = 21.5 s in the third (troughs at 21.5 and 25.5 s). The seam at
// 20 s cuts the breath from 17 s: the volume falls to 0.25 L at the second block's end
// and the third begins at 0.427 L, falling. Shown from 10 s, analysed from 12 to 28 s:
// by hand, two whole breaths, from 13 s (3 s into the second block: 15 s after the
// first block began, 10:00:15.000) and from 21.5 s (1.5 s into the third: 26.5 s,
// 10:00:26.500), each at 15 a minute and 0.5 L; the cut breath and a false one ending
// at the seam are none. The time column counts as the main window's time mode says.
TEST_F(RESPcalculationsdialogTest, ABreathCutByABlockSeamIsNotCountedAndRowsCarryTheRecordingsTime)
{
    const auto volume = [](int i) {
        const double t = i / static_cast<double>(RATE);
        const double trough = t >= 20.0 ? 21.5 : 1.0;
        return static_cast<float>(0.25 * (1.0 - std::cos(2.0 * M_PI * (t - trough) / 4.0)));
    };
    const wxDateTime day(4, wxDateTime::Mar, 2026, 10, 0, 0, 0);
    RecordBlocks({{wxS("Volume"), 0.0, 0.0, true, volume}}, RATE,
                 {{1000, day}, {1000, day + wxTimeSpan::Seconds(12)}, {1000, day + wxTimeSpan::Seconds(25)}});
    m_doc->SetDisplayStartTime(10.0);
    m_doc->SetDisplayTime(20.0);
    ASSERT_EQ(DisplayState().m_num_data_points, 2000);
    struct Mode
    {
        int mode;
        const char* base;
        const char* times[2];
    };
    const Mode modes[] = {{0, "s of file", {"15.000", "26.500"}},
                          {1, "s of block", {"3.000", "1.500"}},
                          {2, "time of day", {"10:00:15.000", "10:00:26.500"}}};
    for (const Mode& m : modes)
    {
        SCOPED_TRACE(m.base);
        Module().SetTimeMode(m.mode);
        // Each mode twice, the second time in the window opened again.
        for (int pass = 0; pass < 2; ++pass)
        {
            SCOPED_TRACE(pass);
            Dialog* d = Open();
            ASSERT_NE(d, nullptr);
            Calculate(*d, 200.0f, 1800.0f);
            ASSERT_EQ(d->m_row_count, 2);
            EXPECT_EQ(Cell(*d, 0, "Time"), m.base);
            for (int row = 1; row <= 2; ++row)
            {
                EXPECT_EQ(Cell(*d, row, "Time"), m.times[row - 1]) << row;
                EXPECT_EQ(Cell(*d, row, "Rate"), "15") << row;
                EXPECT_EQ(Cell(*d, row, "VT"), "0.500") << row;
            }
            d->Close();
            Idle();
        }
    }
    // The time mode changed in the main window while the window is open: the sheet
    // follows at once, without another "Calculate".
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    Calculate(*d, 200.0f, 1800.0f);
    EXPECT_EQ(Cell(*d, 2, "Time"), "10:00:26.500");
    Module().SetTimeMode(1);
    Idle();
    EXPECT_EQ(Cell(*d, 0, "Time"), "s of block");
    EXPECT_EQ(Cell(*d, 2, "Time"), "1.500");
}
} // namespace RESPcalculationsdialogTestFile
