// The action-potential window as the user reaches it: opened from the frame's
// "Action Potentials" command on a recording of six triangular potentials at 1 kHz
// (apexes at 100 .. 600 ms, rising from 0 at apex - 20 by 3 a sample to 60, falling
// by 1.5 a sample back to 0 at apex + 40), settings typed into the controls,
// "Calculate" pressed, and the sheet, the graph, the cursors and the export read
// back. Expected values are worked by hand (see ActionPotentialAnalysisTest.cpp for
// the steps behind Rise, Duration and Area).
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <cmath>
#include <random>
#include <vector>

#include "OneChannelRecording.h"
#include "../wx/richtextodt/AssertRecorder.h"
#include "acquisition/DemoPlaybackFile.h"
#include "shared/ResultsSheet.h"
#include "analysis/actionpotential/APcalculationsdialog.h"
#include "charts/XYDataChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "frame/MainFrame.h"
#include "foundation/CFormat.h"

namespace APcalculationsdialogTestFile
{
namespace
{
constexpr int RATE = 1000;
constexpr int SAMPLES = 700;
constexpr int ACTION_POTENTIAL_COMMAND = 11142;
constexpr int APEX[] = {100, 200, 300, 400, 500, 600};

// The potentials with apexes at `apexes`, shaped as described above.
float TrianglesAt(int i, const std::vector<int>& apexes)
{
    for (int p : apexes)
    {
        if (i >= p - 20 && i <= p)
            return 3.0f * static_cast<float>(i - (p - 20));
        if (i > p && i < p + 40)
            return 60.0f - 1.5f * static_cast<float>(i - p);
    }
    return 0.0f;
}

float Triangle(int i)
{
    static const std::vector<int> apexes(std::begin(APEX), std::end(APEX));
    return TrianglesAt(i, apexes);
}

using Dialog = CAPcalculationsdialog;

class APcalculationsdialogTest : public COneChannelRecordingFixture
{
protected:
    void SetUp() override
    {
        COneChannelRecordingFixture::SetUp();
        CCalculationsDialogBase::SetFileChooser(nullptr);
    }
    void TearDown() override
    {
        CCalculationsDialogBase::SetFileChooser(nullptr);
        COneChannelRecordingFixture::TearDown();
    }

