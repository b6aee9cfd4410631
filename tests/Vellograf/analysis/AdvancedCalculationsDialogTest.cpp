// The advanced calculations dialog on recordings of synthetic signals: what its
// sheet shows between the graph's cursors, the rows kept by a click on a row
// label, a measurement that finds nothing leaving the row as it was, the export
// text and mask, the peak set-up read at the next cursor move, and the road from
// the channel menu's command to the journal. Expected cells are hand computations
// on the signals (stated beside each) or numpy over the same signals.
#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/spinctrl.h>

#include <cmath>
#include <vector>

#include "../frame/DialogAnswers.h"
#include "../mainwin/ChartMenuChoice.h"
#include "OneChannelRecording.h"
#include "analysis/AdvancedCalculationsDialog.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplaySettings.h"
#include "channels/DisplayState.h"
#include "charts/ChartEvents.h"
#include "charts/KymBaseChart.h"
#include "analysiswindow/AnalysisWindow.h"
#include "shared/FrameIds.h"
#include "mainwin/ChannelTitleStrip.h"
#include "mainwin/MainChartPanel.h"
#include "support/KeyboardGrab.h"

#include <chrono>
#include <functional>
#include <memory>

namespace AdvancedCalculationsDialogTestFile
{
namespace
{
constexpr double PI = 3.14159265358979323846;

// Pulses of 50 samples at 100 samples/s: feet of 80 at 40, 90, 140, ..., tops of
// 120 at 15, 65, 115, ...; the mean over a whole pulse is 100.
float Pressure(int i)
{
    return static_cast<float>(80.0 + 40.0 * std::pow(std::sin(PI * ((i + 10) % 50) / 50.0), 2));
}

// Baseline 1, from sample 100 up by 1 a sample to 11 at 110, down by 0.5 a
// sample to 1 at 130.
float Triangle(int i)
{
    const int j = i - 100;
    if (j >= 10 && j < 20)
        return static_cast<float>(1 + (j - 9));
    if (j >= 20 && j < 40)
        return static_cast<float>(11.0 - 0.5 * (j - 19));
    return 1.0f;
}

// Three tidal breaths of 0.5 L from 1 L (100 samples each), a breath in to 3 L over
// 100, a forced breath out to 0.2 L over 150, then 0.2 L; 50 samples/s.
float Volume(int i)
{
    if (i < 300)
        return static_cast<float>(1.0 + 0.25 * (1.0 - std::cos(2.0 * PI * (i % 100) / 100.0)));
    if (i < 400)
        return static_cast<float>(1.0 + (1.0 - std::cos(PI * (i - 300) / 100.0)));
    if (i < 550)
        return static_cast<float>(3.0 - 1.4 * (1.0 - std::cos(PI * (i - 400) / 150.0)));
    return 0.2f;
}

class AdvancedCalculationsDialogTest : public COneChannelRecordingFixture
{
protected:
    void SetUp() override
    {
        COneChannelRecordingFixture::SetUp();
        m_frame->SetJournal(nullptr);
    }
    void TearDown() override
    {
        m_dialog.reset();
        COneChannelRecordingFixture::TearDown();
    }
    CDisplayChannel* RecordChannel(int rate, int samples, float (*wave)(int))
    {
        Record("Signal", rate, samples, wave);
        Idle();
        EXPECT_EQ(DisplayState().m_num_data_points, samples);
        EXPECT_FLOAT_EQ(DisplayState().m_sampling_rate, static_cast<float>(rate));
        if (DisplayState().m_display_settings)
            DisplayState().m_display_settings->m_data_precision = 3;
        return m_doc->FindDsplChannelByMappedIndex(0);
    }
    CAdvCalcDlg& Open(CDisplayChannel* channel, int mode, uint32_t mask, int first, int second)
    {
        DisplayState().m_cursor1 = first;
        DisplayState().m_cursor2 = second;
        m_dialog = std::make_unique<CAdvCalcDlg>(m_frame, channel, mode, mask);
        return *m_dialog;
    }
    // Drags the graph's cursors: the graph stores them and queues its event.
    static void MoveCursors(CAdvCalcDlg& dialog, float first, float second)
    {
        CkymBaseChart* graph = dialog.GetGraph();
        graph->SetCursorPositions(first, second);
        wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, graph->GetId());
        moved.SetEventObject(graph);
        graph->GetEventHandler()->ProcessEvent(moved);
    }
    static void ClickLabel(CAdvCalcDlg& dialog, int row, int col)
    {
        wxGrid* sheet = dialog.GetSheet();
        wxGridEvent click(sheet->GetId(), wxEVT_GRID_LABEL_LEFT_CLICK, sheet, row, col);
        sheet->GetEventHandler()->ProcessEvent(click);
    }
    static std::vector<wxString> Row(CAdvCalcDlg& dialog, int row)
    {
        std::vector<wxString> cells;
        for (int c = 0; c < dialog.GetSheet()->GetNumberCols(); ++c)
            cells.push_back(dialog.GetSheet()->GetCellValue(row, c));
        return cells;
    }
    // The time of day of a display sample, from the recording start.
    static wxString TimeOfDay(int index, int rate)
    {
        const wxDateTime start = DisplayState().m_recording_start;
        if (!start.IsValid())
            return wxString::Format("%.3f", index / static_cast<double>(rate));
        return (start + wxTimeSpan::Milliseconds(index * 1000LL / rate)).Format("%H:%M:%S.%l");
    }

