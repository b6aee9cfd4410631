#pragma once
// Block-wise signal shaping used by the recomputation of whole blocks: the amplitude
// window filter (function type 7, sub-type 2, "Window") and the thermistor
// linearisation of the temperature channels (function type 21).
#include "computed/KymOnlineGenericFn.h"

#include <cstdint>

// Passes the samples inside [lower, upper] (parameters 2 and 3). Mode (parameter 1):
// 0 every sample inside; 1 only excursions that enter from below and fall back
// below without crossing the upper limit; 2 only those that enter from above and
// return above. Everything else becomes 0.
class CKymWindowFilterFunction : public CKymOnlineGenericFn
{
public:
    explicit CKymWindowFilterFunction(CCompChannelSettings& definition);
    ~CKymWindowFilterFunction() override;
    // `out` must hold count samples; count is limited to both stores. Returns 0.
    int32_t FilterBlock(const CSampleStore& in, CSampleStore& out, int32_t count) const;

private:
    int32_t m_mode;
    float m_lower;
    float m_upper;
};

// Temperature in degrees C (or F with parameter 1 set) from a thermistor reading
// scaled by slope (parameter 2) and offset (parameter 3), by its 51-point table
// (0 to 50 degrees): mode (sub-type) 2 a resistance table (ohms), 1 and others two
// voltage tables. Readings beyond the table extrapolate from its end intervals.
class CkymTemperature
{
public:
    static constexpr int TABLE_SIZE = 51;

    explicit CkymTemperature(const CCompChannelSettings& definition);
    virtual ~CkymTemperature();
    // `out` must hold count samples; count is limited to both stores. Returns 0.
    // A NaN reading gives NaN.
    int32_t ConvertBlock(const CSampleStore& in, CSampleStore& out, int32_t count) const;

private:
    int32_t m_mode;
    float m_rate;
    int32_t m_fahrenheit;
    float m_slope;
    float m_offset;
};
