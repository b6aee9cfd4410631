// The EEG display while recording: the simulated EEG recorder (24 inputs, in
// real time) streams into the program, the main window and the EEG montage
// pane draw the live traces at every new-data event, and the band values and
// their head maps are calculated again every second (as a cursor move asks).
//
// The cost is counted as the user pays it: the program's CPU time plus that of
// the X server, over the wall time of the run, as a share of one core (goal:
// under 0.25). The benchmark starts its own virtual display so that no other
// client's drawing is counted, and reports the load average it ran under.
//
// The run checks that the work happened: samples of all 24 inputs arrived at
// the recorder's rate, the EEG chart was repainted throughout, the montage shown
// has traces bound to recorded channels, and every band value of the table is a
// finite number after the run. Otherwise the benchmark reports an error and the
// program fails.
#include <benchmark/benchmark.h>

#include "app/VellografApp.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "eeg/EEGDisplay.h"
#include "eeg/KymEEGChart.h"
#include "frame/FrameIds.h"
#include "frame/MainFrame.h"
#include "support/SimulatedUsb.h"

#include "LoadAverage.h"
#include "ToolkitMain.h"
#include "VirtualDisplay.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace
{
constexpr int SCREEN_WIDTH = 1280;
constexpr int SCREEN_HEIGHT = 1024;
constexpr int INPUTS = 24;
constexpr int RUN_SECONDS = 20;

// Start-up questions answered as an unattended run would; nothing is shown.
class CQuietDocumentUi : public IVgfDocumentUi
{
public:
    ERecoverAnswer AskTryRecoverData() override { return ERecoverAnswer::No; }
    wxString ChooseWorkingFolder(const wxString&) override { return {}; }
    bool UpdateRecoveryProgress(int, const wxString&) override { return true; }
    void EndRecoveryProgress() override {}
    int ChooseRecoveryAction(int) override { return 2; }
    void ShowMessage(const wxString& text) override { std::fprintf(stderr, "%s\n", text.utf8_str().data()); }
};

// Repaints of a window, counted as they happen.
class CPaintCounter : public wxEvtHandler
{
public:
    explicit CPaintCounter(wxWindow* window) : m_window(window)
    {
        window->Bind(wxEVT_PAINT, &CPaintCounter::OnPaint, this);
    }
    ~CPaintCounter() { m_window->Unbind(wxEVT_PAINT, &CPaintCounter::OnPaint, this); }
    int Count() const { return m_count; }

private:
    void OnPaint(wxPaintEvent& event)
    {
        ++m_count;
        event.Skip();
    }
    wxWindow* m_window;
    int m_count = 0;
};

void Pump(double seconds, const std::function<void()>& everySecond)
{
    const double end = WallSeconds() + seconds;
    double next = WallSeconds() + 1.0;
    while (WallSeconds() < end)
    {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        if (WallSeconds() >= next)
        {
            next += 1.0;
            everySecond();
        }
        wxMilliSleep(5);
    }
}

void BM_EEGLive(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    CScopedSimulatedUsb usb("eeg:serial=EEG2021N0042F9X");
    CQuietDocumentUi ui;
    auto doc = std::make_unique<CVgfDocument>();
    doc->SetUi(&ui);
    doc->Initialize();
    CDataModule& module = doc->GetDataModule();
    module.Reset();
    wxArrayString lines;
    if (doc->FindHardware(lines, 1) != 1)
    {
        state.SkipWithError("the simulated EEG recorder was not found");
        return;
    }
    CAcquisitionSettings& settings = module.GetAcquisitionSettings();
    settings.m_speed = rate;
    settings.m_stop_mode = 0;
    for (int c = 0; c < INPUTS; ++c)
        settings.SetChannelOption(c, 1);
    settings.UpdateChannelMasks(false);
    module.OnAcquisitionSettingsChanged(false);
    doc->OnAcquisitionSettingsChanged();

    auto* frame = new CMainFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxPoint(0, 0),
                                 wxSize(SCREEN_WIDTH, SCREEN_HEIGHT - 24), wxDEFAULT_FRAME_STYLE, doc.get());
    CAppEventRouter router;
    router.SetFrame(frame);
    router.SetDocument(doc.get());
    router.Attach(*wxTheApp);
    frame->Show();
    wxCommandEvent show(wxEVT_MENU, 11149);
    frame->ProcessWindowEvent(show);
    CEEGDisplay* eeg = frame->GetEEGDisplay();
    // The referential montage against Cz: a trace for each of the 19 other sites.
    const auto& montages = eeg->GetMontages();
    int chosen = 0;
    for (size_t m = 0; m < montages.size(); ++m)
        if (montages[m].m_channels.size() > montages[static_cast<size_t>(chosen)].m_channels.size())
            chosen = static_cast<int>(m);
    eeg->GetMontageChoice()->SetSelection(chosen);
    wxCommandEvent pick(wxEVT_CHOICE, CEEGDisplay::ID_MONTAGE_CHOICE);
    pick.SetInt(chosen);
    eeg->GetMontageChoice()->ProcessWindowEvent(pick);
    Pump(1.0, [] {});

    auto paints = std::make_unique<CPaintCounter>(eeg->GetChart());
    wxCommandEvent record(wxEVT_TOOL, ID_RECORD_TOOL);
    frame->GetEventHandler()->ProcessEvent(record);
    if (!module.IsAcquiring())
    {
        state.SkipWithError("the recording did not start");
        paints.reset();
        router.Detach(*wxTheApp);
        delete frame;
        return;
    }
    // The first second fills the display; the run is measured after it.
    Pump(1.0, [] {});
    const int64_t firstPoints = module.GetRecordedPointCount();
    const int firstPaints = paints->Count();
    const double wall0 = WallSeconds();
    const double program0 = ProgramCpuSeconds();
    const double server0 = Display().PreciseCpuSeconds();
    for (auto _ : state)
    {
        Pump(RUN_SECONDS, [&] {
            DisplayState().m_cursor_mode = 2;
            DisplayState().m_cursor1 = 0;
            DisplayState().m_cursor2 = static_cast<int32_t>(rate);
            eeg->RefreshChart();
        });
    }
    const double wall = WallSeconds() - wall0;
    const double program = ProgramCpuSeconds() - program0;
    const double server = Display().PreciseCpuSeconds() - server0;
    const int64_t points = module.GetRecordedPointCount() - firstPoints;
    const int chartPaints = paints->Count() - firstPaints;
    bool finite = true;
    wxGrid* table = eeg->GetTable();
    int filled = 0;
    for (int r = 0; r < table->GetNumberRows(); ++r)
        for (int c = 0; c < table->GetNumberCols(); ++c)
        {
            double value = 0.0;
            const wxString cell = table->GetCellValue(r, c);
            if (cell.empty())
                continue;
            ++filled;
            finite = finite && cell.ToCDouble(&value) && std::isfinite(value);
        }
    const int rows = table->GetNumberRows();
    int bound = 0;
    for (const CMontageChannelData& trace : eeg->GetMontages()[static_cast<size_t>(chosen)].m_channels)
        bound += trace.m_active_channel ? 1 : 0;
    wxCommandEvent stop(wxEVT_TOOL, ID_RECORD_TOOL);
    frame->GetEventHandler()->ProcessEvent(stop);
    doc->Stop();
    Pump(0.5, [] {});

    paints.reset();
    router.Detach(*wxTheApp);
    delete frame;

    state.counters["core_share"] = (program + server) / wall;
    state.counters["program_share"] = program / wall;
    state.counters["server_share"] = server / wall;
    state.counters["program_cpu_s"] = program;
    state.counters["server_cpu_s"] = server;
    state.counters["wall_s"] = wall;
    state.counters["load_average"] = LoadAverage();
    state.counters["samples_per_s"] = static_cast<double>(points) / wall;
    state.counters["chart_paints_per_s"] = chartPaints / wall;
    state.counters["table_rows"] = rows;
    state.counters["bound_traces"] = bound;
    std::fprintf(stderr,
                 "bench_eeg_live: %d inputs at %g/s, %d of %d traces bound: program %.2f s + X server %.2f s CPU "
                 "over %.2f s wall = %.1f %% of a core (program %.1f %%, server %.1f %%); %.0f chart paints/s; "
                 "load average %.2f\n",
                 INPUTS, settings.m_speed, bound, rows, program, server, wall, 100.0 * (program + server) / wall,
                 100.0 * program / wall, 100.0 * server / wall, chartPaints / wall, LoadAverage());
    if (static_cast<double>(points) < 0.9 * rate * wall)
        state.SkipWithError("the recording fell behind the recorder's rate");
    else if (chartPaints < RUN_SECONDS)
        state.SkipWithError("the EEG chart was not repainted during the run");
    else if (bound < 10 || filled != bound * 4 || !finite)
        state.SkipWithError("the band-value table is not filled with numbers");
}
BENCHMARK(BM_EEGLive)->ArgNames({"rate"})->Arg(1000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
} // namespace

int main(int argc, char** argv)
{
    return RunOnOwnDisplay("bench_eeg_live", SCREEN_WIDTH, SCREEN_HEIGHT, argc, argv, [](int count, char** args) {
        wxInitAllImageHandlers();
        return RunInitialisedBenchmarks(count, args);
    });
}
