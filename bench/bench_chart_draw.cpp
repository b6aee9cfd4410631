// Drawing a 16-channel chart of one million samples per channel into a bitmap
// 1920 pixels wide, offscreen as the window and the copy command do. Goal: a
// frame in under 16 ms of CPU (every thread of the program). The channels are
// reduced to pixel columns on the drawing threads, a pool kept between frames.
// Needs a display (run under xvfb-run).
//
// Reported: wall time per frame (the benchmark's time), the first frame apart from
// the steady ones, CPU per frame of the whole program, and the pool's size. The
// anchor, timed in the same run between the frames: a plain pass on this thread
// that finds the extremes of every pixel column of every channel (the least a
// frame must do), with the ratio of a frame's CPU to it, and the load average at
// the start and the end of the run.
// A redraw reads each column's ends and the extremes its display keeps for every
// block of samples, not every sample. So that this costs no more at a scroll, the
// run also times frames that first fill every channel's display again from a store
// of its samples, as the program's display fill does (refill_cpu_ms), beside an
// anchor of a plain copy of those samples and the plain pass (x_anchor_refill).
// The run checks that the work happened: every frame shows every sample (the top
// trace's pixel columns reach the extremes of their samples, computed here on their
// own, also after the refills), every channel's trace is in the picture, on the
// pool's threads, one batch a frame, with no thread started after the first frame.
#include <benchmark/benchmark.h>

#include "CpuTime.h"
#include "LoadAverage.h"
#include "ToolkitMain.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymMultiChart.h"
#include "foundation/WorkerThreads.h"

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int CHANNELS = 16;
constexpr int SAMPLES = 1000000;
constexpr int WIDTH = 1920;
constexpr int HEIGHT = 1080;

// Signal shapes: a slow wave with a little noise (a few percent of the height per
// pixel column, like most recorded traces) or a fast wave that fills nearly the
// whole height of every column (the worst case for the rasteriser).
float Sample(int shape, int c, int i)
{
    if (shape == 0)
        return static_cast<float>(std::sin(i * 3e-5 * (c + 1)) * 0.8 + ((int64_t{i} * 7919) % 101) * 0.0005);
    return static_cast<float>(std::sin(i * 0.001 * (c + 1)) * 0.8 + (i % 97) * 0.001);
}

wxColour ChannelColour(int c)
{
    return wxColour(static_cast<unsigned char>(15 * c), 0, 128);
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Threads of this process.
int ProcessThreads()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task"))
    {
        while (const dirent* entry = readdir(dir))
            count += entry->d_name[0] != '.';
        closedir(dir);
    }
    return count;
}

// The anchor: the extremes of every pixel column of every channel (column x holds
// samples floor(x * n / width) up to floor((x + 1) * n / width)), in a plain loop;
// returns the sum of the columns' spans, so that the pass is not dropped.
double ColumnExtremesPass(const std::vector<const float*>& channels, int n, int width)
{
    double sum = 0.0;
    const double perColumn = static_cast<double>(n) / width;
    for (const float* samples : channels)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto from = static_cast<int>(std::floor(x * perColumn));
            const int to = std::min(n, static_cast<int>(std::floor((x + 1) * perColumn)));
            if (from >= to)
                continue;
            float lo = samples[from], hi = lo;
            for (int i = from + 1; i < to; ++i)
            {
                lo = std::min(lo, samples[i]);
                hi = std::max(hi, samples[i]);
            }
            sum += static_cast<double>(hi) - lo;
        }
    }
    return sum;
}

// Channels none of whose pixels is in the picture.
int ChannelsMissing(const wxImage& image, int channels)
{
    std::vector<bool> seen(static_cast<size_t>(channels), false);
    const unsigned char* rgb = image.GetData();
    const size_t pixels = static_cast<size_t>(image.GetWidth()) * static_cast<size_t>(image.GetHeight());
    for (size_t k = 0; k < pixels; ++k)
    {
        const unsigned char* p = rgb + 3 * k;
        // ChannelColour: red 15 c, green 0, blue 128.
        if (p[1] == 0 && p[2] == 128 && p[0] % 15 == 0 && p[0] / 15 < channels)
            seen[static_cast<size_t>(p[0] / 15)] = true;
    }
    return static_cast<int>(std::count(seen.begin(), seen.end(), false));
}

