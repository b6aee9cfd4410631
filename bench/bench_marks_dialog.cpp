// The marks list with 100 000 marks (one block of 100 000 s at 100 Hz, a mark
// every second): how long it takes to open, to sort on a column-label click
// and to scroll from the top to the bottom. Goal: under 200 ms of wall time per
// action. Run under xvfb-run (the dialog is shown, without a modal loop).
//
// BM_OpenMarksDialog: the all-blocks mark table collected from the block (as
//   the Marks command asks the document for it), the dialog built and filled,
//   shown and painted once.
// BM_SortMarksDialog: a click on "Mark", then on "Time" (each iteration one
//   click), each followed by a repaint.
// BM_ScrollMarksDialog: the last row, then the first, made visible and painted.
// BM_PlainGridAnchor, the anchor: a plain toolkit grid of the same 100 000 rows
//   and 8 columns over a table of fixed texts, built, shown and painted, then
//   scrolled to its bottom and painted; measured in the same run.
// Each reports its wall time (the benchmark's time, manual), "cpu_ms" (the
// thread's CPU time per action), "anchor_ms", "x_anchor" = wall / anchor wall,
// "load" (one-minute load average) and "within_goal" (1 when the slowest
// action took less than 200 ms).
//
// Checked on every action: the table holds 100 000 rows; after opening and
// after a click on "Time" the first and last rows are the earliest and latest
// marks, after a click on "Mark" the smallest and largest texts as a plain sort
// of the same texts here gives them; a scroll moves the view every time.
#include <benchmark/benchmark.h>

#include "CpuTime.h"
#include "ToolkitMain.h"
#include "WallClock.h"
#include "WindowRunTimes.h"

#include "acquisition/AcquisitionSettings.h"
#include "channels/Mark.h"
#include "data/OnlineBlock.h"
#include "frame/MarksDialog.h"

#include <wx/frame.h>
#include <wx/grid.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int MARKS = 100000;
constexpr double RATE = 100.0;
constexpr int POINTS_PER_MARK = 100;
constexpr double GOAL_SECONDS = 0.2;

wxString MarkText(int i)
{
    // Texts out of time order, so that sorting by text moves nearly every row.
    return wxString::Format("stim %05d", static_cast<int>((static_cast<int64_t>(i) * 7919) % MARKS));
}

struct SRig
{
    COnlineBlock block;
    std::vector<MarkTimeEntry> table;
    std::map<int, wxString> channels{{0, "ECG"}};
    wxString smallest, largest;
    wxFrame* frame = nullptr;

    SRig()
    {
        CAcquisitionSettings s;
        s.m_ain_settings.assign(1, CChannelUnitsSettings());
        s.m_analog_used = 1;
        s.m_displayed.set(0);
        s.m_speed = RATE;
        s.SetPointCount(MARKS * POINTS_PER_MARK);
        s.SetStartTime(wxDateTime(2, wxDateTime::Mar, 2026, 10, 0, 0));
        block.GetAcquisitionSettings() = s;
        block.SetBlockNumber(0);
        block.CreateChannels();
        block.FindDataChannel(0)->GetSamplesForWriting().assign(static_cast<size_t>(MARKS) * POINTS_PER_MARK, 1.0f);
        std::vector<std::string> texts;
        for (int i = 0; i < MARKS; ++i)
        {
            block.CBlock::AddMark(MarkText(i), i * POINTS_PER_MARK, -1);
            texts.push_back(MarkText(i).ToStdString());
        }
        const auto [lo, hi] = std::minmax_element(texts.begin(), texts.end());
        smallest = *lo;
        largest = *hi;
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1000, 800));
        frame->Show();
    }

    void Collect()
    {
        table.clear();
        double offset = 0.0;
        block.CollectMarks(table, offset);
    }
    std::unique_ptr<CMarksDialog> Open()
    {
        Collect();
        auto dialog = std::make_unique<CMarksDialog>(frame, CMarksDialog::ID_DIALOG, "Marks Dialog", wxDefaultPosition,
                                                     wxSize(800, 600),
                                                     wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
        dialog->FillMarksTable(table, channels, block.GetStartTime(), wxArrayString(), "bench.kymdata");
        dialog->Show();
        dialog->Update();
        return dialog;
    }
};

SRig& Rig()
{
    static SRig rig;
    return rig;
}

// What the first and last rows must read; empty when right.
std::string CheckEnds(CMarksDialog& dialog, const wxString& first, const wxString& last)
{
    wxGrid& sheet = *dialog.GetMarksSheet();
    if (sheet.GetNumberRows() != MARKS)
        return "the table does not hold every mark";
    // VGF_BENCH_SPOIL=1 changes the first row's mark as it is read (the check must catch it).
    const wxString shown =
        wxString::FromUTF8(bench::SpoiltText(sheet.GetCellValue(0, CMarksDialog::COL_MARK).utf8_string()));
    if (shown != first)
        return "the first row reads " + shown.ToStdString() + ", not " + first.ToStdString();
    if (sheet.GetCellValue(MARKS - 1, CMarksDialog::COL_MARK) != last)
        return "the last row reads " + sheet.GetCellValue(MARKS - 1, CMarksDialog::COL_MARK).ToStdString();
    return {};
}

