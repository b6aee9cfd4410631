// The analysis window on a 24-hour recording of 16 channels at 100 samples/s
// (8.64 million samples a channel): a frame of scrolling (the scroll bar's step,
// a fifth of the display on) and of zooming (half the display width, then twice
// it), each from the user's command to the last chart painted and the X server
// done. Goal: a frame under 16 ms. Display widths: 10 s, 10 min, 1 h and the
// whole 24 h (the display holds at most 300 000 points, so the wider ones are
// reduced from the recording).
//
// The anchor, in the same run and turn by turn with the analysis window's frames:
// the recording window's frame for the same command on the same document (its
// charts, in the same place). As in the program's frame, the two windows share
// one place, the centre pane of a docking manager's frame, and one is shown at a
// time: each turn shows its window first (not timed), so neither frame pays for
// the other window's redraw. Reported: wall and CPU time (the program and its
// own X server) of both, mean and worst, their ratios, the share of analysis
// frames under 16 ms, and the load average at the start and the end.
//
// Checked: every frame moved the display as asked (the start by a fifth of the
// width, the width halved or doubled), every chart painted in each frame, every
// channel's trace is in the analysis window's picture, and the Max and Mean cells
// of each chart hold the values worked out here from the signals' formula.
#include <benchmark/benchmark.h>

#include "BenchmarkMain.h"
#include "LoadAverage.h"
#include "VirtualDisplay.h"

#include <wx/aui/aui.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "analysiswindow/AnalysisWindow.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymChGraph.h"
#include "data/OnlineBlock.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "mainwin/ChannelTitleStrip.h"
#include "mainwin/MainChartPanel.h"
#include "shared/MainWinChView.h"
#include "mainwin/ProMainWindow.h"
#include "wx/DockManager.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The program's frame, as far as its windows' repaints go: it keeps the theme's
// attributes as the program's frame does.
class CHostFrame : public wxFrame
{
public:
    using wxFrame::wxFrame;
    wxVisualAttributes GetDefaultAttributes() const override
    {
        return m_theme.Get([this] { return wxFrame::GetDefaultAttributes(); });
    }

private:
    CKeptThemeAttributes m_theme{*this};
};

constexpr int CHANNELS = 16;
constexpr int RATE = 100;
constexpr int64_t SAMPLES = 24LL * 3600 * RATE;
constexpr int WINDOW_WIDTH = 1260;
constexpr int WINDOW_HEIGHT = 1060;
constexpr double GOAL_S = 0.016;
constexpr double PI = 3.14159265358979323846;

// Channel c: a sine of its own period around its own level.
double Period(int c)
{
    return 200.0 + 37.0 * c;
}
float Sample(int c, int64_t i)
{
    return static_cast<float>(0.1 * c + 0.8 * std::sin(2.0 * PI * static_cast<double>(i) / Period(c)));
}
wxColour ChannelColour(int c)
{
    return wxColour(static_cast<unsigned char>(15 * c), 0, 128);
}

struct CClocks
{
    double wall = 0.0;
    double cpu = 0.0;   // the program and its X server
    static CClocks Now() { return {WallSeconds(), ProgramCpuSeconds() + Display().PreciseCpuSeconds()}; }
};

