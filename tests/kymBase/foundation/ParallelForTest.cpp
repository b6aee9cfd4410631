// Work shared out over threads: every index runs exactly once, whatever the count.
#include "foundation/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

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

}  // namespace ParallelForTestFile
