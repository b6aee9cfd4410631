#pragma once
// Functions that turn source 1 into a level sample by sample: the amplifier
// gain-telegraph correction (function type 13), the biofeedback score (24/0), the
// baseline subtraction (24/2) and the pulse step of the pulse converter (22/2).
#include "channels/UnitsConverterFilters.h"
#include "computed/GainTelegraphTables.h"
#include "computed/KymOnlineGenericFn.h"

#include <cstdint>

// Function type 13: source 1 scaled from the amplifier's gain (selected by the
// telegraph voltage on source 2) to its reference gain. Maker = sub-type (0 Warner,
// 1 Dagan, 2 misc), model = parameter 1; an unknown model passes the signal through.
class CKymOnlineGainTelegraph : public CKymOnlineGenericFn
{
public:
    explicit CKymOnlineGainTelegraph(CCompChannelSettings& definition);
    ~CKymOnlineGainTelegraph() override;
    float Calculate(const float* frame) override;
    double ApplyGain(double signal, double telegraph) const;

    // The table of a maker and model (the empty table for an unknown one).
    static const CKymGainTable& GetGainTable(int32_t maker, int32_t model);

private:
    const CKymGainTable* m_table;
    int32_t m_signal = -1;
    int32_t m_telegraph = -1;
};

// Function type 24, sub-type 0: whole periods of parameter 3 seconds that source 1
// has spent in the target zone (rule parameter 4: 0 above parameter 1, 1 within
// +-parameter 1, 2 below -parameter 1) since the start.
class CKymOnlineBioFeedbackScoreFn : public CKymOnlineGenericFn
{
public:
    explicit CKymOnlineBioFeedbackScoreFn(CCompChannelSettings& definition);
    ~CKymOnlineBioFeedbackScoreFn() override;
    float Calculate(const float* frame) override;
    float CalculateValue(float value) override;

private:
    double m_time_in_zone = 0.0;
    double m_threshold;
    double m_divisor;
    int32_t m_rule;
    double m_sample_interval;
    int32_t m_source = -1;
};

// Function type 24, sub-type 2: source 1 less the reference channel (source 2, when
// set) less the mean of the first parameter 1 seconds of that difference; 0 during
// those seconds.
class CKymOnlineBaselineFn : public CKymOnlineGenericFn
{
public:
    explicit CKymOnlineBaselineFn(CCompChannelSettings& definition);
    ~CKymOnlineBaselineFn() override;
    float Calculate(const float* frame) override;

private:
    int32_t m_window;
    double m_baseline = 0.0;
    int32_t m_counter = -1;
    int32_t m_reference_channel;
    double m_reference_value = 0.0;
    int32_t m_source = -1;
};

// Function type 22, sub-type 2: the pulse signal, the Savitzky-Golay first
// derivative over 301 ms of source 1.
class CKymOnlineMuN_PulseCalculation : public CKymOnlineGenericFn
{
public:
    explicit CKymOnlineMuN_PulseCalculation(CCompChannelSettings& definition);
    ~CKymOnlineMuN_PulseCalculation() override;
    float Calculate(const float* frame) override;
    float CalculateValue(float value) override;

private:
    CKymHardwareSAVITSKYCh m_converter;
    int32_t m_source = -1;
};