// The document with its 24-hour block and a view charting the 16 channels, the
// analysis window and the recording window side by side in frames of one size.
class CRig
{
public:
    bool Start(std::string& error)
    {
        m_doc = std::make_unique<CVgfDocument>();
        m_doc->Initialize();
        CAcquisitionSettings s = m_doc->GetAcquisitionSettings();
        s.m_ain_settings.assign(CHANNELS, CChannelUnitsSettings());
        for (int c = 0; c < CHANNELS; ++c)
        {
            CChannelUnitsSettings& units = s.m_ain_settings[static_cast<size_t>(c)];
            units.SetTitle(wxString::Format(wxS("Ch %d"), c + 1));
            units.SetTop(2.5);
            units.SetBottom(-1.0);
            units.SetColour(ChannelColour(c));
            units.SetModeIndex(0);   // on
            s.m_displayed.set(static_cast<size_t>(c));
        }
        s.m_analog_used = (1u << CHANNELS) - 1u;
        s.SetSpeed(RATE);
        s.SetPointCount(static_cast<int32_t>(SAMPLES));
        CDataModule& module = m_doc->GetDataModule();
        COnlineBlock& block = module.GetBlockList().emplace_back();
        block.GetAcquisitionSettings() = s;
        block.SetBlockNumber(0);
        block.CreateChannels();
        for (int c = 0; c < CHANNELS; ++c)
        {
            CSampleStore& store = block.FindDataChannel(c)->GetSamplesForWriting();
            store.reserve(static_cast<size_t>(SAMPLES));
            for (int64_t i = 0; i < SAMPLES; ++i)
                store.push_back(Sample(c, i));
        }
        module.UpdateBlockList();
        m_doc->SetAcquisitionSettings(s, false, true);
        if (m_doc->CreateNewView() != 0)
        {
            error = "no view could be made";
            return false;
        }
        auto& charts = m_doc->GetCurrentView().m_chart_channels;
        charts.clear();
        for (CDisplayChannel* channel : module.GetDisplayChannelList())
            if (channel->GetKind() == DISPLAY_KIND_ANALOG)
                charts.emplace_back(channel->GetMappedIndex());
        m_doc->ResolveViewChannels();
        if (charts.size() != CHANNELS)
        {
            error = "the view charts " + std::to_string(charts.size()) + " channels";
            return false;
        }
        // Max and Mean between the cursors in every chart's cells.
        m_doc->AddReplaceAwinFn(20116 + 6, -1);
        m_doc->AddReplaceAwinFn(20116 + 8, -1);
        m_doc->SetDisplayStartTime(0.0);
        m_doc->SetDisplayTime(10.0);

        // As in the program: the windows in the centre pane of a docking manager's
        // frame, which GTK paints beneath each of their repaints.
        m_frame =
            new CHostFrame(nullptr, wxID_ANY, wxS("Vellograf"), wxPoint(0, 0), wxSize(WINDOW_WIDTH, WINDOW_HEIGHT));
        m_manager.ManageFrame(m_frame);
        m_centre = new wxPanel(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_STATIC);
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        m_main = new CProMainWindow(m_centre, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, m_doc.get());
        m_analysis = new CAnalysisWindow(m_centre, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, m_doc.get());
        sizer->Add(m_main, 1, wxEXPAND);
        sizer->Add(m_analysis, 1, wxEXPAND);
        m_centre->SetSizer(sizer);
        m_manager.AddPane(m_centre, wxAuiPaneInfo().Name(wxT("Main")).CentrePane().PaneBorder(false));
        m_frame->Show();
        m_manager.Update();
        if (!ShowOnly(false) || !ShowOnly(true))
        {
            error = "a window did not paint its charts when shown";
            return false;
        }
        if (m_analysis->GetChartPanel()->GetBoundCount() != CHANNELS ||
            m_main->GetChartPanel()->GetBoundCount() != CHANNELS)
        {
            error = "a window does not chart the 16 channels";
            return false;
        }
        return true;
    }
    void Stop()
    {
        if (m_frame)
        {
            m_manager.UnInit();
            m_frame->Destroy();
        }
        wxTheApp->ProcessIdle();
        m_frame = nullptr;
        m_doc.reset();
    }
    // Takes the other window's place, as the frame's window switch does, and
    // waits until every chart of it has painted.
    bool ShowOnly(bool analysis)
    {
        CMainChartPanel& panel = analysis ? *m_analysis->GetChartPanel() : *m_main->GetChartPanel();
        const std::vector<int> before = PaintCounts(panel);
        (analysis ? static_cast<wxWindow*>(m_main) : m_analysis)->Hide();
        (analysis ? static_cast<wxWindow*>(m_analysis) : m_main)->Show();
        m_centre->Layout();
        if (analysis)
            m_analysis->ActivateWindow();
        else
        {
            m_main->OnViewChanged();
            m_main->Redraw(false);
        }
        const bool painted = WaitForPaints(panel, before);
        Pump([] { return false; }, 5);
        SyncWithServer();
        // The frame paints at most once a display refresh: the timed frame starts
        // after the refresh that follows this paint, as a user's command would.
        wxMilliSleep(20);
        return painted;
    }

