#pragma once
// Progress of a walk over a block's computed channels, and its caller's way to stop
// it. The walk reports after each channel; a cancel (asked from any thread, or from
// the report itself) is honoured before the next channel, and the walk then puts
// back everything it changed, so the block is exactly as it was before the walk.
#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

// A cancelled walk over the computed channels: the block was left unchanged. Outside
// the range of the shared result codes, so it is never taken for a routine's error.
constexpr int32_t RECOMPUTE_CANCELLED = 1000;

class CRecomputeProgress
{
public:
    // Called on the walk's thread after channel `done` (1 for the first) of `total`.
    using CReport = std::function<void(int done, int total)>;

    CRecomputeProgress() = default;
    explicit CRecomputeProgress(CReport report) : m_report(std::move(report)) {}
    CRecomputeProgress(const CRecomputeProgress&) = delete;
    CRecomputeProgress& operator=(const CRecomputeProgress&) = delete;

    void SetReport(CReport report) { m_report = std::move(report); }

    // Any thread: the walk stops before its next channel. Stays asked for until Rearm,
    // so that a caller walking several blocks stops at all of them.
    void Cancel() noexcept { m_cancel.store(true, std::memory_order_release); }
    bool IsCancelRequested() const noexcept { return m_cancel.load(std::memory_order_acquire); }
    // Clears a cancel and the counts, before a new operation.
    void Rearm() noexcept
    {
        m_cancel.store(false, std::memory_order_release);
        m_done.store(0, std::memory_order_release);
        m_total.store(0, std::memory_order_release);
    }

    // The walk: channel `done` of `total` is finished.
    void Report(int done, int total)
    {
        m_total.store(total, std::memory_order_release);
        m_done.store(done, std::memory_order_release);
        if (m_report)
            m_report(done, total);
    }
    // Any thread: the last report's counts.
    int GetDone() const noexcept { return m_done.load(std::memory_order_acquire); }
    int GetTotal() const noexcept { return m_total.load(std::memory_order_acquire); }

private:
    CReport m_report;
    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_done{0};
    std::atomic<int> m_total{0};
};
