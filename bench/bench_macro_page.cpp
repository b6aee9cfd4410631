// The macro page on a macro of 10 000 steps (a loop around 9 998 waits): how
// long the page takes to open on it and how long its step list takes to
// scroll from the top to the bottom and back. Goal: under 200 ms of wall time
// per action. Run under xvfb-run (the page is shown, without a modal loop).
//
// BM_PlainListBoxAnchor, the anchor: a plain toolkit list box filled with the
//   same 10 000 lines, shown and painted, then scrolled to its last line and
//   painted; measured in the same run.
// BM_OpenMacroPage: the page built (its sixteen step panels included), given
//   the macro, shown and painted once.
// BM_OpenEmptyMacroPage: the same page opened on a macro without steps, to
//   tell the page's own building from the listing of the steps.
// BM_ScrollMacroStepList: the last line, then the first, made visible and painted.
// Each reports its wall time (the benchmark's time, manual), "cpu_ms" (the
// thread's CPU time per action), "anchor_ms", "x_anchor" = wall / anchor wall,
// "load" (one-minute load average) and "within_goal" (1 when the slowest
// action took less than 200 ms).
//
// Checked on every action: the list holds 10 000 lines; the first reads
// "Begin Loop: Count =3", the second "    Wait for:1.5 s" (indented inside
// the loop) and the last "End Loop"; a scroll moves the view every time.
#include <benchmark/benchmark.h>

#include "CpuTime.h"
#include "ToolkitMain.h"
#include "WallClock.h"
#include "WindowRunTimes.h"

#include "macros/MacroSetupDialog.h"
#include "macros/MacroStepList.h"

#include <wx/frame.h>
#include <wx/listbox.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace
{
constexpr int STEPS = 10000;
constexpr double GOAL_SECONDS = 0.2;
const wxString FIRST = wxT("Begin Loop: Count =3");
const wxString INNER = wxT("    Wait for:1.5 s");
const wxString LAST = wxT("End Loop");

struct SRig
{
    CMacroVector macro;
    wxArrayString lines;
    wxFrame* frame = nullptr;

    SRig()
    {
        macro.m_name = wxT("Long");
        CMacroObject loop(MACRO_LOOP);
        loop.m_intParams = {0, 3, 0};
        CMacroObject wait(MACRO_WAIT);
        wait.m_intParams = {0, 0};
        wait.m_floatParams = {1.5f, 0.0f};
        CMacroObject end(MACRO_LOOP);
        end.m_intParams = {1, 0};
        macro.m_steps.push_back(loop);
        macro.m_steps.insert(macro.m_steps.end(), STEPS - 2, wait);
        macro.m_steps.push_back(end);
        // The anchor's lines, written here as the list must show them.
        lines.Add(FIRST);
        for (int i = 0; i < STEPS - 2; ++i)
            lines.Add(INNER);
        lines.Add(LAST);
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1000, 800));
        frame->Show();
    }
    CMacroSetupDialog* Open(bool empty = false)
    {
        auto* page = new CMacroSetupDialog(frame);
        page->SetSize(frame->GetClientSize());
        CMacroVector none;
        none.m_steps.clear();
        page->SetMacros({empty ? none : macro});
        page->Layout();
        page->Show();
        page->Update();
        return page;
    }
};

SRig& Rig()
{
    static SRig rig;
    return rig;
}

// What the list must read; empty when right.
std::string CheckLines(CMacroSetupDialog& page)
{
    CMacroStepList& list = *page.GetStepList();
    if (list.GetCount() != STEPS || list.GetItemCount() != STEPS)
        return "the step list does not hold every step";
    // VGF_BENCH_SPOIL=1 changes the first line as it is read (the check must catch it).
    const wxString first = wxString::FromUTF8(bench::SpoiltText(list.GetItemText(0).utf8_string()));
    if (list.GetString(0) != FIRST || first != FIRST)
        return "the first line reads " + first.ToStdString();
    if (list.GetItemText(1) != INNER)
        return "the second line reads " + list.GetItemText(1).ToStdString();
    if (list.GetItemText(STEPS - 1) != LAST)
        return "the last line reads " + list.GetItemText(STEPS - 1).ToStdString();
    return {};
}

