// Live scrolling in the main chart panel: 16 channels recorded at 10 kHz, a
// 10-second display (100 000 samples per trace) moving on at every new-data
// event. Each iteration takes one event's worth of samples into the online
// rings and repaints every chart (offscreen bitmap, then copied to the window).
// "core_share" is the drawing time per event times the events per second: the
// share of one core the live display takes (goal: under 0.25), in wall time of
// the GUI thread, so waiting for the X server counts too. Needs a display
// (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymBaseChart.h"
#include "charts/KymChGraph.h"
#include "document/VgfDocument.h"
#include "mainwin/MainChartPanel.h"

#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{
constexpr int CHANNELS = 16;
constexpr int RATE = 10000;
constexpr int DISPLAY_SECONDS = 10;
constexpr int WINDOW = RATE * DISPLAY_SECONDS;
constexpr int RING = 2 * WINDOW;

float Sample(int c, int64_t i)
{
    return static_cast<float>(std::sin(i * 2e-3 * (c + 1)) * 0.8 + ((i * 7919) % 101) * 0.001);
}

void BM_LiveScroll(benchmark::State& state)
{
    const int eventsPerSecond = static_cast<int>(state.range(0));
    // 0: the windows repaint (offscreen bitmap copied to the screen);
    // 1: the whole panel rendered into one picture (the copy command's road).
    const bool picture = state.range(1) != 0;
    const int perEvent = RATE / eventsPerSecond;

    std::vector<CChannelUnitsSettings> settings(CHANNELS);
    std::vector<std::unique_ptr<CDisplayChannel>> channels;
    std::vector<CDisplayRing> rings(CHANNELS, CDisplayRing(RING, 0.0f));
    for (int c = 0; c < CHANNELS; ++c)
    {
        CChannelUnitsSettings& s = settings[static_cast<size_t>(c)];
        s.SetTop(1.0);
        s.SetBottom(-1.0);
        s.SetColour(wxColour(static_cast<unsigned char>(15 * c), 0, 128));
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

    CDisplayState& display = DisplayState();
    display.m_num_data_points = WINDOW;
    display.m_num_online_points = WINDOW;
    display.m_buffer_start_index = 0;

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1920, 1080));
    auto* panel = new CMainChartPanel(0, frame, CMainChartPanel::MAIN_PANEL_ID, wxPoint(0, 0), wxSize(1900, 1000),
                                      wxTAB_TRAVERSAL, &document);
    frame->Show();
    panel->ChangeView();
    panel->EnterRecordingMode();
    // Let the windows appear before the first paint is timed.
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    for (int i = 0; i < 50 && loop.Pending(); ++i)
        loop.Dispatch();
    wxBitmap bitmap;

    int64_t written = 0;
    for (auto _ : state)
    {
        // What the worker does between two new-data events (not timed).
        state.PauseTiming();
        for (int c = 0; c < CHANNELS; ++c)
        {
            CDisplayRing& ring = rings[static_cast<size_t>(c)];
            for (int k = 0; k < perEvent; ++k)
                ring[static_cast<size_t>((written + k) % RING)] = Sample(c, written + k);
        }
        written += perEvent;
        display.m_buffer_start_index = static_cast<int32_t>((written > WINDOW ? written - WINDOW : 0) % RING);
        state.ResumeTiming();

        // The new-data event: every chart repaints now.
        if (picture)
            panel->GetChartsBitmap(bitmap);
        else
        {
            panel->RedrawCharts();
            for (int slot = 0; slot < panel->GetCreatedCount(); ++slot)
                panel->GetChart(slot)->Update();
        }
    }
    // elapsed / (iterations / events per second) = time per event x events per second.
    state.counters["core_share"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / eventsPerSecond,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(CHANNELS) * perEvent);
    panel->LeaveRecordingMode();
    // At once: a deferred destruction would let the next run paint charts
    // whose channels are gone.
    delete frame;
}
BENCHMARK(BM_LiveScroll)
    ->ArgNames({"events_per_s", "picture"})
    ->Args({10, 0})
    ->Args({20, 0})
    ->Args({20, 1})
    ->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // The document keeps its working folder in a temporary folder.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "vgf_bench_live_scroll";
    std::filesystem::create_directories(folder);
    setenv("VGF_WORKING_FOLDER", folder.c_str(), 1);
    wxApp::SetInstance(new wxApp);
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