    Dialog* Open()
    {
        Command(ACTION_POTENTIAL_COMMAND);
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

    // Windows 30 ms before the peak and 80 ms long, baseline over their first 10 ms.
    void Settings(Dialog& d, int source, int ignore = 0)
    {
        Select(d.m_data_combo, source);
        d.m_offset_spin->SetValue(30.0);
        d.m_length_spin->SetValue(80);
        d.m_baseline_to_spin->SetValue(10.0);
        d.m_ignore_spin->SetValue(ignore);
        d.m_reference_combo->SetSelection(1); // peak minus the offset, for the blocks
    }

    void Calculate(Dialog& d, float last = SAMPLES - 1, float first = 0.0f)
    {
        d.m_data_chart->SetCursorPositions(first, last);
        auto* button = dynamic_cast<wxButton*>(d.FindWindow(Dialog::ID_CALCULATE));
        ASSERT_NE(button, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, Dialog::ID_CALCULATE);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
        Idle();
    }

    // Opened, "Selection" with the windows of Settings, calculated from `first` to `last`.
    Dialog* OpenOnSelection(float last = SAMPLES - 1, float first = 0.0f)
    {
        Dialog* d = Open();
        if (d)
        {
            Settings(*d, 0);
            Calculate(*d, last, first);
        }
        return d;
    }

    static void Tick(Dialog& d, unsigned entry, bool on)
    {
        d.m_row_list->Check(entry, on);
        wxCommandEvent ticked(wxEVT_CHECKLISTBOX, CCalculationsDialogBase::ID_ROW_LIST);
        ticked.SetEventObject(d.m_row_list);
        ticked.SetInt(static_cast<int>(entry));
        d.m_row_list->GetEventHandler()->ProcessEvent(ticked);
    }

    static void Show(Dialog& d, Dialog::ShowItem item, bool on)
    {
        d.m_show_list->Check(static_cast<unsigned>(item), on);
        wxCommandEvent toggled(wxEVT_CHECKLISTBOX, Dialog::ID_SHOW_ON_GRAPH);
        toggled.SetEventObject(d.m_show_list);
        d.m_show_list->GetEventHandler()->ProcessEvent(toggled);
    }

    static void Menu(Dialog& d, int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(&d);
        d.ProcessWindowEvent(command);
    }

    // Appends a second recorded block, a copy of the first.
    void AddSecondBlock()
    {
        const CAcquisitionSettings s = m_doc->GetAcquisitionSettings();
        COnlineBlock& block = Module().GetBlockList().emplace_back();
        block.GetAcquisitionSettings() = s;
        block.SetBlockNumber(1);
        block.CreateChannels();
        CSampleStore& store = block.FindDataChannel(0)->GetSamplesForWriting();
        for (int i = 0; i < SAMPLES; ++i)
            store.push_back(Triangle(i));
        Module().UpdateBlockList();
        m_frame->OnFileChanged();
    }

    // Export to .csv as the user chooses it; the file's text.
    static wxString ExportCsv(Dialog& d, const wxString& path)
    {
        CCalculationsDialogBase::SetFileChooser([path](wxWindow*, const CCalculationsDialogBase::SFileRequest&) {
            return CCalculationsDialogBase::SFileChoice{true, path, 0};
        });
        wxCommandEvent button(wxEVT_BUTTON, CCalculationsDialogBase::ID_EXPORT);
        d.ProcessWindowEvent(button);
        wxString text;
        wxFFile(path, "rb").ReadAll(&text);
        return text;
    }

    // The CSV line whose first field is `first`, split at its separators.
    static wxArrayString CsvLine(const wxString& text, const wxString& first)
    {
        for (const wxString& line : wxSplit(text, '\n'))
            if (line.StartsWith(first + ","))
            {
                wxString plain = line;
                plain.Replace("\r", "");
                plain.Replace(", ", ",");
                return wxSplit(plain, ',', '\0');
            }
        return {};
    }

    static std::vector<bool> Ticks(const Dialog& d)
    {
        std::vector<bool> t;
        for (unsigned j = 0; j < d.m_row_list->GetCount(); ++j)
            t.push_back(d.m_row_list->IsChecked(j));
        return t;
    }
};
} // namespace

TEST_F(APcalculationsdialogTest, NewRecordShowsTheDefaults)
{
    Record("AP", RATE, SAMPLES, Triangle);
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetId(), 11035);
    EXPECT_TRUE(d->IsShown());
    EXPECT_EQ(d->m_channel_combo->GetValue(), "AP");
    EXPECT_EQ(d->m_stimulus_combo->GetValue(), "None");
    EXPECT_EQ(d->m_data_combo->GetSelection(), 2);
    EXPECT_EQ(d->m_data_combo->GetValue(), "File");
    EXPECT_EQ(d->m_ap_type_combo->GetSelection(), 0);
    EXPECT_EQ(d->m_peak_start_combo->GetSelection(), 0);
    // "File" places its windows before each peak ("Peak -"), as "Selection" does.
    EXPECT_EQ(d->m_reference_combo->GetValue(), "Peak -");
    EXPECT_EQ(d->m_peak_stop_combo->GetCount(), 7u);
    EXPECT_EQ(d->m_sensitivity_spin->GetValue(), 2);
    EXPECT_EQ(d->m_length_spin->GetValue(), 20);
    EXPECT_DOUBLE_EQ(d->m_offset_spin->GetValue(), 10.0);
    EXPECT_DOUBLE_EQ(d->m_baseline_to_spin->GetValue(), 10.0);
    EXPECT_DOUBLE_EQ(d->m_peak_stop_to_spin->GetValue(), 100000.0);
    EXPECT_EQ(d->m_recovery_spin[2]->GetValue(), 90);
    EXPECT_FALSE(d->m_recovery_spin[0]->IsEnabled());
    EXPECT_EQ(d->m_show_list->GetCount(), 13u);
    for (unsigned item = 0; item < 13; ++item)
        EXPECT_EQ(d->m_show_list->IsChecked(item), item >= 1 && item <= 3) << item;
    // The record as saved: AP channel 0, no stimulus, the table's defaults.
    EXPECT_EQ(d->m_calc_data.m_channels, (std::vector<int32_t>{0, -1}));
    EXPECT_EQ(d->m_calc_data.m_parameters,
              (std::vector<double>{2, 2, 30, 60, 90, 0, 0, 0, 10, 20, 1, 0, 10, 1, 0, 100000, 0, 100000, 0}));
    // The 30 columns with their short names; units in the first row.
    CResultsSheet& sheet = *d->m_results_sheet;
    const int rise = SheetColumn(sheet, "Rise");
    ASSERT_GE(rise, 0);
    EXPECT_EQ(sheet.GetCellText(0, rise), "ms");
    EXPECT_GE(SheetColumn(sheet, "Cmaxmin"), 0);
}

TEST_F(APcalculationsdialogTest, SelectionAnalysis)
{
    Record("AP", RATE, SAMPLES, Triangle);
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    Settings(*d, 0);
    Calculate(*d);
    EXPECT_EQ(d->m_time_format, 0);
    EXPECT_FALSE(d->m_calc_data.m_column_mask.test(255));
    // Every potential, the last one (apex at 600 ms, back at 0 by 640) too.
    ASSERT_EQ(d->m_row_count, 6);
    ASSERT_EQ(d->m_row_list->GetCount(), 6u);
    for (unsigned j = 0; j < 6; ++j)
    {
        EXPECT_EQ(d->m_row_list->GetString(j), wxString::Format("%u", j + 1));
        EXPECT_TRUE(d->m_row_list->IsChecked(j));
    }
    EXPECT_EQ(d->m_row_list->GetSelection(), 0);

    CResultsSheet& sheet = *d->m_results_sheet;
    struct Cell
    {
        const char* column;
        std::vector<const char*> values; // APs 1 and 2, then the mean of all six
    };
    const Cell cells[] = {
        {"Sel", {"Yes", "Yes", "Mean"}},
        {"#", {"1", "2", ""}},
        {"Time", {"0.070", "0.170", ""}}, // a moment has no mean
        {"Max", {"60.000", "60.000", "60.000"}},
        {"Peak Start Amp", {"0.000", "0.000", "0.000"}},
        {"Rise", {"20.000", "20.000", "20.000"}},
        {"Duration", {"65.000", "65.000", "65.000"}},
        {"Area", {"1799.250", "1799.250", "1799.250"}},
        {"Latency Peak", {"19.000", "19.000", "19.000"}},
        {"Baseline", {"0.000", "0.000", "0.000"}},
    };
    for (const Cell& c : cells)
    {
        SCOPED_TRACE(c.column);
        const int column = SheetColumn(sheet, c.column);
        ASSERT_GE(column, 0);
        EXPECT_EQ(sheet.GetCellText(1, column), c.values[0]);
        EXPECT_EQ(sheet.GetCellText(2, column), c.values[1]);
        EXPECT_EQ(sheet.GetCellText(1 + 6 + 2, column), c.values[2]);
    }
    const int period = SheetColumn(sheet, "Period");
    EXPECT_EQ(sheet.GetCellText(1, period), ""); // the first AP has no period
    EXPECT_EQ(sheet.GetCellText(2, period), "0.100");
    EXPECT_EQ(sheet.GetCellText(2, SheetColumn(sheet, "Freq")), "10.000");

    // The AP graph: the first AP over 0 .. 96 ms (1.2 x 80), drawn to the end of its
    // 80-sample window; the average of six equal windows is the window itself.
    EXPECT_DOUBLE_EQ(d->m_x_max, 96.0);
    EXPECT_EQ(d->m_selected_series.size(), 80u);
    ASSERT_EQ(d->m_average.trace.size(), 96u);
    EXPECT_EQ(d->m_average.ticked, 6);
    for (size_t k = 0; k < 96; ++k)
        EXPECT_DOUBLE_EQ(d->m_average.trace[k], k < 80 ? Triangle(static_cast<int>(70 + k)) : 0.0) << k;
    // Peak start and stop markers at window offsets 10 and 75.
    std::vector<float> at;
    for (const GraphMarker& m : d->m_graph_markers)
        at.push_back(m.m_position);
    EXPECT_EQ(at, (std::vector<float>{10.0f, 75.0f}));
    const wxString summary = d->m_results_text->GetValue();
    EXPECT_NE(summary.Find("Selection Duration:\t0.699\tsec\n"), wxNOT_FOUND) << summary;
}

// Five minutes at 2 kHz, more than the display's 300 000 points hold: shown from 10 s
// for 150 s. Action potentials rise linearly over 10 ms to an amplitude of 50 to 70 and
// fall back over 40 ms, 0.6 to 1.1 s apart (a seeded generator), under noise of SD 0.2;
// no onset lies within 0.15 s of the selection's ends (50 s and 140 s). A 1.5 ms
// artifact of 3000 at 20 s lies on the chart but outside the selection: its slope,
// were the threshold taken from all that is shown, would hide every potential. The
// expected rows follow from the onsets put in: every one in the selection, the last
// one too, each period the gap to the one before.
TEST_F(APcalculationsdialogTest, SelectionOfALongRecordingFromTheBlocksSamples)
{
    constexpr int LONG_RATE = 2000;
    constexpr int LONG_SAMPLES = 300 * LONG_RATE;
    std::mt19937 random(20240);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<float> noise(0.0f, 0.2f);
    std::vector<double> onsets, amplitudes;
    for (double t = 1.0; t < 299.0; t += 0.6 + 0.5 * unit(random))
    {
        if (std::abs(t - 50.0) < 0.15 || std::abs(t - 140.0) < 0.15 || std::abs(t - 20.0) < 0.15)
            t += 0.3;
        onsets.push_back(t);
        amplitudes.push_back(50.0 + 20.0 * unit(random));
    }
    std::vector<float> wave(LONG_SAMPLES);
    for (float& v : wave)
        v = noise(random);
    for (size_t k = 0; k < onsets.size(); ++k)
    {
        const int at = static_cast<int>(std::lround(onsets[k] * LONG_RATE));
        for (int i = 0; i < 100 && at + i < LONG_SAMPLES; ++i)
            wave[static_cast<size_t>(at + i)] +=
                static_cast<float>(i < 20 ? amplitudes[k] * i / 20.0 : amplitudes[k] * (100 - i) / 80.0);
    }
    for (int i = 0; i < 3; ++i)
        wave[static_cast<size_t>(20 * LONG_RATE + i)] = 3000.0f;
    Record("AP", LONG_RATE, LONG_SAMPLES, [&](int i) { return wave[static_cast<size_t>(i)]; });
    m_doc->SetDisplayStartTime(10.0);
    m_doc->SetDisplayTime(150.0);
    ASSERT_EQ(DisplayState().m_num_data_points, 300000);
    ASSERT_NEAR(m_doc->GetDisplayStartTime(), 10.0, 1e-9);

    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    Settings(*d, 0);
    d->m_data_chart->SetCursorPositions(40.0f * LONG_RATE, 130.0f * LONG_RATE);
    auto* button = dynamic_cast<wxButton*>(d->FindWindow(Dialog::ID_CALCULATE));
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, Dialog::ID_CALCULATE);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    Idle();

