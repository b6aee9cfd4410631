// The ECG analysis window as the user reaches it: opened from the frame's analysis
// menu on a recording of a synthetic ECG with beats at known places, "Calculate"
// fills the groups, the cycle list and the results sheet, and dragging the wave points
// of the shown group changes the intervals the sheet shows.
#include "OneChannelRecording.h"
#include "Vellograf/frame/ScriptedFrameFixture.h"
#include "Vellograf/frame/DialogAnswers.h"
#include "kymBase/analysis/SyntheticEcg.h"

#include "analysis/ResultsSheet.h"
#include "analysis/ecg/ECGCalculationsDialog.h"
#include "channels/DisplayState.h"
#include "charts/ChartEvents.h"
#include "charts/XYDataChart.h"
#include "datamodule/DataModule.h"

#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

namespace ECGCalculationsDialogTestFile
{

namespace
{
constexpr double RATE = 1000.0;
constexpr int64_t SAMPLES = 10000;
constexpr int ECG_COMMAND = 11137;

class ECGCalculationsDialogTest : public CScriptedFrameFixture
{
protected:
    // R peaks every 800 ms from 0.4 s: 75 beats per minute.
    void AddEcgBlock()
    {
        std::vector<int64_t> beats;
        for (int64_t r = 400; r < SAMPLES; r += 800)
            beats.push_back(r);
        const CSampleStore ecg = SyntheticEcg<CSampleStore>(SAMPLES, beats);
        CAcquisitionSettings s;
        s.m_ain_settings.assign(1, CChannelUnitsSettings());
        s.m_ain_settings.front().SetTop(100.0);
        s.m_ain_settings.front().SetBottom(-20.0);
        s.m_analog_used = 1;
        s.m_displayed.set(0);
        s.m_speed = RATE;
        s.SetPointCount(static_cast<int32_t>(SAMPLES));
        COnlineBlock& block = Module().GetBlockList().emplace_back();
        block.GetAcquisitionSettings() = s;
        block.SetBlockNumber(0);
        block.CreateChannels();
        ASSERT_NE(block.FindDataChannel(0), nullptr);
        block.FindDataChannel(0)->GetSamplesForWriting().assign(ecg.begin(), ecg.end());
        Module().UpdateBlockList();
        m_doc->SetAcquisitionSettings(s, false, true);
        // The display shows the whole recording, as after opening the file.
        double start = 0.0, span = static_cast<double>(SAMPLES) / RATE;
        ASSERT_EQ(Module().FillDisplayChannels(start, span), 0);
    }
    CDataModule& Module() { return m_doc->GetDataModule(); }

    // Pumps idle work until the condition holds (or a generous number of passes).
    template <class F>
    bool Idle(F done)
    {
        for (int i = 0; i < 2000 && !done(); ++i)
        {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
        return done();
    }

    // The window opened from the menu on the whole recording, after "Calculate".
    CECGcalculationsdialog* OpenAndCalculate()
    {
        DisplayState().SetCursors(0, static_cast<int32_t>(SAMPLES - 1));
        CECGcalculationsdialog* dialog = Open();
        if (!dialog)
            return nullptr;
        Calculate(dialog);
        return dialog;
    }
    void Calculate(CECGcalculationsdialog* dialog)
    {
        Click(dialog, CECGcalculationsdialog::ID_CALCULATE);
        Idle([&] { return !dialog->m_graph_update_requested && !dialog->m_table_update_requested; });
    }

    CECGcalculationsdialog* Open()
    {
        Command(ECG_COMMAND);
        return dynamic_cast<CECGcalculationsdialog*>(m_frame->GetAnalysisDialog(CECGcalculationsdialog::KIND));
    }

    void Click(wxWindow* window, int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }

    CDialogAnswers m_answers;
};
} // namespace

TEST_F(ECGCalculationsDialogTest, MenuOpensTheWindowAndCalculateFillsGroupsAndSheet)
{
    ASSERT_NO_FATAL_FAILURE(AddEcgBlock());
    // The whole recording between the cursors.
    ASSERT_EQ(DisplayState().m_num_data_points, SAMPLES);
    DisplayState().SetCursors(0, static_cast<int32_t>(SAMPLES - 1));

    CECGcalculationsdialog* dialog = Open();
    ASSERT_NE(dialog, nullptr) << "the ECG command opened no ECG window";
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetId(), 11030);
    ASSERT_NE(dialog->m_channel_combo, nullptr);
    EXPECT_EQ(dialog->m_channel_combo->GetSelection(), 0);
    ASSERT_NE(dialog->m_display_channel, nullptr);

