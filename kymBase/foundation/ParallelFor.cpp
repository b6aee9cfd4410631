/*
 * Threads draw the next index from a shared counter until it reaches count, so uneven work
 * balances itself; the call returns once all are joined.
 */
#include "foundation/ParallelFor.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

void ParallelFor(size_t count, const std::function<void(size_t)>& work)
{
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t i = next.fetch_add(1, std::memory_order_relaxed); i < count;
             i = next.fetch_add(1, std::memory_order_relaxed))
            work(i);
    };
    // The calling thread works too: 8 cores and 3 items start 2 helpers.
    const size_t helpers = std::min<size_t>(UsableCores(), count) - (count > 0 ? 1 : 0);
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (size_t t = 0; t < helpers; ++t)
        threads.emplace_back(run);
    run();
    for (std::thread& thread : threads)
        thread.join();
}

unsigned UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the cores this process may run on, which can be fewer than the machine has.
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}
