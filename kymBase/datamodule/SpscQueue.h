#pragma once
// A bounded single-producer single-consumer queue: one thread pushes, one other
// thread pops, neither ever waits for a lock or allocates after construction.
// The user interface hands requests to the acquisition worker through it.
#include <array>
#include <atomic>
#include <cstddef>
#include <optional>

template <typename T, size_t Capacity>
class CSpscQueue
{
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity is a power of two");

public:
    // Producer side. False (nothing queued) when the queue is full.
    bool Push(const T& value)
    {
        const size_t head = m_head.load(std::memory_order_relaxed);
        const size_t tail = m_tail.load(std::memory_order_acquire);
        if (head - tail >= Capacity)
            return false;
        m_slots[head & (Capacity - 1)] = value;
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }

    // Consumer side. False when empty.
    bool Pop(T& out)
    {
        const size_t tail = m_tail.load(std::memory_order_relaxed);
        const size_t head = m_head.load(std::memory_order_acquire);
        if (tail == head)
            return false;
        out = m_slots[tail & (Capacity - 1)];
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Either side; a snapshot only.
    bool IsEmpty() const
    {
        return m_head.load(std::memory_order_acquire) == m_tail.load(std::memory_order_acquire);
    }
    size_t GetSize() const
    {
        return m_head.load(std::memory_order_acquire) - m_tail.load(std::memory_order_acquire);
    }
    static constexpr size_t GetCapacity() { return Capacity; }

private:
    std::array<T, Capacity> m_slots{};
    alignas(64) std::atomic<size_t> m_head{0}; // written by the producer
    alignas(64) std::atomic<size_t> m_tail{0}; // written by the consumer
};
