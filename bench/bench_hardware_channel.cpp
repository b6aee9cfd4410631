// The hardware channel's sample path: raw word -> units converter -> anti-aliasing
// low-pass -> running sum, one TakeAverage per output sample. Runs for every raw
// sample of every channel at the device's full rate, so it must not allocate:
// this executable counts global allocations inside the timed loop and fails the
// benchmark when there is one.
#include <benchmark/benchmark.h>

#include <atomic>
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
    const long before = g_allocations.load();
    for (auto _ : state)
    {
        for (int i = 0; i < 10; ++i)
        {
            raw = static_cast<uint16_t>(raw + 977);
            ch.AddSample(raw);
        }
        sink += ch.TakeAverage();
    }
    const long allocations = g_allocations.load() - before;
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * 10);
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0)
        state.SkipWithError("the sample path allocated memory");
}
} // namespace

// 0 plain slope and offset, 4 high-pass, 102 conductance, 120 notch.
BENCHMARK(BM_HardwareChannelSamplePath)->Arg(0)->Arg(4)->Arg(102)->Arg(120);

BENCHMARK_MAIN();