    std::vector<size_t> inside;
    for (size_t k = 0; k < onsets.size(); ++k)
        if (onsets[k] > 50.0 && onsets[k] < 140.0)
            inside.push_back(k);
    ASSERT_GT(inside.size(), 80u);
    ASSERT_EQ(d->m_row_count, static_cast<int>(inside.size()));
    CResultsSheet& sheet = *d->m_results_sheet;
    const int period = SheetColumn(sheet, "Period");
    const int max = SheetColumn(sheet, "Max");
    const int time = SheetColumn(sheet, "Time");
    ASSERT_GE(period, 0);
    ASSERT_GE(max, 0);
    ASSERT_GE(time, 0);
    for (size_t j = 0; j < inside.size(); ++j)
    {
        SCOPED_TRACE(j);
        const int row = static_cast<int>(j) + 1;
        double value = 0.0;
        ASSERT_TRUE(sheet.GetCellText(row, max).ToCDouble(&value));
        EXPECT_NEAR(value, amplitudes[inside[j]], 1.0);
        // The window starts 30 ms before the apex, 10 ms after the onset; the time is the
        // recording's, wherever the display starts (10 s here).
        ASSERT_TRUE(sheet.GetCellText(row, time).ToCDouble(&value));
        EXPECT_NEAR(value, onsets[inside[j]] - 0.02, 0.003);
        if (j == 0)
            continue;
        ASSERT_TRUE(sheet.GetCellText(row, period).ToCDouble(&value));
        EXPECT_NEAR(value, onsets[inside[j]] - onsets[inside[j - 1]], 0.003);
    }
}

