#pragma once
// Units converters: turn one raw sample of a hardware channel into units.
// The base applies slope and offset; each subclass adds what a sensor or
// amplifier needs. One Convert call per raw sample on the acquisition thread:
// no allocation, no locks, state kept between calls.
#include <cstddef>
#include <cstdint>
#include "foundation/TruncateToInt.h"

class CKymHardwareChUnitsConverter
{
public:
    CKymHardwareChUnitsConverter(float slope, float offset) : m_slope(slope), m_offset(offset) {}
    virtual float Convert(const float& raw);
    // The batch form of Convert: out[i] = Convert(raw[i]) for i < n, in order, the
    // same values bit for bit and the same state after. Converters with state on
    // the hot path override it so that one loop runs their steps without a call each.
    virtual void ConvertRun(const float* raw, double* out, size_t n);
    virtual ~CKymHardwareChUnitsConverter();

    float GetSlope() const { return m_slope; }
    float GetOffset() const { return m_offset; }
    void SetSlopeOffset(float slope, float offset)
    {
        m_slope = slope;
        m_offset = offset;
    }

protected:
    // v = slope x raw + offset, in 32-bit float arithmetic.
    float Scale(const float& raw) const { return m_slope * raw + m_offset; }

    float m_slope;
    float m_offset;
};

// Low eight bits of the truncated raw word with their nibbles swapped.
class CKymHardware55xDoutCh final : public CKymHardwareChUnitsConverter
{
public:
    using CKymHardwareChUnitsConverter::CKymHardwareChUnitsConverter;
    float Convert(const float& raw) override;
    ~CKymHardware55xDoutCh() override;
};

// The raw value when at most 32000, else 0.
class CKymHardwareAudioBeep final : public CKymHardwareChUnitsConverter
{
public:
    using CKymHardwareChUnitsConverter::CKymHardwareChUnitsConverter;
    float Convert(const float& raw) override;
    void ConvertRun(const float* raw, double* out, size_t n) override;
    ~CKymHardwareAudioBeep() override;
};

// Thermistor lookup over one of the five 51-entry tables (0 to 50 degrees C).
// Values beyond the table's ends give 0 or 50 degrees; a NaN holds the last result.
class CThermistorLookup
{
public:
    static constexpr int TABLE_SIZE = 51;
    // Table k = 1..5; any other number selects table 1.
    static const double* GetTable(int k);

    explicit CThermistorLookup(int table);
    double Lookup(double v);
    int32_t GetCursor() const { return m_cursor; }

private:
    const double* m_table;
    double m_lastResult = 0.0;
    double m_lastValue = 0.0;
    double m_lo = 0.0; // the two table values around the last value
    double m_hi = 0.0;
    int32_t m_cursor = 25;
};

class CKymHardwareTemperatureCh final : public CKymHardwareChUnitsConverter
{
public:
    // table 2, 3, 4 or 5 selects that table, anything else table 1.
    CKymHardwareTemperatureCh(float slope, float offset, int table);
    float Convert(const float& raw) override;
    ~CKymHardwareTemperatureCh() override;

private:
    CThermistorLookup m_lookup;
};

// Always on the 10 kOhm table.
class CKymHardwareBioTempCh final : public CKymHardwareChUnitsConverter
{
public:
    CKymHardwareBioTempCh(float slope, float offset);
    float Convert(const float& raw) override;
    ~CKymHardwareBioTempCh() override;

private:
    CThermistorLookup m_lookup;
};

// v when v is 0, else 2,000,000 / (v - 200).
class CKymHardwareZVBIOCh final : public CKymHardwareChUnitsConverter
{
public:
    using CKymHardwareChUnitsConverter::CKymHardwareChUnitsConverter;
    float Convert(const float& raw) override;
    ~CKymHardwareZVBIOCh() override;

private:
    float m_lastResult = 0.0f;
};

// v when v is 0, else 787,000 / v - 15.
class CKymHardwareGSRCh final : public CKymHardwareChUnitsConverter
{
public:
    using CKymHardwareChUnitsConverter::CKymHardwareChUnitsConverter;
    float Convert(const float& raw) override;
    ~CKymHardwareGSRCh() override;

private:
    float m_lastResult = 0.0f;
};