// Columns of the picture where the top trace (drawn last, so nowhere hidden) does
// not reach the rows of its column's highest and lowest samples: each column
// covers samples floor(x * n / width) up to floor((x + 1) * n / width), and a
// sample v (range -1..1) lies at row height * (1 - v) / 2. A column whose trace
// missed samples misses an extreme. Two rows of slack for the pen and rounding.
int ColumnsMissingExtremes(const wxImage& image, const std::vector<float>& samples, const wxColour& colour)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    const double perColumn = static_cast<double>(samples.size()) / width;
    auto hasColourNear = [&](int x, double row) {
        const int centre = static_cast<int>(std::lround(row));
        for (int y = std::max(centre - 2, 0); y <= std::min(centre + 2, height - 1); ++y)
            if (image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                image.GetBlue(x, y) == colour.Blue())
                return true;
        return false;
    };
    int missing = 0;
    for (int x = 0; x < width; ++x)
    {
        const auto from = static_cast<size_t>(std::floor(x * perColumn));
        const auto to = std::min(samples.size(), static_cast<size_t>(std::floor((x + 1) * perColumn)));
        if (from >= to)
            continue;
        const auto [lo, hi] = std::minmax_element(samples.begin() + static_cast<std::ptrdiff_t>(from),
                                                  samples.begin() + static_cast<std::ptrdiff_t>(to));
        if (!hasColourNear(x, height * (1.0 - *hi) / 2.0) || !hasColourNear(x, height * (1.0 - *lo) / 2.0))
            ++missing;
    }
    return missing;
}

