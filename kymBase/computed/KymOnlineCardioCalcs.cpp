/*
 * Turns frames of samples into averaged rows of beat measurements, one frame at a time. In both
 * calculators Calculate first refreshes the thresholds, then looks for an upward crossing: the
 * first one only opens a beat, and a later one closes the beat and opens the next. Samples in
 * between update the running extremes; at the close the beat's values go into m_sums. When a
 * window of beats or time is full, the sums are divided by its beats, published as a row and
 * started again.
 */
#include "computed/KymOnlineCardioCalcs.h"

#include <algorithm>
#include <cmath>

#include <limits>

#include <wx/intl.h>

#include "analysis/KymOnlineCalcData.h"

// ---------------------------------------------------------------------------
// Blood pressure

CKymOnlineBPCalc::CKymOnlineBPCalc(CKymOnlineCalcData& data) : CKymOnlineGenericCalcFn(data)
{
    m_sums.assign(SUM_COUNT, 0.0);
    m_pressureChannel = ChannelAt(0, 1);
    m_thresholds.Setup(data);
    m_watch.Start(data, m_thresholds);
}

// Needs at least one beat in the window, as it divides by their number; both calls in Calculate
// see to that.
void CKymOnlineBPCalc::WriteRow()
{
    const double cycles = static_cast<double>(m_cyclesInWindow);
    for (size_t i = 0; i < SUM_COUNT; ++i)
    {
        SetResult(i, m_sums[i] / cycles);
        m_sums[i] = 0.0;
    }
    // Nothing is added to sum 1, so the row's time in seconds replaces what the loop put there:
    // counter 5000 at 1000 samples per second gives 5.
    SetResult(1, static_cast<double>(m_counter) / m_data->m_sampling_rate);
    m_cyclesInWindow = 0;
    m_data->PublishResults();
    m_watch.RowWritten(*m_data, m_thresholds);
}

bool CKymOnlineBPCalc::Calculate(const float* frame)
{
    const double rate = m_data->m_sampling_rate;
    const double p = FrameValue(frame, m_pressureChannel);
    m_thresholds.Update(*m_data, m_rangeTop1, m_rangeBottom1);
    const double d = m_slope.Next(p, rate);
    m_runningSum += p;

    // Tested before Step, because it needs the phase as the earlier samples left it.
    const bool crossed = m_cycle.phase == 1 && p > m_thresholds.upper;
    if (crossed)
    {
        m_watch.Crossed();
        if (m_cycle.index == -1)
        {
            m_max = m_min = p;
            m_maxSlope = m_minSlope = 0.0;
        }
        ++m_cycle.index;
        const double interval = static_cast<double>(m_cycle.TakeInterval(m_counter));
        m_heartRate = 60.0 * rate / interval;
        // The sum runs from the sample after the previous crossing up to and including this one,
        // as many samples as the interval has: crossings at 100 and 350 give 250.
        m_cycleMean = m_runningSum / interval;
        if (m_cycle.index == 0)
            m_runningSum = 0.0;
    }
    m_cycle.Step(p, m_thresholds.upper, m_thresholds.lower);

    bool complete = false;
    if (m_cycle.index == 0)
    {
        if (p > m_max)
        {
            m_max = p;
            m_maxTime = m_counter;
        }
        if (p < m_min)
        {
            m_min = p;
            m_minTime = m_counter;
        }
        if (d > m_maxSlope)
        {
            m_maxSlope = d;
            m_pressureAtMaxSlope = p;
        }
        if (d < m_minSlope)
        {
            m_minSlope = d;
            m_pressureAtMinSlope = p;
        }
    }
    else if (m_cycle.index > 0)
    {
        complete = true;
        ++m_allCycles;
        ++m_cyclesInWindow;
        // Rise time from the previous beat's minimum to this maximum, then fall time to this
        // minimum. At 1000 samples per second, a minimum at 900, maximum at 1050 and minimum at
        // 1700 give 150 and 650 ms.
        const double systolic = static_cast<double>(m_maxTime - m_previousMinTime) * 1000.0 / rate;
        const double diastolic = static_cast<double>(m_minTime - m_maxTime) * 1000.0 / rate;
        // Averages to the middle beat number of the window: beats 5, 6 and 7 give 6.
        m_sums[0] += static_cast<double>(m_allCycles);
        m_sums[2] += m_heartRate;
        m_sums[3] += systolic;
        m_sums[4] += diastolic;
        m_sums[5] += systolic + diastolic;
        m_sums[8] += m_max;
        m_sums[9] += m_min;
        m_sums[10] += m_maxSlope;
        m_sums[11] += m_minSlope;
        m_sums[12] += m_cycleMean;
        // Mean pressure estimated from the extremes alone: 120 over 80 gives 93.3. Sum 12 takes
        // the mean of the actual samples instead.
        m_sums[13] += (2.0 * m_min + m_max) / 3.0;
        m_sums[14] += m_maxSlope / m_pressureAtMaxSlope;
        m_sums[15] += m_minSlope / m_pressureAtMinSlope;
        m_sums[16] += m_max - m_min;
        if (m_windowByCycles && m_cyclesInWindow >= m_windowCycles)
            WriteRow();
        // Back to 0 and not to -1: the crossing that closed this beat also opens the next, whose
        // extremes start from this sample.
        m_cycle.index = 0;
        m_maxSlope = m_minSlope = 0.0;
        m_runningSum = 0.0;
        m_previousMinTime = m_minTime;
        m_max = m_min = p;
    }

    ++m_samplesInWindow;
    // A time window that runs out without a beat stays open until one completes, so the division
    // in WriteRow never meets 0.
    if (!m_windowByCycles && m_samplesInWindow >= m_windowSamples && m_cyclesInWindow > 0)
    {
        WriteRow();
        m_samplesInWindow = 0;
    }
    ++m_counter;
    m_watch.See(*m_data, m_thresholds, p);
    return complete;
}

