#include "analysis/KymPeriodic.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <wx/stream.h>

#include "analysis/ErfApprox.h"
#include "analysis/RunningExtremes.h"
#include "analysis/BiquadFilter.h"
#include "analysis/CompChannelSettings.h"
#include "foundation/CFormat.h"
#include "foundation/ResultCodes.h"
#include "foundation/TruncateToInt.h"

namespace
{
// Cut-off of the running low-pass of the intervals (fraction of one per interval).
constexpr double INTERVAL_LOW_PASS = 0.1;

float FiniteOrZero(double v)
{
    return std::isfinite(v) ? static_cast<float>(v) : 0.0f;
}

// The number of samples of a store that a call may touch: count, but no more than
// the store holds.
int64_t Reach(const CSampleStore& store, int64_t count)
{
    return std::clamp<int64_t>(count, 0, static_cast<int64_t>(store.size()));
}

void Fill(CSampleStore& out, int64_t from, int64_t to, int64_t limit, float value)
{
    for (int64_t t = std::max<int64_t>(from, 0); t < std::min(to, limit); ++t)
        out[static_cast<size_t>(t)] = value;
}

struct CRange : CRunningExtremes<float>
{
    using CRunningExtremes<float>::CRunningExtremes;
    double sum = 0.0;
    double sumOfSquares = 0.0;
};

// Extremes (the first of equal ones), sum and sum of squares of [from, to); the
// caller guarantees a non-empty range inside the store.
CRange RangeOf(const CSampleStore& x, int64_t from, int64_t to)
{
    CRange r(x[static_cast<size_t>(from)], x[static_cast<size_t>(from)], from);
    for (int64_t t = from; t < to; ++t)
    {
        const float v = x[static_cast<size_t>(t)];
        r.Update(v, t);
        r.sum += v;
        r.sumOfSquares += static_cast<double>(v) * v;
    }
    return r;
}
} // namespace

CKymPeriodic::CKymPeriodic(const CCompChannelSettings& settings)
    : m_upper(FiniteOrZero(settings.GetParameter(1))),
      m_lower(FiniteOrZero(settings.GetParameter(2))),
      m_subType(settings.m_functionOption),
      m_rate(static_cast<float>(settings.m_samplingRate)),
      m_extraParameters(settings.m_extraParameters)
{
    // With the upper threshold below the lower one a detection value between them
    // would stop both searches for good: take the two in the order that works.
    if (m_upper < m_lower)
        std::swap(m_upper, m_lower);
    m_cycles.reserve(100);
    m_runWidths.reserve(100);
}

CKymPeriodic::~CKymPeriodic() = default;

bool CKymPeriodic::HasRate() const
{
    return m_rate > 0.0f && std::isfinite(m_rate);
}

void CKymPeriodic::FindCycles(const CSampleStore& x, const CSampleStore& y, int32_t count)
{
    const int64_t n = std::min(Reach(x, count), Reach(y, count));
    auto at = [](const CSampleStore& s, int64_t i) { return s[static_cast<size_t>(i)]; };
    m_cycles.clear();
    m_runWidths.clear();

    // Not-a-number never satisfies a threshold test, so it keeps each loop in its
    // phase; as U >= L a run always takes its first sample, so every pass advances.
    int64_t i = 0;
    while (i < n && !(at(y, i) >= m_upper))
        ++i;
    int64_t lastMark = 0;
    int64_t candidate = 0;
    int64_t runStart = i;
    while (i < n)
    {
        float m = at(x, i);
        while (i < n && !(at(y, i) < m_lower))
        {
            if (at(x, i) >= m)
            {
                m = at(x, i);
                candidate = i;
            }
            ++i;
        }
        if (candidate > 0 && candidate > lastMark)
        {
            m_cycles.push_back(static_cast<int32_t>(candidate));
            m_runWidths.push_back(static_cast<int32_t>(i - runStart));
            lastMark = candidate;
        }
        while (i < n && !(at(y, i) >= m_upper))
            ++i;
        runStart = i;
    }
}

