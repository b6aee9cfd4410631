#include "analysis/KymPeakParameters.h"

#include <algorithm>
#include <cfloat>

#include "analysis/RunningExtremes.h"
#include "foundation/ResultCodes.h"
#include "foundation/TruncateToInt.h"

CKymPeakParameters::CKymPeakParameters(const CSampleStore& source, int32_t count,
                                       const std::vector<double>* parameters, double rate, int32_t start)
    : m_source(source), m_parameters(parameters), m_count(count), m_rate(rate)
{
    m_start = std::max(start, int32_t{0});
    Measure();
}

void CKymPeakParameters::Measure()
{
    const CSampleStore& x = m_source;
    const int64_t size = std::min<int64_t>(static_cast<int64_t>(x.size()), INT32_MAX);
    const int64_t s = m_start;
    if (m_parameters == nullptr)
    {
        m_result = vgf::ERR_ARRAY_TOO_SMALL;
        return;
    }
    if (m_count < 1 || s >= size)
    {
        m_result = vgf::ERR_INSUFFICIENT_DATA;
        return;
    }
    const int64_t e = std::min(s + m_count, size);
    m_count = static_cast<int32_t>(e - s);
    const std::vector<double>& p = *m_parameters;
    auto at = [&x](int64_t i) { return x[static_cast<size_t>(i)]; };

    // Baseline: the mean of the first n samples, or the first sample alone.
    if (p.size() <= PARAM_BASELINE_SECONDS)
    {
        m_result = vgf::ERR_ARRAY_TOO_SMALL;
        return;
    }
    const int32_t n = TruncateToInt32(m_rate * p[PARAM_BASELINE_SECONDS]);
    if (n < 1)
    {
        m_baselineLength = n;
        m_baseline = at(s);
    }
    else
    {
        m_baselineLength = std::min(n, m_count);
        double sum = 0.0;
        for (int64_t i = s; i < s + m_baselineLength; ++i)
            sum += at(i);
        m_baseline = sum / m_baselineLength;
    }

    // One pass: slopes of 3-sample sums three samples apart (samples before the
    // start count as the first one) and the sample extremes.
    auto held = [&](int64_t i) { return static_cast<double>(at(std::max(i, s))); };
    CRunningExtremes<double> slopes(-FLT_MAX, FLT_MAX, 0);
    CRunningExtremes<float> samples(at(s), at(s), s);
    for (int64_t i = s; i < e; ++i)
    {
        const double sum = held(i - 2) + held(i - 1) + held(i);
        const double earlier = held(i - 5) + held(i - 4) + held(i - 3);
        slopes.Update((sum - earlier) * m_rate / 9.0, i - s);
        samples.Update(at(i), i);
    }
    m_maxSlope = slopes.largest;
    m_minSlope = slopes.smallest;
    m_timeOfMaxSlope = static_cast<int32_t>(slopes.largestAt);
    m_timeOfMinSlope = static_cast<int32_t>(slopes.smallestAt);
    m_indexOfMaximum = static_cast<int32_t>(samples.largestAt);
    m_indexOfMinimum = static_cast<int32_t>(samples.smallestAt);
    m_maxAmplitude = samples.largest - m_baseline;
    m_minAmplitude = samples.smallest - m_baseline;

    if (p.size() < PARAMETER_COUNT)
    {
        m_result = vgf::ERR_ARRAY_TOO_SMALL;
        return;
    }
    const bool downward = p[PARAM_POLARITY] > 0.0;
    const double amplitude = downward ? m_minAmplitude : m_maxAmplitude;
    const double low = m_baseline + amplitude * p[PARAM_LOW_LEVEL] / 100.0;
    const double mid = m_baseline + amplitude * p[PARAM_MID_LEVEL] / 100.0;
    const double top = m_baseline + amplitude * p[PARAM_TOP_LEVEL] / 100.0;

    // Comparisons of a sample with a level, on the peak's side: strictly beyond it,
    // reached on the way up (level included), left on the way down (level included).
    auto beyond = [downward](double v, double level) { return downward ? v < level : v > level; };
    auto reached = [downward](double v, double level) { return downward ? v <= level : v >= level; };
    auto left = [downward](double v, double level) { return downward ? v >= level : v <= level; };

    // Each search goes on from where the one before it stopped; the crossing is the
    // sample before the one found, e - 1 when none is found.
    int64_t i = s;
    while (i < e && beyond(at(i), low))
        ++i;
    auto next = [&](auto&& found, double level) {
        while (i < e && !found(at(i), level))
            ++i;
        return static_cast<int32_t>(std::max<int64_t>(i - 1, 0));
    };
    const int32_t rL = next(reached, low);
    const int32_t rM = next(reached, mid);
    const int32_t rT = next(reached, top);
    const int32_t fT = next(left, top);
    const int32_t fM = next(left, mid);
    const int32_t fL = next(left, low);
    m_crossings = {rL, rM, rT, fT, fM, fL};

    m_riseTime = rT - rL;
    m_fallTime = fL - fT;
    m_topWidth = fT - rT;
    m_lowWidth = fL - rL;
    m_midWidth = fM - rM;
    if (rT != rL)
        m_leadingSlope = (at(rT) - at(rL)) / static_cast<float>(rT - rL);
    if (fL != fT)
        m_trailingSlope = (at(fL) - at(fT)) / static_cast<float>(fL - fT);
    m_midAmplitude = at((rM + fM) / 2) - m_baseline;

    // Onset: back from the rising low-level crossing while the samples stay on the
    // peak's side of the baseline. A downward peak is timed to its minimum.
    int32_t onset = rL;
    while (onset > 0 && beyond(at(onset), m_baseline))
        --onset;
    m_latency = (downward ? m_indexOfMinimum : m_indexOfMaximum) - onset;
    m_result = vgf::RESULT_OK;
}
