// The blood-pressure analysis window as the user reaches it: opened from the
// frame's "Blood Pressure > Offline Calculations" command on a recording of a
// synthetic pressure wave, its cells, a landmark dragged on its graph, and its
// export file. The wave (1 kHz, 800-sample cycles: diastolic rise 0 -> 12 mmHg,
// half-cosine systole to 112 mmHg, fall 112 e^(-t / 40 ms)) starts halfway through
// a cycle, so its troughs lie at 400 + 800 k; expected values are the wave's own: heart
// rate 60 s / 800 ms, peak 112, each cycle's time its upstroke's onset (where the
// tangent at the steepest rise, 62 mmHg at phase 250 rising 100 pi / 200 mmHg a sample,
// meets 0 mmHg: 610.53 + 800 k), its samples from its foot (the lowest sample in the 30
// ms before the onset, 580 + 800 k) less 5.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checklst.h>
#include <wx/spinctrl.h>
#include <wx/textfile.h>

#include <cmath>
#include <random>
#include <vector>

#include "BPWindowSteps.h"
#include "OneChannelRecording.h"
#include "acquisition/DemoPlaybackFile.h"
#include "shared/ResultsSheet.h"
#include "analysis/bloodpressure/BPcalculationsdialog.h"
#include "channels/DisplayState.h"
#include "charts/AxisPanel.h"
#include "charts/ChartEvents.h"
#include "charts/XYDataChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "frame/MainFrame.h"
#include "kymBase/analysis/SyntheticArterialPressure.h"

namespace BPcalculationsdialogTestFile
{

namespace
{
constexpr int RATE = 1000;
constexpr int SAMPLES = 4000;
constexpr int OFFLINE_BP_COMMAND = 11136;

float Wave(int i)
{
    const int phase = (i + 400) % 800;
    if (phase < 200)
        return static_cast<float>(12.0 * phase / 200.0);
    if (phase < 300)
        return static_cast<float>(12.0 + 100.0 * (1.0 - std::cos(M_PI * (phase - 200) / 100.0)) / 2.0);
    return static_cast<float>(112.0 * std::exp(-(phase - 300) / 40.0));
}

class BPcalculationsdialogTest : public COneChannelRecordingFixture
{
protected:
    void SetUp() override
    {
        COneChannelRecordingFixture::SetUp();
        Record("LVP", RATE, SAMPLES, Wave);
    }
    void TearDown() override
    {
        CCalculationsDialogBase::SetFileChooser(nullptr);
        COneChannelRecordingFixture::TearDown();
    }


    // Opens the window from the frame's command and selects the whole display by
    // moving the data chart's cursors to its ends.
    CBPcalculationsdialog* Open(float first = 0.0f, float last = SAMPLES - 1)
    {
        Command(OFFLINE_BP_COMMAND);
        auto* dialog = dynamic_cast<CBPcalculationsdialog*>(m_frame->GetAnalysisDialog(1));
        if (!dialog)
            return nullptr;
        Idle();
        dialog->m_data_chart->SetCursorPositions(first, last);
        wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, CCalculationsDialogBase::ID_DATA_CHART);
        dialog->m_data_chart->GetEventHandler()->ProcessEvent(moved);
        Idle();
        return dialog;
    }

};
} // namespace

// 400 s at 1 kHz, more than the display's 300 000 points hold: shown from 50 s for
// 300 s. Cycles of 700 to 1100 ms (a seeded generator): from the trough a diastolic
// rise of 12 mmHg over 200 ms, a half-cosine systole to a peak of 110 to 140 mmHg over
// 100 ms, then a fall towards 60 mmHg with a 300 ms constant, under noise of SD
// 0.05 mmHg; no trough lies within 0.5 s of the selection's ends (100 s and 300 s). A
// 2 ms artifact of 2000 mmHg at 60 s lies on the chart but outside the selection: its
// slope, were the threshold taken from all that is shown, would hide every cycle.
// Expected: a row for every cycle between the troughs in the selection, its time its
// upstroke's onset (the recording's time, not the display's: the tangent at the
// half-cosine's steepest point, halfway up from the filled level, meets the trough's
// level), its peak the one put in and its rate 60 s over the time between two onsets.
class BPcalculationsdialogLongTest : public COneChannelRecordingFixture
{
};

