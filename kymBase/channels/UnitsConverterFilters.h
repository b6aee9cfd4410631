#pragma once
// Units converters that filter: lead-off detector, biquad high-pass and notch,
// FIR high-pass with dropout hold, mid-scale dropout hold, Savitzky-Golay.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "analysis/KymFilter.h"
#include "analysis/BiquadFilter.h"
#include "channels/UnitsConverter.h"

// Peak-to-peak of the 50 Hz low-passed value over ten periods of 31.2 Hz,
// less 260, divided by 5; updated once per period.
class CKymHardwareLeadOffCh final : public CKymHardwareChUnitsConverter
{
public:
    CKymHardwareLeadOffCh(float slope, float offset, float rate);
    float Convert(const float& raw) override;
    ~CKymHardwareLeadOffCh() override;
    int32_t GetPeriod() const { return m_period; }

private:
    int32_t m_countdown;
    int32_t m_period;
    float m_lastResult = 0.0f;
    float m_max = -10000000.0f;
    float m_min = 10000000.0f;
    CBiquadFilter m_filter;
};

// Primed biquad high-pass; cut-off in thousandths of a hertz.
class CKymHardwareFilterCh final : public CKymHardwareChUnitsConverter
{
public:
    CKymHardwareFilterCh(float slope, float offset, float rate, int cutoffMilliHz, int priming);
    float Convert(const float& raw) override;
    ~CKymHardwareFilterCh() override;

private:
    CBiquadFilter m_filter;
};

// Notch at f hertz, and at 2f when harmonic is not 0.
class CKymHardwareNotchFilterCh final : public CKymHardwareChUnitsConverter
{
public:
    CKymHardwareNotchFilterCh(float slope, float offset, float rate, int frequencyHz, int harmonic);
    float Convert(const float& raw) override;
    ~CKymHardwareNotchFilterCh() override;

private:
    CBiquadFilter m_filter;
};

// Replaces a zero, and a lone mid-scale word (32768) while the last accepted
// word was away from mid-scale, by the last accepted word (up to four in a row).
class CDropoutHold
{
public:
    static constexpr float MID_SCALE = 32768.0f;
    // Returns true when the held value stands in for x; resetCountOnAccept
    // distinguishes the two devices' rules. Inline: it runs for every raw sample.
    bool Hold(float x, bool resetCountOnAccept)
    {
        if (x == 0.0f)
            return true;
        if (x == MID_SCALE && (m_held > MID_SCALE + 100.0f || m_held < MID_SCALE - 100.0f))
        {
            if (++m_holdCount < 5)
                return true;
            m_holdCount = 0;
            m_held = x;
            return false;
        }
        if (resetCountOnAccept)
            m_holdCount = 0;
        m_held = x;
        return false;
    }
    float GetHeld() const { return m_held; }

private:
    float m_held = 0.0f;
    int32_t m_holdCount = 0;
};

// FIR high-pass with optional 50/60 Hz notch (option 3) or dropout hold (option 4).
class CKymHardwareFIRFilterCh final : public CKymHardwareChUnitsConverter
{
public:
    // Longest FIR accepted; a lower cut-off is served by this many taps.
    static constexpr int32_t MAX_TAPS = 65535;

    CKymHardwareFIRFilterCh(float slope, float offset, float rate, int cutoffMilliHz, int option);
    float Convert(const float& raw) override;
    ~CKymHardwareFIRFilterCh() override;
    const CKymFilter& GetFilter() const { return m_fir; }

private:
    CKymFilter m_fir;
    CBiquadFilter m_notch;
    bool m_notchOn;
    bool m_dropoutOn;
    CDropoutHold m_hold;
};

// Dropout hold followed by an optional primed high-pass.
class CKymHardwareChMU5NIVO final : public CKymHardwareChUnitsConverter
{
public:
    CKymHardwareChMU5NIVO(float slope, float offset, float rate, int cutoffMilliHz, int priming);
    float Convert(const float& raw) override;
    void ConvertRun(const float* raw, double* out, size_t n) override;
    ~CKymHardwareChMU5NIVO() override;

private:
    // The scaled word, or the scaled held word in its place.
    float Held(CDropoutHold& hold, float raw) const { return Scale(hold.Hold(raw, true) ? hold.GetHeld() : raw); }

    CDropoutHold m_hold;
    CBiquadFilter m_filter;
    double m_cutoffHz;
};

// Savitzky-Golay filter over a window of 2h + 1 milliseconds. Selector d:
// 0 moving average, 1 quadratic smoothing, 2 first derivative (coefficient 0
// weighs the newest sample).
class CKymHardwareSAVITSKYCh final : public CKymHardwareChUnitsConverter
{
public:
    CKymHardwareSAVITSKYCh(float slope, float offset, float rate, int halfWidthMs, int selector);
    void Configure(float rate, int halfWidthMs, int selector);
    float Convert(const float& raw) override;
    void ConvertRun(const float* raw, double* out, size_t n) override;
    ~CKymHardwareSAVITSKYCh() override;

    int32_t GetCount() const { return m_count; }
    const std::vector<double>& GetCoefficients() const { return m_coefficients; }

private:
    // What one sample changes besides the input line: a run keeps it in locals
    // (the line's stores could otherwise alias the sums and force them to memory).
    struct StepState
    {
        int32_t position = 0;
        int32_t untilRefresh = 0;
        int32_t nonFinite = 0; // NaNs and infinities in the window
        double moments[3] = {};
    };
    float Step(StepState& state, float raw);
    void FitQuadratic();
    void RefreshMoments(StepState& state) const;
    double DotProduct(size_t newest) const;

    int32_t m_count = 0;              // N
    std::vector<double> m_input;      // 2N: each sample twice, so any window is contiguous
    std::vector<double> m_coefficients;
    int32_t m_half = 0;
    CBiquadFilter m_filter;

    // The coefficients are a quadratic e0 + e1 j + e2 j^2 in the offset j of a tap
    // from the window's centre, so the output is e0 M0 + e1 M1 + e2 M2 with Mp the
    // window's sums of j^p times the sample, which move in constant time per sample.
    // They are summed afresh once per window so rounding cannot build up.
    bool m_quadratic = false;
    double m_e[3] = {};
    StepState m_state;
};

// Conductance 1,000,000 / v, smoothed over 601 ms.
class CKymHardwareMUN_GSRCh final : public CKymHardwareChUnitsConverter
{
public:
    CKymHardwareMUN_GSRCh(float slope, float offset, float rate);
    float Convert(const float& raw) override;
    ~CKymHardwareMUN_GSRCh() override;

private:
    CKymHardwareSAVITSKYCh m_smoother;
};
