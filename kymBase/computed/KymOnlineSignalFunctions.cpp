/*
 * Turns the sample stream of one source into a running integral, a slope, a filtered signal or a
 * debounced event line. Results depend on history kept from call to call, so Calculate must see
 * each sample once and in order. The integrator keeps its arithmetic in CIntegratorState, where
 * Reset runs before Integrate for a sample; the per-sample class and IntegrateBlock both drive the
 * state in this order.
 */
#include "computed/KymOnlineSignalFunctions.h"

#include "foundation/SampleStore.h"
#include "analysis/CompChannelSettings.h"
#include "foundation/TruncateToInt.h"

#include <algorithm>
#include <cmath>

// ---- integrator

CIntegratorState CIntegratorState::FromDefinition(const CCompChannelSettings& definition)
{
    CIntegratorState s;
    const double rate = definition.m_samplingRate;
    s.sample_rate = rate;
    s.reset_period = TruncateToInt32(definition.GetParameter(1) * rate);
    // Without a usable rate nothing is integrated (rather than an infinite step).
    s.step_factor = rate > 0.0 ? 1.0 / (2.0 * rate) : 0.0;
    s.reset_mode = TruncateToInt32(definition.GetParameter(2));
    s.baseline_length = TruncateToInt32(definition.GetParameter(3) * rate);
    s.kind = definition.m_functionOption;
    return s;
}

// The period goes back from samples to seconds here, so a longer one gives a smaller factor: 1 s
// gives about 0.368, 2 s about 0.135.
double CIntegratorState::LeakFactor() const
{
    return sample_rate > 0.0 ? std::exp(-static_cast<double>(reset_period) / sample_rate) : 0.0;
}

// Modes that show the running integral publish it as it stood before the current sample, because
// Integrate follows. It also still needs previous_difference from the sample before.
void CIntegratorState::Reset(double rising, double leak)
{
    switch (reset_mode)
    {
    case 1:
        // A period of 0 or less never resets; the counter then stays put.
        if (reset_period > 0 && ++reset_counter == reset_period)
        {
            integral = 0.0;
            reset_counter = 0;
        }
        output = integral;
        break;
    case 2:
        if (previous_difference < 0.0 && rising > 0.0)
            integral = 0.0;
        output = integral;
        break;
    case 3:
        // The fraction leak is removed at each sample: with 0.368 an integral of 10 falls to 6.32.
        integral -= leak * integral;
        output = integral;
        break;
    case 4:
        // With a period of 3 the output changes on calls 3, 6 and 9 and holds in between.
        if (reset_period > 0 && ++reset_counter == reset_period)
        {
            output = integral;
            integral = 0.0;
            reset_counter = 0;
        }
        break;
    case 0:
    case 5:
        output = integral;
        break;
    default:
        break; // unknown modes never change the output
    }
}

// Adds one trapezoid: at 100 Hz step_factor is 0.005, so 2 followed by 4 adds 6 × 0.005 = 0.03,
// the mean 3 over 0.01 s.
void CIntegratorState::Integrate(double d, double sign)
{
    switch (kind)
    {
    case 0:
        integral += (d + previous_difference) * step_factor;
        break;
    case 1:
        integral += (std::fabs(d) + std::fabs(previous_difference)) * step_factor;
        break;
    case 2:
        // Both ends of the interval must lie on the wanted side, so one that crosses zero adds
        // nothing.
        if (sign > 0.0 && previous_difference > 0.0)
            integral += (d + previous_difference) * step_factor;
        break;
    case 3:
        if (sign < 0.0 && previous_difference < 0.0)
            integral += (d + previous_difference) * step_factor;
        break;
    default:
        break;
    }
    previous_difference = d;
}

CKymOnlineIntegrator::CKymOnlineIntegrator(CCompChannelSettings& definition)
    : CKymOnlineGenericFn(definition),
      m_state(CIntegratorState::FromDefinition(definition)),
      m_leak(m_state.LeakFactor()),
      m_source(definition.GetSource(1))
{
}

