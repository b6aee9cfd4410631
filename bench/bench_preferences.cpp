// The preferences dialog on a document with 64 analog inputs and 16 computed
// channels, in a main frame with its recording window. Run under xvfb-run (the
// dialog and the frame are real windows).
//
// BM_OpenPreferences: the Preferences command's opening: the dialog is built with
//   every page the program has, filled from the document, shown and given one turn
//   of the event loop (then hidden and destroyed, untimed). Goal: < 200 ms.
// BM_ApplyPreferences: OK: SaveSettingsToDocument and the rebuild of the recording
//   window that the applied settings bring about (the settings-changed event
//   reaching the frame). Goal: < 300 ms. Each iteration changes the Options
//   page's graph line width, so every OK has something to apply.
//
// Reported per iteration: wall time (the benchmark's time), "cpu_ms" (the
// process's CPU time) and "within_goal" (1 when the wall time is below the goal);
// the load average is printed with the results. Checked: the dialog shows the
// document's settings (the Options page's line width; the dialog's copy holds the
// 64 inputs and 16 computed channels), and after OK the data module and the
// charts hold the new line width, the 64 + 16 channels have display traces and
// the recording window was rebuilt.
#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "app/VellografApp.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "charts/KymBaseChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "frame/MainFrame.h"
#include "prefs/DsplPrefPanel.h"
#include "prefs/PrefDialog.h"

#include <benchmark/benchmark.h>

#include "CpuTime.h"
#include "ToolkitMain.h"

#include <wx/spinctrl.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
constexpr int ANALOG = 64;
constexpr int COMPUTED = 16;
constexpr double OPEN_GOAL_S = 0.2;
constexpr double APPLY_GOAL_S = 0.3;
constexpr int DERIVATIVE = 3;

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A document in a folder of its own, its settings with 64 inputs and 16
// derivatives of inputs 0 to 15, in a main frame whose events reach it as in the
// program.
class CRig
{
public:
    bool Start(std::string& error)
    {
        m_root = std::filesystem::temp_directory_path() / ("vgf-bench-prefs-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_root / "work");
        setenv("VGF_WORKING_FOLDER", (m_root / "work").c_str(), 1);
        m_doc = std::make_unique<CVgfDocument>();
        m_doc->Initialize();

        CAcquisitionSettings settings = m_doc->GetAcquisitionSettings();
        settings.m_ain_settings.assign(ANALOG, CChannelUnitsSettings());
        for (CChannelUnitsSettings& units : settings.m_ain_settings)
            units.SetModeIndex(0);   // on
        settings.m_analog_used = ~uint64_t{0};
        settings.SetSpeed(1000.0);
        settings.m_comp_channels.clear();
        settings.m_comp_settings.clear();
        int32_t command = 0;
        for (int32_t c = 20001; c <= 20200 && command == 0; ++c)
        {
            CChannelUnitsSettings units;
            if (settings.MakeCompChannelSettings(c, 0, units).m_functionType == DERIVATIVE)
                command = c;
        }
        if (command == 0)
        {
            error = "no menu command makes a derivative channel";
            return false;
        }
        for (int k = 0; k < COMPUTED; ++k)
        {
            CChannelUnitsSettings units;
            settings.m_comp_channels.push_back(settings.MakeCompChannelSettings(command, k, units));
            settings.m_comp_settings.push_back(units);
        }
        m_doc->SetAcquisitionSettings(settings, true, true);

        m_frame = new CMainFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition, wxSize(1200, 900),
                                 wxDEFAULT_FRAME_STYLE, m_doc.get());
        m_router.SetFrame(m_frame);
        m_router.SetDocument(m_doc.get());
        m_router.Attach(*wxTheApp);
        m_frame->Show();
        Pump();
        if (!m_frame->GetProMainWindow())
        {
            error = "the frame has no recording window";
            return false;
        }
        return Check(m_doc->GetAcquisitionSettings(), error);
    }
    void Stop()
    {
        if (m_frame)
        {
            m_router.Detach(*wxTheApp);
            m_frame->Destroy();
            wxTheApp->ProcessIdle();
            m_frame = nullptr;
        }
        m_doc.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    // The 64 inputs and 16 computed channels are in the settings.
    static bool Check(const CAcquisitionSettings& settings, std::string& error)
    {
        int analog = 0;
        for (int k = 0; k < ANALOG; ++k)
            analog += settings.IsAnalogChannelUsed(k) ? 1 : 0;
        if (analog != ANALOG || settings.m_comp_channels.size() != static_cast<size_t>(COMPUTED))
        {
            error = "the settings hold " + std::to_string(analog) + " inputs and " +
                    std::to_string(settings.m_comp_channels.size()) + " computed channels";
            return false;
        }
        return true;
    }
    // Every input and computed channel has its display trace.
    bool CheckTraces(std::string& error)
    {
        int analog = 0;
        int computed = 0;
        for (const CDisplayChannel& channel : m_doc->GetDataModule().GetDisplayChannels())
        {
            analog += channel.GetKind() == DISPLAY_KIND_ANALOG ? 1 : 0;
            computed += channel.GetKind() == DISPLAY_KIND_COMPUTED ? 1 : 0;
        }
        if (analog != ANALOG || computed != COMPUTED)
        {
            error = "display traces: " + std::to_string(analog) + " inputs, " + std::to_string(computed) +
                    " computed";
            return false;
        }
        return true;
    }
    static void Pump()
    {
        wxTheApp->ProcessPendingEvents();
        wxYield();
    }
    std::unique_ptr<CPrefDialog> NewDialog()
    {
        int setup = 0;
        m_doc->GetDataModule().GetHardwareSetup(setup);
        return std::make_unique<CPrefDialog>(m_frame, CMainFrame::PreferencePageMask(setup),
                                             m_doc->GetAcquisitionSettings());
    }

    std::filesystem::path m_root;
    std::unique_ptr<CVgfDocument> m_doc;
    CMainFrame* m_frame = nullptr;
    CAppEventRouter m_router;
};

CRig* g_rig = nullptr;

wxSpinCtrl* LineWidthSpin(CPrefDialog& dialog)
{
    CDsplPrefPanel* page = dialog.GetDsplPrefPanel();
    return page ? dynamic_cast<wxSpinCtrl*>(page->FindWindow(CDsplPrefPanel::ID_GRAPH_LINE_WIDTH)) : nullptr;
}

void Report(benchmark::State& state, double cpu, double wall, double goal)
{
    const double n = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0 / n);
    state.counters["within_goal"] = benchmark::Counter(wall / n < goal ? 1.0 : 0.0);
}

