#pragma once
// The cardiovascular online calculations: blood pressure from one pressure
// channel and the pressure-volume loop from a pressure and a volume channel.
// Both find beats as upward crossings of the pressure through the upper
// threshold and write one averaged row per window of beats or of time.
#include <vector>

#include <wx/string.h>

#include "computed/KymOnlineGenericCalcFn.h"

class CKymOnlineBPCalc : public CKymOnlineGenericCalcFn
{
public:
    static constexpr size_t SUM_COUNT = 17;

    explicit CKymOnlineBPCalc(CKymOnlineCalcData& data);
    bool Calculate(const float* frame) override;

private:
    void WriteRow();

    int32_t m_pressureChannel = 0;
    CKymCycleThresholds m_thresholds;
    CKymCycleDetector m_cycle;
    CKymSmoothedSlope m_slope;
    int64_t m_counter = 0;
    double m_runningSum = 0.0;
    double m_cycleMean = 0.0;
    double m_max = 0.0;
    double m_min = 0.0;
    int64_t m_maxTime = 0;
    int64_t m_minTime = 0;
    double m_maxSlope = 0.0;
    double m_minSlope = 0.0;
    double m_pressureAtMaxSlope = 0.0;
    double m_pressureAtMinSlope = 0.0;
    int64_t m_previousMinTime = 0;
    double m_heartRate = 0.0;
    int64_t m_allCycles = 0;
    CKymCycleWatch m_watch;
};

class CKymOnlinePVLoopCalc : public CKymOnlineGenericCalcFn
{
public:
    static constexpr size_t SUM_COUNT = 42;
    static constexpr size_t RESULT_COUNT = 20;

    explicit CKymOnlinePVLoopCalc(CKymOnlineCalcData& data);
    bool Calculate(const float* frame) override;

private:
    void CompleteCycle(double p, double v);

    int32_t m_pressureChannel = 0;
    int32_t m_volumeChannel = 0;
    CKymCycleThresholds m_thresholds;
    double m_midLevel = 0.0;
    CKymCycleDetector m_cycle;
    CKymSmoothedSlope m_pressureSlope;
    CKymSmoothedSlope m_volumeSlope;
    int64_t m_counter = 0;
    double m_maxP = 0.0, m_minP = 0.0;
    double m_maxV = 0.0, m_minV = 0.0;
    double m_maxDp = 0.0, m_minDp = 0.0;
    double m_maxPower = 0.0;
    double m_loopArea = 0.0;
    double m_pScale = 1.0, m_pOffset = 0.0;
    double m_vScale = 1.0, m_vOffset = 0.0;
    double m_eMax = 0.0, m_eMin = 0.0;
    double m_endSystolicP = 0.0, m_endSystolicV = 0.0;
    double m_endDiastolicP = 0.0, m_endDiastolicV = 0.0;
    double m_previousP = 0.0, m_previousV = 0.0;
    double m_heartRate = 0.0;
    int64_t m_allCycles = 0;
    CKymCycleWatch m_watch;
};
