// The drawing threads: every task of a batch runs exactly once, however many
// threads and tasks; a task's exception reaches the caller after the batch; a task
// that asks for a batch of its own gets it run in place; a batch's tasks run side by
// side; the threads stay the same; the program's pool follows the cores the process
// may run on.
#include <gtest/gtest.h>

#include "foundation/WorkerThreads.h"

#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace WorkerThreadsTestFile
{

TEST(WorkerThreadsTest, EveryTaskRunsOnceOnTheSameThreads)
{
    struct Case
    {
        unsigned threads;
        size_t tasks;
    };
    const Case cases[] = {{0, 5}, {1, 0}, {1, 1}, {1, 2}, {3, 7}, {3, 1000}, {7, 64}};
    for (const Case& c : cases)
    {
        CWorkerThreads pool(c.threads);
        for (int batch = 0; batch < 3; ++batch)
        {
            const unsigned long before = pool.GetBatchCount();
            std::vector<std::atomic<int>> runs(c.tasks);
            pool.ForEach(c.tasks, [&](size_t k) { runs[k].fetch_add(1); });
            for (size_t k = 0; k < c.tasks; ++k)
                EXPECT_EQ(runs[k].load(), 1) << c.threads << " threads, task " << k << " of " << c.tasks;
            // Only batches of several tasks go to the threads.
            EXPECT_EQ(pool.GetBatchCount(), before + (c.threads > 0 && c.tasks > 1 ? 1 : 0));
            EXPECT_EQ(pool.GetThreadCount(), c.threads);
        }
    }
}

// A batch of k tasks gets k threads at once (the caller and k - 1 of the pool),
// whatever the pool's size and however often it runs: tasks that each wait until
// all k have started meet. A batch that woke too few threads would run them one
// after the other, and no task would see the others start.
TEST(WorkerThreadsTest, TheTasksOfABatchRunSideBySide)
{
    struct Case
    {
        unsigned threads;
        size_t tasks;
    };
    const Case cases[] = {{7, 2}, {7, 3}, {7, 7}, {7, 8}, {3, 4}, {1, 2}};
    for (const Case& c : cases)
    {
        CWorkerThreads pool(c.threads);
        for (int batch = 0; batch < 40; ++batch)
        {
            std::atomic<size_t> started{0};
            std::atomic<size_t> met{0};
            pool.ForEach(c.tasks, [&](size_t) {
                started.fetch_add(1);
                const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (started.load() < c.tasks && std::chrono::steady_clock::now() < limit)
                    std::this_thread::yield();
                met.fetch_add(started.load() == c.tasks ? 1 : 0);
            });
            ASSERT_EQ(met.load(), c.tasks) << c.threads << " threads, " << c.tasks << " tasks, batch " << batch;
        }
    }
}

// A batch on a few threads runs every task once, on no more threads than asked
// (the caller one of them), and on as many as asked when there are tasks enough.
TEST(WorkerThreadsTest, ABatchOnAFewThreadsRunsEveryTaskOnThoseOnly)
{
    struct Case
    {
        unsigned pool;
        size_t threads;
        size_t tasks;
        size_t used;   // threads the tasks run on
    };
    const Case cases[] = {{7, 4, 16, 4}, {7, 4, 3, 3}, {7, 1, 9, 1}, {7, 0, 5, 1}, {2, 4, 16, 3}, {7, 4, 0, 0}};
    for (const Case& c : cases)
    {
        CWorkerThreads pool(c.pool);
        std::vector<std::atomic<int>> runs(c.tasks);
        std::mutex lock;
        std::set<std::thread::id> threads;
        std::atomic<size_t> started{0};
        pool.ForEachOn(c.threads, c.tasks, [&](size_t k) {
            runs[k].fetch_add(1);
            {
                std::lock_guard<std::mutex> hold(lock);
                threads.insert(std::this_thread::get_id());
            }
            // The first tasks wait until as many have started as threads may run
            // them, so that each of those threads takes one.
            if (started.fetch_add(1) < c.used)
            {
                const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (started.load() < c.used && std::chrono::steady_clock::now() < limit)
                    std::this_thread::yield();
            }
        });
        for (size_t k = 0; k < c.tasks; ++k)
            EXPECT_EQ(runs[k].load(), 1) << c.threads << " threads, task " << k << " of " << c.tasks;
        EXPECT_EQ(threads.size(), c.used) << c.threads << " threads asked, " << c.tasks << " tasks";
    }
}

TEST(WorkerThreadsTest, AFailingTaskReachesTheCallerAfterTheOthersRan)
{
    CWorkerThreads pool(3);
    std::vector<std::atomic<int>> runs(50);
    EXPECT_THROW(pool.ForEach(runs.size(),
                              [&](size_t k) {
                                  runs[k].fetch_add(1);
                                  if (k == 7)
                                      throw std::runtime_error("task 7");
                              }),
                 std::runtime_error);
    for (size_t k = 0; k < runs.size(); ++k)
        EXPECT_EQ(runs[k].load(), 1) << k;
    // The pool works on.
    std::atomic<int> total{0};
    pool.ForEach(20, [&](size_t) { total.fetch_add(1); });
    EXPECT_EQ(total.load(), 20);
}

TEST(WorkerThreadsTest, ABatchInsideATaskRunsInPlace)
{
    CWorkerThreads pool(2);
    std::vector<std::atomic<int>> runs(8 * 8);
    pool.ForEach(8, [&](size_t outer) {
        pool.ForEach(8, [&](size_t inner) { runs[outer * 8 + inner].fetch_add(1); });
    });
    for (size_t k = 0; k < runs.size(); ++k)
        EXPECT_EQ(runs[k].load(), 1) << k;
}

TEST(WorkerThreadsTest, TheSharedPoolFollowsTheCoresTheProcessMayRunOn)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed))
            cores.push_back(c);
    // Each in a fresh process, narrowed before the pool first exists there: one
    // thread fewer than its cores.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (size_t n = 1; n <= std::min<size_t>(cores.size(), 3); ++n)
    {
        EXPECT_EXIT(
            {
                cpu_set_t set;
                CPU_ZERO(&set);
                for (size_t k = 0; k < n; ++k)
                    CPU_SET(cores[k], &set);
                if (sched_setaffinity(0, sizeof set, &set) != 0)
                    std::_Exit(90);
                std::_Exit(static_cast<int>(CWorkerThreads::Shared().GetThreadCount()));
            },
            ::testing::ExitedWithCode(static_cast<int>(n - 1)), "")
            << n << " cores";
    }
}

}  // namespace WorkerThreadsTestFile
