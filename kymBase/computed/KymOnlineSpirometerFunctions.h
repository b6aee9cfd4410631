#pragma once
// Spirometer volume integrators of function type 4 whose flow head is described by
// the extra parameters: a calibration table (CKymOnlineNLSpirometerVolume, and on a
// mixing chamber CKymOnlineNLSpiroMixingChamberVol with a drifting zero) or a fixed
// polynomial (CKymMUOnlineSpirometerVolume). Each integrates source 1 (flow) into a
// volume after a baseline phase that finds the flow's zero, corrected for gas
// temperature, pressure and water vapour.
//
// Extra parameters: [0] barometric pressure (mmHg), [1] gas temperature, [2] water
// vapour pressure (mmHg), [3] flow-head kind, [4] second temperature, [6] fixed
// offset switch, [7] table step, [8] table mode, [9] table volume scale,
// [10] polynomial head, [11] live pressure switch, [13] onward the table.
#include "analysis/KymFilter.h"
#include "computed/KymOnlineGenericFn.h"

#include <cstdint>
#include <memory>
#include <vector>

// What all three share: baseline phase, gas factors, the table lookup.
class CKymOnlineSpirometerBase : public CKymOnlineGenericFn
{
public:
    ~CKymOnlineSpirometerBase() override;

    double GetVolumeScale() const { return m_volume_scale; }
    double GetExpirationFactor() const { return m_expiration_factor; }
    double GetTemperatureRatio() const { return m_temperature_ratio; }
    double GetZeroOffset() const { return m_zero_offset; }

    // Saturated water-vapour pressure (mmHg) at t degrees C: 0 below 15 degrees;
    // above 40 degrees the 40-degree value.
    static double SaturatedVapourPressure(double t);

protected:
    explicit CKymOnlineSpirometerBase(CCompChannelSettings& definition);
    // Calibration table from extra[13] on, its step, half length and mode.
    void SetUpTable();
    // The table-weighted increment of flow d to the volume; false when the flow is
    // beyond the table's reach (the sample adds nothing).
    bool AddTableFlow(double d);
    // Value of extra parameter k, 0 when there is none.
    double Extra(size_t k) const;
    // Pressure: the live pressure when chosen, else the entered one.
    double Pressure() const;

    int32_t m_baseline_start = 0;
    int32_t m_baseline_end = 0;
    double m_volume = 0.0;
    double m_sample_interval = 0.0;
    double m_zero_offset = 0.0;
    int64_t m_sample_count = 0;
    double m_volume_scale = 1.0;
    double m_temperature_ratio = 1.0;
    double m_expiration_factor = 1.0;
    std::vector<double> m_table;
    double m_table_step = 0.0;
    int32_t m_half_length = 0;
    int32_t m_last_table_index = 0;
    int32_t m_table_mode = 1;
    int32_t m_source = -1;
    bool m_usable = true; // false for a rate that is not above 0
};

// Resets and integration of the two heads that reset on a new breath.
class CKymOnlineResettingSpirometer : public CKymOnlineSpirometerBase
{
public:
    ~CKymOnlineResettingSpirometer() override;
    float Calculate(const float* frame) override;

protected:
    explicit CKymOnlineResettingSpirometer(CCompChannelSettings& definition);
    // Adds flow d (zero removed) to the volume.
    virtual void Integrate(double d) = 0;

    double m_previous_flow = 0.0;
    int32_t m_reset_interval = 0;
    int64_t m_since_reset = 0;
    int32_t m_reset_mode = 0;
    double m_last_flow = 0.0;
    double m_decay = 1.0; // reset mode 3: volume factor per sample
};

class CKymOnlineNLSpirometerVolume : public CKymOnlineResettingSpirometer
{
public:
    explicit CKymOnlineNLSpirometerVolume(CCompChannelSettings& definition);
    ~CKymOnlineNLSpirometerVolume() override;

protected:
    void Integrate(double d) override;
};

class CKymMUOnlineSpirometerVolume : public CKymOnlineResettingSpirometer
{
public:
    explicit CKymMUOnlineSpirometerVolume(CCompChannelSettings& definition);
    ~CKymMUOnlineSpirometerVolume() override;

protected:
    void Integrate(double d) override;
};

class CKymOnlineNLSpiroMixingChamberVol : public CKymOnlineSpirometerBase
{
public:
    explicit CKymOnlineNLSpiroMixingChamberVol(CCompChannelSettings& definition);
    ~CKymOnlineNLSpiroMixingChamberVol() override;
    float Calculate(const float* frame) override;

private:
    CKymFilter m_filter;
    int32_t m_drift_window = 0;
    int32_t m_drift_countdown = 0;
    double m_running_minimum = 1000000.0;
};

// Which of the classes above a type-4 definition's extra parameters choose (null for
// none of them: the plain spirometer of the sensor functions takes it).
std::unique_ptr<CKymOnlineGenericFn> BuildTableSpirometer(CCompChannelSettings& definition);