    Calculate(dialog);

    // Beats at 0.4 s + k x 0.8 s: the eleven with a following beat have full windows;
    // groups of five (the default): two groups, the eleventh beat left over.
    EXPECT_EQ(dialog->m_groups.RealCycleCount(), 11);
    ASSERT_EQ(dialog->m_row_list->GetCount(), 2u);
    EXPECT_EQ(dialog->m_row_list->GetString(0), "1");
    EXPECT_TRUE(dialog->m_row_list->IsChecked(1));
    ASSERT_EQ(dialog->m_cycle_list->GetCount(), 5u);
    EXPECT_EQ(dialog->m_cycle_list->GetString(0), "B1:1");
    EXPECT_TRUE(dialog->m_cycle_list->IsChecked(4));

    // The sheet: one row per group; 75 bpm, 800 ms, the first R at 0.4 s.
    CResultsSheet& sheet = *dialog->m_results_sheet;
    ASSERT_GE(sheet.GetRowCount(), 2);
    const int hr = SheetColumn(sheet, "HR"), rr = SheetColumn(sheet, "R-RInterval");
    ASSERT_GE(hr, 0);
    ASSERT_GE(rr, 0);
    for (int row : {0, 1})
    {
        EXPECT_EQ(sheet.GetCellText(row, hr), "75") << row;
        EXPECT_EQ(sheet.GetCellText(row, rr), "800.000") << row;
    }
    const int time = SheetColumn(sheet, "Time @R");
    ASSERT_GE(time, 0);
    EXPECT_EQ(sheet.GetCellText(0, time), "0.400");
    EXPECT_EQ(sheet.GetCellText(1, time), "4.400");
}

// Dragging the wave points of the shown group measures its average again: PR, QRS
// and QT from the dragged positions by hand.
TEST_F(ECGCalculationsDialogTest, DraggedWavePointsChangeTheShownIntervals)
{
    ASSERT_NO_FATAL_FAILURE(AddEcgBlock());
    CECGcalculationsdialog* dialog = OpenAndCalculate();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->m_graph_kind, CECGcalculationsdialog::GRAPH_ECG);
    ASSERT_EQ(dialog->m_bar_values.size(), 9u) << "the group view shows no wave points";
    ASSERT_EQ(dialog->m_xy_graph->GetCursorCount(), 9);

    // The user's placing, in samples of the cycle window (1 ms each), out of order:
    // the window keeps them in time order.
    const int start = dialog->m_view_start;
    const double width = dialog->m_view_end - dialog->m_view_start;
    const double placed[9] = {20, 60, 40, 80, 120, 130, 200, 260, 330}; // Pb, P, Pe swapped, Q, R, S, Tb, T, Te
    for (int k = 0; k < 9; ++k)
        dialog->m_xy_graph->m_cursor_frac[k] = static_cast<float>((placed[k] - start) / width);
    wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, CCalculationsDialogBase::ID_XY_GRAPH);
    moved.SetEventObject(dialog->m_xy_graph);
    dialog->m_xy_graph->GetEventHandler()->ProcessEvent(moved);
    Idle([&] { return !dialog->m_table_update_requested; });

    // Sorted: Pb 20, P 40, Pe 60, Q begin 80, R 120, S end 130, Tb 200, T 260, Te 330.
    CResultsSheet& sheet = *dialog->m_results_sheet;
    const struct
    {
        const char* label;
        const char* value;
    } cells[] = {{"PR", "60.000"}, {"QRS", "50.000"}, {"QT", "250.000"}, {"P Duration", "40.000"},
                 {"T Duration", "130.000"}, {"QTc", "279.508"}}; // 250 / sqrt(0.8)
    for (const auto& c : cells)
    {
        const int column = SheetColumn(sheet, c.label);
        ASSERT_GE(column, 0) << c.label;
        EXPECT_EQ(sheet.GetCellText(0, column), c.value) << c.label;
    }
    // The markers moved with the drag and stay in time order.
    std::vector<float> fractions;
    dialog->m_xy_graph->GetCursorPositions(fractions);
    ASSERT_EQ(fractions.size(), 9u);
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
}