// A display over two blocks recorded at 1 kHz and 500 Hz holds no one signal at one
// rate: "Calculate" on a selection says so and lists nothing.
TEST_F(APcalculationsdialogTest, ASelectionOverBlocksOfTwoRatesIsRefusedWithItsReason)
{
    Record("AP", RATE, SAMPLES, Triangle);
    CAcquisitionSettings s = m_doc->GetAcquisitionSettings();
    s.m_speed = RATE / 2;
    s.SetPointCount(SAMPLES / 2);
    COnlineBlock& block = Module().GetBlockList().emplace_back();
    block.GetAcquisitionSettings() = s;
    block.SetBlockNumber(1);
    block.CreateChannels();
    CSampleStore& store = block.FindDataChannel(0)->GetSamplesForWriting();
    for (int i = 0; i < SAMPLES / 2; ++i)
        store.push_back(Triangle(2 * i));
    Module().UpdateBlockList();
    m_frame->OnFileChanged();
    m_doc->SetDisplayStartTime(0.0);
    m_doc->SetDisplayTime(1.4);
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    Settings(*d, 0);
    Calculate(*d);
    EXPECT_EQ(d->m_row_count, 0);
    EXPECT_EQ(d->m_status_text->GetLabel(),
              "The data shown run at different sampling rates: show the blocks of one rate to analyse them.");
}

TEST_F(APcalculationsdialogTest, IgnoredPeaksKeepTheirNumbers)
{
    Record("AP", RATE, SAMPLES, Triangle);
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    Settings(*d, 0, 2);
    Calculate(*d);
    ASSERT_EQ(d->m_row_list->GetCount(), 4u);
    EXPECT_EQ(d->m_row_list->GetString(0), "3");
    EXPECT_EQ(d->m_row_list->GetString(3), "6");
    EXPECT_EQ(d->m_results[0][3], -1.0);
    EXPECT_NEAR(d->m_results[1][3], 0.1, 1e-6);
    // After a selection every AP carries block 0: "Select AP from this block" ticks all.
    Tick(*d, 1, false);
    Menu(*d, Dialog::ID_SELECT_FROM_BLOCK);
    EXPECT_EQ(Ticks(*d), (std::vector<bool>{true, true, true, true}));
}

TEST_F(APcalculationsdialogTest, UntickedAPsLeaveTheAverage)
{
    Record("AP", RATE, SAMPLES, Triangle);
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    Settings(*d, 0);
    Calculate(*d);
    ASSERT_EQ(d->m_row_count, 6);
    Tick(*d, 0, false);
    Idle();
    EXPECT_EQ(d->m_results[0][0], 0.0);
    EXPECT_EQ(d->m_results[1][0], 1.0);
    CResultsSheet& sheet = *d->m_results_sheet;
    EXPECT_EQ(sheet.GetCellText(1, 0), "No");
    EXPECT_EQ(d->m_average.ticked, 5);

    // Nothing ticked: no average and blank statistics; the export writes blanks.
    for (unsigned j = 1; j < 6; ++j)
        Tick(*d, j, false);
    Show(*d, Dialog::ShowAverage, true);
    Idle();
    EXPECT_EQ(d->m_average.ticked, 0);
    EXPECT_TRUE(d->m_average_series.empty());
    ASSERT_EQ(d->m_average.trace.size(), 96u);
    EXPECT_TRUE(std::isnan(d->m_average.trace[0]));
    const int max = SheetColumn(sheet, "Max");
    EXPECT_EQ(sheet.GetCellText(1 + 6 + 1, max), "0");
    EXPECT_EQ(sheet.GetCellText(1 + 6 + 2, max), "");
    const wxString path = wxFileName::CreateTempFileName("apavg") + ".csv";
    CCalculationsDialogBase::SetFileChooser([&](wxWindow*, const CCalculationsDialogBase::SFileRequest&) {
        return CCalculationsDialogBase::SFileChoice{true, path, 0};
    });
    Menu(*d, CCalculationsDialogBase::ID_EXPORT_AVERAGE_DATA);
    wxString text;
    ASSERT_TRUE(wxFFile(path, "rb").ReadAll(&text));
    wxString blanks = "\r\n";
    for (int k = 0; k < 96; ++k)
        blanks += "\r\n";
    EXPECT_EQ(text, blanks);

    // Three ticked (2, 3, 4): the exported average holds their (equal) windows, then 0.
    for (unsigned j : {1u, 2u, 3u})
        Tick(*d, j, true);
    Idle();
    Menu(*d, CCalculationsDialogBase::ID_EXPORT_AVERAGE_DATA);
    ASSERT_TRUE(wxFFile(path, "rb").ReadAll(&text));
    wxArrayString lines = wxSplit(text, '\n');
    ASSERT_EQ(lines.size(), 98u); // empty first line, 96 entries, nothing after the last end
    EXPECT_EQ(lines[0], "\r");
    EXPECT_EQ(lines[1 + 30], "60\r");  // offset 30: the apex
    EXPECT_EQ(lines[1 + 31], "58.5\r");
    EXPECT_EQ(lines[1 + 85], "0\r");
    wxRemoveFile(path);
}

