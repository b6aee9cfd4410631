/*
 * Evaluates channels defined by a formula, a calibration curve or a trigger. The shared base
 * compiles the definition's expression for a fixed list of letters, and each derived class passes
 * Evaluate an array holding the letters' values in that same order. Constructors turn channel
 * numbers and times into checked indices and sample counts, with -1 standing for an unusable
 * channel, so that the per-sample code can index the frame directly. The arithmetic and cross-time
 * functions count samples themselves and therefore need one Calculate call per sample, in order.
 */
#include "computed/KymOnlineExpressionFunctions.h"

#include "analysis/CompChannelSettings.h"
#include "analysis/MeasurementLists.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

// ---------------------------------------------------------------- shared base

CKymOnlineExpressionFn::CKymOnlineExpressionFn(CCompChannelSettings& definition, const char* letters)
    : CKymOnlineGenericFn(definition)
{
    ExprParserInit(&m_parser);
    int codes[16] = {};
    const int count = static_cast<int>(std::min<size_t>(std::strlen(letters), 16));
    for (int k = 0; k < count; ++k)
        codes[k] = static_cast<unsigned char>(letters[k]);
    // A result of -1 counts as success. After any other result the formula "A" is compiled
    // instead, so Evaluate still has code to run; this relies on the letter list containing A, as
    // the lists passed in this file do.
    m_ownExpression =
        ExprParserCompileLetters(&m_parser, definition.m_expression.wc_str(), count, codes) == -1;
    if (!m_ownExpression)
        ExprParserCompileLetters(&m_parser, L"A", count, codes);
}

CKymOnlineExpressionFn::~CKymOnlineExpressionFn()
{
    ExprParserFree(&m_parser);
}

int32_t CKymOnlineExpressionFn::ChannelFromValue(double value)
{
    // The test is written as a negated range so that NaN, which fails both comparisons, is refused
    // before the cast. A fraction is dropped: 3.9 gives channel 3.
    if (!(value >= 0.0 && value < static_cast<double>(CCompChannelSettings::CHANNEL_COUNT)))
        return -1; // NaN included
    return static_cast<int32_t>(value);
}

int32_t CKymOnlineExpressionFn::CheckedSource(int n) const
{
    const int32_t channel = m_definition->GetSource(n);
    return CCompChannelSettings::IsChannelNumber(channel) ? channel : -1;
}

int64_t CKymOnlineExpressionFn::TruncatedSamples(double value)
{
    // A year at 100 kHz is far below the bound, and the bound far below overflow.
    constexpr double LIMIT = 1e13;
    // std::clamp would let NaN through to the integer cast, which is undefined for it. Infinities
    // are cut to the limit, and the cast truncates towards zero, so -2.7 gives -2.
    if (std::isnan(value))
        return 0;
    return static_cast<int64_t>(std::clamp(value, -LIMIT, LIMIT));
}

// ---------------------------------------------------------------- arithmetic

CKymOnlineArithmeticData::CKymOnlineArithmeticData(CCompChannelSettings& definition)
    : CKymOnlineExpressionFn(definition, "ABCDEFGHT")
{
    for (int k = 0; k < 4; ++k)
        m_channels[k] = CheckedSource(k + 1);
    const std::vector<double>& extra = definition.m_extraParameters;
    // Letters E to H take their channels from the first four extra parameters; with fewer than
    // four present they all repeat source 1.
    for (int k = 0; k < 4; ++k)
        m_channels[4 + k] = extra.size() >= 4 ? ChannelFromValue(extra[static_cast<size_t>(k)]) : m_channels[0];
    const double rate = definition.m_samplingRate;
    m_rate = rate > 0.0 && std::isfinite(rate) ? rate : 0.0;
    // Only the letters the formula uses are read per sample.
    bool used[9] = {};
    for (int i = 0; i < m_parser.m_codeLength; ++i)
    {
        // Codes from 26 upwards are read as variables in letter order: 26 is A and 34 is T.
        // Scanning the compiled code rather than the text also covers the fallback formula.
        const int variable = m_parser.m_code[static_cast<size_t>(i)] - 26;
        if (variable >= 0 && variable < 9)
            used[variable] = true;
    }
    for (int k = 0; k < 8; ++k)
        if (used[k] && m_channels[k] >= 0)
            m_fetched[m_fetchCount++] = k;
    m_usesTime = used[8];
}

