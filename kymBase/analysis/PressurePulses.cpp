#include "analysis/PressurePulses.h"

#include <algorithm>
#include <cmath>

namespace
{
// Samples either side of where the slope turns positive in which the foot is looked
// for: the slope spans six samples, so its sign changes up to three from the lowest one.
constexpr int64_t FOOT_REACH = 3;
// Going back from a foot, the pressure may rise this share of the upstroke above the
// lowest sample so far before the walk stops.
constexpr float FOOT_TOLERANCE_SHARE = 0.02f;
// The rise begins to steepen where its slope passes this share of its steepest.
constexpr float ONSET_SLOPE_SHARE = 0.1f;
// A rise of less than this share of the typical upstroke is noise.
constexpr float NOISE_SHARE = 1.0f / 8.0f;
// A dicrotic wave rises less than this share of its beat's upstroke...
constexpr float DICROTIC_RISE_SHARE = 0.5f;
// ...and begins within this share of the cycle after the beat's foot: the dip before it
// ends the ejection, which takes at most about half a cycle even at 180 a minute.
constexpr double DICROTIC_CYCLE_SHARE = 0.6;
// Upstrokes on either side of a pulse whose spacing gives its local cycle.
constexpr size_t LOCAL_CYCLE_BEATS = 5;

struct CRise
{
    CPressurePulse pulse;
    float height = 0.0f; // peak less foot
    bool seen = true;    // the walk back to the foot ended before the first sample read
};

// One entry per rise of the crossing signal above the upper threshold in [lo, hi).
std::vector<CRise> FindRises(const CAutoMarkQueue& P, const CAutoMarkQueue& D, const CPulseSearch& s, int64_t lo,
                             int64_t hi)
{
    std::vector<CRise> rises;
    const int64_t n = static_cast<int64_t>(P.size());
    const CAutoMarkQueue& X = s.on_slope ? D : P;
    auto p = [&P](int64_t i) { return P[static_cast<size_t>(i)]; };
    auto d = [&D](int64_t i) { return D[static_cast<size_t>(i)]; };
    bool armed = true;
    int64_t floor = lo; // no foot before the end of the rise before
    for (int64_t i = lo; i < hi; ++i)
    {
        const float x = X[static_cast<size_t>(i)];
        if (!armed)
        {
            // The slope re-arms at the top of the rise, the pressure once it is back down.
            armed = s.on_slope ? d(i) <= 0.0f : x <= s.lower;
            if (!armed || s.on_slope)
                continue;
        }
        if (!(x > s.upper))
            continue;
        armed = false;
        // The top: the highest sample up to where the pressure stops rising.
        int64_t top = i;
        while (top + 1 < n && d(top) > 0.0f)
            ++top;
        CRise r;
        r.pulse.peak = static_cast<int32_t>(i);
        for (int64_t k = i; k <= std::min(top + 1, n - 1); ++k)
            if (p(k) > p(r.pulse.peak))
                r.pulse.peak = static_cast<int32_t>(k);
        // The foot: back to where the rise began, then the lowest sample near there (the
        // last of equal ones: a flat foot ends where the rise begins).
        int64_t begin = i;
        while (begin > floor && d(begin - 1) > 0.0f)
            --begin;
        const int64_t from = std::max(begin - FOOT_REACH, floor), to = std::min(begin + FOOT_REACH, i);
        int64_t foot = from;
        for (int64_t k = from; k <= to; ++k)
            if (p(k) <= p(foot))
                foot = k;
        // A slope that stalls on the way down (a ventricle's filling meeting its
        // contraction) is no foot yet: further back while the pressure stays within a
        // little of the lowest so far, as it does down a filling and not over a
        // dicrotic wave.
        const float tolerance = FOOT_TOLERANCE_SHARE * (p(r.pulse.peak) - p(foot));
        float lowest = p(foot);
        for (int64_t k = foot - 1; k >= floor && !(p(k) > lowest + tolerance); --k)
            if (p(k) < lowest)
            {
                lowest = p(k);
                foot = k;
            }
        r.pulse.foot = static_cast<int32_t>(foot);
        // A rise that began before the first sample read has its foot there or before.
        r.seen = begin > lo || foot > lo;
        r.height = p(r.pulse.peak) - p(foot);
        // The onset: the tangent at the steepest rise down to the level where the rise
        // began to steepen (the foot's, or a ventricle's end-diastolic pressure after
        // its slow filling).
        int64_t steepest = foot;
        for (int64_t k = foot; k < std::max<int64_t>(r.pulse.peak, foot + 1) && k + 1 < n; ++k)
            if (d(k) > d(steepest))
                steepest = k;
        double onset = static_cast<double>(foot);
        if (d(steepest) > 0.0f && steepest + 1 < n && s.rate > 0.0f)
        {
            int64_t base = steepest;
            while (base > foot && d(base - 1) > ONSET_SLOPE_SHARE * d(steepest))
                --base;
            const double middle = 0.5 * (static_cast<double>(p(steepest)) + p(steepest + 1));
            onset = steepest + 0.5 - (middle - p(base)) * s.rate / d(steepest);
            onset = std::clamp(onset, static_cast<double>(foot), steepest + 0.5);
        }
        r.pulse.onset = onset;
        rises.push_back(r);
        floor = top;
        if (s.on_slope)
            i = std::max(i, top - 1);
    }
    return rises;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    const size_t m = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(m), v.end());
    return v[m];
}
} // namespace