float CKymOnlineIntegrator::Calculate(const float* frame)
{
    const float x = FrameValue(frame, m_source);
    // Runs for a sample that is not finite too, so the periodic modes keep counting time through a
    // gap.
    m_state.Reset(x, m_leak);
    // A sample that is not a number is left out: one gap must not poison the
    // integral for the rest of the recording.
    if (!std::isfinite(x))
        return static_cast<float>(m_state.output);
    const double d = x - m_state.baseline;
    m_state.Integrate(d, d);
    // The baseline builds up while integration already runs: with a length of 4 and a constant 2
    // it goes 0.5, 1, 1.5, 2.
    if (m_state.baseline_length > 0 && m_baseline_count < m_state.baseline_length)
    {
        ++m_baseline_count;
        m_state.baseline += static_cast<double>(x / static_cast<float>(m_state.baseline_length));
    }
    return static_cast<float>(m_state.output);
}

int32_t IntegrateBlock(CIntegratorState& state, const CSampleStore& input, CSampleStore& output, int32_t n)
{
    const size_t count = std::min({static_cast<size_t>(std::max(n, 0)), input.size(), output.size()});
    const size_t length = static_cast<size_t>(std::max(state.baseline_length, 0));
    // Unlike the per-sample path, the mean is complete before the first sample is integrated; a
    // stretch that does not end inside the block leaves the baseline as passed in.
    if (length > 0 && length < count)
    {
        double sum = state.baseline;
        for (size_t i = 0; i < length; ++i)
            if (std::isfinite(input[i]))
                sum += input[i];
        state.baseline = sum / static_cast<double>(length);
    }
    const double leak = state.LeakFactor();
    for (size_t i = 0; i < count; ++i)
    {
        const double s = input[i];
        const double d = s - state.baseline;
        state.Reset(d, leak);
        if (std::isfinite(s))
            state.Integrate(d, s);
        output[i] = static_cast<float>(state.output);
    }
    return 0;
}

// ---- derivative

CKymOnlineDerivative::CKymOnlineDerivative(CCompChannelSettings& definition)
    : CKymOnlineGenericFn(definition),
      m_factor(definition.m_samplingRate > 0.0 ? definition.m_samplingRate / 9.0 : 0.0),
      m_source(definition.GetSource(1))
{
}

float CKymOnlineDerivative::Calculate(const float* frame)
{
    const double x = FrameValue(frame, m_source);
    // m_sums[2] is the sum from three samples ago. Dividing by 3 for the mean and 3 for the
    // distance gives the rate / 9 in m_factor: a ramp of 1 per sample at 90 Hz yields 9 × 10 = 90
    // per second.
    const double sum = x + m_inputs[0] + m_inputs[1];
    const double result = (sum - m_sums[2]) * m_factor;
    m_inputs[2] = m_inputs[1];
    m_inputs[1] = m_inputs[0];
    m_inputs[0] = x;
    m_sums[3] = m_sums[2];
    m_sums[2] = m_sums[1];
    m_sums[1] = m_sums[0];
    m_sums[0] = sum;
    return static_cast<float>(result);
}

// ---- FIR filter

CKymFilterCalculation::CKymFilterCalculation(CCompChannelSettings& definition)
    : CKymOnlineGenericFn(definition), m_source(definition.GetSource(1))
{
    m_filter.SetupFromSettings(definition);
}

float CKymFilterCalculation::Calculate(const float* frame)
{
    return static_cast<float>(m_filter.FilterSample(FrameValue(frame, m_source)));
}

// ---- notch

