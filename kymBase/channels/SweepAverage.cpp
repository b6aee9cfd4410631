#include "channels/SweepAverage.h"

#include <algorithm>

CSweepAverage::CSweepAverage(int32_t length)
    : m_length(std::max(length, 0)), m_sums(static_cast<size_t>(m_length), 0.0),
      m_reach(static_cast<size_t>(m_length) + 1, 0)
{
}

void CSweepAverage::Add(const CSampleStore& buffer, int64_t base, int64_t end)
{
    const int64_t stored = static_cast<int64_t>(buffer.size());
    const int64_t from = std::max<int64_t>(0, -base);
    const int64_t to = std::min({static_cast<int64_t>(m_length), end - base, stored - base});
    if (from >= to)
        return;
    const float* samples = buffer.data() + base;
    double* sums = m_sums.data();
    for (int64_t i = from; i < to; ++i)
        sums[i] += samples[i];
    ++m_reach[static_cast<size_t>(from)];
    --m_reach[static_cast<size_t>(to)];
}

void CSweepAverage::Finish(CSampleStore& average) const
{
    average.assign(static_cast<size_t>(m_length), 0.0f);
    int32_t count = 0;
    for (size_t i = 0; i < static_cast<size_t>(m_length); ++i)
    {
        count += m_reach[i];
        if (count > 0)
            average[i] = static_cast<float>(m_sums[i] / count);
    }
}