void CKymPeriodic::ReadIntervalSettings()
{
    const std::vector<double>& extra = m_extraParameters;
    if (extra.size() >= 4 && extra[1] > 0.0)
    {
        // A rate of 0 (or less) leaves that end open instead of dividing by it.
        if (extra[2] > 0.0)
            m_longestInterval = static_cast<float>(m_rate * 60.0 / extra[2]);
        if (extra[3] > 0.0)
            m_shortestInterval = static_cast<float>(m_rate * 60.0 / extra[3]);
    }
    m_missedCycleCorrection = extra.size() >= 5 && extra[4] != 0.0;
}

double CKymPeriodic::Measure(const CSampleStore& x, const CSampleStore& derivative, int64_t c, int64_t h,
                             int64_t l, int32_t width, int64_t previous, double held) const
{
    const double rate = m_rate;
    switch (m_subType)
    {
    case RATE:
        return rate * 60.0 / l;
    case FREQUENCY:
        return rate / l;
    case PERIOD:
        return l / rate;
    case CYCLIC_MAX:
        return x[static_cast<size_t>(c)];
    case CYCLIC_MIN:
        return RangeOf(x, c, h).smallest;
    case CYCLIC_MEAN:
        return RangeOf(x, c, h).sum / l;
    case CYCLIC_RMS:
        return std::sqrt(RangeOf(x, c, h).sumOfSquares / l);
    case CYCLIC_RANGE:
    {
        const CRange r = RangeOf(x, c, h);
        return static_cast<double>(r.largest) - r.smallest;
    }
    case MAX_DERIVATIVE:
    case MIN_DERIVATIVE:
    case MEAN_DERIVATIVE:
    {
        // The derivative was written into the output, which may be shorter than x.
        double largest = 0.0, smallest = 0.0, sum = 0.0;
        for (int64_t t = c; t < std::min(h, static_cast<int64_t>(derivative.size())); ++t)
        {
            const double v = derivative[static_cast<size_t>(t)];
            largest = std::max(largest, v);
            smallest = std::min(smallest, v);
            sum += v;
        }
        return m_subType == MAX_DERIVATIVE ? largest : m_subType == MIN_DERIVATIVE ? smallest : sum / l;
    }
    case INTERVAL_CHANGE:
        return previous == 0 ? 0.0 : (l - previous) * 1000.0 / rate;
    case TIME_ABOVE:
        return width * 1000.0 / rate;
    case TIME_BELOW:
        return (l - width) * 1000.0 / rate;
    case DUTY_CYCLE:
        return width * 100.0 / l;
    default:
        return held;
    }
}

