/*
 * Computes four kinds of measurements from a buffer of samples and a pair of cursors: a pressure
 * pulse, a heartbeat, a breathing volume curve and a general peak. Each calculation starts from a
 * result whose values are blank, holds the cursors to the buffer, finds its landmarks and then
 * fills values at fixed positions. A value that could not be measured stays blank instead of
 * becoming zero. Positions stored as values are indexes into the whole buffer and are flagged as
 * instants. The calculations share the helpers below but no state.
 */
#include "analysis/AdvancedCalculations.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/AutoMarkCalculation.h"
#include "analysis/KymPeakParameters.h"
#include "foundation/SampleStore.h"

namespace
{
// Slopes start beyond any real one, so the first sample's slope always replaces them.
constexpr double SLOPE_FLOOR = -3.4028234663852886e38;
constexpr double SLOPE_CEILING = 3.4028234663852886e38;

// Each value begins as nullopt, so a calculation that returns early reports its values as missing.
AdvancedCalcResult Blank(int32_t count)
{
    AdvancedCalcResult r;
    r.m_values.assign(static_cast<size_t>(count), std::nullopt);
    r.m_instant.assign(static_cast<size_t>(count), false);
    return r;
}

// Sets the index and its flag together, so that a reader can tell a position in the buffer from a
// measured quantity. A double holds any 32-bit index exactly.
void SetInstant(AdvancedCalcResult& r, int32_t k, int32_t index)
{
    r.m_values[static_cast<size_t>(k)] = static_cast<double>(index);
    r.m_instant[static_cast<size_t>(k)] = true;
}

// Cursors held to the buffer, start <= end.
void ClampRange(size_t count, int32_t& start, int32_t& end)
{
    // The start is clamped first because it is then the lower limit for the end. Cursors are not
    // swapped: 80 and 20 on 100 samples become [80, 80), which the callers treat as empty.
    const int64_t n = static_cast<int64_t>(count);
    start = static_cast<int32_t>(std::clamp<int64_t>(start, 0, n));
    end = static_cast<int32_t>(std::clamp<int64_t>(end, start, n));
}

// Copies [first, last) and narrows to float, the precision the shared peak-finding code works in.
// Index 0 of the copy is sample `first`.
CSampleStore ToStore(const std::vector<double>& x, size_t first, size_t last)
{
    CSampleStore q;
    q.reserve(last - first);
    for (size_t i = first; i < last; ++i)
        q.push_back(static_cast<float>(x[i]));
    return q;
}

// The smoothed first difference (S(i) - S(i-3)) * rate / 9, S a 3-sample sum, with
// samples before `first` counted as x(first); T sets the precision of the sums.
template <typename T>
T SmoothedSlope(const std::vector<double>& x, int32_t first, int32_t i, T rate)
{
    // Holding the index at `first` keeps the six-sample reach from going below it, so the slope at
    // `first` itself is 0. On a ramp rising 1 per sample the two sums differ by 9, which gives
    // exactly the rate as the slope.
    auto at = [&](int32_t k) { return static_cast<T>(x[static_cast<size_t>(std::max(k, first))]); };
    const T now = at(i) + at(i - 1) + at(i - 2);
    const T before = at(i - 3) + at(i - 4) + at(i - 5);
    return (now - before) * rate / static_cast<T>(9);
}

// A zero, infinite or NaN denominator gives a blank value; the numerator is not checked.
std::optional<double> Quotient(double numerator, double denominator)
{
    if (denominator == 0.0 || !std::isfinite(denominator))
        return std::nullopt;
    return numerator / denominator;
}

// 50 samples at 200 per second are 250 ms. A negative count is passed through as a negative time.
std::optional<double> Milliseconds(int64_t samples, float rate)
{
    if (!(rate > 0.0f))
        return std::nullopt;
    return static_cast<double>(samples) * 1000.0 / static_cast<double>(rate);
}
} // namespace