// The anchor's one fixed text per cell.
class CPlainTable : public wxGridTableBase
{
public:
    int GetNumberRows() override { return MARKS; }
    int GetNumberCols() override { return CMarksDialog::COL_COUNT; }
    wxString GetValue(int, int) override { return "10:00:00.000"; }
    void SetValue(int, int, const wxString&) override {}
};

double g_anchor_seconds = 0.0;

void Report(benchmark::State& state, const SWindowRunTimes& t)
{
    ReportWindowRunTimes(state, t, g_anchor_seconds, GOAL_SECONDS);
}

void BM_PlainGridAnchor(benchmark::State& state)
{
    SRig& rig = Rig();
    SWindowRunTimes t;
    for (auto _ : state)
    {
        const double w0 = WallSeconds();
        const double c0 = ThreadCpuSeconds();
        auto* grid = new wxGrid(rig.frame, wxID_ANY, wxDefaultPosition, wxSize(800, 500));
        grid->SetTable(new CPlainTable, true);
        grid->Show();
        grid->Update();
        const wxPoint top = grid->GetViewStart();
        grid->MakeCellVisible(MARKS - 1, 0);
        grid->Refresh();
        grid->Update();
        const double w = WallSeconds() - w0;
        t.Add(w, ThreadCpuSeconds() - c0);
        state.SetIterationTime(w);
        const bool moved = grid->GetViewStart() != top;
        grid->Destroy();
        if (!moved)
        {
            state.SkipWithError("the anchor grid did not scroll");
            return;
        }
    }
    g_anchor_seconds = t.wall / std::max(1, t.n);
    Report(state, t);
}

void BM_OpenMarksDialog(benchmark::State& state)
{
    SRig& rig = Rig();
    SWindowRunTimes t;
    for (auto _ : state)
    {
        const double w0 = WallSeconds();
        const double c0 = ThreadCpuSeconds();
        std::unique_ptr<CMarksDialog> dialog = rig.Open();
        const double w = WallSeconds() - w0;
        t.Add(w, ThreadCpuSeconds() - c0);
        state.SetIterationTime(w);
        const std::string error = CheckEnds(*dialog, MarkText(0), MarkText(MARKS - 1));
        dialog.reset();
        if (!error.empty())
        {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    Report(state, t);
}

void BM_SortMarksDialog(benchmark::State& state)
{
    SRig& rig = Rig();
    std::unique_ptr<CMarksDialog> dialog = rig.Open();
    wxGrid& sheet = *dialog->GetMarksSheet();
    SWindowRunTimes t;
    bool byText = true;
    for (auto _ : state)
    {
        const double w0 = WallSeconds();
        const double c0 = ThreadCpuSeconds();
        // A click on the column label, as the user makes it.
        wxGridEvent click(sheet.GetId(), wxEVT_GRID_LABEL_LEFT_CLICK, &sheet, -1,
                          byText ? CMarksDialog::COL_MARK : CMarksDialog::COL_TIME);
        sheet.ProcessWindowEvent(click);
        sheet.Refresh();
        sheet.Update();
        const double w = WallSeconds() - w0;
        t.Add(w, ThreadCpuSeconds() - c0);
        state.SetIterationTime(w);
        // Every click is on the other column, so every sort is ascending.
        const std::string error = byText ? CheckEnds(*dialog, rig.smallest, rig.largest)
                                         : CheckEnds(*dialog, MarkText(0), MarkText(MARKS - 1));
        if (!error.empty())
        {
            state.SkipWithError(error.c_str());
            return;
        }
        byText = !byText;
    }
    Report(state, t);
}

void BM_ScrollMarksDialog(benchmark::State& state)
{
    SRig& rig = Rig();
    std::unique_ptr<CMarksDialog> dialog = rig.Open();
    wxGrid& sheet = *dialog->GetMarksSheet();
    SWindowRunTimes t;
    bool down = true;
    for (auto _ : state)
    {
        const wxPoint before = sheet.GetViewStart();
        const double w0 = WallSeconds();
        const double c0 = ThreadCpuSeconds();
        sheet.MakeCellVisible(down ? MARKS - 1 : 0, CMarksDialog::COL_MARK);
        sheet.Refresh();
        sheet.Update();
        const double w = WallSeconds() - w0;
        t.Add(w, ThreadCpuSeconds() - c0);
        state.SetIterationTime(w);
        if (sheet.GetViewStart() == before)
        {
            state.SkipWithError("the list did not scroll");
            return;
        }
        down = !down;
    }
    const std::string error = CheckEnds(*dialog, MarkText(0), MarkText(MARKS - 1));
    if (!error.empty())
        state.SkipWithError(error.c_str());
    Report(state, t);
}
} // namespace

// The anchor first: the other figures are ratios to it.
BENCHMARK(BM_PlainGridAnchor)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMarksDialog)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortMarksDialog)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollMarksDialog)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_marks_dialog",
                       "100 000 rows, the first and last rows after each click against a plain sort of the same texts "
                       "and times here, every scroll moving the view; timed beside BM_PlainGridAnchor, a plain grid of "
                       "the same rows, in the same run");
    AddCounterGoal("", "slowest_ms", "<", 200.0);
    return RunBenchmarksWithWindows(argc, argv);
}