TEST_F(BPcalculationsdialogLongTest, SelectionOfALongRecordingFromTheBlocksSamples)
{
    constexpr int LONG_SAMPLES = 400 * RATE;
    std::mt19937 random(31337);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    std::vector<int> troughs;
    std::vector<double> peaks;
    for (int t = 300; t < LONG_SAMPLES - 1200;)
    {
        if (std::abs(t - 100 * RATE) < 500 || std::abs(t - 300 * RATE) < 500 || std::abs(t - 60 * RATE) < 500)
            t += 1000;
        troughs.push_back(t);
        peaks.push_back(110.0 + 30.0 * unit(random));
        t += 700 + static_cast<int>(400 * unit(random));
    }
    std::vector<float> wave(LONG_SAMPLES, 80.0f);
    double level = 80.0;
    for (size_t k = 0; k + 1 < troughs.size(); ++k)
    {
        const double start = level;
        for (int i = troughs[k]; i < troughs[k + 1]; ++i)
        {
            const int p = i - troughs[k];
            double v = 0.0;
            if (p < 200)
                v = start + 12.0 * p / 200.0;
            else if (p < 300)
                v = start + 12.0 + (peaks[k] - start - 12.0) * (1.0 - std::cos(M_PI * (p - 200) / 100.0)) / 2.0;
            else
                v = 60.0 + (peaks[k] - 60.0) * std::exp(-(p - 300) / 300.0);
            wave[static_cast<size_t>(i)] = static_cast<float>(v);
            level = v;
        }
    }
    for (float& v : wave)
        v += noise(random);
    wave[60 * RATE] = wave[60 * RATE + 1] = 2000.0f;
    Record("LVP", RATE, LONG_SAMPLES, [&](int i) { return wave[static_cast<size_t>(i)]; });
    m_doc->SetDisplayStartTime(50.0);
    m_doc->SetDisplayTime(300.0);
    ASSERT_EQ(DisplayState().m_num_data_points, 300000);
    ASSERT_NEAR(m_doc->GetDisplayStartTime(), 50.0, 1e-9);

    Command(OFFLINE_BP_COMMAND);
    auto* dialog = dynamic_cast<CBPcalculationsdialog*>(m_frame->GetAnalysisDialog(1));
    ASSERT_NE(dialog, nullptr);
    Idle();
    dialog->m_data_chart->SetCursorPositions(50.0f * RATE, 250.0f * RATE);
    wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, CCalculationsDialogBase::ID_DATA_CHART);
    dialog->m_data_chart->GetEventHandler()->ProcessEvent(moved);
    Idle();

    std::vector<size_t> inside;
    for (size_t k = 0; k < troughs.size(); ++k)
        if (troughs[k] > 100 * RATE && troughs[k] < 300 * RATE)
            inside.push_back(k);
    ASSERT_GT(inside.size(), 150u);
    ASSERT_EQ(dialog->m_row_count, static_cast<int>(inside.size()) - 1);
    CResultsSheet& sheet = *dialog->m_results_sheet;
    const int hr = SheetColumn(sheet, "HR"), pmax = SheetColumn(sheet, "P1:Pmax"), time = SheetColumn(sheet, "Time");
    ASSERT_GE(hr, 0);
    ASSERT_GE(pmax, 0);
    ASSERT_GE(time, 0);
    // The onset of cycle k's upstroke: the tangent at the half-cosine's steepest point,
    // halfway up from the filled level, down to the trough's level.
    auto onsetOf = [&](size_t k) {
        const double start = wave[static_cast<size_t>(troughs[k])], rise = peaks[k] - start - 12.0;
        return troughs[k] + 250.0 - (12.0 + rise / 2.0) / (rise * M_PI / 200.0);
    };
    for (size_t j = 0; j + 1 < inside.size(); ++j)
    {
        SCOPED_TRACE(j);
        const int row = static_cast<int>(j) + 1;
        const size_t k = inside[j];
        double value = 0.0;
        ASSERT_TRUE(sheet.GetCellText(row, time).ToCDouble(&value));
        // The onset is found in the noise, within a few milliseconds of the tangent's; the
        // time is the recording's, wherever the display starts.
        EXPECT_NEAR(value, onsetOf(k) / 1000.0, 0.005);
        ASSERT_TRUE(sheet.GetCellText(row, pmax).ToCDouble(&value));
        EXPECT_NEAR(value, peaks[k], 1.0);
        ASSERT_TRUE(sheet.GetCellText(row, hr).ToCDouble(&value));
        EXPECT_NEAR(value, 60000.0 / (onsetOf(k + 1) - onsetOf(k)), 1.5);
    }
}

TEST_F(BPcalculationsdialogTest, OpenedFromTheMenuShowsOneRowPerCycle)
{
    CBPcalculationsdialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetId(), 11029);
    EXPECT_TRUE(dialog->IsShown());
    ASSERT_EQ(DisplayState().m_num_data_points, SAMPLES);
    CResultsSheet& sheet = *dialog->m_results_sheet;
    // Troughs 400, 1200, 2000, 2800, 3600: four cycles, their rows under the units row.
    ASSERT_EQ(dialog->m_row_count, 4);
    EXPECT_EQ(dialog->m_row_list->GetCount(), 4u);
    const int hr = SheetColumn(sheet, "HR"), pmax = SheetColumn(sheet, "P1:Pmax"), pmin = SheetColumn(sheet, "P1:Pmin"),
              mean = SheetColumn(sheet, "P1:Pmean"), time = SheetColumn(sheet, "Time");
    ASSERT_GE(hr, 0);
    ASSERT_GE(pmax, 0);
    ASSERT_GE(mean, 0);
    // Only the general parameters and pressure 1 are columns at first.
    EXPECT_EQ(SheetColumn(sheet, "P2:Pmax"), -1);
    EXPECT_EQ(sheet.GetCellText(0, pmax), "mmHg");
    for (int j = 0; j < 4; ++j)
    {
        SCOPED_TRACE(j);
        const int row = 1 + j;
        EXPECT_EQ(sheet.GetCellText(row, hr), "75");
        EXPECT_EQ(sheet.GetCellText(row, pmax), "112.000");
        EXPECT_EQ(sheet.GetCellText(row, pmin), "0.000");
        double sum = 0.0;
        for (int i = 575 + 800 * j; i < 1380 + 800 * j; ++i)
            sum += Wave(i);
        EXPECT_EQ(sheet.GetCellText(row, mean), wxString::Format("%.3f", sum / 805.0));
        double t = 0.0;
        ASSERT_TRUE(sheet.GetCellText(row, time).ToCDouble(&t));
        EXPECT_NEAR(t, (610.53 + 800 * j) / 1000.0, 0.0015);
    }
    // The statistics under the rows: the mean of four equal cycles.
    EXPECT_EQ(sheet.GetCellText(1 + 4 + 2, pmax), "112.000");

    // The graph shows the selected cycle in red, and the ES and ED markers.
    EXPECT_FALSE(dialog->m_selected_cycle_curve.empty());
    const auto& markers = dialog->m_xy_graph->GetCursorEntries();
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].m_label, "ED");
    EXPECT_EQ(markers[1].m_label, "ES");

    // No ticked cycle: no average (never a curve of numbers that are not), the
    // markers still stand on the graph.
    for (unsigned j = 0; j < 4; ++j)
        dialog->m_row_list->Check(j, false);
    dialog->m_show_on_graph_list->Check(0);
    dialog->m_graph_update_requested = true;
    Idle();
    EXPECT_TRUE(dialog->m_average_curve.empty());
    for (const GraphMarker& m : dialog->m_xy_graph->GetCursorEntries())
        EXPECT_TRUE(std::isfinite(m.m_label_height));
    EXPECT_EQ(sheet.GetCellText(1, 0), "No");
}

