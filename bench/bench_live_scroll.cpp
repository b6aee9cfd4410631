// Live scrolling in the main chart panel: 16 channels recorded at 10 kHz, a
// 10-second display (100 000 samples per trace) moving on at every new-data
// event. Each iteration takes one event's worth of samples into the online
// rings, asks every chart to repaint (as the main window does on a new-data
// event) and lets the event loop paint them, then waits until the X server has
// done all it was asked.
//
// The cost is counted as the user pays it: the program's CPU time plus that of
// the X server. The benchmark starts its own virtual display (Xvfb, on a free
// display number) so that no other client's drawing is counted, and reads the
// server's CPU time from /proc. "core_share" is CPU per event (program + server)
// times the events per second: the share of one core the live display takes
// (goal: under 0.25 at 10 events a second). The first event (new windows and
// pictures) is reported apart from the steady ones.
//
// The benchmark's time is wall time per event, which includes waiting for the
// toolkit's next frame; the CPU figures are the counters.
//
// The run checks that the work happened: every chart painted once per event, read
// the whole window of its ring, and the screen (read back from the X server) shows
// its newest drawing pixel for pixel, trace included.
#include <benchmark/benchmark.h>

#include "BenchmarkMain.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymBaseChart.h"
#include "charts/KymChGraph.h"
#include "document/VgfDocument.h"
#include "mainwin/MainChartPanel.h"
#include "support/ScreenShot.h"

#include "VirtualDisplay.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int CHANNELS = 16;
constexpr int RATE = 10000;
constexpr int DISPLAY_SECONDS = 10;
constexpr int WINDOW = RATE * DISPLAY_SECONDS;
constexpr int RING = 2 * WINDOW;
constexpr int SCREEN_WIDTH = 1920;
constexpr int SCREEN_HEIGHT = 1200;

// CPU and wall time at one moment.
struct CClocks
{
    double wall;
    double program;
    double server;
    static CClocks Now() { return {WallSeconds(), ProgramCpuSeconds(), Display().PreciseCpuSeconds()}; }
};

float Sample(int c, int64_t i)
{
    return static_cast<float>(std::sin(i * 2e-3 * (c + 1)) * 0.8 + ((i * 7919) % 101) * 0.001);
}

wxColour ChannelColour(int c)
{
    return wxColour(static_cast<unsigned char>(15 * c), 0, 128);
}

// Columns of the rectangle that hold the colour somewhere.
int ColumnsWith(const wxImage& image, const wxRect& rect, const wxColour& colour)
{
    int columns = 0;
    for (int x = std::max(rect.x, 0); x < std::min(rect.GetRight() + 1, image.GetWidth()); ++x)
        for (int y = std::max(rect.y, 0); y < std::min(rect.GetBottom() + 1, image.GetHeight()); ++y)
            if (image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                image.GetBlue(x, y) == colour.Blue())
            {
                ++columns;
                break;
            }
    return columns;
}

