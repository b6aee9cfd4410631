// Channel-function set-up: opening the dialogs and applying a change.
// Run under xvfb-run (the dialogs are real windows, never shown).
//
// BM_OpenSetupDialog/<type>_<low>_<high>: one benchmark per row of the set-up
//   registry that has a dialog (rows added by later dialogs are picked up; a row
//   that needs a document is named on stderr and left out). Each opening runs
//   the row's handler as the dispatcher does: the dialog is built, filled from
//   the stored definition and destroyed; the modal loop is answered at once (OK,
//   nothing touched), so nothing is shown. Reported per opening:
//   wall time (the benchmark's time), "cpu_ms" (the thread's CPU time) and
//   "within_goal" (1 when the wall time is below 100 ms). Checked first: OK with
//   nothing touched is stable (a definition read back once reads back unchanged,
//   but for the eye-tracking set-ups' change toggle, parameter 3, which every OK
//   flips between 0 and 1), and the dialog shows what is stored (two different
//   stored definitions give different control states or read-backs). A row whose
//   handler answers with a message instead of its dialog (the online metabolic
//   set-ups open only over the program's own document) is named on stderr and left
//   out.
// BM_ChangeRecomputesHourBlock: a data module holding a one-hour 1 kHz block with
//   one expression channel; each iteration hands it settings whose expression
//   changed (A*2+0.5 <-> A*3+0.5), as the set-up's OK does when not recording, and
//   the shown block is recomputed. "anchor_ms" is the block walk that
//   bench_recompute times (CBlock::CalculateComputedChannels of the same channel
//   on a block of its own), measured in the same run; "x_anchor" = apply / anchor
//   (goal: about 1). Times are the thread's CPU time; "wall_ms" beside them.
//   Checked: every iteration's samples against the arithmetic done here.
#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "data/Block.h"
#include "datamodule/DataModule.h"

#include <benchmark/benchmark.h>

#include "CpuTime.h"
#include "ToolkitMain.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int FIRST_COMPUTED = 128;
constexpr double GOAL_SECONDS = 0.1;

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---- opening the dialogs

// Answers every modal dialog with OK at once and keeps the state of its controls.
class CInstantOk : public wxModalDialogHook
{
public:
    wxString shown;
    int dialogs = 0;
    // The text of the last message box answered, if one was shown.
    wxString message;
    CInstantOk() { Register(); }
    ~CInstantOk() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        ++dialogs;
        shown.clear();
        Describe(dialog);
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
            message = box->GetMessage();
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}

private:
    void Describe(wxWindow* window)
    {
        for (wxWindow* child : window->GetChildren())
        {
            if (auto* text = dynamic_cast<wxTextCtrl*>(child))
                shown << "T" << text->GetValue() << ";";
            else if (auto* box = dynamic_cast<wxCheckBox*>(child))
                shown << "C" << static_cast<int>(box->Is3State() ? box->Get3StateValue() : box->GetValue()) << ";";
            else if (auto* spin = dynamic_cast<wxSpinCtrl*>(child))
                shown << "S" << spin->GetValue() << ";";
            else if (auto* spinDouble = dynamic_cast<wxSpinCtrlDouble*>(child))
                shown << "D" << spinDouble->GetValue() << ";";
            else if (auto* combo = dynamic_cast<wxComboBox*>(child))
                shown << "O" << combo->GetSelection() << combo->GetValue() << ";";
            else if (auto* choice = dynamic_cast<wxChoice*>(child))
                shown << "H" << choice->GetSelection() << ";";
            else if (auto* list = dynamic_cast<wxListBox*>(child))
            {
                wxArrayInt selections;
                list->GetSelections(selections);
                shown << "L";
                for (int s : selections)
                    shown << s << ",";
                shown << ";";
            }
            else if (auto* radioBox = dynamic_cast<wxRadioBox*>(child))
                shown << "R" << radioBox->GetSelection() << ";";
            else if (auto* radio = dynamic_cast<wxRadioButton*>(child))
                shown << "B" << radio->GetValue() << ";";
            Describe(child);
        }
    }
};