    // Handles events until the condition holds, at most `ms` milliseconds.
    static bool Pump(const std::function<bool()>& done, int ms = 60000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            wxTheApp->Yield(true);
            wxMilliSleep(5);
        }
        return true;
    }

    std::unique_ptr<CAdvCalcDlg> m_dialog;
};
} // namespace

TEST_F(AdvancedCalculationsDialogTest, BloodPressureSheetShowsThePulseBetweenTheCursors)
{
    CDisplayChannel* channel = RecordChannel(100, 1000, Pressure);
    ASSERT_NE(channel, nullptr);
    // From the foot at 90 to the foot at 140, given in the wrong order.
    CAdvCalcDlg& dialog = Open(channel, CAdvCalcDlg::MODE_BLOOD_PRESSURE, 0, 140, 90);
    EXPECT_EQ(dialog.GetTitle(), "Blood Pressure Calculations");
    EXPECT_EQ(dialog.GetId(), 17423);
    wxGrid* sheet = dialog.GetSheet();
    ASSERT_EQ(sheet->GetNumberCols(), 19);
    ASSERT_EQ(sheet->GetNumberRows(), 1);
    EXPECT_EQ(sheet->GetRowLabelValue(0), "Save");
    EXPECT_EQ(sheet->GetColLabelValue(2), "Max Pressure");
    EXPECT_EQ(sheet->GetColLabelValue(18), "Tau (Mirsky)");
    EXPECT_EQ(dialog.GetParameterList()->GetCount(), 19u);
    EXPECT_TRUE(sheet->IsReadOnly(0, 0));

    // Top 120 at 115, mean 100 over one whole pulse, next foot 80 at 140; the
    // pressure never halves before the trough, so Tau stays empty.
    EXPECT_EQ(sheet->GetCellValue(0, 2), "120.000");
    EXPECT_EQ(sheet->GetCellValue(0, 3), TimeOfDay(115, 100));
    EXPECT_EQ(sheet->GetCellValue(0, 4), "80.000");
    EXPECT_EQ(sheet->GetCellValue(0, 5), TimeOfDay(140, 100));
    EXPECT_EQ(sheet->GetCellValue(0, 12), "100.000");
    // numpy over the recorded (single-precision) samples: the smoothed slope's
    // largest value over the range, 248.52854.
    EXPECT_EQ(sheet->GetCellValue(0, 8), "248.529");
    EXPECT_EQ(sheet->GetCellValue(0, 18), "-");

    // A range whose top lies after the last trough of the display: nothing found,
    // the row keeps what it showed.
    const auto before = Row(dialog, 0);
    MoveCursors(dialog, 985.0f, 999.0f);
    EXPECT_EQ(Row(dialog, 0), before);
}

