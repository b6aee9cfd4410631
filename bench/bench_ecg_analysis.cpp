// The ECG analysis over one hour of a 1 kHz synthetic ECG (3.6 million samples,
// about 4500 beats 700 to 900 samples apart), and the ECG window's results sheet
// with 4000 group rows.
//
// BM_EcgAnalysisOneHour/<beats per group>: what "Calculate" does after the channel is
// loaded: the detector's peak over the data (the threshold), the beat pass with the
// screening measures of every beat, the screening against the artefact limits, the
// grouping, and the average and wave-point measurement of every group. Goal: at
// least 1000 times real time (one hour in 3.6 s). Checked: every placed beat is found
// at its place, every beat passes the screening and the groups hold them all.
//
// BM_EcgSheet{Fill,Scroll,Sort}: the window's results sheet with 4000 rows from the
// analysis above (one beat per group): filling it, scrolling it by a screen and
// reordering its rows by heart rate (the rows sorted, then the sheet filled again),
// each repainted. Goal: under 100 ms per action. Checked: 4000 rows, and every
// value cell of every row against the rows given to the sheet, in the order given
// (for the sort, the rows sorted again here as each action sorted them): the
// number the cell shows is the row's value printed by printf with the decimals of
// its parameter; a blank cell only for a value not shown (not a number, or -1
// where the parameter means "not measured" by it). VGF_BENCH_SPOIL=1 changes one
// cell's number as it is read.
//
// Needs an X display (run it under xvfb-run -a). Reported per run: wall and CPU time
// (steady passes), the multiple of real time, beats and groups.
#include "analysis/BeatDetector.h"
#include "analysis/ECGCycleGroups.h"
#include "analysis/ECGParameterTables.h"
#include "shared/ResultsSheet.h"
#include "analysis/ecg/ECGCalculationsDialog.h"
#include "CpuTime.h"
#include "RealTimeRuns.h"
#include "ToolkitMain.h"
#include "SyntheticEcg.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/checklst.h>
#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <bitset>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr double RATE = 1000.0;
constexpr int64_t SAMPLES = 3600 * 1000;
constexpr int SHEET_ROWS = 4000;

struct CFixture
{
    std::vector<int64_t> m_placed;
    CAutoMarkQueue m_ecg;
    std::vector<double> m_parameters = std::vector<double>(ECGSetting::ECG_SETTING_COUNT, 0.0);
    CFixture()
    {
        uint32_t seed = 12345;
        for (int64_t r = 400; r < SAMPLES - 500;)
        {
            m_placed.push_back(r);
            seed = seed * 1664525u + 1013904223u;
            r += 700 + static_cast<int64_t>(seed >> 16) % 201;
        }
        m_ecg = SyntheticEcg<CAutoMarkQueue>(SAMPLES, m_placed);
        auto& p = m_parameters;
        p[ECGSetting::ThresholdSensitivity] = 2;
        p[ECGSetting::RateMax] = 200;
        p[ECGSetting::QRSWidth] = 40;
        p[ECGSetting::PrePBaseline] = 100;
        p[ECGSetting::MaxPR] = 200;
        p[ECGSetting::MaxRT] = 450;
        p[ECGSetting::IsoelectricLine] = 1;
        p[ECGSetting::CycleDuration] = 700;
        p[ECGSetting::DerivativeSmoothing] = 5;
        for (const ECGArtifactLimit& limit : ECG_ARTIFACT_LIMITS)
        {
            p[limit.low] = -1e9;
            p[limit.high] = 1e9;
        }
        // The synthetic ECG's detector thresholds (as the beat benchmark uses), on the
        // classic detector: the synthetic QRS is a tenth of the width of its T wave.
        p[ECGSetting::FixedThreshold] = 1;
        p[ECGSetting::DetectionThreshold] = 1e8;
        p[ECGSetting::DetectionThresholdLow] = 1e6;
    }
};

CFixture& Fixture()
{
    static CFixture fixture;
    return fixture;
}

class CNoQuestions : public IECGScreeningQuestions
{
public:
    bool RememberManualChoices() override { return true; }
    bool ResetArtifactLimits(const wxString&) override { return false; }
};

// One analysis run as "Calculate" makes it; the groups and rows stay in the arguments.
double RunAnalysis(const CFixture& f, std::vector<double> p, CECGCycleGroups& groups,
                   std::vector<std::vector<double>>& rows, std::vector<CAutoMarkQueue>& averages)
{
    CBeatDetector detector;
    double peak = 0.0;
    for (float x : f.m_ecg)
        peak = std::max(peak, UpdateBeatDetector(detector, x));
    groups.Clear();
    CAutoMarkCalculation engine;
    engine.FindRWaveCycles(f.m_ecg, groups.m_cycles, groups.m_waveforms, static_cast<float>(RATE), 0, -1, p, 0.0, 0,
                           nullptr, 0.0);
    CNoQuestions answers;
    wxString included, excluded;
    groups.Screen(p, answers, included, excluded, static_cast<float>(RATE), 0);
    groups.AverageGroups(p, static_cast<float>(RATE), rows, averages);
    return peak;
}

