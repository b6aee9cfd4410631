#include "analysis/PressurePulses.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

namespace
{
// Half-width of the moving average the slopes are taken from.
constexpr double SMOOTH_SECONDS = 0.008;
// The slope sum's window: about one upstroke.
constexpr double SUM_SECONDS = 0.128;
// Windows of the first estimate of the pulses' levels, before any pulse is known.
constexpr double ESTIMATE_SECONDS = 2.0;
// At least this much is read on either side of the stretch asked for: the first levels
// come from the pulses of a minute or two, which a short stretch of flushes would not hold.
constexpr double ESTIMATE_READ_SECONDS = 60.0;
// A window whose range is below this share of the upper decile of the windows' ranges
// holds no pulse to estimate from.
constexpr double PULSATILE_SHARE = 0.2;
// A change between two samples is a jump when it is this many times the largest of
// its two neighbours on either side, and larger than this share of a pulse.
constexpr double JUMP_RATIO = 4.0;
constexpr double JUMP_FLOOR_SHARE = 0.25;
// Pressures out of range less than this apart are one stretch.
constexpr double OUT_OF_RANGE_JOIN_SECONDS = 0.25;
// Jumps this many in a row, each within the shortest cycle of the next, are a square wave.
constexpr size_t STEPS_IN_A_ROW = 3;
// No pulse: the pressure stays within this share of a pulse for this long.
constexpr double FLAT_SECONDS = 1.0;
constexpr double FLAT_SHARE = 0.05;
// A flush: a rise this many times as steep as the recent pulses', or one that holds the
// pressure above their tops by this share of their rise for longer than a pulse's peak
// lasts.
constexpr double FLUSH_SLOPE_RATIO = 4.0;
constexpr double FLUSH_HIGH_RISES = 0.5;
constexpr double FLUSH_HIGH_SECONDS = 0.25;
// A rise this many times slower than the recent pulses' upstrokes is no pulse either,
// once this many pulses tell how fast they rise.
constexpr double SLOW_UPSTROKES = 5.0;
constexpr size_t UPSTROKES_KNOWN = 4;
// The pulses after a flush are measured from the first that starts this long after the
// pressure was last held high: the line rings as it settles.
constexpr double FLUSH_SETTLE_SECONDS = 0.25;
// A line that comes back at another level is taken back after this many pulses in a
// row that rise between half and this many times as high as the recent pulses.
constexpr int NEW_LEVEL_PULSES = 3;
constexpr double NEW_LEVEL_RISES = 2.0;
// The detection threshold is this share of the recent pulses' slope sum, divided by
// the sensitivity: at the default 5 a tenth, as small as the smallest pulse kept.
constexpr double THRESHOLD_SHARE = 0.5;
// Pulses whose medians make the levels.
constexpr size_t RECENT_PULSES = 8;
// A rise of less than this share of the recent pulses is noise, and so is a small one
// whose steepest slope is less than this share of theirs.
constexpr double NOISE_SHARE = 1.0 / 8.0;
constexpr double SLOW_SLOPE_SHARE = 0.2;
// A dicrotic wave rises less than this share of its beat's upstroke...
constexpr double DICROTIC_RISE_SHARE = 0.5;
// ...comes straight out of the fall that ends the ejection (at least this share of its
// own rise deep within two upstroke times)...
constexpr double DICROTIC_FALL_SHARE = 0.5;
// ...stays below its beat's peak (give or take this share of its upstroke, as the baseline
// wanders)...
constexpr double DICROTIC_TOP_SHARE = 0.1;
// ...and begins within this many of the recent upstroke times after its beat's peak
// (the ejection that the dip before it ends lasts a few upstrokes at any rate), or within
// this many after the steepest fall since that peak.
constexpr double DICROTIC_UPSTROKES = 3.0;
constexpr double DICROTIC_FALL_UPSTROKES = 2.5;
// An upstroke goes on through a pause this short.
constexpr double PAUSE_SECONDS = 0.02;
// No pulse begins within this many upstroke times (the recent pulses' median, onset to
// peak) after a pulse's onset, however high its rate...
constexpr double EYE_UPSTROKES = 2.0;
// ...but a rise there this many times higher than a small pulse before it is the pulse,
// and the small rise noise ahead of it.
constexpr double REPLACE_RATIO = 2.0;
// A small rise that follows a fall at least this deep and steep, relative to its own
// rise, and steeper than this share of the recent upstrokes, is a recovery.
constexpr double RECOVERY_RATIO = 1.0;
constexpr double RECOVERY_SLOPE_SHARE = 0.5;
// A rise that begins soon after a pulse (as a dicrotic wave would) before the pressure
// has fallen back by this share of the pulse's rise is more of that pulse.
constexpr double MERGE_FALL_SHARE = 0.5;
// A rise begins where, going back from its steepest, its slope falls below this share
// of its steepest.
constexpr double FOOT_SLOPE_SHARE = 0.1;
// The level an upstroke rose from is looked for this far back at most.
constexpr double LEVEL_SECONDS = 0.5;
// How far before the onset its foot is looked for.
constexpr double FOOT_REACH_SECONDS = 0.03;
// Without a pulse for this long (or two cycles, if longer), the levels halve: a
// pressure whose pulses shrank is found again.
constexpr double FORGET_SECONDS = 2.0;
constexpr float FORGET_FACTOR = 0.5f;
// The shortest cycle when no highest rate is given.
constexpr double DEFAULT_RATE_MAX = 1000.0;

// The median of the last RECENT_PULSES values pushed, after as many copies of a first
// estimate; or, started empty, of those pushed so far.
class CRecent
{
public:
    CRecent() = default;
    explicit CRecent(float first) : m_count(RECENT_PULSES) { m_values.fill(first); }
    void Push(float v)
    {
        m_values[m_next] = v;
        m_next = (m_next + 1) % RECENT_PULSES;
        m_count = std::min(m_count + 1, RECENT_PULSES);
    }
    size_t Count() const { return m_count; }
    float Median() const
    {
        if (m_count == 0)
            return 0.0f;
        std::array<float, RECENT_PULSES> v = m_values;
        const auto end = v.begin() + static_cast<std::ptrdiff_t>(m_count);
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(m_count / 2), end);
        return v[m_count / 2];
    }

private:
    std::array<float, RECENT_PULSES> m_values{};
    size_t m_next = 0;
    size_t m_count = 0;
};

