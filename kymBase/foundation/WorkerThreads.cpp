#include "foundation/WorkerThreads.h"

#include "foundation/ParallelFor.h"

#include <algorithm>

namespace
{
// Set on the pool's threads and on a caller inside a batch: a nested batch runs
// in place.
thread_local bool t_in_batch = false;
}   // namespace

CWorkerThreads& CWorkerThreads::Shared()
{
    // The cores the process may run on, not the machine's: under a taskset or in a
    // container's share, threads beyond them only take turns on the same cores.
    static CWorkerThreads workers(std::min(UsableCores(), 16u) - 1);
    return workers;
}

CWorkerThreads::CWorkerThreads(unsigned threads)
{
    m_threads.reserve(threads);
    for (unsigned k = 0; k < threads; ++k)
        m_threads.emplace_back([this]() { Work(); });
}

CWorkerThreads::~CWorkerThreads()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

unsigned long CWorkerThreads::GetBatchCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_generation;
}

void CWorkerThreads::RunTasks(const std::function<void(size_t)>& task, size_t count)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_next < count)
    {
        const size_t index = m_next++;
        lock.unlock();
        std::exception_ptr error;
        try
        {
            task(index);
        }
        catch (...)
        {
            error = std::current_exception();
        }
        lock.lock();
        if (error && !m_error)
            m_error = error;
        ++m_finished;
    }
    if (m_finished == count)
        m_done.notify_all();
}

void CWorkerThreads::Work()
{
    t_in_batch = true;
    unsigned long seen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        // A thread that wakes after a batch has ended waits for the next one.
        m_wake.wait(lock, [&]() { return m_stop || (m_task && m_generation != seen); });
        if (m_stop)
            return;
        seen = m_generation;
        const std::function<void(size_t)>* task = m_task;
        const size_t count = m_count;
        ++m_busy;
        lock.unlock();
        RunTasks(*task, count);
        lock.lock();
        if (--m_busy == 0)
            m_done.notify_all();
    }
}

void CWorkerThreads::ForEach(size_t count, const std::function<void(size_t)>& task)
{
    if (count == 0)
        return;
    if (t_in_batch || m_threads.empty() || count == 1)
    {
        for (size_t k = 0; k < count; ++k)
            task(k);
        return;
    }
    std::lock_guard<std::mutex> batch(m_batch);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_task = &task;
        m_count = count;
        m_next = 0;
        m_finished = 0;
        m_error = nullptr;
        ++m_generation;
    }
    // Only as many threads as there are tasks beside the caller's: every thread
    // woken costs a wake-up, and one that finds nothing left to claim only goes
    // back to sleep.
    const size_t helpers = std::min(count - 1, m_threads.size());
    if (helpers == m_threads.size())
        m_wake.notify_all();
    else
        for (size_t k = 0; k < helpers; ++k)
            m_wake.notify_one();
    t_in_batch = true;
    RunTasks(task, count);
    t_in_batch = false;
    std::exception_ptr error;
    {
        // Every task has ended and no thread still holds the batch's task.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [&]() { return m_finished == count && m_busy == 0; });
        m_task = nullptr;
        m_count = 0;
        error = m_error;
        m_error = nullptr;
    }
    if (error)
        std::rethrow_exception(error);
}

void CWorkerThreads::ForEachOn(size_t threads, size_t count, const std::function<void(size_t)>& task)
{
    const size_t groups = std::clamp<size_t>(threads, 1, std::max<size_t>(count, 1));
    ForEach(std::min(groups, count), [&](size_t g) {
        for (size_t k = g; k < count; k += groups)
            task(k);
    });
}
