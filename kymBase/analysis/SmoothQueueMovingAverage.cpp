#include "analysis/SmoothQueueMovingAverage.h"

#include <algorithm>
#include <vector>

void SmoothQueueMovingAverage(CSampleStore& samples, int a)
{
    const size_t n = samples.size();
    if (a <= 0 || n == 0)
        return;
    const size_t width = std::min(static_cast<size_t>(a), n);
    const size_t before = static_cast<size_t>(a) / 2;
    // Running sums of the original values, so that the result does not feed on itself.
    std::vector<double> prefix(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i)
        prefix[i + 1] = prefix[i] + samples[i];
    for (size_t i = 0; i < n; ++i)
    {
        size_t first = i >= before ? i - before : 0;
        first = std::min(first, n - width);
        samples[i] = static_cast<float>((prefix[first + width] - prefix[first]) / static_cast<double>(width));
    }
}