float MedianOf(std::vector<float> v)
{
    if (v.empty())
        return 0.0f;
    const auto m = static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), v.begin() + m, v.end());
    return v[static_cast<size_t>(m)];
}

// For each i, the largest less the smallest of x[i - half .. i + half].
std::vector<float> CentredRange(const float* x, int64_t m, int64_t half)
{
    std::vector<float> out(static_cast<size_t>(std::max<int64_t>(m, 0)), 0.0f);
    std::deque<int64_t> hi, lo;
    int64_t added = 0;
    for (int64_t i = 0; i < m; ++i)
    {
        for (; added < std::min(m, i + half + 1); ++added)
        {
            while (!hi.empty() && x[hi.back()] <= x[added])
                hi.pop_back();
            hi.push_back(added);
            while (!lo.empty() && x[lo.back()] >= x[added])
                lo.pop_back();
            lo.push_back(added);
        }
        while (hi.front() < i - half)
            hi.pop_front();
        while (lo.front() < i - half)
            lo.pop_front();
        out[static_cast<size_t>(i)] = x[hi.front()] - x[lo.front()];
    }
    return out;
}

// Appends the runs of `mask` as stretches of `kind`, each widened by `pad`; runs less
// than `join` apart are one.
void AddRuns(const std::vector<uint8_t>& mask, int64_t pad, int64_t offset, EPressureArtifact kind,
             std::vector<CPressureArtifact>& out, int64_t join = 0)
{
    const auto m = static_cast<int64_t>(mask.size());
    for (int64_t i = 0; i < m;)
    {
        if (!mask[static_cast<size_t>(i)])
        {
            ++i;
            continue;
        }
        int64_t j = i;
        for (int64_t gap = 0; j + 1 + gap < m && gap <= join;)
        {
            if (mask[static_cast<size_t>(j + 1 + gap)])
            {
                j += gap + 1;
                gap = 0;
            }
            else
                ++gap;
        }
        out.push_back({static_cast<int32_t>(offset + std::max<int64_t>(i - pad, 0)),
                       static_cast<int32_t>(offset + std::min(j + pad, m - 1)), kind});
        i = j + 1;
    }
}

struct CPulseCandidate
{
    CPressurePulse pulse;
    float rise = 0.0f;   // top less the level the rise began from
    float slope = 0.0f;  // the steepest change between two smoothed samples
    float top = 0.0f;    // the pressure at the peak
    float fall = 0.0f, fallSlope = 0.0f; // the fall just before it
    double fellFrom = 0.0;                // and the pressure it fell from
    float ejectionFall = 0.0f;            // the fall over twice as long
    double from = 0.0, summit = 0.0; // the pressure without jumps where it rose from, and at its top
    bool seen = true;    // the rise began inside what was read
};

