// Display filling from a saved block: 16 traces, 1000 display points, from a
// one-hour 1 kHz block whose channels were read from their buffer files.
//
// The block's "CH%03d.dat" files are written to a temporary folder and read back
// once, outside the timed loops; each iteration empties the traces and fills them.
// Every benchmark checks what it filled: 16 traces of the expected number of points
// (worked out in whole numbers from the window's start, width and rates), and
// every point against the block's samples: for the whole hour and at one point per
// sample the sample itself, at two and a half points per sample the straight line
// between the two samples around the point's place (VGF_BENCH_SPOIL=1 changes one
// point as it is read: the run must fail).
//
// BM_FillWholeHourFirst: the first fill of new traces with the whole hour (3.6
//   million points per trace): their memory is touched for the first time. Each
//   repetition makes new traces. Times are CPU time of the benchmark's thread.
//   Anchors of the same repetition: "copy_ms", a plain copy of the same samples
//   into memory written before; "copy_first_ms", the same into memory just allocated.
// BM_FillWholeHour: later fills of the same traces (after one untimed fill), the
//   steady state.
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "data/Block.h"

#include <benchmark/benchmark.h>

#include "BenchmarkMain.h"

#include "CpuTime.h"
#include <wx/init.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int TRACE_COUNT = 16;
constexpr double BLOCK_RATE = 1000.0;
constexpr int32_t BLOCK_POINTS = 3600 * 1000;  // one hour at 1 kHz
constexpr int DISPLAY_POINTS = 1000;

