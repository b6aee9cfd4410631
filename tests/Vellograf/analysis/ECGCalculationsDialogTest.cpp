// The ECG analysis window as the user reaches it: opened from the frame's analysis
// menu on a recording of a synthetic ECG with beats at known places, "Calculate"
// fills the groups, the cycle list and the results sheet, and dragging the wave points
// of the shown group changes the intervals the sheet shows.
#include "ECGWindowSteps.h"
#include "OneChannelRecording.h"
#include "Vellograf/frame/ScriptedFrameFixture.h"
#include "Vellograf/frame/DialogAnswers.h"
#include "kymBase/analysis/SyntheticEcg.h"
#include "support/RealEcg.h"

#include "analysis/ECGParameterTables.h"
#include "shared/ResultsSheet.h"
#include "analysis/ecg/ECGCalculationsDialog.h"
#include "charts/AxisPanel.h"

#include <wx/dcclient.h>
#include "channels/DisplayState.h"
#include "charts/ChartEvents.h"
#include "charts/XYDataChart.h"
#include "datamodule/DataModule.h"

#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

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

    // The real ECG at `rate` as one recorded block, shown from its start as far as the
    // display holds it (at 2000 samples/s, 150 of its 300 s).
    // From `invertFrom` seconds on the lead is inverted (its electrodes swapped).
    void AddRealEcgBlock(int rate, double invertFrom = real_ecg::RECORD_SECONDS)
    {
        std::string error;
        std::vector<float> ecg = real_ecg::Samples(rate, error);
        ASSERT_FALSE(ecg.empty()) << error;
        for (size_t k = static_cast<size_t>(std::max(0.0, invertFrom * rate)); k < ecg.size(); ++k)
            ecg[k] = -ecg[k];
        CAcquisitionSettings s;
        s.m_ain_settings.assign(1, CChannelUnitsSettings());
        s.m_ain_settings.front().SetTop(4.0);
        s.m_ain_settings.front().SetBottom(-4.0);
        s.m_ain_settings.front().SetUnits(wxS("mV"));
        s.m_analog_used = 1;
        s.m_displayed.set(0);
        s.m_speed = rate;
        s.SetPointCount(static_cast<int32_t>(ecg.size()));
        COnlineBlock& block = Module().GetBlockList().emplace_back();
        block.GetAcquisitionSettings() = s;
        block.SetBlockNumber(0);
        block.CreateChannels();
        ASSERT_NE(block.FindDataChannel(0), nullptr);
        block.FindDataChannel(0)->GetSamplesForWriting().assign(ecg.begin(), ecg.end());
        Module().UpdateBlockList();
        m_doc->SetAcquisitionSettings(s, false, true);
        double start = 0.0, span = real_ecg::RECORD_SECONDS;
        ASSERT_EQ(Module().FillDisplayChannels(start, span), 0);
    }

    // The window opened from the menu on the whole recording, after "Calculate".
    CECGcalculationsdialog* OpenAndCalculate()
    {
        DisplayState().SetCursors(0, static_cast<int32_t>(SAMPLES - 1));
        CECGcalculationsdialog* dialog = Open();
        if (!dialog)
            return nullptr;
        ecg_window::Calculate(dialog);
        return dialog;
    }

    // The synthetic beats' QRS is a tenth of their T wave's width, which no heart has:
    // these tests take the fixed threshold of the classic detector, whose beats they
    // were written for (the real ECG's tests open the window as it comes).
    CECGcalculationsdialog* Open(bool fixedThreshold = true)
    {
        Command(ECG_COMMAND);
        auto* dialog = dynamic_cast<CECGcalculationsdialog*>(m_frame->GetAnalysisDialog(CECGcalculationsdialog::KIND));
        if (dialog && dialog->m_threshold_kind_combo && fixedThreshold)
            dialog->m_threshold_kind_combo->SetSelection(1);
        return dialog;
    }

    // The window as it comes over the whole block of the real ECG, its beats found
    // and calculated; null when it did not open.
    CECGcalculationsdialog* CalculateRealEcgBlock()
    {
        DisplayState().SetCursors(0, DisplayState().m_num_data_points - 1);
        CECGcalculationsdialog* dialog = Open(false);
        if (!dialog)
            return nullptr;
        dialog->m_data_range_combo->SetSelection(1);
        dialog->RequestBeatDetection();
        ecg_window::Calculate(dialog);
        return dialog;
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

    ecg_window::Calculate(dialog);

    // Beats at 0.4 s + k x 0.8 s: all twelve, the last one's window cut short by the
    // end of the recording; groups of five (the default): two groups, the last two
    // beats left over.
    EXPECT_EQ(dialog->m_groups.RealCycleCount(), 12);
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
    ecg_window::Idle([&] { return !dialog->m_table_update_requested; });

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
    ecg_window::Idle([&] { return !dialog->m_graph_update_requested; });
    EXPECT_TRUE(dialog->m_average_curve.empty());
    EXPECT_TRUE(dialog->m_bar_values.empty());
    // The outliers text lists the five beats excluded by hand.
    EXPECT_EQ(dialog->m_results_text->GetValue().Freq('\n') >= 5, true);
    EXPECT_NE(dialog->m_results_text->GetValue().Find("B1:5\tManual"), wxNOT_FOUND);

    // A new run, remembering the hand choices: the five beats stay out; the rest
    // (six beats) form one group of five.
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    ecg_window::Calculate(dialog);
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
    ecg_window::Calculate(dialog);

    ASSERT_FALSE(m_answers.messages.empty()) << "no question was asked";
    EXPECT_EQ(m_answers.titles.front(), "Artifact Rejection");
    EXPECT_TRUE(m_answers.messages.front().Contains("Rejected due to Rate Setting: 12 cycles"))
        << m_answers.messages.front();
    EXPECT_EQ(rateMin->GetValue(), 0.0);
    EXPECT_EQ(dialog->m_row_list->GetCount(), 2u);
    EXPECT_EQ(dialog->m_results.size(), 2u);
}