TEST_F(AdvancedCalculationsDialogTest, RowLabelClickKeepsTheRowAndExportTakesTheSelection)
{
    CDisplayChannel* channel = RecordChannel(100, 1000, Pressure);
    ASSERT_NE(channel, nullptr);
    // Bits 2 and 3 selected (Max Pressure, Time at Max); bits beyond 18 ignored.
    CAdvCalcDlg& dialog = Open(channel, CAdvCalcDlg::MODE_BLOOD_PRESSURE, 0xFFF8000Cu, 90, 140);
    wxListBox* list = dialog.GetParameterList();
    wxArrayInt picked;
    list->GetSelections(picked);
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0], 2);
    EXPECT_EQ(picked[1], 3);

    // A column label is no row label.
    ClickLabel(dialog, -1, 3);
    EXPECT_EQ(dialog.GetSheet()->GetNumberRows(), 1);

    ClickLabel(dialog, 0, -1);
    wxGrid* sheet = dialog.GetSheet();
    ASSERT_EQ(sheet->GetNumberRows(), 2);
    EXPECT_EQ(sheet->GetRowLabelValue(0), "1");
    EXPECT_EQ(sheet->GetRowLabelValue(1), "Save");
    EXPECT_EQ(dialog.GetCurrentRow(), 1);
    EXPECT_EQ(sheet->GetCellValue(1, 2), "");

    // The next pulse, foot 140 to foot 190: its top 120 at 165 goes to the new row.
    MoveCursors(dialog, 140.0f, 190.0f);
    EXPECT_EQ(sheet->GetCellValue(0, 3), TimeOfDay(115, 100));
    EXPECT_EQ(sheet->GetCellValue(1, 2), "120.000");
    EXPECT_EQ(sheet->GetCellValue(1, 3), TimeOfDay(165, 100));

    const wxString text = dialog.GetResultsAsText(", ");
    EXPECT_EQ(text, "Max Pressure, Time at Max, \n120.000, " + TimeOfDay(115, 100) + ", \n120.000, " +
                        TimeOfDay(165, 100) + ", \n");
    EXPECT_EQ(dialog.GetSelectedParameterMask(), 0xCu);

    // Nothing selected: an empty header and an empty line per row.
    list->DeselectAll();
    EXPECT_EQ(dialog.GetResultsAsText("\t"), "\n\n\n");
    EXPECT_EQ(dialog.GetSelectedParameterMask(), 0u);

    // Two clicks without a move: one kept row stays empty.
    ClickLabel(dialog, 1, -1);
    ClickLabel(dialog, 0, -1);
    ASSERT_EQ(sheet->GetNumberRows(), 4);
    EXPECT_EQ(sheet->GetRowLabelValue(2), "3");
    EXPECT_EQ(sheet->GetRowLabelValue(3), "Save");
    EXPECT_EQ(sheet->GetCellValue(2, 2), "");
}

