#pragma once
// The gas-exchange online calculations: breath by breath from a metabolic cart,
// period by period from a mixing chamber, and the OSB blocks (pulse, SpO2, CO2
// and heart-rate variability).
#include <vector>

#include "analysis/KymFFT.h"
#include "computed/KymOnlineGenericCalcFn.h"

// The formulas the metabolic calculations share.
namespace KymMetabolic
{
// Weir: (3.94 x VO2 + 1.1 x VCO2) x 1.44.
double EnergyExpenditure(double vo2, double vco2);
// Relative VO2 x 10 / 35.
double Mets(double relativeVo2);
// (1 - RER) x 100 / 0.3, limited to 0 to 100 (a non-number stays one).
double FatShare(double rer);
// Caloric equivalent of oxygen (Lusk) at the respiratory quotient, 0.70 to 1.00.
double CaloricEquivalent(double rer);
} // namespace KymMetabolic

class CKymOnlineMBCartCalc : public CKymOnlineGenericCalcFn
{
public:
    static constexpr size_t RESULT_COUNT = 13;

    explicit CKymOnlineMBCartCalc(CKymOnlineCalcData& data);
    bool Calculate(const float* frame) override;

private:
    void RestartBreath();
    void WriteRow();

    int32_t m_o2Channel = 0;
    int32_t m_co2Channel = 0;
    int32_t m_volumeChannel = 0;
    CKymCycleThresholds m_thresholds;
    CKymCycleDetector m_cycle;
    int64_t m_counter = 0;
    float m_breathRate = 0.0f;
    int32_t m_breathsLeft = 0;
    int32_t m_breathsInRow = 0;
    int32_t m_rowNumber = 0;
    double m_co2Max = 0.0;
    double m_o2Min = 100.0;
    double m_volumeMax = 0.0;
    double m_volumeMin = 10000.0;
    double m_sumO2Min = 0.0;
    double m_sumCo2Max = 0.0;
    double m_sumTidalVolume = 0.0;
    double m_sumBreathRate = 0.0;
    double m_sumTime = 0.0;
    CKymCycleWatch m_watch;
};

class CKymOnlineMixingChamberCalc : public CKymOnlineGenericCalcFn
{
public:
    // barometricMmHg: the acquisition's barometric pressure (760 without a reading).
    CKymOnlineMixingChamberCalc(CKymOnlineCalcData& data, double barometricMmHg = 760.0);
    bool Calculate(const float* frame) override;

    int32_t GetPeriodLength() const { return m_periodLength; }
    double GetInspiredN2() const { return m_inspiredN2; }
    float GetBtpsFactor() const { return m_btps; }

private:
    int32_t m_o2Channel = 0;
    int32_t m_co2Channel = 0;
    int32_t m_volumeChannel = 0;
    int32_t m_heartRateChannel = -1; // -1: absent
    int32_t m_powerChannel = -1;
    int32_t m_respirationChannel = -1;
    int32_t m_periodLength = 1;
    double m_inspiredO2 = 0.0;
    double m_inspiredCo2 = 0.0;
    double m_inspiredN2 = 0.0;
    double m_weight = 1.0;
    float m_btps = 1.0f;
    int32_t m_samplesInPeriod = 0;
    int64_t m_counter = 0;
    int32_t m_periodNumber = 0;
    double m_previousVolume = 0.0;
    double m_sumO2 = 0.0;
    double m_sumCo2 = 0.0;
    double m_sumHeartRate = 0.0;
    double m_sumPower = 0.0;
    double m_sumRespiration = 0.0;
};

class CKymOnlineOSBCalc : public CKymOnlineGenericCalcFn
{
public:
    // The channel number of "None" in the record's list: no such channel.
    static constexpr int32_t NO_CHANNEL = -1;

    explicit CKymOnlineOSBCalc(CKymOnlineCalcData& data);
    bool Calculate(const float* frame) override;

    int32_t GetBlockLength() const { return m_blockLength; }
    // First and one-past-last bins of the low and high band.
    int32_t GetLowBandFirst() const { return m_lowFirst; }
    int32_t GetLowBandEnd() const { return m_lowEnd; }
    int32_t GetHighBandFirst() const { return m_highFirst; }
    int32_t GetHighBandEnd() const { return m_highEnd; }

private:
    double BandPower(int32_t first, int32_t end) const;
    int32_t SourceAt(size_t i) const;

    int32_t m_pulseChannel = 0;
    int32_t m_co2Channel = 0;
    int32_t m_spo2Channel = 0;
    int32_t m_blockLength = 1;
    int32_t m_lowFirst = 0, m_lowEnd = 0, m_highFirst = 0, m_highEnd = 0;
    bool m_transformUsable = false;

    CKymCycleDetector m_breath;
    double m_breathMax = 0.0;
    double m_breathRate = 0.0;
    CKymCycleDetector m_beat;
    double m_beatMax = 0.0;
    double m_beatMin = 0.0;
    double m_beatRate = 0.0;
    double m_beatPeriod = 0.0;
    double m_previousBeatPeriod = 0.0;

    double m_sumBreathMax = 0.0;
    double m_sumBreathRate = 0.0;
    double m_sumBeatRate = 0.0;
    double m_sumBeatExcursion = 0.0;
    double m_sumSpo2 = 0.0;
    int32_t m_breaths = 0;
    int32_t m_beats = 0;
    int32_t m_samplesInBlock = 0;
    int32_t m_blockNumber = 0;
    int64_t m_counter = 0;

    std::vector<double> m_re;
    std::vector<double> m_im;
    std::vector<double> m_weights;
    CKymFFT m_fft;
};
