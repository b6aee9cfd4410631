#pragma once
// Pulse-oximetry and pulse converters.
#include <cstdint>
#include "analysis/BiquadFilter.h"
#include "channels/MovingAverageFilter.h"
#include "channels/UnitsConverter.h"
#include "channels/UnitsConverterFilters.h"

// Each raw word holds red (bits 16..31) and infrared (bits 0..15); SpO2 once per
// second, reported after four equal estimates in a row.
class CKymHardwareSPO2Ch final : public CKymHardwareChUnitsConverter
{
public:
    CKymHardwareSPO2Ch(float slope, float offset, float rate);
    float Convert(const float& raw) override;
    ~CKymHardwareSPO2Ch() override;

private:
    float m_output = 80.0f;
    int32_t m_red = 0;
    int32_t m_infrared = 0;
    double m_redAC = 0, m_redDC = 0, m_irAC = 0, m_irDC = 0;
    int32_t m_lastEstimate = 0;
    int32_t m_estimate = 0;
    int32_t m_repeatCount = 0;
    int32_t m_sampleCounter = 0;
    float m_window;
    MovingAverageFilter m_redWindow;
    MovingAverageFilter m_irWindow;
};

// Red and infrared samples alternate (bit 15 set = red); the ratio is evaluated
// at every sample and the reported value moves through two slow filters.
class CKymHardwareMU5SPO2Ch final : public CKymHardwareChUnitsConverter
{
public:
    CKymHardwareMU5SPO2Ch(float slope, float offset, float rate);
    float Convert(const float& raw) override;
    ~CKymHardwareMU5SPO2Ch() override;

private:
    void Accept(int32_t a);

    float m_output = 80.0f;
    int32_t m_red = 0;
    int32_t m_infrared = 0;
    double m_redAC = 0, m_redDC = 0, m_irAC = 0, m_irDC = 0;
    int32_t m_lastValue = 80;
    int32_t m_estimate = 0;
    int32_t m_stableCount = 0;
    int32_t m_sampleCounter = 0;
    float m_rate;
    MovingAverageFilter m_redWindow;
    MovingAverageFilter m_irWindow;
    CBiquadFilter m_irSmoother;
    CBiquadFilter m_redSmoother;
    CBiquadFilter m_slowFilter;
    CBiquadFilter m_fastFilter;
};

// Slew limiter state shared by the pulse converter and the online pulse calculation.
class CPulseSlewLimiter
{
public:
    // Returns the limited value; count counts samples up to 1001 before limiting starts.
    float Step(float x);
    bool IsFirst() const { return m_count == 0.0f; }
    float GetPrevious() const { return m_previous; }
    int32_t GetDirection() const { return m_direction; }

private:
    float m_previous = 0.0f;
    float m_count = 0.0f;
    int32_t m_direction = 0;
};

// Slew-limited pulse waveform, then the Savitzky-Golay first derivative over 301 ms.
class CKymHardwareMu5PulseCh final : public CKymHardwareChUnitsConverter
{
public:
    CKymHardwareMu5PulseCh(float slope, float offset, float rate);
    float Convert(const float& raw) override;
    void ConvertRun(const float* raw, double* out, size_t n) override;
    ~CKymHardwareMu5PulseCh() override;
    const CPulseSlewLimiter& GetLimiter() const { return m_limiter; }

private:
    CKymHardwareSAVITSKYCh m_smoother;
    CPulseSlewLimiter m_limiter;
};