TEST_F(AdvancedCalculationsDialogTest, PeakSetupTakesEffectAtTheNextCursorMove)
{
    CDisplayChannel* channel = RecordChannel(100, 1000, Triangle);
    ASSERT_NE(channel, nullptr);
    CAdvCalcDlg& dialog = Open(channel, CAdvCalcDlg::MODE_PEAK_ANALYSIS, 0, 100, 150);
    EXPECT_EQ(dialog.GetTitle(), "Peak Analysis");
    auto* type = dynamic_cast<wxComboBox*>(dialog.FindWindow(CAdvCalcDlg::ID_PEAK_TYPE));
    auto* upper = dynamic_cast<wxSpinCtrl*>(dialog.FindWindow(CAdvCalcDlg::ID_UPPER_THRESHOLD));
    auto* width = dynamic_cast<wxSpinCtrl*>(dialog.FindWindow(CAdvCalcDlg::ID_PULSE_WIDTH));
    auto* lower = dynamic_cast<wxSpinCtrl*>(dialog.FindWindow(CAdvCalcDlg::ID_LOWER_THRESHOLD));
    ASSERT_TRUE(type && upper && width && lower);
    EXPECT_EQ(type->GetValue(), "Positive");
    EXPECT_EQ(upper->GetValue(), 75);
    EXPECT_EQ(width->GetValue(), 50);
    EXPECT_EQ(lower->GetValue(), 25);

    // Baseline the first sample (1): top 10 above it; the low, middle and top
    // crossings of the rise at 11, 13 and 16, of the fall at 23, 28 and 33
    // (samples from the first cursor); Leading Slope (8 - 3) / 0.05 s, Trailing
    // Slope (4 - 9) / 0.1 s.
    const std::vector<wxString> expected = {"10.000", "0.000", "10.000", "9.500", "0.220", "0.150",
                                            "0.070",  "0.100", "0.050",  "0.100", "100.000", "-50.000"};
    const auto shown = Row(dialog, 0);
    ASSERT_EQ(shown.size(), 16u);
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(shown[k], expected[k]) << dialog.GetSheet()->GetColLabelValue(static_cast<int>(k));

    // A new upper level (85 % = 9.5) changes nothing until a cursor moves.
    upper->SetValue(85);
    EXPECT_EQ(Row(dialog, 0), shown);
    MoveCursors(dialog, 100.0f, 150.0f);
    // The rise reaches 9.5 at 18 (c3 = 17), the fall is down to it at 22 (c4 = 21):
    // top width 0.04 s, rise time 0.06 s.
    EXPECT_EQ(dialog.GetSheet()->GetCellValue(0, 6), "0.040");
    EXPECT_EQ(dialog.GetSheet()->GetCellValue(0, 8), "0.060");
    EXPECT_EQ(dialog.GetSheet()->GetCellValue(0, 0), "10.000");
}

TEST_F(AdvancedCalculationsDialogTest, SpirometryVolumesAndOtherModesHaveNoPeakSetup)
{
    CDisplayChannel* channel = RecordChannel(50, 650, Volume);
    ASSERT_NE(channel, nullptr);
    CAdvCalcDlg& dialog = Open(channel, CAdvCalcDlg::MODE_SPIROMETRY, 0x7FFu, 200, 560);
    EXPECT_EQ(dialog.GetTitle(), "Spirometry Calculations");
    EXPECT_EQ(dialog.FindWindow(CAdvCalcDlg::ID_PEAK_TYPE), nullptr);
    EXPECT_EQ(dialog.FindWindow(CAdvCalcDlg::ID_BASELINE_SECONDS), nullptr);
    // numpy in single precision over the same trace: TV, IRV, ERV, FEV1, FEV3, VC,
    // PEF, PIF, TFR, IC, EC.
    const std::vector<wxString> expected = {"0.500", "1.500",  "0.800", "0.700", "2.800", "2.800",
                                            "-1.466", "1.570", "0.490", "2.000", "1.300"};
    EXPECT_EQ(Row(dialog, 0), expected);
    const wxString header = "TV\tIRV\tERV\tFEV1\tFEV3\tVC\tPEF\tPIF\tTFR\tIC\tEC\t\n";
    EXPECT_TRUE(dialog.GetResultsAsText("\t").StartsWith(header));
    EXPECT_EQ(dialog.GetSelectedParameterMask(), 0x7FFu);

    // Both cursors on one sample: no breath out before the maximum, nothing written.
    MoveCursors(dialog, 300.0f, 300.0f);
    EXPECT_EQ(Row(dialog, 0), expected);
}