void BM_MultiChartFrame(benchmark::State& state)
{
    const int shape = static_cast<int>(state.range(0));
    std::vector<CChannelUnitsSettings> settings(CHANNELS);
    std::vector<std::unique_ptr<CDisplayChannel>> channels;
    std::vector<CDisplayChannel*> view;
    std::vector<float> topTrace;
    for (int c = 0; c < CHANNELS; ++c)
    {
        settings[static_cast<size_t>(c)].SetTop(1.0);
        settings[static_cast<size_t>(c)].SetBottom(-1.0);
        settings[static_cast<size_t>(c)].SetColour(ChannelColour(c));
        auto channel = std::make_unique<CDisplayChannel>(static_cast<uint32_t>(c), DISPLAY_KIND_ANALOG,
                                                         &settings[static_cast<size_t>(c)]);
        // The display is exactly these samples.
        channel->ResetDisplayBuffer(SAMPLES, 1);
        for (int i = 0; i < SAMPLES; ++i)
        {
            const float v = Sample(shape, c, i);
            channel->AppendValue(v);
            if (c == CHANNELS - 1)
                topTrace.push_back(v);
        }
        view.push_back(channel.get());
        channels.push_back(std::move(channel));
    }
    DisplayState().m_num_data_points = SAMPLES;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    auto* chart = new CKymMultiChart(frame, wxID_ANY);
    chart->SetViewChannels(view);
    // No cursor lines over the traces.
    chart->SetCursorMode(0, 1, 1, false);
    CWorkerThreads& pool = CWorkerThreads::Shared();
    const unsigned poolThreads = pool.GetThreadCount();
    const unsigned long batchesBefore = pool.GetBatchCount();

    std::vector<const float*> samples;
    for (const auto& channel : channels)
        samples.push_back(channel->GetDisplayBuffer().data());

    const double loadBefore = LoadAverage();
    wxBitmap bitmap;
    int64_t frames = 0;
    double firstWall = 0.0, firstCpu = 0.0, steadyWall = 0.0, steadyCpu = 0.0;
    double anchorWall = 0.0, anchorCpu = 0.0, anchorSum = 0.0;
    int threadsAfterFirst = 0;
    for (auto _ : state)
    {
        const double wall = WallSeconds();
        const double cpu = ProcessCpuSeconds();
        bitmap = chart->RenderBitmap(WIDTH, HEIGHT);
        benchmark::DoNotOptimize(bitmap);
        const double wallSpent = WallSeconds() - wall;
        const double cpuSpent = ProcessCpuSeconds() - cpu;
        state.SetIterationTime(wallSpent);
        if (frames++ == 0)
        {
            firstWall = wallSpent;
            firstCpu = cpuSpent;
            threadsAfterFirst = ProcessThreads();
        }
        else
        {
            steadyWall += wallSpent;
            steadyCpu += cpuSpent;
            // The anchor after each steady frame, under the same conditions.
            const double anchorStartWall = WallSeconds();
            const double anchorStartCpu = ProcessCpuSeconds();
            anchorSum += ColumnExtremesPass(samples, SAMPLES, WIDTH);
            anchorWall += WallSeconds() - anchorStartWall;
            anchorCpu += ProcessCpuSeconds() - anchorStartCpu;
        }
    }
    // Scroll frames: the displays filled again (from stores of other samples first,
    // so that each refill changes every sample), then drawn.
    std::vector<CSampleStore> stores(CHANNELS), others(CHANNELS);
    for (int c = 0; c < CHANNELS; ++c)
    {
        const CSampleStore& shown = channels[static_cast<size_t>(c)]->GetDisplayBuffer();
        stores[static_cast<size_t>(c)] = shown;
        others[static_cast<size_t>(c)].assign(shown.size(), 0.25f);
    }
    std::vector<const float*> storeSamples;
    for (const CSampleStore& store : stores)
        storeSamples.push_back(store.data());
    constexpr int REFILLS = 10;
    double refillCpu = 0.0, refillWall = 0.0, refillAnchorCpu = 0.0;
    std::vector<float> copy(SAMPLES);
    for (int r = 0; r < 2 * REFILLS; ++r)
    {
        const bool timed = r % 2 == 1;
        const std::vector<CSampleStore>& from = timed ? stores : others;
        const double wall = WallSeconds();
        const double cpu = ProcessCpuSeconds();
        for (int c = 0; c < CHANNELS; ++c)
        {
            CDisplayChannel& channel = *channels[static_cast<size_t>(c)];
            channel.ResetDisplayBuffer(SAMPLES, 1);
            channel.AppendValues(from[static_cast<size_t>(c)], 0, SAMPLES);
        }
        bitmap = chart->RenderBitmap(WIDTH, HEIGHT);
        benchmark::DoNotOptimize(bitmap);
        if (!timed)
            continue;
        refillWall += WallSeconds() - wall;
        refillCpu += ProcessCpuSeconds() - cpu;
        // Its anchor: each channel's samples copied, then the plain pass.
        const double anchorStart = ProcessCpuSeconds();
        for (const CSampleStore& store : stores)
        {
            std::copy(store.begin(), store.end(), copy.begin());
            benchmark::DoNotOptimize(copy.data());
        }
        anchorSum += ColumnExtremesPass(storeSamples, SAMPLES, WIDTH);
        refillAnchorCpu += ProcessCpuSeconds() - anchorStart;
    }
    const double loadAfter = LoadAverage();

    // The work happened: the last frame shows every sample of the top trace, and the
    // pool kept its threads.
    std::string fault;
    const wxImage image = bitmap.IsOk() ? bitmap.ConvertToImage() : wxImage();
    // VGF_BENCH_SPOIL=1 changes one sample the picture is compared with (the check must catch it).
    bench::SpoilIfRequested(topTrace);
    if (!image.IsOk() || image.GetWidth() != WIDTH || image.GetHeight() != HEIGHT)
        fault = "no picture of the chart's size";
    else if (chart->GetNumPoints() != SAMPLES)
        fault = "the chart did not take the whole display";
    else if (const int missing = ColumnsMissingExtremes(image, topTrace, ChannelColour(CHANNELS - 1)))
        fault = std::to_string(missing) + " pixel columns miss an extreme of their samples";
    else if (const int hidden = ChannelsMissing(image, CHANNELS))
        fault = std::to_string(hidden) + " channels have no trace in the picture";
    else if (frames > 1 && !(anchorSum > 0.0))
        fault = "the anchor pass found no extremes";
    else if (poolThreads > 0 &&
             pool.GetBatchCount() - batchesBefore != static_cast<unsigned long>(frames + 2 * REFILLS))
        fault = "the frames did not reduce their traces on the pool";
    else if (frames > 1 && ProcessThreads() != threadsAfterFirst)
        fault = "threads were started after the first frame";
    if (!fault.empty())
        state.SkipWithError(fault.c_str());

    const double steadyFrames = static_cast<double>(std::max<int64_t>(frames - 1, 1));
    state.counters["first_wall_ms"] = firstWall * 1e3;
    state.counters["first_cpu_ms"] = firstCpu * 1e3;
    state.counters["steady_wall_ms"] = steadyWall / steadyFrames * 1e3;
    state.counters["steady_cpu_ms"] = steadyCpu / steadyFrames * 1e3;
    state.counters["anchor_wall_ms"] = anchorWall / steadyFrames * 1e3;
    state.counters["anchor_cpu_ms"] = anchorCpu / steadyFrames * 1e3;
    state.counters["x_anchor_cpu"] = anchorCpu > 0.0 ? steadyCpu / anchorCpu : 0.0;
    state.counters["refill_cpu_ms"] = refillCpu / REFILLS * 1e3;
    state.counters["refill_wall_ms"] = refillWall / REFILLS * 1e3;
    state.counters["refill_anchor_cpu_ms"] = refillAnchorCpu / REFILLS * 1e3;
    state.counters["x_anchor_refill"] = refillAnchorCpu > 0.0 ? refillCpu / refillAnchorCpu : 0.0;
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = loadAfter;
    state.counters["pool_threads"] = poolThreads;
    // Samples shown: every sample of every channel in each timed redraw.
    state.SetItemsProcessed(frames * static_cast<int64_t>(CHANNELS) * SAMPLES);
    frame->Destroy();
}
BENCHMARK(BM_MultiChartFrame)
    ->ArgName("dense")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
}   // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_chart_draw",
                       "the top trace's pixel columns reach the extremes of their samples computed here, every channel's "
                       "trace in the picture; timed beside a plain pass finding the extremes of every pixel column (and, "
                       "for the refills, a plain copy of the samples), in the same run");
    AddCounterGoal("", "steady_cpu_ms", "<", 16.0, "frame CPU ms");
    return RunBenchmarksWithWindows(argc, argv);
}
