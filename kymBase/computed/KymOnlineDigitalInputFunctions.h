#pragma once
// Computed-channel functions of a digital-input word (function type 14): the selected
// bits of source 1 (bits of mask 1 count when set, bits of mask 2 when clear), and
// the timing of the periods in which they are active: frequency, period, time on,
// time off, duty cycle and a count of activations. The shared base decodes the word
// and finds the edges; each class is its formula.
#include "computed/KymOnlineGenericFn.h"

#include <cstdint>

class CKymOnlineDigitalInputBase : public CKymOnlineGenericFn
{
public:
    explicit CKymOnlineDigitalInputBase(CCompChannelSettings& definition);

    // The selected bits of an input sample, in their active polarity.
    uint32_t Decode(float sample) const;
    // Whether decoded bits v make the input active.
    bool IsActive(uint32_t v) const { return v >= m_threshold; }

protected:
    enum class EEdge { None, Rising, Falling };
    // The edge at this sample of the frame; the state then follows the input.
    EEdge NextEdge(const float* frame);

    int32_t m_mask1;
    int32_t m_mask2;
    uint32_t m_threshold; // d: all selected bits (parameter 3 not 0) or any of them
    int32_t m_state = 0;  // 0 at start, 1 inactive, 2 active
    int32_t m_source;
};

// Sub-type 0: the decoded bits as a number.
class CKymOnlineDigitalInputData : public CKymOnlineDigitalInputBase
{
public:
    using CKymOnlineDigitalInputBase::CKymOnlineDigitalInputBase;
    float Calculate(const float* frame) override;
};

// Sub-types 1 to 4: one interval between two edges, in seconds or as a frequency.
class CKymOnlineDinIntervalData : public CKymOnlineDigitalInputBase
{
public:
    explicit CKymOnlineDinIntervalData(CCompChannelSettings& definition);

protected:
    // Counts the sample; an interval ends at `end`-edges (from the last `start`-edge
    // when there is one) and `start`-edges restart it; returns the output.
    float Interval(const float* frame, EEdge start, EEdge end, bool frequency);

    int64_t m_n = 0;
    int64_t m_edge = 0; // sample of the last start edge, 0 = none yet
    double m_output = 0.0;
    double m_rate;
};

// Sub-type 1: rising edges per second.
class CKymOnlineDinFreqData : public CKymOnlineDinIntervalData
{
public:
    using CKymOnlineDinIntervalData::CKymOnlineDinIntervalData;
    float Calculate(const float* frame) override;
};

// Sub-type 2: seconds between rising edges.
class CKymOnlineDinPeriodData : public CKymOnlineDinIntervalData
{
public:
    using CKymOnlineDinIntervalData::CKymOnlineDinIntervalData;
    float Calculate(const float* frame) override;
};

// Sub-type 3: seconds active, shown at each falling edge.
class CKymOnlineDinTimeOnData : public CKymOnlineDinIntervalData
{
public:
    using CKymOnlineDinIntervalData::CKymOnlineDinIntervalData;
    float Calculate(const float* frame) override;
};

// Sub-type 4: seconds inactive, shown at each rising edge.
class CKymOnlineDinTimeOffData : public CKymOnlineDinIntervalData
{
public:
    using CKymOnlineDinIntervalData::CKymOnlineDinIntervalData;
    float Calculate(const float* frame) override;
};

// Sub-type 5: percent of each period (rising edge to rising edge) that was active.
class CKymOnlineDinDutyCycleData : public CKymOnlineDigitalInputBase
{
public:
    using CKymOnlineDigitalInputBase::CKymOnlineDigitalInputBase;
    float Calculate(const float* frame) override;

private:
    int64_t m_n = 0;
    int64_t m_rise = 0;
    int64_t m_fall = 0;
    double m_output = 0.0;
};

// Sub-type 6: rising edges counted; the count starts again at the first rising edge
// after its window has run out.
class CKymOnlineDinCountData : public CKymOnlineDigitalInputBase
{
public:
    explicit CKymOnlineDinCountData(CCompChannelSettings& definition);
    float Calculate(const float* frame) override;

private:
    int32_t m_count = 0;
    int32_t m_countdown;
    int32_t m_window;
};
