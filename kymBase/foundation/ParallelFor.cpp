#include "foundation/ParallelFor.h"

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
    const size_t helpers = std::min<size_t>(std::max(std::thread::hardware_concurrency(), 1u), count) - (count > 0 ? 1 : 0);
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (size_t t = 0; t < helpers; ++t)
        threads.emplace_back(run);
    run();
    for (std::thread& thread : threads)
        thread.join();
}