TEST_F(APcalculationsdialogTest, Cursors)
{
    Record("AP", RATE, SAMPLES, Triangle);
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    Settings(*d, 0);
    Calculate(*d);
    ASSERT_EQ(d->m_row_count, 6);
    // First tick of "Cursors": a third and two thirds of the way from the peak (offset
    // 30) to the stop (75); the onset is at offset 11.
    Show(*d, Dialog::ShowCursors, true);
    Idle();
    EXPECT_EQ(d->m_cursor[0], 45);
    EXPECT_EQ(d->m_cursor[1], 60);
    const std::vector<double>& row = d->m_results[0];
    EXPECT_DOUBLE_EQ(row[26], 34.0);
    EXPECT_DOUBLE_EQ(row[27], 49.0);
    EXPECT_DOUBLE_EQ(row[28], 15.0);
    EXPECT_DOUBLE_EQ(row[29], 21.0); // 37.5 at offset 45 down to 16.5 at 59
    CResultsSheet& sheet = *d->m_results_sheet;
    EXPECT_EQ(sheet.GetCellText(1, SheetColumn(sheet, "C2-C1")), "15.000");
    int movable = 0;
    for (const GraphMarker& m : d->m_graph_markers)
        if (m.m_movable)
        {
            ++movable;
            EXPECT_EQ(m.m_label, movable == 1 ? "C1" : "C2");
            EXPECT_EQ(m.m_position, movable == 1 ? 45.0f : 60.0f);
        }
    EXPECT_EQ(movable, 2);

    // Preset to the largest and smallest between them: the fall from 45 to 59.
    Menu(*d, Dialog::ID_PRESET_CURSORS);
    EXPECT_EQ(d->m_cursor[0], 45);
    EXPECT_EQ(d->m_cursor[1], 59);
    // Autoscale between cursors: 37.5 and 16.5 (offset 59) give twice the span, centred.
    Menu(*d, Dialog::ID_AUTOSCALE_BETWEEN_CURSORS);
    EXPECT_DOUBLE_EQ(d->m_y_max, 37.5 + 21.0);
    EXPECT_DOUBLE_EQ(d->m_y_min, 16.5 - 21.0);
    // Another AP without stored values takes the present positions.
    d->m_row_list->SetSelection(1);
    d->m_graph_update_requested = true;
    Idle();
    EXPECT_EQ(d->m_cursor[0], 45);
    EXPECT_DOUBLE_EQ(d->m_results[1][26], 34.0);
    EXPECT_DOUBLE_EQ(d->m_results[1][27], 48.0);

    // Drag C2 with the mouse to 25 % of the graph's width, left of C1: a negative C2-C1.
    CXYDataChart& graph = *d->m_xy_graph;
    const auto& markers = graph.GetCursorEntries();
    int c2 = -1;
    for (size_t k = 0; k < markers.size(); ++k)
        if (markers[k].m_label == "C2")
            c2 = static_cast<int>(k);
    ASSERT_GE(c2, 0);
    const wxSize size = graph.GetClientSize();
    const int x0 = static_cast<int>(std::lround(markers[static_cast<size_t>(c2)].m_fraction * size.x));
    const int x1 = static_cast<int>(0.25 * size.x);
    auto mouse = [&](wxEventType type, int x, bool down) {
        wxMouseEvent e(type);
        e.m_x = x;
        e.m_y = size.y / 2;
        e.m_leftDown = down;
        e.SetEventObject(&graph);
        graph.GetEventHandler()->ProcessEvent(e);
        wxTheApp->ProcessPendingEvents();
    };
    mouse(wxEVT_MOTION, x0, false);
    mouse(wxEVT_LEFT_DOWN, x0, true);
    for (int x = x0; x > x1; --x)
        mouse(wxEVT_MOTION, x, true);
    mouse(wxEVT_LEFT_UP, x1, false);
    Idle();
    const int dropped = static_cast<int>(graph.GetCursorEntries()[static_cast<size_t>(c2)].m_position);
    EXPECT_NEAR(dropped, 24, 2); // a quarter of the 96 ms shown
    EXPECT_EQ(d->m_cursor[1], dropped);
    EXPECT_DOUBLE_EQ(d->m_results[1][27], dropped - 11.0);
    EXPECT_DOUBLE_EQ(d->m_results[1][28], dropped - 45.0);
    EXPECT_LT(d->m_results[1][28], 0.0);
    // The first AP kept its own values.
    EXPECT_DOUBLE_EQ(d->m_results[0][27], 48.0);
}

TEST_F(APcalculationsdialogTest, BlocksOfTheFile)
{
    Record("AP", RATE, SAMPLES, Triangle);
    AddSecondBlock();
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    Settings(*d, 2);
    Calculate(*d);
    EXPECT_EQ(d->m_time_format, 1);
    EXPECT_TRUE(d->m_calc_data.m_column_mask.test(255));
    // Every peak whose 80 ms window fits, in both blocks.
    ASSERT_EQ(d->m_row_count, 12);
    for (int j = 0; j < 12; ++j)
    {
        EXPECT_EQ(d->m_results[static_cast<size_t>(j)][45], j < 6 ? 0.0 : 1.0) << j;
        EXPECT_DOUBLE_EQ(d->m_results[static_cast<size_t>(j)][5], 60.0) << j;
    }
    EXPECT_FALSE(d->m_row_list->GetString(0).empty());
    // "Select AP from this block" on an AP of the second block.
    d->m_row_list->SetSelection(7);
    Menu(*d, Dialog::ID_SELECT_FROM_BLOCK);
    const std::vector<bool> ticks = Ticks(*d);
    for (int j = 0; j < 12; ++j)
        EXPECT_EQ(ticks[static_cast<size_t>(j)], j >= 6) << j;
    // The superimposed plot of an AP of block 2 draws only block 2's ticked APs.
    Tick(*d, 8, false);
    Menu(*d, Dialog::ID_VIEW_SUPERIMPOSED);
    EXPECT_EQ(d->m_graph_mode, 1);
    EXPECT_EQ(d->m_superimposed.size(), 5u);
}