// Settings with four analog inputs and one computed channel.
CAcquisitionSettings DialogSettings(const CCompChannelSettings& definition)
{
    CAcquisitionSettings s;
    s.m_ain_settings.assign(4, CChannelUnitsSettings());
    s.m_analog_used = 0xF;
    s.SetSpeed(1000.0);
    s.m_comp_channels = {definition};
    s.m_comp_settings.assign(1, CChannelUnitsSettings());
    return s;
}

// The definition the Add Function menu makes for the row's function; a plain one
// of the row's type and sub-type when the menu has none.
CCompChannelSettings RowDefinition(const CFnSetupRegistry::Row& row)
{
    const CAcquisitionSettings s = DialogSettings(CCompChannelSettings());
    for (int32_t command = 20001; command <= 20112; ++command)
    {
        CChannelUnitsSettings units;
        const CCompChannelSettings d = s.MakeCompChannelSettings(command, 0, units);
        if (d.m_functionType == row.type && d.m_functionOption >= row.low && d.m_functionOption <= row.high)
            return d;
    }
    CCompChannelSettings d;
    d.m_functionType = row.type;
    d.m_functionOption = std::max(row.low, std::min(row.high, 0));
    d.m_sourceChannels[0] = 0;
    return d;
}

// The same function with other sources, parameters and expression.
CCompChannelSettings Varied(CCompChannelSettings d)
{
    for (int k = 0; k < CCompChannelSettings::SOURCE_COUNT; ++k)
        if (d.m_sourceChannels[k] >= 0)
            d.m_sourceChannels[k] = (d.m_sourceChannels[k] + 1) % 4;
    for (int n = 1; n <= CCompChannelSettings::PARAMETER_COUNT; ++n)
        d.SetParameter(n, d.GetParameter(n) + n);
    d.m_expression += wxS("+1");
    return d;
}

struct COpening
{
    CCompChannelSettings readBack;
    wxString shown;
    wxString message;
    int result = 0;
    int dialogs = 0;
};

// One opening through the row's handler, as the dispatcher calls it.
COpening Open(const CFnSetupRegistry::Row& row, const CCompChannelSettings& stored, CDisplayChannel& raw,
              double* cpu = nullptr, double* wall = nullptr)
{
    CAcquisitionSettings settings = DialogSettings(stored);
    CCompChannelSettings& definition = settings.m_comp_channels[0];
    definition.m_samplingRate = settings.GetSpeed();
    CFnSetupCall call{settings, 0, definition, nullptr, nullptr, &raw, wxGetTranslation(row.title)};
    CInstantOk hook;
    const double c0 = ThreadCpuSeconds();
    const double w0 = WallSeconds();
    COpening opening;
    opening.result = row.handler(call);
    if (cpu)
        *cpu = ThreadCpuSeconds() - c0;
    if (wall)
        *wall = WallSeconds() - w0;
    opening.readBack = settings.m_comp_channels[0];
    opening.shown = hook.shown;
    opening.message = hook.message;
    opening.dialogs = hook.dialogs;
    return opening;
}

bool Same(const CCompChannelSettings& a, const CCompChannelSettings& b)
{
    return !a.DiffersFrom(b, {}) && !b.DiffersFrom(a, {});
}

// What OK with nothing touched must read back from a definition the dialog read
// back before: the same, but the eye-tracking set-ups flip their change toggle
// (parameter 3: above 0 becomes 0, anything else 1) on every OK, so that the
// channel counts as changed.
CCompChannelSettings ReadBackAgain(const CFnSetupRegistry::Row& row, CCompChannelSettings d)
{
    if (row.type == 23)
        d.SetParameter(3, d.GetParameter(3) > 0.0 ? 0.0 : 1.0);
    return d;
}

// A raw channel for the set-ups that show the raw data.
struct CRawChannel
{
    CChannelUnitsSettings units;
    CDisplayChannel channel{0, DISPLAY_KIND_ANALOG, &units};
    CRawChannel()
    {
        for (int i = 0; i < 1000; ++i)
            channel.AppendValue(static_cast<float>(std::sin(0.01 * i)));
    }
};