// The arrow keys on the graph move the cursor dragged last and measure again:
// Right toward later samples, Ctrl 11 at a time.
TEST_F(AdvancedCalculationsDialogTest, ArrowKeysOnTheGraphMoveTheCursorAndMeasure)
{
    CDisplayChannel* channel = RecordChannel(100, 1000, Pressure);
    ASSERT_NE(channel, nullptr);
    // From 80 to 140 (the feet are at 90 and 140): the pulse topped at 115.
    CAdvCalcDlg& dialog = Open(channel, CAdvCalcDlg::MODE_BLOOD_PRESSURE, 0, 80, 140);
    // numpy: the mean over [80, 140).
    EXPECT_EQ(dialog.GetSheet()->GetCellValue(0, 12), "97.596");
    dialog.Show();
    CkymBaseChart* graph = dialog.GetGraph();
    ASSERT_TRUE(Pump([&] { return graph->GetChartWidth() > 100; }));
    CScopedKeyboardGrab grab(dialog);
    ASSERT_TRUE(grab.IsHeld()) << "the keyboard could not be grabbed";
    graph->SetFocus();
    ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == graph; }));

    // Before a cursor is dragged the keys move none.
    ASSERT_TRUE(grab.Send([](wxUIActionSimulator& keys) { return keys.Char(WXK_RIGHT); }));
    Pump([] { return false; }, 300);
    EXPECT_EQ(graph->m_cursor_pos[0], 80.0f);
    EXPECT_EQ(graph->m_cursor_pos[1], 140.0f);

    // The second cursor dragged by the pointer (pressed on it, moved, released),
    // then put back on 140.
    const int x = static_cast<int>(graph->m_cursor_frac[1] * graph->GetChartWidth());
    for (int step = 0; step < 3; ++step)
    {
        wxMouseEvent drag(step < 2 ? wxEVT_MOTION : wxEVT_LEFT_UP);
        drag.m_leftDown = step < 2;
        drag.SetPosition(wxPoint(x + step, 20));
        graph->HandleMouse(drag);
    }
    Pump([] { return false; }, 100);
    graph->SetCursorPositions(80.0f, 140.0f);

    ASSERT_TRUE(grab.Send([](wxUIActionSimulator& keys) { return keys.Char(WXK_RIGHT, wxMOD_CONTROL); }));
    EXPECT_TRUE(Pump([&] { return graph->m_cursor_pos[1] == 151.0f; })) << graph->m_cursor_pos[1];
    // Measured again at once; numpy: the mean over [80, 151), then [80, 150).
    EXPECT_EQ(dialog.GetSheet()->GetCellValue(0, 12), "95.655");
    EXPECT_EQ(dialog.GetSheet()->GetCellValue(0, 2), "120.000");
    ASSERT_TRUE(grab.Send([](wxUIActionSimulator& keys) { return keys.Char(WXK_LEFT); }));
    EXPECT_TRUE(Pump([&] { return graph->m_cursor_pos[1] == 150.0f; })) << graph->m_cursor_pos[1];
    EXPECT_EQ(dialog.GetSheet()->GetCellValue(0, 12), "95.681");

    // The arrows of another control are its own.
    dialog.GetParameterList()->SetFocus();
    ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == dialog.GetParameterList(); }));
    ASSERT_TRUE(grab.Send([](wxUIActionSimulator& keys) { return keys.Char(WXK_RIGHT); }));
    Pump([] { return false; }, 300);
    EXPECT_EQ(graph->m_cursor_pos[1], 150.0f);
}

TEST_F(AdvancedCalculationsDialogTest, WithoutAChannelTheGraphIsHiddenAndTheRowEmpty)
{
    CAdvCalcDlg dialog(m_frame, nullptr, CAdvCalcDlg::MODE_ECG, 0);
    EXPECT_EQ(dialog.GetTitle(), "ECG Calculations");
    EXPECT_FALSE(dialog.GetGraph()->IsShown());
    ASSERT_EQ(dialog.GetSheet()->GetNumberCols(), 10);
    EXPECT_EQ(dialog.GetSheet()->GetColLabelValue(4), "P Duration");
    for (const wxString& cell : Row(dialog, 0))
        EXPECT_EQ(cell, "-");
}