// A recording started at 00:42:38.829, shown from 1 s: a selection from the shown
// sample 600 (1000/s) starts 1.6 s in, at 00:42:40.429, and its 2 s end at
// 00:42:42.429, in every time mode of the axis (the display's start counted once).
TEST_F(BPcalculationsdialogTest, SelectionStartIsWhenItsFirstSampleWasRecorded)
{
    ForEachTimeMode(1.0, 3.0, [&] {
        CBPcalculationsdialog* dialog = Open(600.0f, 2600.0f);
        ASSERT_NE(dialog, nullptr);
        wxCommandEvent calculate(wxEVT_BUTTON, CBPcalculationsdialog::ID_CALCULATE);
        dialog->GetEventHandler()->ProcessEvent(calculate);
        Idle();
        ExpectSelectionTimes(dialog->m_results_text->GetValue(), "00:42:40.429", "00:42:42.429");
    });
}

TEST_F(BPcalculationsdialogTest, DraggingTheNotchMarkerChangesTheNotchPressureShown)
{
    CBPcalculationsdialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->m_row_count, 4);
    // Second cycle selected, the notch marker switched on.
    dialog->m_row_list->SetSelection(1);
    wxCommandEvent select(wxEVT_LISTBOX, CCalculationsDialogBase::ID_ROW_LIST);
    select.SetInt(1);
    dialog->m_row_list->GetEventHandler()->ProcessEvent(select);
    dialog->m_show_on_graph_list->Check(7);
    wxCommandEvent toggled(wxEVT_CHECKLISTBOX, CBPcalculationsdialog::ID_SHOW_ON_GRAPH);
    toggled.SetInt(7);
    dialog->m_show_on_graph_list->GetEventHandler()->ProcessEvent(toggled);
    Idle();

    CXYDataChart& graph = *dialog->m_xy_graph;
    const auto& markers = graph.GetCursorEntries();
    int notch = -1;
    for (size_t k = 0; k < markers.size(); ++k)
        if (markers[k].m_label == "N")
            notch = static_cast<int>(k);
    ASSERT_GE(notch, 0);
    CResultsSheet& sheet = *dialog->m_results_sheet;
    const int column = SheetColumn(sheet, "P1:Notch");
    ASSERT_GE(column, 0);
    const wxString before = sheet.GetCellText(2, column);

    // Drag the marker with the mouse to 60 % of the graph's width.
    const wxSize size = graph.GetClientSize();
    const int x0 = static_cast<int>(std::lround(markers[static_cast<size_t>(notch)].m_fraction * size.x));
    const int x1 = static_cast<int>(0.6 * size.x);
    const int y = size.y / 2;
    auto mouse = [&](wxEventType type, int x, bool down) {
        wxMouseEvent e(type);
        e.m_x = x;
        e.m_y = y;
        e.m_leftDown = down;
        e.SetEventObject(&graph);
        graph.GetEventHandler()->ProcessEvent(e);
        // The chart's queued "moved" events reach the window while the button is held.
        wxTheApp->ProcessPendingEvents();
    };
    mouse(wxEVT_MOTION, x0, false);
    mouse(wxEVT_LEFT_DOWN, x0, true);
    for (int x = x0; x != x1; x += (x1 > x0 ? 1 : -1))
        mouse(wxEVT_MOTION, x, true);
    mouse(wxEVT_MOTION, x1, true);
    mouse(wxEVT_LEFT_UP, x1, false);
    Idle();

    // The notch now lies where the marker was dropped; its pressure is the wave's there.
    const std::vector<double>& row = dialog->m_results[1];
    const int at = static_cast<int>(row[145]);
    EXPECT_NEAR(at - row[148], graph.GetCursorEntries()[static_cast<size_t>(notch)].m_position, 1.0);
    EXPECT_NE(at - row[148], 0.0);
    const wxString after = sheet.GetCellText(2, column);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, wxString::Format("%.3f", Wave(at)));
}

TEST_F(BPcalculationsdialogTest, ExportWritesTheRowsAndTheReportNamesTheChannels)
{
    CBPcalculationsdialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // "Calculate" writes the report.
    wxCommandEvent calculate(wxEVT_BUTTON, CBPcalculationsdialog::ID_CALCULATE);
    dialog->GetEventHandler()->ProcessEvent(calculate);
    Idle();
    const wxString report = dialog->m_results_text->GetValue();
    EXPECT_TRUE(report.Contains("Pressure 1: \tLVP\n")) << report;
    EXPECT_TRUE(report.Contains("Pressure 2: \tNot Selected\n")) << report;
    EXPECT_TRUE(report.Contains("Selection Duration:\t3.999\tsec\n")) << report;

    const wxString path = wxString::FromUTF8((m_dir.Path() / "bp.csv").string());
    const std::string text = bp_window::ExportedText(dialog, path);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("P1:Pmax"), std::string::npos) << text;
    EXPECT_NE(text.find("112.000"), std::string::npos) << text;
    double sum = 0.0; // the first cycle's mean, [575, 1380)
    for (int i = 575; i < 1380; ++i)
        sum += Wave(i);
    EXPECT_NE(text.find(wxString::Format("%.3f", sum / 805.0).ToStdString()), std::string::npos) << text;
}

