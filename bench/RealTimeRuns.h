#pragma once
// Timing of the benchmarks that run one pass over a recording of known length: the
// first pass apart from the steady ones (first_ms, steady_ms), the steady pass as a
// multiple of real time (x_real_time), the same by the thread's CPU time
// (steady_cpu_ms, x_real_time_cpu: what one core does when the machine is shared),
// and the samples per second.
#include "CpuTime.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

template <class Pass>
void RunTimedPasses(benchmark::State& state, int64_t samples, double rate, Pass pass)
{
    double first = 0.0, steady = 0.0, firstCpu = 0.0, steadyCpu = 0.0;
    int64_t passes = 0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ThreadCpuSeconds();
        pass();
        const double cpu = ThreadCpuSeconds() - c0;
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (passes++ == 0)
        {
            first = spent;
            firstCpu = cpu;
        }
        else
        {
            steady += spent;
            steadyCpu += cpu;
        }
    }
    const double steadyPasses = static_cast<double>(passes > 1 ? passes - 1 : 1);
    const double perPass = passes > 1 ? steady / steadyPasses : first;
    const double perPassCpu = passes > 1 ? steadyCpu / steadyPasses : firstCpu;
    const double duration = static_cast<double>(samples) / rate;
    state.counters["first_ms"] = first * 1e3;
    state.counters["steady_ms"] = perPass * 1e3;
    state.counters["x_real_time"] = duration / perPass;
    state.counters["steady_cpu_ms"] = perPassCpu * 1e3;
    state.counters["x_real_time_cpu"] = duration / perPassCpu;
    state.SetItemsProcessed(state.iterations() * samples);
}
