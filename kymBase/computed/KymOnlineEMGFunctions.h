#pragma once
// Timed EMG measures (function type 25): RMS, average rectified value and
// Teager-Kaiser energy over a sliding window of parameter 1 ms, after removing the
// mean of the first parameter 2 seconds; MVC is the RMS relative to a reference
// (parameter 4); the threshold function marks the samples at or above parameter 1.
// Sample by sample (CalculateValue, and Calculate on source 1) and block-wise
// (CalculateBlock, smoothed by a centred moving average of parameter 3 samples).
#include "computed/KymOnlineGenericFn.h"

#include <cstdint>
#include <vector>

// The window, mean and ring the three windowed measures share. A window below one
// sample (or a zero rate) gives a channel of zeros.
class CKymOnlineEMGtimedFn : public CKymOnlineGenericFn
{
public:
    // Longest window accepted from a definition, in samples.
    static constexpr float MAX_WINDOW = 1 << 22;

    ~CKymOnlineEMGtimedFn() override;
    float Calculate(const float* frame) override;
    float CalculateValue(float value) override;
    int32_t CalculateBlock(const CSampleStore& input, CSampleStore& output) override;

protected:
    // ringFactor: ring entries per window sample (2 for the energy, whose window is
    // kept twice so that it is contiguous).
    CKymOnlineEMGtimedFn(CCompChannelSettings& definition, int ringFactor);
    // The value of one sample after mean removal (v = x - mean), ring index i.
    virtual double Step(double v, size_t i) = 0;
    // The block of one measure before smoothing; `mean` already known.
    virtual void Block(const CSampleStore& input, CSampleStore& output, double mean) = 0;
    // Re-forms the running sum from the window when it is not finite.
    void RecoverSum();
    // Block-wise result after smoothing (the MVC scales it).
    virtual void FinishBlock(CSampleStore& /*output*/) {}

    float m_n = 0.0f;       // window, samples
    float m_b = 0.0f;       // mean length, samples (0: no mean removal)
    float m_s = 0.0f;       // smoothing length, samples
    double m_mean = 0.0;
    int32_t m_counter = -1;
    double m_sum = 0.0;
    int32_t m_index = 0;
    double m_last = 0.0;
    std::vector<double> m_ring;
    size_t m_window = 0;    // trunc(N); 0 = no window
    int32_t m_source = -1;
};

// A window of squares or magnitudes summed, slid one sample per output.
class CKymOnlineEMGtimedRMSFn : public CKymOnlineEMGtimedFn
{
public:
    explicit CKymOnlineEMGtimedRMSFn(CCompChannelSettings& definition);
    ~CKymOnlineEMGtimedRMSFn() override;

protected:
    double Step(double v, size_t i) override;
    void Block(const CSampleStore& input, CSampleStore& output, double mean) override;
};

class CKymOnlineEMGtimedARVFn : public CKymOnlineEMGtimedFn
{
public:
    explicit CKymOnlineEMGtimedARVFn(CCompChannelSettings& definition);
    ~CKymOnlineEMGtimedARVFn() override;

protected:
    double Step(double v, size_t i) override;
    void Block(const CSampleStore& input, CSampleStore& output, double mean) override;
};

class CKymOnlineEMGtimedTKEFn : public CKymOnlineEMGtimedFn
{
public:
    explicit CKymOnlineEMGtimedTKEFn(CCompChannelSettings& definition);
    ~CKymOnlineEMGtimedTKEFn() override;

protected:
    double Step(double v, size_t i) override;
    void Block(const CSampleStore& input, CSampleStore& output, double mean) override;
};

// RMS divided by the reference (per cent of it block-wise) when the reference is above 0.
class CKymOnlineEMGMVCFn : public CKymOnlineEMGtimedRMSFn
{
public:
    explicit CKymOnlineEMGMVCFn(CCompChannelSettings& definition);
    ~CKymOnlineEMGMVCFn() override;
    float CalculateValue(float value) override;

protected:
    void FinishBlock(CSampleStore& output) override;

private:
    double m_mvc;
};

// 1 at or above the threshold, else 0; block-wise, runs shorter than parameter 2 ms
// take the state that follows them.
class CKymOnlineEMGThresholdFn : public CKymOnlineGenericFn
{
public:
    explicit CKymOnlineEMGThresholdFn(CCompChannelSettings& definition);
    ~CKymOnlineEMGThresholdFn() override;
    float Calculate(const float* frame) override;
    float CalculateValue(float value) override;
    int32_t CalculateBlock(const CSampleStore& input, CSampleStore& output) override;

private:
    float m_threshold;
    float m_min_run;
    int32_t m_calls = 0;
    int32_t m_source = -1;
};
