// The hardware channel's sample path: raw word -> units converter -> anti-aliasing
// low-pass -> running sum, one TakeAverage per output sample. Runs for every raw
// sample of every channel at the device's full rate, so it must not allocate:
// this executable counts global allocations inside the timed loop and fails the
// benchmark when there is one. It fails too when an output sample is not a number
// or the outputs never change, and, for the plain converter, when the outputs' mean
// is not that of the raw words mapped onto the mode's range (worked out here); and
// when any output differs from the same path restated here in plain loops from
// the documented converters and filters (RestatedFilters.h), the outputs kept in a
// buffer sized before the timed loop (a fixed number of iterations for that).
// VGF_BENCH_SPOIL=1 changes one output as the check reads it.
#include <benchmark/benchmark.h>

#include "BenchmarkMain.h"
#include "RestatedFilters.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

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
constexpr int64_t OUTPUTS = int64_t{1} << 20;
constexpr int OVERSAMPLING = 10;
constexpr double OUTPUT_RATE = 1000.0;

// The outputs the channel below must give, restated: raw 0 .. 65535 is -10 .. 10 in
// floats (slope and offset as the mode's two points give them); the converter
// of `code` (parameters 500, 100, 1: 0 plain; 4 a high-pass at 500 mHz primed
// over two seconds, bandwidth 100 Hz; 102 conductance 787000 / v - 15, bandwidth
// 10 Hz; 120 a notch at 500 Hz and its harmonic); then the anti-aliasing Bessel
// low-pass at half the output rate, or at the bandwidth where that is lower
// (a fraction of the oversampled rate of bandwidth / (2 rate)); each output the
// mean of its ten filtered samples.
std::vector<double> RestatedOutputs(int code, int64_t outputs)
{
    const float slope = (10.0f - -10.0f) / (65535.0f - 0.0f);
    restated::ChannelPath path(code, 500, 100, 1, slope, 10.0f - slope * 65535.0f,
                               static_cast<float>(OVERSAMPLING * OUTPUT_RATE), static_cast<float>(OVERSAMPLING));
    std::vector<double> out(static_cast<size_t>(outputs));
    uint16_t raw = 0;
    for (int64_t k = 0; k < outputs; ++k)
    {
        double sum = 0.0;
        for (int i = 0; i < OVERSAMPLING; ++i)
        {
            raw = static_cast<uint16_t>(raw + 977);
            sum += path.Step(static_cast<float>(raw));
        }
        out[static_cast<size_t>(k)] = sum / OVERSAMPLING;
    }
    return out;
}

// state.range(0): the mode's converter code; 10 raw samples per output sample.
void BM_HardwareChannelSamplePath(benchmark::State& state)
{
    const int code = static_cast<int>(state.range(0));
    CHardwareChannel ch;
    ch.SetModeCount(1, 0);
    ChannelModeInfo info = {10.0f, -10.0f, 10.0, 65535.0, -10.0, 0.0, 1, wxS("V"), wxS("m"), 0};
    ch.AddMode(info, wxS("V"), wxS("m"), 500, 100, 1, code);
    ch.SetSampling(static_cast<float>(OVERSAMPLING), static_cast<float>(OUTPUT_RATE), 0);

    uint16_t raw = 0;
    double sink = 0.0;
    // Outputs that are not numbers, and the range the outputs spread over.
    int64_t notNumbers = 0;
    double lowest = INFINITY, highest = -INFINITY;
    // Every output, in pages touched before the timed loop.
    std::vector<double> outputs(static_cast<size_t>(OUTPUTS), 0.0);
    size_t taken = 0;
    const long before = g_allocations.load();
    for (auto _ : state)
    {
        for (int i = 0; i < OVERSAMPLING; ++i)
        {
            raw = static_cast<uint16_t>(raw + 977);
            ch.AddSample(raw);
        }
        const double out = ch.TakeAverage();
        if (taken < outputs.size())
            outputs[taken++] = out;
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
    const double outputCount = static_cast<double>(state.iterations());
    // The raw words fed, again, for the plain converter's expected mean.
    double rawSum = 0.0;
    raw = 0;
    for (int64_t k = 0; k < 10 * static_cast<int64_t>(state.iterations()); ++k)
    {
        raw = static_cast<uint16_t>(raw + 977);
        rawSum += raw;
    }
    // Raw 0 .. 65535 stands for -10 .. 10 V; the anti-aliasing low-pass keeps the mean.
    const double expectedMean = -10.0 + 20.0 * rawSum / (10.0 * outputCount) / 65535.0;
    const double mean = sink / outputCount;
    if (allocations != 0)
        state.SkipWithError("the sample path allocated memory");
    else if (notNumbers > 0)
        state.SkipWithError("an output sample is not a number");
    // Judged on the runs long enough to be past a converter's settling (the library's
    // first trial runs are a handful of samples).
    else if (!(highest > lowest))
        state.SkipWithError("the output never changes");
    else if (code == 0 && !(std::fabs(mean - expectedMean) < 0.01))
        state.SkipWithError("the outputs' mean is not that of the raw words in volts");
    else
    {
        outputs.resize(taken);
        const std::vector<double> expected = RestatedOutputs(code, static_cast<int64_t>(taken));
        // The same operations in the same precision: only the order a compiler may
        // give them, a few double steps of the output's size.
        const std::string wrong = bench::CompareAll(
            "outputs of converter " + std::to_string(code), outputs,
            [&](int64_t i) { return expected[static_cast<size_t>(i)]; }, true, 0.0, 1e-12);
        if (!wrong.empty())
            state.SkipWithError(wrong.c_str());
    }
    state.counters["mean"] = mean;
    state.counters["expected_mean"] = expectedMean;
}
} // namespace

// 0 plain slope and offset, 4 high-pass, 102 conductance, 120 notch.
BENCHMARK(BM_HardwareChannelSamplePath)->Arg(0)->Arg(4)->Arg(102)->Arg(120)->Iterations(OUTPUTS);

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_hardware_channel",
                       "every output against the sample path restated from the documented converters and filters "
                       "(bench/RestatedFilters.h), the plain converter's mean against the raw words in volts, no "
                       "allocation; no timing anchor: samples a second only");
    NoGoal("the benchmark states none");
    return RunInitialisedBenchmarks(argc, argv);
}