// The demonstration recording as the user opens it (its ECG first, then its arterial
// pressure with a dicrotic notch, then respiration; 250 samples per second), 8 s of
// it, analysed from just before its first trough to just after its last. The window
// opens on the pressure channel, however the channel is made known (its units or its
// title), and at its default settings finds one cycle per beat.
// Expected values come from the samples: a beat is an upstroke through 112 mmHg
// (above the notch's wave), its trough the lowest sample in the 0.4 s before it;
// each cycle's HR and Pmax are those of the samples between two troughs, its Pmin
// the lowest of them.
class BPcalculationsdialogDemoTest : public COneChannelRecordingFixture
{
protected:
    void OpenOnDemoAndExpectOneCyclePerBeat(const wxString& title, const wxString& units);
};

void BPcalculationsdialogDemoTest::OpenOnDemoAndExpectOneCyclePerBeat(const wxString& title, const wxString& units)
{
    constexpr int R = DemoPlaybackLayout::SPEED;
    constexpr int N = 8 * R;
    const std::vector<float> frames = MakeDemoPlaybackSamples();
    auto channel = [&frames](int c) {
        return [&frames, c](int i) { return frames[static_cast<size_t>(i) * DemoPlaybackLayout::CHANNELS + c]; };
    };
    std::vector<float> p(N);
    for (int i = 0; i < N; ++i)
        p[static_cast<size_t>(i)] = channel(DemoPlaybackLayout::PRESSURE)(i);
    const std::vector<int> troughs = synthetic_arterial::FeetBeforeRises(p, R, 112.0f);
    ASSERT_GE(troughs.size(), 8u);

    Record({{"ECG", 2.0, -1.0, true, channel(DemoPlaybackLayout::ECG), "mV"},
            {title, 160.0, 40.0, true, channel(DemoPlaybackLayout::PRESSURE), units},
            {"Respiration", 1.0, -0.25, true, channel(DemoPlaybackLayout::RESPIRATION), "L"}},
           R, N);
    Command(OFFLINE_BP_COMMAND);
    auto* dialog = dynamic_cast<CBPcalculationsdialog*>(m_frame->GetAnalysisDialog(1));
    ASSERT_NE(dialog, nullptr);
    Idle();
    EXPECT_EQ(dialog->m_pressure_channel_combos[0]->GetStringSelection(), title);
    // The cursors a tenth of a second outside the first and the last trough.
    dialog->m_data_chart->SetCursorPositions(static_cast<float>(troughs.front() - R / 10),
                                             static_cast<float>(troughs.back() + R / 10));
    wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, CCalculationsDialogBase::ID_DATA_CHART);
    dialog->m_data_chart->GetEventHandler()->ProcessEvent(moved);
    Idle();

    CResultsSheet& sheet = *dialog->m_results_sheet;
    ASSERT_EQ(dialog->m_row_count, static_cast<int>(troughs.size()) - 1);
    const int hr = SheetColumn(sheet, "HR"), pmax = SheetColumn(sheet, "P1:Pmax"), pmin = SheetColumn(sheet, "P1:Pmin"),
              durs = SheetColumn(sheet, "DURs"), durd = SheetColumn(sheet, "DURd"), durc = SheetColumn(sheet, "DURc");
    ASSERT_GE(std::min({hr, pmax, pmin, durs, durd, durc}), 0);
    for (size_t j = 0; j + 1 < troughs.size(); ++j)
    {
        SCOPED_TRACE(j);
        const int row = static_cast<int>(j) + 1;
        const auto from = p.begin() + troughs[j], to = p.begin() + troughs[j + 1];
        const double period = (troughs[j + 1] - troughs[j]) / static_cast<double>(R);
        double v = 0.0;
        ASSERT_TRUE(sheet.GetCellText(row, hr).ToCDouble(&v));
        EXPECT_NEAR(v, 60.0 / period, 1.0);
        const double rate = v;
        ASSERT_TRUE(sheet.GetCellText(row, pmax).ToCDouble(&v));
        EXPECT_NEAR(v, *std::max_element(from, to), 0.5);
        // Pmin is the lowest pressure of the cycle (which starts 5 samples before its foot).
        ASSERT_TRUE(sheet.GetCellText(row, pmin).ToCDouble(&v));
        EXPECT_NEAR(v, *std::min_element(from - 5, to), 0.5);
        double systole = 0.0, diastole = 0.0, cycle = 0.0;
        ASSERT_TRUE(sheet.GetCellText(row, durs).ToCDouble(&systole));
        ASSERT_TRUE(sheet.GetCellText(row, durd).ToCDouble(&diastole));
        ASSERT_TRUE(sheet.GetCellText(row, durc).ToCDouble(&cycle));
        EXPECT_GT(systole, 0.0);
        EXPECT_GT(diastole, 0.0);
        // Both from one upstroke to the next: the whole samples between the feet, less
        // than two samples off, and the rate shown 60 000 / the duration, rounded.
        EXPECT_NEAR(cycle, 1000.0 * period, 8.0);
        EXPECT_NEAR(rate, 60000.0 / cycle, 0.5);
    }
    // A second away from the display's start holding one upstroke and the end of the
    // beat before it: no complete cycle, no row, and the rows before go.
    dialog->m_data_chart->SetCursorPositions(static_cast<float>(troughs[3] + R / 10),
                                             static_cast<float>(troughs[3] + R / 10 + R));
    dialog->m_data_chart->GetEventHandler()->ProcessEvent(moved);
    Idle();
    EXPECT_EQ(dialog->m_row_count, 0);
    EXPECT_EQ(dialog->m_row_list->GetCount(), 0u);
    EXPECT_EQ(sheet.GetCellText(1, hr), wxString());
    EXPECT_TRUE(dialog->m_average_curve.empty());
    EXPECT_TRUE(dialog->m_selected_cycle_curve.empty());
    EXPECT_EQ(dialog->m_status_text->GetLabel(), "No complete cycle between the cursors");
}

