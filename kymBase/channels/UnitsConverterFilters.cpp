/*
 * Implements the converters whose result depends on earlier samples as well as the current one.
 * Most scale the raw word first and pass it through a filter they own, so samples must arrive in
 * order and an instance must serve a single stream. The batch entries carry the same running state
 * as the single-sample ones and store it back at the end, so both kinds of call can be mixed. The
 * Savitzky-Golay class replaces its full weighted sum by running sums when its coefficients allow
 * it.
 */
#include "channels/UnitsConverterFilters.h"

#include <algorithm>
#include <cmath>

#include "analysis/CompChannelSettings.h"

// ---------------------------------------------------------------------------
// Lead-off detector

CKymHardwareLeadOffCh::CKymHardwareLeadOffCh(float slope, float offset, float rate)
    : CKymHardwareChUnitsConverter(slope, offset)
{
    const float tenSeconds = rate * 10.0f;
    // At rate 1000 this is 10000 / 31.2, cut to 320 samples.
    m_period = TruncToInt32(tenSeconds / 31.2);
    // A rate too low for one sample per period still measures once per sample.
    if (m_period < 1)
        m_period = 1;
    // The first measurement needs a full period; until then Convert returns the initial 0.
    m_countdown = m_period;
    m_filter.Reset();
    m_filter.Design(50.0 / rate, rate, 0, 0);
}

float CKymHardwareLeadOffCh::Convert(const float& raw)
{
    const float f = static_cast<float>(m_filter.Filter(Scale(raw)));
    // Two separate tests, because the first value after a reset has to become both maximum and
    // minimum.
    if (f > m_max)
        m_max = f;
    if (f < m_min)
        m_min = f;
    if (--m_countdown > 0)
        return m_lastResult;
    m_countdown = m_period;
    // A swing of 760 gives 100 and a swing of 260 gives 0; smaller swings come out negative, as
    // nothing is clamped here.
    m_lastResult = (m_max - m_min - 260.0f) / 5.0f;
    // Reversed extremes make the next filtered value replace both, provided it lies strictly
    // between -10000000 and 10000000.
    m_max = -10000000.0f;
    m_min = 10000000.0f;
    return m_lastResult;
}
CKymHardwareLeadOffCh::~CKymHardwareLeadOffCh() = default;

// ---------------------------------------------------------------------------
// Biquad high-pass and notch

namespace
{
// High-pass at c thousandths of a hertz, as a fraction of the rate.
void DesignHighPass(CBiquadFilter& filter, float rate, int cutoffMilliHz, int priming)
{
    // 500 thousandths at rate 1000 is 0.5 / 2000 = 0.00025.
    const float fraction = static_cast<float>(cutoffMilliHz / 1000.0 / (2.0 * rate));
    filter.Design(fraction, rate, 1, priming);
}
} // namespace

CKymHardwareFilterCh::CKymHardwareFilterCh(float slope, float offset, float rate, int cutoffMilliHz,
                                           int priming)
    : CKymHardwareChUnitsConverter(slope, offset)
{
    DesignHighPass(m_filter, rate, cutoffMilliHz, priming);
}

float CKymHardwareFilterCh::Convert(const float& raw)
{
    return static_cast<float>(m_filter.FilterPrimed(Scale(raw)));
}
CKymHardwareFilterCh::~CKymHardwareFilterCh() = default;

CKymHardwareNotchFilterCh::CKymHardwareNotchFilterCh(float slope, float offset, float rate,
                                                     int frequencyHz, int harmonic)
    : CKymHardwareChUnitsConverter(slope, offset)
{
    const double f = frequencyHz;
    // Notch frequencies are given as fractions of the full rate: 50 Hz at 1000 is 0.05, with 0.1
    // for the harmonic. The second argument is 0.0 when no harmonic is wanted.
    m_filter.DesignNotch(f / rate, harmonic != 0 ? 2.0 * f / rate : 0.0);
}

float CKymHardwareNotchFilterCh::Convert(const float& raw)
{
    return static_cast<float>(m_filter.Filter(Scale(raw)));
}
CKymHardwareNotchFilterCh::~CKymHardwareNotchFilterCh() = default;

