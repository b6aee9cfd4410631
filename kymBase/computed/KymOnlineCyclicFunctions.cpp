#include "computed/KymOnlineCyclicFunctions.h"

#include "channels/ChannelUnitsSettings.h"
#include "analysis/CompChannelSettings.h"

#include <cmath>
#include <limits>

CKymOnlineCyclicData::CKymOnlineCyclicData(CCompChannelSettings& definition)
    : CKymOnlineGenericFn(definition),
      m_upper(definition.GetParameter(1)),
      m_lower(definition.GetParameter(2)),
      m_follow(definition.GetParameter(3) > -1.0 && definition.GetParameter(4) > -1.0),
      m_display_bottom(definition.GetParameter(2)),
      m_display_top(definition.GetParameter(1)),
      m_rate(definition.m_samplingRate),
      m_measured(definition.GetSource(1)),
      m_trigger(definition.GetSource(2))
{
    // The trigger's displayed range is read here, before the worker starts; later
    // changes arrive through TakeDisplayRange.
    const CChannelUnitsSettings* units = definition.m_sourceUnits[1];
    m_has_range = units != nullptr;
    if (m_has_range)
        UseDisplayRange(units->GetTop(), units->GetBottom());
}

void CKymOnlineCyclicData::UseDisplayRange(double top, double bottom)
{
    m_display_top = top;
    m_display_bottom = bottom;
    if (!m_follow)
        return;
    const CDisplayedThresholds t = ThresholdsInRange(top, bottom, m_definition->GetParameter(3),
                                                     m_definition->GetParameter(4));
    m_upper = t.upper;
    m_lower = t.lower;
}

void CKymOnlineCyclicData::TakeDisplayRange(int32_t channel, double top, double bottom)
{
    if (m_has_range && channel == m_trigger)
        UseDisplayRange(top, bottom);
}

// ---- rate

CKymOnlineRateData::CKymOnlineRateData(CCompChannelSettings& definition) : CKymOnlineCyclicData(definition)
{
    // Until the first interval there is no rate, which is not a rate of 0.
    m_output = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double>& extra = definition.m_extraParameters;
    if (extra.size() >= 4 && extra[1] > 0.0)
    {
        // extra[2] and extra[3] are the lowest and highest accepted rates per minute;
        // a rate of 0 (or less) leaves that end open, as the block-wise rate does,
        // instead of refusing every interval.
        const double perMinute = static_cast<double>(static_cast<float>(m_rate)) * 60.0;
        if (extra[2] > 0.0)
            m_max_interval = perMinute / extra[2];
        if (extra[3] > 0.0)
            m_min_interval = perMinute / extra[3];
    }
}

float CKymOnlineRateData::Calculate(const float* frame)
{
    return CalculateValue(Trigger(frame));
}

float CKymOnlineRateData::CalculateValue(float value)
{
    const double t = value;
    ++m_n;
    if (Rising(t))
        Count(m_n);
    Follow(t);
    return static_cast<float>(m_output);
}

float CKymOnlineRateData::CountBeatAt(int64_t position)
{
    Count(position);
    return static_cast<float>(m_output);
}

void CKymOnlineRateData::Count(int64_t at)
{
    // The first beat only starts the first interval: an interval "from the start" of
    // the block is no interval any heart had, so there is no rate until the second
    // beat. A beat too soon after the last counted one (a second peak of the same
    // beat) is not counted, and the next interval runs on from the last counted beat.
    // A beat after too long a pause is not counted either, but the next interval is
    // measured from it: measuring on from the last counted beat would only make every
    // later interval longer still, and the rate would never count again.
    if (m_c == 0)
    {
        m_c = at;
        return;
    }
    const double interval = static_cast<double>(at - m_c);
    m_last_interval = interval;
    if (m_min_interval < interval && interval < m_max_interval)
    {
        if (interval > 0.0)
            m_output = m_rate * 60.0 / interval;
        m_c = at;
    }
    else if (interval >= m_max_interval)
        m_c = at;
}

// ---- frequency and period

