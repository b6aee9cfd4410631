/*
 * Publishing brackets relaxed stores between two sequence bumps, and reading copies the row and
 * retries until the sequence was even and unchanged around the copy.
 */
#include "analysis/KymOnlineCalcData.h"

#include <algorithm>
#include <thread>

void CKymOnlineResultRow::Publish(const double* values, size_t count)
{
    const size_t n = values ? std::min(count, CAPACITY) : 0u;
    const uint32_t start = m_sequence.load(std::memory_order_relaxed);
    m_sequence.store(start + 1u, std::memory_order_relaxed);
    // Keeps the odd sequence visible before any new value: a reader that picks up one of them then
    // fails its second sequence check.
    std::atomic_thread_fence(std::memory_order_release);
    m_count.store(static_cast<uint32_t>(n), std::memory_order_relaxed);
    for (size_t i = 0; i < n; ++i)
        m_values[i].store(values[i], std::memory_order_relaxed);
    m_sequence.store(start + 2u, std::memory_order_release);
}

size_t CKymOnlineResultRow::Read(double* out, size_t capacity) const
{
    for (;;)
    {
        const uint32_t before = m_sequence.load(std::memory_order_acquire);
        if (before & 1u)
        {
            std::this_thread::yield(); // a row is being written: it takes a few stores
            continue;
        }
        const size_t n = m_count.load(std::memory_order_relaxed);
        const size_t copied = std::min(n, capacity);
        for (size_t i = 0; i < copied; ++i)
            out[i] = m_values[i].load(std::memory_order_relaxed);
        // Keeps the value loads ahead of the sequence re-check below.
        std::atomic_thread_fence(std::memory_order_acquire);
        // Returns the full length even if fewer were copied: 7 published with capacity 4 copies 4,
        // returns 7.
        if (m_sequence.load(std::memory_order_relaxed) == before)
            return n;
    }
}

size_t CKymOnlineResultRow::Read(std::vector<double>& out) const
{
    double row[CAPACITY];
    const size_t n = Read(row, CAPACITY);
    out.assign(row, row + n);
    return n;
}

void CKymOnlineResultRow::CopyFrom(const CKymOnlineResultRow& other)
{
    double row[CAPACITY];
    const size_t n = other.Read(row, CAPACITY);
    // Counts as a new row here; the other's version isn't taken over.
    Publish(row, n);
}
