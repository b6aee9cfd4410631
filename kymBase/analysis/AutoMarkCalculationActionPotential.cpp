// Action-potential cycle parameters: one measurement per cycle window.
#include "analysis/AutoMarkCalculation.h"

#include "analysis/CheckedSamples.h"
#include "analysis/OfflineCalcData.h"
#include "analysis/RunningExtremum.h"

#include <algorithm>
#include <cmath>

namespace
{
// Slots of the result vector.
enum ApSlot : size_t
{
    AP_START_TIME = 2,
    AP_PERIOD = 3,
    AP_FREQUENCY = 4,
    AP_MAXIMUM = 5,
    AP_MINIMUM = 6,
    AP_AMPLITUDE = 7,
    AP_LATENCY_START = 8,
    AP_LATENCY_PEAK = 9,
    AP_PEAK_START_VALUE = 10,
    AP_PLATEAU = 11,
    AP_PRE_SLOPE_MAX = 12, // 12 .. 15: pre max, pre min, post max, post min
    AP_PLATEAU_AMPLITUDE = 16,
    AP_RECOVERY_TIME = 17, // 17 .. 19
    AP_RISE_TIME = 20,
    AP_MINIMUM_TIME = 21,
    AP_DURATION = 22,
    AP_BASELINE = 24,
    AP_AREA = 25,
    AP_MINIMUM_INDEX = 31,
    AP_MAXIMUM_INDEX = 32,
    AP_PRE_SLOPE_MAX_INDEX = 33, // 33 .. 36 as 12 .. 15
    AP_PEAK_START = 37,
    AP_RECOVERY_INDEX = 38, // 38 .. 40
    AP_WINDOW_START = 41,
    AP_PEAK_STOP = 42,
    AP_PLATEAU_INDEX = 43,
    AP_LATENCY = 44,
};

// Parameters of the analysis record, by index.
enum ApParameter : size_t
{
    AP_RECOVERY_LEVEL = 2, // 2 .. 4, percent of the amplitude
    AP_PEAK_START_METHOD = 6,
    AP_PEAK_STOP_METHOD = 7,
    AP_BASELINE_FROM = 11,
    AP_BASELINE_TO = 12,
    AP_PEAK_START_FROM = 14,
    AP_PEAK_START_TO = 15,
    AP_PEAK_STOP_FROM = 16,
    AP_PEAK_STOP_TO = 17,
};

// A method number as the record holds it, truncated; a value outside 0 to 100 (or
// not a number) chooses the default method without an out-of-range conversion.
int32_t Method(double value)
{
    return value >= 0.0 && value <= 100.0 ? static_cast<int32_t>(value) : -1;
}

using CExtremum = CRunningExtremum<float>;

class CActionPotential
{
public:
    CActionPotential(const COfflineCalcData& record, const CAutoMarkQueue& data, const CAutoMarkQueue& derivative,
                     float rate, int64_t start, int64_t end)
        : m_record(record), m_data(data), m_derivative(derivative), r(rate), s(start), e(end),
          m_last(static_cast<int64_t>(std::min(data.size(), derivative.size())) - 1)
    {
    }

    void Measure(int64_t latency, std::vector<double>& out);

private:
    float D(int64_t i) const { return m_data[static_cast<size_t>(i)]; }
    float V(int64_t i) const { return m_derivative[static_cast<size_t>(i)]; }
    double P(size_t index) const { return m_record.GetParameter(index); }
    // s + r x ms / 1000, truncated as a whole.
    int64_t Offset(size_t parameter) const { return TruncatedIndex(static_cast<double>(s) + r * P(parameter) / 1000.0); }
    double Ms(int64_t samples) const { return static_cast<double>(samples) * 1000.0 / r; }
    // Where the tangent at (i, D[i]) with slope m (units per second) meets the
    // baseline; i itself when the tangent is flat or the crossing is not a number.
    double TangentCrossing(const CExtremum& slope) const
    {
        const double x = slope.index - (D(slope.index) - m_base) / (slope.value / r);
        return std::isfinite(x) ? x : static_cast<double>(slope.index);
    }
    // Index of the largest (smallest) V over [from, to), from itself when none beats V[from].
    int64_t SlopeExtremeIndex(int64_t from, int64_t to, bool largest) const
    {
        CExtremum x{V(from), from};
        for (int64_t i = from; i < to; ++i)
            largest ? x.Max(V(i), i) : x.Min(V(i), i);
        return x.index;
    }
    int64_t PeakStart(int32_t method) const;
    int64_t PeakStop(int32_t method) const;
    int64_t ReturnToStartLevel() const;
    // First index from `from` below e at which V is 0 or above, else e.
    int64_t NextRise(int64_t from) const
    {
        while (from < e && V(from) < 0.0f)
            ++from;
        return from;
    }