TEST_F(BPcalculationsdialogDemoTest, OpensOnTheChannelInMmHgAndFindsOneCyclePerBeat)
{
    OpenOnDemoAndExpectOneCyclePerBeat("Art", "mmHg");
}

TEST_F(BPcalculationsdialogDemoTest, OpensOnTheChannelTitledAsAPressureAndFindsOneCyclePerBeat)
{
    OpenOnDemoAndExpectOneCyclePerBeat("Blood Pressure", "V");
}


// An arterial pressure at 125/s whose dip before the dicrotic wave lies 1.5 mmHg above
// the foot before each upstroke, at 110 to 150 a minute, with premature pulses rising
// 12 and 15 mmHg among beats of 120/80 (SyntheticArterialPressure.h: the feet known
// by construction, a little noise). The window at its defaults lists one row per
// pulse, small ones too, each with the rate it was made with.
class BPcalculationsdialogArterialTest : public COneChannelRecordingFixture
{
protected:
    // A recording of the wave in mmHg, and the window opened on it from the menu.
    CBPcalculationsdialog* OpenOn(const synthetic_arterial::CWave& w, int rate)
    {
        Record({{"Art", 160.0, 40.0, true, [&w](int i) { return w.pressure[static_cast<size_t>(i)]; }, "mmHg"}}, rate,
               static_cast<int>(w.pressure.size()));
        Command(OFFLINE_BP_COMMAND);
        auto* dialog = dynamic_cast<CBPcalculationsdialog*>(m_frame->GetAnalysisDialog(1));
        Idle();
        return dialog;
    }
};

TEST_F(BPcalculationsdialogArterialTest, OneRowPerPulseAtTheRateOfItsFeet)
{
    synthetic_arterial::CShape shape;
    shape.seconds = 60.0;
    shape.noise = 0.2;
    const synthetic_arterial::CWave w = synthetic_arterial::Make(shape);
    constexpr int R = 125;
    CBPcalculationsdialog* dialog = OpenOn(w, R);
    ASSERT_NE(dialog, nullptr);
    // The cursors halfway between the feet around 10 s and 50 s.
    auto between = [&](double t) {
        const auto k = static_cast<size_t>(std::upper_bound(w.feet.begin(), w.feet.end(), t) - w.feet.begin());
        return 0.5 * (w.feet[k - 1] + w.feet[k]);
    };
    const double from = between(10.0), to = between(50.0);
    dialog->m_data_chart->SetCursorPositions(static_cast<float>(from * R), static_cast<float>(to * R));
    wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, CCalculationsDialogBase::ID_DATA_CHART);
    dialog->m_data_chart->GetEventHandler()->ProcessEvent(moved);
    Idle();
    std::vector<size_t> inside;
    for (size_t k = 0; k < w.feet.size(); ++k)
        if (w.feet[k] > from && w.feet[k] < to)
            inside.push_back(k);
    CResultsSheet& sheet = *dialog->m_results_sheet;
    ASSERT_EQ(dialog->m_row_count, static_cast<int>(inside.size()) - 1);
    const int hr = SheetColumn(sheet, "HR"), pmax = SheetColumn(sheet, "P1:Pmax");
    ASSERT_GE(std::min(hr, pmax), 0);
    int within3 = 0, small = 0;
    for (size_t j = 0; j + 1 < inside.size(); ++j)
    {
        SCOPED_TRACE(j);
        const double built = 60.0 / (w.feet[inside[j + 1]] - w.feet[inside[j]]);
        double v = 0.0;
        ASSERT_TRUE(sheet.GetCellText(static_cast<int>(j) + 1, hr).ToCDouble(&v));
        EXPECT_NEAR(v, built, 6.0);
        within3 += std::abs(v - built) <= 3.5 ? 1 : 0; // 3 and the shown value's rounding
        ASSERT_TRUE(sheet.GetCellText(static_cast<int>(j) + 1, pmax).ToCDouble(&v));
        if (w.small[inside[j]])
        {
            ++small;
            EXPECT_LT(v, 96.5);
        }
        else
            EXPECT_GT(v, 118.0);
    }
    EXPECT_GE(small, 3);
    EXPECT_GE(within3, 0.9 * (inside.size() - 1));
}