float CKymOnlineArithmeticData::Calculate(const float* frame)
{
    m_sampleCounter += 1.0;
    // m_fetched lists just the letters whose channel was found valid, so the frame is indexed
    // without a further check.
    for (int f = 0; f < m_fetchCount; ++f)
        m_values[m_fetched[f]] = frame[m_channels[m_fetched[f]]];
    // T is in seconds: a count of 500 at 1000 Hz gives 0.5. A rate that was refused in the
    // constructor gives 0 instead of a division by zero.
    if (m_usesTime)
        m_values[8] = m_rate > 0.0 ? m_sampleCounter / m_rate : 0.0;
    return static_cast<float>(Evaluate(m_values));
}

// ---------------------------------------------------------------- calibration

CKymOnlineMultipointCalData::CKymOnlineMultipointCalData(CCompChannelSettings& definition)
    : CKymOnlineExpressionFn(definition, "A"), m_sub(definition.m_functionOption), m_source(CheckedSource(1))
{
    if (m_sub != SUB_CURVE)
        return;
    const std::vector<double>& extra = definition.m_extraParameters;
    // The first half of the list holds the inputs, the second half their outputs: {0, 10, 1, 5}
    // means 0 to 1 and 10 to 5. The map sorts the points and keeps the last output of a repeated
    // input, so the inputs are strictly increasing, which the division in MapThroughCurve depends
    // on.
    const size_t m = extra.size() / 2;
    std::map<double, double> points;
    for (size_t i = 0; i < m; ++i)
        if (!std::isnan(extra[i])) // a NaN input has no place in the order
            points[extra[i]] = extra[m + i];
    for (const auto& [input, output] : points)
    {
        m_inputs.push_back(input);
        m_outputs.push_back(output);
    }
}

double CKymOnlineMultipointCalData::MapThroughCurve(double x)
{
    const size_t n = m_inputs.size();
    if (n == 0)
        return 0.0;
    if (n == 1)
        return m_outputs[0];
    // The first point at or above x; beyond either end the outermost segment goes on.
    const size_t first = static_cast<size_t>(std::lower_bound(m_inputs.begin(), m_inputs.end(), x) - m_inputs.begin());
    // The clamp keeps both neighbours inside the list. With points (0, 1) and (10, 5), x = 5 gives
    // 3; x = 20 finds no point above it, uses the same segment and gives 9.
    m_upper = std::clamp<size_t>(first, 1, n - 1);
    m_lower = m_upper - 1;
    return (x - m_inputs[m_lower]) / (m_inputs[m_upper] - m_inputs[m_lower]) * (m_outputs[m_upper] - m_outputs[m_lower]) +
           m_outputs[m_lower];
}

float CKymOnlineMultipointCalData::CalculateValue(float value)
{
    if (m_sub == SUB_CURVE)
        return static_cast<float>(MapThroughCurve(value));
    const double a = value;
    return static_cast<float>(Evaluate(&a));
}

float CKymOnlineMultipointCalData::Calculate(const float* frame)
{
    return CalculateValue(FrameValue(frame, m_source));
}

// ---------------------------------------------------------------- cross-time

CKymCrossTimeChData::CKymCrossTimeChData(CCompChannelSettings& definition)
    : CKymOnlineExpressionFn(definition, "ABCD")
{
    const std::vector<double>& extra = definition.m_extraParameters;
    if (extra.size() < EXTRA_NEEDED)
        return; // no trigger: the channel stays 0
    const double rate = definition.m_samplingRate;
    for (size_t k = 0; k < 4; ++k)
    {
        // Each letter has three extra parameters: mode, window start and window end, the times in
        // seconds from the trigger.
        m_modes[k] = static_cast<int32_t>(TruncatedSamples(extra[3 * k]));
        m_startOffsets[k] = TruncatedSamples(extra[3 * k + 1] * rate);
        // The added 1 makes the end exclusive while still including the end sample: 0.5 s to 1 s
        // at 1000 Hz becomes 500 to 1001, a length of 501.
        m_endOffsets[k] = TruncatedSamples(extra[3 * k + 2] * rate + 1.0);
        m_windowLengths[k] = m_endOffsets[k] - m_startOffsets[k];
        const int32_t source = CheckedSource(static_cast<int>(k) + 1);
        // A letter absent from the expression gets no source, so nothing is collected for it.
        if (source >= 0 && definition.m_expression.Find(static_cast<wxChar>('A' + k)) != wxNOT_FOUND)
            m_channels[k] = source;
    }
    m_triggerChannel = ChannelFromValue(definition.GetParameter(3));
    m_rearmLevel = static_cast<float>(definition.GetParameter(4));
    m_triggerLevel = static_cast<float>(extra[12]);
    // The order of the two levels sets the direction: trigger level 5 with rearm level 2 fires
    // above 5 and rearms below 2. Equal levels count as rising.
    m_rising = !(m_rearmLevel > m_triggerLevel);
    m_collectionLength = TruncatedSamples(definition.GetParameter(1) * rate);
    // Until the first trigger this is the earliest sample at which one is accepted; later it holds
    // the sample of the last trigger.
    m_triggerSample = TruncatedSamples(definition.GetParameter(2) * rate);
    m_collectionEnd = m_triggerSample + m_collectionLength;
}

