// Display filling from a saved block: 16 traces, 1000 display points, from a
// one-hour 1 kHz block whose channels were read from their buffer files.
//
// The block's "CH%03d.dat" files are written to a temporary folder and read back
// once, outside the timed loops; each iteration empties the traces and fills them.
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "data/Block.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int TRACE_COUNT = 16;
constexpr double BLOCK_RATE = 1000.0;
constexpr int32_t BLOCK_POINTS = 3600 * 1000;  // one hour at 1 kHz
constexpr int DISPLAY_POINTS = 1000;

struct CFixture
{
    std::filesystem::path m_folder;
    CBlock m_block{0};
    CChannelUnitsSettings m_settings;
    std::vector<CDisplayChannel> m_traces;

    CFixture()
    {
        std::random_device rd;
        m_folder = std::filesystem::temp_directory_path() / ("vgf-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(m_folder);
        const wxString folder = m_folder.string();
        for (int ch = 0; ch < TRACE_COUNT; ++ch)
        {
            {
                CDataChannel writer(ch);
                for (int32_t i = 0; i < BLOCK_POINTS; ++i)
                    writer.AppendScaledValue(std::sin(i * 0.01 * (ch + 1)) + ch);
                if (writer.WriteChannelFile(folder, false) != 0)
                    std::fprintf(stderr, "cannot write the buffer file of channel %d\n", ch);
            }
            CDataChannel& loaded = m_block.GetAnalogChannels().emplace_back(ch);
            int counter = 0;
            if (loaded.ReadChannelFile(folder, counter) != 0)
                std::fprintf(stderr, "cannot read the buffer file of channel %d\n", ch);
        }
        m_block.RebuildChannelList();
        m_block.GetAcquisitionSettings().SetSpeed(BLOCK_RATE);
        m_block.SetPointCount(BLOCK_POINTS);
        m_traces.reserve(TRACE_COUNT);
        for (int ch = 0; ch < TRACE_COUNT; ++ch)
            m_traces.emplace_back(static_cast<uint32_t>(ch), DISPLAY_KIND_ANALOG, &m_settings);
        // The samples are in memory now, as after opening a data file.
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    // One fill of the display window; returns the display position reached.
    int32_t Fill(double start, double seconds, float displayRate)
    {
        for (CDisplayChannel& trace : m_traces)
            trace.ResetDisplayBuffer(DISPLAY_POINTS, 1);
        CMarkList marks;
        int32_t position = 0;
        m_block.FillDisplayChannels(start, seconds, displayRate, m_traces, marks, position);
        return position;
    }
};

// Built on first use, released before the toolkit shuts down.
std::unique_ptr<CFixture> g_fixture;

CFixture& Fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<CFixture>();
    return *g_fixture;
}

// A window of 1000 display points at a start that moves through the hour.
void RunWindow(benchmark::State& state, float displayRate)
{
    CFixture& f = Fixture();
    const double seconds = DISPLAY_POINTS / static_cast<double>(displayRate);
    double start = 0.0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(f.Fill(start, seconds, displayRate));
        start += 97.3;
        if (start > 3500.0)
            start -= 3500.0;
    }
    state.counters["points"] = f.m_traces.front().GetCount();
    state.counters["traces"] = TRACE_COUNT;
}

// Display rate equal to the block rate: one point per sample.
void BM_FillWindowOneToOne(benchmark::State& state)
{
    RunWindow(state, 1000.0f);
}
BENCHMARK(BM_FillWindowOneToOne)->Unit(benchmark::kMillisecond);

// Display rate 2.5 times the block rate: five interpolated points per two samples.
void BM_FillWindowInterpolated(benchmark::State& state)
{
    RunWindow(state, 2500.0f);
}
BENCHMARK(BM_FillWindowInterpolated)->Unit(benchmark::kMillisecond);

// The whole hour in one window, display rate 1000/3600 points per second: at or below
// the block rate every sample becomes a point of its own (3.6 million per trace).
void BM_FillWholeHour(benchmark::State& state)
{
    CFixture& f = Fixture();
    const float displayRate = DISPLAY_POINTS / 3600.0f;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Fill(0.0, 3600.0, displayRate));
    state.counters["points"] = f.m_traces.front().GetCount();
    state.counters["traces"] = TRACE_COUNT;
}
BENCHMARK(BM_FillWholeHour)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    if (!init.IsOk())
        return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture.reset();
    return 0;
}