// The working signals of the stretch read, indices from its first sample.
struct CPulseSignals
{
    int64_t lo = 0, m = 0;
    std::vector<float> p;     // the pressure
    std::vector<uint8_t> jump; // jump[i]: p[i + 1] - p[i] is a jump
    std::vector<double> q;    // the pressure with its jumps taken out
    std::vector<double> y;    // q smoothed
    std::vector<float> u;     // y[i + 1] - y[i]
    std::vector<float> d;     // the detection signal
};

// A rise that is more of `pulse` and goes higher: its peak is this rise's. False when
// the rise stays below the pulse's top.
bool Extend(CPulseCandidate& pulse, const CPulseCandidate& more)
{
    if (!(more.summit > pulse.summit))
        return false;
    pulse.pulse.peak = more.pulse.peak;
    pulse.top = more.top;
    pulse.summit = more.summit;
    pulse.rise = static_cast<float>(more.summit - pulse.from);
    return true;
}
} // namespace

bool CPulseFindings::Crosses(int32_t from, int32_t to) const
{
    for (const CPressureArtifact& a : artifacts)
        if (a.first <= to && a.last >= from)
            return true;
    return false;
}

CPulseFindings CPulseFindings::Part(int32_t start, int32_t end) const
{
    CPulseFindings part;
    part.threshold = threshold;
    for (const CPressurePulse& p : pulses)
        if (p.foot >= start && p.foot <= end)
            part.pulses.push_back(p);
    for (CPressureArtifact a : artifacts)
    {
        a.first = std::max(a.first, start);
        a.last = std::min(a.last, end);
        if (a.first <= a.last)
            part.artifacts.push_back(a);
    }
    return part;
}