// Every placed beat found at its place (the last one too), all accepted, and the
// groups as many as the beats allow.
bool AnalysisIsRight(const CFixture& f, const CECGCycleGroups& groups, size_t rows, int perGroup)
{
    const size_t beats = f.m_placed.size();
    if (static_cast<size_t>(groups.RealCycleCount()) != beats)
        return false;
    for (size_t k = 0; k < beats; ++k)
        if (groups.m_cycles[k].m_r_index != f.m_placed[k] || groups.m_cycles[k].m_status != 1)
            return false;
    return rows == beats / static_cast<size_t>(perGroup) && static_cast<int>(rows) == groups.GroupCount();
}

void BM_EcgAnalysisOneHour(benchmark::State& state)
{
    CFixture& f = Fixture();
    const int perGroup = static_cast<int>(state.range(0));
    std::vector<double> p = f.m_parameters;
    p[ECGSetting::AverageLength] = perGroup;
    CECGCycleGroups groups;
    std::vector<std::vector<double>> rows;
    std::vector<CAutoMarkQueue> averages;
    RunTimedPasses(state, SAMPLES, RATE, [&] { benchmark::DoNotOptimize(RunAnalysis(f, p, groups, rows, averages)); });
    if (bench::SpoilRequested() && !groups.m_cycles.empty())
        groups.m_cycles[groups.m_cycles.size() / 2].m_r_index += 1;
    if (!AnalysisIsRight(f, groups, rows.size(), perGroup))
        state.SkipWithError("the beats or groups found are not those placed");
    state.counters["beats"] = groups.RealCycleCount();
    state.counters["groups"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_EcgAnalysisOneHour)->Arg(5)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(4);

// The ECG window with 4000 one-beat groups in its sheet.
struct CSheetFixture
{
    CECGcalculationsdialog* m_dialog = nullptr;
    std::vector<std::vector<double>> m_rows;
    CSheetFixture()
    {
        CFixture& f = Fixture();
        std::vector<double> p = f.m_parameters;
        p[ECGSetting::AverageLength] = 1;
        CECGCycleGroups groups;
        std::vector<CAutoMarkQueue> averages;
        RunAnalysis(f, p, groups, m_rows, averages);
        m_rows.resize(std::min<size_t>(m_rows.size(), SHEET_ROWS));
        m_dialog = new CECGcalculationsdialog(nullptr);
        // Every parameter a column, as a fresh settings record has it.
        m_dialog->OnUpdateTableColumns();
        m_dialog->SetSize(1200, 900);
        m_dialog->Show();
        for (size_t g = 0; g < m_rows.size(); ++g)
            m_dialog->m_row_list->Append(wxString::Format("%zu", g + 1));
        for (unsigned g = 0; g < m_dialog->m_row_list->GetCount(); ++g)
            m_dialog->m_row_list->Check(g, true);
        m_dialog->m_results = m_rows;
        m_dialog->m_row_count = static_cast<int32_t>(m_rows.size());
    }
};

CSheetFixture& Sheet()
{
    static CSheetFixture fixture;
    return fixture;
}

// A number as the sheet's cells print it (C locale, fixed decimals); NaN for a blank
// text or one that is not such a number.
double CellNumber(const std::string& text)
{
    double value = std::nan("");
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    return error == std::errc() && at == end ? value : std::nan("");
}

// Every value cell of the sheet's result rows against `rows`, as the top of this
// file says; empty when all agree, else what differs.
std::string WrongCells(CECGcalculationsdialog& dialog, const std::vector<std::vector<double>>& rows)
{
    CResultsSheet& sheet = *dialog.m_results_sheet;
    const int first = dialog.m_header_row_count;
    const std::bitset<256> blankIfMinusOne = ECGParameters::BlankIfMinusOne();
    int compared = 0;
    for (int c = 0; c < sheet.GetColCount(); ++c)
    {
        size_t parameter = 0;
        for (size_t i = ECGParameters::HEART_RATE; i < ECGParameters::COUNT && parameter == 0; ++i)
            if (sheet.GetColLabel(c) == ECGParameters::ShortNames()[i])
                parameter = i;
        if (parameter == 0)
            continue;
        ++compared;
        std::vector<double> shown(rows.size()), expected(rows.size());
        for (size_t r = 0; r < rows.size(); ++r)
        {
            shown[r] = CellNumber(sheet.GetCellText(first + static_cast<int>(r), c).ToStdString());
            const double v = rows[r][parameter];
            char text[512] = "";
            if (std::isfinite(v) && !(v == -1.0 && blankIfMinusOne.test(parameter)))
                std::snprintf(text, sizeof text, "%.*f", ECGParameters::Decimals()[parameter], v);
            expected[r] = CellNumber(text);
        }
        const std::string wrong = bench::CompareAll(
            "the sheet's column " + sheet.GetColLabel(c).ToStdString() + " (its rows as cells)", shown,
            [&](int64_t r) { return expected[static_cast<size_t>(r)]; }, compared == 1);
        if (!wrong.empty())
            return wrong;
    }
    static int printed = -1;
    if (printed != compared)
    {
        std::printf("the sheet's cells compared: %d columns of %zu rows\n", compared, rows.size());
        printed = compared;
    }
    return compared > 0 ? std::string() : "the sheet shows no column of the ECG's parameters";
}

// Runs `action` then repaints the sheet; reports wall and CPU ms per action.
// `rows` gives, after the actions, the rows the sheet must show.
template <class Action, class Rows>
void TimeSheetAction(benchmark::State& state, Action action, Rows rows)
{
    CSheetFixture& s = Sheet();
    double wall = 0.0, cpu = 0.0, worst = 0.0;
    int64_t n = 0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ProcessCpuSeconds();
        action(s);
        // Painted before the clock stops: the grid's cell window and its labels.
        CResultsSheet& sheet = *s.m_dialog->m_results_sheet;
        for (wxWindow* w : {static_cast<wxWindow*>(sheet.GetGridWindow()), sheet.GetGridRowLabelWindow(),
                            sheet.GetGridColLabelWindow()})
        {
            w->Refresh();
            w->Update();
        }
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += ProcessCpuSeconds() - c0;
        wall += spent;
        worst = std::max(worst, spent);
        ++n;
    }
    state.counters["wall_ms"] = wall / static_cast<double>(n) * 1e3;
    state.counters["cpu_ms"] = cpu / static_cast<double>(n) * 1e3;
    state.counters["worst_ms"] = worst * 1e3;
    // Its goal (mean wall ms < 100) is printed from the counter by the shared reporter.
    const int shown = s.m_dialog->m_results_sheet->GetRowCount();
    state.counters["rows"] = shown;
    if (shown < SHEET_ROWS)
        state.SkipWithError("the sheet does not hold the 4000 rows");
    else if (const std::string wrong = WrongCells(*s.m_dialog, rows()); !wrong.empty())
        state.SkipWithError(wrong.c_str());
}