// ---------------------------------------------------------------------------
// Dropout hold

CKymHardwareFIRFilterCh::CKymHardwareFIRFilterCh(float slope, float offset, float rate,
                                                 int cutoffMilliHz, int option)
    : CKymHardwareChUnitsConverter(slope, offset), m_notchOn(option == 3), m_dropoutOn(option == 4)
{
    const double cutoffHz = cutoffMilliHz / 1000.0;
    // One period of the cut-off plus one tap: 1 Hz at rate 1000 asks for 1001. The division needs
    // a cut-off above zero, which the factory ensures by choosing this class for values above 500.
    int32_t taps = TruncToInt32(rate / cutoffHz + 1.0);
    if (taps < 51)
        taps = 51;
    // A very low cut-off would ask for an unbounded line; cap it.
    if (taps > MAX_TAPS)
        taps = MAX_TAPS;
    m_fir.DesignFIR(rate, static_cast<float>(cutoffHz), rate * 0.5f, taps, 0);
    m_notch.DesignNotch(50.0 / rate, 60.0 / rate);
}

float CKymHardwareFIRFilterCh::Convert(const float& raw)
{
    float w = Scale(raw);
    // The hold tests for the exact words 0 and 32768, so it must see the raw value; the held word
    // is then scaled here. Passing false lets the count of mid-scale words run on across accepted
    // words.
    if (m_dropoutOn && m_hold.Hold(raw, false))
        w = m_slope * m_hold.GetHeld() + m_offset;
    if (m_notchOn)
        w = static_cast<float>(m_notch.Filter(w));
    return static_cast<float>(m_fir.FilterHighPass(w));
}
CKymHardwareFIRFilterCh::~CKymHardwareFIRFilterCh() = default;

CKymHardwareChMU5NIVO::CKymHardwareChMU5NIVO(float slope, float offset, float rate, int cutoffMilliHz,
                                             int priming)
    : CKymHardwareChUnitsConverter(slope, offset), m_cutoffHz(cutoffMilliHz / 1000.0)
{
    // Without a positive cut-off the filter is never designed, and both conversion entries test
    // m_cutoffHz to bypass it.
    if (cutoffMilliHz > 0)
        DesignHighPass(m_filter, rate, cutoffMilliHz, priming);
}

float CKymHardwareChMU5NIVO::Convert(const float& raw)
{
    // After an accepted 40000, four words of 32768 in a row each yield the scaled 40000, and the
    // fifth is accepted as real.
    const float w = Held(m_hold, raw);
    if (m_cutoffHz > 0.0)
        return static_cast<float>(m_filter.FilterPrimed(w));
    return w;
}

void CKymHardwareChMU5NIVO::ConvertRun(const float* raw, double* out, size_t n)
{
    if (m_cutoffHz > 0.0)
    {
        for (size_t i = 0; i < n; ++i)
        {
            const float w = Held(m_hold, raw[i]);
            // The detour through float repeats the rounding of Convert, so a run matches single
            // calls.
            out[i] = static_cast<double>(static_cast<float>(m_filter.FilterPrimed(w)));
        }
        return;
    }
    // The hold's two values stay in registers over the run.
    CDropoutHold hold = m_hold;
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<double>(Held(hold, raw[i]));
    // Without this the next call would start from an outdated held word and count.
    m_hold = hold;
}
CKymHardwareChMU5NIVO::~CKymHardwareChMU5NIVO() = default;

// ---------------------------------------------------------------------------
// Savitzky-Golay

CKymHardwareSAVITSKYCh::CKymHardwareSAVITSKYCh(float slope, float offset, float rate, int halfWidthMs,
                                               int selector)
    : CKymHardwareChUnitsConverter(slope, offset)
{
    Configure(rate, halfWidthMs, selector);
}

