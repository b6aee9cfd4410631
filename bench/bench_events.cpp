// Event evaluation on the recording path: a list of 32 events (every type, spread over
// 16 channels) evaluated on each frame of 16 channel values, as the recording block
// does after every frame. Counter "frames" = frames evaluated per second.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "data/Event.h"

namespace
{
constexpr int CHANNELS = 16;
constexpr int EVENTS = 32;
constexpr int FRAMES = 4096;

void BM_EvaluateEvents(benchmark::State& state)
{
    std::vector<CEvent> events;
    for (int i = 0; i < EVENTS; ++i)
    {
        const int32_t type = 1 + i % 6;
        // Timed events: every 0.5 s without end; the others: a window of -0.5 to 0.5.
        events.emplace_back(1000.0, i % CHANNELS, type, 0.5, type == EVENT_TYPE_TIMED ? 0.0 : -0.5, true, 50);
        events.back().SetAction(i % 4 == 0 ? EVENT_ACTION_PARAMETER + 1 : EVENT_ACTION_NONE);
        events.back().SetActionValue(1.0);
    }
    // A sine per channel, phase-shifted, so that the edge types keep crossing.
    std::vector<std::array<float, CHANNELS>> frames(FRAMES);
    for (int f = 0; f < FRAMES; ++f)
        for (int c = 0; c < CHANNELS; ++c)
            frames[f][c] = static_cast<float>(std::sin(0.01 * f + c));

    int64_t fired = 0;
    for (auto _ : state)
    {
        for (const auto& frame : frames)
            for (CEvent& event : events)
                fired += event.Evaluate(frame) ? 1 : 0;
    }
    benchmark::DoNotOptimize(fired);
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * FRAMES, benchmark::Counter::kIsRate);
}
}

BENCHMARK(BM_EvaluateEvents);
BENCHMARK_MAIN();