namespace AdvancedCalc
{
// Takes the peak, the mean and the steepest slopes from the cursor range, then looks for the
// troughs on both sides of the peak in the whole buffer. Without such a pair of troughs all values
// stay blank.
AdvancedCalcResult BloodPressurePulse(const std::vector<double>& x, int32_t start, int32_t end, float rate)
{
    AdvancedCalcResult r = Blank(BLOOD_PRESSURE_COUNT);
    ClampRange(x.size(), start, end);
    if (start >= end)
        return r; // no samples, no pulse
    const int32_t count = static_cast<int32_t>(x.size());

    CAutoMarkCalculation calc;
    // Converts the whole buffer, not just the range, because the troughs around the peak may lie
    // outside the cursors. Indexes into p, k and x therefore agree.
    const CSampleStore p = ToStore(x, 0, x.size());
    CSampleStore k(x.size() + 10, 0.0f);
    calc.CalculateDerivative(p, k, count, 0); // too short a buffer leaves k flat

    double pmax = x[static_cast<size_t>(start)];
    int32_t ipk = start;
    double sum = 0.0;
    double dpmax = SLOPE_FLOOR;
    double dpmin = SLOPE_CEILING;
    int32_t imaxd = start;
    int32_t imind = start;
    for (int32_t i = start; i < end; ++i)
    {
        const double v = x[static_cast<size_t>(i)];
        // The strict comparison keeps the first of several equal maxima.
        if (v > pmax)
        {
            pmax = v;
            ipk = i;
        }
        sum += v;
        // Passing `start` as the first sample keeps pressure before the cursor out of the slopes,
        // so a jump just before the range cannot become the steepest one.
        const double s = SmoothedSlope<double>(x, start, i, rate);
        if (s > dpmax)
        {
            dpmax = s;
            imaxd = i;
        }
        if (s < dpmin)
        {
            dpmin = s;
            imind = i;
        }
    }

    // Levels at 70 and 50 percent of the rise from the first sample to the peak: 80 and 120 give
    // 108 and 100. They depend on where the start cursor stands.
    const float x0 = static_cast<float>(x[static_cast<size_t>(start)]);
    const float upper = static_cast<float>(x0 + 0.7 * (pmax - x0));
    const float lower = static_cast<float>(x0 + 0.5 * (pmax - x0));
    CAutoMarkIndices troughs;
    calc.FindMinimaBetweenCrossings(p, p, troughs, count, upper, lower, 0, -1);
    int32_t pre = -1;
    int32_t post = -1;
    // Takes the first neighbouring pair of troughs with the peak strictly between them.
    for (size_t t = 1; t < troughs.size(); ++t)
        if (troughs[t - 1] < ipk && ipk < troughs[t])
        {
            pre = troughs[t - 1];
            post = troughs[t];
            break;
        }
    // Leaves before m_ok is set, with nothing filled in.
    if (pre < 0)
        return r;

    // Marks the beat by the largest derivative between the leading trough and the peak; the next
    // line does the same for the following beat, so that both ends of the cycle are found alike.
    const int32_t ied = calc.FindMaxIndex(pre, ipk, k);
    const int32_t inext = calc.FindMaxIndex(post, end, k);
    // Walks back from the following trough to the last point where the derivative is not positive.
    // This passes over a rise already under way at the trough, which could otherwise win the
    // maximum taken next. If no such point exists, the peak itself is used.
    int32_t w = ipk;
    for (int32_t j = post; j > ipk; --j)
        if (k[static_cast<size_t>(j)] <= 0.0f)
        {
            w = j;
            break;
        }
    const int32_t inotch = w == ipk ? ipk : calc.FindMaxIndex(ipk, w, k);

    auto& v = r.m_values;
    v[0] = x[static_cast<size_t>(ied)];
    SetInstant(r, 1, ied);
    v[2] = pmax;
    SetInstant(r, 3, ipk);
    v[4] = x[static_cast<size_t>(post)];
    SetInstant(r, 5, post);
    v[6] = x[static_cast<size_t>(inotch)];
    SetInstant(r, 7, inotch);
    v[8] = dpmax;
    SetInstant(r, 9, imaxd);
    v[10] = dpmin;
    SetInstant(r, 11, imind);
    v[12] = sum / static_cast<double>(end - start);
    // Steepest rise divided by the pressure at that same sample; a pressure of zero leaves it
    // blank.
    v[13] = Quotient(dpmax, p[static_cast<size_t>(imaxd)]);
    // Values 14 and 15 meet at the steepest fall and add up to 16: positions 100, 350 and 900 at
    // 1000 samples per second give 250, 550 and 800 ms.
    v[14] = Milliseconds(int64_t{imind} - ied, rate);
    v[15] = Milliseconds(int64_t{inext} - imind, rate);
    v[16] = Milliseconds(int64_t{inext} - ied, rate);
    v[17] = Quotient(dpmin, p[static_cast<size_t>(imind)]);

    // Tau (Mirsky): time from the steepest fall to half that pressure, before the trough.
    const float half = 0.5f * p[static_cast<size_t>(imind)];
    // With a pressure of 90 at the steepest fall, this takes the first later sample at or below
    // 45. If the trough comes first the value stays blank, while the result still counts as valid.
    for (int32_t j = imind + 1; j < post; ++j)
        if (p[static_cast<size_t>(j)] <= half)
        {
            v[18] = Milliseconds(int64_t{j} - imind, rate);
            break;
        }
    r.m_ok = true;
    return r;
}

// Finds the tallest sample first and works outwards from it to both sides. The cursors matter
// beyond limiting the search: several durations are counted from the start or up to the end.
AdvancedCalcResult EcgBeat(const std::vector<double>& x, int32_t start, int32_t end, float rate)
{
    AdvancedCalcResult r = Blank(ECG_COUNT);
    ClampRange(x.size(), start, end);
    if (start >= end)
        return r;
    const int32_t count = static_cast<int32_t>(x.size());
    const CSampleStore e = ToStore(x, 0, x.size());
    auto at = [&](int32_t i) { return e[static_cast<size_t>(i)]; };

    float vmax = at(start);
    float vmin = at(start);
    int32_t rIndex = start;
    for (int32_t i = start; i < end; ++i)
    {
        // Of equal maxima the first one is kept as the R position.
        if (at(i) > vmax)
        {
            vmax = at(i);
            rIndex = i;
        }
        vmin = std::min(vmin, at(i));
    }
    const float amp = vmax - vmin;
    if (!(amp > 0.0f))
        return r; // a range without any swing holds no beat

    CAutoMarkCalculation calc;
    // Searches for the minimum after R and then, in the other direction, for the one before it. An
    // index below 1 from either ends the calculation.
    const int32_t s = calc.FindNextMinimum(e, rIndex, end, true);
    const int32_t q = calc.FindNextMinimum(e, rIndex, start, false);
    if (q < 1 || s < 1)
        return r;
    // The highest samples outside the two minima are taken as the P and T peaks.
    const int32_t ppk = calc.FindMaxIndex(start, q, e);
    const int32_t tpk = calc.FindMaxIndex(s, end, e);
    if (tpk < ppk)
        return r;
    // The first sample of the range serves as the baseline for the three 7 percent levels, so the
    // start cursor should stand on a quiet part of the trace.
    const float base = at(start);

    // With the baseline at 0 and a P peak of 0.2 the level is 0.014. The walk goes right from the
    // peak to the first sample at or below it, and no further than Q.
    const float pLevel = static_cast<float>(base + 0.07 * (at(ppk) - base));
    int32_t pEnd = std::min(ppk + 1, q);
    while (pEnd < q && at(pEnd) > pLevel)
        ++pEnd;

    // Back up the slope that falls into Q while it keeps climbing.
    int32_t qOn = q - 2;
    // Each accepted sample becomes the new reference, so the walk to the left stops as soon as the
    // trace no longer climbs, or at the end of P.
    float reference = at(q);
    while (qOn > pEnd && at(qOn) > reference)
        reference = at(qOn--);

    // The same 7 percent rule going left from the T peak, bounded by S.
    const float tLevel = static_cast<float>(base + 0.07 * (at(tpk) - base));
    int32_t tStart = std::max(tpk - 1, s);
    while (tStart > s && at(tStart) > tLevel)
        --tStart;

    // The level lies below the baseline whatever the sign of the difference: baseline 0 and S at
    // -0.5 give -0.035. Because this walk stops at tStart, which must be found first, the stretch
    // from sEnd to tStart is never negative.
    const float sLevel = static_cast<float>(base - 0.07 * std::fabs(at(s) - base));
    int32_t sEnd = std::min(s + 1, tStart);
    while (sEnd < tStart && at(sEnd) < sLevel)
        ++sEnd;

    // The next R: the top of the first stretch after the range that reaches 75 %.
    const float rLevel = static_cast<float>(vmin + 0.75 * amp);
    // Searches past the end cursor to the end of the buffer, as the following beat normally lies
    // outside the range. With a minimum of -0.2 and a maximum of 1.0 the level is 0.7. If nothing
    // reaches it, just the R to R time stays blank.
    std::optional<int32_t> nextR;
    for (int32_t j = end + 1; j < count; ++j)
        if (at(j) >= rLevel)
        {
            // Follows the stretch for as long as it stays above the level and keeps its highest
            // sample, not the first one to reach it.
            int32_t best = j;
            for (int32_t m = j + 1; m < count && at(m) > rLevel; ++m)
                if (at(m) > at(best))
                    best = m;
            nextR = best;
            break;
        }

    // Whole milliseconds of samples first, then the single-precision division.
    auto duration = [&](int64_t samples) -> std::optional<double> {
        if (!(rate > 0.0f))
            return std::nullopt;
        // The multiplication is done in 64-bit integers and is exact, so rounding enters at the
        // conversion to float and the division.
        return static_cast<double>(static_cast<float>(samples * 1000) / rate);
    };
    auto& v = r.m_values;
    SetInstant(r, 0, rIndex);
    v[1] = amp;
    if (nextR)
        v[2] = duration(int64_t{*nextR} - rIndex);
    // Values 3, 4 and 9 count from the start cursor and 6, 8 and 9 run to the end cursor. The
    // cursors thus stand for the beginning of P and the end of T, and moving them changes these
    // times.
    v[3] = duration(int64_t{qOn} - start);
    v[4] = duration(int64_t{pEnd} - start);
    v[5] = duration(int64_t{sEnd} - qOn);
    v[6] = duration(int64_t{end} - qOn);
    v[7] = duration(int64_t{tStart} - sEnd);
    v[8] = duration(int64_t{end} - tStart);
    v[9] = duration(int64_t{end} - start);
    r.m_ok = true;
    return r;
}

// Finds the largest volume, then the steepest fall before it, the low point after that fall and
// the high point before the low. The volumes are differences between these four points and the
// overall minimum.
AdvancedCalcResult Spirometry(const std::vector<double>& x, int32_t start, int32_t end, float rate)
{
    AdvancedCalcResult r = Blank(SPIROMETRY_COUNT);
    ClampRange(x.size(), start, end);
    if (start >= end)
        return r;
    const int32_t count = static_cast<int32_t>(x.size());
    // The slopes cover the whole buffer with 0 as the first sample, so those near the start cursor
    // also use samples in front of it.
    std::vector<float> f(x.size());
    for (int32_t i = 0; i < count; ++i)
        f[static_cast<size_t>(i)] = SmoothedSlope<float>(x, 0, i, rate);
    auto vol = [&](int32_t i) { return static_cast<float>(x[static_cast<size_t>(i)]); };

    float vmax = vol(start);
    float vmin = vol(start);
    int32_t p = start;
    // Both extremes start at 0, so the largest slope is never reported below 0 and the smallest
    // never above it.
    float fmax = 0.0f;
    float fmin = 0.0f;
    for (int32_t i = start; i < end; ++i)
    {
        if (vol(i) > vmax)
        {
            vmax = vol(i);
            p = i;
        }
        vmin = std::min(vmin, vol(i));
        fmax = std::max(fmax, f[static_cast<size_t>(i)]);
        fmin = std::min(fmin, f[static_cast<size_t>(i)]);
    }

    // Starting the comparison at 0 means that just falling volume counts. If the volume does not
    // fall before the maximum, or the maximum is the first sample, u stays -1 and the result stays
    // blank.
    int32_t u = -1;
    float steepest = 0.0f;
    for (int32_t i = start; i < p; ++i)
        if (f[static_cast<size_t>(i)] < steepest)
        {
            steepest = f[static_cast<size_t>(i)];
            u = i;
        }
    if (u < 0)
        return r;
    // From the steepest fall on, the lowest volume before the maximum is the bottom of the breath.
    int32_t n = u;
    for (int32_t i = u; i < p; ++i)
        if (vol(i) < vol(n))
            n = i;
    const float g = vol(n);
    // The highest volume from the start cursor to that bottom is the top of the same breath.
    int32_t m = start;
    for (int32_t i = start; i < n; ++i)
        if (vol(i) > vol(m))
            m = i;
    const float fTop = vol(m);

    // A breath between 2.5 and 3.0 in a range from 1.0 to 5.0 gives 0.5, 2.0 and 1.5. The sums
    // further down are then 2.5 and 2.0, and the whole span is 4.0.
    const float tv = fTop - g;
    const float irv = vmax - fTop;
    const float erv = g - vmin;
    auto& v = r.m_values;
    v[0] = tv;
    v[1] = irv;
    v[2] = erv;
    // Forced volumes are read one and three seconds after the maximum, where there
    // are samples; past the buffer there is nothing to read.
    auto forced = [&](int64_t after) -> std::optional<double> {
        // An offset below one sample comes from a rate that is zero, negative or under 1. The
        // other limit is the buffer and not the end cursor, so these readings may lie past the
        // range.
        if (after < 1 || p + after >= count)
            return std::nullopt;
        return static_cast<double>(vmax - vol(static_cast<int32_t>(p + after)));
    };
    // At 100 samples per second these read 100 and 300 samples after the maximum.
    v[3] = forced(static_cast<int64_t>(rate > 0.0f ? rate : 0.0f));
    v[4] = forced(static_cast<int64_t>(rate > 0.0f ? 3.0f * rate : 0.0f));
    v[5] = vmax - vmin;
    v[6] = fmin;
    v[7] = fmax;
    // Mean slope from the start cursor to the top of the breath. When the top is the first sample
    // there is nothing to average and the value stays blank.
    if (m > start)
    {
        double flow = 0.0;
        for (int32_t i = start; i < m; ++i)
            flow += f[static_cast<size_t>(i)];
        v[8] = flow / static_cast<double>(m - start);
    }
    v[9] = tv + irv;
    v[10] = tv + erv;
    r.m_ok = true;
    return r;
}

AdvancedCalcResult PeakAnalysis(const std::vector<double>& x, int32_t start, int32_t end, float rate,
                                const PeakAnalysisSetup& setup)
{
    AdvancedCalcResult r = Blank(PEAK_COUNT);
    ClampRange(x.size(), start, end);
    // Set before the range is checked, so an empty range comes back as valid with blank values,
    // unlike in the other three calculations.
    r.m_ok = true;
    if (start >= end)
        return r;
    // The settings are handed over by position, in places 4 to 8 behind four zeros, so their order
    // must not change. The list is declared before `peak`, which receives a pointer to it, and so
    // outlives it.
    const std::vector<double> parameters{0.0,
                                         0.0,
                                         0.0,
                                         0.0,
                                         static_cast<double>(setup.m_peakType),
                                         setup.m_baselineSeconds,
                                         static_cast<double>(setup.m_upperPercent),
                                         static_cast<double>(setup.m_midPercent),
                                         static_cast<double>(setup.m_lowerPercent)};
    // Copies only the selected samples, so positions reported by `peak` count from the start
    // cursor.
    const CSampleStore q = ToStore(x, static_cast<size_t>(start), static_cast<size_t>(end));
    const CKymPeakParameters peak(q, end - start, &parameters, static_cast<double>(rate), 0);

    auto seconds = [&](int32_t samples) -> std::optional<double> {
        if (!(rate > 0.0f))
            return std::nullopt;
        return static_cast<double>(samples) / static_cast<double>(rate);
    };
    auto& v = r.m_values;
    v[0] = peak.GetMaxAmplitude();
    v[1] = peak.GetMinAmplitude();
    v[2] = peak.GetMaxAmplitude() - peak.GetMinAmplitude();
    v[3] = peak.GetMidAmplitude();
    v[4] = seconds(peak.GetLowWidth());
    v[5] = seconds(peak.GetMidWidth());
    v[6] = seconds(peak.GetTopWidth());
    v[7] = seconds(peak.GetLatency());
    v[8] = seconds(peak.GetRiseTime());
    v[9] = seconds(peak.GetFallTime());
    // The edges' slopes are the level difference over the rise or fall time as
    // shown beside them, in seconds: units per second, as the largest and smallest
    // slopes are. A slope over no samples is not a slope.
    if (peak.GetRiseTime() != 0 && rate > 0.0f)
        v[10] = peak.GetLeadingSlope() * static_cast<double>(rate);
    // The factor turns a slope per sample into one per second: 0.5 per sample at 1000 samples per
    // second is 500. Without a fall time or a usable rate the value stays blank.
    if (peak.GetFallTime() != 0 && rate > 0.0f)
        v[11] = peak.GetTrailingSlope() * static_cast<double>(rate);
    v[12] = peak.GetMaxSlope();
    v[13] = peak.GetMinSlope();
    // Adding the start turns the offset within the copy back into an index of the whole buffer, as
    // the instants of the other calculations are.
    SetInstant(r, 14, start + peak.GetTimeOfMaxSlope());
    SetInstant(r, 15, start + peak.GetTimeOfMinSlope());
    return r;
}
} // namespace AdvancedCalc
