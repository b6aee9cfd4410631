// The hardware channel's sample path: raw word -> units converter -> anti-aliasing
// low-pass -> running sum, one TakeAverage per output sample. Runs for every raw
// sample of every channel at the device's full rate, so it must not allocate:
// this executable counts global allocations inside the timed loop and fails the
// benchmark when there is one. It fails too when an output sample is not a number
// or the outputs never change, and, for the plain converter, when the outputs' mean
// is not that of the raw words mapped onto the mode's range (worked out here).
#include <benchmark/benchmark.h>

#include "BenchmarkMain.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "channels/HardwareChannel.h"

namespace
{
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace
{
// state.range(0): the mode's converter code; 10 raw samples per output sample.
void BM_HardwareChannelSamplePath(benchmark::State& state)
{
    const int code = static_cast<int>(state.range(0));
    CHardwareChannel ch;
    ch.SetModeCount(1, 0);
    ChannelModeInfo info = {10.0f, -10.0f, 10.0, 65535.0, -10.0, 0.0, 1, wxS("V"), wxS("m"), 0};
    ch.AddMode(info, wxS("V"), wxS("m"), 500, 100, 1, code);
    ch.SetSampling(10.0f, 1000.0f, 0);

    uint16_t raw = 0;
    double sink = 0.0;
    // Outputs that are not numbers, and the range the outputs spread over.
    int64_t notNumbers = 0;
    double lowest = INFINITY, highest = -INFINITY;
    const long before = g_allocations.load();
    for (auto _ : state)
    {
        for (int i = 0; i < 10; ++i)
        {
            raw = static_cast<uint16_t>(raw + 977);
            ch.AddSample(raw);
        }
        const double out = ch.TakeAverage();
        sink += out;
        notNumbers += std::isfinite(out) ? 0 : 1;
        lowest = std::min(lowest, out);
        highest = std::max(highest, out);
    }
    const long allocations = g_allocations.load() - before;
    // The checks below use the sum, so the loop's work stays. (DoNotOptimize on a
    // double garbles it with this compiler and library.)
    state.SetItemsProcessed(state.iterations() * 10);
    state.counters["allocations"] = static_cast<double>(allocations);
    const double outputs = static_cast<double>(state.iterations());
    // The raw words fed, again, for the plain converter's expected mean.
    double rawSum = 0.0;
    raw = 0;
    for (int64_t k = 0; k < 10 * static_cast<int64_t>(state.iterations()); ++k)
    {
        raw = static_cast<uint16_t>(raw + 977);
        rawSum += raw;
    }
    // Raw 0 .. 65535 stands for -10 .. 10 V; the anti-aliasing low-pass keeps the mean.
    const double expectedMean = -10.0 + 20.0 * rawSum / (10.0 * outputs) / 65535.0;
    double mean = sink / outputs;
    bench::SpoilIfRequested(mean);
    if (allocations != 0)
        state.SkipWithError("the sample path allocated memory");
    else if (notNumbers > 0)
        state.SkipWithError("an output sample is not a number");
    // Judged on the runs long enough to be past a converter's settling (the library's
    // first trial runs are a handful of samples).
    else if (outputs >= 1e5 && !(highest > lowest))
        state.SkipWithError("the output never changes");
    else if (code == 0 && outputs >= 1e5 && !(std::fabs(mean - expectedMean) < 0.01))
        state.SkipWithError("the outputs' mean is not that of the raw words in volts");
    state.counters["mean"] = mean;
    state.counters["expected_mean"] = expectedMean;
}
} // namespace

// 0 plain slope and offset, 4 high-pass, 102 conductance, 120 notch.
BENCHMARK(BM_HardwareChannelSamplePath)->Arg(0)->Arg(4)->Arg(102)->Arg(120);

int main(int argc, char** argv)
{
    NoGoal("the benchmark states none");
    return RunInitialisedBenchmarks(argc, argv);
}