void BM_EcgSheetFill(benchmark::State& state)
{
    const std::vector<std::vector<double>> given = Sheet().m_dialog->m_results;
    TimeSheetAction(
        state, [](CSheetFixture& s) { s.m_dialog->UpdateResultsTable(); }, [&] { return given; });
}
BENCHMARK(BM_EcgSheetFill)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_EcgSheetScroll(benchmark::State& state)
{
    const std::vector<std::vector<double>> given = Sheet().m_dialog->m_results;
    Sheet().m_dialog->UpdateResultsTable();
    int step = 0;
    // Steps after which the sheet's view did not move (it must move on every one).
    int stood = 0;
    TimeSheetAction(state,
                    [&step, &stood](CSheetFixture& s)
                    {
                        // A screen further down each time, wrapping at the end.
                        CResultsSheet& sheet = *s.m_dialog->m_results_sheet;
                        const int row = (++step * 40) % SHEET_ROWS;
                        const wxPoint before = sheet.GetViewStart();
                        sheet.MakeCellVisible(row, 0);
                        sheet.Scroll(0, row);
                        stood += sheet.GetViewStart() == before ? 1 : 0;
                    },
                    [&] { return given; });
    state.counters["steps_without_scroll"] = stood;
    if (stood > 0)
        state.SkipWithError("the sheet did not scroll on every step");
}
BENCHMARK(BM_EcgSheetScroll)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

// Sorts `rows` by heart rate, keeping the order of equal rates.
void SortByHeartRate(std::vector<std::vector<double>>& rows, bool descending)
{
    const auto hr = [](const std::vector<double>& r) { return r[ECGParameters::HEART_RATE]; };
    if (descending)
        std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return hr(a) > hr(b); });
    else
        std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return hr(a) < hr(b); });
}

void BM_EcgSheetSort(benchmark::State& state)
{
    // The rows before the first action: the sorts are made again on them afterwards,
    // since equal rates keep the order the last sort left.
    const std::vector<std::vector<double>> before = Sheet().m_dialog->m_results;
    bool descending = true;
    int sorts = 0;
    TimeSheetAction(
        state,
        [&](CSheetFixture& s)
        {
            SortByHeartRate(s.m_dialog->m_results, descending);
            descending = !descending;
            ++sorts;
            s.m_dialog->UpdateResultsTable();
        },
        [&] {
            std::vector<std::vector<double>> rows = before;
            for (int k = 0; k < sorts; ++k)
                SortByHeartRate(rows, k % 2 == 0);
            return rows;
        });
}
BENCHMARK(BM_EcgSheetSort)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_ecg_analysis",
                       "every beat's R index against the places the synthetic ECG put them, every beat accepted, "
                       "the groups as many as the beats allow; the group averages and wave points have no rule "
                       "short enough to restate here; every value cell of the sheet against printf's text of the "
                       "rows given to it, in the order given (the sorts made again here)");
    AddCounterGoal("BM_EcgAnalysisOneHour", "x_real_time", ">=", 1000.0);
    AddCounterGoal("BM_EcgSheet", "wall_ms", "<", 100.0, "action wall ms");
    // The window needs the toolkit's GUI: an application object before it starts.
    wxApp::SetInstance(new wxApp);
    return RunBenchmarksWithToolkit(argc, argv);
}
