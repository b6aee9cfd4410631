// Pressure-volume loops: the beat finder and the per-beat parameters.
#include "analysis/AutoMarkCalculation.h"

#include "analysis/RelaxationFit.h"
#include "analysis/RunningExtremum.h"
#include "foundation/ResultCodes.h"

#include <algorithm>
#include <cmath>

namespace
{
enum PvSlot : size_t
{
    PV_BEAT = 0,
    PV_TIME = 1,
    PV_HEART_RATE = 2,
    PV_ESP = 3,
    PV_EDP = 4,
    PV_PMAX = 5,
    PV_PMIN = 6,
    PV_DP_MAX = 7,
    PV_DP_MIN = 8,
    PV_VMAX = 9,
    PV_VMIN = 10,
    PV_ESV = 11,
    PV_EDV = 12,
    PV_STROKE_VOLUME = 13,
    PV_CARDIAC_OUTPUT = 14,
    PV_EJECTION_FRACTION = 15,
    PV_STROKE_WORK = 16,
    PV_MAX_POWER = 17,
    PV_PRELOAD_POWER = 18,
    PV_ARTERIAL_ELASTANCE = 19,
    PV_TAU_WEISS = 23, // 23 .. 25: Weiss, logistic, Glantz
    PV_TAU_MIRSKY = 26,
    PV_P_AT_DP_MAX = 27,
    PV_P_AT_DV_MAX = 28,
    PV_P_AT_DP_MIN = 29,
    PV_P_AT_DV_MIN = 30,
    PV_FILLING_AREA = 31,
    PV_LOOP_AREA = 32,
    PV_ES_INDEX = 33,
    PV_ED_INDEX = 34,
    PV_DP_MAX_INDEX = 35,
    PV_DP_MIN_INDEX = 36,
    PV_PMAX_INDEX = 37,
    PV_PMIN_INDEX = 38,
    PV_VMAX_INDEX = 39,
    PV_VMIN_INDEX = 40,
    PV_FIT_END = 41,
};

// mmHg x uL in mJ (and mmHg x uL/s in mW).
constexpr double MMHG_MICROLITRE_IN_MILLIJOULE = 0.000133;
// Derivative extremes are taken only after this many samples of the beat: before,
// the derivative still counts the samples before the beat as 0.
constexpr int64_t SETTLING_SAMPLES = 9;
// The points read at the derivative extremes lie this many samples earlier (the
// derivative's delay).
constexpr int64_t DERIVATIVE_LAG = 3;

using CRunningValue = CRunningExtremum<double>;

// The smoothed derivative of the beat: the last three samples less the three before
// them, times rate / 9, the samples before the beat counted as 0.
class CBeatDerivative
{
public:
    explicit CBeatDerivative(double rate) : m_k(rate / 9.0) {}
    double Next(double x)
    {
        m_last[m_at] = x;
        m_at = (m_at + 1) % 6;
        // m_last[m_at .. m_at + 5] (cyclic) runs from the oldest to the newest.
        double older = 0.0, newer = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            older += m_last[(m_at + k) % 6];
            newer += m_last[(m_at + 3 + k) % 6];
        }
        return (newer - older) * m_k;
    }

private:
    double m_last[6] = {0, 0, 0, 0, 0, 0};
    int m_at = 0;
    double m_k;
};

// Trapezoid sum of (Vprev - V) (P + Pprev) / 2 over [from, to), the first sample
// its own predecessor.
double TrapezoidArea(const CAutoMarkQueue& p, const CAutoMarkQueue& v, int64_t from, int64_t to)
{
    double area = 0.0;
    for (int64_t i = from + 1; i < to; ++i)
    {
        const size_t k = static_cast<size_t>(i);
        area += (static_cast<double>(v[k - 1]) - v[k]) * (static_cast<double>(p[k]) + p[k - 1]) / 2.0;
    }
    return area;
}

// -1 in place of a ratio with a zero denominator.
double Ratio(double numerator, double denominator)
{
    return denominator != 0.0 ? numerator / denominator : -1.0;
}
} // namespace

