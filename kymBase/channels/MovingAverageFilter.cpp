#include "channels/MovingAverageFilter.h"

#include <algorithm>
#include <limits>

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
    if (other.m_window)
    {
        m_window = std::make_unique<double[]>(static_cast<size_t>(other.m_length));
        std::copy_n(other.m_window.get(), other.m_length, m_window.get());
    }
    m_position = other.m_position;
    m_sum = other.m_sum;
    m_length = other.m_length;
    return *this;
}

void MovingAverageFilter::SetLength(int n)
{
    m_length = std::min(n, static_cast<int>(MAX_LENGTH));
    m_window.reset();
    if (m_length >= 1)
        m_window = std::make_unique<double[]>(static_cast<size_t>(m_length)); // zeroed
    m_position = 0;
    m_sum = 0.0;
}

double MovingAverageFilter::Add(double x)
{
    // Without a window (length below 1) the mean of "the last sample" is the sample.
    if (!m_window)
        return x;
    m_sum -= m_window[m_position];
    m_window[m_position] = x;
    m_sum += x;
    if (++m_position == m_length)
        m_position = 0;
    return m_sum / m_length;
}

double MovingAverageFilter::GetRange() const
{
    double high = std::numeric_limits<double>::lowest();
    double low = std::numeric_limits<double>::max();
    if (m_window)
    {
        const auto [mn, mx] = std::minmax_element(m_window.get(), m_window.get() + m_length);
        low = *mn;
        high = *mx;
    }
    return high - low;
}
