#pragma once
// EEG band power and band-power ratio: sliding Blackman-windowed transforms of the
// source, one every fifth of a window, held on the output between analyses.
#include "analysis/KymFFT.h"
#include "computed/KymOnlineGenericFn.h"

#include <cstdint>
#include <vector>

// The ring of recent samples and the transform work arrays both functions share.
// Window length N; the first analysis comes after N + N/5 samples, later ones every
// N/5 samples, each over the N samples from the read position (which trails the
// newest sample). A length the transform cannot take, below 2 or too long leaves
// the function inactive: it answers 0 for ever.
class CKymOnlineSpectralWindow : public CKymOnlineGenericFn
{
public:
    // Longest window accepted from a definition (the ring holds ten windows).
    static constexpr int32_t MAX_WINDOW = 1 << 20;

    bool IsActive() const { return m_active; }
    int32_t GetWindowLength() const { return m_n; }

protected:
    CKymOnlineSpectralWindow(CCompChannelSettings& definition, int32_t n);
    // Stores x; true when an analysis is due, then m_real / m_imag hold the scaled
    // forward transform of the windowed samples. Call Advance after reading them.
    bool Push(double x);
    void Advance();

    std::vector<double> m_real;
    std::vector<double> m_imag;
    int32_t m_n = 0;

private:
    std::vector<float> m_ring;
    std::vector<double> m_window;
    CKymFFT m_fft;
    int32_t m_write = 0;
    int32_t m_read = 0;
    int32_t m_hop = 0;
    int32_t m_ring_length = 0;
    int32_t m_countdown = 0;
    bool m_active = false;
};

// Function type 12, sub-types 7 to 13 and 15: the power of source 1 between the lower
// edge (parameter 2, Hz) and the upper edge (parameter 1, Hz) over windows of
// rate / parameter 3 samples: the sum of re² + im² of the bins in the band.
class CKymOnlinePower : public CKymOnlineSpectralWindow
{
public:
    explicit CKymOnlinePower(CCompChannelSettings& definition);
    ~CKymOnlinePower() override;
    float Calculate(const float* frame) override;

    int32_t GetLowerBin() const { return m_lower_bin; }
    int32_t GetUpperBin() const { return m_upper_bin; }

private:
    float m_power = 0.0f;
    int32_t m_lower_bin = 0;
    int32_t m_upper_bin = 0;
    int32_t m_source = -1;
};

// Function type 12, sub-type 16: the summed power of the bands chosen by the bits of
// parameter 1 over that of the bands of parameter 2 (bit 0 alpha 8-11 Hz, bit 1 beta
// 12-39 Hz, bit 2 theta 4-6 Hz, bit 3 delta 1-2 Hz), over one-second windows
// (bins 1 Hz apart). 0 while the denominator is 0.
class CKymOnlinePowerRatio : public CKymOnlineSpectralWindow
{
public:
    explicit CKymOnlinePowerRatio(CCompChannelSettings& definition);
    ~CKymOnlinePowerRatio() override;
    float Calculate(const float* frame) override;
    float CalculateValue(float value) override;

private:
    float m_ratio = 0.0f;
    int32_t m_numerator_mask = 0;
    int32_t m_denominator_mask = 0;
    int32_t m_source = -1;
};