int32_t CAutoMarkCalculation::FindPVLoopCycles(const float* signal, const float* reference, CAutoMarkIndices& out,
                                               int32_t count, float threshold1, float threshold2, int32_t lowest,
                                               int32_t highest)
{
    out.clear();
    const int64_t n = count;
    const float hi = std::max(threshold1, threshold2);
    const float lo = std::min(threshold1, threshold2);
    const int64_t limit = highest < 0 ? n : highest;
    // "Not above hi" rather than "at or below": a reference value that is not a number
    // is passed over instead of holding the search in place.
    auto skipNotAbove = [&](int64_t p)
    {
        while (p < n && !(reference[p] > hi))
            ++p;
        return p;
    };
    int64_t p = skipNotAbove(0);
    int64_t a = 0, r = 0, h = -1;
    while (p < n)
    {
        while (p < n && reference[p] > lo)
            ++p;
        float minimum = signal[r];
        for (int64_t i = a; i < p; ++i)
            if (signal[i] < minimum)
            {
                minimum = signal[i];
                h = i;
            }
        if (h > 0 && h >= a)
        {
            a = p;
            r = p;
            if (lowest < h && h < limit)
                out.push_back(static_cast<int32_t>(h));
            h = p;
        }
        p = skipNotAbove(p);
    }
    return vgf::RESULT_OK;
}