// A new record's "File" on one block of six APs (apexes of 60 at 0.1 .. 0.6 s, 1 kHz):
// every AP of the block, each in a window from 10 ms before its apex for 20 ms, the
// graph drawn, and the status line saying the walk is over. With five ignored, the one
// AP left is drawn too.
TEST_F(APcalculationsdialogTest, FileWithTheDefaultsGivesEveryAPOfEveryBlock)
{
    Record("AP", RATE, SAMPLES, Triangle);
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->m_data_combo->GetValue(), "File");
    struct Case
    {
        int ignore;
        std::vector<wxString> labels;
    };
    const Case cases[] = {
        {0, {"1", "2", "3", "4", "5", "6"}},
        {5, {"6"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ignore);
        d->m_ignore_spin->SetValue(c.ignore);
        Calculate(*d);
        const auto rows = static_cast<int>(c.labels.size());
        ASSERT_EQ(d->m_row_count, rows);
        ASSERT_EQ(d->m_row_list->GetCount(), c.labels.size());
        for (int j = 0; j < rows; ++j)
        {
            EXPECT_TRUE(d->m_row_list->GetString(static_cast<unsigned>(j)).EndsWith(":" + c.labels[static_cast<size_t>(j)]))
                << d->m_row_list->GetString(static_cast<unsigned>(j));
            EXPECT_DOUBLE_EQ(d->m_results[static_cast<size_t>(j)][5], 60.0) << j; // the apex
        }
        EXPECT_EQ(d->m_status_text->GetLabel(),
                  wxString::Format("Completed Analysis: 1 block, %d action potential%s.", rows, rows > 1 ? "s" : ""));
        // The selected AP's 20 samples (20 ms at 1 kHz) and their average are drawn.
        EXPECT_EQ(d->m_selected_series.size(), 20u);
        EXPECT_EQ(d->m_average_series.size(), 20u);
    }
}

TEST_F(APcalculationsdialogTest, SettingsGoBackToTheRecord)
{
    Record("AP", RATE, SAMPLES, Triangle);
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    // A stored stimulus channel is shown, and "None" stores -1 again.
    d->m_calc_data.m_channels = {0, 0};
    d->LoadParameterData();
    EXPECT_EQ(d->m_stimulus_combo->GetSelection(), 1);
    Select(d->m_stimulus_combo, 0);
    EXPECT_EQ(d->m_calc_data.m_channels[1], -1);
    // The cardiac type enables the recovery levels; their values stay either way.
    d->m_recovery_spin[1]->SetValue(70);
    Select(d->m_ap_type_combo, 1);
    EXPECT_TRUE(d->m_recovery_spin[0]->IsEnabled());
    Select(d->m_ap_type_combo, 0);
    EXPECT_FALSE(d->m_recovery_spin[1]->IsEnabled());
    EXPECT_EQ(d->m_recovery_spin[1]->GetValue(), 70);
    // "OK" stores the record in the data module under the window's kind.
    d->m_length_spin->SetValue(55);
    Select(d->m_data_combo, 0);
    ASSERT_TRUE(d->Validate());
    const COfflineCalcData stored = Module().GetOfflineCalcData(7);
    ASSERT_EQ(stored.m_parameters.size(), 19u);
    EXPECT_EQ(stored.m_parameters[0], 0.0);
    EXPECT_EQ(stored.m_parameters[3], 70.0);
    EXPECT_EQ(stored.m_parameters[9], 55.0);
    EXPECT_EQ(stored.m_channels, (std::vector<int32_t>{0, -1}));
}
// 39 potentials 0.600 to 1.130 s apart (gaps of 600 + 53 x (7k mod 11) samples at
// 1 kHz): the selection lists all 39, the first without a period. Its period and
// frequency cells are blank and the statistics under the sheet, and in the exported
// file, are those of the 38 periods, worked out here from the gaps.
TEST_F(APcalculationsdialogTest, TheFirstAPsMissingPeriodIsNoValueInTheStatistics)
{
    std::vector<int> apex = {100};
    for (int k = 1; k < 39; ++k)
        apex.push_back(apex.back() + 600 + 53 * ((7 * k) % 11));
    const int samples = apex.back() + 200;
    Record("AP", RATE, samples, [&apex](int i) { return TrianglesAt(i, apex); });
    Dialog* d = OpenOnSelection(static_cast<float>(samples - 1));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->m_row_count, 39);

    struct SStats
    {
        const char* column;
        std::vector<double> values;   // the 38 real ones
        double mean, sd, max, min;
    };
    SStats stats[] = {{"Period", {}, 0, 0, 0, 0}, {"Freq", {}, 0, 0, 0, 0}};
    for (int k = 1; k < 39; ++k)
    {
        const double gap = apex[static_cast<size_t>(k)] - apex[static_cast<size_t>(k - 1)];
        stats[0].values.push_back(gap / 1000.0);
        stats[1].values.push_back(1000.0 / gap);
    }
    for (SStats& st : stats)
    {
        double sum = 0.0, squares = 0.0;
        st.max = -1e9;
        st.min = 1e9;
        for (double v : st.values)
        {
            sum += v;
            st.max = std::max(st.max, v);
            st.min = std::min(st.min, v);
        }
        st.mean = sum / 38.0;
        for (double v : st.values)
            squares += (v - st.mean) * (v - st.mean);
        st.sd = std::sqrt(squares / 38.0);
    }
    // The mean period is the first to the 39th apex over 38.
    EXPECT_NEAR(stats[0].mean, (apex[38] - apex[0]) / 38000.0, 1e-12);

    CResultsSheet& sheet = *d->m_results_sheet;
    const wxString path = wxFileName::CreateTempFileName("apstats") + ".csv";
    const wxString text = ExportCsv(*d, path);
    for (const SStats& st : stats)
    {
        SCOPED_TRACE(st.column);
        const int column = SheetColumn(sheet, st.column);
        ASSERT_GE(column, 0);
        EXPECT_EQ(sheet.GetCellText(1, column), "");
        EXPECT_EQ(sheet.GetCellText(2, column), wxString::Format("%.3f", st.values[0]));
        const int below = 1 + 39;
        EXPECT_EQ(sheet.GetCellText(below + 1, column), "38");
        const wxString expected[] = {wxString::Format("%.3f", st.mean), wxString::Format("%.3f", st.sd),
                                     wxString::Format("%.3f", st.max), wxString::Format("%.3f", st.min)};
        const char* names[] = {"Mean", "SD", "Max", "Min"};
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(sheet.GetCellText(below + 2 + k, column), expected[k]) << names[k];
            const wxArrayString line = CsvLine(text, names[k]);
            ASSERT_GT(line.size(), static_cast<size_t>(column)) << names[k];
            EXPECT_EQ(line[static_cast<size_t>(column)], expected[k]) << names[k];
        }
    }
    // Every potential counts where it has a value.
    EXPECT_EQ(sheet.GetCellText(1 + 39 + 1, SheetColumn(sheet, "Max")), "39");
    wxRemoveFile(path);
}