// Rebuilds the whole filter state, so calling it again drops the samples seen so far. FitQuadratic
// comes last because it reads the coefficients, the count and the half width.
void CKymHardwareSAVITSKYCh::Configure(float rate, int halfWidthMs, int selector)
{
    CCompChannelSettings design;
    design.m_parameters[0] = 2.0; // quadratic fit
    design.m_parameters[1] = 0.0;
    // Milliseconds to samples: a half width of 300 gives 601 at rate 1000 and 60.1 at rate 100.
    // The tap count used later is the size of the returned coefficient vector, not this number.
    const float window = static_cast<float>(2.0 * halfWidthMs + 1.0) * rate / 1000.0f;
    design.m_parameters[2] = window;
    design.m_parameters[3] = selector;
    design.m_functionType = CCompChannelSettings::FUNCTION_SMOOTHING;
    const CKymFilter filter(design);

    m_coefficients = filter.GetCoefficients();
    m_count = static_cast<int32_t>(m_coefficients.size());
    m_input.assign(2 * m_coefficients.size(), 0.0);
    // The write position starts at the top and moves down, so older samples lie at higher indices
    // and tap k lines up with the sample k steps old.
    m_state.position = m_count > 0 ? m_count - 1 : 0;
    m_half = m_count / 2;
    m_filter.Reset();
    m_filter.Design(static_cast<float>(10.0 / (2.0 * rate)), rate, 0, 0);
    FitQuadratic();
}

void CKymHardwareSAVITSKYCh::FitQuadratic()
{
    m_quadratic = false;
    // Zero sums match the input line that Configure has just filled with zeros.
    for (double& m : m_state.moments)
        m = 0.0;
    m_state.untilRefresh = m_count;
    m_state.nonFinite = 0;
    // The fit needs a centre tap and two ends at equal distance, hence an odd count of at least 3.
    if (m_count < 3 || m_count % 2 == 0)
        return;
    const size_t h = static_cast<size_t>(m_half);
    const std::vector<double>& c = m_coefficients;
    // Tap k weighs the sample k steps old; its offset from the centre is k - h.
    const double hd = static_cast<double>(h);
    // Solves the quadratic from the centre and end taps. For taps 1, 2, 5 (h = 1) this gives e0 =
    // 2, e1 = 2, e2 = 1, and 2 + 2j + j^2 returns all three.
    m_e[0] = c[h];
    m_e[1] = (c[2 * h] - c[0]) / (2.0 * hd);
    m_e[2] = (c[0] + c[2 * h] - 2.0 * c[h]) / (2.0 * hd * hd);
    double largest = 0.0;
    for (double v : c)
        largest = std::max(largest, std::fabs(v));
    // Only a design that really is such a quadratic (to the single precision it
    // was computed in) takes the short way; anything else keeps the full sum.
    for (size_t k = 0; k < c.size(); ++k)
    {
        const double j = static_cast<double>(k) - hd;
        const double fitted = m_e[0] + (m_e[1] + m_e[2] * j) * j;
        // Written as a negated <= so that a NaN also fails and leaves the full sum in use.
        if (!(std::fabs(fitted - c[k]) <= largest * 1e-6))
            return;
    }
    m_quadratic = true;
}

double CKymHardwareSAVITSKYCh::DotProduct(size_t newest) const
{
    // The position is below N and the line holds 2N values, so N reads from here stay inside it.
    const double* in = m_input.data() + newest;
    const double* c = m_coefficients.data();
    double sum = 0.0;
    for (size_t k = 0, n = m_coefficients.size(); k < n; ++k)
        sum += c[k] * in[k];
    return sum;
}

// Reads the window at state.position, so the new sample must already be stored and the position
// not yet moved.
void CKymHardwareSAVITSKYCh::RefreshMoments(StepState& state) const
{
    const double* in = m_input.data() + state.position;
    const double hd = static_cast<double>(m_half);
    double m0 = 0.0, m1 = 0.0, m2 = 0.0;
    for (int32_t k = 0; k < m_count; ++k)
    {
        const double j = static_cast<double>(k) - hd;
        const double x = in[k];
        m0 += x;
        m1 += j * x;
        m2 += j * j * x;
    }
    state.moments[0] = m0;
    state.moments[1] = m1;
    state.moments[2] = m2;
}

