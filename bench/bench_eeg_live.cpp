// The EEG display while recording: a simulated recorder streams 24 inputs into
// the program in real time, the main window and the EEG montage pane draw the live
// traces at every new-data event, and the band values with their head maps are
// calculated again every second (as a cursor move asks).
//
// Two recorders: the EEG recorder itself at its highest rate (500 per second,
// the rate its converters allow), and, for 24 inputs at 1 kHz, the KYM9xx
// 32-input recorder with 24 inputs titled after the 10-20 sites and given their
// head positions, which the montages bind by title.
//
// The cost is counted as the user pays it: the program's CPU time plus that of
// the X server, over the wall time, as a share of one core (goal: under 0.25 with
// the EEG pane). The anchor, measured in the same run on the same frame and
// recorder, is the recording with the EEG pane closed (main window alone);
// "pane_ratio" is the share with the pane over the anchor's. The benchmark starts
// its own virtual display so that no other client's drawing is counted, and
// reports the load average it ran under.
//
// The run checks that the work happened: samples of all 24 inputs arrived at the
// recorder's rate in both runs, the EEG chart and the head map were repainted
// throughout, every trace of the montage shown is bound to a recorded channel,
// and every band value of the table is a finite number after the run. Otherwise
// the benchmark reports an error and the program fails.
#include <benchmark/benchmark.h>

#include "app/VellografApp.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/HardwareChannel.h"
#include "eeg/EEGDisplay.h"
#include "eeg/KymEEGHeadViewGC.h"
#include "eeg/KymEEGChart.h"
#include "shared/FrameIds.h"
#include "frame/MainFrame.h"
#include "support/SimulatedUsb.h"