// Unticking every beat of a group leaves it without an included beat: after
// "Calculate" the beats are rejected by hand and the groups rebuilt; no text in the
// sheet is "nan" and the window does not fall over.
TEST_F(ECGCalculationsDialogTest, AGroupWithoutIncludedBeatsGivesBlanks)
{
    ASSERT_NO_FATAL_FAILURE(AddEcgBlock());
    CECGcalculationsdialog* dialog = OpenAndCalculate();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->m_cycle_list->GetCount(), 5u);
    for (unsigned i = 0; i < 5; ++i)
    {
        dialog->m_cycle_list->Check(i, false);
        wxCommandEvent toggled(wxEVT_CHECKLISTBOX, CECGcalculationsdialog::ID_CYCLE_LIST);
        toggled.SetInt(static_cast<int>(i));
        toggled.SetEventObject(dialog->m_cycle_list);
        dialog->m_cycle_list->GetEventHandler()->ProcessEvent(toggled);
    }
    // The group view of a group without included beats: no average, no wave points.
    Idle([&] { return !dialog->m_graph_update_requested; });
    EXPECT_TRUE(dialog->m_average_curve.empty());
    EXPECT_TRUE(dialog->m_bar_values.empty());
    // The outliers text lists the five beats excluded by hand.
    EXPECT_EQ(dialog->m_results_text->GetValue().Freq('\n') >= 5, true);
    EXPECT_NE(dialog->m_results_text->GetValue().Find("B1:5\tManual"), wxNOT_FOUND);

    // A new run, remembering the hand choices: the five beats stay out; the rest
    // (six beats) form one group of five.
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    Calculate(dialog);
    EXPECT_EQ(dialog->m_row_list->GetCount(), 1u);
    CResultsSheet& sheet = *dialog->m_results_sheet;
    for (int r = 0; r < sheet.GetRowCount(); ++r)
        for (int c = 0; c < sheet.GetColCount(); ++c)
            EXPECT_FALSE(sheet.GetCellText(r, c).Lower().Contains("nan")) << r << "," << c;
    const int time = SheetColumn(sheet, "Time @R");
    ASSERT_GE(time, 0);
    EXPECT_EQ(sheet.GetCellText(0, time), "4.400");
}

// Every beat outside the rate limits: the user is told which limit rejected how many
// beats and asked to widen the limits; Yes widens them, the limit boxes show the new
// values and the beats are grouped.
TEST_F(ECGCalculationsDialogTest, AllBeatsRejectedAsksAndYesWidensTheLimits)
{
    ASSERT_NO_FATAL_FAILURE(AddEcgBlock());
    DisplayState().SetCursors(0, static_cast<int32_t>(SAMPLES - 1));
    CECGcalculationsdialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    wxSpinCtrlDouble* rateMin = dialog->m_limit_min_spins[0];
    ASSERT_NE(rateMin, nullptr);
    rateMin->SetValue(100.0); // the beats come at 75 per minute
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    Calculate(dialog);

    ASSERT_FALSE(m_answers.messages.empty()) << "no question was asked";
    EXPECT_EQ(m_answers.titles.front(), "Artifact Rejection");
    EXPECT_TRUE(m_answers.messages.front().Contains("Rejected due to Rate Setting: 11 cycles"))
        << m_answers.messages.front();
    EXPECT_EQ(rateMin->GetValue(), 0.0);
    EXPECT_EQ(dialog->m_row_list->GetCount(), 2u);
    EXPECT_EQ(dialog->m_results.size(), 2u);
}

}  // namespace ECGCalculationsDialogTestFile