    static bool Pump(const std::function<bool()>& done, int rounds)
    {
        for (int i = 0; i < rounds; ++i)
        {
            wxTheApp->Yield(true);
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
            if (done())
                return true;
            if (i > 20)
                wxMilliSleep(1);
        }
        return done();
    }
    static std::vector<int> PaintCounts(CMainChartPanel& panel)
    {
        std::vector<int> counts;
        for (int i = 0; i < panel.GetBoundCount(); ++i)
            counts.push_back(panel.GetChart(i)->GetPaintCount());
        return counts;
    }
    // Runs the event loop until every chart of the panel has painted since
    // `before` was taken (and the panel still charts as many); false when one
    // was not painted.
    static bool WaitForPaints(CMainChartPanel& panel, const std::vector<int>& before)
    {
        return Pump(
            [&] {
                if (panel.GetBoundCount() != static_cast<int>(before.size()))
                    return false;
                for (int i = 0; i < panel.GetBoundCount(); ++i)
                    if (panel.GetChart(i)->GetPaintCount() == before[static_cast<size_t>(i)])
                        return false;
                return true;
            },
            200000);
    }
    // Runs the command, then the event loop until every chart of the panel has
    // painted again and the X server is done; false when one was not painted.
    static bool Frame(CMainChartPanel& panel, const std::function<void()>& command, CClocks& spent)
    {
        const std::vector<int> before = PaintCounts(panel);
        const CClocks start = CClocks::Now();
        command();
        const bool painted = WaitForPaints(panel, before);
        SyncWithServer();
        const CClocks end = CClocks::Now();
        spent.wall += end.wall - start.wall;
        spent.cpu += end.cpu - start.cpu;
        return painted;
    }

    std::unique_ptr<CVgfDocument> m_doc;
    CDockManager m_manager;
    wxFrame* m_frame = nullptr;
    wxPanel* m_centre = nullptr;
    CAnalysisWindow* m_analysis = nullptr;
    CProMainWindow* m_main = nullptr;
};

CRig& Rig()
{
    static CRig rig;
    return rig;
}

// Channels none of whose trace pixels is in the picture's chart area of the slot.
int ChannelsWithoutTrace(CAnalysisWindow& window)
{
    const wxImage picture = window.GetWindowBitmap().ConvertToImage();
    CMainChartPanel& panel = *window.GetChartPanel();
    int missing = 0;
    for (int c = 0; c < CHANNELS; ++c)
    {
        const wxColour colour = ChannelColour(c);
        const wxRect area(panel.GetPosition() + panel.GetSashWindow(c)->GetPosition() + panel.GetChart(c)->GetPosition(),
                          panel.GetChart(c)->GetSize());
        bool seen = false;
        for (int y = area.y; y < area.GetBottom() && !seen; ++y)
            for (int x = area.x; x < area.GetRight() && !seen; ++x)
                seen = x < picture.GetWidth() && y < picture.GetHeight() && picture.GetRed(x, y) == colour.Red() &&
                       picture.GetGreen(x, y) == colour.Green() && picture.GetBlue(x, y) == colour.Blue();
        missing += seen ? 0 : 1;
    }
    return missing;
}

