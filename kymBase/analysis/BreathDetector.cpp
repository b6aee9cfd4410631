#include "analysis/BreathDetector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>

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

// A trough of the averaged signal and the swing up to the next trough of its piece.
struct SBreathTrough
{
    int32_t bottom = 0; // the lowest sample near the trough: where a breath begins or ends
    double low = 0.0;   // the averaged signal at the trough...
    double top = 0.0;   // ... and its highest value before the next trough of the piece
    size_t piece = 0;
    int32_t prev = -1, next = -1; // the troughs still standing either side, in any piece
    bool standing = true;
};

// Joins the swings that are no breaths to the breaths beside them, the worst first.
// A breath is the swing from a trough to the next one of the same piece; its level,
// the median depth of the breaths around it, looks across pieces too.
struct SBreathJoiner
{
    std::vector<SBreathTrough> troughs;
    double share = 0.3;
    int32_t shortest = 1;
    int32_t too_short = 0, too_shallow = 0;
    struct SJoined
    {
        int32_t at;    // where the swing began
        double depth;  // its shallower side
        bool tooShort; // else too shallow
    };
    std::vector<SJoined> joined;

    static constexpr double SHORT = 1e6; // puts a swing too short before every shallow one

    bool IsBreath(int32_t j) const
    {
        const int32_t n = troughs[static_cast<size_t>(j)].next;
        return n >= 0 && troughs[static_cast<size_t>(n)].piece == troughs[static_cast<size_t>(j)].piece;
    }
    const SBreathTrough& At(int32_t j) const { return troughs[static_cast<size_t>(j)]; }
    double Rise(int32_t j) const { return At(j).top - At(j).low; }
    double Fall(int32_t j) const { return At(j).top - At(At(j).next).low; }
    double Depth(int32_t j) const { return (Rise(j) + Fall(j)) / 2.0; }

    static double Median(double* v, int n)
    {
        std::sort(v, v + n);
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
    }

    // The depth a breath is judged against: the median depth of the NEIGHBOURS breaths
    // before it or of those after it, whichever is shallower, so that the first shallow
    // breaths after deep ones are judged by the shallow ones; never less than half the
    // median of both sides together, so that a few wiggles in a row do not make a level
    // of their own. With breaths on one side only (the first breaths of a selection),
    // the median of up to twice as many there; alone, the breath's own depth.
    double Level(int32_t j) const
    {
        constexpr int N = CBreathDetector::NEIGHBOURS;
        std::array<double, 2 * N> before{}, after{};
        int nb = 0, na = 0;
        for (int32_t k = At(j).prev; k >= 0 && nb < 2 * N; k = At(k).prev)
            if (IsBreath(k))
                before[static_cast<size_t>(nb++)] = Depth(k);
        for (int32_t k = At(j).next; k >= 0 && na < 2 * N; k = At(k).next)
            if (IsBreath(k))
                after[static_cast<size_t>(na++)] = Depth(k);
        const int takeBefore = std::min(nb, std::max(N, 2 * N - na));
        const int takeAfter = std::min(na, 2 * N - takeBefore);
        std::array<double, 2 * N> depths{};
        int n = 0;
        for (int k = 0; k < takeBefore; ++k)
            depths[static_cast<size_t>(n++)] = before[static_cast<size_t>(k)];
        for (int k = 0; k < takeAfter; ++k)
            depths[static_cast<size_t>(n++)] = after[static_cast<size_t>(k)];
        if (n == 0)
            return Depth(j);
        const double both = Median(depths.data(), n);
        if (std::min(nb, N) == 0 || std::min(na, N) == 0)
            return both;
        const double mb = Median(before.data(), std::min(nb, N)), ma = Median(after.data(), std::min(na, N));
        return std::max(std::min(mb, ma), both / 2.0);
    }

    // How well the breath passes: its shallower side over its level (a share of 1 is a
    // breath as deep as those around it), less SHORT when it is too short.
    double Key(int32_t j) const
    {
        const double level = Level(j);
        const double ratio = level > 0.0 ? std::min(Rise(j), Fall(j)) / level : 1.0;
        return At(At(j).next).bottom - At(j).bottom < shortest ? ratio - SHORT : ratio;
    }

