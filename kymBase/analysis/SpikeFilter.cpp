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

// How far the samples of a spike (one or two) leave the line between its
// neighbours: the farthest and the nearest.
inline std::pair<double, double> LeaveLine(const float* y, int64_t at, int32_t length)
{
    const double before = y[at - 1], after = y[at + length];
    if (length == 1)
    {
        const double d = std::fabs(y[at] - 0.5 * (before + after));
        return {d, d};
    }
    const double third = (after - before) / 3.0;
    const double d0 = std::fabs(y[at] - (before + third)), d1 = std::fabs(y[at + 1] - (after - third));
    return {std::max(d0, d1), std::min(d0, d1)};
}

// Whether the `length` samples from `at` leave the line of their neighbours by four
// times the steps next to them and the gap they leave: the test most samples fail at
// once (a sample without a value fails it). All three are tested at once: one branch,
// nearly always taken, where three would go at random on a noisy lead.
inline bool StandOut(const float* y, int64_t at, int32_t length)
{
    // In the samples' own precision: it runs for every sample of every lead.
    const float before = y[at - 1], after = y[at + length];
    float high = 0.0f;
    if (length == 1)
        high = std::fabs(y[at] - 0.5f * (before + after));
    else
    {
        const float third = (after - before) * (1.0f / 3.0f);
        high = std::max(std::fabs(y[at] - (before + third)), std::fabs(y[at + 1] - (after - third)));
    }
    const float quiet = static_cast<float>(QUIET_SHARE) * high;
    return static_cast<int>(std::fabs(after - before) < quiet) &
           static_cast<int>(std::fabs(before - y[at - 2]) < quiet) &
           static_cast<int>(std::fabs(y[at + length + 1] - after) < quiet);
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
    if (!StandOut(y, at, length))
        return false;
    const double before = y[at - 1], after = y[at + length];
    const auto [high, low] = LeaveLine(y, at, length);
    const double quiet = QUIET_SHARE * high;
    // Each sample of the spike leaves the line by more than any step around it, and
    // every step there is quiet.
    const double limit = std::min(quiet, low);
    for (int64_t j = at - 1 - m_reach; j < at - 1; ++j)
        if (!(std::fabs(static_cast<double>(y[j + 1]) - y[j]) < limit))
            return false;
    for (int64_t j = at + length; j < at + length + m_reach; ++j)
        if (!(std::fabs(static_cast<double>(y[j + 1]) - y[j]) < limit))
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
    const int64_t position = m_position;
    m_ring[static_cast<size_t>(position)] = x;
    m_ring[static_cast<size_t>(position + n)] = x;
    ++m_count;
    if (++m_position == n)
        m_position = 0;
    float* window = m_ring.data() + (position + 1);
    if (m_count >= n)
    {
        // The newest sample is window[n - 1]: the runs whose last quiet step it ends.
        bool changed = false;
        for (int32_t length = 1; length <= m_longest; ++length)
        {
            const int64_t at = n - 1 - m_reach - length;
            if (StandOut(window, at, length))
                changed = Remove(window, at, length) || changed;
        }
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
    const float* window = m_ring.data() + m_position;
    std::vector<float> rest(window + (n - held), window + n);
    m_count = 0;
    m_position = 0;
    return rest;
}

void CSpikeFilter::Apply(float* samples, size_t count) const
{
    const int64_t n = static_cast<int64_t>(m_ring.size() / 2);
    // The same runs, in the same order, as Push tests them.
    for (int64_t last = n - 1; last < static_cast<int64_t>(count); ++last)
        for (int32_t length = 1; length <= m_longest; ++length)
            if (StandOut(samples, last - m_reach - length, length))
                Remove(samples, last - m_reach - length, length);
}

void CSpikeFilter::ApplyRiding(float* samples, size_t count) const
{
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
        {
            // Most samples of a complex lie near the line of their neighbours.
            if (!(LeaveLine(samples, at, length).first > least))
                continue;
            if (const double score = RidingScore(samples, at, length, least); score > 0.0)
                runs.push_back({score, at, length});
        }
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