double g_anchor_seconds = 0.0;

void Report(benchmark::State& state, const SWindowRunTimes& t)
{
    ReportWindowRunTimes(state, t, g_anchor_seconds, GOAL_SECONDS);
}

void BM_PlainListBoxAnchor(benchmark::State& state)
{
    SRig& rig = Rig();
    SWindowRunTimes t;
    for (auto _ : state)
    {
        const double w0 = WallSeconds();
        const double c0 = ThreadCpuSeconds();
        auto* list = new wxListBox(rig.frame, wxID_ANY, wxDefaultPosition, wxSize(400, 500));
        list->Append(rig.lines);
        list->Show();
        list->Update();
        list->EnsureVisible(STEPS - 1);
        list->Refresh();
        list->Update();
        const double w = WallSeconds() - w0;
        t.Add(w, ThreadCpuSeconds() - c0);
        state.SetIterationTime(w);
        const bool right = list->GetCount() == STEPS && list->GetString(STEPS - 1) == LAST;
        list->Destroy();
        if (!right)
        {
            state.SkipWithError("the anchor list does not hold the lines");
            return;
        }
    }
    g_anchor_seconds = t.wall / std::max(1, t.n);
    Report(state, t);
}

void OpenPage(benchmark::State& state, bool empty)
{
    SRig& rig = Rig();
    SWindowRunTimes t;
    for (auto _ : state)
    {
        const double w0 = WallSeconds();
        const double c0 = ThreadCpuSeconds();
        CMacroSetupDialog* page = rig.Open(empty);
        const double w = WallSeconds() - w0;
        t.Add(w, ThreadCpuSeconds() - c0);
        state.SetIterationTime(w);
        const std::string error = empty ? (page->GetStepList()->GetItemCount() == 0 ? "" : "an empty macro lists steps")
                                        : CheckLines(*page);
        page->Destroy();
        wxTheApp->ProcessIdle();
        if (!error.empty())
        {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    Report(state, t);
}

void BM_OpenMacroPage(benchmark::State& state)
{
    OpenPage(state, false);
}

void BM_OpenEmptyMacroPage(benchmark::State& state)
{
    OpenPage(state, true);
}

void BM_ScrollMacroStepList(benchmark::State& state)
{
    SRig& rig = Rig();
    CMacroSetupDialog* page = rig.Open();
    CMacroStepList& list = *page->GetStepList();
    SWindowRunTimes t;
    bool down = true;
    for (auto _ : state)
    {
        const long before = list.GetTopItem();
        const double w0 = WallSeconds();
        const double c0 = ThreadCpuSeconds();
        list.EnsureVisible(down ? STEPS - 1 : 0);
        list.Refresh();
        list.Update();
        const double w = WallSeconds() - w0;
        t.Add(w, ThreadCpuSeconds() - c0);
        state.SetIterationTime(w);
        if (list.GetTopItem() == before)
        {
            state.SkipWithError("the step list did not scroll");
            page->Destroy();
            return;
        }
        down = !down;
    }
    const std::string error = CheckLines(*page);
    page->Destroy();
    if (!error.empty())
        state.SkipWithError(error.c_str());
    Report(state, t);
}
}   // namespace

// The anchor first: the other figures are ratios to it.
BENCHMARK(BM_PlainListBoxAnchor)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMacroPage)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenEmptyMacroPage)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollMacroStepList)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_macro_page",
                       "10 000 lines, the first, second and last as the macro gives them, every scroll moving the view; "
                       "timed beside BM_PlainListBoxAnchor, a plain list box of the same lines, in the same run");
    AddCounterGoal("", "slowest_ms", "<", 200.0);
    return RunBenchmarksWithWindows(argc, argv);
}