    // Takes trough j away: the breaths either side become one, with the higher top.
    void Remove(int32_t j)
    {
        SBreathTrough& t = troughs[static_cast<size_t>(j)];
        if (t.prev >= 0)
        {
            SBreathTrough& p = troughs[static_cast<size_t>(t.prev)];
            if (p.piece == t.piece && IsBreath(j))
                p.top = std::max(p.top, t.top);
            p.next = t.next;
        }
        if (t.next >= 0)
            troughs[static_cast<size_t>(t.next)].prev = t.prev;
        t.prev = t.next = -1;
        t.standing = false;
    }

    void Join()
    {
        std::set<std::pair<double, int32_t>> queue;
        std::vector<double> keys(troughs.size(), std::numeric_limits<double>::quiet_NaN());
        auto unqueue = [&](int32_t j) {
            double& k = keys[static_cast<size_t>(j)];
            if (!std::isnan(k))
                queue.erase({k, j});
            k = std::numeric_limits<double>::quiet_NaN();
        };
        auto enqueue = [&](int32_t j) {
            unqueue(j);
            if (IsBreath(j))
            {
                keys[static_cast<size_t>(j)] = Key(j);
                queue.emplace(keys[static_cast<size_t>(j)], j);
            }
        };
        for (size_t j = 0; j < troughs.size(); ++j)
            enqueue(static_cast<int32_t>(j));
        while (!queue.empty() && queue.begin()->first < share)
        {
            const auto [key, j] = *queue.begin();
            joined.push_back({At(j).bottom, std::min(Rise(j), Fall(j)), key < share - SHORT / 2.0});
            // The shallower side goes: the swing joins the breath it is least apart from.
            const int32_t gone = Rise(j) < Fall(j) ? j : At(j).next;
            const int32_t before = At(gone).prev, after = At(gone).next;
            unqueue(gone);
            Remove(gone);
            // The breaths whose neighbours changed.
            int32_t k = before;
            for (int n = 0; n <= CBreathDetector::NEIGHBOURS + 1 && k >= 0; ++n, k = At(k).prev)
                enqueue(k);
            k = after;
            for (int n = 0; n <= CBreathDetector::NEIGHBOURS + 1 && k >= 0; ++n, k = At(k).next)
                enqueue(k);
        }
        // The swings joined that were at least half as deep as the breath they now lie
        // in needs to be are said; smaller ones are noise (the cardiac ripple in a pause
        // is joined first, while the swings around it are ripple too, and is weighed
        // here against the breaths that stand at the end).
        std::vector<std::pair<int32_t, double>> levels; // the breaths standing: start, level
        for (size_t j = 0; j < troughs.size(); ++j)
            if (troughs[j].standing && IsBreath(static_cast<int32_t>(j)))
                levels.emplace_back(troughs[j].bottom, Level(static_cast<int32_t>(j)));
        for (const SJoined& swing : joined)
        {
            auto in = std::upper_bound(levels.begin(), levels.end(),
                                       std::make_pair(swing.at, std::numeric_limits<double>::infinity()));
            if (in != levels.begin())
                --in;
            if (in != levels.end() && swing.depth >= share / 2.0 * in->second)
                ++(swing.tooShort ? too_short : too_shallow);
        }
    }
};
} // namespace

CBreathDetector::CBreathDetector(float rate, double shortestMs, double sensitivity) : m_rate(rate)
{
    if (!(shortestMs > 0.0) || !std::isfinite(shortestMs))
        shortestMs = DEFAULT_SHORTEST_BREATH_MS;
    const double samples = std::isfinite(rate) && rate > 0.0f ? rate * shortestMs / 1000.0 : 1.0;
    m_shortest = static_cast<int32_t>(std::clamp(std::round(samples), 1.0, 1e9));
    m_share = 1.5 / std::clamp(std::isfinite(sensitivity) ? sensitivity : 5.0, 2.0, 100.0);
}

