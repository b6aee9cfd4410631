/*
 * Keeps the last m_length samples in a ring with a running sum, so that both the mean and the
 * range come without scanning the window on each sample. Add overwrites the oldest slot and, when
 * the ring wraps, has EndPass prepare the extremes that GetRange combines with those of the pass
 * under way. SetLength must allocate the buffers first; without them Add hands its input back.
 */
#include "channels/MovingAverageFilter.h"

#include <algorithm>
#include <limits>
#include <new>

namespace
{
double* ZeroedDoubles(size_t n)
{
    void* p = std::calloc(n, sizeof(double));
    if (p == nullptr)
        throw std::bad_alloc();
    return static_cast<double*>(p);
}

constexpr double INFINITE = std::numeric_limits<double>::infinity();
} // namespace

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
    // Without this test a self-assignment would free the very buffers it is about to copy from.
    if (this == &other)
        return *this;
    m_window.reset();
    m_suffixHighs.reset();
    m_suffixLows.reset();
    if (other.m_window)
    {
        const size_t n = static_cast<size_t>(other.m_length);
        m_window.reset(ZeroedDoubles(n));
        std::copy_n(other.m_window.get(), n, m_window.get());
        m_suffixHighs.reset(ZeroedDoubles(n));
        m_suffixLows.reset(ZeroedDoubles(n));
        // Before its first pass ended the other's extremes are calloc's zeros, as
        // these are: the copy leaves its pages untouched too.
        if (other.m_passEnded)
        {
            std::copy_n(other.m_suffixHighs.get(), n, m_suffixHighs.get());
            std::copy_n(other.m_suffixLows.get(), n, m_suffixLows.get());
        }
    }
    m_passEnded = other.m_passEnded;
    m_position = other.m_position;
    m_sum = other.m_sum;
    m_length = other.m_length;
    m_prefixHigh = other.m_prefixHigh;
    m_prefixLow = other.m_prefixLow;
    return *this;
}

void MovingAverageFilter::SetLength(int n)
{
    m_length = std::min(n, static_cast<int>(MAX_LENGTH));
    m_window.reset();
    m_suffixHighs.reset();
    m_suffixLows.reset();
    if (m_length >= 1)
    {
        // The unwritten slots are zeros, and so are the extremes of the "previous
        // pass" they stand for.
        const size_t size = static_cast<size_t>(m_length);
        m_window.reset(ZeroedDoubles(size));
        m_suffixHighs.reset(ZeroedDoubles(size));
        m_suffixLows.reset(ZeroedDoubles(size));
    }
    m_passEnded = false;
    m_position = 0;
    m_sum = 0.0;
    m_prefixHigh = -INFINITE;
    m_prefixLow = INFINITE;
}

// Add calls this only with a window, so n is at least 1. Walking backwards gives slot k the
// extremes of k to the end: samples 5, 1, 4 leave highs 5, 4, 4 and lows 1, 1, 4. The infinities
// make the new, still empty pass neutral in GetRange.
void MovingAverageFilter::EndPass()
{
    const size_t n = static_cast<size_t>(m_length);
    double high = m_window[n - 1], low = high;
    for (size_t k = n; k-- > 0;)
    {
        high = std::max(high, m_window[k]);
        low = std::min(low, m_window[k]);
        m_suffixHighs[k] = high;
        m_suffixLows[k] = low;
    }
    m_passEnded = true;
    m_prefixHigh = -INFINITE;
    m_prefixLow = INFINITE;
}

double MovingAverageFilter::Add(double x)
{
    // Without a window (length below 1) the mean of "the last sample" is the sample.
    if (!m_window)
        return x;
    // The outgoing value must leave the sum before its slot is overwritten.
    m_sum -= m_window[m_position];
    m_window[m_position] = x;
    m_sum += x;
    m_prefixHigh = std::max(m_prefixHigh, x);
    m_prefixLow = std::min(m_prefixLow, x);
    if (++m_position == m_length)
    {
        m_position = 0;
        EndPass();
    }
    // Divides by the full length even before the ring is full: with length 4, a first sample of 8
    // returns 2.
    return m_sum / m_length;
}

double MovingAverageFilter::GetRange() const
{
    if (!m_window)
        return std::numeric_limits<double>::lowest() - std::numeric_limits<double>::max();
    // Continuing 5, 1, 4 with a 2 puts m_position at 1: the high is max(2, 4), the low min(2, 1),
    // the range 3.
    const double high = std::max(m_prefixHigh, m_suffixHighs[m_position]);
    const double low = std::min(m_prefixLow, m_suffixLows[m_position]);
    return high - low;
}
