// Work shared out over threads: every index runs exactly once, whatever the count;
// the cores counted are those the process may run on, as coreutils' nproc counts
// them, also under a narrowed affinity.
#include "foundation/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>

namespace ParallelForTestFile
{

TEST(ParallelForTest, EveryIndexRunsOnce)
{
    for (size_t count : {size_t{0}, size_t{1}, size_t{3}, size_t{16}, size_t{1000}})
    {
        std::vector<std::atomic<int>> runs(count);
        ParallelFor(count, [&](size_t i) { runs[i].fetch_add(1); });
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(runs[i].load(), 1) << count << " " << i;
    }
}

namespace
{
// What `nproc` (which counts the processors the calling process may use) prints.
unsigned Nproc()
{
    unsigned n = 0;
    if (FILE* pipe = popen("nproc", "r"))
    {
        if (std::fscanf(pipe, "%u", &n) != 1)
            n = 0;
        pclose(pipe);
    }
    return n;
}
} // namespace

TEST(ParallelForTest, UsableCoresAreThoseTheProcessMayRunOn)
{
    const unsigned all = Nproc();
    ASSERT_GT(all, 0u);
    EXPECT_EQ(UsableCores(), all);
    // Narrowed to one core on a thread of its own (its children inherit it).
    unsigned one = 0, counted = 0;
    std::thread narrowed([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
        int first = 0;
        while (!CPU_ISSET(first, &set))
            ++first;
        CPU_ZERO(&set);
        CPU_SET(first, &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
        one = Nproc();
        counted = UsableCores();
    });
    narrowed.join();
    EXPECT_EQ(one, 1u);
    EXPECT_EQ(counted, 1u);
}

}  // namespace ParallelForTestFile
