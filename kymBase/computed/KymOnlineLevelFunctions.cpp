/*
 * Computes one output per sample frame for four functions: gain correction, zone score, baseline
 * subtraction and pulse step. The constructors turn parameters and source channels into members,
 * and Calculate then reads its inputs with FrameValue. The score, baseline and pulse depend on
 * earlier samples, so each instance must see one recording's samples once and in order. The gain
 * correction keeps no state between samples.
 */
#include "computed/KymOnlineLevelFunctions.h"

#include "channels/UnitsConverter.h"
#include "analysis/CompChannelSettings.h"
#include "computed/OnlineSourceChannel.h"

#include <cmath>

// ---------------------------------------------------------------- gain telegraph

const CKymGainTable& CKymOnlineGainTelegraph::GetGainTable(int32_t maker, int32_t model)
{
    return vgf::gain_telegraph::Table(maker, model);
}

// The table is chosen once here, so a later change of sub-type or parameter 1 in the definition
// has no effect on this instance.
CKymOnlineGainTelegraph::CKymOnlineGainTelegraph(CCompChannelSettings& definition)
    : CKymOnlineGenericFn(definition),
      m_table(&GetGainTable(definition.m_functionOption, TruncToInt32(definition.GetParameter(1)))),
      m_signal(CheckedSourceChannel(definition, 1)),
      m_telegraph(CheckedSourceChannel(definition, 2))
{
}

CKymOnlineGainTelegraph::~CKymOnlineGainTelegraph() = default;

float CKymOnlineGainTelegraph::Calculate(const float* frame)
{
    return static_cast<float>(ApplyGain(FrameValue(frame, m_signal), FrameValue(frame, m_telegraph)));
}

double CKymOnlineGainTelegraph::ApplyGain(double signal, double telegraph) const
{
    // The first bound strictly above the telegraph voltage wins, so bounds must ascend; a voltage
    // equal to a bound belongs to the next step. With reference gain 1 and a step gain of 10, a
    // signal of 5 becomes 0.5.
    for (int32_t i = 0; i < m_table->steps; ++i)
        if (m_table->upper_bounds[i] > telegraph)
            return signal * m_table->reference_gain / m_table->gains[i];
    // Reached with an empty table, a voltage at or above the last bound, or a NaN voltage.
    return signal;
}

// ---------------------------------------------------------------- biofeedback score

CKymOnlineBioFeedbackScoreFn::CKymOnlineBioFeedbackScoreFn(CCompChannelSettings& definition)
    : CKymOnlineGenericFn(definition),
      m_threshold(definition.GetParameter(1)),
      m_divisor(definition.GetParameter(3)),
      m_rule(TruncToInt32(definition.GetParameter(4))),
      m_sample_interval(definition.m_samplingRate > 0.0 ? 1.0 / definition.m_samplingRate : 0.0),
      m_source(CheckedSourceChannel(definition, 1))
{
}

CKymOnlineBioFeedbackScoreFn::~CKymOnlineBioFeedbackScoreFn() = default;

float CKymOnlineBioFeedbackScoreFn::Calculate(const float* frame)
{
    return static_cast<float>(TruncToInt32(CalculateValue(FrameValue(frame, m_source))));
}

// Every call counts as one sample interval, so an extra call for the same sample inflates the
// score.
float CKymOnlineBioFeedbackScoreFn::CalculateValue(float value)
{
    const double x = value;
    bool inZone = false;
    switch (m_rule)
    {
    case 0:
        inZone = x > m_threshold;
        break;
    case 1:
        inZone = std::fabs(x) <= m_threshold;
        break;
    case 2:
        inZone = x < -m_threshold;
        break;
    default:
        break;
    }
    // NaN fails all three comparisons and adds no time.
    if (inZone)
        m_time_in_zone += m_sample_interval;
    // A period of 0 s counts nothing rather than an infinite score.
    if (m_divisor == 0.0)
        return 0.0f;
    // At 4 Hz with a 2 s period, the eighth sample in the zone brings 2.0 s and a score of 1.
    return static_cast<float>(TruncToInt32(m_time_in_zone / m_divisor));
}

// ---------------------------------------------------------------- baseline

CKymOnlineBaselineFn::CKymOnlineBaselineFn(CCompChannelSettings& definition)
    : CKymOnlineGenericFn(definition),
      m_window(TruncToInt32(definition.GetParameter(1) * definition.m_samplingRate)),
      m_reference_channel(definition.GetSource(2)),
      m_source(CheckedSourceChannel(definition, 1))
{
}

CKymOnlineBaselineFn::~CKymOnlineBaselineFn() = default;

float CKymOnlineBaselineFn::Calculate(const float* frame)
{
    // Without a reference channel the value stays 0 and only the baseline is subtracted.
    if (m_reference_channel >= 0)
        m_reference_value = FrameValue(frame, m_reference_channel);
    // The counter only matters until the window is complete; it stops there.
    if (m_counter < m_window)
        ++m_counter;
    const double x = FrameValue(frame, m_source);
    if (m_counter < m_window && m_window > 0)
    {
        // Each sample adds its share of the mean, so the sum is complete after m_window samples.
        // The counter starts at -1: a window of 200 gives 200 zeros, and sample 201 is the first
        // corrected one.
        m_baseline += (x - m_reference_value) / m_window;
        return 0.0f;
    }
    // A window of zero or less comes straight here with a baseline of 0.
    return static_cast<float>(x - m_reference_value - m_baseline);
}

// ---------------------------------------------------------------- pulse

CKymOnlineMuN_PulseCalculation::CKymOnlineMuN_PulseCalculation(CCompChannelSettings& definition)
    : CKymOnlineGenericFn(definition),
      m_converter(1.0f, 0.0f, static_cast<float>(definition.m_samplingRate), 150, 2),
      m_source(CheckedSourceChannel(definition, 1))
{
}

CKymOnlineMuN_PulseCalculation::~CKymOnlineMuN_PulseCalculation() = default;

float CKymOnlineMuN_PulseCalculation::Calculate(const float* frame)
{
    return CalculateValue(FrameValue(frame, m_source));
}

float CKymOnlineMuN_PulseCalculation::CalculateValue(float value)
{
    return m_converter.Convert(value);
}