// The real ECG at every rate, opened with the window's own settings: over the whole
// block (whatever part of it the display holds) and over the cursors, the beats found
// are those independent detectors find, the gap of the saturated stretch is named and
// left out, and the HRV page's heart rate is the record's.
TEST_F(ECGCalculationsDialogTest, FindsTheBeatsOfARealEcgAtEveryRate)
{
    for (int rate : {250, 360, 500, 1000, 2000})
    {
        SCOPED_TRACE(rate);
        Module().GetBlockList().clear();
        ASSERT_NO_FATAL_FAILURE(AddRealEcgBlock(rate));
        const int32_t shown = DisplayState().m_num_data_points;
        DisplayState().SetCursors(0, shown - 1);
        CECGcalculationsdialog* dialog = Open(false);
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->m_threshold_kind_combo->GetSelection(), 0) << "the window opens on the adaptive threshold";

        for (int range : {1, 0}) // current block, then the selection between the cursors
        {
            SCOPED_TRACE(range == 1 ? "current block" : "selection");
            dialog->m_data_range_combo->SetSelection(range);
            dialog->RequestBeatDetection();
            ecg_window::Calculate(dialog);
            const double seconds = range == 1 ? real_ecg::RECORD_SECONDS : (shown - 1) / static_cast<double>(rate);
            std::vector<double> reference, found;
            // A beat closes a cycle only when another follows it.
            for (double t : real_ecg::ReferenceBeats())
                if (t > 0.35 && t < seconds - 1.2)
                    reference.push_back(t);
            for (int i = 0; i < dialog->m_groups.RealCycleCount(); ++i)
                found.push_back(dialog->m_groups.m_cycles[static_cast<size_t>(i)].m_time);
            std::vector<double> inside;
            for (double t : found)
                if (t > 0.35 && t < seconds - 1.2)
                    inside.push_back(t);
            const real_ecg::CScore score = real_ecg::Score(reference, inside);
            EXPECT_GE(score.Sensitivity(), 0.98) << score.missed << " of " << reference.size() << " missed";
            EXPECT_GE(score.Predictivity(), 0.98) << score.extra << " extra";
            if (range == 1)
            {
                // Every stretch without beats in the reference (R-R above twice its
                // median: a saturated or lost signal) is a gap of the window's, and the
                // window's other gaps are beats it missed. The status line counts them,
                // the outliers text names each (the longest: 4.7 s from 208.9 s). The
                // reference lacks one beat marked by hand on a plot: the small first
                // complex after the saturated stretch, at 213.59 s, with its T wave at
                // 213.8 s, 0.56 s before the next.
                std::vector<std::pair<double, double>> gaps, expected;
                for (int i = 0; i < dialog->m_groups.RealCycleCount(); ++i)
                {
                    const ECGBeatRecord& c = dialog->m_groups.m_cycles[static_cast<size_t>(i)];
                    if (c.m_rr_gap)
                        gaps.emplace_back(c.m_time, 60.0 / c.m_parameters[ECGBeatRecord::HEART_RATE]);
                }
                std::vector<double> r = real_ecg::ReferenceBeats();
                r.insert(std::upper_bound(r.begin(), r.end(), 213.589), 213.589);
                std::vector<double> rr;
                for (size_t k = 1; k < r.size(); ++k)
                    rr.push_back(r[k] - r[k - 1]);
                std::vector<double> sorted = rr;
                std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
                for (size_t k = 0; k < rr.size(); ++k)
                    if (rr[k] > 2.0 * sorted[sorted.size() / 2])
                        expected.emplace_back(r[k], rr[k]);
                ASSERT_EQ(expected.size(), 3u);
                for (const auto& [at, length] : expected)
                    EXPECT_TRUE(std::any_of(gaps.begin(), gaps.end(), [&](const auto& g) {
                        return std::fabs(g.first - at) < 0.15 && std::fabs(g.second - length) < 0.15;
                    })) << "no gap at " << at << " s";
                EXPECT_LE(static_cast<int>(gaps.size()), 3 + score.missed);
                EXPECT_TRUE(dialog->m_status_text->GetLabel().Contains(
                    wxString::Format("\n%d gaps without detected beats", static_cast<int>(gaps.size()))))
                    << dialog->m_status_text->GetLabel();
                const wxString outliers = dialog->m_results_text->GetValue();
                EXPECT_TRUE(outliers.Contains("Gaps without detected beats")) << outliers;
                EXPECT_TRUE(outliers.Contains("at 208.8") && outliers.Contains("no beat for 4.7")) << outliers;

                wxString report;
                const std::optional<double> mean = ecg_window::HrvMeanRate(dialog, report);
                ASSERT_TRUE(mean) << report;
                EXPECT_NEAR(*mean, real_ecg::MeanRate(real_ecg::ReferenceBeats()), 2.0) << report;
                EXPECT_TRUE(report.Contains("left out")) << report;
            }
        }
    }
}

