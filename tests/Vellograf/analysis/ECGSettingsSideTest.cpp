// The settings side of the ECG analysis window in the running main frame: the
// presets, the settings pages' transfer to the stored settings, the report before
// the results table, heart-rate variability on the "HRV" page, the R-R and
// average-cycle exports and the artifact and HRV power graphs, driven through the
// window's buttons, menus and chart as the user drives them.
#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/frame/ScriptedAnalysisUi.h"

#include "analysis/AnalysisDialogRegistry.h"
#include "analysis/ecg/ECGCalculationsDialog.h"
#include "analysis/ECGParameterTables.h"
#include "charts/AxisPanel.h"
#include "charts/ChartEvents.h"
#include "charts/XYDataChart.h"

#include <wx/checklst.h>
#include <wx/checkbox.h>
#include <wx/choicdlg.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>

namespace ECGSettingsSideTestFile
{

namespace
{
constexpr int ECG_COMMAND = 11137; // Analysis menu: ECG, kind 2
constexpr int KIND = 2;
namespace S = ECGSetting;

std::string ReadBytes(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The 20 intervals of HeartRateVariabilityOracle.py (kymBase tests).
std::vector<double> Series(int n)
{
    std::vector<double> rr;
    for (int j = 0; j < n; ++j)
        rr.push_back(800.0 + std::lround(25.0 * std::sin(2.0 * std::numbers::pi * j / 16.0)) +
                     std::lround(40.0 * std::sin(2.0 * std::numbers::pi * j / 8.0)));
    return rr;
}

constexpr auto Choose = &CDialogAnswers::Choose;

class ECGSettingsSideTest : public CAnalysisFrameFixture
{
protected:
    void SetUp() override
    {
        CAnalysisFrameFixture::SetUp();
        m_frame->SetAnalysisCommandUi(nullptr); // the program's own: the registry
        if (!CAnalysisDialogRegistry::Instance().Has(KIND))
        {
            m_registered = true;
            CAnalysisDialogRegistry::Instance().Register(
                KIND, [](wxWindow* parent, int id, const wxString& title, const wxSize& size, long style, int) {
                    return new CECGcalculationsdialog(parent, id, title, wxDefaultPosition, size, style);
                });
        }
        m_doc->SetFilePath(wxString((m_dir.Path() / "rec 1.kymdata").string()));
        AddFlatBlock(3000);
    }
    void TearDown() override
    {
        if (m_registered)
            CAnalysisDialogRegistry::Instance().Unregister(KIND);
        CCalculationsDialogBase::SetFileChooser(nullptr);
        CAnalysisFrameFixture::TearDown();
    }

    CECGcalculationsdialog* Open()
    {
        Command(ECG_COMMAND);
        auto* d = dynamic_cast<CECGcalculationsdialog*>(m_frame->GetAnalysisDialog(KIND));
        if (d)
        {
            d->m_recalc_requested = d->m_settings_changed = d->m_regroup = false;
            d->m_graph_update_requested = false;
        }
        return d;
    }
    static void Menu(wxWindow* dialog, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(dialog);
        dialog->ProcessWindowEvent(event);
    }
    static int Spin(wxWindow* dialog, int id)
    {
        auto* spin = dynamic_cast<wxSpinCtrl*>(wxWindow::FindWindowById(id, dialog));
        return spin ? spin->GetValue() : -99999;
    }
    static double DoubleSpin(wxWindow* dialog, int id)
    {
        auto* spin = dynamic_cast<wxSpinCtrlDouble*>(wxWindow::FindWindowById(id, dialog));
        return spin ? spin->GetValue() : -99999.0;
    }
    static int Selection(wxWindow* dialog, int id)
    {
        auto* choice = dynamic_cast<wxChoice*>(wxWindow::FindWindowById(id, dialog));
        return choice ? choice->GetSelection() : -99999;
    }
    // The beats of a run: R times in s, included or not, one window each, and the
    // two summary rows (smallest and largest of every measure).
    static void SetBeats(CECGcalculationsdialog& d, const std::vector<double>& times, const std::vector<bool>& included,
                         const std::vector<std::array<double, 8>>& measures = {})
    {
        CECGCycleGroups& g = d.m_groups;
        g.Clear();
        std::array<double, 8> lo, hi;
        lo.fill(1e300);
        hi.fill(-1e300);
        for (size_t i = 0; i < times.size(); ++i)
        {
            ECGBeatRecord r;
            r.m_status = included[i] ? 1 : 0;
            r.m_time = times[i];
            // Its R at the start of a block that begins at its time on the recording's axis.
            r.m_block_start = times[i];
            for (int k = 0; k < 8; ++k)
            {
                r.m_parameters[k] = measures.empty() ? 0.0 : measures[i][k];
                lo[k] = std::min(lo[k], r.m_parameters[k]);
                hi[k] = std::max(hi[k], r.m_parameters[k]);
            }
            g.m_cycles.push_back(r);
        }
        ECGBeatRecord minimum, maximum;
        minimum.m_block_number = maximum.m_block_number = -1;
        for (int k = 0; k < 8; ++k)
        {
            minimum.m_parameters[k] = lo[k];
            maximum.m_parameters[k] = hi[k];
        }
        g.m_cycles.push_back(minimum);
        g.m_cycles.push_back(maximum);
        g.m_waveforms.resize(times.size());
        g.m_group_bounds = {0, static_cast<int>(times.size())};
    }
    void AnswerFiles(const wxString& path)
    {
        CCalculationsDialogBase::SetFileChooser(
            [this, path](wxWindow*, const CCalculationsDialogBase::SFileRequest& request) {
                m_requests.push_back(request);
                return CCalculationsDialogBase::SFileChoice{true, path, 0};
            });
    }
    wxString TempPath(const char* name) const { return wxString((m_dir.Path() / name).string()); }

    bool m_registered = false;
    std::vector<CCalculationsDialogBase::SFileRequest> m_requests;
};

// The preset rows as the user reads them on the pages: rate limits (bpm), then QRS
// width, pre-P baseline, maximum P-R, maximum R-T, minimum R-T, ST point, cycle
// duration (ms), and the Q begin and S end method ("Minimum Value" unless named).
struct PresetRow
{
    int index;
    const char* name;
    double rateMin, rateMax;
    int values[7];
    int qsMethod = 2;
};
// A human QRS from where it leaves the PR segment to where the S wave is back ("dvdt
// zero +"), a T wave up to 600 ms after R.
const PresetRow HUMAN = {1, "Human", 10, 200, {80, 120, 240, 600, 40, 50, 1000}, 3};
const PresetRow MOUSE = {2, "Mouse", 100, 1000, {10, 10, 80, 40, 5, 5, 300}};
const PresetRow RAT = {3, "Rat", 100, 600, {12, 10, 70, 90, 5, 10, 600}};
const PresetRow ZEBRAFISH = {9, "Zebrafish", 10, 200, {80, 100, 100, 400, 40, 50, 1000}};
const int PRESET_SPINS[7] = {10052, 10053, 10054, 10055, 10056, 10058, -1}; // cycle duration shares 10055
} // namespace

TEST_F(ECGSettingsSideTest, APresetSetsTheControlsShownAndAsksForANewBeatSearch)
{
    for (const PresetRow& preset : {HUMAN, MOUSE, RAT, ZEBRAFISH})
    {
        SCOPED_TRACE(preset.name);
        CECGcalculationsdialog* d = Open();
        ASSERT_NE(d, nullptr);
        // What a preset must leave alone.
        d->m_percent_spins[CECGcalculationsdialog::WP_P_BEGIN]->SetValue(12.5);
        d->m_qtc_type_combo->SetSelection(2);
        d->m_limit_min_spins[1]->SetValue(1.5);
        d->m_limit_max_spins[1]->SetValue(2.5);
        d->m_isoelectric_combo->SetSelection(2);

        CDialogAnswers answers;
        answers.answers.push_back(Choose(preset.index));
        ClickButton(d, 10110);
        ASSERT_EQ(answers.titles, std::vector<wxString>{"ECG Preset Dialog"});

        EXPECT_EQ(DoubleSpin(d, 10062), preset.rateMin);
        EXPECT_EQ(DoubleSpin(d, 10063), preset.rateMax);
        for (int i = 0; i < 6; ++i)
            if (PRESET_SPINS[i] != 10055)
                EXPECT_EQ(Spin(d, PRESET_SPINS[i]), preset.values[i]) << PRESET_SPINS[i];
        EXPECT_EQ(d->m_max_rt_spin->GetValue(), preset.values[3]);
        EXPECT_EQ(d->m_cycle_duration_spin->GetValue(), preset.values[6]);
        EXPECT_EQ(Selection(d, 10097), preset.qsMethod);
        EXPECT_EQ(Selection(d, 10098), preset.qsMethod);
        EXPECT_TRUE(d->m_settings_changed);
        EXPECT_TRUE(d->m_recalc_requested);
        // And into the stored settings.
        EXPECT_EQ(d->m_calc_data.m_parameters[S::MinRT], preset.values[4]);
        EXPECT_EQ(d->m_calc_data.m_parameters[S::RateMax], preset.rateMax);

        EXPECT_EQ(DoubleSpin(d, 10099), 12.5);
        EXPECT_EQ(Selection(d, 10057), 2);
        EXPECT_EQ(DoubleSpin(d, 10064), 1.5);
        EXPECT_EQ(DoubleSpin(d, 10065), 2.5);
        EXPECT_EQ(Selection(d, 10061), 2);
    }
}

// After "Rat", "Reset Artifact Parameters" returns the rates to the preset's and
// every other limit to its fixed reset value; "Current" changes and asks nothing;
// a cancelled choice makes the rates shown the new reset values.
TEST_F(ECGSettingsSideTest, ResetValuesFollowTheLastPresetOrCancelledChoice)
{
    CECGcalculationsdialog* d = Open();
    ASSERT_NE(d, nullptr);
    {
        CDialogAnswers answers;
        answers.answers.push_back(Choose(RAT.index));
        ClickButton(d, 10110);
    }
    d->m_limit_min_spins[0]->SetValue(55);
    d->m_limit_max_spins[7]->SetValue(5);
    ClickButton(d, 10081);
    const std::pair<int, double> expected[] = {{10062, 100},    {10063, 600},     {10064, -10000},  {10065, 100000},
                                               {10070, -1e6},   {10071, 1e6},     {10066, 0},       {10067, 1e6},
                                               {10068, -1e6},   {10069, 1e6},     {10072, -1e6},    {10073, 1e6},
                                               {10074, -1e6},   {10075, 1e6},     {10076, -1000},   {10077, 1000}};
    for (const auto& [id, value] : expected)
        EXPECT_EQ(DoubleSpin(d, id), value) << id;
    EXPECT_EQ(d->m_calc_data.m_parameters[S::DeltaRRMax], 1000);

    // "Current": nothing changes, nothing is asked for.
    d->m_recalc_requested = d->m_settings_changed = false;
    d->m_qrs_width_spin->SetValue(77);
    {
        CDialogAnswers answers;
        answers.answers.push_back(Choose(0));
        ClickButton(d, 10110);
    }
    EXPECT_EQ(Spin(d, 10052), 77);
    EXPECT_FALSE(d->m_recalc_requested);
    EXPECT_FALSE(d->m_settings_changed);

    // Cancelled: the controls stay, the rates shown become the reset values.
    d->m_limit_min_spins[0]->SetValue(33);
    d->m_limit_max_spins[0]->SetValue(444);
    {
        CDialogAnswers answers; // no answer: cancelled
        ClickButton(d, 10110);
        EXPECT_EQ(answers.titles.size(), 1u);
    }
    EXPECT_EQ(Spin(d, 10052), 77);
    EXPECT_TRUE(d->m_recalc_requested);
    EXPECT_EQ(d->m_calc_data.m_parameters[S::QRSWidth], 77);
    d->m_limit_min_spins[0]->SetValue(1);
    ClickButton(d, 10081);
    EXPECT_EQ(DoubleSpin(d, 10062), 33);
    EXPECT_EQ(DoubleSpin(d, 10063), 444);
}

// Stored settings shown on the pages and saved back, also from shorter records of
// older versions.
TEST_F(ECGSettingsSideTest, StoredSettingsAreShownAndSavedBack)
{
    CECGcalculationsdialog* d = Open();
    ASSERT_NE(d, nullptr);
    // An average of 10 seconds is stored as -10.
    std::vector<double> p(49, 0.0);
    p[S::ThresholdSensitivity] = 7;
    p[S::AverageLength] = -10;
    p[S::QRSWidth] = 44;
    p[S::CycleDuration] = 700;
    p[S::MaxPR] = 100;
    p[S::PrePBaseline] = 20;
    p[S::MinRT] = 12;
    p[S::InvertedQRS] = 1;
    p[S::IsoelectricOffset] = 0.125;
    p[S::RateMin] = 900; // limits out of order are put in order
    p[S::RateMax] = 30;
    d->m_calc_data.m_parameters = p;
    d->LoadParameterData();
    EXPECT_EQ(Spin(d, 10051), 10);
    EXPECT_EQ(Selection(d, 10050), 1);
    EXPECT_EQ(Spin(d, 10059), 7);
    EXPECT_EQ(Spin(d, 10052), 44);
    EXPECT_EQ(Spin(d, 10056), 12);
    EXPECT_EQ(d->m_cycle_duration_spin->GetValue(), 700);
    EXPECT_TRUE(d->m_inverted_qrs_check->GetValue());
    EXPECT_DOUBLE_EQ(DoubleSpin(d, 10114), 0.125);
    EXPECT_EQ(DoubleSpin(d, 10062), 30);
    EXPECT_EQ(DoubleSpin(d, 10063), 900);
    d->SaveParameterData();
    EXPECT_EQ(d->m_calc_data.m_parameters[S::AverageLength], -10);
    // The 49 settings of before and the threshold's kind (adaptive for a record
    // without it).
    EXPECT_EQ(d->m_calc_data.m_parameters.size(), 50u);
    EXPECT_EQ(d->m_calc_data.m_parameters[S::FixedThreshold], 0.0);
    EXPECT_EQ(Selection(d, 10122), 0);
    EXPECT_EQ(d->m_calc_data.m_text_parameters.size(), 3u);
    // The cycle window: -(100 + 20) ms before R, 700 ms long.
    EXPECT_NEAR(d->m_window_start_time, -0.12, 1e-12);
    EXPECT_NEAR(d->m_window_end_time, -0.12 + 0.7, 1e-6);

    // A record of 38 values: what it holds is taken, the limits it lacks become
    // +-100000, the detrend factor 5 in the record; controls of settings it lacks keep
    // their values and are saved from them.
    d->m_detrend_spin->SetValue(9);
    d->m_deriv_smoothing_spin->SetValue(11);
    std::vector<double> old(38, 0.0);
    old[S::AverageLength] = 3;
    old[S::MinRT] = 8;
    old[S::PLargerThanR] = 1;
    old[S::IgnoreFirstSeconds] = 4;
    old[S::CycleDuration] = 500;
    d->m_calc_data.m_parameters = old;
    d->LoadParameterData();
    EXPECT_EQ(Spin(d, 10056), 8);
    EXPECT_TRUE(d->m_p_larger_check->GetValue());
    EXPECT_EQ(Spin(d, 10115), 4);
    EXPECT_EQ(d->m_cycle_duration_spin->GetValue(), 500);
    EXPECT_EQ(DoubleSpin(d, 10072), -100000);
    EXPECT_EQ(DoubleSpin(d, 10075), 100000);
    EXPECT_EQ(DoubleSpin(d, 10076), -100000);
    EXPECT_EQ(d->m_calc_data.m_parameters[S::DetrendRRFactor], 5);
    EXPECT_EQ(Spin(d, 10121), 9);
    d->SaveParameterData();
    EXPECT_EQ(d->m_calc_data.m_parameters[S::DetrendRRFactor], 9);
    EXPECT_EQ(d->m_calc_data.m_parameters[S::DerivativeSmoothing], 11);

    // Fewer than 33 values: no settings, only the data range goes back to its first item.
    d->m_data_range_combo->SetSelection(2);
    d->m_qrs_width_spin->SetValue(61);
    d->m_calc_data.m_parameters.assign(10, 3.0);
    d->LoadParameterData();
    EXPECT_EQ(Selection(d, 10049), 0);
    EXPECT_EQ(Spin(d, 10052), 61);
}

// The Data Range and the other settings the user chose come back when the
// window is opened again, after its close box and after OK, twice, and when its
// menu command is chosen again while the window still stands open.
TEST_F(ECGSettingsSideTest, ChosenSettingsStayWhenTheWindowIsOpenedAgain)
{
    CECGcalculationsdialog* d = Open();
    ASSERT_NE(d, nullptr);
    auto choose = [&](int id, int item) {
        auto* choice = dynamic_cast<wxChoice*>(wxWindow::FindWindowById(id, d));
        ASSERT_NE(choice, nullptr);
        choice->SetSelection(item);
        wxCommandEvent changed(wxEVT_CHOICE, id);
        changed.SetEventObject(choice);
        changed.SetInt(item);
        choice->GetEventHandler()->ProcessEvent(changed);
    };
    const struct
    {
        int range;
        bool ok;
        bool stillOpen;
    } visits[] = {{1, false, false}, {2, true, false}, {1, false, true}, {0, true, false},
                  {2, false, true},  {1, false, false}};
    for (const auto& v : visits)
    {
        SCOPED_TRACE(testing::Message() << v.range << (v.stillOpen ? " open" : v.ok ? " OK" : " closed"));
        choose(CECGcalculationsdialog::ID_DATA_RANGE_COMBO, v.range);
        d->m_qrs_width_spin->SetValue(40 + v.range);
        if (v.stillOpen)
            ASSERT_TRUE(d->IsShown());
        else if (v.ok)
            ClickButton(d, wxID_OK);
        else
            d->Close();
        ASSERT_EQ(d->IsShown(), v.stillOpen);
        ASSERT_EQ(Open(), d);
        EXPECT_EQ(Selection(d, CECGcalculationsdialog::ID_DATA_RANGE_COMBO), v.range);
        EXPECT_EQ(d->m_qrs_width_spin->GetValue(), 40 + v.range);
    }
}

// The settings report goes before the results table in what "Copy" and "Export" give.
TEST_F(ECGSettingsSideTest, TheReportAfterAPresetPrecedesTheTable)
{
    CECGcalculationsdialog* d = Open();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->m_display_channel, nullptr);
    CDialogAnswers answers;
    answers.answers.push_back(Choose(MOUSE.index));
    ClickButton(d, 10110);
    const wxString text = d->GetFullTableText();
    for (const char* line : {" ECG Analysis\n\nChannel: \t ", "\tSelection Type: Selection between cursors\n",
                             "\tAverage: \t5\t cycles\n", "\tTypical QRS width: \t10\n", "\tPre-P Baseline: \t10\n",
                             "\tMaximum PR Interval: \t80\n", "\tMinimum RT Interval: \t5\n",
                             "\tMaximum RT Interval: \t40\n", "\tMeasure ST Elevation at:\t5\tms\n",
                             "\tMinimum Rate: \t100\tbpm\n", "\tMaximum Rate: \t1000\tbpm\n",
                             "\tQ Begin: IsoElectric Crossing +\t0\t% of R Amplitude\n"})
        EXPECT_TRUE(text.Contains(line)) << line << "\n---\n" << text;
}

// "Calculate HRV Parameters" shows the report of the numpy reference (20 intervals,
// 16.1 s: too short for the band powers, which the report says instead of a
// figure); the export writes the intervals and says so; with nothing calculated or a
// file that cannot be made it says that instead.
TEST_F(ECGSettingsSideTest, HeartRateVariabilityReportAndRRExport)
{
    CECGcalculationsdialog* d = Open();
    ASSERT_NE(d, nullptr);
    {
        CDialogAnswers answers;
        AnswerFiles(TempPath("never.csv"));
        ClickButton(d, 10120);
        EXPECT_TRUE(m_requests.empty());
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_TRUE(answers.messages[0].Contains("Calculate HRV Parameters")) << answers.messages[0];
        EXPECT_FALSE(wxFileExists(TempPath("never.csv")));
    }

    const std::vector<double> rr = Series(20);
    std::vector<double> times{1.0};
    for (double interval : rr)
        times.push_back(times.back() + interval / 1000.0);
    SetBeats(*d, times, std::vector<bool>(times.size(), true));
    ClickButton(d, 10118);
    const wxString report = d->m_hrv_report_text->GetValue();
    EXPECT_TRUE(report.StartsWith("HRV Parameters:\n Time domain: \nSamples to average for Detrending RR:\t  11\n"
                                  "MeanRR:\t 807.35 (ms) \nSDNN:\t 33.03 (ms)\nHR Mean:\t 74.32 (bpm)\n"))
        << report;
    // Then where HR Max and HR Min come from: the shortest interval (742 ms)
    // follows the beat at 12.296 s, the longest (858 ms) the one at 2.638 s.
    EXPECT_TRUE(report.EndsWith("LF, HF and LF/HF need 2 minutes of R-R intervals without a break; the longest "
                                "here lasts 16.1 s.\n"
                                "LF (0.04 - 0.15 Hz):\t  \nHF (0.15 - 0.40 Hz):\t  \nLF/HF :\t  \n"
                                "\nHR Max: the R-R of 742.00 ms from cycle# B1:0 at 12.296 (s of file) to the next\n"
                                "HR Min: the R-R of 858.00 ms from cycle# B1:0 at 2.638 (s of file) to the next\n"))
        << report;
    EXPECT_EQ(d->m_calc_data.m_parameters[S::DetrendRRFactor], 5);
    // Pressed again: the same report.
    ClickButton(d, 10118);
    EXPECT_EQ(d->m_hrv_report_text->GetValue(), report);

    {
        CDialogAnswers answers;
        AnswerFiles(TempPath("rr.csv"));
        ClickButton(d, 10120);
        ASSERT_EQ(m_requests.size(), 1u);
        EXPECT_TRUE(m_requests[0].default_name.StartsWith("rec 1_")) << m_requests[0].default_name;
        EXPECT_TRUE(m_requests[0].default_name.EndsWith("_RR.csv")) << m_requests[0].default_name;
        EXPECT_EQ(answers.messages, std::vector<wxString>{"File Exported"});
        // The file names its unit: the intervals in milliseconds.
        std::string expected = "RR (ms)\r\n";
        for (double interval : rr)
            expected += std::to_string(static_cast<int>(interval)) + "\r\n";
        EXPECT_EQ(ReadBytes(TempPath("rr.csv")), expected);
    }
    {
        // A name typed without an extension is saved with the type's, ".csv".
        CDialogAnswers answers;
        AnswerFiles(TempPath("typed"));
        ClickButton(d, 10120);
        EXPECT_EQ(answers.messages, std::vector<wxString>{"File Exported"});
        EXPECT_FALSE(wxFileExists(TempPath("typed")));
        EXPECT_EQ(ReadBytes(TempPath("typed.csv")).substr(0, 14),
                  "RR (ms)\r\n" + std::to_string(static_cast<int>(rr[0])) + "\r\n");
    }
    {
        CDialogAnswers answers;
        AnswerFiles(TempPath("missing/rr.csv"));
        ClickButton(d, 10120);
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_TRUE(answers.messages[0].Contains("could not be written")) << answers.messages[0];
    }

    // An excluded beat splits the series; one interval alone leaves the report as it was.
    SetBeats(*d, {1.0, 1.8, 2.7, 3.5}, {true, true, false, true});
    ClickButton(d, 10118);
    EXPECT_EQ(d->m_hrv_report_text->GetValue(), report);
}

// The HRV power graph from the graph menu over 160 intervals (128 s, long enough for
// the band powers, whose figures are the numpy reference's): its points span 0 to 2
// Hz, the largest bin at 1 / 1.1 of the height, "PSD" up the side; an all-zero
// spectrum draws flat.
TEST_F(ECGSettingsSideTest, HRVPowerGraphFromTheGraphMenu)
{
    CECGcalculationsdialog* d = Open();
    ASSERT_NE(d, nullptr);
    const std::vector<double> rr = Series(160);
    std::vector<double> times{0.5};
    for (double interval : rr)
        times.push_back(times.back() + interval / 1000.0);
    SetBeats(*d, times, std::vector<bool>(times.size(), true));
    ClickButton(d, 10118);
    // (The reference takes the intervals back from the beat times as the window does:
    // a hair off whole milliseconds, which moves some 4 Hz holds by 1 ms.)
    const wxString report = d->m_hrv_report_text->GetValue();
    const std::pair<const char*, double> bands[] = {
        {"LF (0.04 - 0.15 Hz):\t ", 111.326442}, {"HF (0.15 - 0.40 Hz):\t ", 627.025552}, {"LF/HF :\t ", 0.177546898}};
    for (const auto& [line, expected] : bands)
    {
        const int at = report.Find(line);
        double value = 0.0;
        ASSERT_NE(at, wxNOT_FOUND) << line << report;
        ASSERT_TRUE(report.Mid(static_cast<size_t>(at) + strlen(line)).BeforeFirst(' ').ToCDouble(&value)) << report;
        EXPECT_NEAR(value, expected, expected * 1e-5) << line;
    }
    Menu(d, CECGcalculationsdialog::ID_VIEW_HRV_POWER_GRAPH);
    EXPECT_EQ(d->m_graph_kind, CECGcalculationsdialog::GRAPH_HRV_POWER);
    ASSERT_EQ(d->m_hrv_power_points.size(), 800u);
    double top = 0.0;
    for (const ChartPoint& p : d->m_hrv_power_points)
        top = std::max(top, p.y);
    EXPECT_NEAR(top, 1.0 / 1.1, 1e-12);
    EXPECT_DOUBLE_EQ(d->m_hrv_power_points[63].x, 63.0 / 800.0); // the reference's peak bin
    EXPECT_NEAR(d->m_hrv_power_points[63].y, 1.0 / 1.1, 1e-12);
    EXPECT_EQ(d->m_y_axis_panel->GetTitle(), "PSD");
    EXPECT_NEAR(d->m_x_axis_panel->GetMaximum(), 2.0, 1e-12);
    // "Set X axis Scale" in this graph opens nothing.
    {
        CDialogAnswers answers;
        Menu(d, CCalculationsDialogBase::ID_SET_X_SCALE);
        EXPECT_TRUE(answers.titles.empty());
    }

    d->m_detrend_spin->SetValue(0);
    ClickButton(d, 10118);
    EXPECT_TRUE(d->m_hrv_report_text->GetValue().Contains("LF/HF :\t  \n\nHR Max: the R-R of 742.00 ms"))
        << d->m_hrv_report_text->GetValue();
    Menu(d, CECGcalculationsdialog::ID_VIEW_HRV_POWER_GRAPH);
    for (const ChartPoint& p : d->m_hrv_power_points)
        EXPECT_EQ(p.y, 0.0);
    EXPECT_GT(d->m_y_axis_panel->GetMaximum(), d->m_y_axis_panel->GetMinimum());
}

// The artifact graph: auto-scaled to the data plus a tenth; dragging the top edge of
// the limit box stores the new upper limit of the Y measure.
TEST_F(ECGSettingsSideTest, ArtifactGraphScalesToTheDataAndItsBoxSetsLimits)
{
    CECGcalculationsdialog* d = Open();
    ASSERT_NE(d, nullptr);
    std::vector<double> times;
    std::vector<std::array<double, 8>> measures;
    for (int i = 0; i <= 10; ++i)
    {
        times.push_back(1.0 + i);
        measures.push_back({10.0 + i, -100.0 + 40.0 * i, 0, 0, 0, 0, 0, 0}); // rate 10..20, R amp -100..300
    }
    SetBeats(*d, times, std::vector<bool>(times.size(), true), measures);
    ClickButton(d, 10078); // "Plot": R Amplitude vs. Rate
    EXPECT_EQ(d->m_graph_kind, CECGcalculationsdialog::GRAPH_ARTIFACT);
    EXPECT_NEAR(d->m_x_axis_panel->GetMinimum(), 9.0, 1e-6);
    EXPECT_NEAR(d->m_x_axis_panel->GetMaximum(), 21.0, 1e-6);
    EXPECT_EQ(d->m_x_axis_panel->GetTitle(), "Rate");
    EXPECT_EQ(d->m_y_axis_panel->GetTitle(), "R Amplitude");
    EXPECT_EQ(d->m_accepted_points.size() + d->m_selected_point.size(), 11u);

    // Y axis 0 to 200 by hand, R amplitude limits 0 to 180: the box's top at 0.9.
    d->m_limit_min_spins[1]->SetValue(0);
    d->m_limit_max_spins[1]->SetValue(180);
    d->m_artifact_auto_y = false;
    d->m_artifact_y_min = 0;
    d->m_artifact_y_max = 200;
    d->ShowArtifactGraph();
    ASSERT_EQ(d->m_limit_box.size(), 4u);
    EXPECT_NEAR(d->m_limit_box[2].y, 0.9, 1e-12);

    CXYDataChart* chart = d->m_xy_graph;
    const double w = chart->GetChartWidth(), h = chart->GetChartHeight();
    ASSERT_GT(w, 10);
    ASSERT_GT(h, 10);
    auto mouse = [&](wxEventType type, double fy) {
        wxMouseEvent event(type);
        event.m_x = static_cast<int>(0.5 * w);
        event.m_y = static_cast<int>(std::lround((1.0 - fy) * h));
        event.m_leftDown = type != wxEVT_LEFT_UP;
        event.SetEventObject(chart);
        chart->HandleMouse(event);
        wxTheApp->ProcessPendingEvents();
    };
    d->m_regroup = false;
    mouse(wxEVT_LEFT_DOWN, 0.9);
    mouse(wxEVT_MOTION, 0.75);
    mouse(wxEVT_LEFT_UP, 0.75);
    EXPECT_NEAR(d->m_calc_data.m_parameters[S::RAmpMax], 150.0, 200.0 / h + 1e-9);
    EXPECT_NEAR(DoubleSpin(d, 10065), d->m_calc_data.m_parameters[S::RAmpMax], 1e-3);
    EXPECT_TRUE(d->m_regroup);
}

// "Export Avg. Data" from the graph menu: three groups of 250 samples at 500 samples/s
// give 252 lines; with no average the failure is said.
TEST_F(ECGSettingsSideTest, AverageCycleExportFromTheGraphMenu)
{
    CECGcalculationsdialog* d = Open();
    ASSERT_NE(d, nullptr);
    {
        CDialogAnswers answers;
        d->m_group_averages.clear();
        AnswerFiles(TempPath("none.csv"));
        Menu(d, CCalculationsDialogBase::ID_EXPORT_AVERAGE_DATA);
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_TRUE(answers.messages[0].Contains("no average")) << answers.messages[0];
        EXPECT_FALSE(wxFileExists(TempPath("none.csv")));
    }
    d->m_group_averages.assign(3, CAutoMarkQueue());
    for (size_t g = 0; g < 3; ++g)
        for (int h = 0; h < 250; ++h)
            d->m_group_averages[g].push_back(static_cast<float>(0.25 * (g + 1)));
    d->m_sample_rate = 500.0f;
    CDialogAnswers answers;
    AnswerFiles(TempPath("avg.csv"));
    Menu(d, CCalculationsDialogBase::ID_EXPORT_AVERAGE_DATA);
    EXPECT_TRUE(answers.messages.empty());
    const std::string text = ReadBytes(TempPath("avg.csv"));
    size_t lines = 0;
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2)
        ++lines;
    EXPECT_EQ(lines, 252u);
    EXPECT_EQ(text.substr(0, 95), "Average ECG Cycle Data\r\nTime (ms),Group1,Group2,Group3,\r\n"
                                  "0.000000,0.250000,0.500000,0.750000,\r\n");
}