// ---------------------------------------------------------------------------
// Pressure-volume loop

CKymOnlinePVLoopCalc::CKymOnlinePVLoopCalc(CKymOnlineCalcData& data) : CKymOnlineGenericCalcFn(data)
{
    m_sums.assign(SUM_COUNT, 0.0);
    m_pressureChannel = ChannelAt(0, 2);
    m_volumeChannel = ChannelAt(1, 2);
    m_thresholds.Setup(data);
    m_midLevel = (m_thresholds.upper + m_thresholds.lower) / 2.0;
    m_watch.Start(data, m_thresholds);
}

bool CKymOnlinePVLoopCalc::Calculate(const float* frame)
{
    const double rate = m_data->m_sampling_rate;
    const double p = FrameValue(frame, m_pressureChannel);
    const double v = FrameValue(frame, m_volumeChannel);
    m_thresholds.Update(*m_data, m_rangeTop1, m_rangeBottom1);
    m_thresholds.Learn(p, rate);
    // While the upper threshold is not finite the mid level keeps its last value.
    if (std::isfinite(m_thresholds.upper))
        m_midLevel = (m_thresholds.upper + m_thresholds.lower) / 2.0;
    const double dP = m_pressureSlope.Next(p, rate);
    const double dV = m_volumeSlope.Next(v, rate);

    if (m_cycle.phase == 1 && p > m_thresholds.upper)
    {
        m_watch.Crossed();
        if (m_cycle.index == -1)
        {
            m_maxV = m_minV = v;
            m_maxDp = m_minDp = 0.0;
            m_maxP = m_minP = p;
        }
        ++m_cycle.index;
        m_heartRate = 60.0 * rate / static_cast<double>(m_cycle.TakeInterval(m_counter));
    }
    m_cycle.Step(p, m_thresholds.upper, m_thresholds.lower);

    bool complete = false;
    if (m_cycle.index == 0)
    {
        m_maxP = std::max(m_maxP, p);
        m_minP = std::min(m_minP, p);
        m_maxV = std::max(m_maxV, v);
        m_minV = std::min(m_minV, v);
        m_maxDp = std::max(m_maxDp, dP);
        m_minDp = std::min(m_minDp, dP);
        m_maxPower = std::max(m_maxPower, p * dV);
        // Pressure is taken relative to the mid level and each volume step counts as positive, so
        // the upper and lower branches of the loop add up. Between 10 and 110 with mid level 60
        // and a volume change of 60, the branches give 3000 each, together the full area of 6000.
        m_loopArea += std::fabs(((p + m_previousP) / 2.0 - m_midLevel) * (v - m_previousV));
        // Ratio of normalised pressure to normalised volume, scaled by the ranges of the beat
        // before. Its largest value marks end systole and its smallest end diastole.
        const double e = (p * m_pScale + m_pOffset) / (v * m_vScale + m_vOffset);
        if (e > m_eMax)
        {
            m_eMax = e;
            m_endSystolicP = p;
            m_endSystolicV = v;
        }
        if (e < m_eMin)
        {
            m_eMin = e;
            m_endDiastolicP = p;
            m_endDiastolicV = v;
        }
    }
    else if (m_cycle.index > 0)
    {
        CompleteCycle(p, v);
        complete = true;
    }

    ++m_samplesInWindow;
    ++m_counter;
    // Kept on every sample, also outside a beat, so that the first area step of a beat has a
    // neighbour to start from.
    m_previousP = p;
    m_previousV = v;
    m_watch.See(*m_data, m_thresholds, p);
    return complete;
}