CPulseFindings FindPressurePulses(const CAutoMarkQueue& pressure, const CPulseSearch& search)
{
    CPulseFindings found;
    const int64_t n = static_cast<int64_t>(pressure.size());
    const double R = search.rate;
    // A sensitivity that is no positive number finds nothing, as a threshold it divided
    // would cross nothing.
    if (n < 8 || search.end < search.start || !(R > 0.0) || !std::isfinite(R) || !(search.sensitivity > 0.0) ||
        !std::isfinite(search.sensitivity))
        return found;
    const int64_t context = std::max<int64_t>(search.context, std::llround(ESTIMATE_READ_SECONDS * R));
    CPulseSignals s;
    const int64_t lowest = std::clamp<int64_t>(search.floor, 0, n);
    s.lo = std::clamp<int64_t>(int64_t{search.start} - context, lowest, n);
    const int64_t hi = std::clamp<int64_t>(int64_t{search.end} + context + 1, s.lo, n);
    s.m = hi - s.lo;
    if (s.m < 8)
        return found;
    const int64_t m = s.m;
    s.p.assign(pressure.begin() + s.lo, pressure.begin() + hi);
    for (float& v : s.p)
        if (!std::isfinite(v))
            v = 0.0f;

    // A first look, window by window: the typical pulse from the windows that pulse.
    const int64_t window = std::max<int64_t>(16, std::llround(ESTIMATE_SECONDS * R));
    std::vector<float> ranges;
    for (int64_t a = 0; a < m; a += window)
    {
        const auto [low, high] = std::minmax_element(s.p.begin() + a, s.p.begin() + std::min(m, a + window));
        ranges.push_back(*high - *low);
    }
    std::vector<float> sorted = ranges;
    std::sort(sorted.begin(), sorted.end());
    const float decile = sorted[std::min(sorted.size() - 1, sorted.size() * 9 / 10)];
    std::vector<uint8_t> pulsatile(ranges.size(), 0);
    std::vector<float> pulsing;
    for (size_t k = 0; k < ranges.size(); ++k)
        if (ranges[k] > 0.0f && ranges[k] >= PULSATILE_SHARE * decile)
        {
            pulsatile[k] = 1;
            pulsing.push_back(ranges[k]);
        }
    const float height = MedianOf(pulsing);
    if (!(height > 0.0f))
        return found;

    // Jumps, and the pressure without them.
    s.jump.assign(static_cast<size_t>(m), 0);
    auto change = [&s](int64_t i) {
        return i >= 0 && i + 1 < s.m ? std::fabs(s.p[static_cast<size_t>(i + 1)] - s.p[static_cast<size_t>(i)]) : 0.0f;
    };
    const float jumpFloor = static_cast<float>(JUMP_FLOOR_SHARE) * height;
    std::vector<int64_t> jumps;
    for (int64_t i = 0; i + 1 < m; ++i)
    {
        const float c = change(i);
        if (c > jumpFloor &&
            c > JUMP_RATIO * std::max({change(i - 2), change(i - 1), change(i + 1), change(i + 2)}))
        {
            s.jump[static_cast<size_t>(i)] = 1;
            jumps.push_back(i);
        }
    }
    s.q.assign(static_cast<size_t>(m), 0.0);
    s.q[0] = s.p[0];
    for (int64_t i = 0; i + 1 < m; ++i)
        s.q[static_cast<size_t>(i + 1)] =
            s.q[static_cast<size_t>(i)] +
            (s.jump[static_cast<size_t>(i)] ? 0.0 : double{s.p[static_cast<size_t>(i + 1)]} - s.p[static_cast<size_t>(i)]);
    const int64_t h = std::max<int64_t>(0, std::llround(SMOOTH_SECONDS * R));
    s.y.assign(static_cast<size_t>(m), 0.0);
    {
        double sum = 0.0;
        int64_t count = 0, from = 0, to = 0; // sum of q[from, to)
        for (int64_t i = 0; i < m; ++i)
        {
            const int64_t a = std::max<int64_t>(0, i - h), b = std::min(m, i + h + 1);
            for (; to < b; ++to, ++count)
                sum += s.q[static_cast<size_t>(to)];
            for (; from < a; ++from, --count)
                sum -= s.q[static_cast<size_t>(from)];
            s.y[static_cast<size_t>(i)] = sum / static_cast<double>(count);
        }
    }
    s.u.assign(static_cast<size_t>(m), 0.0f);
    for (int64_t i = 0; i + 1 < m; ++i)
        s.u[static_cast<size_t>(i)] = static_cast<float>(s.y[static_cast<size_t>(i + 1)] - s.y[static_cast<size_t>(i)]);
    const int64_t w = std::max<int64_t>(2, std::llround(SUM_SECONDS * R));
    s.d.assign(static_cast<size_t>(m), 0.0f);
    if (search.on_slope)
    {
        double sum = 0.0;
        for (int64_t i = 0; i < m; ++i)
        {
            sum += std::max(0.0f, s.u[static_cast<size_t>(i)]);
            if (i >= w)
                sum -= std::max(0.0f, s.u[static_cast<size_t>(i - w)]);
            s.d[static_cast<size_t>(i)] = static_cast<float>(std::max(sum, 0.0));
        }
    }
    else
    {
        std::deque<int64_t> low;
        for (int64_t i = 0; i < m; ++i)
        {
            while (!low.empty() && s.y[static_cast<size_t>(low.back())] >= s.y[static_cast<size_t>(i)])
                low.pop_back();
            low.push_back(i);
            while (low.front() <= i - w)
                low.pop_front();
            s.d[static_cast<size_t>(i)] = static_cast<float>(s.y[static_cast<size_t>(i)] - s.y[static_cast<size_t>(low.front())]);
        }
    }

    // Stretches without a pulse to measure.
    std::vector<CPressureArtifact> stretches;
    const int64_t flatHalf = std::max<int64_t>(2, std::llround(0.5 * FLAT_SECONDS * R));
    {
        const std::vector<float> range = CentredRange(s.p.data(), m, flatHalf);
        std::vector<uint8_t> flat(static_cast<size_t>(m), 0);
        for (int64_t i = 0; i < m; ++i)
            flat[static_cast<size_t>(i)] = range[static_cast<size_t>(i)] < FLAT_SHARE * height ? 1 : 0;
        AddRuns(flat, flatHalf, s.lo, EPressureArtifact::Flat, stretches);
    }
    if (search.range.checks)
    {
        std::vector<uint8_t> outside(static_cast<size_t>(m), 0);
        for (int64_t i = 0; i < m; ++i)
            outside[static_cast<size_t>(i)] =
                s.p[static_cast<size_t>(i)] < search.range.lowest || s.p[static_cast<size_t>(i)] > search.range.highest ? 1 : 0;
        AddRuns(outside, 0, s.lo, EPressureArtifact::OutOfRange, stretches, std::llround(OUT_OF_RANGE_JOIN_SECONDS * R));
    }
    const double rateMax = search.rate_max > 0.0 ? search.rate_max : DEFAULT_RATE_MAX;
    const auto shortest = static_cast<int64_t>(std::ceil(R * 60.0 / rateMax));
    for (size_t k = 0; k < jumps.size();)
    {
        size_t j = k;
        while (j + 1 < jumps.size() && jumps[j + 1] - jumps[j] < shortest)
            ++j;
        if (j + 1 - k >= STEPS_IN_A_ROW)
            stretches.push_back({static_cast<int32_t>(s.lo + jumps[k]), static_cast<int32_t>(s.lo + jumps[j] + 1),
                                 EPressureArtifact::Steps});
        k = j + 1;
    }
    std::vector<uint8_t> left(static_cast<size_t>(m), 0);
    for (const CPressureArtifact& a : stretches)
        std::fill(left.begin() + (a.first - s.lo), left.begin() + (a.last - s.lo) + 1, 1);
    // For each sample, the last one left out up to it (-1: none).
    std::vector<int64_t> lastLeft(static_cast<size_t>(m), -1);
    for (int64_t i = 0; i < m; ++i)
        lastLeft[static_cast<size_t>(i)] = left[static_cast<size_t>(i)] ? i : (i > 0 ? lastLeft[static_cast<size_t>(i - 1)] : -1);

    // The first levels, from the windows that pulse.
    std::vector<float> sums, slopes, tops;
    for (size_t k = 0; k < ranges.size(); ++k)
    {
        if (!pulsatile[k])
            continue;
        const int64_t a = static_cast<int64_t>(k) * window, b = std::min(m, a + window);
        sums.push_back(*std::max_element(s.d.begin() + a, s.d.begin() + b));
        slopes.push_back(*std::max_element(s.u.begin() + a, s.u.begin() + b));
        tops.push_back(*std::max_element(s.p.begin() + a, s.p.begin() + b));
    }
    CRecent sumLevel(MedianOf(sums)), riseLevel(height), slopeLevel(MedianOf(slopes)), topLevel(MedianOf(tops));

    const double sensitivity = std::max(search.sensitivity, 1.0);
    auto threshold = [&] { return static_cast<float>(sumLevel.Median() * THRESHOLD_SHARE / sensitivity); };
    float limit = threshold();
    const auto forget = std::llround(FORGET_SECONDS * R);
    const int64_t pause = std::max<int64_t>(1, std::llround(PAUSE_SECONDS * R));
    const auto highFor = std::llround(FLUSH_HIGH_SECONDS * R);
    const auto levelBack = std::llround(LEVEL_SECONDS * R);
    const auto footReach = std::max<int64_t>(3, std::llround(FOOT_REACH_SECONDS * R));
    bool armed = true;
    int64_t armedAt = 0, highest = 0, lastTop = -1;
    bool flushing = false;
    int sameRises = 0;
    int64_t firstSame = 0;
    std::vector<CPulseCandidate> pending;
    int64_t flushFrom = 0, lastHigh = -1, highFrom = -1;
    const auto settle = std::llround(FLUSH_SETTLE_SECONDS * R);
    bool haveLast = false, firstAfterLast = true;
    CPulseCandidate last, before;
    bool haveBefore = false, lastKept = false;
    CRecent upstrokeLevel;
    int64_t quietSince = 0, lastCycle = 0;
    for (int64_t i = 1; i < m; ++i)
    {
        const float x = s.d[static_cast<size_t>(i)];
        // The pressure held above the pulses' tops, whether or not a rise led there.
        if (s.p[static_cast<size_t>(i)] > topLevel.Median() + static_cast<float>(FLUSH_HIGH_RISES) * riseLevel.Median())
        {
            highFrom = highFrom < 0 ? i : highFrom;
            lastHigh = i;
            if (!flushing && i - highFrom > highFor)
            {
                flushing = true;
                flushFrom = highFrom;
            }
        }
        else
            highFrom = -1;
        if (i - quietSince > std::max<int64_t>(forget, 2 * lastCycle) && !left[static_cast<size_t>(i)])
        {
            sumLevel.Push(FORGET_FACTOR * sumLevel.Median());
            riseLevel.Push(FORGET_FACTOR * riseLevel.Median());
            limit = threshold();
            quietSince = i;
        }
        // After a rise, the next one is looked for once the slope sum is back below the
        // threshold, or once the pressure has stopped rising for a pause past its top.
        if (!armed)
        {
            if (s.y[static_cast<size_t>(i)] > s.y[static_cast<size_t>(highest)])
                highest = i;
            if (!(x > limit) || i - highest > pause)
            {
                armed = true;
                armedAt = i;
            }
            continue;
        }
        if (!(x > limit) || !(s.u[static_cast<size_t>(i)] > 0.0f))
            continue;
        armed = false;
        highest = i;
        if (left[static_cast<size_t>(i)])
            continue;

        // The candidate: its top, steepest rise and the level it rose from.
        CPulseCandidate c;
        // The top: the highest point before the pressure makes no new high for a pause.
        int64_t top = i;
        for (int64_t k = i + 1; k < m && k - top <= pause; ++k)
            if (s.y[static_cast<size_t>(k)] > s.y[static_cast<size_t>(top)])
                top = k;
        int64_t peak = i;
        for (int64_t k = i; k <= top; ++k)
            if (s.q[static_cast<size_t>(k)] > s.q[static_cast<size_t>(peak)])
                peak = k;
        // A rise already looked at is not looked at again.
        if (top <= lastTop)
            continue;
        lastTop = top;
        int64_t steepest = std::max<int64_t>(armedAt, i - w);
        for (int64_t k = steepest; k < top; ++k)
            if (s.u[static_cast<size_t>(k)] > s.u[static_cast<size_t>(steepest)])
                steepest = k;
        const float steep = s.u[static_cast<size_t>(steepest)];
        if (!(steep > 0.0f))
            continue;
        int64_t base = steepest;
        while (base > 0 && s.u[static_cast<size_t>(base - 1)] > FOOT_SLOPE_SHARE * steep)
            --base;
        // The level the rise began from: the lowest pressure since the pulse before
        // peaked, at most a while back; the onset is where the tangent at the steepest
        // rise meets it (only its level counts, so a dip as low as the foot before a
        // dicrotic wave moves nothing).
        int64_t from = std::max<int64_t>(0, steepest - levelBack);
        if (haveLast)
            from = std::max<int64_t>(from, last.pulse.peak - s.lo);
        // (nor from inside a stretch left out just before)
        for (int64_t k = steepest; k > from; --k)
            if (left[static_cast<size_t>(k - 1)])
            {
                from = k;
                break;
            }
        double level = s.y[static_cast<size_t>(steepest)];
        for (int64_t k = from; k < steepest; ++k)
            level = std::min(level, s.y[static_cast<size_t>(k)]);
        const double middle = 0.5 * (s.y[static_cast<size_t>(steepest)] + s.y[static_cast<size_t>(steepest + 1)]);
        double onset = steepest + 0.5 - (middle - level) / steep;
        onset = std::clamp(onset, static_cast<double>(from), steepest + 0.5);
        // The cycle's samples begin at its foot, the lowest sample a short way before the
        // onset (the last of equal ones).
        int64_t foot = std::max<int64_t>(0, static_cast<int64_t>(std::floor(onset)) - footReach);
        for (int64_t k = foot; k <= std::min<int64_t>(static_cast<int64_t>(std::ceil(onset)), m - 1); ++k)
            if (s.q[static_cast<size_t>(k)] <= s.q[static_cast<size_t>(foot)])
                foot = k;
        c.pulse.foot = static_cast<int32_t>(s.lo + foot);
        c.pulse.onset = static_cast<double>(s.lo) + onset;
        c.pulse.peak = static_cast<int32_t>(s.lo + peak);
        c.rise = static_cast<float>(s.q[static_cast<size_t>(peak)] - level);
        c.from = level;
        c.summit = s.q[static_cast<size_t>(peak)];
        c.slope = steep;
        c.top = s.p[static_cast<size_t>(peak)];
        c.seen = base > 0;
        // How far and how steeply the pressure fell just before the rise.
        {
            const int64_t back = std::max<int64_t>(0, foot - std::max<int64_t>(2, std::llround(upstrokeLevel.Median())));
            double before = s.y[static_cast<size_t>(foot)];
            float steepestFall = 0.0f;
            for (int64_t k = back; k < foot; ++k)
            {
                before = std::max(before, s.y[static_cast<size_t>(k)]);
                steepestFall = std::max(steepestFall, -s.u[static_cast<size_t>(k)]);
            }
            c.fall = static_cast<float>(before - s.y[static_cast<size_t>(foot)]);
            c.fellFrom = before;
            // Over twice as long for the fall that ends an ejection, slowing as it ends.
            const int64_t further = std::max<int64_t>(0, back - (foot - back));
            for (int64_t k = further; k < back; ++k)
                before = std::max(before, s.y[static_cast<size_t>(k)]);
            c.ejectionFall = static_cast<float>(before - s.y[static_cast<size_t>(foot)]);
            c.fallSlope = steepestFall;
        }
        // A rise that begins in a stretch left out, or as the pressure comes back from one,
        // is none of the pulses.
        const int64_t leftBefore = lastLeft[static_cast<size_t>(foot)];
        if (left[static_cast<size_t>(foot)])
            continue;
        if (leftBefore >= 0 && foot - leftBefore < settle)
        {
            // Still the pulse the next rises are judged after (its dicrotic wave is no
            // pulse), only not one a cycle starts from.
            last = c;
            haveLast = true;
            firstAfterLast = true;
            lastKept = false;
            continue;
        }

        const float rises = riseLevel.Median();
        // A flush: far steeper than the pulses, holding the pressure high longer than a
        // pulse's peak lasts, or rising far slower than they do.
        const float high = topLevel.Median() + static_cast<float>(FLUSH_HIGH_RISES) * rises;
        int64_t heldFrom = peak, heldTo = peak;
        while (heldFrom > 0 && s.p[static_cast<size_t>(heldFrom - 1)] > high)
            --heldFrom;
        while (heldTo + 1 < m && s.p[static_cast<size_t>(heldTo + 1)] > high)
            ++heldTo;
        const bool held = s.p[static_cast<size_t>(peak)] > high && heldTo - heldFrom > highFor;
        const bool slow = upstrokeLevel.Count() >= UPSTROKES_KNOWN &&
                          peak - base > SLOW_UPSTROKES * upstrokeLevel.Median();
        const bool steeper = steep > FLUSH_SLOPE_RATIO * slopeLevel.Median();
        if (held)
            lastHigh = std::max(lastHigh, heldTo);
        if (!flushing && (steeper || held || slow))
        {
            flushing = true;
            flushFrom = foot;
            continue;
        }
        if (flushing)
        {
            // Back among the pulses once a normal rise starts no higher than their tops,
            // a while after the pressure was last held high; or, where the line came back
            // at another level (a sensor put back on), after a few pulses in a row that
            // rise as the pulses rose: from the first of them, at their level.
            const bool normal = !steeper && !slow && c.rise > DICROTIC_RISE_SHARE * rises &&
                                c.rise < NEW_LEVEL_RISES * rises;
            // A rise within two upstroke times of the last one kept is more of it (the
            // line rings as it settles), as among the pulses: it counts once.
            if (normal && !pending.empty())
            {
                const CPressurePulse& kept = pending.back().pulse;
                if (c.pulse.onset - kept.onset < EYE_UPSTROKES * std::max(kept.peak - kept.onset, 1.0))
                    continue;
            }
            // (a small rise between them, their dicrotic wave, tells neither way)
            if (normal)
                ++sameRises;
            else if (steeper || slow || c.rise >= NEW_LEVEL_RISES * rises)
            {
                sameRises = 0;
                pending.clear();
            }
            if (normal && sameRises == 1)
                firstSame = foot;
            const bool back = normal && !held && !(s.p[static_cast<size_t>(foot)] > topLevel.Median()) &&
                              foot - lastHigh >= settle;
            if (!back && sameRises < NEW_LEVEL_PULSES)
            {
                if (normal)
                    pending.push_back(c);
                continue;
            }
            const int64_t until = back ? foot : firstSame;
            flushing = false;
            found.artifacts.push_back({static_cast<int32_t>(s.lo + flushFrom), static_cast<int32_t>(s.lo + until - 1),
                                       EPressureArtifact::Flush});
            haveLast = false;
            if (!back)
            {
                // The pulses that told of the new level are pulses too.
                topLevel = CRecent(c.top);
                for (const CPulseCandidate& p : pending)
                    if (p.seen && p.pulse.foot >= search.start && p.pulse.foot <= search.end)
                        found.pulses.push_back(p.pulse);
                if (!pending.empty())
                {
                    last = pending.back();
                    haveLast = true;
                    firstAfterLast = false;
                }
            }
            pending.clear();
        }
        sameRises = 0;
        // Noise: a rise too small, or a small one too slow, to be an ejection.
        if (c.rise < NOISE_SHARE * rises ||
            (c.rise < DICROTIC_RISE_SHARE * rises && c.slope < SLOW_SLOPE_SHARE * slopeLevel.Median()))
        {
            continue;
        }
        // Within its first upstroke times after a pulse's onset no other pulse begins:
        // a rise there is more of it, or, where that pulse was a small rise before this
        // full one, the pulse it ran ahead of.
        bool replaces = false;
        if (haveLast)
        {
            const double upstroke = upstrokeLevel.Median();
            const double since = c.pulse.onset - last.pulse.onset;
            if (since < EYE_UPSTROKES * upstroke)
            {
                replaces = last.rise < DICROTIC_RISE_SHARE * rises && c.rise > REPLACE_RATIO * last.rise;
                if (!replaces)
                {
                    // Above its top, the pulse still rising past a shoulder; below, whatever
                    // rose there (its dicrotic wave, early) was the first rise after it.
                    if (!Extend(last, c))
                        firstAfterLast = false;
                    else if (lastKept)
                        found.pulses.back().peak = last.pulse.peak;
                    continue;
                }
            }
        }
        const bool soon = haveLast && !replaces &&
                          c.pulse.foot - last.pulse.peak <= DICROTIC_UPSTROKES * upstrokeLevel.Median();
        if (soon && c.from > last.summit - MERGE_FALL_SHARE * last.rise)
        {
            firstAfterLast = false;
            continue;
        }
        // The dicrotic wave follows the steepest fall after the pulse's peak, the end of its
        // ejection, closely, however long the ejection lasted.
        bool afterFall = soon;
        if (haveLast && !replaces && !soon)
        {
            int64_t fall = last.pulse.peak - s.lo;
            for (int64_t k = fall; k < foot; ++k)
                if (s.u[static_cast<size_t>(k)] < s.u[static_cast<size_t>(fall)])
                    fall = k;
            afterFall = foot - fall <= DICROTIC_FALL_UPSTROKES * upstrokeLevel.Median();
        }
        if (afterFall && firstAfterLast && c.rise < DICROTIC_RISE_SHARE * last.rise &&
            c.top < last.top + DICROTIC_TOP_SHARE * last.rise && c.ejectionFall >= DICROTIC_FALL_SHARE * c.rise)
        {
            firstAfterLast = false;
            continue;
        }
        // A small rise straight out of a fall as deep and as steep, back to no higher than
        // where the fall began, is the pressure coming back from a drop (a catheter's
        // whip, a line knocked), not an ejection.
        if (c.rise < DICROTIC_RISE_SHARE * rises && c.fall >= RECOVERY_RATIO * c.rise &&
            c.fallSlope >= RECOVERY_RATIO * c.slope && c.fallSlope >= RECOVERY_SLOPE_SHARE * slopeLevel.Median() &&
            c.summit <= c.fellFrom)
        {
            continue;
        }
        if (replaces)
        {
            if (lastKept)
                found.pulses.pop_back();
            haveLast = haveBefore;
            last = before;
        }
        if (haveLast)
            lastCycle = foot - (last.pulse.foot - s.lo);
        before = last;
        haveBefore = haveLast;
        last = c;
        haveLast = true;
        firstAfterLast = true;
        quietSince = foot;
        sumLevel.Push(*std::max_element(s.d.begin() + i, s.d.begin() + std::min(m, i + w)));
        riseLevel.Push(c.rise);
        slopeLevel.Push(c.slope);
        topLevel.Push(c.top);
        upstrokeLevel.Push(static_cast<float>(c.pulse.peak - c.pulse.onset));
        limit = threshold();
        lastKept = c.seen && c.pulse.foot >= search.start && c.pulse.foot <= search.end;
        if (lastKept)
            found.pulses.push_back(c.pulse);
    }
    if (flushing)
        found.artifacts.push_back({static_cast<int32_t>(s.lo + flushFrom), static_cast<int32_t>(hi - 1),
                                   EPressureArtifact::Flush});
    for (const CPressureArtifact& a : stretches)
        found.artifacts.push_back(a);
    // Cut to the stretch asked for, in order.
    std::vector<CPressureArtifact> cut;
    for (CPressureArtifact a : found.artifacts)
    {
        a.first = std::max(a.first, search.start);
        a.last = std::min(a.last, search.end);
        if (a.first <= a.last)
            cut.push_back(a);
    }
    std::sort(cut.begin(), cut.end(), [](const CPressureArtifact& a, const CPressureArtifact& b) {
        return a.first < b.first || (a.first == b.first && a.last < b.last);
    });
    found.artifacts = std::move(cut);
    found.threshold = limit;
    return found;
}