void BM_OpenPreferences(benchmark::State& state)
{
    CRig& rig = *g_rig;
    const int shown_width = rig.m_doc->GetDataModule().GetDisplaySettings().m_graph_line_width;
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state)
    {
        const double c0 = ProcessCpuSeconds();
        const double w0 = WallSeconds();
        std::unique_ptr<CPrefDialog> dialog = rig.NewDialog();
        dialog->ReadSettingsFromDocument(*rig.m_doc);
        dialog->Show();
        CRig::Pump();
        const double w = WallSeconds() - w0;
        const double c = ProcessCpuSeconds() - c0;
        state.SetIterationTime(w);
        wall += w;
        cpu += c;

        std::string error;
        wxSpinCtrl* spin = LineWidthSpin(*dialog);
        // VGF_BENCH_SPOIL=1 changes the width as it is read (the check must catch it).
        int width = spin ? spin->GetValue() : -1;
        bench::SpoilIfRequested(width);
        if (!spin || width != shown_width)
            error = "the Options page shows line width " + std::to_string(width) + " instead of the document's " +
                    std::to_string(shown_width);
        else if (!CRig::Check(dialog->GetAcquisitionSettings(), error))
            error = "the dialog's copy: " + error;
        dialog->Hide();
        dialog.reset();
        if (!error.empty())
        {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    Report(state, cpu, wall, OPEN_GOAL_S);
}

void BM_ApplyPreferences(benchmark::State& state)
{
    CRig& rig = *g_rig;
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<CPrefDialog> dialog = rig.NewDialog();
        dialog->ReadSettingsFromDocument(*rig.m_doc);
        wxSpinCtrl* spin = LineWidthSpin(*dialog);
        if (!spin)
        {
            state.SkipWithError("no Options page");
            return;
        }
        const int width = spin->GetValue() % 10 + 1;
        spin->SetValue(width);
        const int rebuilt = rig.m_frame->GetEventCounts().acq_settings_changed;
        state.ResumeTiming();

        const double c0 = ProcessCpuSeconds();
        const double w0 = WallSeconds();
        dialog->SaveSettingsToDocument(*rig.m_doc);
        for (int turn = 0; turn < 10000 && rig.m_frame->GetEventCounts().acq_settings_changed == rebuilt; ++turn)
            CRig::Pump();
        const double w = WallSeconds() - w0;
        const double c = ProcessCpuSeconds() - c0;
        state.SetIterationTime(w);
        wall += w;
        cpu += c;

        state.PauseTiming();
        std::string error;
        if (rig.m_frame->GetEventCounts().acq_settings_changed == rebuilt)
            error = "the recording window was not rebuilt";
        else if (rig.m_doc->GetDataModule().GetDisplaySettings().m_graph_line_width != width ||
                 CkymBaseChart::SharedSettings().m_graph_line_width != width)
            error = "the new line width did not reach the data module and the charts";
        else if (!CRig::Check(rig.m_doc->GetAcquisitionSettings(), error) || !rig.CheckTraces(error))
            error = "after OK: " + error;
        dialog.reset();
        state.ResumeTiming();
        if (!error.empty())
        {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    Report(state, cpu, wall, APPLY_GOAL_S);
}

BENCHMARK(BM_OpenPreferences)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ApplyPreferences)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
}   // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_preferences",
                       "the dialog shows the document's settings, and after OK the data module and the charts hold the "
                       "new line width and every channel its trace; no timing anchor: the goals are milliseconds a "
                       "command");
    AddCounterGoal("BM_OpenPreferences", "wall_ms", "<", 200.0);
    AddCounterGoal("BM_ApplyPreferences", "wall_ms", "<", 300.0);
    wxApp::SetInstance(new wxApp);
    wxInitializer init(argc, argv);
    if (!init.IsOk())
    {
        std::fprintf(stderr, "the toolkit does not start (no display? run under xvfb-run -a)\n");
        return 2;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);
    CRig rig;
    std::string error;
    if (!rig.Start(error))
    {
        std::fprintf(stderr, "set-up failed: %s\n", error.c_str());
        rig.Stop();
        return 1;
    }
    g_rig = &rig;
    double load[3] = {0.0, 0.0, 0.0};
    const int status = RunInitialisedBenchmarks(argc, argv);
    if (getloadavg(load, 3) == 3)
        std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    g_rig = nullptr;
    rig.Stop();
    return status;
}
