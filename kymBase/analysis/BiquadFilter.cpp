#include "analysis/BiquadFilter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "foundation/TruncateToInt.h"

namespace
{
// Above this fraction of the rate the Bessel design is not stable: stay pass-through.
constexpr double MAX_FRACTION = 0.264;
// Longest priming buffer reserved by a design (two seconds at the top rate).
constexpr int32_t MAX_PRIMING = 1 << 22;
} // namespace

CBiquadFilter::CBiquadFilter() = default;
CBiquadFilter::~CBiquadFilter() = default;

void CBiquadFilter::Reset(double)
{
    m_primingLength = -1;
    m_s1 = Section{};
    m_s2 = Section{};
    SetState(0.0);
    m_count = 0;
    m_priming.clear();
    UpdatePassThrough();
}

void CBiquadFilter::UpdatePassThrough()
{
    m_passThrough = IsPassThrough();
    m_finiteRun = 0;
}

bool CBiquadFilter::IsPassThrough() const
{
    auto pass = [](const Section& s) {
        return s.b0 == 1.0 && s.b1 == 0.0 && s.b2 == 0.0 && s.a1 == 0.0 && s.a2 == 0.0;
    };
    return pass(m_s1) && pass(m_s2);
}

void CBiquadFilter::SetState(double v)
{
    for (int i = 0; i < 3; ++i)
        m_x[i] = m_p[i] = m_q[i] = m_r[i] = v;
}

void CBiquadFilter::SetLowPassSection(Section& s, double t, double kFactor, double tFactor)
{
    const double k = kFactor * t * t;
    const double b = k / (tFactor * t + 1.0 + k);
    s.b0 = b;
    s.b1 = 2.0 * b;
    s.b2 = b;
    s.a1 = 2.0 * b * (1.0 - k) / k;
    s.a2 = 1.0 - (4.0 * b + s.a1);
}

bool CBiquadFilter::Design(double fraction, double rate, int kind, int priming)
{
    Reset();
    m_rate = rate;
    // A cut-off of zero (or NaN) would give 0/0 coefficients: keep the pass-through.
    if (!(fraction > 0.0) || fraction > MAX_FRACTION)
        return true;
    if (kind != 0 && kind != 1)
        return true;

    double e = fraction * 0.4730553;
    if (kind == 1)
    {
        e = 0.5 - e;
        if (priming == 1)
        {
            int32_t n = TruncateToInt32(2.0 / fraction);
            const int32_t limit = TruncateToInt32(2.0 * rate);
            if (n > limit)
                n = limit;
            if (n > MAX_PRIMING)
                n = MAX_PRIMING;
            // Fewer than one sample cannot prime: the filter then runs unprimed.
            if (n >= 1)
            {
                m_primingLength = n;
                m_priming.reserve(static_cast<size_t>(n));
                m_priming.clear();
            }
        }
    }
    const double t = std::tan(e * 3.14159);
    SetLowPassSection(m_s1, t, 11.4878, 4.2075788);
    SetLowPassSection(m_s2, t, 9.14013, 5.79242);
    if (kind == 1)
    {
        m_s1.b1 = -m_s1.b1;
        m_s1.a1 = -m_s1.a1;
        m_s2.b1 = -m_s2.b1;
        m_s2.a1 = -m_s2.a1;
    }
    UpdatePassThrough();
    return true;
}

bool CBiquadFilter::DesignNotch(double fraction1, double fraction2)
{
    Reset();
    double r = 0.9995;
    if (fraction1 >= 0.25)
        r = 0.95;
    else if (fraction1 >= 0.1)
        r = 0.98;
    else if (fraction1 >= 0.04)
        r = 0.99;
    else if (fraction1 >= 0.025)
        r = 0.995;
    else if (fraction1 >= 0.01)
        r = 0.998;
    else if (fraction1 >= 0.005)
        r = 0.999;

    auto notch = [r](Section& s, double fraction) {
        const double c = std::cos(fraction * 6.28318);
        s.b0 = 1.0;
        s.b1 = -2.0 * c;
        s.b2 = 1.0;
        s.a1 = 2.0 * r * c;
        s.a2 = -r * r;
    };
    notch(m_s1, fraction1);
    if (fraction2 > 0.0 && fraction2 < 0.5)
        notch(m_s2, fraction2);
    UpdatePassThrough();
    return true;
}

double CBiquadFilter::FilterStep(double x)
{
    if (m_count == 0)
    {
        m_count = 1;
        SetState(x);
    }
    const double y = Step(x, true);
    if (m_passThrough)
    {
        // Each step puts x, the first section's output and y into the state.
        const bool finite = std::isfinite(x) && std::isfinite(m_p[2]) && std::isfinite(y);
        m_finiteRun = finite ? std::min(m_finiteRun + 1, 2) : 0;
    }
    return y;
}