// Runs on the crossing sample before Calculate counts it, so that sample becomes the first of a
// new window.
void CKymOnlinePVLoopCalc::CompleteCycle(double p, double v)
{
    const double rate = m_data->m_sampling_rate;
    ++m_allCycles;
    ++m_cyclesInWindow;
    const double stroke = std::fabs(m_endSystolicV - m_endDiastolicV);
    m_sums[2] += m_heartRate;
    m_sums[3] += m_endSystolicP;
    m_sums[4] += m_endDiastolicP;
    m_sums[5] += m_maxP;
    m_sums[6] += m_minP;
    m_sums[7] += m_maxDp;
    m_sums[8] += m_minDp;
    m_sums[9] += m_maxV;
    m_sums[10] += m_minV;
    m_sums[11] += m_endSystolicV;
    m_sums[12] += m_endDiastolicV;
    m_sums[13] += stroke;
    m_sums[14] += stroke * m_heartRate;
    m_sums[16] += m_loopArea * 0.000133; // mmHg x volume units to joules
    m_sums[17] += m_maxPower;
    m_sums[19] += m_endSystolicP / stroke;
    // Keeps a zero or tiny end-diastolic volume out of the divisions. A stroke of 60 from a volume
    // of 120 adds 50 percent.
    if (m_endDiastolicV >= 0.01)
    {
        m_sums[15] += stroke * 100.0 / m_endDiastolicV;
        m_sums[18] += m_maxPower / (m_endDiastolicV * m_endDiastolicV);
    }

    // Tested only when a beat completes, so a time window ends with the first beat that finds it
    // run out and averages whole beats.
    const bool byCycles = m_windowCycles > 0 && m_cyclesInWindow >= m_windowCycles;
    const bool byTime = !m_windowByCycles && m_samplesInWindow >= m_windowSamples && m_cyclesInWindow > 0;
    if (byCycles || byTime)
    {
        const double now = static_cast<double>(m_counter) / rate;
        const double cycles = static_cast<double>(m_cyclesInWindow);
        // Slots 0 and 1 are no sums: they keep the beat number and time of the previous row, and
        // the result is the midpoint. Rows at beats 10 and 20 give 15 for the second.
        SetResult(0, (static_cast<double>(m_allCycles) + m_sums[0]) / 2.0);
        SetResult(1, (now + m_sums[1]) / 2.0);
        for (size_t i = 2; i < RESULT_COUNT; ++i)
        {
            SetResult(i, m_sums[i] / cycles);
            m_sums[i] = 0.0;
        }
        m_samplesInWindow = 0;
        m_cyclesInWindow = 0;
        m_sums[1] = now;
        m_sums[0] = static_cast<double>(m_allCycles);
        m_data->PublishResults();
        m_watch.RowWritten(*m_data, m_thresholds);
    }

    // The next cycle's normalised P and V run from 1 to 2 over this cycle's ranges.
    m_eMin = 100.0;
    m_eMax = 0.0;
    // A flat cycle keeps the identity: an infinite scale would turn every later
    // ratio into not-a-number and end-systolic values would never be found again.
    m_pScale = m_maxP > m_minP ? 1.0 / (m_maxP - m_minP) : 1.0;
    // Pressures from 20 to 120 give scale 0.01 and offset 0.8, so 20 becomes 1 and 120 becomes 2.
    m_pOffset = m_maxP > m_minP ? 1.0 - m_minP * m_pScale : 0.0;
    m_vScale = m_maxV > m_minV ? 1.0 / (m_maxV - m_minV) : 1.0;
    m_vOffset = m_maxV > m_minV ? 1.0 - m_minV * m_vScale : 0.0;
    m_cycle.index = 0;
    // The extremes may be reset only now, as the scales above are computed from them.
    m_maxV = m_minV = v;
    m_maxDp = m_minDp = 0.0;
    m_maxPower = 0.0;
    m_maxP = m_minP = p;
    m_endSystolicP = p;
    m_endSystolicV = v;
    m_endDiastolicP = 0.0;
    m_endDiastolicV = 0.0;
    m_loopArea = 0.0;
}
