// "Use ECG for Detecting ED" in the blood-pressure window on an EDF record as an ICU
// monitor writes it: an ECG lead at 500/s and an arterial pressure at 125/s (which the
// import converts to 500/s), imported through File > Import as a user does. The ECG's
// complexes are RS complexes (a small R wave of 0.3 mV, then an S wave of -1 mV 25 ms
// later) with a T wave of 0.35 mV, taller than the R, 300 ms after it. Each pulse's
// foot follows its R wave by 150 ms (the transit time); R-R intervals of 0.65, 0.75 and
// 0.85 s in turn. The pressure is worked out here beat by beat from its formula: from
// each foot a half-cosine upstroke of 90 ms from 80 to 120 mmHg, a fall to 95 mmHg at
// 300 ms, and an exponential fall that meets 80 mmHg at the next foot.
//
// End diastole is the R wave of the beat whose pulse the cycle holds, its largest sample
// (not the next beat's R, after the systolic peak, nor the taller T wave); EDP is
// the pressure there, a few mmHg above Pmin; no duration is negative; time to peak is
// the transit time and the upstroke, 240 ms; and the graph marks the ED point.
#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/frame/ScriptedFrameFixture.h"
#include "BPWindowSteps.h"
#include "OneChannelRecording.h"
#include "support/EdfPlusByHand.h"

#include "analysis/bloodpressure/BPcalculationsdialog.h"
#include "charts/ChartEvents.h"
#include "charts/XYDataChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"

#include <wx/combobox.h>

#include <cmath>
#include <string>
#include <vector>

namespace BPcalculationsdialogEcgTestFile
{

namespace
{
constexpr int IMPORT_COMMAND = 11068;
constexpr int OFFLINE_BP_COMMAND = 11136;
constexpr int SECONDS = 30;
constexpr double TRANSIT = 0.15;

std::vector<double> RWaves()
{
    std::vector<double> r;
    const double intervals[] = {0.65, 0.75, 0.85};
    for (double t = 0.5; t < SECONDS - 0.5; t += intervals[r.size() % 3])
        r.push_back(t);
    return r;
}

double Gauss(double t, double at, double width)
{
    return std::exp(-0.5 * std::pow((t - at) / width, 2.0));
}

double Ecg(double t, const std::vector<double>& r)
{
    double v = 0.0;
    for (double at : r)
        v += 0.3 * Gauss(t, at, 0.008) - 1.0 * Gauss(t, at + 0.025, 0.010) + 0.35 * Gauss(t, at + 0.3, 0.04);
    return v;
}

double Pressure(double t, const std::vector<double>& r)
{
    // The beat whose foot came last.
    size_t k = 0;
    while (k + 1 < r.size() && r[k + 1] + TRANSIT <= t)
        ++k;
    const double foot = r[k] + TRANSIT, q = t - foot;
    if (q < 0.0)
        return 80.0;
    const double cycle = k + 1 < r.size() ? r[k + 1] - r[k] : 0.75;
    if (q < 0.09)
        return 80.0 + 40.0 * (1.0 - std::cos(M_PI * q / 0.09)) / 2.0;
    if (q < 0.3)
        return 95.0 + 25.0 * (1.0 + std::cos(M_PI * (q - 0.09) / 0.21)) / 2.0;
    const double u = (q - 0.3) / (cycle - 0.3);
    return 80.0 + 15.0 * (std::exp(-3.0 * u) - std::exp(-3.0)) / (1.0 - std::exp(-3.0));
}

class BPcalculationsdialogEcgTest : public CScriptedFrameFixture
{
protected:
    CDataModule& Module() { return m_doc->GetDataModule(); }
    // The record written and imported through File > Import, shown whole.
    void Import(const std::vector<double>& r)
    {
        edf_by_hand::SFile file;
        edf_by_hand::SSignal ecg{"ECG", "mV", "", 500, "-2", "2", {}};
        edf_by_hand::SSignal abp{"ABP", "mmHg", "", 125, "-50", "300", {}};
        for (int i = 0; i < SECONDS * 500; ++i)
            ecg.values.push_back(Ecg(i / 500.0, r));
        for (int i = 0; i < SECONDS * 125; ++i)
            abp.values.push_back(Pressure(i / 125.0, r));
        file.signals = {ecg, abp};
        const std::filesystem::path path = m_dir.Path() / "monitor.edf";
        std::string error;
        ASSERT_TRUE(edf_by_hand::Write(path, file, m_dir.Path() / "py", error)) << error;
        m_answers.answers.push_back(CDialogAnswers::Reply(wxID_NO));
        m_ui_script.open_path = wxString::FromUTF8(path.string());
        Command(IMPORT_COMMAND);
        ASSERT_EQ(Module().GetBlockList().size(), 1u) << (m_log.messages.empty() ? "" : m_log.messages.back());
        m_doc->SetDisplayStartTime(0.0);
        m_doc->SetDisplayTime(SECONDS);
        m_frame->OnFileChanged();
    }
    // The window opened from its menu, pressure 1 the ABP.
    void OpenOnTheArterialPressure(CBPcalculationsdialog*& dialog)
    {
        Command(OFFLINE_BP_COMMAND);
        dialog = dynamic_cast<CBPcalculationsdialog*>(m_frame->GetAnalysisDialog(1));
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(bp_window::Settle(dialog));
        ASSERT_NO_FATAL_FAILURE(bp_window::Choose(dialog, dialog->m_pressure_channel_combos[0],
                                                  CBPcalculationsdialog::ID_PRESSURE_CHANNEL_1, "ABP"));
    }
    CDialogAnswers m_answers;
};
} // namespace

TEST_F(BPcalculationsdialogEcgTest, EndDiastoleIsTheRWaveBeforeTheUpstroke)
{
    const std::vector<double> r = RWaves();
    ASSERT_NO_FATAL_FAILURE(Import(r));
    const double rate = Module().GetBlockList().front().GetRate();
    ASSERT_EQ(rate, 500.0);
    CBPcalculationsdialog* dialog = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenOnTheArterialPressure(dialog));
    ASSERT_NO_FATAL_FAILURE(
        bp_window::Choose(dialog, dialog->m_ecg_channel_combo, CBPcalculationsdialog::ID_ECG_CHANNEL, "ECG"));
    dialog->m_edp_detection_combo->SetSelection(1); // "Use ECG for Detecting ED"
    ASSERT_NO_FATAL_FAILURE(bp_window::CalculateBetweenEnds(dialog));

