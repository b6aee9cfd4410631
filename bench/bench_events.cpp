// Event evaluation on the recording path: a list of 32 events (every type, spread over
// 16 channels) evaluated on each frame of 16 channel values, as the recording block
// does after every frame. Counter "frames" = frames evaluated per second.
// The run fails when an event fired other than its type and the signal say, worked
// out here from the signal on its own.
#include <benchmark/benchmark.h>

#include "BenchmarkMain.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "data/Event.h"

namespace
{
constexpr int CHANNELS = 16;
constexpr int EVENTS = 32;
constexpr int FRAMES = 4096;
constexpr double RATE = 1000.0;
constexpr double HIGH = 0.5;
constexpr double LOW = -0.5;

// Times an event of `type` fires in one pass over the channel's samples, from the
// types' rules: an edge on the first sample beyond one threshold after the last
// sample beyond the other (samples inside the window keep that state), the window
// types on every sample inside (outside) -0.5 .. 0.5. `side` carries the state
// from pass to pass: -1 last beyond the lower threshold, +1 beyond the upper.
int64_t FiringsInPass(int32_t type, const std::vector<float>& samples, int& side)
{
    int64_t count = 0;
    for (const float v : samples)
    {
        const bool above = v > HIGH, below = v < LOW;
        switch (type)
        {
        case EVENT_TYPE_POSITIVE_EDGE:
        case EVENT_TYPE_POSITIVE_EDGE_2:
            count += above && side < 0;
            break;
        case EVENT_TYPE_NEGATIVE_EDGE:
            count += below && side > 0;
            break;
        case EVENT_TYPE_IN_WINDOW:
            count += !above && !below;
            break;
        case EVENT_TYPE_OUT_OF_WINDOW:
            count += above || below;
            break;
        default:
            break;
        }
        if (above)
            side = 1;
        else if (below)
            side = -1;
    }
    return count;
}

// Over `passes` passes: a timed event fires every 0.5 s (when its count of samples
// exceeds 500, counting on across passes); the others as above, every pass after the
// first starting from the state the first left (each pass has samples beyond both
// thresholds), so firing as the second does.
int64_t ExpectedFirings(int32_t type, const std::vector<float>& samples, int64_t passes)
{
    if (type == EVENT_TYPE_TIMED)
        return passes * static_cast<int64_t>(samples.size()) / static_cast<int64_t>(HIGH * RATE + 1);
    int side = 0;
    const int64_t first = FiringsInPass(type, samples, side);
    const int64_t later = FiringsInPass(type, samples, side);
    return first + later * (passes - 1);
}

void BM_EvaluateEvents(benchmark::State& state)
{
    std::vector<CEvent> events;
    for (int i = 0; i < EVENTS; ++i)
    {
        const int32_t type = 1 + i % 6;
        // Timed events: every 0.5 s without end; the others: a window of -0.5 to 0.5.
        events.emplace_back(RATE, i % CHANNELS, type, HIGH, type == EVENT_TYPE_TIMED ? 0.0 : LOW, true, 50);
        events.back().SetAction(i % 4 == 0 ? EVENT_ACTION_PARAMETER + 1 : EVENT_ACTION_NONE);
        events.back().SetActionValue(1.0);
    }
    // A sine per channel, phase-shifted, so that the edge types keep crossing.
    std::vector<std::array<float, CHANNELS>> frames(FRAMES);
    for (int f = 0; f < FRAMES; ++f)
        for (int c = 0; c < CHANNELS; ++c)
            frames[f][c] = static_cast<float>(std::sin(0.01 * f + c));

    std::vector<int64_t> fired(EVENTS, 0);
    for (auto _ : state)
    {
        for (const auto& frame : frames)
            for (size_t k = 0; k < events.size(); ++k)
                fired[k] += events[k].Evaluate(frame) ? 1 : 0;
    }
    benchmark::DoNotOptimize(fired.data());
    bench::SpoilIfRequested(fired);

    for (int i = 0; i < EVENTS; ++i)
    {
        std::vector<float> samples;
        for (const auto& frame : frames)
            samples.push_back(frame[static_cast<size_t>(i % CHANNELS)]);
        const int32_t type = events[static_cast<size_t>(i)].GetType();
        const int64_t expected = ExpectedFirings(type, samples, static_cast<int64_t>(state.iterations()));
        if (fired[static_cast<size_t>(i)] != expected || expected == 0)
        {
            const std::string fault = "event " + std::to_string(i) + " (type " + std::to_string(type) + ") fired " +
                                      std::to_string(fired[static_cast<size_t>(i)]) + " times instead of " +
                                      std::to_string(expected);
            state.SkipWithError(fault.c_str());
            break;
        }
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * FRAMES, benchmark::Counter::kIsRate);
}
}

BENCHMARK(BM_EvaluateEvents);

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_events",
                       "each event's firings against its type's rule worked out here from the signal; no timing anchor: "
                       "frames a second only");
    NoGoal("the benchmark states none");
    return RunInitialisedBenchmarks(argc, argv);
}