// "Get" reads the threshold off the shown group's average beat: (level - isoelectric)
// x 100 / amplitude, truncated; only in the ECG graph, and not without an amplitude.
// "Reset Parameters" puts all six thresholds back to 0.
TEST_F(ECGSettingsSideTest, GetReadsThresholdsOffTheAverageBeat)
{
    CECGcalculationsdialog* d = Open();
    ASSERT_NE(d, nullptr);
    std::vector<double> row(ECGParameters::ROW_LENGTH, 0.0);
    row[ECGParameters::P_AMPLITUDE] = 0.2;
    row[ECGParameters::R_AMPLITUDE] = 2.0;
    row[ECGParameters::T_AMPLITUDE] = 0.5;
    row[ECGParameters::ISOELECTRIC] = 0.1;
    row[ECGParameters::P_BEGIN] = 3;
    row[ECGParameters::S_END] = 7;
    row[ECGParameters::T_END] = 9;
    d->m_results = {row};
    d->m_average_cycle.clear();
    for (float v : {0.f, 0.f, 0.f, 0.14f, 0.f, 0.f, 0.f, -0.377f, 0.f, 0.1f})
        d->m_average_cycle.push_back(v);

    d->m_graph_kind = CECGcalculationsdialog::GRAPH_ARTIFACT;
    ClickButton(d, 10089);
    EXPECT_EQ(DoubleSpin(d, 10104), 0.0) << "nothing while the artifact graph is shown";

    d->m_graph_kind = CECGcalculationsdialog::GRAPH_ECG;
    ClickButton(d, 10089); // S end: (-0.377 - 0.1) x 100 / 2.0 = -23.85 -> -23
    EXPECT_EQ(DoubleSpin(d, 10104), -23.0);
    EXPECT_EQ(d->m_calc_data.m_parameters[S::SEndPercent], -23.0);
    ClickButton(d, 10084); // P begin: (0.14 - 0.1) x 100 / 0.2 = 20
    EXPECT_EQ(DoubleSpin(d, 10099), 20.0);
    ClickButton(d, 10087); // T end: (0.1 - 0.1) x 100 / 0.5 = 0
    EXPECT_EQ(DoubleSpin(d, 10102), 0.0);
    EXPECT_FALSE(d->m_recalc_requested);

    // No amplitude: the threshold stays.
    d->m_results[0][ECGParameters::R_AMPLITUDE] = 0.0;
    d->m_percent_spins[CECGcalculationsdialog::WP_S_END]->SetValue(4.0);
    ClickButton(d, 10089);
    EXPECT_EQ(DoubleSpin(d, 10104), 4.0);

    ClickButton(d, 10083);
    for (int id = 10099; id <= 10104; ++id)
        EXPECT_EQ(DoubleSpin(d, id), 0.0) << id;
    EXPECT_EQ(d->m_calc_data.m_parameters[S::PBeginPercent], 0.0);
}