// The HRV page names the beats its HR Max and HR Min come from. On the real ECG
// at its own 360 samples/s SciPy's peaks take noise at 53.34 s for a beat
// (real_ecg.py's beats: 53.3417 s, then 53.5583 s; a spike in the noise on a plot):
// the window does not, so the shortest R-R of the series runs between two beats of
// the reference; the longest spans the saturated stretch that is a gap, so it is
// the longest of the rest. Each is named by the cycle it starts at and its time.
TEST_F(ECGCalculationsDialogTest, TheHrvPageNamesTheBeatsOfItsHeartRateExtremes)
{
    constexpr int rate = 360;
    ASSERT_NO_FATAL_FAILURE(AddRealEcgBlock(rate));
    CECGcalculationsdialog* dialog = CalculateRealEcgBlock();
    ASSERT_NE(dialog, nullptr);
    wxCommandEvent none;
    dialog->OnCalculateHRV(none);
    const wxString report = dialog->m_hrv_report_text->GetValue();
    const std::vector<double>& rr = dialog->m_hrv.GetRRIntervals();
    ASSERT_FALSE(rr.empty());
    const std::vector<ECGBeatRecord>& cycles = dialog->m_groups.m_cycles;
    for (int i = 0; i < dialog->m_groups.RealCycleCount(); ++i)
        EXPECT_GT(std::fabs(cycles[static_cast<size_t>(i)].m_time - 53.3417), 0.05) << "noise taken for a beat";
    const double shortest = *std::min_element(rr.begin(), rr.end());
    EXPECT_TRUE(report.Contains(wxString::Format("HR Max:\t %.2f (bpm)", 60000.0 / shortest))) << report;
    // The two beats of the shortest interval, as the cycle list has them.
    const auto nearReference = [](double t) {
        const std::vector<double>& r = real_ecg::ReferenceBeats();
        return std::any_of(r.begin(), r.end(), [t](double b) { return std::fabs(b - t) < 0.05; });
    };
    bool named = false;
    for (int i = 0; i + 1 < dialog->m_groups.RealCycleCount(); ++i)
    {
        const ECGBeatRecord& a = cycles[static_cast<size_t>(i)];
        const ECGBeatRecord& b = cycles[static_cast<size_t>(i) + 1];
        const bool interval = a.m_status >= 1 && b.m_status >= 1 && !a.m_rr_gap;
        if (!interval || std::fabs((b.m_time - a.m_time) * 1000.0 - shortest) > 1e-3)
            continue;
        EXPECT_TRUE(nearReference(a.m_time) && nearReference(b.m_time)) << a.m_time << " " << b.m_time;
        named = named || report.Contains(wxString::Format("HR Max: the R-R of %.2f ms from cycle# B1:%d at %.3f "
                                                          "(s of file) to the next",
                                                          shortest, a.m_beat_number, a.m_time));
    }
    EXPECT_TRUE(named) << report;
    // The longest interval of the series, named the same way.
    const double longest = *std::max_element(rr.begin(), rr.end());
    EXPECT_TRUE(report.Contains(wxString::Format("HR Min: the R-R of %.2f ms from cycle# B1:", longest))) << report;
}

