#pragma once
// The cyclic measurements of computed channels (function type 1): a trigger signal
// (source 2) is followed with an upper and a lower threshold, a cycle ends at each
// rise through the upper threshold after a fall below the lower one, and the channel
// shows one value per completed cycle of the measured signal (source 1): rate,
// frequency, period, maximum, minimum, mean, RMS, peak-to-peak, high and low time,
// duty cycle. The shared base is the state machine; each class is its formula.
#include "computed/KymOnlineGenericFn.h"

#include <cstdint>
#include <limits>

class CKymOnlineCyclicData : public CKymOnlineGenericFn
{
public:
    explicit CKymOnlineCyclicData(CCompChannelSettings& definition);

    double GetUpperThreshold() const { return m_upper; }
    double GetLowerThreshold() const { return m_lower; }
    void TakeDisplayRange(int32_t channel, double top, double bottom) override;

protected:
    // Advances one sample on trigger value t: at the rise that ends a cycle of
    // `samples` samples (only when an earlier rise exists) output := complete(samples).
    template <class Complete>
    float Cycle(double t, Complete complete)
    {
        ++m_n;
        if (Rising(t))
        {
            if (m_c > 0)
                m_output = complete(m_n - m_c);
            m_c = m_n;
        }
        Follow(t);
        return static_cast<float>(m_output);
    }
    // A rise through the upper threshold after a fall below the lower (state := high).
    bool Rising(double t)
    {
        if (m_state != STATE_LOW || !(t > m_upper))
            return false;
        m_state = STATE_HIGH;
        return true;
    }
    // The state after trigger value t.
    void Follow(double t)
    {
        if (t < m_lower)
            m_state = STATE_LOW;
        if (t > m_upper)
            m_state = STATE_HIGH;
    }
    float Measured(const float* frame) const { return FrameValue(frame, m_measured); }
    float Trigger(const float* frame) const { return FrameValue(frame, m_trigger); }

    enum { STATE_START = 0, STATE_LOW = 1, STATE_HIGH = 2 };
    int32_t m_state = STATE_START;
    int64_t m_n = 0;    // samples seen
    int64_t m_c = 0;    // sample of the last counted rise, 0 = none yet
    double m_output = 0.0;
    double m_upper;     // U
    double m_lower;     // D
    bool m_follow;      // thresholds from the trigger's displayed range
    // Displayed bottom and top of the trigger's range (the reset values of the
    // running extremes), or the thresholds' parameters without units settings.
    double m_display_bottom;
    double m_display_top;
    double m_rate;

private:
    // The thresholds (when they follow it) and the extremes' reset values from the
    // trigger's displayed range.
    void UseDisplayRange(double top, double bottom);
    bool m_has_range = false; // the trigger has a displayed range
    int32_t m_measured;
    int32_t m_trigger;
};

// Sub-type 0: cycles per minute, with optional limits on the accepted interval.
class CKymOnlineRateData : public CKymOnlineCyclicData
{
public:
    explicit CKymOnlineRateData(CCompChannelSettings& definition);
    float Calculate(const float* frame) override;
    float CalculateValue(float value) override; // value: the trigger
    double GetLastInterval() const { return m_last_interval; }
    // A beat placed by its caller at sample `position` (counted from 1 like the
    // trigger's samples, and rising): the rate of the interval since the last counted
    // beat, with the same limits as a rise of the trigger.
    float CountBeatAt(int64_t position);
    // The next beat starts a new interval, as the first of a block does: the stretch
    // since the last beat is no interval a heart had, and there is no rate until the
    // interval after it.
    void RestartInterval()
    {
        m_c = 0;
        m_output = std::numeric_limits<double>::quiet_NaN();
    }

private:
    void Count(int64_t at);
    double m_max_interval = 1.7976931348623157e308;
    double m_min_interval = 0.0;
    double m_last_interval = 0.0;
};

// Sub-type 1: cycles per second.
class CKymOnlineFreqData : public CKymOnlineCyclicData
{
public:
    using CKymOnlineCyclicData::CKymOnlineCyclicData;
    float Calculate(const float* frame) override;
};

// Sub-type 2: cycle length in seconds.
class CKymOnlinePeriodData : public CKymOnlineCyclicData
{
public:
    using CKymOnlineCyclicData::CKymOnlineCyclicData;
    float Calculate(const float* frame) override;
    float CalculateValue(float value) override; // value: the trigger
};

// Sub-type 3: largest value per cycle.
class CKymOnlineCyclicMaxData : public CKymOnlineCyclicData
{
public:
    explicit CKymOnlineCyclicMaxData(CCompChannelSettings& definition);
    float Calculate(const float* frame) override;

private:
    double m_max;
};

// Sub-type 4: smallest value per cycle.
class CKymOnlineCyclicMinData : public CKymOnlineCyclicData
{
public:
    explicit CKymOnlineCyclicMinData(CCompChannelSettings& definition);
    float Calculate(const float* frame) override;

private:
    double m_min;
};

// Sub-type 5: mean per cycle.
class CKymOnlineCyclicMeanData : public CKymOnlineCyclicData
{
public:
    using CKymOnlineCyclicData::CKymOnlineCyclicData;
    float Calculate(const float* frame) override;

private:
    double m_sum = 0.0;
};

// Sub-type 9: root mean square per cycle.
class CKymOnlineRMSData : public CKymOnlineCyclicData
{
public:
    using CKymOnlineCyclicData::CKymOnlineCyclicData;
    float Calculate(const float* frame) override;

private:
    double m_sum_squares = 0.0;
};

// Sub-type 10: largest less smallest value per cycle.
class CKymOnlineCyclicMaxMinData : public CKymOnlineCyclicData
{
public:
    explicit CKymOnlineCyclicMaxMinData(CCompChannelSettings& definition);
    float Calculate(const float* frame) override;

private:
    double m_min;
    double m_max;
};

// Sub-types 13, 14, 15: time above (ms), time below (ms), percent above, per cycle
// of the trigger.
class CKymOnlineDutyCycleData : public CKymOnlineCyclicData
{
public:
    explicit CKymOnlineDutyCycleData(CCompChannelSettings& definition);
    float Calculate(const float* frame) override;

private:
    int32_t m_sub;
    int64_t m_fall = 0; // sample of the last fall below the lower threshold
};
