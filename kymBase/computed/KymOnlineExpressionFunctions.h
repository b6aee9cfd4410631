#pragma once
// The computed-channel functions that compile a formula of their definition's
// expression text: channel arithmetic (type 6), calibration by a curve or a formula
// (type 5) and the event-aligned cross-time channel (type 15). They share one base
// that compiles the text once, falling back to "A" when it does not compile, and
// evaluates it without allocating.
#include "computed/ExprParser.h"
#include "computed/KymOnlineGenericFn.h"

#include <cstdint>
#include <vector>

class CKymOnlineExpressionFn : public CKymOnlineGenericFn
{
public:
    ~CKymOnlineExpressionFn() override;

    // Whether the definition's own text compiled (else the function computes "A").
    bool CompiledOwnExpression() const { return m_ownExpression; }

protected:
    // Compiles the definition's expression with the letters given, in their order.
    CKymOnlineExpressionFn(CCompChannelSettings& definition, const char* letters);

    double Evaluate(const double* values) { return ExprParserEvaluateValues(&m_parser, values); }

    // A channel number taken from a parameter or an extra parameter: 0 to 255, else -1.
    static int32_t ChannelFromValue(double value);
    // A source channel of the definition (1 to 4) if it is a channel number, else -1.
    int32_t CheckedSource(int n) const;
    // trunc(value), bounded so that a hostile value cannot overflow sample arithmetic.
    static int64_t TruncatedSamples(double value);

    ExprParser m_parser;
    bool m_ownExpression = false;
};

// Type 6: the formula of A to H and T. A to D are sources 1 to 4, E to H the channels
// given by the first four extra parameters (each source 1 when there are fewer than
// four), T the time in seconds since the first sample.
class CKymOnlineArithmeticData : public CKymOnlineExpressionFn
{
public:
    explicit CKymOnlineArithmeticData(CCompChannelSettings& definition);
    float Calculate(const float* frame) override;

private:
    int32_t m_channels[8]; // A to H, -1 reads as 0
    double m_sampleCounter = -1.0;
    double m_rate = 0.0; // 0 when the definition's rate is not positive: T stays 0
    double m_values[9] = {};   // A to H and T; the letters not in the formula stay 0
    int32_t m_fetched[8] = {}; // the letters of A to H the formula reads, with a channel
    int32_t m_fetchCount = 0;
    bool m_usesTime = false;
};

// Type 5: sub-type 5 maps source 1 through a calibration curve of points (the first
// half of the extra parameters are inputs, the second half outputs), interpolating
// linearly and extending the end segments beyond the outermost points; the other
// sub-types apply the formula of A (= source 1).
class CKymOnlineMultipointCalData : public CKymOnlineExpressionFn
{
public:
    static constexpr int32_t SUB_CURVE = 5;

    explicit CKymOnlineMultipointCalData(CCompChannelSettings& definition);
    float Calculate(const float* frame) override;
    float CalculateValue(float value) override;

    // The curve's points, ordered by input; a repeated input keeps its last output.
    const std::vector<double>& GetInputs() const { return m_inputs; }
    const std::vector<double>& GetOutputs() const { return m_outputs; }

private:
    double MapThroughCurve(double x);

    int32_t m_sub;
    int32_t m_source;
    std::vector<double> m_inputs, m_outputs;
    size_t m_lower = 0, m_upper = 0; // the points of the last lookup
};

// Type 15: after a trigger on the trigger channel (parameter 3) each of A to D
// collects the mean (mode 0), maximum (1) or minimum (2) of its source over its own
// window after the trigger; when the collection period (parameter 1, seconds) ends,
// the formula of A to D gives the channel's value, held until the next evaluation.
// The trigger re-arms when the trigger channel passes back over the re-arm level
// (parameter 4). Extra parameters: mode, window start and window end (seconds) of
// A to D, then the trigger level. With fewer than 13 extra parameters the channel
// stays 0.
class CKymCrossTimeChData : public CKymOnlineExpressionFn
{
public:
    static constexpr size_t EXTRA_NEEDED = 13;

    explicit CKymCrossTimeChData(CCompChannelSettings& definition);
    float Calculate(const float* frame) override;

private:
    float m_values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_modes[4] = {0, 0, 0, 0};
    int64_t m_startOffsets[4] = {0, 0, 0, 0};
    int64_t m_endOffsets[4] = {0, 0, 0, 0};
    int32_t m_channels[4] = {-1, -1, -1, -1};
    int64_t m_windowStarts[4] = {0, 0, 0, 0};
    int64_t m_windowEnds[4] = {0, 0, 0, 0};
    int64_t m_windowLengths[4] = {0, 0, 0, 0};
    int32_t m_triggerChannel = -1;
    float m_rearmLevel = 0.0f;
    float m_triggerLevel = 0.0f;
    bool m_rising = true;
    int64_t m_collectionLength = 0;
    int64_t m_collectionEnd = 0;
    int64_t m_triggerSample = 0;
    int64_t m_sampleCounter = -1;
    float m_output = 0.0f;
    bool m_waiting = true;
    bool m_collecting = false;
};