void CBreathDetector::Clean(CAutoMarkQueue& v, int32_t from, int32_t to, SBreathFindings& out) const
{
    if (to - from < 3)
        return;
    auto at = [&v](int32_t i) { return static_cast<double>(v[static_cast<size_t>(i)]); };
    // A spike leaves the signal's course for at most a tenth of the shortest breath.
    const int32_t width = std::max(2, m_shortest / 10);

    // A recorder whose value runs past one end of its range comes back at the other:
    // a step of the whole range, from one end to the other, there and a step back where
    // the value returns. Where the signal between the two stays within half the range
    // of the end it left by, and does not step otherwise, its course is known: the
    // range is put back (a spike that wrapped round becomes a plain spike). The range
    // is what each such step leaps beyond the steps either side of it, in the median.
    {
        double lo = at(from), hi = lo;
        for (int32_t i = from + 1; i < to; ++i)
        {
            lo = std::min(lo, at(i));
            hi = std::max(hi, at(i));
        }
        const double span = hi - lo;
        auto atEnd = [&](double x) { return std::min(x - lo, hi - x) <= 0.025 * span; };
        std::vector<int32_t> wraps; // the first sample after each step of the whole range
        std::vector<double> leaps;
        for (int32_t i = from + 1; i < to && span > 0.0; ++i)
        {
            if (!(std::fabs(at(i) - at(i - 1)) >= 0.95 * span && atEnd(at(i)) && atEnd(at(i - 1))))
                continue;
            wraps.push_back(i);
            // The signal's own step there: those either side, where they are no leaps.
            double sum = 0.0;
            int n = 0;
            for (const int32_t j : {i - 1, i + 1})
                if (j > from && j < to && std::fabs(at(j) - at(j - 1)) < span / 2.0)
                {
                    sum += at(j) - at(j - 1);
                    ++n;
                }
            if (n > 0)
                leaps.push_back(std::fabs(at(i) - at(i - 1) - sum / n));
        }
        // Steps that leap less than most of the spread are no wraps the range can undo.
        const double range = BreathQuantile(leaps, 0.5);
        if (!(range > 0.5 * span))
            wraps.clear();
        for (size_t k = 0; k + 1 < wraps.size(); ++k)
        {
            const int32_t a = wraps[k], b = wraps[k + 1];
            const bool over = at(a) < at(a - 1); // gone past the top, back at the bottom
            if ((at(b) > at(b - 1)) != over)
                continue;
            bool known = true;
            for (int32_t i = a; i < b && known; ++i)
                known = (over ? at(i) < lo + span / 2.0 : at(i) > hi - span / 2.0) &&
                        (i == a || std::fabs(at(i) - at(i - 1)) < span / 2.0);
            if (!known)
                continue;
            const double shift = (over ? 1.0 : -1.0) * range;
            for (int32_t i = a; i < b; ++i)
                v[static_cast<size_t>(i)] = static_cast<float>(at(i) + shift);
            out.unwrapped += b - a > width ? 1 : 0;
            ++k;
        }
    }

    // Where samples stray from their running median by more than half the spike limit
    // for no longer than a spike lasts, the median takes their place. Only the
    // neighbourhoods of steep edges are looked at: a spike has one. A step is no spike:
    // the median follows it.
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

SBreathFindings CBreathDetector::Find(CAutoMarkQueue& volume, int32_t from, int32_t to)
{
    SBreathFindings out;
    from = std::max(from, 0);
    to = std::min<int32_t>(to, static_cast<int32_t>(std::min<size_t>(volume.size(), INT32_MAX)));
    if (to - from < 3)
        return out;
    Clean(volume, from, to, out);

    // The readable pieces, and from them the signal's noise.
    int32_t start = from;
    for (const auto& [a, b] : out.unreadable)
    {
        if (a > start)
            out.pieces.emplace_back(start, a);
        start = std::max(start, b);
    }
    if (start < to)
        out.pieces.emplace_back(start, to);
    std::vector<double> bends;
    double quantum = std::numeric_limits<double>::infinity();
    for (const auto& [a, b] : out.pieces)
        for (int32_t i = a + 1; i < b; ++i)
        {
            const double x = volume[static_cast<size_t>(i)];
            const double d = std::fabs(x - volume[static_cast<size_t>(i) - 1]);
            if (d > 0.0)
                quantum = std::min(quantum, d);
            if (i + 1 < b)
                bends.push_back(std::fabs(volume[static_cast<size_t>(i) + 1] - 2.0 * x + volume[static_cast<size_t>(i) - 1]));
        }
    // White noise of SD s gives second differences of SD s x sqrt(6), and averaged over
    // the shortest breath (n samples) an SD of s / sqrt(n); within a breath's time that
    // swings by some 7 SD, and ten are more than noise. A swing is never smaller than
    // two of the recorder's least steps.
    const double noise = 1.4826 * BreathQuantile(bends, 0.5) / std::sqrt(6.0);
    const double averaged = noise / std::sqrt(static_cast<double>(2 * (m_shortest / 2) + 1));
    const double floor = std::max({10.0 * averaged, std::isfinite(quantum) ? 2.0 * quantum : 0.0,
                                   static_cast<double>(std::numeric_limits<float>::min())});

    SBreathJoiner joiner;
    joiner.share = m_share;
    joiner.shortest = m_shortest;
    const int32_t half = m_shortest / 2;
    std::vector<double> sums;
    for (size_t p = 0; p < out.pieces.size(); ++p)
    {
        const auto [a, b] = out.pieces[p];
        // The swings are judged on the signal averaged over the shortest breath, in
        // which faster waves, the cardiac ripple above all, cancel while a breath keeps
        // most of its depth; the troughs are then put on the lowest sample nearby.
        sums.assign(static_cast<size_t>(b - a) + 1, 0.0);
        for (int32_t i = a; i < b; ++i)
            sums[static_cast<size_t>(i - a) + 1] = sums[static_cast<size_t>(i - a)] + volume[static_cast<size_t>(i)];
        auto at = [&](int32_t i) {
            const int32_t lo = std::max(a, i - half), hi = std::min(b, i + half + 1);
            return (sums[static_cast<size_t>(hi - a)] - sums[static_cast<size_t>(lo - a)]) / (hi - lo);
        };
        auto lowest = [&](int32_t i) {
            int32_t best = std::max(a, i - half);
            for (int32_t k = best + 1; k < std::min(b, i + half + 1); ++k)
                if (volume[static_cast<size_t>(k)] < volume[static_cast<size_t>(best)])
                    best = k;
            return best;
        };
        const size_t first = joiner.troughs.size();
        auto trough = [&](int32_t i, double y) {
            SBreathTrough t;
            t.bottom = lowest(i);
            t.low = t.top = y;
            t.piece = p;
            joiner.troughs.push_back(t);
        };
        // Every swing of more than noise, troughs and tops in turn. A trough the signal
        // does not fall into from the piece's start may be where the piece cuts a
        // breath: no breath begins there.
        const int32_t edge = std::max(2, m_shortest / 20);
        bool seekingTrough = true, peaked = false;
        double low = at(a), high = low;
        int32_t lowAt = a;
        for (int32_t i = a + 1; i < b; ++i)
        {
            const double x = at(i);
            if (seekingTrough)
            {
                if (x < low)
                {
                    low = x;
                    lowAt = i;
                }
                else if (x > low + floor)
                {
                    if (peaked || at(a) - low > floor || lowest(lowAt) >= a + edge)
                        trough(lowAt, low);
                    seekingTrough = false;
                    high = x;
                }
            }
            else if (x > high)
                high = x;
            else if (x < high - floor)
            {
                if (joiner.troughs.size() > first)
                    joiner.troughs.back().top = high;
                peaked = true;
                seekingTrough = true;
                low = x;
                lowAt = i;
            }
        }
        // The last expiration ends in a trough once the volume has stopped falling a
        // while before the piece does.
        if (seekingTrough && joiner.troughs.size() > first)
        {
            const int32_t bottom = lowest(lowAt);
            if (bottom <= b - 1 - edge && volume[static_cast<size_t>(b - 1)] > volume[static_cast<size_t>(bottom)] &&
                at(b - 1) > low)
                trough(lowAt, low);
        }
    }
    for (size_t j = 0; j < joiner.troughs.size(); ++j)
    {
        joiner.troughs[j].prev = static_cast<int32_t>(j) - 1;
        joiner.troughs[j].next = j + 1 < joiner.troughs.size() ? static_cast<int32_t>(j) + 1 : -1;
    }
    joiner.Join();
    out.too_short = joiner.too_short;
    out.too_shallow = joiner.too_shallow;

    out.troughs.assign(out.pieces.size(), {});
    for (size_t j = 0; j < joiner.troughs.size(); ++j)
    {
        const SBreathTrough& t = joiner.troughs[j];
        if (t.standing)
            out.troughs[t.piece].push_back(t.bottom);
    }
    return out;
}
