// The results sheet of an analysis window with 4 000 result rows of 32
// parameters (an hour of beats): one refill with its statistics rows, and
// one scroll from the top to the bottom of the sheet and back with a repaint.
// Goal: under 100 ms of wall time per action. Needs a display (run under
// xvfb-run).
//
// The run checks its work: every cell of every result row and the mean row read
// what a printf in the C locale makes of the values, computed here on their own.
#include <benchmark/benchmark.h>

#include "ToolkitMain.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>

#include "analysis/CalculationsDialogBase.h"
#include "shared/ResultsSheet.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int ROWS = 4000;
constexpr int PARAMETERS = 32;

class CBenchWindow : public CCalculationsDialogBase
{
public:
    CBenchWindow(wxWindow* parent)
    {
        m_parameter_count = PARAMETERS;
        m_show_data_panel = false;
        Create(parent, wxID_ANY, "bench", wxDefaultPosition, wxSize(1200, 900));
        for (int j = 0; j < ROWS; ++j)
        {
            std::vector<double> row(PARAMETERS);
            for (int i = 1; i < PARAMETERS; ++i)
                row[static_cast<size_t>(i)] = i == 1 ? j * 0.75 : (j % 97) * 0.5 + i;
            m_results.push_back(row);
        }
        m_row_count = ROWS;
        OnUpdateTableColumns();
    }
};

wxString Printf(double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", v);
    return buffer;
}

bool Check(CBenchWindow& w, benchmark::State& state)
{
    const CResultsSheet& sheet = *w.m_results_sheet;
    // Every cell of every row: parameter i is column i (every parameter shown), as
    // printf prints the value it was given. VGF_BENCH_SPOIL=1 changes one cell's
    // text as read (the check must catch it).
    for (int j = 0; j < ROWS; ++j)
        for (int i = 1; i < PARAMETERS; ++i)
        {
            wxString text = sheet.GetCellText(j, i);
            if (j == ROWS / 2 && i == 5 && bench::SpoilRequested())
                text += "1";
            const wxString expected = Printf(i == 1 ? j * 0.75 : (j % 97) * 0.5 + i);
            if (text != expected)
            {
                state.SkipWithError(("row " + std::to_string(j) + " column " + std::to_string(i) + " reads " +
                                     text.utf8_string() + " instead of " + expected.utf8_string())
                                        .c_str());
                return false;
            }
        }
    double sum = 0.0;
    for (int j = 0; j < ROWS; ++j)
        sum += (j % 97) * 0.5 + 5;
    if (sheet.GetCellText(ROWS + 2, 5) != Printf(sum / ROWS))
    {
        state.SkipWithError("the mean reads wrong");
        return false;
    }
    return true;
}

void BM_FillResultsSheet(benchmark::State& state)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1200, 900));
    auto* window = new CBenchWindow(frame);
    window->Show();
    for (auto _ : state)
    {
        window->UpdateResultsTable();
        window->m_results_sheet->Update();
    }
    Check(*window, state);
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

void BM_ScrollResultsSheet(benchmark::State& state)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1200, 900));
    auto* window = new CBenchWindow(frame);
    window->Show();
    window->UpdateResultsTable();
    CResultsSheet& sheet = *window->m_results_sheet;
    bool down = true;
    // Steps after which the view did not move (from the top to the far corner and back,
    // it must move on every one).
    int stood = 0;
    for (auto _ : state)
    {
        const wxPoint before = sheet.GetViewStart();
        sheet.MakeCellVisible(down ? ROWS + 5 : 0, down ? PARAMETERS - 1 : 0);
        sheet.Refresh();
        sheet.Update();
        stood += sheet.GetViewStart() == before ? 1 : 0;
        down = !down;
    }
    if (Check(*window, state) && stood > 0)
        state.SkipWithError("the sheet did not scroll on every step");
    frame->Destroy();
    wxTheApp->ProcessIdle();
}
} // namespace

BENCHMARK(BM_FillResultsSheet)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollResultsSheet)->Iterations(40)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_results_sheet",
                       "every cell of every result row and the mean row against printf in the C locale of the values "
                       "computed here; no timing anchor: the goal is milliseconds an action");
    AddCounterGoal("", "wall_ms", "<", 100.0, "action wall ms");
    return RunBenchmarksWithWindows(argc, argv);
}