// The real ECG at 500 samples/s upright, inverted, and inverted from the middle of
// a pause at 150.5 s on, with the window's own settings: each beat's R, as the cycle
// list and the chart's marks show it, lies on the same deflection, within 50 ms of
// the reference R peak (the upright record's largest sample near each complex), the
// record's first beats too, no beat is taken for an artifact, and the other leads'
// R-R intervals on the HRV page are the upright lead's within a sample.
TEST_F(ECGCalculationsDialogTest, PutsEachRWaveOnTheSameDeflectionWhateverTheLeadsPolarity)
{
    constexpr int rate = 500;
    struct CLead
    {
        const char* name;
        double invertFrom;
    };
    std::vector<int32_t> uprightMarks;
    std::vector<double> uprightRR;
    for (const CLead lead : {CLead{"upright", real_ecg::RECORD_SECONDS}, CLead{"inverted", 0.0},
                             CLead{"inverted from 150.5 s", 150.5}})
    {
        SCOPED_TRACE(lead.name);
        Module().GetBlockList().clear();
        ASSERT_NO_FATAL_FAILURE(AddRealEcgBlock(rate, lead.invertFrom));
        CECGcalculationsdialog* dialog = CalculateRealEcgBlock();
        ASSERT_NE(dialog, nullptr);

        std::vector<double> reference, found;
        for (double t : real_ecg::ReferenceBeats())
            if (t > 0.35 && t < real_ecg::RECORD_SECONDS - 1.2)
                reference.push_back(t);
        for (int i = 0; i < dialog->m_groups.RealCycleCount(); ++i)
            found.push_back(dialog->m_groups.m_cycles[static_cast<size_t>(i)].m_time);
        const real_ecg::CScore near = real_ecg::Score(reference, found, 0.05);
        const real_ecg::CScore beats = real_ecg::Score(reference, found, 0.15);
        EXPECT_GE(near.truePositives, 0.97 * beats.truePositives)
            << near.truePositives << " of the " << beats.truePositives << " beats found have R within 50 ms";
        EXPECT_GE(beats.Sensitivity(), 0.98);

        std::vector<double> marked;
        for (int32_t m : dialog->m_cycle_indices)
            marked.push_back(m / static_cast<double>(rate));
        EXPECT_GE(real_ecg::Score(reference, marked, 0.05).Sensitivity(), 0.98) << "the chart's marks";
        const std::vector<double> first(reference.begin(), reference.begin() + 5);
        EXPECT_EQ(real_ecg::Score(first, marked, 0.05).truePositives, 5) << "the record's first beats";

        wxCommandEvent none;
        dialog->OnCalculateHRV(none);
        const std::vector<double>& rr = dialog->m_hrv.GetRRIntervals();
        // The artifact limits as the window opens take every beat of either lead.
        EXPECT_TRUE(dialog->m_status_text->GetLabel().Contains(": 0 cycles marked as Artifacts"))
            << dialog->m_status_text->GetLabel();
        ASSERT_GT(rr.size(), 450u);
        if (lead.invertFrom >= real_ecg::RECORD_SECONDS)
        {
            uprightMarks = dialog->m_cycle_indices;
            uprightRR = rr;
        }
        else
        {
            ASSERT_EQ(dialog->m_cycle_indices.size(), uprightMarks.size());
            for (size_t k = 0; k < uprightMarks.size(); ++k)
                EXPECT_LE(std::abs(dialog->m_cycle_indices[k] - uprightMarks[k]), 1) << "mark " << k;
            ASSERT_EQ(rr.size(), uprightRR.size()) << "R-R intervals on the HRV page";
            for (size_t k = 0; k < rr.size(); ++k)
                EXPECT_NEAR(rr[k], uprightRR[k], 1000.0 / rate + 1e-6) << "R-R " << k;
        }
    }
}