// The whole file (Data To Analyze "File") of exactly 75 a minute, 120/80 mmHg, at
// 250/s for 61 s (the pressure stays at the foot after its last beat, past the stretch
// analysed): Start 0 and Duration 60 s give one averaged row of 75 a minute and 800 ms
// (the onsets lie between samples: within 0.005 ms), as does a second run; the window
// closed and opened again shows that row and draws its averaged cycle against an axis
// in milliseconds of that cycle; and a start beyond the record, or Duration 0, says
// that it cannot be analysed and clears the row.
TEST_F(BPcalculationsdialogArterialTest, WholeFileAveragedRowAndDurationZero)
{
    const synthetic_arterial::CWave w = synthetic_arterial::Make(synthetic_arterial::Regular(250.0, 61.0, 75.0));
    constexpr int R = 250;
    CBPcalculationsdialog* dialog = OpenOn(w, R);
    ASSERT_NE(dialog, nullptr);
    dialog->m_data_source_combo->SetSelection(1);
    wxCommandEvent source(wxEVT_COMBOBOX, CBPcalculationsdialog::ID_DATA_SOURCE);
    dialog->GetEventHandler()->ProcessEvent(source);
    dialog->m_start_spin->SetValue(0);
    CResultsSheet& sheet = *dialog->m_results_sheet;
    auto calculate = [&](int duration) {
        dialog->m_duration_spin->SetValue(duration);
        wxCommandEvent press(wxEVT_BUTTON, CBPcalculationsdialog::ID_CALCULATE);
        dialog->GetEventHandler()->ProcessEvent(press);
        Idle();
    };
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        calculate(60);
        ASSERT_EQ(dialog->m_row_count, 1);
        EXPECT_EQ(dialog->m_row_list->GetCount(), 1u);
        EXPECT_EQ(sheet.GetCellText(1, SheetColumn(sheet, "HR")), "75");
        double duration = 0.0;
        ASSERT_TRUE(sheet.GetCellText(1, SheetColumn(sheet, "DURc")).ToCDouble(&duration));
        EXPECT_NEAR(duration, 800.0, 0.005);
        EXPECT_EQ(dialog->m_status_text->GetLabel(), "Completed Analysis.");
        EXPECT_FALSE(dialog->m_selected_cycle_curve.empty());
    }
    const double axis = dialog->m_x_axis_panel->GetMaximum();
    EXPECT_NEAR(axis, dialog->m_graph_xmax * 1000.0 / R, 1e-9);
    EXPECT_GT(axis, 800.0);

    dialog->Close();
    Idle();
    EXPECT_FALSE(dialog->IsShown());
    Command(OFFLINE_BP_COMMAND);
    Idle();
    ASSERT_EQ(m_frame->GetAnalysisDialog(1), dialog);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(dialog->m_selected_cycle_curve.empty());
    EXPECT_NEAR(dialog->m_x_axis_panel->GetMaximum(), axis, 1e-9);
    EXPECT_EQ(dialog->m_row_list->GetCount(), 1u);
    EXPECT_EQ(sheet.GetCellText(1, SheetColumn(sheet, "HR")), "75");

    // A start beyond the record's end says so.
    dialog->m_start_spin->SetValue(70);
    calculate(10);
    EXPECT_EQ(dialog->m_row_count, 0);
    EXPECT_EQ(dialog->m_status_text->GetLabel(), "Start 70 s lies beyond the end of every block (the longest 61 s)");
    dialog->m_start_spin->SetValue(0);
    calculate(60);
    ASSERT_EQ(dialog->m_row_count, 1);

    calculate(0);
    EXPECT_EQ(dialog->m_row_count, 0);
    EXPECT_EQ(dialog->m_row_list->GetCount(), 0u);
    EXPECT_EQ(sheet.GetCellText(1, SheetColumn(sheet, "HR")), wxString());
    EXPECT_TRUE(dialog->m_selected_cycle_curve.empty());
    EXPECT_EQ(dialog->m_status_text->GetLabel(), "Duration 0 s: give each stretch to analyse a duration of some cycles");
}

// "EDP Detection" names the method the cycles use: on a new record the second
// derivative's maximum (not a blank choice), and "Use ECG for Detecting ED" once
// chosen, when the window is opened again.
TEST_F(BPcalculationsdialogArterialTest, EdpDetectionShowsTheMethodInUse)
{
    constexpr int R = 125;
    const synthetic_arterial::CWave w = synthetic_arterial::Make(synthetic_arterial::Regular(R, 20.0, 72.0));
    CBPcalculationsdialog* dialog = OpenOn(w, R);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->m_edp_detection_combo->GetStringSelection(), "Max of 2nd dpdt");
    dialog->m_edp_detection_combo->SetSelection(1);
    wxCommandEvent chosen(wxEVT_COMBOBOX, CBPcalculationsdialog::ID_EDP_DETECTION);
    dialog->GetEventHandler()->ProcessEvent(chosen);
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dialog->GetEventHandler()->ProcessEvent(ok);
    Idle();
    Command(OFFLINE_BP_COMMAND);
    dialog = dynamic_cast<CBPcalculationsdialog*>(m_frame->GetAnalysisDialog(1));
    ASSERT_NE(dialog, nullptr);
    Idle();
    EXPECT_EQ(dialog->m_edp_detection_combo->GetStringSelection(), "Use ECG for Detecting ED");
}

