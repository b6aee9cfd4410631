#include "analysis/BreathDetector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The q-quantile of `values` (which it reorders); 0 when empty.
double BreathQuantile(std::vector<double>& values, double q)
{
    if (values.empty())
        return 0.0;
    const auto k = static_cast<size_t>(std::clamp(q, 0.0, 1.0) * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

// The spread of v[from, to) that one artifact does not set: from its 0.5th to its
// 99.5th percentile.
double BreathRange(const CAutoMarkQueue& v, int32_t from, int32_t to)
{
    std::vector<double> values(v.begin() + from, v.begin() + to);
    return BreathQuantile(values, 0.995) - BreathQuantile(values, 0.005);
}

// A departure from the signal's own course that breathing cannot make: eight times
// the sample-to-sample step most samples stay under, never below twice the
// recorder's least step.
double SpikeLimit(const CAutoMarkQueue& v, int32_t from, int32_t to)
{
    std::vector<double> steps;
    steps.reserve(static_cast<size_t>(std::max(to - from, 0)));
    double quantum = std::numeric_limits<double>::infinity();
    for (int32_t i = from + 1; i < to; ++i)
    {
        const double d = std::fabs(static_cast<double>(v[static_cast<size_t>(i)]) - v[static_cast<size_t>(i) - 1]);
        steps.push_back(d);
        if (d > 0.0)
            quantum = std::min(quantum, d);
    }
    const double limit = 8.0 * BreathQuantile(steps, 0.9);
    return std::isfinite(quantum) ? std::max(limit, 2.0 * quantum) : limit;
}
} // namespace

CBreathDetector::CBreathDetector(float rate, double shortestMs, double sensitivity) : m_rate(rate)
{
    if (!(shortestMs > 0.0) || !std::isfinite(shortestMs))
        shortestMs = DEFAULT_SHORTEST_BREATH_MS;
    const double samples = std::isfinite(rate) && rate > 0.0f ? rate * shortestMs / 1000.0 : 1.0;
    m_shortest = static_cast<int32_t>(std::clamp(std::round(samples), 1.0, 1e9));
    m_share = 1.5 / std::clamp(std::isfinite(sensitivity) ? sensitivity : 5.0, 2.0, 100.0);
}

void CBreathDetector::Remember(double depth, int32_t duration)
{
    m_depths.push_back(depth);
    if (m_depths.size() > RECENT_BREATHS)
        m_depths.erase(m_depths.begin());
    if (duration > 0)
    {
        m_durations.push_back(duration);
        if (m_durations.size() > RECENT_BREATHS)
            m_durations.erase(m_durations.begin());
    }
    std::vector<double> recent = m_depths;
    m_level = BreathQuantile(recent, 0.5);
}

bool CBreathDetector::Overdue(int32_t duration) const
{
    if (m_durations.empty())
        return false;
    double sum = 0.0;
    for (double d : m_durations)
        sum += d;
    return duration > 1.66 * sum / static_cast<double>(m_durations.size());
}

void CBreathDetector::Clean(CAutoMarkQueue& v, int32_t from, int32_t to, SBreathFindings& out) const
{
    if (to - from < 3)
        return;
    auto at = [&v](int32_t i) { return static_cast<double>(v[static_cast<size_t>(i)]); };
    // A spike leaves the signal's course for at most a tenth of the shortest breath and
    // comes back (if it went past the recorder's range and wrapped round too): where
    // samples stray from their running median by more than half the spike limit for
    // no longer than that, the median takes their place. Only the neighbourhoods of
    // steep edges are looked at: a spike has one. A step is no spike: the median
    // follows it.
    const int32_t width = std::max(2, m_shortest / 10);
    const double limit = SpikeLimit(v, from, to) / 2.0;
    std::vector<double> median(static_cast<size_t>(to - from), std::numeric_limits<double>::quiet_NaN());
    std::vector<double> window;
    auto medianAt = [&](int32_t k) {
        double& m = median[static_cast<size_t>(k - from)];
        if (std::isnan(m))
        {
            window.assign(v.begin() + std::max(from, k - width), v.begin() + std::min(to, k + width + 1));
            m = BreathQuantile(window, 0.5);
        }
        return m;
    };
    auto strays = [&](int32_t k) { return std::fabs(at(k) - medianAt(k)) > limit; };
    for (int32_t i = from + 1; i < to && limit > 0.0; ++i)
    {
        if (!(std::fabs(at(i) - at(i - 1)) > limit) || (!strays(i) && !strays(i - 1)))
            continue;
        // The run of straying samples around the edge.
        int32_t first = strays(i - 1) ? i - 1 : i, last = strays(i) ? i : i - 1;
        while (first > from && first > i - width && strays(first - 1))
            --first;
        while (last + 1 < to && last + 1 <= i + width && strays(last + 1))
            ++last;
        if (last - first + 1 > width)
        {
            i = last;
            continue;
        }
        // The medians first, then the samples: a later median must not see a sample
        // already put right as the spike it was.
        std::vector<float> put;
        for (int32_t k = std::max(from, first - 1); k <= std::min(to - 1, last + 1); ++k)
            put.push_back(static_cast<float>(medianAt(k)));
        int32_t k = std::max(from, first - 1);
        for (float m : put)
            v[static_cast<size_t>(k++)] = m;
        ++out.spikes;
        i = last + 1;
    }

    // A jump of half the signal's spread from one sample to the next is no breath: the
    // signal ran out of the recorder's range and wrapped round, or the sensor was
    // knocked. The breath it falls in, and the signal a while either side, are
    // unreadable; steps close together make one stretch.
    const double range = BreathRange(v, from, to);
    const int32_t margin = std::max(1, m_shortest / 2);
    for (int32_t i = from + 1; i < to && range > 0.0; ++i)
    {
        if (!(std::fabs(at(i) - at(i - 1)) > range / 2.0))
            continue;
        const int32_t a = std::max(from, i - margin), b = std::min(to, i + margin);
        if (!out.unreadable.empty() && a - out.unreadable.back().second < 2 * m_shortest)
            out.unreadable.back().second = b;
        else
            out.unreadable.emplace_back(a, b);
    }
}

void CBreathDetector::FindInPiece(const CAutoMarkQueue& v, int32_t from, int32_t to, SBreathFindings& out)
{
    // The swings are judged on the signal averaged over the shortest breath, in which
    // faster waves, the cardiac ripple above all, cancel while a breath keeps most of
    // its depth; the troughs are then put on the lowest sample nearby.
    const int32_t half = m_shortest / 2;
    std::vector<double> sums(static_cast<size_t>(to - from) + 1, 0.0);
    for (int32_t i = from; i < to; ++i)
        sums[static_cast<size_t>(i - from) + 1] = sums[static_cast<size_t>(i - from)] + v[static_cast<size_t>(i)];
    auto at = [&](int32_t i) {
        const int32_t a = std::max(from, i - half), b = std::min(to, i + half + 1);
        return (sums[static_cast<size_t>(b - from)] - sums[static_cast<size_t>(a - from)]) / (b - a);
    };
    auto lowest = [&](int32_t i) {
        int32_t best = std::max(from, i - half);
        for (int32_t k = best + 1; k < std::min(to, i + half + 1); ++k)
            if (v[static_cast<size_t>(k)] < v[static_cast<size_t>(best)])
                best = k;
        return best;
    };

    CAutoMarkIndices troughs;
    // A trough this near the piece's ends may be where the piece cuts a breath.
    const int32_t edge = std::max(2, m_shortest / 20);
    int32_t trough = -1, bottom = -1, peak = -1; // the trough on the averaged signal and on the samples
    bool counts = false;                         // the trough may begin a breath
    auto onTrough = [&](int32_t t) {
        const int32_t b = lowest(t);
        // A trough that may begin a breath is a boundary at once: consecutive
        // boundaries are always whole breaths.
        auto begin = [&](bool may) {
            if (may && !counts)
                troughs.push_back(b);
            counts = counts || may;
        };
        if (trough < 0)
        {
            trough = t;
            bottom = b;
            peak = -1;
            begin(b >= from + edge);
            return;
        }
        const double rise = at(peak) - at(trough), fall = at(peak) - at(t);
        const double depth = std::min(rise, fall);
        const int32_t duration = b - bottom;
        const double level = m_share * Level();
        const bool full = depth >= level;
        const bool deep = full || (depth >= level / 2.0 && Overdue(duration));
        if (deep && duration >= m_shortest)
        {
            if (counts)
            {
                troughs.push_back(b);
                // Long overdue and shallow: the breathing has changed, and the level
                // starts afresh from this breath.
                if (!full)
                    m_depths.clear();
                Remember((rise + fall) / 2.0, duration);
            }
            trough = t;
            bottom = b;
            peak = -1;
            begin(true);
            return;
        }
        ++(duration < m_shortest ? out.too_short : out.too_shallow);
        // Joined: the lower trough ends the breath before, and the swing belongs to
        // the breath it lies in.
        if (at(t) < at(trough))
        {
            if (counts)
                troughs.back() = b;
            trough = t;
            bottom = b;
            peak = -1;
            begin(b >= from + edge);
        }
    };
    auto onPeak = [&](int32_t p) {
        if (peak < 0 || at(p) > at(peak))
            peak = p;
    };

    bool seekingTrough = true;
    double low = at(from), high = low;
    int32_t lowAt = from, highAt = from;
    for (int32_t i = from + 1; i < to; ++i)
    {
        // The swing that confirms an extreme: half the share of the recent depth.
        const double hysteresis = std::max(m_share * Level() / 2.0, m_floor);
        const double x = at(i);
        if (seekingTrough)
        {
            if (x < low)
            {
                low = x;
                lowAt = i;
            }
            else if (x > low + hysteresis)
            {
                onTrough(lowAt);
                seekingTrough = false;
                high = x;
                highAt = i;
            }
        }
        else if (x > high)
        {
            high = x;
            highAt = i;
        }
        else if (x < high - hysteresis)
        {
            onPeak(highAt);
            seekingTrough = true;
            low = x;
            lowAt = i;
        }
    }
    // The last expiration ends in a trough once the volume has stopped falling a
    // while before the piece does.
    if (seekingTrough && trough >= 0 && peak >= 0)
    {
        const int32_t b = lowest(lowAt);
        if (b <= to - 1 - edge && v[static_cast<size_t>(to - 1)] > v[static_cast<size_t>(b)] &&
            at(to - 1) > low)
            onTrough(lowAt);
    }
    out.pieces.emplace_back(from, to);
    out.troughs.push_back(std::move(troughs));
}

SBreathFindings CBreathDetector::Find(CAutoMarkQueue& volume, int32_t from, int32_t to)
{
    SBreathFindings out;
    from = std::max(from, 0);
    to = std::min<int32_t>(to, static_cast<int32_t>(std::min<size_t>(volume.size(), INT32_MAX)));
    if (to - from < 3)
        return out;
    Clean(volume, from, to, out);

    // The readable pieces, and from them the signal's spread and its noise.
    std::vector<std::pair<int32_t, int32_t>> pieces;
    int32_t start = from;
    for (const auto& [a, b] : out.unreadable)
    {
        if (a > start)
            pieces.emplace_back(start, a);
        start = std::max(start, b);
    }
    if (start < to)
        pieces.emplace_back(start, to);
    std::vector<double> values, bends;
    double quantum = std::numeric_limits<double>::infinity();
    for (const auto& [a, b] : pieces)
        for (int32_t i = a; i < b; ++i)
        {
            const double x = volume[static_cast<size_t>(i)];
            values.push_back(x);
            if (i > a)
            {
                const double d = std::fabs(x - volume[static_cast<size_t>(i) - 1]);
                if (d > 0.0)
                    quantum = std::min(quantum, d);
            }
            if (i > a && i + 1 < b)
                bends.push_back(std::fabs(volume[static_cast<size_t>(i) + 1] - 2.0 * x + volume[static_cast<size_t>(i) - 1]));
        }
    // White noise of SD s gives second differences of SD s x sqrt(6); within a breath's
    // time it swings by some 7 SD, and ten are more than noise.
    const double noise = 1.4826 * BreathQuantile(bends, 0.5) / std::sqrt(6.0);
    m_floor = std::max({10.0 * noise, std::isfinite(quantum) ? 2.0 * quantum : 0.0,
                        static_cast<double>(std::numeric_limits<float>::min())});
    if (m_depths.empty())
    {
        // Before the first breath: the spread of most of the signal, which a breath
        // fills and one artifact does not move.
        Remember(BreathQuantile(values, 0.9) - BreathQuantile(values, 0.1), 0);
    }
    for (const auto& [a, b] : pieces)
        FindInPiece(volume, a, b, out);
    return out;
}
