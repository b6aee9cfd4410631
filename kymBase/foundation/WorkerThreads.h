#pragma once
// A few threads, started once and kept for the life of the program, that share the
// short pure-read work of a redraw (reducing long traces to pixel columns, laying
// and averaging a scope display's sweeps): a batch of a millisecond does not pay
// for making and joining threads. The calling thread works too, and a call
// returns when every task has run.
//
// Tasks read data and write only their own results: no toolkit call, no shared
// state. One batch runs at a time; a task that itself asks for a batch runs it on
// its own thread.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CWorkerThreads
{
public:
    // The program's pool: one thread fewer than the cores the process may run on
    // (at most 15), none on a single core.
    static CWorkerThreads& Shared();

    explicit CWorkerThreads(unsigned threads);
    CWorkerThreads(const CWorkerThreads&) = delete;
    CWorkerThreads& operator=(const CWorkerThreads&) = delete;
    ~CWorkerThreads();

    // Runs task(0) .. task(count - 1), each once, spread over the threads and the
    // caller. The first exception a task throws is thrown here once all have ended.
    void ForEach(size_t count, const std::function<void(size_t)>& task);
    // The same on at most `threads` threads, the caller one of them, each running
    // every threads-th task: for a few even tasks, where waking every thread of
    // the pool costs more than the extra threads save. With one thread, or one
    // task, the caller runs them all and no thread is woken.
    void ForEachOn(size_t threads, size_t count, const std::function<void(size_t)>& task);

    // Threads of the pool (the caller not counted); the same after any number of
    // batches.
    unsigned GetThreadCount() const { return static_cast<unsigned>(m_threads.size()); }
    // Batches handed to the threads so far (not those run in place).
    unsigned long GetBatchCount() const;

private:
    void Work();
    // Runs tasks of the current batch until none is left to claim.
    void RunTasks(const std::function<void(size_t)>& task, size_t count);

    std::vector<std::thread> m_threads;
    // One batch at a time.
    std::mutex m_batch;
    // Guards everything below.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(size_t)>* m_task = nullptr;
    size_t m_count = 0;
    size_t m_next = 0;
    size_t m_finished = 0;
    // Threads inside the current batch (the caller waits for them to leave it).
    unsigned m_busy = 0;
    unsigned long m_generation = 0;
    std::exception_ptr m_error;
    bool m_stop = false;
};