// Passes through searching, collecting and waiting to rearm, and returns the previous result until
// a new one is evaluated. The sample that ends a collection is evaluated and then tested for
// rearming in the same call, so the next trigger can come one sample later at the earliest.
float CKymCrossTimeChData::Calculate(const float* frame)
{
    ++m_sampleCounter;
    if (m_sampleCounter < m_triggerSample || m_triggerChannel < 0)
        return m_output;
    if (m_collecting)
    {
        if (m_sampleCounter < m_collectionEnd)
        {
            for (int k = 0; k < 4; ++k)
            {
                if (m_channels[k] < 0 || m_sampleCounter < m_windowStarts[k] || m_sampleCounter >= m_windowEnds[k])
                    continue;
                // A NaN sample does not replace an extreme already held, because std::max and
                // std::min then return their first argument, but it does turn a mean into NaN.
                const float v = frame[m_channels[k]];
                if (m_modes[k] == CMeasurementLists::CROSS_MEAN)
                    m_values[k] += v;
                else if (m_modes[k] == CMeasurementLists::CROSS_MAXIMUM)
                    m_values[k] = std::max(m_values[k], v);
                else if (m_modes[k] == CMeasurementLists::CROSS_MINIMUM)
                    m_values[k] = std::min(m_values[k], v);
            }
            return m_output;
        }
        double values[4];
        for (int k = 0; k < 4; ++k)
        {
            // A window of no samples has no mean: it counts as 0, never as a division by 0.
            if (m_channels[k] >= 0 && m_modes[k] == CMeasurementLists::CROSS_MEAN)
                m_values[k] = m_windowLengths[k] > 0 ? m_values[k] / static_cast<float>(m_windowLengths[k]) : 0.0f;
            values[k] = m_values[k];
        }
        m_output = static_cast<float>(Evaluate(values));
        // The error state belongs to the evaluation just made, so it is read after Evaluate; a
        // failed formula gives 0 rather than the previous result.
        if (m_parser.m_evaluationError != EXPR_EVAL_OK)
            m_output = 0.0f;
        m_collecting = false;
        m_waiting = true;
    }
    const float trigger = frame[m_triggerChannel];
    if (m_waiting)
    {
        // The trigger has to move back past the rearm level first, otherwise a signal that stays
        // beyond the trigger level would start a new collection at once.
        if (m_rising ? trigger < m_rearmLevel : trigger > m_rearmLevel)
            m_waiting = false;
        return m_output;
    }
    if (m_rising ? trigger > m_triggerLevel : trigger < m_triggerLevel)
    {
        m_triggerSample = m_sampleCounter;
        m_collectionEnd = m_sampleCounter + m_collectionLength;
        m_collecting = true;
        for (int k = 0; k < 4; ++k)
        {
            // The offsets are relative to the trigger and become absolute sample numbers here, so
            // each trigger places its windows anew.
            m_windowStarts[k] = m_sampleCounter + m_startOffsets[k];
            m_windowEnds[k] = m_sampleCounter + m_endOffsets[k];
            const bool extreme =
                m_modes[k] == CMeasurementLists::CROSS_MAXIMUM || m_modes[k] == CMeasurementLists::CROSS_MINIMUM;
            m_values[k] = extreme && m_channels[k] >= 0 ? frame[m_channels[k]] : 0.0f;
        }
    }
    return m_output;
}