// One sample; inlined into both entries, so that a run keeps the state in registers.
[[gnu::always_inline]] inline float CKymHardwareSAVITSKYCh::Step(StepState& state, float raw)
{
    const double v = Scale(raw);
    const size_t pos = static_cast<size_t>(state.position);
    const size_t n = static_cast<size_t>(m_count);
    double* input = m_input.data();
    double sum = 0.0;
    if (m_quadratic)
    {
        // Every sample moves one tap older; the oldest leaves from offset h + 1
        // and the new one enters at offset -h.
        const double oldest = input[pos];
        // Counts what enters and what leaves, which requires reading the oldest value before its
        // slot is overwritten.
        state.nonFinite += (std::isfinite(v) ? 0 : 1) - (std::isfinite(oldest) ? 0 : 1);
        // A NaN or infinity would stay in the running sums after it left the
        // window, so while one is inside the window the full sum is taken.
        const bool clean = state.nonFinite == 0;
        // Short-circuits while a non-finite value is in the window, so the countdown is left alone
        // then.
        if (clean && --state.untilRefresh > 0)
        {
            const double hd = static_cast<double>(m_half);
            const double out = hd + 1.0;
            double& m0 = state.moments[0];
            double& m1 = state.moments[1];
            double& m2 = state.moments[2];
            // Follows from (j + 1)^2 = j^2 + 2j + 1. The order m2, m1, m0 matters, as each line
            // needs the lower sums from before this sample. With h = 1, a window of 1, 2, 3
            // (newest first) has sums 6, 2, 4; adding 4 gives 7, -2, 6, the sums of 4, 1, 2.
            m2 += 2.0 * m1 + m0 - out * out * oldest + hd * hd * v;
            m1 += m0 - out * oldest - hd * v;
            m0 += v - oldest;
        }
        input[pos] = v;
        input[pos + n] = v;
        if (clean)
        {
            // The incremental update was skipped for this sample, so the sums must be rebuilt
            // before use.
            if (state.untilRefresh <= 0)
            {
                RefreshMoments(state);
                state.untilRefresh = m_count;
            }
            sum = m_e[0] * state.moments[0] + m_e[1] * state.moments[1] + m_e[2] * state.moments[2];
        }
        else
        {
            sum = DotProduct(pos);
            // Makes the first clean sample count down to -1 and so rebuild the sums, which went
            // stale meanwhile.
            state.untilRefresh = 0;
        }
    }
    else
    {
        input[pos] = v;
        input[pos + n] = v;
        sum = DotProduct(pos);
    }
    // Steps from 0 back to N - 1.
    if (--state.position < 0)
        state.position += m_count;
    return static_cast<float>(sum);
}

float CKymHardwareSAVITSKYCh::Convert(const float& raw)
{
    if (m_count == 0)
        return 0.0f; // no usable design: the coefficients would all be zero
    return Step(m_state, raw);
}

void CKymHardwareSAVITSKYCh::ConvertRun(const float* raw, double* out, size_t n)
{
    if (m_count == 0)
    {
        std::fill(out, out + n, 0.0);
        return;
    }
    StepState state = m_state;
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<double>(Step(state, raw[i]));
    m_state = state;
}
CKymHardwareSAVITSKYCh::~CKymHardwareSAVITSKYCh() = default;

CKymHardwareMUN_GSRCh::CKymHardwareMUN_GSRCh(float slope, float offset, float rate)
    : CKymHardwareChUnitsConverter(slope, offset), m_smoother(slope, offset, rate, 300, 1)
{
}

float CKymHardwareMUN_GSRCh::Convert(const float& raw)
{
    const double v = Scale(raw);
    // Avoids dividing by zero and does not feed the smoother, whose window keeps its earlier
    // samples.
    if (v <= 0.0)
        return 0.0f;
    return m_smoother.Convert(static_cast<float>(1000000.0 / v));
}
CKymHardwareMUN_GSRCh::~CKymHardwareMUN_GSRCh() = default;