// The Max and Mean cells against the formula, where the display holds every sample.
std::string CheckCells(CAnalysisWindow& window, CVgfDocument& doc)
{
    const CDisplayState& state = DisplayState();
    const int64_t start = std::llround(doc.GetDisplayStartTime() * RATE);
    const int64_t c1 = std::min(state.m_cursor1, state.m_cursor2);
    const int64_t c2 = std::max(state.m_cursor1, state.m_cursor2);
    for (int c = 0; c < CHANNELS; ++c)
    {
        double largest = -1e9;
        double sum = 0.0;
        for (int64_t i = start + c1; i <= start + c2; ++i)
        {
            largest = std::max(largest, static_cast<double>(Sample(c, i)));
            sum += Sample(c, i);
        }
        const double mean = sum / static_cast<double>(c2 - c1 + 1);
        CChannelTitleStrip* strip = window.GetChartPanel()->GetTitleStrip(c);
        double shownMax = NAN;
        double shownMean = NAN;
        if (!strip || !strip->GetCellText(0).ToCDouble(&shownMax) || !strip->GetCellText(1).ToCDouble(&shownMean))
            return "chart " + std::to_string(c) + " has no values";
        // VGF_BENCH_SPOIL=1 changes the first chart's Max as it is read (the check must catch it).
        if (c == 0)
            bench::SpoilIfRequested(shownMax);
        if (std::fabs(shownMax - largest) > 6e-4 || std::fabs(shownMean - mean) > 6e-4)
            return "chart " + std::to_string(c) + " shows Max " + std::to_string(shownMax) + " and Mean " +
                   std::to_string(shownMean) + " for " + std::to_string(largest) + " and " + std::to_string(mean);
    }
    return {};
}