// The real ECG at its own 360 samples/s upright and inverted, with the window's own
// settings: every group's wave points lie at the same samples and its PR, QRS, QT,
// QR, ST, T and P durations, QAT and Te-Tp are the same, and none of them is negative
// (a P wave that cannot be told from the line before Q still begins before it ends).
TEST_F(ECGCalculationsDialogTest, EveryGroupsWavePointsAreTheSameWhateverTheLeadsPolarity)
{
    constexpr int rate = 360;
    const size_t durations[] = {5, 6, 7, 9, 10, 11, 12, 22, 35};
    std::vector<std::vector<double>> upright;
    for (double invertFrom : {real_ecg::RECORD_SECONDS, 0.0})
    {
        SCOPED_TRACE(invertFrom == 0.0 ? "inverted" : "upright");
        Module().GetBlockList().clear();
        ASSERT_NO_FATAL_FAILURE(AddRealEcgBlock(rate, invertFrom));
        CECGcalculationsdialog* dialog = CalculateRealEcgBlock();
        ASSERT_NE(dialog, nullptr);
        const std::vector<std::vector<double>>& rows = dialog->m_results;
        ASSERT_GT(rows.size(), 90u);
        for (size_t g = 0; g < rows.size(); ++g)
            for (size_t k : durations)
                EXPECT_GE(rows[g][k], 0.0) << "group " << g << " entry " << k;
        if (invertFrom > 0.0)
        {
            upright = rows;
            continue;
        }
        ASSERT_EQ(rows.size(), upright.size());
        for (size_t g = 0; g < rows.size(); ++g)
        {
            for (size_t k = 38; k <= 48; ++k)
                EXPECT_EQ(rows[g][k], upright[g][k]) << "group " << g << " wave point " << k;
            for (size_t k : durations)
                EXPECT_NEAR(rows[g][k], upright[g][k], 1e-9) << "group " << g << " entry " << k;
        }
    }
}

}  // namespace ECGCalculationsDialogTestFile