void OpenSetupDialog(benchmark::State& state, const CFnSetupRegistry::Row* row)
{
    CRawChannel rawChannel;
    CDisplayChannel& raw = rawChannel.channel;
    const CCompChannelSettings first = RowDefinition(*row);
    const COpening a = Open(*row, first, raw);
    const COpening b = Open(*row, Varied(first), raw);
    const COpening again = Open(*row, b.readBack, raw);
    if (a.dialogs != 1 || b.dialogs != 1)
    {
        state.SkipWithError("the handler showed no dialog, or more than one");
        return;
    }
    if (a.result != wxID_OK || !Same(again.readBack, ReadBackAgain(*row, b.readBack)))
    {
        state.SkipWithError("OK with nothing touched changed a definition the dialog had read back");
        return;
    }
    if (a.shown == b.shown && Same(a.readBack, b.readBack))
    {
        state.SkipWithError("the dialog shows the same whatever definition is stored");
        return;
    }
    double cpuTotal = 0.0;
    double worst = 0.0;
    for (auto _ : state)
    {
        double cpu = 0.0;
        double wall = 0.0;
        const COpening o = Open(*row, first, raw, &cpu, &wall);
        if (o.shown != a.shown)
        {
            state.SkipWithError("an opening showed other values than the first");
            return;
        }
        state.SetIterationTime(wall);
        cpuTotal += cpu;
        worst = std::max(worst, wall);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = cpuTotal / n * 1000.0;
    state.counters["worst_wall_ms"] = worst * 1000.0;
    state.counters["within_goal"] = worst < GOAL_SECONDS ? 1.0 : 0.0;
}

// ---- applying a change to an hour's block

constexpr int32_t HOUR_POINTS = 3600 * 1000;

float Input(int32_t i)
{
    return static_cast<float>(std::sin(0.001 * i));
}

CCompChannelSettings Expression(const wchar_t* text)
{
    CCompChannelSettings d;
    d.m_functionType = 6;
    d.m_sourceChannels[0] = 0;
    d.m_expression = text;
    return d;
}

CAcquisitionSettings HourSettings(const wchar_t* expression)
{
    CAcquisitionSettings s;
    s.m_ain_settings.assign(1, CChannelUnitsSettings());
    s.m_analog_used = 1;
    s.SetSpeed(1000.0);
    s.m_comp_channels = {Expression(expression)};
    s.m_comp_settings.assign(1, CChannelUnitsSettings());
    return s;
}

void FillHour(CBlock& block, const CAcquisitionSettings& settings)
{
    block.GetAcquisitionSettings() = settings;
    block.GetAcquisitionSettings().SetPointCount(HOUR_POINTS);
    block.CreateChannels();
    CSampleStore& samples = block.FindDataChannel(0)->GetSamplesForWriting();
    samples.resize(HOUR_POINTS);
    for (int32_t i = 0; i < HOUR_POINTS; ++i)
        samples[static_cast<size_t>(i)] = Input(i);
    block.SetPointCount(HOUR_POINTS);
}

// Empty when the block's computed channel holds A*factor+0.5 over the whole hour.
// Every sample is compared; VGF_BENCH_SPOIL=1 changes one first (the run must fail).
std::string CheckHour(const CBlock& block, double factor)
{
    const CDataChannel* out = block.FindDataChannel(FIRST_COMPUTED);
    if (out == nullptr || out->GetSampleCount() != HOUR_POINTS)
        return "the computed channel does not hold the whole hour";
    return bench::CompareAll("the computed channel", out->GetSamples(), [factor](int64_t i) {
        return static_cast<float>(Input(static_cast<int32_t>(i)) * factor + 0.5);
    });
}

void BM_ChangeRecomputesHourBlock(benchmark::State& state)
{
    const CRepetitionGuard guard(state, __func__);
    if (guard.Skipped())
        return;
    const wxString folder = wxFileName::CreateTempFileName(wxS("vgfbench"));
    wxRemoveFile(folder);
    wxMkdir(folder);
    auto module = std::make_unique<CDataModule>();
    module->SetWorkingFolder(folder);
    CAcquisitionSettings settings = HourSettings(L"A*2+0.5");
    module->GetAcquisitionSettings() = settings;
    FillHour(module->GetBlockList().emplace_back(), settings);
    module->UpdateBlockList();
    if (module->OnAcquisitionSettingsChanged(true) != 0 || !CheckHour(module->GetBlockList().front(), 2.0).empty())
    {
        state.SkipWithError("the block was not computed before the change");
        return;
    }
    // The anchor: the block walk of bench_recompute on a block of its own.
    CBlock anchorBlock(0);
    CAcquisitionSettings anchorSettings = HourSettings(L"A*2+0.5");
    FillHour(anchorBlock, anchorSettings);
    anchorBlock.CalculateComputedChannels(anchorSettings);

    bool three = false;
    double anchorTotal = 0.0;
    double applyTotal = 0.0;
    double wallTotal = 0.0;
    for (auto _ : state)
    {
        three = !three;
        const wchar_t* expression = three ? L"A*3+0.5" : L"A*2+0.5";
        CAcquisitionSettings edited = module->GetAcquisitionSettings();
        edited.m_comp_channels[0].m_expression = expression;
        const double c0 = ThreadCpuSeconds();
        const double w0 = WallSeconds();
        const int result = module->SetAcquisitionSettings(edited, true);
        const double cpu = ThreadCpuSeconds() - c0;
        wallTotal += WallSeconds() - w0;
        applyTotal += cpu;
        state.SetIterationTime(cpu);
        const std::string wrong = result == 0 ? CheckHour(module->GetBlockList().front(), three ? 3.0 : 2.0)
                                              : "the change was refused";
        if (!wrong.empty())
        {
            state.SkipWithError(wrong.c_str());
            return;
        }
        anchorSettings.m_comp_channels[0].m_expression = expression;
        const double a0 = ThreadCpuSeconds();
        anchorBlock.CalculateComputedChannels(anchorSettings);
        anchorTotal += ThreadCpuSeconds() - a0;
        if (!CheckHour(anchorBlock, three ? 3.0 : 2.0).empty())
        {
            state.SkipWithError("the anchor's walk is wrong");
            return;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["anchor_ms"] = anchorTotal / n * 1000.0;
    state.counters["wall_ms"] = wallTotal / n * 1000.0;
    state.counters["x_anchor"] = anchorTotal > 0.0 ? applyTotal / anchorTotal : 0.0;
    state.counters["samples"] = HOUR_POINTS;
    module.reset();
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    benchmark::DoNotOptimize(anchorTotal);
}
} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_fn_setup",
                       "OK with nothing touched is stable and the dialog shows what is stored; the recomputed samples "
                       "against the arithmetic done here; the change timed beside the block walk of bench_recompute on a "
                       "block of its own, in the same run (the openings have no anchor)");
    AddCounterGoal("", "worst_wall_ms", "<", 100.0);
    wxApp::SetInstance(new wxApp);
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;
    delete wxLog::SetActiveTarget(new wxLogStderr);
    for (const CFnSetupRegistry::Row& row : CFnSetupRegistry::Get().GetRows())
    {
        if (row.outcome != CFnSetupRegistry::Outcome::Dialog || !row.handler)
            continue;
        if (row.needs_document)
        {
            // The dispatcher opens these only over a document's recording.
            std::fprintf(stderr, "set-up of type %d not opened: it needs a document\n", static_cast<int>(row.type));
            continue;
        }
        {
            CRawChannel raw;
            const COpening trial = Open(row, RowDefinition(row), raw.channel);
            if (trial.result != wxID_OK && !trial.message.empty())
            {
                std::fprintf(stderr, "set-up of type %d not opened: it answers \"%s\"\n", static_cast<int>(row.type),
                             trial.message.utf8_string().c_str());
                continue;
            }
        }
        auto bound = [](int32_t v) {
            return v == CFnSetupRegistry::ANY_LOW ? std::string("any") : v == CFnSetupRegistry::ANY_HIGH ? std::string("any") : std::to_string(v);
        };
        const std::string name = "BM_OpenSetupDialog/" + std::to_string(row.type) + "_" + bound(row.low) + "_" +
                                 bound(row.high);
        benchmark::RegisterBenchmark(name.c_str(), OpenSetupDialog, &row)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
    }
    benchmark::RegisterBenchmark("BM_ChangeRecomputesHourBlock", BM_ChangeRecomputesHourBlock)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10)
        ->Repetitions(3);
    return RunInitialisedBenchmarks(argc, argv);
}
