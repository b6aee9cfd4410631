#include "channels/MovingAverageFilter.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <utility>

MovingAverageFilter::MovingAverageFilter() = default;

MovingAverageFilter::MovingAverageFilter(int n)
{
    SetLength(n);
}

MovingAverageFilter::~MovingAverageFilter() = default;

MovingAverageFilter::MovingAverageFilter(const MovingAverageFilter& other)
{
    *this = other;
}

MovingAverageFilter& MovingAverageFilter::operator=(const MovingAverageFilter& other)
{
    if (this == &other)
        return *this;
    m_window.reset();
    m_highs = SlotQueue{};
    m_lows = SlotQueue{};
    if (other.m_window)
    {
        const size_t n = static_cast<size_t>(other.m_length);
        const size_t capacity = static_cast<size_t>(other.m_capacity);
        m_window = std::make_unique<double[]>(n);
        std::copy_n(other.m_window.get(), n, m_window.get());
        for (auto [to, from] : {std::pair{&m_highs, &other.m_highs}, std::pair{&m_lows, &other.m_lows}})
        {
            to->slots = std::make_unique<int32_t[]>(capacity);
            std::copy_n(from->slots.get(), capacity, to->slots.get());
            to->front = from->front;
            to->size = from->size;
        }
    }
    m_position = other.m_position;
    m_sum = other.m_sum;
    m_length = other.m_length;
    m_capacity = other.m_capacity;
    return *this;
}

void MovingAverageFilter::SetLength(int n)
{
    m_length = std::min(n, static_cast<int>(MAX_LENGTH));
    m_capacity = 0;
    m_window.reset();
    m_highs = SlotQueue{};
    m_lows = SlotQueue{};
    if (m_length >= 1)
    {
        const size_t size = static_cast<size_t>(m_length);
        m_capacity = static_cast<int32_t>(std::bit_ceil(size));
        m_window = std::make_unique<double[]>(size); // zeroed
        m_highs.slots = std::make_unique<int32_t[]>(static_cast<size_t>(m_capacity));
        m_lows.slots = std::make_unique<int32_t[]>(static_cast<size_t>(m_capacity));
        ResetQueues();
    }
    m_position = 0;
    m_sum = 0.0;
}

void MovingAverageFilter::ResetQueues()
{
    // The zeros of the fresh window are all alike; the one overwritten last (the
    // final slot) stands for all of them.
    for (SlotQueue* q : {&m_highs, &m_lows})
    {
        q->front = 0;
        q->size = 1;
        q->slots[0] = m_length - 1;
    }
}

template <typename Before>
void MovingAverageFilter::Push(SlotQueue& q, int32_t slot, Before before)
{
    const int32_t mask = m_capacity - 1;
    // The slot being overwritten is the oldest in the window, so it can only be
    // the front entry.
    if (q.size > 0 && q.slots[q.front] == slot)
    {
        q.front = (q.front + 1) & mask;
        --q.size;
    }
    // Older entries that the new value equals or beats can never be the extreme again.
    const double x = m_window[slot];
    int32_t size = q.size;
    while (size > 0 && !before(m_window[q.slots[(q.front + size - 1) & mask]], x))
        --size;
    q.slots[(q.front + size) & mask] = slot;
    q.size = size + 1;
}

double MovingAverageFilter::Add(double x)
{
    // Without a window (length below 1) the mean of "the last sample" is the sample.
    if (!m_window)
        return x;
    m_sum -= m_window[m_position];
    m_window[m_position] = x;
    m_sum += x;
    Push(m_highs, m_position, std::greater<double>());
    Push(m_lows, m_position, std::less<double>());
    if (++m_position == m_length)
        m_position = 0;
    return m_sum / m_length;
}

double MovingAverageFilter::GetRange() const
{
    if (!m_window)
        return std::numeric_limits<double>::lowest() - std::numeric_limits<double>::max();
    return m_window[m_highs.slots[m_highs.front]] - m_window[m_lows.slots[m_lows.front]];
}