// Which change asks for what: a new beat search (the cycle duration shares the id of
// "Maximum R-T"), a new grouping (the average count, the rate limit), nothing (the
// detrend factor).
TEST_F(ECGSettingsSideTest, ChangedSettingsRaiseTheirRequests)
{
    CECGcalculationsdialog* d = Open();
    ASSERT_NE(d, nullptr);
    struct Case
    {
        const char* what;
        wxWindow* control;
        wxEventType type;
        bool beats, regroup, recalc;
    };
    const Case cases[] = {
        {"cycle duration", d->m_cycle_duration_spin, wxEVT_SPINCTRL, true, false, true},
        {"QRS width", d->m_qrs_width_spin, wxEVT_SPINCTRL, true, false, true},
        {"average count", d->m_average_spin, wxEVT_SPINCTRL, false, true, true},
        {"rate limit", d->m_limit_max_spins[0], wxEVT_SPINCTRLDOUBLE, false, true, false},
        {"P begin threshold", d->m_percent_spins[0], wxEVT_SPINCTRLDOUBLE, true, false, true},
        {"data range", d->m_data_range_combo, wxEVT_CHOICE, true, false, true},
        {"detrend factor", d->m_detrend_spin, wxEVT_SPINCTRL, false, false, false},
        {"minimum limit", d->m_limit_min_spins[4], wxEVT_SPINCTRLDOUBLE, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        d->m_recalc_requested = d->m_settings_changed = d->m_regroup = false;
        if (c.type == wxEVT_SPINCTRL)
        {
            wxSpinEvent event(c.type, c.control->GetId());
            event.SetEventObject(c.control);
            c.control->ProcessWindowEvent(event);
        }
        else if (c.type == wxEVT_SPINCTRLDOUBLE)
        {
            wxSpinDoubleEvent event(c.type, c.control->GetId());
            event.SetEventObject(c.control);
            c.control->ProcessWindowEvent(event);
        }
        else
        {
            wxCommandEvent event(c.type, c.control->GetId());
            event.SetEventObject(c.control);
            c.control->ProcessWindowEvent(event);
        }
        EXPECT_EQ(d->m_settings_changed, c.beats);
        EXPECT_EQ(d->m_regroup, c.regroup);
        EXPECT_EQ(d->m_recalc_requested, c.recalc);
    }
}

// A double click on the artifact graph selects the first beat within a hundredth of
// each axis of the click: its group in the group list and the beat in the cycle list.
TEST_F(ECGSettingsSideTest, DoubleClickOnTheArtifactGraphSelectsTheBeat)
{
    CECGcalculationsdialog* d = Open();
    ASSERT_NE(d, nullptr);
    std::vector<double> times;
    std::vector<std::array<double, 8>> measures;
    for (int i = 0; i < 6; ++i)
    {
        times.push_back(1.0 + i);
        measures.push_back({10.0 + 2 * i, 1.0 + 0.1 * i, 0, 0, 0, 0, 0, 0});
    }
    SetBeats(*d, times, std::vector<bool>(6, true), measures);
    d->m_groups.m_group_bounds = {0, 3, 6};
    d->m_row_list->Clear();
    d->m_row_list->Append(std::vector<wxString>{"1", "2"});
    d->m_row_count = 2;
    ClickButton(d, 10078);
    // Beat 4 (rate 18, R amplitude 1.4) lies in group 2 at position 1.
    d->m_xy_graph->m_dclick_x = static_cast<float>((18.0 - d->m_artifact_x_min) /
                                                   (d->m_artifact_x_max - d->m_artifact_x_min));
    d->m_xy_graph->m_dclick_y = static_cast<float>((1.4 - d->m_artifact_y_min) /
                                                   (d->m_artifact_y_max - d->m_artifact_y_min));
    wxCommandEvent click(wxEVT_CHART_DOUBLE_CLICK, CCalculationsDialogBase::ID_XY_GRAPH);
    click.SetEventObject(d->m_xy_graph);
    d->m_xy_graph->ProcessWindowEvent(click);
    EXPECT_EQ(d->m_row_list->GetSelection(), 1);
    EXPECT_EQ(d->m_cycle_list->GetSelection(), 1);
}

}  // namespace ECGSettingsSideTestFile