int32_t CKymPeriodic::Calculate(const CSampleStore& x, const CSampleStore& y, CSampleStore& out, int32_t count)
{
    if (!HasRate())
        return vgf::ERR_SAMPLING_RATE_TOO_LOW;
    FindCycles(x, y, count);
    const bool derivativeMeasure = m_subType >= MAX_DERIVATIVE && m_subType <= MEAN_DERIVATIVE;
    if (derivativeMeasure)
        CalculateDerivative(x, out, count);
    // Without two cycles there is no rate, which is not a rate of 0.
    const float none = m_subType == RATE ? std::numeric_limits<float>::quiet_NaN() : 0.0f;
    if (m_cycles.empty())
    {
        out.clear();
        out.resize(static_cast<size_t>(std::max(count, int32_t{0})), none);
        return vgf::RESULT_OK;
    }
    const int64_t limit = Reach(out, count);

    const int32_t window = m_extraParameters.empty() ? 0 : TruncateToInt32(m_rate * m_extraParameters[0]);
    ReadIntervalSettings();

    if (m_subType == CYCLE_COUNT)
    {
        if (window < 1)
        {
            // The cycles marked at or before each sample.
            size_t k = 0;
            for (int64_t t = 0; t < limit; ++t)
            {
                while (k < m_cycles.size() && m_cycles[k] <= t)
                    ++k;
                out[static_cast<size_t>(t)] = static_cast<float>(k);
            }
            return vgf::RESULT_OK;
        }
        // The cycles marked within each window [j a, (j + 1) a), held through it.
        size_t first = 0;
        for (int64_t from = 0; from < limit; from += window)
        {
            size_t next = first;
            while (next < m_cycles.size() && m_cycles[next] < from + window)
                ++next;
            Fill(out, from, from + window, limit, static_cast<float>(next - first));
            first = next;
        }
        return vgf::RESULT_OK;
    }
    if (m_cycles.size() < 2)
    {
        Fill(out, 0, limit, limit, none);
        return vgf::RESULT_OK;
    }

    CBiquadFilter lowPass;
    lowPass.Reset(0);
    lowPass.Design(INTERVAL_LOW_PASS, 100, 0, 0);
    int64_t c = m_cycles[0];
    int64_t d = 0;
    double e = none;
    int64_t i1 = 0, i2 = 0, i3 = 0;   // the last three accepted intervals, newest first
    double previousRange = 0.0;       // of the envelope
    size_t k = 1;
    while (k < m_cycles.size())
    {
        const size_t real = k;
        int64_t l = m_cycles[real] - c;
        const double expected = lowPass.Filter(static_cast<double>(l));
        bool corrected = false;
        bool dropped = false;
        if (m_missedCycleCorrection && i3 > 0)
        {
            if (l > 1.5 * expected)
            {
                // Missed cycles: an interval of about q expected ones counts as q.
                for (int q = 2; q <= 6; ++q)
                    if (l < (q + 0.5) * expected)
                    {
                        l /= q;
                        corrected = true;
                        break;
                    }
            }
            dropped = l < 0.5 * expected;
        }
        // A corrected interval ends at a virtual cycle, and the same real cycle comes
        // again. A dropped one (a spurious extra cycle) is skipped: nothing is measured
        // or written, and the next interval is measured from the same c.
        if (!corrected || dropped)
            ++k;
        if (dropped)
            continue;
        const int64_t h = c + l;
        bool written = false;
        if (m_shortestInterval < l && l < m_longestInterval)
        {
            if (m_subType == ENVELOPE)
            {
                const CRange r = RangeOf(x, c, h);
                const double range = static_cast<double>(r.largest) - r.smallest;
                for (int64_t t = d; t < std::min(h, limit); ++t)
                    out[static_cast<size_t>(t)] = static_cast<float>(
                        previousRange + (range - previousRange) * (ErfApprox(4.0 * (t - c) / l - 2.0) + 1.0) / 2.0);
                previousRange = range;
                e = range;
                written = true;
            }
            else
                e = Measure(x, out, c, h, l, m_runWidths[real], i1, e);
            if (!corrected)
            {
                i3 = i2;
                i2 = i1;
                i1 = l;
            }
        }
        else if (!corrected)
            i1 = l;
        if (!written)
            Fill(out, d, h, limit, static_cast<float>(e));
        d = h;
        c = h;
    }
    Fill(out, d, limit, limit, static_cast<float>(e));
    return vgf::RESULT_OK;
}

int32_t CKymPeriodic::CalculatePeriod(const CSampleStore& source, CSampleStore& out, int32_t count)
{
    if (!HasRate())
        return vgf::ERR_SAMPLING_RATE_TOO_LOW;
    FindCycles(source, source, count);
    const int64_t limit = Reach(out, count);
    int64_t d = 0;
    for (size_t k = 1; k < m_cycles.size(); ++k)
    {
        const float period = static_cast<float>(m_cycles[k] - m_cycles[k - 1]) * 1000.0f / m_rate;
        Fill(out, d, m_cycles[k], limit, period);
        d = m_cycles[k];
    }
    Fill(out, d, limit, limit, 0.0f);
    return vgf::RESULT_OK;
}