    const COfflineCalcData& m_record;
    const CAutoMarkQueue& m_data;
    const CAutoMarkQueue& m_derivative;
    const float r;
    const int64_t s, e;
    const int64_t m_last; // the last index both queues hold (at least e - 1)

    int64_t a = 0, b = 0, c = 0, d = 0; // search ranges of the peak start and stop
    CExtremum m_max{}, m_min{};         // of D from a on
    CExtremum m_preMax{}, m_preMin{}, m_postMax{}, m_postMin{}; // of V around the peak
    double m_base = 0.0;
    float m_startLevel = 0.0f; // D at the peak start
};

int64_t CActionPotential::PeakStart(int32_t method) const
{
    switch (method)
    {
    case 1:
    case 2:
        return TruncatedIndex(std::round(TangentCrossing(method == 1 ? m_preMax : m_preMin)));
    case 3:
    case 4:
        return SlopeExtremeIndex(a, b, method == 3);
    case 5:
    {
        int64_t i = m_max.index;
        while (i > s && D(i) > 0.0f)
            --i;
        return i;
    }
    default:
    {
        int64_t i = m_preMax.index;
        while (i > s && V(i) > 0.0f)
            --i;
        return i;
    }
    }
}

int64_t CActionPotential::PeakStop(int32_t method) const
{
    switch (method)
    {
    case 0:
    {
        const double tenth = std::fabs(m_max.value - m_base) / 10.0;
        int64_t i = e - 1;
        while (i > s && !(std::fabs(D(i) - m_base) >= tenth))
            --i;
        const bool below = D(i) - m_base <= 0.0;
        while (i < e && (below ? V(i) > 0.0f : V(i) < 0.0f))
            ++i;
        return i;
    }
    case 1:
        return TruncatedIndex(TangentCrossing(m_postMax));
    case 2:
        return TruncatedIndex(TangentCrossing(m_preMin.index >= m_max.index ? m_preMin : m_postMin));
    case 3:
    case 4:
        return SlopeExtremeIndex(c, d, method == 3);
    default:
        return ReturnToStartLevel();
    }
}

// The first return of D to the peak start level after the maximum; failing that, a
// near return (to a fiftieth of the height, or the next rise of the derivative after
// a twentieth or a tenth); -1 when D never comes down that far.
int64_t CActionPotential::ReturnToStartLevel() const
{
    const double h = static_cast<double>(m_max.value) - m_startLevel;
    const double a0 = m_startLevel;
    int64_t i10 = -1, i20 = -1, i50 = -1;
    for (int64_t i = m_max.index; i < e; ++i)
    {
        const float x = D(i);
        if (x <= a0)
            return i;
        if (i10 < 0 && x <= a0 + h / 10.0)
            i10 = i;
        if (i20 < 0 && x <= a0 + h / 20.0)
            i20 = i;
        if (i50 < 0 && x <= a0 + h / 50.0)
            i50 = i;
    }
    if (i50 >= 1)
        return i50;
    if (i20 >= 1)
        return NextRise(i20);
    if (i10 > 0)
        return NextRise(i10);
    return -1;
}

void CActionPotential::Measure(int64_t latency, std::vector<double>& out)
{
    out[AP_WINDOW_START] = static_cast<double>(s);
    out[AP_MINIMUM_INDEX] = static_cast<double>(s);
    out[AP_PERIOD] = -1.0;
    out[AP_FREQUENCY] = -1.0;
    out[AP_START_TIME] = static_cast<float>(s) / r;

    // Search ranges; a start before the data is taken from its first sample.
    a = std::max<int64_t>(Offset(AP_PEAK_START_FROM), 0);
    b = Offset(AP_PEAK_START_TO);
    c = Offset(AP_PEAK_STOP_FROM);
    d = Offset(AP_PEAK_STOP_TO);

    // The maximum index starts at 0, not s: a window that never exceeds D[s] leaves it 0.
    m_max = {D(s), 0};
    m_min = {D(s), s};
    for (int64_t i = a; i < e; ++i)
    {
        m_max.Max(D(i), i);
        m_min.Min(D(i), i);
    }
    out[AP_MAXIMUM_INDEX] = static_cast<double>(m_max.index);
    out[AP_MINIMUM_INDEX] = static_cast<double>(m_min.index);

    if (b >= e)
        b = m_max.index;
    if (d > e)
        d = e - 1;
    if (c < m_max.index)
        c = m_max.index;
    if (b <= a)
        return;

    // Before the peak, scanned backwards: on ties the later index wins.
    m_preMax = {V(s), s};
    m_preMin = {V(s), s};
    for (int64_t i = b; i > a; --i)
    {
        m_preMax.Max(V(i), i);
        m_preMin.Min(V(i), i);
    }
    if (m_preMax.index == m_preMin.index)
        return;

    if (c <= s)
        c = m_max.index;
    // A stop range that begins beyond the data starts at its last sample.
    c = std::min(c, m_last);
    m_postMax = {V(c), c};
    m_postMin = {V(c), c};
    for (int64_t i = c; i < e && i < d; ++i)
    {
        m_postMax.Max(V(i), i);
        m_postMin.Min(V(i), i);
    }
    const CExtremum* slopes[4] = {&m_preMax, &m_preMin, &m_postMax, &m_postMin};
    for (size_t k = 0; k < 4; ++k)
    {
        out[AP_PRE_SLOPE_MAX + k] = slopes[k]->value;
        out[AP_PRE_SLOPE_MAX_INDEX + k] = static_cast<double>(slopes[k]->index);
    }

    // Baseline window, held inside the data.
    const int64_t size = static_cast<int64_t>(m_data.size());
    const int64_t i0 = std::clamp<int64_t>(Offset(AP_BASELINE_FROM), 0, size);
    const int64_t i1 = std::clamp<int64_t>(Offset(AP_BASELINE_TO), 0, size);
    if (i0 < i1)
    {
        double sum = 0.0;
        for (int64_t i = i0; i < i1; ++i)
            sum += D(i);
        m_base = sum / static_cast<double>(i1 - i0);
    }
    out[AP_BASELINE] = m_base;

    // Onset: the first steep derivative at or after s (earlier qualifying samples only
    // leave their negative offset behind).
    if (latency < 0)
    {
        const double threshold = std::max(m_preMax.value, m_postMax.value) / 10.0;
        for (int64_t k = i1 < m_max.index ? i1 : 0; k < m_max.index; ++k)
            if (std::fabs(V(k)) > threshold)
            {
                latency = k - s;
                if (k >= s)
                    break;
            }
    }
    out[AP_LATENCY] = static_cast<double>(latency);
    const int64_t usedLatency = std::max<int64_t>(latency, 0);

    // Peak start, held inside the data (a tangent may meet the baseline anywhere).
    const int64_t ps = std::clamp<int64_t>(PeakStart(Method(P(AP_PEAK_START_METHOD))), 0, m_last);
    m_startLevel = D(ps);
    out[AP_PEAK_START] = static_cast<double>(ps);
    out[AP_PEAK_START_VALUE] = m_startLevel;

    int64_t pe = PeakStop(Method(P(AP_PEAK_STOP_METHOD)));
    if (pe >= e)
        pe = e - 1;
    out[AP_PEAK_STOP] = static_cast<double>(pe);

    // Extremes between peak start and stop.
    m_max = {D(ps), ps};
    m_min = {D(ps), ps};
    for (int64_t i = ps; i < pe; ++i)
    {
        m_max.Max(D(i), i);
        m_min.Min(D(i), i);
    }
    out[AP_MAXIMUM] = m_max.value;
    out[AP_MINIMUM] = m_min.value;
    out[AP_MAXIMUM_INDEX] = static_cast<double>(m_max.index);
    out[AP_MINIMUM_INDEX] = static_cast<double>(m_min.index);
    out[AP_AMPLITUDE] = static_cast<double>(m_max.value) - m_min.value;

    out[AP_LATENCY_START] = static_cast<float>(ps - s - usedLatency) * 1000.0f / r;
    out[AP_LATENCY_PEAK] = Ms(m_max.index - s - usedLatency);
    out[AP_RISE_TIME] = Ms(m_max.index - ps);
    out[AP_MINIMUM_TIME] = Ms(m_min.index - ps);
    out[AP_DURATION] = static_cast<float>(pe - ps) * 1000.0f / r;

    // Plateau: the largest D once the derivative has stopped falling after its
    // post-peak minimum. When it never does, D[e] is read where the data holds it, the
    // window's last sample otherwise.
    int64_t z = NextRise(m_postMin.index);
    if (z > m_last)
        z = e - 1;
    CExtremum plateau{D(z), z};
    for (int64_t i = z; i < e; ++i)
        plateau.Max(D(i), i);
    out[AP_PLATEAU_INDEX] = static_cast<double>(plateau.index);
    out[AP_PLATEAU] = plateau.value;
    out[AP_PLATEAU_AMPLITUDE] = static_cast<double>(plateau.value) - m_startLevel;

    // Recovery to (100 - level) percent of the height above the peak start.
    const double height = static_cast<double>(m_max.value) - m_startLevel;
    for (size_t k = 0; k < 3; ++k)
    {
        const double level = m_startLevel + (100.0 - P(AP_RECOVERY_LEVEL + k)) * height / 100.0;
        int64_t index = -1;
        for (int64_t i = m_max.index; i < e; ++i)
            if (D(i) <= level)
            {
                index = i;
                break;
            }
        out[AP_RECOVERY_INDEX + k] = static_cast<double>(index);
        if (index > 0)
            out[AP_RECOVERY_TIME + k] = Ms(index - ps);
    }

    // Area above the baseline from the peak start to the return to the baseline
    // (trapezoids, in data units x ms).
    int64_t z2 = m_max.index;
    while (z2 < e && D(z2) > m_base)
        ++z2;
    if (z2 > m_max.index && z2 < e)
    {
        double sum = 0.0;
        for (int64_t j = ps + 1; j < z2; ++j)
            sum += static_cast<double>(D(j - 1)) + D(j) - 2.0 * m_base;
        out[AP_AREA] = sum * 1000.0 / (static_cast<double>(r) + r);
    }
}
} // namespace

std::vector<double> CAutoMarkCalculation::CalculateCycleParameterTable(const COfflineCalcData& record,
                                                                       const CAutoMarkQueue& data,
                                                                       const CAutoMarkQueue& derivative, float rate,
                                                                       int32_t start, int32_t end, int32_t latency)
{
    std::vector<double> out(ACTION_POTENTIAL_SLOTS, 0.0);
    const int64_t e = end;
    if (e - start < 2 || start < 0 || !(rate > 0.0f) || !std::isfinite(rate) ||
        static_cast<int64_t>(data.size()) < e || static_cast<int64_t>(derivative.size()) < e)
        return out;
    CActionPotential(record, data, derivative, rate, start, e).Measure(latency, out);
    return out;
}