TEST_F(AdvancedCalculationsDialogTest, ChannelMenuCommandOpensTheDialogAndSendsItsRowsToTheJournal)
{
    ASSERT_NE(RecordChannel(100, 1000, Pressure), nullptr);
    m_doc->SetMenuChannel(0);
    DisplayState().m_cursor1 = 90;
    DisplayState().m_cursor2 = 140;
    CDialogAnswers answers;
    wxString title;
    answers.answers.push_back([&](wxDialog* shown) {
        auto* dialog = dynamic_cast<CAdvCalcDlg*>(shown);
        if (!dialog)
            return static_cast<int>(wxID_CANCEL);
        title = dialog->GetTitle();
        dialog->GetParameterList()->SetSelection(2);
        dialog->GetParameterList()->SetSelection(12);
        return static_cast<int>(wxID_OK);
    });
    Command(13488);
    EXPECT_EQ(title, "Blood Pressure Calculations");
    EXPECT_EQ(m_frame->GetJournalResults(), "Max Pressure\tMean Pressure\t\n120.000\t100.000\t\n");
    EXPECT_EQ(m_frame->GetAdvancedCalcMask(2), (1u << 2) | (1u << 12));

    // Cancelled: nothing reaches the journal and the mask stays.
    answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
    Command(13488);
    EXPECT_EQ(m_frame->GetJournalResults(), "Max Pressure\tMean Pressure\t\n120.000\t100.000\t\n");
    EXPECT_EQ(m_frame->GetAdvancedCalcMask(2), (1u << 2) | (1u << 12));
}
// The road a user takes: the analysis window's chart menu, its Calculations
// submenu (enabled over recorded data), Peak Analysis, the dialog, the journal.
TEST_F(AdvancedCalculationsDialogTest, AnalysisWindowChartMenuOffersTheCalculationsEnabled)
{
    ASSERT_NE(RecordChannel(100, 1000, Triangle), nullptr);
    m_frame->SetSize(1000, 700);
    m_frame->Show();
    DisplayState().m_cursor1 = 100;
    DisplayState().m_cursor2 = 150;
    Command(ID_SHOW_ANALYSIS);
    Idle();
    CAnalysisWindow* window = m_frame->GetAnalysisWindow();
    ASSERT_NE(window, nullptr);
    CMainChartPanel* panel = window->GetChartPanel();
    ASSERT_NE(panel->GetTitleStrip(0), nullptr);

    CDialogAnswers answers;
    wxString title;
    answers.answers.push_back([&](wxDialog* shown) {
        title = shown->GetTitle();
        if (auto* dialog = dynamic_cast<CAdvCalcDlg*>(shown))
            dialog->GetParameterList()->SetSelection(0);
        return static_cast<int>(wxID_OK);
    });
    std::vector<bool> enabled;
    panel->SetMenuPopupHook([&](wxMenu& menu) {
        menu.UpdateUI(panel);
        const int calculations = menu.FindItem(_("Calculations"));
        ASSERT_NE(calculations, wxNOT_FOUND);
        wxMenu* sub = menu.FindItem(calculations)->GetSubMenu();
        ASSERT_NE(sub, nullptr);
        sub->UpdateUI(panel);
        for (int id = 13486; id <= 13489; ++id)
            enabled.push_back(sub->IsEnabled(id));
        ChooseChartMenuItem(*panel, menu, _("Peak Analysis"));
    });
    wxCommandEvent button(wxEVT_BUTTON, CChannelTitleStrip::ID_MENU_BUTTON);
    panel->GetTitleStrip(0)->ProcessWindowEvent(button);
    panel->SetMenuPopupHook({});
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(title, "Peak Analysis");
    // The pulse is 10 above its baseline of 1.
    EXPECT_EQ(m_frame->GetJournalResults(), "Max\t\n10.000\t\n");
    EXPECT_EQ(m_frame->GetAdvancedCalcMask(3), 1u);
}
} // namespace AdvancedCalculationsDialogTestFile