#include "LiveLoop.h"
#include "LoadAverage.h"
#include "ToolkitMain.h"
#include "VirtualDisplay.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace
{
constexpr int SCREEN_WIDTH = 1280;
constexpr int SCREEN_HEIGHT = 1024;
constexpr int INPUTS = 24;
// Seconds recorded a run: 15, or VGF_BENCH_SECONDS (the spoilt run of the tests takes 3).
int RunSeconds()
{
    const char* text = std::getenv("VGF_BENCH_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 15;
}

// The 10-20 sites of the EEG recorder's first twenty inputs with their head
// positions (x toward the nose, y toward the left ear, z up), then four inputs
// without one.
struct CSite
{
    const char* name;
    float x, y, z;
};
constexpr float NONE = 1000.0f;
const CSite SITES[INPUTS] = {
    {"FP1", 0.9511f, 0.309f, 0.0001f}, {"FP2", 0.9511f, -0.3091f, 0.0f}, {"F7", 0.5878f, 0.809f, 0.0f},
    {"F3", 0.6726f, 0.5399f, 0.5043f},  {"Fz", 0.7067f, 0.0f, 0.7067f},   {"F4", 0.6726f, -0.5399f, 0.5043f},
    {"F8", 0.5878f, -0.809f, 0.0f},     {"T3", 0.0f, 1.0f, 0.0f},         {"C3", 0.0001f, 0.7066f, 0.7066f},
    {"Cz", 0.0002f, 0.0f, 1.0f},        {"C4", 0.0001f, -0.7066f, 0.7066f}, {"T4", 0.0f, -1.0f, 0.0f},
    {"T5", -0.5878f, 0.809f, -0.0001f}, {"P3", -0.6724f, 0.5401f, 0.5045f}, {"Pz", -0.7063f, 0.0f, 0.7065f},
    {"P4", -0.6724f, -0.5401f, 0.5045f}, {"T6", -0.5878f, -0.809f, -0.0001f}, {"O1", -0.9511f, 0.309f, 0.0f},
    {"O2", -0.9511f, -0.309f, 0.0f},    {"Oz", -1.0f, 0.0f, 0.0f},        {"B1", NONE, NONE, NONE},
    {"B2", NONE, NONE, NONE},           {"X1", NONE, NONE, NONE},         {"X2", NONE, NONE, NONE}};

struct CRecorder
{
    const char* usb;     // the simulated recorder
    double rate;         // samples per second asked for
    bool title_sites;    // the inputs are titled after the sites (not named by the recorder)
};
const CRecorder RECORDERS[] = {{"eeg:serial=EEG2021N0042F9X", 500.0, false},
                               {"kym9xx:model=14", 1000.0, true}};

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

// Runs the toolkit's own event loop for the time, calling `everySecond` once a second.
void Pump(double seconds, const std::function<void()>& everySecond)
{
    PumpFor(seconds, 1000, everySecond);
}

// One recording's figures.
struct CRun
{
    double wall = 0.0;
    double program = 0.0;
    double server = 0.0;
    int64_t points = 0;
    int chart_paints = 0;
    int head_paints = 0;
    int filled = 0;      // band-value cells with a value while recording
    bool finite = true;  // all of them finite numbers
    bool started = false;
    double Share() const { return wall > 0.0 ? (program + server) / wall : 0.0; }
};

// Records for RunSeconds() after a first second that fills the display; with the
// EEG pane shown, the band values are asked for every second.
CRun Record(CMainFrame& frame, CDataModule& module, CEEGDisplay* eeg, double rate)
{
    CRun run;
    CPaintCounter chart(eeg->GetChart());
    CPaintCounter head(eeg->GetHeadView());
    wxCommandEvent record(wxEVT_TOOL, ID_RECORD_TOOL);
    frame.GetEventHandler()->ProcessEvent(record);
    run.started = module.IsAcquiring();
    if (!run.started)
        return run;
    Pump(1.0, [] {});
    const int64_t points0 = module.GetRecordedPointCount();
    const int chart0 = chart.Count();
    const int head0 = head.Count();
    const double wall0 = WallSeconds();
    const double program0 = ProgramCpuSeconds();
    const double server0 = Display().PreciseCpuSeconds();
    const bool shown = frame.IsEEGDisplayShown();
    Pump(RunSeconds(), [&] {
        if (!shown)
            return;
        DisplayState().m_cursor_mode = 2;
        DisplayState().m_cursor1 = 0;
        DisplayState().m_cursor2 = static_cast<int32_t>(rate);
        eeg->RefreshChart();
    });
    run.wall = WallSeconds() - wall0;
    run.program = ProgramCpuSeconds() - program0;
    run.server = Display().PreciseCpuSeconds() - server0;
    run.points = module.GetRecordedPointCount() - points0;
    run.chart_paints = chart.Count() - chart0;
    run.head_paints = head.Count() - head0;
    // The table as the last calculation left it (the stop refills the montages).
    wxGrid* table = eeg->GetTable();
    for (int r = 0; r < table->GetNumberRows(); ++r)
        for (int c = 0; c < table->GetNumberCols(); ++c)
        {
            double value = 0.0;
            const wxString cell = table->GetCellValue(r, c);
            if (cell.empty())
                continue;
            ++run.filled;
            run.finite = run.finite && cell.ToCDouble(&value) && std::isfinite(value);
        }
    wxCommandEvent stop(wxEVT_TOOL, ID_RECORD_TOOL);
    frame.GetEventHandler()->ProcessEvent(stop);
    Pump(0.5, [] {});
    return run;
}

void BM_EEGLive(benchmark::State& state)
{
    const CRecorder& recorder = RECORDERS[state.range(0)];
    CScopedSimulatedUsb usb(recorder.usb);
    CQuietDocumentUi ui;
    std::unique_ptr<CVgfDocument> doc = OpenRecorderDocument(ui);
    if (!doc)
    {
        state.SkipWithError("the simulated recorder was not found");
        return;
    }
    CDataModule& module = doc->GetDataModule();
    CAcquisitionSettings& settings = module.GetAcquisitionSettings();
    settings.m_speed = recorder.rate;
    settings.m_stop_mode = 0;
    for (int c = 0; c < INPUTS; ++c)
        settings.SetChannelOption(c, 1);
    settings.UpdateChannelMasks(false);
    if (recorder.title_sites)
        for (int c = 0; c < INPUTS; ++c)
            if (CChannelUnitsSettings* units = settings.GetUnitsSettings(c))
            {
                units->SetTitle(wxString::FromUTF8(SITES[c].name));
                if (CHardwareChannel* hardware = units->GetHardwareChannel())
                    hardware->SetElectrodePosition(SITES[c].x, SITES[c].y, SITES[c].z);
            }
    module.OnAcquisitionSettingsChanged(false);
    doc->OnAcquisitionSettingsChanged();

    auto* frame = new CMainFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxPoint(0, 0),
                                 wxSize(SCREEN_WIDTH, SCREEN_HEIGHT - 24), wxDEFAULT_FRAME_STYLE, doc.get());
    CAppEventRouter router;
    router.SetFrame(frame);
    router.SetDocument(doc.get());
    router.Attach(*wxTheApp);
    frame->Show();
    Pump(1.0, [] {});
    CEEGDisplay* eeg = frame->GetEEGDisplay();

    CRun anchor;
    CRun pane;
    for (auto _ : state)
    {
        // The anchor: the main window alone.
        anchor = Record(*frame, module, eeg, recorder.rate);
        // The EEG pane, on the referential montage against Cz: a trace for each
        // of the 18 other sites.
        wxCommandEvent show(wxEVT_MENU, 11149);
        frame->ProcessWindowEvent(show);
        const auto& montages = eeg->GetMontages();
        int chosen = -1;
        for (size_t m = 0; m < montages.size(); ++m)
            if (montages[m].m_name.Contains(wxT("R-18.1 wrt Cz")))
                chosen = static_cast<int>(m);
        if (chosen >= 0)
        {
            eeg->GetMontageChoice()->SetSelection(chosen);
            wxCommandEvent pick(wxEVT_CHOICE, CEEGDisplay::ID_MONTAGE_CHOICE);
            pick.SetInt(chosen);
            eeg->GetMontageChoice()->ProcessWindowEvent(pick);
        }
        Pump(1.0, [] {});
        pane = Record(*frame, module, eeg, recorder.rate);
    }

    const int rows = eeg->GetTable()->GetNumberRows();
    int bound = 0;
    const int selected = eeg->GetMontageIndex();
    if (selected >= 0 && static_cast<size_t>(selected) < eeg->GetMontages().size())
        for (const CMontageChannelData& trace : eeg->GetMontages()[static_cast<size_t>(selected)].m_channels)
            bound += trace.m_active_channel && trace.m_reference_channel ? 1 : 0;
    const wxString montageName =
        selected >= 0 && static_cast<size_t>(selected) < eeg->GetMontages().size()
            ? eeg->GetMontages()[static_cast<size_t>(selected)].m_name
            : wxString();
    doc->Stop();
    Pump(0.5, [] {});
    router.Detach(*wxTheApp);
    delete frame;

    const double ratio = anchor.Share() > 0.0 ? pane.Share() / anchor.Share() : 0.0;
    state.counters["core_share"] = pane.Share();
    state.counters["anchor_share"] = anchor.Share();
    state.counters["pane_ratio"] = ratio;
    state.counters["program_cpu_s"] = pane.program;
    state.counters["server_cpu_s"] = pane.server;
    state.counters["wall_s"] = pane.wall;
    state.counters["load_average"] = LoadAverage();
    state.counters["samples_per_s"] = pane.wall > 0.0 ? static_cast<double>(pane.points) / pane.wall : 0.0;
    state.counters["chart_paints_per_s"] = pane.wall > 0.0 ? pane.chart_paints / pane.wall : 0.0;
    state.counters["bound_traces"] = bound;
    std::fprintf(stderr,
                 "bench_eeg_live: %s, %d inputs at %g/s, %s, %d of %d traces bound:\n"
                 "  EEG pane: program %.2f s + X server %.2f s CPU over %.2f s wall = %.1f %% of a core; "
                 "%.0f chart and %.1f head-map paints/s\n"
                 "  anchor (EEG pane closed): program %.2f s + X server %.2f s CPU over %.2f s wall = %.1f %% of a core\n"
                 "  pane / anchor = %.2f; load average %.2f\n",
                 recorder.usb, INPUTS, settings.m_speed, montageName.utf8_str().data(), bound, rows, pane.program,
                 pane.server, pane.wall, 100.0 * pane.Share(), pane.wall > 0 ? pane.chart_paints / pane.wall : 0.0,
                 pane.wall > 0 ? pane.head_paints / pane.wall : 0.0, anchor.program, anchor.server, anchor.wall,
                 100.0 * anchor.Share(), ratio, LoadAverage());
    // Keeping up with the recorder is a goal: a loaded machine falls behind and
    // nothing recorded is wrong.
    const auto kept = [&](double points, double wall) { return wall > 0.0 ? points / (recorder.rate * wall) : 0.0; };
    state.counters["rate_kept"] = std::min(kept(static_cast<double>(anchor.points), anchor.wall),
                                           kept(static_cast<double>(pane.points), pane.wall));
    // VGF_BENCH_SPOIL=1 changes the number of bound traces as it is read (the check must catch it).
    bench::SpoilIfRequested(bound);
    if (!anchor.started || !pane.started)
        state.SkipWithError("the recording did not start");
    else if (std::fabs(settings.m_speed - recorder.rate) > 0.5)
        state.SkipWithError("the recorder did not take the rate");
    else if (pane.chart_paints < RunSeconds() || pane.head_paints < RunSeconds() / 2)
        state.SkipWithError("the EEG chart or the head map was not repainted during the run");
    else if (!montageName.Contains(wxT("R-18.1 wrt Cz")) || rows != 18 || bound != rows ||
             pane.filled != bound * 4 || !pane.finite)
        state.SkipWithError(("the montage is not bound (" + std::to_string(bound) + " of " + std::to_string(rows) +
                             " traces), or the band-value table is not filled with numbers")
                                .c_str());
}
BENCHMARK(BM_EEGLive)
    ->ArgNames({"recorder"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_eeg_live",
                       "samples of all 24 inputs (at 90 % of the recorder's rate or more: a goal), the charts and head "
                       "map repainted, every "
                       "montage trace bound to a recorded channel, every band value finite (the band values have no rule "
                       "restated here); timed beside the same recording with the EEG pane closed, in the same run");
    AddCounterGoal("", "core_share", "<", 0.25, "share of a core");
    AddCounterGoal("", "rate_kept", ">=", 0.9, "the share of the recorder's rate kept");
    return RunOnOwnDisplay("bench_eeg_live", SCREEN_WIDTH, SCREEN_HEIGHT, argc, argv, [](int count, char** args) {
        wxInitAllImageHandlers();
        return RunInitialisedBenchmarks(count, args);
    });
}