namespace ECGCalculationsDialogTestFile
{
// The average graph's value axis, as tall as the maximised window makes it:
// its numbers stand at least three lines of text apart, each one readable, not
// one on every line; they still stand on multiples of their spacing.
TEST_F(ECGCalculationsDialogTest, TheAverageGraphsNumbersStandThreeLinesApart)
{
    ASSERT_NO_FATAL_FAILURE(AddEcgBlock());
    CECGcalculationsdialog* dialog = OpenAndCalculate();
    ASSERT_NE(dialog, nullptr);
    ASSERT_FALSE(dialog->m_average_curve.empty());
    CAxisPanel* axis = dialog->m_y_axis_panel;
    ASSERT_NE(axis, nullptr);
    ecg_window::Idle([&] { return axis->GetSize().y > 200; });
    axis->UpdateAxis();
    wxClientDC dc(axis);
    dc.SetFont(axis->GetAxisFont());
    const int line = dc.GetTextExtent(wxS("0.05")).y;
    const int height = axis->GetSize().y;
    const std::vector<double>& positions = axis->GetLabelPositions();
    ASSERT_GE(positions.size(), 3u) << "the axis keeps numbers to read";
    for (size_t i = 1; i < positions.size(); ++i)
        EXPECT_GE((positions[i] - positions[i - 1]) * height, 3.0 * line - 1.0) << i;
    const std::vector<double>& values = axis->GetLabelValues();
    const double spacing = values[1] - values[0];
    for (double v : values)
        EXPECT_NEAR(v / spacing, std::round(v / spacing), 1e-6) << v;
}

// A sheet of 1500 groups, most of them below the window: every cell the user reads
// (scrolled to, copied, exported) is the row's value with its column's decimals,
// worked out here with printf from the values given, also after the rows are put in
// another order and the sheet filled again; the sheet keeps showing what it was
// filled with when the rows change behind it.
TEST_F(ECGCalculationsDialogTest, AThousandGroupsSheetReadsAsItsRowsBeforeAndAfterASort)
{
    ASSERT_NO_FATAL_FAILURE(AddEcgBlock());
    CECGcalculationsdialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    constexpr int ROWS = 1500;
    namespace P = ECGParameters;
    std::vector<std::vector<double>> rows(ROWS, std::vector<double>(P::ROW_LENGTH, 0.0));
    std::vector<bool> ticked(ROWS);
    for (int j = 0; j < ROWS; ++j)
    {
        std::vector<double>& r = rows[static_cast<size_t>(j)];
        r[P::TIME_AT_R] = 0.4 + 0.8 * j + 0.0001234 * j;
        r[P::HEART_RATE] = 60.3 + (j * 7919 % 600) / 10.0;
        r[P::RR_INTERVAL] = 60000.0 / r[P::HEART_RATE];
        r[P::PR] = j % 10 == 0 ? -1.0 : j % 13 == 0 ? NAN : 100.0 + 0.0137 * j; // -1: no value
        r[P::P_AMPLITUDE] = j % 11 == 0 ? -1.0 : -0.5 + 0.001 * j;              // -1: a level
        ticked[static_cast<size_t>(j)] = j % 17 != 0;
    }
    dialog->m_row_list->Clear();
    for (int j = 0; j < ROWS; ++j)
    {
        dialog->m_row_list->Append(wxString::Format("%d", j + 1));
        dialog->m_row_list->Check(static_cast<unsigned>(j), ticked[static_cast<size_t>(j)]);
    }
    dialog->m_results = rows;
    dialog->m_row_count = ROWS;
    dialog->UpdateResultsTable();

    CResultsSheet& sheet = *dialog->m_results_sheet;
    const int U = sheet.GetRowLabel(0) == "units" ? 1 : 0;
    ASSERT_EQ(sheet.GetRowCount(), U + ROWS + 6);
    // printf's fixed notation, without a minus in front of nothing but zeros.
    const auto fixed = [](double v, int decimals) {
        if (!std::isfinite(v))
            return std::string();
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals, v);
        std::string s = text;
        if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
            s.erase(0, 1);
        return s;
    };
    struct SColumn
    {
        const char* label;
        size_t parameter;
        int decimals;
        bool blankIfMinusOne;
    };
    const SColumn columns[] = {{"Time @R", P::TIME_AT_R, 3, true},
                               {"HR", P::HEART_RATE, 0, true},
                               {"R-RInterval", P::RR_INTERVAL, 3, true},
                               {"PR", P::PR, 3, true},
                               {"P Amp.", P::P_AMPLITUDE, 3, false}};
    const auto check = [&](const std::vector<std::vector<double>>& shown, const char* when) {
        for (const SColumn& c : columns)
        {
            const int col = SheetColumn(sheet, c.label);
            ASSERT_GE(col, 0) << c.label;
            int wrong = 0;
            for (int j = 0; j < ROWS && wrong < 5; ++j)
            {
                const double v = shown[static_cast<size_t>(j)][c.parameter];
                const std::string expected = c.blankIfMinusOne && v == -1.0 ? std::string() : fixed(v, c.decimals);
                const wxString text = sheet.GetCellText(U + j, col);
                if (text.utf8_string() != expected)
                {
                    ++wrong;
                    ADD_FAILURE() << when << ": " << c.label << " row " << j + 1 << " reads \"" << text
                                  << "\", not \"" << expected << "\"";
                }
            }
        }
        int wrong = 0;
        for (int j = 0; j < ROWS && wrong < 5; ++j)
        {
            const bool fine = sheet.GetCellText(U + j, 0) == (ticked[static_cast<size_t>(j)] ? "Yes" : "No") &&
                              sheet.GetRowLabel(U + j) == wxString::Format("%d", j + 1);
            if (!fine)
            {
                ++wrong;
                ADD_FAILURE() << when << ": the selection or the label of row " << j + 1 << " is wrong";
            }
        }
    };
    check(rows, "filled");
    // Seen on the screen at the end of the sheet as well.
    sheet.MakeCellVisible(U + ROWS - 1, 0);
    sheet.GetGridWindow()->Update();
    check(rows, "scrolled to the end");

    // Sorted by heart rate, highest first (the selections stay with their places).
    std::vector<std::vector<double>> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a[P::HEART_RATE] > b[P::HEART_RATE]; });
    dialog->m_results = sorted;
    dialog->UpdateResultsTable();
    check(sorted, "sorted");

    // Rows changed without a fill leave the sheet as it was filled.
    const int hr = SheetColumn(sheet, "HR");
    const wxString first = sheet.GetCellText(U, hr);
    dialog->m_results[0][P::HEART_RATE] = 999.0;
    EXPECT_EQ(sheet.GetCellText(U, hr), first);
    dialog->UpdateResultsTable();
    EXPECT_EQ(sheet.GetCellText(U, hr), "999");
}
} // namespace ECGCalculationsDialogTestFile