float CKymOnlineFreqData::Calculate(const float* frame)
{
    return Cycle(Trigger(frame), [this](int64_t samples) { return m_rate / static_cast<double>(samples); });
}

float CKymOnlinePeriodData::Calculate(const float* frame)
{
    return CalculateValue(Trigger(frame));
}

float CKymOnlinePeriodData::CalculateValue(float value)
{
    return Cycle(value, [this](int64_t samples) {
        return m_rate > 0.0 ? static_cast<double>(samples) / m_rate : 0.0;
    });
}

// ---- extremes

CKymOnlineCyclicMaxData::CKymOnlineCyclicMaxData(CCompChannelSettings& definition)
    : CKymOnlineCyclicData(definition), m_max(definition.GetParameter(2))
{
}

float CKymOnlineCyclicMaxData::Calculate(const float* frame)
{
    const double x = Measured(frame);
    if (x > m_max)
        m_max = x;
    return Cycle(Trigger(frame), [this](int64_t) {
        const double result = m_max;
        m_max = m_display_bottom;
        return result;
    });
}

CKymOnlineCyclicMinData::CKymOnlineCyclicMinData(CCompChannelSettings& definition)
    : CKymOnlineCyclicData(definition), m_min(definition.GetParameter(1))
{
}

float CKymOnlineCyclicMinData::Calculate(const float* frame)
{
    const double x = Measured(frame);
    if (x < m_min)
        m_min = x;
    return Cycle(Trigger(frame), [this](int64_t) {
        const double result = m_min;
        m_min = m_display_top;
        return result;
    });
}

CKymOnlineCyclicMaxMinData::CKymOnlineCyclicMaxMinData(CCompChannelSettings& definition)
    : CKymOnlineCyclicData(definition), m_min(definition.GetParameter(1)), m_max(definition.GetParameter(2))
{
}

float CKymOnlineCyclicMaxMinData::Calculate(const float* frame)
{
    const double x = Measured(frame);
    if (x > m_max)
        m_max = x;
    if (x < m_min)
        m_min = x;
    return Cycle(Trigger(frame), [this](int64_t) {
        const double result = m_max - m_min;
        m_max = m_display_bottom;
        m_min = m_upper;
        return result;
    });
}

// ---- mean and RMS

float CKymOnlineCyclicMeanData::Calculate(const float* frame)
{
    m_sum += Measured(frame);
    return Cycle(Trigger(frame), [this](int64_t samples) {
        const double result = m_sum / static_cast<double>(samples);
        m_sum = 0.0;
        return result;
    });
}

float CKymOnlineRMSData::Calculate(const float* frame)
{
    const double x = Measured(frame);
    m_sum_squares += x * x;
    return Cycle(Trigger(frame), [this](int64_t samples) {
        const double result = std::sqrt(m_sum_squares / static_cast<double>(samples));
        m_sum_squares = 0.0;
        return result;
    });
}

// ---- duty cycle

CKymOnlineDutyCycleData::CKymOnlineDutyCycleData(CCompChannelSettings& definition)
    : CKymOnlineCyclicData(definition), m_sub(definition.m_functionOption)
{
}

float CKymOnlineDutyCycleData::Calculate(const float* frame)
{
    const double t = Trigger(frame);
    ++m_n;
    if (Rising(t))
    {
        if (m_c > 0)
        {
            const int64_t high = m_fall - m_c;
            const int64_t low = m_n - m_fall;
            const double rate = static_cast<float>(m_rate);
            switch (m_sub)
            {
            case 13:
                m_output = rate > 0.0 ? static_cast<double>(high) * 1000.0 / rate : 0.0;
                break;
            case 14:
                m_output = rate > 0.0 ? static_cast<double>(low) * 1000.0 / rate : 0.0;
                break;
            case 15:
                m_output = static_cast<double>(high * 100 / (m_n - m_c));
                break;
            default:
                break;
            }
        }
        m_c = m_n;
    }
    if (m_state == STATE_HIGH && t < m_lower)
        m_fall = m_n;
    Follow(t);
    return static_cast<float>(m_output);
}
