#pragma once
// Respiratory channel functions that follow a flow or volume signal sample by
// sample: minute ventilation and the volume of the polynomial flow head.
#include "computed/KymOnlineSourcedFn.h"

// Function type 4, sub-type 9: minute ventilation from a volume signal (source 1).
// Every interval + 1 samples (interval = 15 s of samples) the output becomes four
// times the volume change since the last update.
class CKymOnlineSpiroVe : public CKymOnlineSourcedFn
{
public:
    explicit CKymOnlineSpiroVe(CCompChannelSettings& definition);
    ~CKymOnlineSpiroVe() override;

    float Calculate(const float* frame) override;
    float CalculateValue(float volume) override;

private:
    int32_t m_interval;    // trunc(sample rate × 15)
    double m_factor = 4.0; // 15 s → one minute
    int64_t m_counter = 0; // 64 bits: a long recording never wraps it
    double m_previous = 0.0;
    double m_output = 0.0;
};

// Function type 4, sub-types other than 3, 4, 5, 6 and 9 (unless a calibration-table
// spirometer claims the definition): volume from the flow signal (source 1) of a
// flow head with the response d × (9 - 1.05 d²), zeroed over a baseline stretch or
// at a fixed offset, with optional resets, gas corrections (sub-types 0, 2, 7, 8)
// and scale factors from the extra parameters.
class CKymOnlineSpirometerVolume : public CKymOnlineSourcedFn
{
public:
    explicit CKymOnlineSpirometerVolume(CCompChannelSettings& definition);
    ~CKymOnlineSpirometerVolume() override;

    float Calculate(const float* frame) override;

    // Construction results, for the settings report and tests.
    double GetVolumeScale() const { return m_volumeScale; }
    double GetTemperatureRatio() const { return m_temperatureRatio; }
    double GetExpirationFactor() const { return m_expirationFactor; }

private:
    void ApplyGasCorrection(const CCompChannelSettings& definition);

    int32_t m_baselineEnd = 0;
    int32_t m_baselineStart = 0;
    double m_volume = 0.0;
    double m_previousFlow = 0.0;
    int32_t m_resetInterval = 0;
    int64_t m_samplesSinceReset = 0; // 64-bit counters: a long recording never wraps them
    double m_stepFactor = 0.0;
    double m_zeroOffset = 0.0;
    int64_t m_sampleCount = 0;
    int32_t m_resetMode = 0;
    double m_volumeScale = 1.0;
    double m_lastFlowTerm = 0.0;
    double m_temperatureRatio = 1.0;
    double m_expirationFactor = 1.0;
};