// 120 s at 125/s of 72 a minute with a flush at 40 s (7400 mmHg/s to 270 mmHg, held
// 3 s), a line at zero from 60 to 70 s and a square wave of -72/-24 mmHg from 90 to
// 100 s, all selected in a window the size of a small screen: the status line names
// every kind left out, and it is read whole: inside the pane, with as many lines as its
// text needs at its width (at least its width over the text's), the second time too.
TEST_F(BPcalculationsdialogArterialTest, StatusLineOfWhatWasLeftOutIsReadWhole)
{
    constexpr int R = 125;
    synthetic_arterial::CWave w = synthetic_arterial::Make(synthetic_arterial::Regular(R, 120.0, 72.0));
    for (size_t i = 40 * R; i < 43 * R; ++i)
        w.pressure[i] = static_cast<float>(std::min(270.0, 80.0 + 7400.0 * (i / static_cast<double>(R) - 40.0)));
    for (size_t i = 60 * R; i < 70 * R; ++i)
        w.pressure[i] = 0.0f;
    for (size_t i = 90 * R; i < 100 * R; ++i)
        w.pressure[i] = (i / 4) % 2 == 0 ? -72.0f : -24.0f;
    CBPcalculationsdialog* dialog = OpenOn(w, R);
    ASSERT_NE(dialog, nullptr);
    dialog->SetSize(wxSize(1024, 768));
    dialog->Layout();
    Idle();
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        dialog->m_data_chart->SetCursorPositions(1.0f, static_cast<float>(w.pressure.size() - 2));
        wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, CCalculationsDialogBase::ID_DATA_CHART);
        dialog->m_data_chart->GetEventHandler()->ProcessEvent(moved);
        wxCommandEvent press(wxEVT_BUTTON, CBPcalculationsdialog::ID_CALCULATE);
        dialog->GetEventHandler()->ProcessEvent(press);
        Idle();
        const wxStaticText& line = *dialog->m_status_text;
        const wxString status = line.GetLabel();
        for (const char* said : {" s left out: ", " s flush", " s without a pulse", " s pressure out of range"})
            EXPECT_NE(status.Find(said), wxNOT_FOUND) << said << " in " << status;
        const int pane = line.GetParent()->GetClientSize().GetWidth();
        const int width = line.GetSize().GetWidth(), text = line.GetTextExtent(status).GetWidth();
        ASSERT_GT(width, 0);
        ASSERT_GT(text, pane - line.GetPosition().x) << "the text fits on one line: the window is too wide to show the fault";
        EXPECT_LE(line.GetRect().GetRight(), pane) << status;
        const int lines = (text + width - 1) / width;
        EXPECT_GE(line.GetSize().GetHeight(), lines * line.GetCharHeight()) << status;
    }
}

// "File" over 300 s at 125/s of exactly 62 a minute (120/80 mmHg) with a flush of the
// line at 150 s (the pressure rising at 7400 mmHg/s to 270 mmHg and held there 2 s):
// Start 11 s and Duration 289 s give one averaged row of 62 a minute whatever the main
// window shows (0-300 s, or 100-250 s), the same row both ways, and the status says the
// flush was left out. The Results page and the export's heading say the run that was
// made (File Start 11 sec, Duration 289 sec, and what the time column holds: this
// recording has no date, so seconds of the file, as its cells and units row say too),
// never the cursors of an earlier selection.
TEST_F(BPcalculationsdialogArterialTest, FileRunIsTheSameWhateverIsDisplayedAndSaysItsSettings)
{
    constexpr int R = 125;
    synthetic_arterial::CWave w = synthetic_arterial::Make(synthetic_arterial::Regular(R, 300.0, 62.0));
    for (size_t i = 150 * R; i < 152 * R; ++i)
        w.pressure[i] = static_cast<float>(std::min(270.0, 80.0 + 7400.0 * (i / static_cast<double>(R) - 150.0)));
    CBPcalculationsdialog* dialog = OpenOn(w, R);
    ASSERT_NE(dialog, nullptr);
    // A selection first, so that its cursors are the last the window knew.
    dialog->m_data_chart->SetCursorPositions(100.0f, 520.0f);
    wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, CCalculationsDialogBase::ID_DATA_CHART);
    dialog->m_data_chart->GetEventHandler()->ProcessEvent(moved);
    Idle();
    std::vector<wxString> first;
    for (const auto& [from, span] : {std::pair{0.0, 300.0}, std::pair{100.0, 150.0}})
    {
        SCOPED_TRACE(from);
        m_doc->SetDisplayStartTime(from);
        m_doc->SetDisplayTime(span);
        m_frame->OnFileChanged();
        Command(OFFLINE_BP_COMMAND);
        dialog = dynamic_cast<CBPcalculationsdialog*>(m_frame->GetAnalysisDialog(1));
        ASSERT_NE(dialog, nullptr);
        Idle();
        dialog->m_data_source_combo->SetSelection(1);
        wxCommandEvent source(wxEVT_COMBOBOX, CBPcalculationsdialog::ID_DATA_SOURCE);
        dialog->GetEventHandler()->ProcessEvent(source);
        dialog->m_start_spin->SetValue(11);
        dialog->m_duration_spin->SetValue(289);
        CResultsSheet& sheet = *dialog->m_results_sheet;
        wxCommandEvent press(wxEVT_BUTTON, CBPcalculationsdialog::ID_CALCULATE);
        dialog->GetEventHandler()->ProcessEvent(press);
        Idle();
        ASSERT_EQ(dialog->m_row_count, 1);
        double hr = 0.0;
        ASSERT_TRUE(sheet.GetCellText(1, SheetColumn(sheet, "HR")).ToCDouble(&hr));
        EXPECT_NEAR(hr, 62.0, 0.5);
        const wxString status = dialog->m_status_text->GetLabel();
        EXPECT_TRUE(status.StartsWith("Completed Analysis. ")) << status;
        EXPECT_NE(status.Find(" s left out: "), wxNOT_FOUND) << status;
        EXPECT_NE(status.Find(" s flush"), wxNOT_FOUND) << status;
        std::vector<wxString> cells;
        for (const char* column : {"HR", "DURc", "P1:Pmax", "P1:Pmin", "P1:Pmean"})
            cells.push_back(sheet.GetCellText(1, SheetColumn(sheet, column)));
        if (first.empty())
            first = cells;
        else
            EXPECT_EQ(cells, first);
        const wxString report = dialog->m_results_text->GetValue();
        EXPECT_NE(report.Find("File Start:\t11\tsec\n"), wxNOT_FOUND) << report;
        EXPECT_NE(report.Find("File Duration:\t289\tsec\n"), wxNOT_FOUND) << report;
        EXPECT_NE(report.Find("Repeat Every Block\n"), wxNOT_FOUND) << report;
        EXPECT_NE(report.Find("Time:\ts of file\n"), wxNOT_FOUND) << report;
        EXPECT_EQ(report.Find("Selection Duration"), wxNOT_FOUND) << report;
    }

    // The export's heading says the same.
    const wxString path = wxString::FromUTF8((m_dir.Path() / "file-run.csv").string());
    const std::string text = bp_window::ExportedText(dialog, path);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("File Start:\t11\tsec"), std::string::npos) << text;
    EXPECT_NE(text.find("File Duration:\t289\tsec"), std::string::npos) << text;
    EXPECT_EQ(text.find("Selection Duration"), std::string::npos) << text;
    // The recording has no date: its times, and the base the heading and the units row
    // say, are seconds of the file (the stretch's start, 11 s).
    EXPECT_NE(text.find("Time:\ts of file"), std::string::npos) << text;
    EXPECT_EQ(text.find("time of day"), std::string::npos) << text;
    EXPECT_NE(text.find("\t11.000\t"), std::string::npos) << text;
}