void BM_LiveScroll(benchmark::State& state)
{
    const int eventsPerSecond = static_cast<int>(state.range(0));
    // 0: the charts repaint through the event loop, as on screen;
    // 1: the whole panel rendered into one picture (the copy command's road).
    const bool picture = state.range(1) != 0;
    const int perEvent = RATE / eventsPerSecond;

    std::vector<CChannelUnitsSettings> settings(CHANNELS);
    int64_t written = 0;
    std::vector<std::unique_ptr<CDisplayChannel>> channels;
    std::vector<CDisplayRing> rings(CHANNELS, CDisplayRing(RING, 0.0f));
    for (int c = 0; c < CHANNELS; ++c)
    {
        CChannelUnitsSettings& s = settings[static_cast<size_t>(c)];
        s.SetTop(1.0);
        s.SetBottom(-1.0);
        s.SetColour(ChannelColour(c));
        channels.push_back(std::make_unique<CDisplayChannel>(static_cast<uint32_t>(c), DISPLAY_KIND_ANALOG, &s));
        channels.back()->AttachOnlineBuffer(&rings[static_cast<size_t>(c)], WINDOW, RING, nullptr);
    }

    CVgfDocument document;
    document.Initialize();
    auto& list = document.GetCurrentView().m_chart_channels;
    list.clear();
    for (int c = 0; c < CHANNELS; ++c)
    {
        Dspl_Channel_info entry(c);
        entry.m_display_channel = channels[static_cast<size_t>(c)].get();
        list.push_back(entry);
    }

    // A recording already under way: the whole window holds signal.
    auto record = [&](int samples) {
        for (int c = 0; c < CHANNELS; ++c)
        {
            CDisplayRing& ring = rings[static_cast<size_t>(c)];
            for (int k = 0; k < samples; ++k)
                ring[static_cast<size_t>((written + k) % RING)] = Sample(c, written + k);
        }
        written += samples;
    };
    record(WINDOW);
    CDisplayState& display = DisplayState();
    display.m_num_data_points = WINDOW;
    display.m_num_online_points = WINDOW;
    display.m_buffer_start_index = 0;

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(SCREEN_WIDTH, 1080));
    auto* panel = new CMainChartPanel(0, frame, CMainChartPanel::MAIN_PANEL_ID, wxPoint(0, 0), wxSize(1900, 1000),
                                      wxTAB_TRAVERSAL, &document);
    frame->Show();
    panel->ChangeView();
    panel->EnterRecordingMode();
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    // Let the windows appear before the first event is timed.
    auto drain = [&loop]() {
        while (loop.Pending())
            loop.Dispatch();
    };
    const double settle = WallSeconds() + 2.0;
    while (WallSeconds() < settle)
    {
        drain();
        loop.DispatchTimeout(50);
    }
    SyncWithServer();
    drain();

    std::vector<CkymChGraph*> charts;
    for (int slot = 0; slot < panel->GetCreatedCount(); ++slot)
        if (panel->GetSashWindow(slot)->IsShown())
            charts.push_back(panel->GetChart(slot));
    std::vector<int> paintsBefore;
    for (CkymChGraph* chart : charts)
        paintsBefore.push_back(chart->GetPaintCount());

    wxBitmap bitmap;
    bool stalled = false;
    int64_t events = 0;
    CClocks first{};
    CClocks steady{};
    double steadyServerTicks = 0.0;
    for (auto _ : state)
    {
        // What the worker does between two new-data events (not timed).
        state.PauseTiming();
        record(perEvent);
        display.m_buffer_start_index = static_cast<int32_t>((written - WINDOW) % RING);
        const double ticksBefore = Display().CpuSeconds();
        const CClocks before = CClocks::Now();
        state.ResumeTiming();

        // The new-data event: every chart is asked to repaint, and the event loop
        // paints them.
        if (picture)
            panel->GetChartsBitmap(bitmap);
        else
        {
            std::vector<int> counts;
            for (CkymChGraph* chart : charts)
                counts.push_back(chart->GetPaintCount());
            panel->RedrawCharts();
            const double limit = WallSeconds() + 60.0;
            auto painted = [&]() {
                for (size_t k = 0; k < charts.size(); ++k)
                    if (charts[k]->GetPaintCount() == counts[k])
                        return false;
                return true;
            };
            while (!painted() && WallSeconds() < limit)
                loop.DispatchTimeout(100);
            stalled = stalled || !painted();
            drain();
        }
        SyncWithServer();

        state.PauseTiming();
        const CClocks after = CClocks::Now();
        if (events == 0)
            first = {after.wall - before.wall, after.program - before.program, after.server - before.server};
        else
        {
            steady.wall += after.wall - before.wall;
            steady.program += after.program - before.program;
            steady.server += after.server - before.server;
            steadyServerTicks += Display().CpuSeconds() - ticksBefore;
        }
        ++events;
        state.ResumeTiming();
    }

    // The work happened: each chart painted every event, read the whole window,
    // and the screen (or the picture) shows its newest drawing, pixel for pixel, with
    // the trace across it.
    std::string fault;
    if (stalled)
        fault = "a chart was not painted within 60 s";
    if (charts.size() != CHANNELS)
        fault = "expected " + std::to_string(CHANNELS) + " charts, got " + std::to_string(charts.size());
    wxImage image = picture ? bitmap.ConvertToImage()
                            : ScreenShot(wxRect(panel->GetScreenPosition(), panel->GetClientSize()));
    // VGF_BENCH_SPOIL=1 changes a pixel of the first chart as read back (the check must catch it).
    if (!charts.empty() && image.IsOk())
    {
        const wxRect first(panel->GetSashWindow(0)->GetPosition() + charts[0]->GetPosition(), charts[0]->GetSize());
        SpoilPixelIfRequested(image, first.x + first.width / 2, first.y + first.height / 2);
    }
    const char* where = picture ? "the picture" : "the screen";
    if (fault.empty() && !image.IsOk())
        fault = std::string("could not read ") + where;
    for (size_t k = 0; k < charts.size() && fault.empty(); ++k)
    {
        CkymChGraph* chart = charts[k];
        const std::string name = "chart " + std::to_string(k);
        const wxRect area(panel->GetSashWindow(static_cast<int>(k))->GetPosition() + chart->GetPosition(),
                          chart->GetSize());
        if (!picture && chart->GetPaintCount() - paintsBefore[k] < events)
            fault = name + " missed a paint";
        else if (chart->GetNumPoints() != WINDOW)
            fault = name + " did not read the whole window";
        else if (ColumnsWith(image, area, ChannelColour(static_cast<int>(k))) < area.width * 8 / 10)
            fault = "the trace of " + name + " is not on " + where;
        else if (const int differing = DifferingPixels(image.GetSubImage(area),
                                                       chart->RenderBitmap(area.width, area.height).ConvertToImage()))
            fault = std::to_string(differing) + " pixels of " + name + " on " + where + " differ from its drawing";
    }
    if (!fault.empty())
        state.SkipWithError(fault.c_str());

    const double steadyEvents = static_cast<double>(std::max<int64_t>(events - 1, 1));
    // CPU per event x events per second = share of one core.
    const double program = steady.program / steadyEvents * eventsPerSecond;
    const double server = steadyServerTicks / steadyEvents * eventsPerSecond;
    state.counters["core_share"] = program + server;
    state.counters["program_share"] = program;
    state.counters["server_share"] = server;
    // The same server share from the scheduler's nanosecond accounts (a check on
    // the tick counts above).
    state.counters["server_share_ns"] = steady.server / steadyEvents * eventsPerSecond;
    state.counters["first_cpu_ms"] = (first.program + first.server) * 1e3;
    state.counters["first_wall_ms"] = first.wall * 1e3;
    state.counters["steady_cpu_ms"] = (steady.program + steadyServerTicks) / steadyEvents * 1e3;
    state.counters["steady_wall_ms"] = steady.wall / steadyEvents * 1e3;
    // Samples read per event: the whole window of every channel.
    state.SetItemsProcessed(events * static_cast<int64_t>(CHANNELS) * WINDOW);
    panel->LeaveRecordingMode();
    // At once: a deferred destruction would let the next run paint charts
    // whose channels are gone.
    delete frame;
}
BENCHMARK(BM_LiveScroll)
    ->ArgNames({"events_per_s", "picture"})
    ->Args({10, 0})
    ->Args({20, 0})
    ->Args({10, 1})
    // 10 s of recording at 10 events a second.
    ->Iterations(101)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_live_scroll",
                       "every chart painted once per event over the whole window of its ring, and the screen read back "
                       "from the X server showing each chart's newest drawing pixel for pixel (the drawing itself is the "
                       "program's, not restated); no timing anchor: the figure is a share of a core at ten events a "
                       "second");
    AddCounterGoal("", "core_share", "<", 0.25, "share of a core");
    return RunOnOwnDisplay("bench_live_scroll", SCREEN_WIDTH, SCREEN_HEIGHT, argc, argv, [](int count, char** args) {
        return RunInitialisedBenchmarks(count, args);
    });
}