namespace
{
// One section of the run with its state in locals (x[n-2], x[n-1], y[n-2], y[n-1]):
// the arithmetic of StepSection, term by term in its order, with the NaN hold.
struct SectionState
{
    double b0, b1, b2, a1, a2;
    double in0, in1, out0, out1;

    double Step(double x)
    {
        double y = b0 * x + b1 * in1 + b2 * in0 + a1 * out1 + a2 * out0;
        if (std::isnan(y)) [[unlikely]]
            y = BiquadHoldOnNaN(out1);
        in0 = in1;
        in1 = x;
        out0 = out1;
        out1 = y;
        return y;
    }
};

// Finite and non-zero, for every value: the stretch a pass-through with a finite
// state returns unchanged. One pass without a branch per value.
bool AllPassUnchanged(const double* values, size_t n)
{
    bool all = true;
    for (size_t i = 0; i < n; ++i)
    {
        const double magnitude = std::fabs(values[i]);
        all &= (magnitude > 0.0) & (magnitude <= DBL_MAX);
    }
    return all;
}
} // namespace

void CBiquadFilter::FilterRun(double* values, size_t n)
{
    if (!m_passThrough)
    {
        size_t i = 0;
        for (; i < n && m_count == 0; ++i)
            values[i] = FilterStep(values[i]);
        if (i == n)
            return;
        // The state lives in locals for the whole run (the arrays keep [n] as well,
        // which the next step shifts out unread).
        SectionState s1{m_s1.b0, m_s1.b1, m_s1.b2, m_s1.a1, m_s1.a2, m_x[1], m_x[2], m_p[1], m_p[2]};
        SectionState s2{m_s2.b0, m_s2.b1, m_s2.b2, m_s2.a1, m_s2.a2, m_q[1], m_q[2], m_r[1], m_r[2]};
        // The arrays' oldest entries as the last steps leave them.
        double x0 = m_x[0], p0 = m_p[0], q0 = m_q[0], r0 = m_r[0];
        for (; i < n; ++i)
        {
            x0 = s1.in0;
            p0 = s1.out0;
            const double mid = s1.Step(values[i]);
            q0 = s2.in0;
            r0 = s2.out0;
            values[i] = s2.Step(mid);
        }
        m_x[0] = x0, m_x[1] = s1.in0, m_x[2] = s1.in1;
        m_p[0] = p0, m_p[1] = s1.out0, m_p[2] = s1.out1;
        m_q[0] = q0, m_q[1] = s2.in0, m_q[2] = s2.in1;
        m_r[0] = r0, m_r[1] = s2.out0, m_r[2] = s2.out1;
        return;
    }
    // A pass-through with a finite state returns finite non-zero values unchanged:
    // a run of only those leaves its last three values in every line of the state.
    if (m_finiteRun >= 2 && n >= 3 && AllPassUnchanged(values, n))
    {
        for (size_t k = n - 3; k < n; ++k)
            ShiftInAll(values[k]);
        return;
    }
    for (size_t i = 0; i < n;)
    {
        if (m_finiteRun < 2 || !PassesUnchanged(values[i]))
        {
            values[i] = Filter(values[i]);
            ++i;
            continue;
        }
        // A stretch the pass-through returns unchanged: only its last three values
        // stay in the state.
        size_t end = i + 1;
        while (end < n && PassesUnchanged(values[end]))
            ++end;
        for (size_t k = end - std::min<size_t>(end - i, 3); k < end; ++k)
            ShiftInAll(values[k]);
        i = end;
    }
}

double CBiquadFilter::FilterPrimed(double x)
{
    const int32_t n = m_primingLength;
    if (n >= m_count)
    {
        if (m_count < n)
        {
            ++m_count;
            m_priming.push_back(x); // within the capacity reserved by Design
        }
        if (m_count != n)
            return 0.0;

        m_count = n + 1;
        const size_t size = m_priming.size();
        const size_t start = static_cast<size_t>(n / 10);
        double sum = 0.0;
        for (size_t i = start; i < size; ++i)
            sum += m_priming[i];
        SetState(size > start ? sum / static_cast<double>(size - start) : 0.0);
        // Backwards, then forwards over the buffer, so that the start-up transient
        // has died out before the first real output.
        for (size_t i = size - 1; i > start; --i)
            Filter(m_priming[i]);
        for (size_t i = start; i < size; ++i)
            Filter(m_priming[i]);
        return m_r[2];
    }
    m_finiteRun = 0; // this step may leave non-finite values that Filter's shortcut must see
    return Step(x, false);
}