std::vector<double> CAutoMarkCalculation::CalculatePVLoopParameters(const CAutoMarkQueue& pressure,
                                                                    const CAutoMarkQueue& volume,
                                                                    const CAutoMarkQueue& edReference, float rate,
                                                                    int32_t start, int32_t end, float relaxationOffset,
                                                                    int32_t esOffset, int32_t esMethod,
                                                                    int32_t edOffset)
{
    std::vector<double> out(PV_LOOP_SLOTS, 0.0);
    const int64_t s = start, e = end;
    const int64_t size = static_cast<int64_t>(std::min(pressure.size(), volume.size()));
    if (e <= s || s < 0 || size < e || !(rate > 0.0f) || !std::isfinite(rate))
        return out;
    auto P = [&](int64_t i) { return static_cast<double>(pressure[static_cast<size_t>(i)]); };
    auto V = [&](int64_t i) { return static_cast<double>(volume[static_cast<size_t>(i)]); };
    // Points placed by offsets may lie outside the data: they read the nearest sample.
    auto nearest = [&](int64_t i) { return std::clamp<int64_t>(i, 0, size - 1); };
    const double R = rate;

    // First pass: extremes (their first indices) and the end-diastole reference's peak.
    CRunningValue pmax{P(s), s}, pmin{P(s), s}, vmax{V(s), s}, vmin{V(s), s};
    const bool useReference = static_cast<int64_t>(edReference.size()) > e;
    CRunningValue referencePeak{useReference ? edReference[static_cast<size_t>(s)] : 0.0, s};
    for (int64_t i = s; i < e; ++i)
    {
        pmax.Max(P(i), i);
        pmin.Min(P(i), i);
        vmax.Max(V(i), i);
        vmin.Min(V(i), i);
        if (useReference)
            referencePeak.Max(edReference[static_cast<size_t>(i)], i);
    }

    // Both signals mapped onto [1, 2]; a signal without range has no ratio.
    const bool ratioDefined = pmax.value > pmin.value && vmax.value > vmin.value;
    const double kP = ratioDefined ? 1.0 / (pmax.value - pmin.value) : 0.0;
    const double bP = 2.0 - kP * pmax.value;
    const double kV = ratioDefined ? 1.0 / (vmax.value - vmin.value) : 0.0;
    const double bV = 2.0 - kV * vmax.value;

    CRunningValue ratioMax{0.0, s}, ratioMin{10000.0, s};
    CRunningValue dpMax{0.0, s}, dpMin{0.0, s}, dvMax{0.0, s}, dvMin{0.0, s};
    double power = 0.0, loopArea = 0.0;
    std::vector<double> pressureSlopes;
    pressureSlopes.reserve(static_cast<size_t>(e - s));
    CBeatDerivative dp(R), dv(R);
    double previousP = P(s), previousV = V(s);
    for (int64_t i = s; i < e; ++i)
    {
        const double x = P(i), y = V(i);
        const double denominator = kV * y + bV;
        if (ratioDefined && denominator > 0.0)
        {
            const double ratio = (kP * x + bP) / denominator;
            ratioMax.Max(ratio, i);
            if (!useReference)
                ratioMin.Min(ratio, i);
        }
        const double slopeP = dp.Next(x);
        const double slopeV = dv.Next(y);
        pressureSlopes.push_back(slopeP);
        if (i - s > SETTLING_SAMPLES)
        {
            dpMax.Max(slopeP, i);
            dpMin.Min(slopeP, i);
            dvMax.Max(slopeV, i);
            dvMin.Min(slopeV, i);
        }
        power = std::max(power, x * slopeV);
        loopArea += (previousV - y) * (x + previousP) / 2.0;
        previousP = x;
        previousV = y;
    }
    loopArea += (V(e - 1) - V(s)) * (P(s) + P(e - 1)) / 2.0;

    const int64_t ed = (useReference ? referencePeak.index : ratioMin.index + 1) + edOffset;
    int64_t es = 0;
    switch (esMethod)
    {
    case 1:
        es = pmax.index;
        break;
    case 2:
        es = dpMin.index - DERIVATIVE_LAG;
        break;
    case 3:
        es = dpMax.index - DERIVATIVE_LAG;
        break;
    default:
        es = ratioMax.index - 1;
        break;
    }
    es += esOffset;
    const double fillingArea = es > ed ? TrapezoidArea(pressure, volume, nearest(ed), nearest(es)) : 0.0;

    const double heartRate = static_cast<float>(60.0 * R / static_cast<double>(e - s));
    const double esp = P(nearest(es)), edp = P(nearest(ed));
    const double esv = V(nearest(es)), edv = V(nearest(ed));
    const double strokeVolume = static_cast<float>(std::fabs(esv - edv));
    out[PV_BEAT] = 1.0;
    out[PV_TIME] = static_cast<double>(pmax.index) / R;
    out[PV_HEART_RATE] = heartRate;
    out[PV_ESP] = esp;
    out[PV_EDP] = edp;
    out[PV_PMAX] = pmax.value;
    out[PV_PMIN] = pmin.value;
    out[PV_DP_MAX] = dpMax.value;
    out[PV_DP_MIN] = dpMin.value;
    out[PV_VMAX] = vmax.value;
    out[PV_VMIN] = vmin.value;
    out[PV_ESV] = esv;
    out[PV_EDV] = edv;
    out[PV_STROKE_VOLUME] = strokeVolume;
    out[PV_CARDIAC_OUTPUT] = strokeVolume * heartRate;
    out[PV_EJECTION_FRACTION] = Ratio(strokeVolume * 100.0, edv);
    out[PV_STROKE_WORK] = std::fabs(loopArea) * MMHG_MICROLITRE_IN_MILLIJOULE;
    out[PV_MAX_POWER] = power * MMHG_MICROLITRE_IN_MILLIJOULE;
    out[PV_PRELOAD_POWER] = Ratio(out[PV_MAX_POWER], static_cast<float>(edv * edv));
    out[PV_ARTERIAL_ELASTANCE] = Ratio(esp, strokeVolume);
    out[PV_P_AT_DP_MAX] = P(nearest(dpMax.index - DERIVATIVE_LAG));
    out[PV_P_AT_DV_MAX] = P(nearest(dvMax.index - DERIVATIVE_LAG));
    out[PV_P_AT_DP_MIN] = P(nearest(dpMin.index - DERIVATIVE_LAG));
    out[PV_P_AT_DV_MIN] = P(nearest(dvMin.index - DERIVATIVE_LAG));
    out[PV_FILLING_AREA] = std::fabs(fillingArea);
    out[PV_LOOP_AREA] = std::fabs(loopArea);
    out[PV_ES_INDEX] = static_cast<double>(es);
    out[PV_ED_INDEX] = static_cast<double>(ed);
    out[PV_DP_MAX_INDEX] = static_cast<double>(dpMax.index - DERIVATIVE_LAG);
    out[PV_DP_MIN_INDEX] = static_cast<double>(dpMin.index - DERIVATIVE_LAG);
    out[PV_PMAX_INDEX] = static_cast<double>(pmax.index);
    out[PV_PMIN_INDEX] = static_cast<double>(pmin.index);
    out[PV_VMAX_INDEX] = static_cast<double>(vmax.index);
    out[PV_VMIN_INDEX] = static_cast<double>(vmin.index);

    // Mirsky: from ES until the pressure first falls to half of ESP.
    out[PV_TAU_MIRSKY] = -1.0;
    const float halfEsp = static_cast<float>(esp / 2.0);
    for (int64_t j = std::max(es + 1, int64_t{0}); j < e; ++j)
        if (P(j) <= halfEsp)
        {
            out[PV_TAU_MIRSKY] = static_cast<double>(j - es) * 1000.0 / R;
            break;
        }

    // Relaxation from 3 samples before the steepest fall while the pressure stays above
    // EDP + offset; the derivative exists from the beat's first sample on, so an
    // earlier start begins there.
    const double shift = pmin.value < 0.0 ? 2.0 * std::fabs(pmin.value) : 0.0;
    const double limit = edp + relaxationOffset;
    CRelaxationFit fit;
    int64_t k = std::max(dpMin.index - DERIVATIVE_LAG, s);
    for (int64_t count = 1; k < e && P(k) > limit; ++k, ++count)
        fit.Add(static_cast<double>(count) * 1000.0 / R, P(k) + shift,
                pressureSlopes[static_cast<size_t>(k - s)] / 1000.0);
    out[PV_FIT_END] = static_cast<double>(k);
    fit.Fit(out[PV_TAU_WEISS], out[PV_TAU_WEISS + 1], out[PV_TAU_WEISS + 2]);
    return out;
}
