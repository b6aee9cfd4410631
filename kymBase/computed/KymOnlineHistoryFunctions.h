#pragma once
// Channel functions whose output depends on a short history of their source:
// the sonomicrometry outlier filter, the template match and the QRS rate.
#include "computed/KymOnlineMOBD_ECGData.h"
#include "computed/KymOnlineSourcedFn.h"

class CKymOnlineRateData;

#include <memory>
#include <span>
#include <vector>

// Function type 20, sub-types other than 0: a dimension signal (source 1) with
// isolated jumps removed. A change larger than the last two accepted changes plus a
// twentieth of the displayed range of source 1 is rejected and the last accepted
// value is held; a sample that is no number is rejected likewise.
class CKymOnlineSonoMicrometryOutliersData : public CKymOnlineSourcedFn
{
public:
    explicit CKymOnlineSonoMicrometryOutliersData(CCompChannelSettings& definition);
    ~CKymOnlineSonoMicrometryOutliersData() override;

    float Calculate(const float* frame) override;

private:
    double m_change = 0.0;
    double m_lastChange = 0.0;
    double m_changeBefore = 0.0;
    int64_t m_counter = 0; // never wraps in a long recording
    double m_lastValue = 0.0;
    double m_valueBefore = 0.0;
    double m_value = 0.0;
    double m_limit = 1000.0;
    double m_rangeTerm; // (displayed top - displayed bottom of source 1) / 20
};

// Function type 16: the last L samples of source 1 against an upper and a lower
// limit per position (extra parameters L to 2L-1 and 2L to 3L-1, L = parameter 2).
// When every sample of the window lies within its limits the output is the
// window's largest value, otherwise 0. A length that does not match the extra
// parameters (three runs of L) yields 0 throughout.
class CKymOnlineTemplateData : public CKymOnlineSourcedFn
{
public:
    explicit CKymOnlineTemplateData(CCompChannelSettings& definition);
    ~CKymOnlineTemplateData() override;

    float Calculate(const float* frame) override;
    int32_t GetLength() const { return m_length; }

private:
    int32_t m_length = 0;
    std::vector<double> m_upper;
    std::vector<double> m_lower;
    // Each sample is kept twice (at p and p + L) so that the window is one run.
    std::vector<double> m_ring;
    int32_t m_position = 0;
};

// Function type 11, sub-type 9: beats per minute of an ECG (source 1): the beat
// detector's output (KymOnlineMOBD_ECGData.h) drives the rate function (function
// type 1, sub-type 0) built on a copy of this definition, whose thresholds
// (parameters 1 and 2) apply to the detector's output.
class CKymOnlineQRSrate : public CKymOnlineSourcedFn
{
public:
    explicit CKymOnlineQRSrate(CCompChannelSettings& definition);
    ~CKymOnlineQRSrate() override;

    // While recording, the QRS detector first gathers the block's first seconds
    // (no value meanwhile), learns its levels from them and then goes through them
    // as a recomputation of the block would: from there on the values are the same.
    float Calculate(const float* frame) override;
    // The values of the gathered samples (worked out now for a block shorter than
    // the learning).
    std::span<const float> FinishBlock(int64_t& seen) override;
    // The factory's code for the rate function (0 when it has one of its own).
    int32_t GetRateCode() const { return m_rateCode; }
    // Before the first sample of a whole block: the QRS detector learns its levels
    // from the block's first seconds (nothing with the classic detector).
    void LearnFrom(const float* samples, size_t count);

    static constexpr int32_t RATE_FUNCTION_TYPE = 1;
    static constexpr int32_t RATE_FUNCTION_SUB = 0;

private:
    CCompChannelSettings& RateDefinition(CCompChannelSettings& definition);
    // One sample through the detector and the rate.
    float Advance(float x);
    // Learns from the gathered samples and goes through them; the last one's value.
    float LearnGathered();

    int32_t m_rateCode = 0;
    std::unique_ptr<CCompChannelSettings> m_rateDefinition; // outlives m_rate
    std::unique_ptr<CKymOnlineGenericFn> m_rate;            // never null
    CKymOnlineMOBD_ECGData m_detector;
    // With the QRS detector: the rate function counting its R waves, the least
    // height (over its threshold) of a beat counted, and the rate shown.
    CKymOnlineRateData* m_counter = nullptr;
    double m_least_height = 0.0;
    float m_output;
    // The block's first samples while the detector has not learnt (sized at
    // construction: the worker allocates nothing), and their values afterwards.
    bool m_gathering = false;
    std::vector<float> m_gathered;
    size_t m_gathered_count = 0;
    std::vector<float> m_first_values;
    int64_t m_seen = 0;
    int64_t m_advanced = 0; // samples given to the detector
    int64_t m_last_r = -1;  // the R wave of the last beat counted, since the last gap
};