int32_t CKymPeriodic::CalculateDerivative(const CSampleStore& x, CSampleStore& out, int32_t count)
{
    const int64_t n = std::min(Reach(x, count), Reach(out, count));
    if (n < 7)
        return vgf::RESULT_OK;
    auto in = [&x](int64_t t) { return x[static_cast<size_t>(t)]; };
    for (int64_t t = 5; t < n; ++t)
    {
        const float sum = in(t - 2) + in(t - 1) + in(t);
        const float earlier = in(t - 5) + in(t - 4) + in(t - 3);
        out[static_cast<size_t>(t - 3)] = (sum - earlier) * m_rate / 9.0f;
    }
    Fill(out, 0, 3, n, out[3]);
    Fill(out, n - 3, n, n, out[static_cast<size_t>(n - 4)]);
    return vgf::RESULT_OK;
}

int32_t CKymPeriodic::CalculateGasExchange(const CSampleStore& y, const CSampleStore& x, CSampleStore& out,
                                           int32_t count)
{
    if (!HasRate())
        return vgf::ERR_SAMPLING_RATE_TOO_LOW;
    double divisor = 1.0;
    double reference = 0.0;
    if (m_extraParameters.size() >= 2)
    {
        divisor = m_extraParameters[0] >= 1.0 ? m_extraParameters[0] : 1.0;
        reference = m_extraParameters[1];
    }
    const int64_t n = std::min<int64_t>(static_cast<int64_t>(y.size()), INT32_MAX);
    FindCycles(x, y, static_cast<int32_t>(n));
    if (m_cycles.size() < 3)
        return vgf::RESULT_OK;
    const bool byMaximum = m_subType == GAS_EXCHANGE_BY_MAXIMUM;

    // The detection signal lags the value signal: measured on the second cycle.
    const CRange second = RangeOf(y, m_cycles[1], m_cycles[2]);
    const int64_t lag = (byMaximum ? second.smallestAt : second.largestAt) - m_cycles[1];
    const int64_t limit = n - lag;
    const int64_t outLimit = Reach(out, count);

    int64_t d = 0;
    double value = 0.0;
    for (size_t k = 1; k < m_cycles.size(); ++k)
    {
        const int64_t c = m_cycles[k - 1];
        const int64_t h = m_cycles[k];
        if (h <= c || h > limit)
            return vgf::RESULT_OK; // the rest of the output stays as it was
        const int64_t w = h - c;
        const CRange cycle = RangeOf(x, c, h);
        if (c < cycle.smallestAt)
        {
            const CRange lagged = RangeOf(y, c + lag, c + lag + w);
            const double extreme = byMaximum ? lagged.largest : lagged.smallest;
            const double x0 = x[static_cast<size_t>(c)];
            value = std::fabs((reference - extreme) * (m_rate * 60.0 / w) * 10.0 * (x0 - cycle.smallest)) / divisor;
        }
        Fill(out, d, std::min(h, limit), outLimit, static_cast<float>(value));
        d = h;
    }
    Fill(out, d, outLimit, outLimit, static_cast<float>(value));
    return vgf::RESULT_OK;
}

int32_t CKymPeriodic::WriteIntervals(const CSampleStore& source, wxOutputStream& stream)
{
    if (!HasRate())
        return vgf::ERR_SAMPLING_RATE_TOO_LOW;
    FindCycles(source, source, static_cast<int32_t>(std::min<size_t>(source.size(), INT32_MAX)));
    for (size_t k = 1; k < m_cycles.size(); ++k)
    {
        const double seconds = static_cast<double>(m_cycles[k] - m_cycles[k - 1]) / m_rate;
        // "%g": the toolkit's default precision for a double, six significant
        // digits; the lines end in CR LF whatever the platform.
        const std::string line = FormatCLocale("%g\r\n", seconds).utf8_string();
        if (!stream.WriteAll(line.data(), line.size()))
            return vgf::ERR_OPEN_FILE_WRITE;
    }
    return vgf::RESULT_OK;
}