// 0 for an over-range raw word or v <= 0, else 1,000,000 / v.
class CKymHardwareGSR756Ch final : public CKymHardwareChUnitsConverter
{
public:
    using CKymHardwareChUnitsConverter::CKymHardwareChUnitsConverter;
    float Convert(const float& raw) override;
    ~CKymHardwareGSR756Ch() override;
};

// 0 below 0.5, else v.
class CKymHardwareOVBIOCh final : public CKymHardwareChUnitsConverter
{
public:
    using CKymHardwareChUnitsConverter::CKymHardwareChUnitsConverter;
    float Convert(const float& raw) override;
    ~CKymHardwareOVBIOCh() override;
};

// max(0, v).
class CKymHardwareMVBIO_OhmCh final : public CKymHardwareChUnitsConverter
{
public:
    using CKymHardwareChUnitsConverter::CKymHardwareChUnitsConverter;
    float Convert(const float& raw) override;
    ~CKymHardwareMVBIO_OhmCh() override;
};

class CKymHardwareICGCh final : public CKymHardwareChUnitsConverter
{
public:
    using CKymHardwareChUnitsConverter::CKymHardwareChUnitsConverter;
    float Convert(const float& raw) override;
    ~CKymHardwareICGCh() override;
};

class CKymHardwareTalloRespCh final : public CKymHardwareChUnitsConverter
{
public:
    using CKymHardwareChUnitsConverter::CKymHardwareChUnitsConverter;
    float Convert(const float& raw) override;
    ~CKymHardwareTalloRespCh() override;
};

// The raw value unchanged.
class CKymHardwareMU5DoutCh final : public CKymHardwareChUnitsConverter
{
public:
    using CKymHardwareChUnitsConverter::CKymHardwareChUnitsConverter;
    float Convert(const float& raw) override;
    ~CKymHardwareMU5DoutCh() override;
};

// v x 125.
class CKymHardwarePelkoLeadOffCh final : public CKymHardwareChUnitsConverter
{
public:
    using CKymHardwareChUnitsConverter::CKymHardwareChUnitsConverter;
    float Convert(const float& raw) override;
    ~CKymHardwarePelkoLeadOffCh() override;
};

class CKymHardwarePelkoLeadOffPosNegCh final : public CKymHardwareChUnitsConverter
{
public:
    using CKymHardwareChUnitsConverter::CKymHardwareChUnitsConverter;
    float Convert(const float& raw) override;
    ~CKymHardwarePelkoLeadOffPosNegCh() override;
};

// v limited to [bottom, top].
class CKymHardwareClampDataCh final : public CKymHardwareChUnitsConverter
{
public:
    CKymHardwareClampDataCh(float slope, float offset, float top, float bottom);
    float Convert(const float& raw) override;
    ~CKymHardwareClampDataCh() override;

private:
    float m_top;
    float m_bottom;
};

// Sum of the newest three values less the sum of the three before them.
class CSlopeDetector
{
public:
    float Step(float v);

private:
    float m_values[3] = {0, 0, 0}; // v[n-1], v[n-2], v[n-3]
    float m_sums[4] = {0, 0, 0, 0}; // S[n-1], S[n-2], S[n-3], S[n-4]
};

class CKymHardwareDerivativeCh final : public CKymHardwareChUnitsConverter
{
public:
    using CKymHardwareChUnitsConverter::CKymHardwareChUnitsConverter;
    float Convert(const float& raw) override;
    ~CKymHardwareDerivativeCh() override;

private:
    CSlopeDetector m_detector;
};

class CKymHardwareRespCh final : public CKymHardwareChUnitsConverter
{
public:
    using CKymHardwareChUnitsConverter::CKymHardwareChUnitsConverter;
    float Convert(const float& raw) override;
    ~CKymHardwareRespCh() override;

private:
    CSlopeDetector m_detector;
};

// Saturating conversions of values that may come from a device or a settings
// file: NaN gives 0, values beyond the target range its nearest end.
inline int32_t TruncToInt32(double x) { return TruncateToInt32(x); }
uint32_t TruncToUInt32(double x);