std::vector<CPressurePulse> FindPressurePulses(const CAutoMarkQueue& pressure, const CAutoMarkQueue& slope,
                                               const CPulseSearch& search)
{
    std::vector<CPressurePulse> pulses;
    const int64_t n = static_cast<int64_t>(pressure.size());
    if (n < 2 || slope.size() != pressure.size() || search.end < search.start)
        return pulses;
    const int64_t context = std::max(search.context, 0);
    const int64_t lo = std::clamp<int64_t>(int64_t{search.start} - context, 0, n);
    const int64_t hi = std::clamp<int64_t>(int64_t{search.end} + context + 1, lo, n);
    const std::vector<CRise> rises = FindRises(pressure, slope, search, lo, hi);
    if (rises.empty())
        return pulses;

    std::vector<float> heights;
    for (const CRise& r : rises)
        heights.push_back(r.height);
    const size_t quartile = std::min(heights.size() - 1, 3 * heights.size() / 4);
    std::nth_element(heights.begin(), heights.begin() + static_cast<std::ptrdiff_t>(quartile), heights.end());
    const float typical = heights[quartile];
    // The feet of the full-sized upstrokes, whose spacing is the cycle near each pulse.
    std::vector<int32_t> beats;
    for (const CRise& r : rises)
        if (r.height >= DICROTIC_RISE_SHARE * typical)
            beats.push_back(r.pulse.foot);
    auto localCycle = [&beats](int32_t foot) {
        const auto at = static_cast<size_t>(std::lower_bound(beats.begin(), beats.end(), foot) - beats.begin());
        const size_t from = at > LOCAL_CYCLE_BEATS ? at - LOCAL_CYCLE_BEATS : 0;
        const size_t to = std::min(beats.size(), at + LOCAL_CYCLE_BEATS);
        std::vector<double> spans;
        for (size_t k = from + 1; k < to; ++k)
            spans.push_back(static_cast<double>(beats[k]) - beats[k - 1]);
        return Median(std::move(spans));
    };

    const CRise* last = nullptr;
    bool firstAfterLast = true;
    for (const CRise& r : rises)
    {
        if (r.height < NOISE_SHARE * typical)
            continue;
        if (last && firstAfterLast && r.height < DICROTIC_RISE_SHARE * last->height &&
            pressure[static_cast<size_t>(r.pulse.peak)] < pressure[static_cast<size_t>(last->pulse.peak)])
        {
            const double cycle = localCycle(last->pulse.foot);
            if (cycle > 0.0 && r.pulse.foot - last->pulse.foot <= DICROTIC_CYCLE_SHARE * cycle)
            {
                firstAfterLast = false;
                continue;
            }
        }
        last = &r;
        firstAfterLast = true;
        if (r.seen && r.pulse.foot >= search.start && r.pulse.foot <= search.end)
            pulses.push_back(r.pulse);
    }
    return pulses;
}