// A recording started at 00:42:38.829. The selection from the shown sample 50 of a
// display from 0.1 s starts when that sample was recorded (0.15 s in), in every time
// mode of the axis; the file's analysis runs from the block's start for its 0.7 s.
// The summary, in the window and in the exported file, names the channel.
TEST_F(APcalculationsdialogTest, SummaryNamesTheChannelAndWhenTheAnalysedStretchWasRecorded)
{
    Record("AP", RATE, SAMPLES, Triangle);
    ForEachTimeMode(0.1, 0.6, [&] {
        Dialog* d = OpenOnSelection(550.0f, 50.0f);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->m_results_text->GetValue(), "Action Potential Channel 1: AP\tSelection Start:\t"
                                                 "2026-03-04    00:42:38.979\nSelection Duration:\t0.5\tsec\n"
                                                 "Selection Stop: 2026-03-04    00:42:39.479\n");
    });
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    Settings(*d, 2);
    Calculate(*d);
    const wxString summary = "Action Potential Channel 1: AP\tSelection Start:\t2026-03-04    00:42:38.829\n"
                             "Selection Duration:\t0.7\tsec\nSelection Stop: 2026-03-04    00:42:39.529\n";
    EXPECT_EQ(d->m_results_text->GetValue(), summary);
    const wxString path = wxFileName::CreateTempFileName("apsummary") + ".csv";
    const wxString text = ExportCsv(*d, path);
    EXPECT_NE(text.Find("\r\nAction Potential Channel 1: AP, Selection Start:, 2026-03-04    00:42:38.829\r\n"
                        "Selection Duration:, 0.7, sec\r\nSelection Stop: 2026-03-04    00:42:39.529\r\n"),
              wxNOT_FOUND)
        << text;
    wxRemoveFile(path);
}

// After Export to .csv, a Calculate that lists fewer APs (four ignored: APs 5 and
// 6 of six) shows them without the toolkit's assertion on rows the sheet no longer
// has, and the next export writes just them.
TEST_F(APcalculationsdialogTest, FewerAPsAfterAnExportAreShownAndExported)
{
    Record("AP", RATE, SAMPLES, Triangle);
    Dialog* d = OpenOnSelection();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->m_row_count, 6);
    const wxString path = wxFileName::CreateTempFileName("apfewer") + ".csv";
    EXPECT_FALSE(CsvLine(ExportCsv(*d, path), "Yes").empty());
    CAssertRecorder asserts;
    d->m_ignore_spin->SetValue(4);
    Calculate(*d);
    d->Update();
    EXPECT_TRUE(CAssertRecorder::Conditions().empty()) << CAssertRecorder::Conditions().front();
    ASSERT_EQ(d->m_row_count, 2);
    CResultsSheet& sheet = *d->m_results_sheet;
    const int number = SheetColumn(sheet, "#");
    EXPECT_EQ(sheet.GetCellText(1, number), "5");
    EXPECT_EQ(sheet.GetCellText(2, number), "6");
    EXPECT_EQ(sheet.GetCellText(1 + 2 + 2, 0), "Mean");
    const wxString text = ExportCsv(*d, path);
    int rows = 0;
    for (const wxString& line : wxSplit(text, '\n'))
        rows += line.StartsWith("Yes,") ? 1 : 0;
    EXPECT_EQ(rows, 2) << text;
    EXPECT_TRUE(CAssertRecorder::Conditions().empty()) << CAssertRecorder::Conditions().front();
    wxRemoveFile(path);
}