double CKymNotchFilterCalculation::CSection::Filter(double x)
{
    // The feedback terms are added, so a1 and a2 carry the opposite sign of the usual denominator
    // coefficients.
    const double y = b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

double CKymNotchFilterCalculation::PoleRadius(double f)
{
    struct CStep
    {
        double from;
        double radius;
    };
    // Ordered from high to low because the first match wins: 50 Hz at 1000 Hz is 0.05 and takes
    // 0.99.
    static constexpr CStep steps[] = {{0.25, 0.95},  {0.1, 0.98},    {0.04, 0.99}, {0.025, 0.995},
                                      {0.01, 0.998}, {0.005, 0.999}};
    for (const CStep& step : steps)
        if (f >= step.from)
            return step.radius;
    return 0.9995;
}

CKymNotchFilterCalculation::CKymNotchFilterCalculation(CCompChannelSettings& definition)
    : CKymOnlineGenericFn(definition),
      m_second(definition.GetParameter(3) > 0.0),
      m_third(definition.GetParameter(2) > 0.0),
      m_source(definition.GetSource(1))
{
    const double f = definition.GetParameter(1) / definition.m_samplingRate;
    // Without a mains frequency and a rate the notch passes its input through.
    if (!std::isfinite(f) || f <= 0.0)
        return;
    const double r = PoleRadius(f);
    const double w = 6.28318 * f;
    // Places zeros on the unit circle at the angle, which cancel that frequency, and poles just
    // inside at radius r, which keep the dip narrow.
    auto design = [r](CSection& section, double angle) {
        section.b0 = 1.0;
        section.b1 = -2.0 * std::cos(angle);
        section.b2 = 1.0;
        section.a1 = 2.0 * r * std::cos(angle);
        section.a2 = -r * r;
    };
    design(m_sections[0], w);
    // A harmonic at or above half the rate keeps its default section, which returns its input: for
    // 50 Hz at 250 Hz the third lies at 0.6 and is left out.
    if (m_third && 3.0 * f < 0.5)
        design(m_sections[1], 3.0 * w);
    if (m_second && 2.0 * f < 0.5)
        design(m_sections[2], 2.0 * w);
}

float CKymNotchFilterCalculation::Calculate(const float* frame)
{
    return CalculateValue(FrameValue(frame, m_source));
}

float CKymNotchFilterCalculation::CalculateValue(float value)
{
    // A recursive filter never recovers from a NaN: such a sample is left out.
    if (!std::isfinite(value))
        return static_cast<float>(m_last);
    double y = m_sections[0].Filter(value);
    if (m_third)
        y = m_sections[1].Filter(y);
    if (m_second)
        y = m_sections[2].Filter(y);
    m_last = y;
    return static_cast<float>(y);
}

// ---- event marker

int32_t DecodeEventMarkerLevel(float voltage)
{
    const double x = voltage;
    if (x > 0.2 && x < 0.4)
        return 1;
    // Codes 2 to 15 above 0.5 V, each up to and including its upper edge.
    static constexpr double upper[] = {0.8, 1.1, 1.4, 1.7, 2.0, 2.3, 2.7, 2.9, 3.3, 3.6, 3.9, 4.2, 4.5, 5.0};
    if (x > 0.5)
        for (int32_t k = 0; k < static_cast<int32_t>(std::size(upper)); ++k)
            if (x <= upper[k])
                return k + 2;
    return 0;
}

// m_reload copies m_countdown, so m_countdown must stay declared first. A sub-type outside 0 to 3
// gets bit 0, which keeps the output at 0.
CKymOnlineEventMarketData::CKymOnlineEventMarketData(CCompChannelSettings& definition)
    : CKymOnlineGenericFn(definition),
      m_countdown(TruncateToInt32(definition.m_samplingRate / 20.0)),
      m_reload(m_countdown),
      m_bit(definition.m_functionOption >= 0 && definition.m_functionOption <= 3 ? 8 >> definition.m_functionOption
                                                                                : 0),
      m_source(definition.GetSource(1))
{
}

float CKymOnlineEventMarketData::Calculate(const float* frame)
{
    // At 1000 Hz the count is 50, so 49 matching samples yield 0 and the 50th yields 1; a single
    // miss starts over.
    if ((DecodeEventMarkerLevel(FrameValue(frame, m_source)) & m_bit) == 0)
    {
        m_countdown = m_reload;
        return 0.0f;
    }
    if (m_countdown > 0)
        --m_countdown;
    return m_countdown <= 0 ? 1.0f : 0.0f;
}
