#pragma once
// The times of a benchmark whose iterations open or redraw a window, against an
// anchor iteration measured in the same run, and the counters they report.
#include <benchmark/benchmark.h>

#include "LoadAverage.h"

#include <algorithm>

struct SWindowRunTimes
{
    double wall = 0.0, cpu = 0.0, slowest = 0.0;
    int n = 0;
    void Add(double w, double c)
    {
        wall += w;
        cpu += c;
        slowest = std::max(slowest, w);
        ++n;
    }
};

// "cpu_ms" (mean), "anchor_ms", "x_anchor" (mean wall over the anchor's), "slowest_ms",
// "within_goal" (1 when the slowest iteration is below `goalSeconds`) and "load".
inline void ReportWindowRunTimes(benchmark::State& state, const SWindowRunTimes& t, double anchorSeconds,
                                 double goalSeconds)
{
    const double wall = t.n > 0 ? t.wall / t.n : 0.0;
    state.counters["cpu_ms"] = t.n > 0 ? 1000.0 * t.cpu / t.n : 0.0;
    state.counters["anchor_ms"] = 1000.0 * anchorSeconds;
    state.counters["x_anchor"] = anchorSeconds > 0.0 ? wall / anchorSeconds : 0.0;
    state.counters["slowest_ms"] = 1000.0 * t.slowest;
    state.counters["within_goal"] = t.slowest < goalSeconds ? 1.0 : 0.0;
    state.counters["load"] = LoadAverage();
}
