// The scope window's redraw with 1000 sweeps of 16 channels all shown: the data
// module lays every sweep onto the display channels and averages them, then the
// 16 scope charts draw the overlaid sweeps in grey and their average in red, each
// into its picture, as the window does on each redraw. Goal: under 50 ms of wall
// time per redraw. Needs a display (run under xvfb-run).
//
// The run checks its own work: every display channel holds all the sweeps, its
// average equals the mean computed here from the sweeps' formula, and the pictures
// show the average's red and the overlaid sweeps' grey, the grey exactly where the
// sweeps reach as worked out here sample by sample.
//
// Figures per redraw: wall time (the benchmark's Time), "cpu_ms" (CPU time of every
// thread of the process, helpers included), "laying_ms" and "drawing_ms" (wall, the
// data module and the charts), and the anchor of the same run, "copy_ms": one plain
// copy of every sample the redraw shows (the least any redraw that reads them all
// does), with "x_copy" the redraw's wall time over it; "load" is the one-minute load
// average when the run ended.
#include <benchmark/benchmark.h>

#include "CpuTime.h"
#include "LoadAverage.h"
#include "RunFolder.h"
#include "ToolkitMain.h"

#include <wx/frame.h>
#include <wx/image.h>

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymBaseChart.h"
#include "charts/KymChGraph.h"
#include "data/OnlineBlock.h"
#include "datamodule/DataModule.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int SWEEPS = 1000;
constexpr int CHANNELS = 16;
constexpr int POINTS = 1000;   // 1 s at 1000 samples/s
constexpr int WIDTH = 800;
constexpr int HEIGHT = 40;

// Sweep b, channel c, sample i: a wave that moves with the sweep, so that the
// average is known in closed form.
float Sample(int b, int c, int i)
{
    return static_cast<float>(0.3 * std::sin(0.01 * i + 0.1 * c) + 0.01 * (b % 100) - 0.5);
}

// The mean over the sweeps at sample i: the wave plus the mean of 0.01 (b mod 100) - 0.5.
double ExpectedAverage(int c, int i)
{
    double offsets = 0.0;
    for (int b = 0; b < SWEEPS; ++b)
        offsets += 0.01 * (b % 100) - 0.5;
    return 0.3 * std::sin(0.01 * i + 0.1 * c) + offsets / SWEEPS;
}

// The pixels the overlaid sweeps (all but the first, which is drawn over them in
// its own colour) cover on chart c, worked out sample by sample from the sweeps'
// formula: column x holds samples floor(x n / w) up to floor((x + 1) n / w), its
// band reaches to the next column's first sample, rows floor(y - half + 0.5) up to
// floor(y + half + 0.5), y = h - h (v - bottom) / range rounded as the chart rounds.
std::vector<bool> OverlaidPixels(int c, double half)
{
    std::vector<bool> lit(static_cast<size_t>(WIDTH) * HEIGHT);
    auto y = [](float v) {
        const float normalised = static_cast<float>((static_cast<double>(v) + 1.0) / 2.0);
        return static_cast<double>(static_cast<float>(HEIGHT - HEIGHT * normalised));
    };
    for (int b = 1; b < SWEEPS; ++b)
        for (int x = 0; x < WIDTH; ++x)
        {
            const int from = x * POINTS / WIDTH;
            const int to = std::min((x + 1) * POINTS / WIDTH, POINTS);
            const int joined = x + 1 < WIDTH && to < POINTS ? to + 1 : to;
            double lo = HUGE_VAL, hi = -HUGE_VAL;
            for (int i = from; i < joined; ++i)
            {
                lo = std::min(lo, y(Sample(b, c, i)));
                hi = std::max(hi, y(Sample(b, c, i)));
            }
            const int top = static_cast<int>(std::floor(lo - half + 0.5));
            const int bottom = std::max(static_cast<int>(std::floor(hi + half + 0.5)), top + 1);
            for (int row = std::max(top, 0); row < std::min(bottom, HEIGHT); ++row)
                lit[static_cast<size_t>(row) * WIDTH + static_cast<size_t>(x)] = true;
        }
    return lit;
}