    CResultsSheet& sheet = *dialog->m_results_sheet;
    ASSERT_GE(dialog->m_row_count, static_cast<int>(r.size()) - 3);
    const char* durations[] = {"DURs", "DURd", "DURc", "FillT", "T:ES-ED", "P1:TT Peak", "P1:ET", "P1:IVT"};
    for (int row = 0; row < dialog->m_row_count; ++row)
    {
        SCOPED_TRACE(row);
        const std::vector<double>& result = dialog->m_results[static_cast<size_t>(row)];
        double time = 0.0;
        ASSERT_TRUE(sheet.GetCellText(row + 1, SheetColumn(sheet, "Time")).ToCDouble(&time));
        // The beat whose pulse starts at this row's time.
        size_t k = 0;
        for (size_t j = 0; j < r.size(); ++j)
            if (std::fabs(r[j] + TRANSIT - time) < std::fabs(r[k] + TRANSIT - time))
                k = j;
        ASSERT_LT(std::fabs(r[k] + TRANSIT - time), 0.03);
        // The R wave's largest sample (the S wave's edge moves it from the R's centre).
        int top = static_cast<int>(std::lround(r[k] * rate)) - 15;
        for (int i = top; i <= static_cast<int>(std::lround(r[k] * rate)) + 5; ++i)
            if (Ecg(i / rate, r) > Ecg(top / rate, r))
                top = i;
        EXPECT_EQ(result[140], top) << "ED at " << result[140] / rate << " s";
        for (const char* name : durations)
        {
            double v = -1.0;
            ASSERT_TRUE(sheet.GetCellText(row + 1, SheetColumn(sheet, name)).ToCDouble(&v)) << name;
            EXPECT_GE(v, 0.0) << name;
        }
        double edp = 0.0, pmin = 0.0, peak = 0.0;
        ASSERT_TRUE(sheet.GetCellText(row + 1, SheetColumn(sheet, "P1:EDP")).ToCDouble(&edp));
        ASSERT_TRUE(sheet.GetCellText(row + 1, SheetColumn(sheet, "P1:Pmin")).ToCDouble(&pmin));
        ASSERT_TRUE(sheet.GetCellText(row + 1, SheetColumn(sheet, "P1:TT Peak")).ToCDouble(&peak));
        EXPECT_NEAR(edp, Pressure(r[k], r), 0.5);
        EXPECT_LT(edp - pmin, 5.0);
        EXPECT_NEAR(peak, 1000.0 * (TRANSIT + 0.09), 8.0);
    }
    // The graph's ED marker stands on the selected cycle.
    const auto& markers = dialog->m_xy_graph->GetCursorEntries();
    EXPECT_TRUE(std::any_of(markers.begin(), markers.end(), [](const GraphMarker& m) { return m.m_label == "ED"; }));
}

// The cursors put on a stretch away from the display's edges (from 5 s to 20 s), then the
// ECG chosen in its list, as a user does after selecting: the cursors stay where they
// were, and the rows are the cycles whose feet (the R waves one transit time on) both
// lie between them, at first and again after "Calculate".
TEST_F(BPcalculationsdialogEcgTest, ChoosingAChannelKeepsTheCursors)
{
    const std::vector<double> r = RWaves();
    ASSERT_NO_FATAL_FAILURE(Import(r));
    CBPcalculationsdialog* dialog = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenOnTheArterialPressure(dialog));
    const double rate = Module().GetBlockList().front().GetRate();
    const auto first = static_cast<float>(5.0 * rate), second = static_cast<float>(20.0 * rate);
    dialog->m_data_chart->SetCursorPositions(first, second);
    wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, CCalculationsDialogBase::ID_DATA_CHART);
    dialog->m_data_chart->GetEventHandler()->ProcessEvent(moved);
    ASSERT_TRUE(bp_window::Settle(dialog));
    int feet = 0;
    for (double t : r)
        feet += t + TRANSIT > 5.0 && t + TRANSIT < 20.0 ? 1 : 0;
    EXPECT_EQ(dialog->m_row_count, feet - 1);

    ASSERT_NO_FATAL_FAILURE(
        bp_window::Choose(dialog, dialog->m_ecg_channel_combo, CBPcalculationsdialog::ID_ECG_CHANNEL, "ECG"));
    EXPECT_EQ(dialog->m_data_chart->m_cursor_pos[0], first);
    EXPECT_EQ(dialog->m_data_chart->m_cursor_pos[1], second);
    EXPECT_EQ(dialog->m_row_count, feet - 1);
    dialog->m_edp_detection_combo->SetSelection(1); // "Use ECG for Detecting ED"
    wxCommandEvent calculate(wxEVT_BUTTON, CBPcalculationsdialog::ID_CALCULATE);
    dialog->GetEventHandler()->ProcessEvent(calculate);
    ASSERT_TRUE(bp_window::Settle(dialog));
    EXPECT_EQ(dialog->m_row_count, feet - 1);
}

} // namespace BPcalculationsdialogEcgTestFile
