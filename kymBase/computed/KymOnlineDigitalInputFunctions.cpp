/*
 * Reduces a digital word, delivered as a float sample, to its selected bits and times the changes
 * between inactive and active. Decode applies the masks, NextEdge compares the result with the
 * threshold and the previous state, and the Calculate methods turn edges into outputs that hold
 * until a later edge changes them. NextEdge moves the state on, so it must run exactly once per
 * sample.
 */
#include "computed/KymOnlineDigitalInputFunctions.h"

#include "analysis/CompChannelSettings.h"
#include "foundation/TruncateToInt.h"

#include <cmath>

CKymOnlineDigitalInputBase::CKymOnlineDigitalInputBase(CCompChannelSettings& definition)
    : CKymOnlineGenericFn(definition),
      m_mask1(TruncateToInt32(definition.GetParameter(1))),
      m_mask2(TruncateToInt32(definition.GetParameter(2))),
      m_source(definition.GetSource(1))
{
    // A NaN counts as "not 0": all selected bits must be active.
    const double all = definition.GetParameter(3);
    // Decoded bits never exceed the union of the masks, so reaching it means that all are active:
    // masks 4 and 1 need 5. A threshold of 1 accepts any bit.
    m_threshold = all != 0.0 ? static_cast<uint32_t>(m_mask1 | m_mask2) : 1u;
}

uint32_t CKymOnlineDigitalInputBase::Decode(float sample) const
{
    // The word as a 64-bit integer (defined for every input), of which the low 32 bits count.
    int64_t word = 0;
    // NaN and infinity leave the word at 0, which makes the bits of mask 2 read as active.
    if (std::isfinite(sample))
    {
        // Converting a float beyond the 64-bit range is undefined, hence the limits just inside
        // it.
        if (sample >= 9.2e18f)
            word = INT64_MAX;
        else if (sample <= -9.2e18f)
            word = INT64_MIN;
        else
            word = static_cast<int64_t>(sample);
    }
    const uint32_t u = static_cast<uint32_t>(static_cast<uint64_t>(word));
    // With masks 5 and 2, word 4 gives 4 from the set bits and 2 from the clear ones, together 6.
    return (u & static_cast<uint32_t>(m_mask1)) | (~u & static_cast<uint32_t>(m_mask2));
}

CKymOnlineDigitalInputBase::EEdge CKymOnlineDigitalInputBase::NextEdge(const float* frame)
{
    const bool active = IsActive(Decode(FrameValue(frame, m_source)));
    EEdge edge = EEdge::None;
    if (active && m_state == 1)
        edge = EEdge::Rising;
    else if (!active && m_state == 2)
        edge = EEdge::Falling;
    // State 0 matches neither edge test, so an input already active at the first sample gives no
    // rising edge.
    m_state = active ? 2 : 1;
    return edge;
}

float CKymOnlineDigitalInputData::Calculate(const float* frame)
{
    // A float holds whole numbers exactly only up to 2^24, so larger results are rounded.
    return static_cast<float>(Decode(FrameValue(frame, m_source)));
}

// ---- intervals

CKymOnlineDinIntervalData::CKymOnlineDinIntervalData(CCompChannelSettings& definition)
    : CKymOnlineDigitalInputBase(definition), m_rate(definition.m_samplingRate)
{
}

float CKymOnlineDinIntervalData::Interval(const float* frame, EEdge start, EEdge end, bool frequency)
{
    ++m_n;
    const EEdge edge = NextEdge(frame);
    // The end is tested before the start is stored, because one rising edge can do both. At 1000
    // samples per second, edges at 101 and 351 give 0.25 s or 4 per second.
    if (edge == end && m_edge > 0)
    {
        const double samples = static_cast<double>(m_n - m_edge);
        if (frequency)
            m_output = m_rate / samples;
        else
            m_output = m_rate > 0.0 ? samples / m_rate : 0.0;
    }
    if (edge == start)
        m_edge = m_n;
    return static_cast<float>(m_output);
}

float CKymOnlineDinFreqData::Calculate(const float* frame)
{
    return Interval(frame, EEdge::Rising, EEdge::Rising, true);
}

float CKymOnlineDinPeriodData::Calculate(const float* frame)
{
    return Interval(frame, EEdge::Rising, EEdge::Rising, false);
}

float CKymOnlineDinTimeOnData::Calculate(const float* frame)
{
    return Interval(frame, EEdge::Rising, EEdge::Falling, false);
}

float CKymOnlineDinTimeOffData::Calculate(const float* frame)
{
    return Interval(frame, EEdge::Falling, EEdge::Rising, false);
}

// ---- duty cycle and count

float CKymOnlineDinDutyCycleData::Calculate(const float* frame)
{
    ++m_n;
    const EEdge edge = NextEdge(frame);
    if (edge == EEdge::Falling)
        m_fall = m_n;
    else if (edge == EEdge::Rising)
    {
        // Rises at 101 and 301 with a fall at 151 give 50 of 200 samples, 25 percent.
        if (m_rise > 0 && m_fall > m_rise)
            m_output = static_cast<double>(m_fall - m_rise) * 100.0 / static_cast<double>(m_n - m_rise);
        m_rise = m_n;
    }
    return static_cast<float>(m_output);
}

CKymOnlineDinCountData::CKymOnlineDinCountData(CCompChannelSettings& definition)
    : CKymOnlineDigitalInputBase(definition),
      m_countdown(TruncateToInt32(definition.GetParameter(4) * definition.m_samplingRate)),
      m_window(TruncateToInt32(definition.GetParameter(2) * definition.m_samplingRate))
{
}

float CKymOnlineDinCountData::Calculate(const float* frame)
{
    // The countdown stops once run out, so that it cannot wrap over a long recording.
    if (m_countdown >= 0)
        --m_countdown;
    if (NextEdge(frame) == EEdge::Rising)
    {
        ++m_count;
        // The edge that finds the window run out shows 0, not 1, and opens the next window. With
        // m_window 1000, an edge 1000 samples later still counts and one 1001 later restarts.
        if (m_countdown < 0)
        {
            m_count = 0;
            m_countdown = m_window;
        }
    }
    return static_cast<float>(m_count);
}