int CountNear(const wxImage& image, const wxColour& colour)
{
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            count += std::abs(image.GetRed(x, y) - colour.Red()) < 8 &&
                     std::abs(image.GetGreen(x, y) - colour.Green()) < 8 &&
                     std::abs(image.GetBlue(x, y) - colour.Blue()) < 8;
    return count;
}

void BM_ScopeOverlayAndAverage(benchmark::State& state)
{
    const std::filesystem::path folder = MakeRunFolder("vgf_bench_scope");
    auto module = std::make_unique<CDataModule>();
    module->GetAcquisitionSettings().m_speed = 1000.0;
    for (int b = 0; b < SWEEPS; ++b)
    {
        COnlineBlock& block = module->GetBlockList().emplace_back();
        CAcquisitionSettings s;
        s.m_ain_settings.assign(CHANNELS, CChannelUnitsSettings());
        s.m_analog_used = (1u << CHANNELS) - 1u;   // one bit per input in use
        s.SetSpeed(1000.0);
        s.SetPointCount(POINTS);
        block.GetAcquisitionSettings() = s;
        block.SetBlockNumber(b);
        block.CreateChannels();
        for (int c = 0; c < CHANNELS; ++c)
        {
            CSampleStore& samples = block.FindDataChannel(c)->GetSamplesForWriting();
            for (int i = 0; i < POINTS; ++i)
                samples.push_back(Sample(b, c, i));
        }
        block.SetWorkingFolder(wxString::FromUTF8(folder.string()));
    }
    module->UpdateBlockList();
    std::vector<CChannelUnitsSettings> units(CHANNELS);
    for (int c = 0; c < CHANNELS; ++c)
    {
        units[static_cast<size_t>(c)].SetTop(1.0);
        units[static_cast<size_t>(c)].SetBottom(-1.0);
        module->GetDisplayChannels().emplace_back(static_cast<uint32_t>(c), DISPLAY_KIND_ANALOG,
                                                  &units[static_cast<size_t>(c)]);
    }
    const std::vector<int32_t> selection(SWEEPS, 1);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    std::vector<CkymChGraph*> charts;
    for (CDisplayChannel& channel : module->GetDisplayChannels())
    {
        auto* chart = new CkymChGraph(frame, wxID_ANY);
        chart->SetSweepOverlay(true);
        chart->SetCursorMode(0, 1, 1, false);
        chart->SetDisplayChannels(&channel, nullptr);
        charts.push_back(chart);
    }
    CkymBaseChart::ShowAverage(true);

    std::vector<wxBitmap> pictures(charts.size());
    int64_t redraws = 0;
    double layingSeconds = 0.0;
    double drawingSeconds = 0.0;
    double cpuSeconds = 0.0;
    double copySeconds = 0.0;
    std::vector<float> copied;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state)
    {
        const double cpuBegin = ProcessCpuSeconds();
        const Clock::time_point begin = Clock::now();
        int sweep = 0;
        double blockStart = 0.0, startInBlock = 0.0, displayStart = 0.0, displayTime = 1.0;
        float speed = 0.0f;
        module->UpdateScopeDisplayGraph(false, sweep, blockStart, startInBlock, displayStart, displayTime, speed,
                                        selection);
        const Clock::time_point laid = Clock::now();
        for (size_t k = 0; k < charts.size(); ++k)
        {
            charts[k]->Redraw();
            pictures[k] = charts[k]->RenderBitmap(WIDTH, HEIGHT);
        }
        benchmark::DoNotOptimize(pictures);
        const Clock::time_point drawn = Clock::now();
        cpuSeconds += ProcessCpuSeconds() - cpuBegin;
        layingSeconds += std::chrono::duration<double>(laid - begin).count();
        drawingSeconds += std::chrono::duration<double>(drawn - laid).count();
        ++redraws;
        // The anchor, untimed by the benchmark's own clock.
        state.PauseTiming();
        const Clock::time_point copyBegin = Clock::now();
        size_t at = 0;
        for (const CDisplayChannel& channel : module->GetDisplayChannels())
        {
            const CSampleStore& buffer = channel.GetDisplayBuffer();
            copied.resize(std::max(copied.size(), at + buffer.size()));
            std::copy(buffer.begin(), buffer.end(), copied.begin() + static_cast<std::ptrdiff_t>(at));
            at += buffer.size();
        }
        benchmark::DoNotOptimize(copied.data());
        benchmark::ClobberMemory();
        copySeconds += std::chrono::duration<double>(Clock::now() - copyBegin).count();
        state.ResumeTiming();
    }

    std::string fault;
    const CDisplayState& display = DisplayState();
    if (display.m_num_data_points != POINTS)
        fault = "the display is not one sweep long";
    for (int c = 0; c < CHANNELS && fault.empty(); ++c)
    {
        const CDisplayChannel& channel = module->GetDisplayChannels()[static_cast<size_t>(c)];
        if (channel.GetDisplayBuffer().size() != static_cast<size_t>(SWEEPS) * POINTS)
            fault = "channel " + std::to_string(c) + " does not hold every sweep";
        else if (channel.GetAverageBuffer().size() != static_cast<size_t>(POINTS))
            fault = "channel " + std::to_string(c) + " has no average";
        else
            // Every sample of the average (VGF_BENCH_SPOIL=1 changes one of the first
            // channel's as it is read: the check must catch it).
            fault = bench::CompareAll(
                "channel " + std::to_string(c) + " average", channel.GetAverageBuffer(),
                [&](int64_t i) { return ExpectedAverage(c, static_cast<int>(i)); }, c == 0, 1e-4);
    }
    for (size_t k = 0; k < pictures.size() && fault.empty(); ++k)
    {
        const wxImage image = pictures[k].ConvertToImage();
        if (CountNear(image, wxColour(255, 0, 0)) < WIDTH / 2)
            fault = "chart " + std::to_string(k) + " shows no average";
        else if (CountNear(image, wxColour(175, 175, 175)) < WIDTH / 2)
            fault = "chart " + std::to_string(k) + " shows no overlaid sweeps";
        // The grey of the overlaid sweeps lies exactly where they reach, except
        // where the first sweep, the average or the title is drawn over it.
        const double half = std::max(CkymBaseChart::SharedSettings().m_graph_line_width, 1) / 2.0;
        const std::vector<bool> lit = OverlaidPixels(static_cast<int>(k), half);
        size_t reached = 0, grey = 0;
        for (int y = 0; y < HEIGHT && fault.empty(); ++y)
            for (int x = 0; x < WIDTH; ++x)
            {
                const bool isGrey =
                    image.GetRed(x, y) == 175 && image.GetGreen(x, y) == 175 && image.GetBlue(x, y) == 175;
                const bool inside = lit[static_cast<size_t>(y) * WIDTH + static_cast<size_t>(x)];
                reached += inside;
                grey += inside && isGrey;
                if (isGrey && !inside)
                {
                    fault = "chart " + std::to_string(k) + " shows grey at " + std::to_string(x) + ", " +
                            std::to_string(y) + " where no overlaid sweep reaches";
                    break;
                }
            }
        if (fault.empty() && grey * 2 < reached)
            fault = "chart " + std::to_string(k) + " leaves out most of the overlaid sweeps' pixels";
    }
    if (!fault.empty())
        state.SkipWithError(fault.c_str());
    // Where the time goes: the data module laying and averaging the sweeps, and the charts.
    const double perRedraw = redraws > 0 ? 1e3 / static_cast<double>(redraws) : 0.0;
    state.counters["laying_ms"] = layingSeconds * perRedraw;
    state.counters["drawing_ms"] = drawingSeconds * perRedraw;
    state.counters["cpu_ms"] = cpuSeconds * perRedraw;
    state.counters["copy_ms"] = copySeconds * perRedraw;
    state.counters["x_copy"] = copySeconds > 0.0 ? (layingSeconds + drawingSeconds) / copySeconds : 0.0;
    state.counters["load"] = LoadAverage();
    state.SetItemsProcessed(redraws * static_cast<int64_t>(SWEEPS) * CHANNELS * POINTS);
    frame->Destroy();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ScopeOverlayAndAverage)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_scope_window",
                       "every display channel's average against the mean of the sweeps' formula, the pictures' grey "
                       "exactly where the sweeps reach as worked out here; timed beside a plain copy of every sample the "
                       "redraw shows, in the same run");
    AddCounterGoal("", "wall_ms", "<", 50.0);
    return RunBenchmarksWithWindows(argc, argv);
}