std::vector<CDisplayChannel> MakeTraces(CChannelUnitsSettings& settings)
{
    std::vector<CDisplayChannel> traces;
    traces.reserve(TRACE_COUNT);
    for (int ch = 0; ch < TRACE_COUNT; ++ch)
        traces.emplace_back(static_cast<uint32_t>(ch), DISPLAY_KIND_ANALOG, &settings);
    return traces;
}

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
        m_traces = MakeTraces(m_settings);
        // The samples are in memory now, as after opening a data file.
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    // One fill of the display window; returns the display position reached.
    int32_t Fill(double start, double seconds, float displayRate) { return Fill(m_traces, start, seconds, displayRate); }
    int32_t Fill(std::vector<CDisplayChannel>& traces, double start, double seconds, float displayRate)
    {
        for (CDisplayChannel& trace : traces)
            trace.ResetDisplayBuffer(DISPLAY_POINTS, 1);
        CMarkList marks;
        int32_t position = 0;
        m_block.FillDisplayChannels(start, seconds, displayRate, traces, marks, position);
        return position;
    }

    // Empty when every trace holds `points` points, point i of each the value
    // expected(samples, i) from its channel's samples within `absolute`; otherwise
    // what is wrong.
    template <typename Expected>
    std::string Check(const std::vector<CDisplayChannel>& traces, int points, Expected&& expected, double absolute = 0.0)
    {
        if (static_cast<int>(traces.size()) != TRACE_COUNT)
            return "not 16 traces";
        for (int ch = 0; ch < TRACE_COUNT; ++ch)
        {
            const CSampleStore& shown = traces[static_cast<size_t>(ch)].GetDisplayBuffer();
            if (static_cast<int>(shown.size()) != points)
                return "trace " + std::to_string(ch) + " holds " + std::to_string(shown.size()) + " points";
            // Every point (VGF_BENCH_SPOIL=1 changes one point of the last trace as
            // it is read: the check must catch it).
            const CSampleStore& samples = m_block.FindDataChannel(ch)->GetSamples();
            const auto sample = [&](int64_t i) {
                return i >= 0 && i < static_cast<int64_t>(samples.size()) ? static_cast<double>(samples[static_cast<size_t>(i)])
                                                                          : NAN;
            };
            const std::string fault = bench::CompareAll(
                "trace " + std::to_string(ch), shown, [&](int64_t i) { return expected(sample, i); },
                ch == TRACE_COUNT - 1, absolute, 0.0);
            if (!fault.empty())
                return fault;
        }
        return {};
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

// The points a window of DISPLAY_POINTS at `displayRate` (whole points a second)
// starting `tenths` tenths of a second into the block shows, worked out in whole
// numbers: its samples run from the one at or before the start to the last before
// the end (a start or end on a sample's time is that sample's), and above the block
// rate each whole pair of them gives displayRate / rate points.
int ExpectedWindowPoints(int64_t tenths, int64_t displayRate)
{
    const auto rate = static_cast<int64_t>(BLOCK_RATE);
    const int64_t first = tenths * rate / 10;
    const int64_t end = (tenths * rate * displayRate + int64_t{10} * DISPLAY_POINTS * rate) / (10 * displayRate);
    const int64_t samples = std::min(end, int64_t{BLOCK_POINTS}) - first;
    if (displayRate <= rate)
        return static_cast<int>(samples);
    return static_cast<int>(samples / 2 * 2 * displayRate / rate);
}

// Point i of a window whose first sample is `first`, at `pps` points a sample: the
// sample itself at one a sample; at two and a half, the first two samples give five
// points a quarter of a sample apart (both included), and from there on the points
// lie 0.4 of a sample apart, the sixth 1.4 samples in: each on the straight line
// between the samples on either side of its place.
template <typename Sample>
double WindowPoint(const Sample& sample, int64_t first, int64_t i, double pps)
{
    if (pps <= 1.0)
        return sample(first + i);
    const double at = i < 5 ? 0.25 * static_cast<double>(i) : 0.4 * static_cast<double>(i) - 0.6;
    const auto before = static_cast<int64_t>(std::floor(at + 1e-9));
    const double part = at - static_cast<double>(before);
    const double low = sample(first + before);
    return std::fabs(part) < 1e-9 ? low : low + (sample(first + before + 1) - low) * part;
}

// A window of 1000 display points at a start that moves through the hour.
void RunWindow(benchmark::State& state, float displayRate)
{
    CFixture& f = Fixture();
    const double seconds = DISPLAY_POINTS / static_cast<double>(displayRate);
    double start = 0.0;
    // The same start in whole tenths of a second, for the check.
    int64_t tenths = 0;
    int64_t shownTenths = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(f.Fill(start, seconds, displayRate));
        shownTenths = tenths;
        start += 97.3;
        tenths += 973;
        if (start > 3500.0)
        {
            start -= 3500.0;
            tenths -= 35000;
        }
    }
    const int expected = ExpectedWindowPoints(shownTenths, std::lround(displayRate));
    const int64_t first = shownTenths * static_cast<int64_t>(BLOCK_RATE) / 10;
    // An interpolated point is a float of a sum in doubles: within a float's
    // rounding of the largest sample (below 17), where a sample is itself.
    const std::string wrong = f.Check(
        f.m_traces, expected,
        [&](const auto& sample, int64_t i) { return WindowPoint(sample, first, i, displayRate / BLOCK_RATE); },
        displayRate > BLOCK_RATE ? 17.0 * 0x1p-24 : 0.0);
    if (!wrong.empty())
        state.SkipWithError(wrong.c_str());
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
constexpr float WHOLE_HOUR_RATE = DISPLAY_POINTS / 3600.0f;

// A plain copy of every channel's samples into `outputs`; thread CPU seconds.
double PlainCopy(CFixture& f, const std::vector<std::unique_ptr<float[]>>& outputs)
{
    const double t0 = ThreadCpuSeconds();
    for (int ch = 0; ch < TRACE_COUNT; ++ch)
    {
        const CSampleStore& samples = f.m_block.FindDataChannel(ch)->GetSamples();
        std::memcpy(outputs[static_cast<size_t>(ch)].get(), samples.data(), samples.size() * sizeof(float));
    }
    benchmark::ClobberMemory();
    return ThreadCpuSeconds() - t0;
}

void BM_FillWholeHourFirst(benchmark::State& state)
{
    const CRepetitionGuard guard(state, __func__);
    if (guard.Skipped())
        return;
    CFixture& f = Fixture();
    for (auto _ : state)
    {
        std::vector<CDisplayChannel> traces = MakeTraces(f.m_settings);
        const double t0 = ThreadCpuSeconds();
        f.Fill(traces, 0.0, 3600.0, WHOLE_HOUR_RATE);
        const double fill = ThreadCpuSeconds() - t0;
        state.SetIterationTime(fill);
        const std::string wrong = f.Check(traces, BLOCK_POINTS, [](const auto& sample, int64_t i) { return sample(i); });
        if (!wrong.empty())
        {
            state.SkipWithError(wrong.c_str());
            return;
        }
        std::vector<std::unique_ptr<float[]>> outputs;
        for (int ch = 0; ch < TRACE_COUNT; ++ch)
            outputs.emplace_back(new float[BLOCK_POINTS]);
        const double copyFirst = PlainCopy(f, outputs);
        const double copy = PlainCopy(f, outputs);
        state.counters["fill_ms"] = fill * 1000.0;
        state.counters["copy_ms"] = copy * 1000.0;
        state.counters["copy_first_ms"] = copyFirst * 1000.0;
        state.counters["x_copy"] = fill / copy;
        state.counters["points"] = traces.front().GetCount();
        state.counters["traces"] = TRACE_COUNT;
    }
}
BENCHMARK(BM_FillWholeHourFirst)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FillWholeHour(benchmark::State& state)
{
    CFixture& f = Fixture();
    f.Fill(0.0, 3600.0, WHOLE_HOUR_RATE); // the first fill is BM_FillWholeHourFirst's
    for (auto _ : state)
    {
        const double t0 = ThreadCpuSeconds();
        benchmark::DoNotOptimize(f.Fill(0.0, 3600.0, WHOLE_HOUR_RATE));
        state.SetIterationTime(ThreadCpuSeconds() - t0);
    }
    const std::string wrong = f.Check(f.m_traces, BLOCK_POINTS, [](const auto& sample, int64_t i) { return sample(i); });
    if (!wrong.empty())
        state.SkipWithError(wrong.c_str());
    state.counters["points"] = f.m_traces.front().GetCount();
    state.counters["traces"] = TRACE_COUNT;
}
BENCHMARK(BM_FillWholeHour)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_display_fill",
                       "every point of every trace against the block's samples (the sample itself at one point a sample, "
                       "the straight line between the samples either side at two and a half); the whole hour's first "
                       "fill timed beside a plain copy of the same samples, into memory written before and just "
                       "allocated, in the same repetition");
    NoGoal("the benchmark states none: its figures stand beside their copy anchor");
    wxInitializer init;
    if (!init.IsOk())
        return 2;
    const int status = RunInitialisedBenchmarks(argc, argv);
    g_fixture.reset();
    return status;
}
