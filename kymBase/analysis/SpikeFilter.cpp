#include "analysis/SpikeFilter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// The steps around a spike and the gap it leaves must stay below this share of its
// height: a spike stands clear of the signal it sits on.
constexpr double QUIET_SHARE = 0.25;
// How far either side the signal must be quiet, in seconds (three samples at least).
constexpr double QUIET_SECONDS = 0.016;
// A spike riding on a complex leaves its neighbours' line by this many times the
// steps beside it, each of its samples by half as much.
constexpr double RIDING_RATIO = 3.0;
// and is at least this share of the stretch's height.
constexpr double RIDING_SHARE = 0.25;

// How far the samples of a spike leave the line between its neighbours: the
// farthest and the nearest.
std::pair<double, double> LeaveLine(const float* y, int64_t at, int32_t length)
{
    const double before = y[at - 1], after = y[at + length];
    double high = 0.0, low = HUGE_VAL;
    for (int32_t k = 0; k < length; ++k)
    {
        const double line = before + (after - before) * (k + 1) / (length + 1);
        const double d = std::fabs(y[at + k] - line);
        high = std::max(high, d);
        low = std::min(low, d);
    }
    return {high, low};
}
} // namespace

CSpikeFilter::CSpikeFilter(double rate, double qrsWidthMs)
{
    if (!(rate > 0.0) || !std::isfinite(rate))
        rate = 1000.0;
    m_reach = static_cast<int32_t>(std::clamp<long>(std::lround(QUIET_SECONDS * rate), 3, 1 << 16));
    const double qrs = std::isfinite(qrsWidthMs) && qrsWidthMs > 0.0 ? qrsWidthMs : 80.0;
    m_longest = static_cast<int32_t>(std::clamp(std::floor(0.5 * qrs * rate / 1000.0), 1.0, 2.0));
    const size_t n = static_cast<size_t>(2 * m_reach + 5);
    m_ring.assign(2 * n, 0.0f);
}

bool CSpikeFilter::Remove(float* y, int64_t at, int32_t length) const
{
    const double before = y[at - 1], after = y[at + length];
    const auto [high, low] = LeaveLine(y, at, length);
    // Most samples fail on their nearest steps; a sample without a value fails every test.
    const double quiet = QUIET_SHARE * high;
    if (!(std::fabs(after - before) < quiet) || !(std::fabs(y[at - 1] - y[at - 2]) < quiet) ||
        !(std::fabs(y[at + length + 1] - y[at + length]) < quiet))
        return false;
    double around = 0.0;
    for (int64_t j = at - 1 - m_reach; j < at - 1; ++j)
        around = std::max(around, std::fabs(static_cast<double>(y[j + 1]) - y[j]));
    for (int64_t j = at + length; j < at + length + m_reach; ++j)
        around = std::max(around, std::fabs(static_cast<double>(y[j + 1]) - y[j]));
    // Each sample of the spike leaves the line by more than any step around it.
    if (!(around < quiet) || !(low > around))
        return false;
    for (int32_t k = 0; k < length; ++k)
        y[at + k] = static_cast<float>(before + (after - before) * (k + 1) / (length + 1));
    return true;
}

double CSpikeFilter::RidingScore(const float* y, int64_t at, int32_t length, double least) const
{
    const double before = y[at - 1], after = y[at + length];
    const auto [high, low] = LeaveLine(y, at, length);
    // The signal's own step there: beside the spike, and across it.
    const double step = std::max({std::fabs(static_cast<double>(y[at - 1]) - y[at - 2]),
                                  std::fabs(static_cast<double>(y[at + length + 1]) - y[at + length]),
                                  std::fabs(after - before) / (length + 1)});
    if (!(high > RIDING_RATIO * step) || !(low > 0.5 * RIDING_RATIO * step) || !(high > least))
        return 0.0;
    return step > 0.0 ? high / step : HUGE_VAL;
}

bool CSpikeFilter::Push(float x, float& out)
{
    const int64_t n = static_cast<int64_t>(m_ring.size() / 2);
    // Every sample is written twice, so that the last n samples always lie side by side.
    const int64_t position = m_count % n;
    m_ring[static_cast<size_t>(position)] = x;
    m_ring[static_cast<size_t>(position + n)] = x;
    ++m_count;
    float* window = m_ring.data() + (position + 1);
    if (m_count >= n)
    {
        // The newest sample is window[n - 1]: the runs whose last quiet step it ends.
        bool changed = false;
        for (int32_t length = 1; length <= m_longest; ++length)
            changed = Remove(window, n - 1 - m_reach - length, length) || changed;
        if (changed)
            for (int64_t k = 0; k < n; ++k)
            {
                const int64_t slot = position + 1 + k;
                m_ring[static_cast<size_t>(slot >= n ? slot - n : slot + n)] = window[k];
            }
    }
    const int64_t delay = GetDelay();
    if (m_count <= delay)
        return false;
    out = window[n - 1 - delay];
    return true;
}

std::vector<float> CSpikeFilter::Drain()
{
    const int64_t n = static_cast<int64_t>(m_ring.size() / 2);
    const int64_t held = std::min<int64_t>(m_count, GetDelay());
    const float* window = m_ring.data() + (m_count % n);
    std::vector<float> rest(window + (n - held), window + n);
    m_count = 0;
    return rest;
}

void CSpikeFilter::Apply(float* samples, size_t count) const
{
    const int64_t n = static_cast<int64_t>(m_ring.size() / 2);
    // The same runs, in the same order, as Push tests them.
    for (int64_t last = n - 1; last < static_cast<int64_t>(count); ++last)
        for (int32_t length = 1; length <= m_longest; ++length)
            Remove(samples, last - m_reach - length, length);
}

void CSpikeFilter::ApplyWithin(float* samples, size_t count) const
{
    Apply(samples, count);
    // A spike stands out of the complex it rides on, not of the noise at its top.
    float highest = -HUGE_VALF, lowest = HUGE_VALF;
    for (size_t k = 0; k < count; ++k)
        if (std::isfinite(samples[k]))
        {
            highest = std::max(highest, samples[k]);
            lowest = std::min(lowest, samples[k]);
        }
    if (!(highest > lowest))
        return;
    const double least = RIDING_SHARE * (static_cast<double>(highest) - lowest);
    // The clearest spike first: a steep stretch beside a spike looks like a dip of
    // its own until the spike is gone.
    struct CRun
    {
        double score;
        int64_t at;
        int32_t length;
    };
    std::vector<CRun> runs;
    for (int64_t at = 2; at + m_longest + 1 < static_cast<int64_t>(count); ++at)
        for (int32_t length = 1; length <= m_longest; ++length)
            if (const double score = RidingScore(samples, at, length, least); score > 0.0)
                runs.push_back({score, at, length});
    std::sort(runs.begin(), runs.end(), [](const CRun& a, const CRun& b) { return a.score > b.score; });
    for (const CRun& run : runs)
    {
        if (!(RidingScore(samples, run.at, run.length, least) > 0.0))
            continue;
        const double before = samples[run.at - 1], after = samples[run.at + run.length];
        for (int32_t k = 0; k < run.length; ++k)
            samples[run.at + k] = static_cast<float>(before + (after - before) * (k + 1) / (run.length + 1));
    }
}