// range(0): display width in seconds; range(1): 0 scroll, 1 zoom (each window's
// frame halves the width in one turn and doubles it in the next).
void BM_AnalysisWindowFrame(benchmark::State& state)
{
    CRig& rig = Rig();
    CVgfDocument& doc = *rig.m_doc;
    const double width = static_cast<double>(state.range(0));
    const bool zoom = state.range(1) != 0;
    const double total = static_cast<double>(SAMPLES) / RATE;
    doc.SetDisplayStartTime(0.0);
    doc.SetDisplayTime(width);

    std::string fault;
    CClocks analysis, main;
    int64_t frames = 0;
    int64_t underGoal = 0;
    double worst = 0.0;
    double worstCpu = 0.0;
    double mainWorst = 0.0;
    double mainWorstCpu = 0.0;
    const double loadBefore = LoadAverage();
    auto scrollBar = [](wxWindow* window, int id) {
        wxScrollEvent step(wxEVT_SCROLL_LINEDOWN, id, 0, wxHORIZONTAL);
        step.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(step);
    };
    for (auto _ : state)
    {
        // Room to scroll on (not timed).
        if (!zoom && doc.GetDisplayStartTime() + 1.5 * doc.GetDisplayTime() > total)
            doc.SetDisplayStartTime(0.0);
        const bool half = frames % 2 == 0;
        if (!rig.ShowOnly(true) && fault.empty())
            fault = "the analysis window did not paint its charts when shown";
        // The analysis window's frame.
        const double startBefore = doc.GetDisplayStartTime();
        const double widthBefore = doc.GetDisplayTime();
        CClocks frame;
        const bool painted = CRig::Frame(*rig.m_analysis->GetChartPanel(),
                                         [&] {
                                             if (!zoom)
                                                 scrollBar(rig.m_analysis, CAnalysisWindow::ID_TIME_SCROLL);
                                             else
                                             {
                                                 half ? doc.OnDisplayHalf() : doc.OnDisplayDouble();
                                                 rig.m_analysis->Redraw(false);
                                             }
                                         },
                                         frame);
        state.SetIterationTime(frame.wall);
        analysis.wall += frame.wall;
        analysis.cpu += frame.cpu;
        worst = std::max(worst, frame.wall);
        worstCpu = std::max(worstCpu, frame.cpu);
        underGoal += frame.wall < GOAL_S ? 1 : 0;
        if (!painted && fault.empty())
            fault = "a chart of the analysis window was not painted";
        if (!zoom && std::fabs(doc.GetDisplayStartTime() - (startBefore + widthBefore / 5.0)) > 1e-6 && fault.empty())
            fault = "the scroll step moved the display from " + std::to_string(startBefore) + " s to " +
                    std::to_string(doc.GetDisplayStartTime()) + " s";
        if (zoom && std::fabs(doc.GetDisplayTime() - (half ? widthBefore / 2.0 : widthBefore * 2.0)) > 1e-6 &&
            fault.empty())
            fault = "the zoom made the width " + std::to_string(doc.GetDisplayTime()) + " s from " +
                    std::to_string(widthBefore) + " s";

        // The recording window's frame for the same command (the anchor).
        if (!rig.ShowOnly(false) && fault.empty())
            fault = "the recording window did not paint its charts when shown";
        CClocks anchor;
        const bool mainPainted = CRig::Frame(*rig.m_main->GetChartPanel(),
                                             [&] {
                                                 if (!zoom)
                                                     scrollBar(rig.m_main, CProMainWindow::ID_DISPLAY_SCROLL);
                                                 else
                                                 {
                                                     // As the View menu's command redraws it.
                                                     half ? doc.OnDisplayHalf() : doc.OnDisplayDouble();
                                                     rig.m_main->Redraw(true);
                                                 }
                                             },
                                             anchor);
        main.wall += anchor.wall;
        main.cpu += anchor.cpu;
        mainWorst = std::max(mainWorst, anchor.wall);
        mainWorstCpu = std::max(mainWorstCpu, anchor.cpu);
        if (!mainPainted && fault.empty())
            fault = "a chart of the recording window was not painted";
        ++frames;
    }
    const double loadAfter = LoadAverage();

    // The last picture shows every trace; where the display holds every sample the
    // cells hold the signals' values.
    rig.ShowOnly(true);
    if (fault.empty())
        if (const int missing = ChannelsWithoutTrace(*rig.m_analysis))
            fault = std::to_string(missing) + " channels have no trace in the analysis window";
    if (fault.empty() && doc.GetDisplayTime() * RATE <= doc.GetDataModule().GetDisplaySettings().m_max_display_length)
        fault = CheckCells(*rig.m_analysis, doc);
    if (!fault.empty())
        state.SkipWithError(fault.c_str());

    const double n = static_cast<double>(std::max<int64_t>(frames, 1));
    state.counters["analysis_wall_ms"] = analysis.wall / n * 1e3;
    state.counters["analysis_cpu_ms"] = analysis.cpu / n * 1e3;
    state.counters["analysis_worst_ms"] = worst * 1e3;
    state.counters["analysis_worst_cpu_ms"] = worstCpu * 1e3;
    state.counters["main_worst_ms"] = mainWorst * 1e3;
    state.counters["main_worst_cpu_ms"] = mainWorstCpu * 1e3;
    state.counters["main_wall_ms"] = main.wall / n * 1e3;
    state.counters["main_cpu_ms"] = main.cpu / n * 1e3;
    state.counters["x_main_wall"] = main.wall > 0.0 ? analysis.wall / main.wall : 0.0;
    state.counters["x_main_cpu"] = main.cpu > 0.0 ? analysis.cpu / main.cpu : 0.0;
    state.counters["under_16ms"] = static_cast<double>(underGoal) / n;
    // What the display held: at most 300 000 points of the recording's 100 a second.
    state.counters["shown_s"] = doc.GetDataModule().GetDisplayWidth();
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = loadAfter;
}
BENCHMARK(BM_AnalysisWindowFrame)
    ->ArgNames({"width_s", "zoom"})
    ->Args({10, 0})
    ->Args({600, 0})
    ->Args({3600, 0})
    ->Args({86400, 0})
    ->Args({10, 1})
    ->Args({600, 1})
    ->Args({3600, 1})
    ->Args({86400, 1})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_analysis_window",
                       "every frame moved the display as asked, every chart painted, every channel's trace in the "
                       "picture, the Max and Mean cells against the signals' formula worked out here; timed beside the "
                       "recording window's frame for the same command on the same document, turn by turn in the same run");
    AddCounterGoal("", "analysis_worst_ms", "<", 16.0, "slowest analysis-window frame ms");
    AddCounterGoal("", "main_worst_ms", "<", 16.0, "slowest main-window frame ms");
    return RunOnOwnDisplay("bench_analysis_window", WINDOW_WIDTH + 40, WINDOW_HEIGHT + 40, argc, argv,
                           [](int count, char** args) {
                               std::string error;
                               if (!Rig().Start(error))
                               {
                                   std::fprintf(stderr, "bench_analysis_window: %s\n", error.c_str());
                                   Rig().Stop();
                                   return 1;
                               }
                               const int status = RunInitialisedBenchmarks(count, args);
                               Rig().Stop();
                               return status;
                           });
}