// Two blocks of 20 s at 125/s, without dates: in the first, 75 a minute at 100/60 mmHg
// (feet from 0.3 s, 0.8 s apart, its cycle from 19.5 s cut by the block's end at 20 s,
// at about 70 mmHg); in the second, from 80 mmHg, 60 a minute of pulses five times
// smaller, 88/80 (feet from 0.3 s of the block, 20.3 s of the file, 1 s apart). The seam
// steps the pressure up by some 10 mmHg: a detector reading over it would take that
// step for an upstroke or the first block's diastole for the second's level, and one
// keeping the first block's pulses as its levels would miss the small ones. Selected
// from 5.5 s to 35.5 s, by the rule that a cycle lies between two feet of one block:
// 17 cycles of 75 (feet 5.9 to 19.5 s), none cut by the seam, 15 of 60 (20.3 to
// 35.3 s), each row's time its upstroke's onset, within 40 ms after its foot (the
// tangent at a half-cosine's steepest point meets the foot's level 16 ms after it), its
// peak the one put in; the same when the window is opened again.
TEST_F(BPcalculationsdialogArterialTest, ACycleCutByABlockSeamIsNoRowAndTheNextBlockCountsFromItsOwnFeet)
{
    constexpr int R = 125;
    synthetic_arterial::CShape first = synthetic_arterial::Regular(R, 21.0, 75.0);
    first.foot = 60.0;
    first.peak = 100.0;
    const synthetic_arterial::CWave a = synthetic_arterial::Make(first);
    synthetic_arterial::CShape second = synthetic_arterial::Regular(R, 20.0, 60.0);
    second.foot = 80.0;
    second.peak = 88.0;
    second.dicrotic_rise = 2.4;
    second.dip_above_foot = 0.3;
    const synthetic_arterial::CWave b = synthetic_arterial::Make(second);
    std::vector<float> p(a.pressure.begin(), a.pressure.begin() + 20 * R);
    p.insert(p.end(), b.pressure.begin(), b.pressure.end());
    RecordBlocks({{"Art", 160.0, 40.0, true, [&p](int i) { return p[static_cast<size_t>(i)]; }, "mmHg"}}, R,
                 {{20 * R, wxDateTime()}, {20 * R, wxDateTime()}});
    struct Cycle
    {
        double foot, rate, peak;
    };
    std::vector<Cycle> cycles;
    for (int k = 0; k < 17; ++k)
        cycles.push_back({5.9 + 0.8 * k, 75.0, 100.0});
    for (int k = 0; k < 15; ++k)
        cycles.push_back({20.3 + k, 60.0, 88.0});
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        Command(OFFLINE_BP_COMMAND);
        auto* dialog = dynamic_cast<CBPcalculationsdialog*>(m_frame->GetAnalysisDialog(1));
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(bp_window::Settle(dialog));
        ASSERT_EQ(dialog->m_sample_count, 40 * R);
        dialog->m_data_chart->SetCursorPositions(5.5f * R, 35.5f * R);
        wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, CCalculationsDialogBase::ID_DATA_CHART);
        dialog->m_data_chart->GetEventHandler()->ProcessEvent(moved);
        wxCommandEvent calculate(wxEVT_BUTTON, CBPcalculationsdialog::ID_CALCULATE);
        dialog->GetEventHandler()->ProcessEvent(calculate);
        ASSERT_TRUE(bp_window::Settle(dialog));
        CResultsSheet& sheet = *dialog->m_results_sheet;
        ASSERT_EQ(dialog->m_row_count, static_cast<int>(cycles.size())) << dialog->m_status_text->GetLabel();
        const int time = SheetColumn(sheet, "Time"), hr = SheetColumn(sheet, "HR"), pmax = SheetColumn(sheet, "P1:Pmax");
        ASSERT_GE(std::min({time, hr, pmax}), 0);
        for (size_t j = 0; j < cycles.size(); ++j)
        {
            SCOPED_TRACE(j);
            const int row = static_cast<int>(j) + 1;
            double t = 0.0, rate = 0.0, peak = 0.0;
            ASSERT_TRUE(sheet.GetCellText(row, time).ToCDouble(&t));
            ASSERT_TRUE(sheet.GetCellText(row, hr).ToCDouble(&rate));
            ASSERT_TRUE(sheet.GetCellText(row, pmax).ToCDouble(&peak));
            EXPECT_GE(t, cycles[j].foot);
            EXPECT_LE(t, cycles[j].foot + 0.04);
            EXPECT_NEAR(rate, cycles[j].rate, 1.0);
            EXPECT_NEAR(peak, cycles[j].peak, 0.5);
        }
        dialog->Close();
        ASSERT_TRUE(bp_window::Settle(dialog));
    }
}

}  // namespace BPcalculationsdialogTestFile
