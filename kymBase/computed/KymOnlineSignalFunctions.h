#pragma once
// Computed-channel functions that follow one signal sample by sample: time shift,
// integral, derivative, the FIR filters (window design, smoothing, EEG bands), the
// mains notch and the event-marker line. Each reads its source channel numbers and
// parameters once at construction; Calculate allocates nothing.
#include "analysis/KymFilter.h"
#include "computed/KymOnlineRawData.h"

#include <cstdint>

class CSampleStore;

// Type 18: the recorded channel copies source 1; the shift itself is applied when
// the block is recomputed.
class CKymOnlineTimeShiftData : public CKymOnlineRawData
{
public:
    using CKymOnlineRawData::CKymOnlineRawData;
};

// State of the trapezoidal integrator, shared by the per-sample function and the
// block routine (the block-wise recomputation fills it as the construction does).
struct CIntegratorState
{
    double integral = 0.0;
    double previous_difference = 0.0;
    int32_t reset_period = 0;   // samples
    int32_t reset_counter = 0;
    int32_t reset_mode = 0;     // 0/5 none, 1 periodic, 2 at a rising zero crossing, 3 leak, 4 hold per period
    double step_factor = 0.0;   // half the sample interval
    int32_t kind = 0;           // 0 plain, 1 absolute, 2 positive part, 3 negative part
    int32_t baseline_length = 0; // samples averaged into the baseline
    double baseline = 0.0;
    double sample_rate = 0.0;
    double output = 0.0;

    // Filled from a definition as the integrator's construction does.
    static CIntegratorState FromDefinition(const CCompChannelSettings& definition);
    // exp(-reset period / sample rate), the factor of the leaking reset; 0 without a rate.
    double LeakFactor() const;
    // The reset step; `rising` is the value whose rise through zero resets in mode 2.
    void Reset(double rising, double leak);
    // The integration step of difference d; `sign` decides for the one-sided kinds.
    void Integrate(double d, double sign);
};

// Type 2: integral of source 1 less a baseline, with optional resets.
class CKymOnlineIntegrator : public CKymOnlineGenericFn
{
public:
    explicit CKymOnlineIntegrator(CCompChannelSettings& definition);
    float Calculate(const float* frame) override;

private:
    CIntegratorState m_state;
    int32_t m_baseline_count = 0;
    double m_leak;
    int32_t m_source;
};

// Block routine of the integrator over the first n samples of input into output
// (n is limited to both stores' sizes). Returns 0.
int32_t IntegrateBlock(CIntegratorState& state, const CSampleStore& input, CSampleStore& output, int32_t n);

// Type 3: slope of the three-sample mean over three samples.
class CKymOnlineDerivative : public CKymOnlineGenericFn
{
public:
    explicit CKymOnlineDerivative(CCompChannelSettings& definition);
    float Calculate(const float* frame) override;

private:
    double m_inputs[3] = {0.0, 0.0, 0.0}; // newest first
    double m_sums[4] = {0.0, 0.0, 0.0, 0.0}; // newest first
    double m_factor;
    int32_t m_source;
};

// Types 7 (other than the notch), 8 and the EEG band filters of type 12: source 1
// through a CKymFilter designed from the definition (which may raise its tap count).
class CKymFilterCalculation : public CKymOnlineGenericFn
{
public:
    explicit CKymFilterCalculation(CCompChannelSettings& definition);
    float Calculate(const float* frame) override;
    const CKymFilter& GetFilter() const { return m_filter; }

private:
    CKymFilter m_filter;
    int32_t m_source;
};

// Type 7, sub-type 1: mains notch at parameter 1 Hz, with optional notches at the
// third (parameter 2 > 0) and second (parameter 3 > 0) harmonic, as cascaded
// second-order sections.
class CKymNotchFilterCalculation : public CKymOnlineGenericFn
{
public:
    struct CSection
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        double Filter(double x);
    };

    explicit CKymNotchFilterCalculation(CCompChannelSettings& definition);
    float Calculate(const float* frame) override;
    float CalculateValue(float value) override;
    const CSection& GetSection(int k) const { return m_sections[k]; }
    // The pole radius for a notch at f (frequency over sample rate).
    static double PoleRadius(double f);

private:
    CSection m_sections[3]; // fundamental, third harmonic, second harmonic
    bool m_second;
    bool m_third;
    double m_last = 0.0;
    int32_t m_source;
};

// The event code 0 to 15 of an event-marker voltage (line 0 is bit value 8, line 3 bit value 1).
int32_t DecodeEventMarkerLevel(float voltage);

// Type 19 (other than 4): 1 while source 1's event code holds the sub-type's line
// bit, from the (sample rate / 20)-th consecutive such sample on; else 0.
class CKymOnlineEventMarketData : public CKymOnlineGenericFn
{
public:
    explicit CKymOnlineEventMarketData(CCompChannelSettings& definition);
    float Calculate(const float* frame) override;

private:
    int32_t m_countdown;
    int32_t m_reload;
    int32_t m_bit;
    int32_t m_source;
};