// Two blocks of 0.7 s at 1 kHz, the second begun 2 s after the first: potentials at
// 100 .. 500 and 680 ms of the first block (the last one's 80 ms window, from 650 ms,
// would run over the seam at 700) and at 100 .. 600 ms of the second (800 .. 1300 on the
// display's axis). Each block's part of the selection is analysed alone, every
// potential whose window fits in its block: five rows from the first block (the
// potential at the seam none, and the status line says so) and six from the second,
// whose first row has no period (its previous potential lies in the other block).
// The times, 30 ms before the apexes (as the first test's 0.070 s), are the file's
// (0.070 .. 0.470 s, then 2.070 .. 2.570 s) or the block's, as the time mode says.
TEST_F(APcalculationsdialogTest, AnActionPotentialCutByABlockSeamIsNotCounted)
{
    const std::vector<int> apexes = {100, 200, 300, 400, 500, 680, 800, 900, 1000, 1100, 1200, 1300};
    const wxDateTime day(4, wxDateTime::Mar, 2026, 10, 0, 0, 0);
    RecordBlocks({{wxS("AP"), 0.0, 0.0, true, [&](int i) { return TrianglesAt(i, apexes); }}}, RATE,
                 {{700, day}, {700, day + wxTimeSpan::Seconds(2)}});
    ASSERT_EQ(DisplayState().m_num_data_points, 1400);
    for (int mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        Module().SetTimeMode(mode);
        Dialog* d = Open();
        ASSERT_NE(d, nullptr);
        Settings(*d, 0);
        Calculate(*d, 1399.0f);
        ASSERT_EQ(d->m_row_count, 11);
        EXPECT_EQ(d->m_status_text->GetLabel(), "1 action potential is not analysed: its \"Cycle Duration (ms)\" "
                                                "runs on past the end of its block.");
        CResultsSheet& sheet = *d->m_results_sheet;
        const int time = SheetColumn(sheet, "Time"), period = SheetColumn(sheet, "Period");
        ASSERT_GE(time, 0);
        ASSERT_GE(period, 0);
        EXPECT_EQ(sheet.GetCellText(0, time), mode == 0 ? "s of file" : "s of block");
        for (int j = 0; j < 11; ++j)
        {
            SCOPED_TRACE(j);
            const int k = j < 5 ? j : j - 5; // the potential's place in its block
            const double into = 0.07 + 0.1 * k;
            const double offset = j >= 5 && mode == 0 ? 2.0 : 0.0;
            EXPECT_EQ(sheet.GetCellText(1 + j, time), FormatFixedCLocale(into + offset, 3));
            EXPECT_EQ(sheet.GetCellText(1 + j, period), k == 0 ? "" : "0.100");
        }
        d->Close();
        Idle();
    }
}
// The demonstration file's ECG stands in for action potentials, as the README's road
// says ("Selection", "Cycle Duration (ms)" 300). Its R peaks, found apart from the
// program with scipy.signal.find_peaks (height 0.6 mV, 60 samples apart) on the
// file's own text, lie at samples 12052, 12268, 12476, 12682, 12895, 13114 and 13326
// (48.208 .. 53.304 s) within 47.49 .. 53.50 s: seven rows, the last R wave too, each
// timed 10 ms before its peak. Recorded in two blocks, the first ending at 31.7 s, a
// selection from 25 to 37.9 s lists the eight R waves of the first block up to the
// one at 31.252 s (sample 7813, whose 300 ms window ends before the seam) and the
// seven of the second from 32.112 s.
TEST_F(APcalculationsdialogTest, TheLastRWaveOfEachStretchOfTheDemonstrationCounts)
{
    constexpr int R = DemoPlaybackLayout::SPEED;
    const std::vector<float> frames = MakeDemoPlaybackSamples();
    const auto channel = [&frames](int c) {
        return [&frames, c](int i) { return frames[static_cast<size_t>(i) * DemoPlaybackLayout::CHANNELS + c]; };
    };
    const std::vector<Channel> channels = {
        {"ECG", 2.0, -1.0, true, channel(DemoPlaybackLayout::ECG), "mV"},
        {"Blood Pressure", 160.0, 40.0, true, channel(DemoPlaybackLayout::PRESSURE), "mmHg"},
        {"Respiration", 1.0, -0.25, true, channel(DemoPlaybackLayout::RESPIRATION), "L"}};
    const int peaks[] = {6368, 6569, 6772, 6984, 7198, 7404, 7605, 7813, 8028, 8242,
                         8448, 8652, 8863, 9080, 9294, 12052, 12268, 12476, 12682, 12895, 13114, 13326};
    struct Case
    {
        const char* what;
        std::vector<int> blocks;
        double from, to;
        std::vector<int> expected; // indices into peaks
    };
    const Case cases[] = {
        {"one block", {DemoPlaybackLayout::FRAMES}, 47.49, 53.50, {15, 16, 17, 18, 19, 20, 21}},
        {"two blocks", {7925, DemoPlaybackLayout::FRAMES - 7925}, 25.0, 37.9,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Module().GetBlockList().clear();
        std::vector<Block> blocks;
        for (int samples : c.blocks)
            blocks.push_back({samples, wxDateTime()});
        RecordBlocks(channels, R, blocks);
        Dialog* d = Open();
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->m_channel_combo->GetValue(), "ECG");
        Select(d->m_data_combo, 0);
        d->m_length_spin->SetValue(300);
        Calculate(*d, static_cast<float>(c.to * R), static_cast<float>(c.from * R));
        ASSERT_EQ(d->m_row_count, static_cast<int>(c.expected.size())) << d->m_status_text->GetLabel();
        CResultsSheet& sheet = *d->m_results_sheet;
        const int time = SheetColumn(sheet, "Time");
        ASSERT_GE(time, 0);
        for (size_t j = 0; j < c.expected.size(); ++j)
        {
            double value = 0.0;
            ASSERT_TRUE(sheet.GetCellText(1 + static_cast<int>(j), time).ToCDouble(&value)) << j;
            EXPECT_NEAR(value, peaks[c.expected[j]] / static_cast<double>(R) - 0.010, 0.0045) << j;
        }
        d->Close();
        Idle();
    }
}
} // namespace APcalculationsdialogTestFile
