#include "computed/KymOnlineLevelFunctions.h"

#include "channels/UnitsConverter.h"
#include "analysis/CompChannelSettings.h"
#include "computed/OnlineSourceChannel.h"

#include <cmath>

namespace vgf_level_fn
{
// Telegraph steps of the amplifiers (upper bounds in volts).
constexpr CKymGainTable PC501 = {21, 1.0,
    {0.1, 0.2, 0.5, 1, 2, 5, 10, 1, 2, 5, 10, 20, 50, 100, 10, 20, 50, 100, 200, 500, 1000},
    {0.3, 0.5, 0.7, 0.9, 1.1, 1.3, 1.5, 1.7, 1.9, 2.1, 2.3, 2.5, 2.7, 2.9, 3.1, 3.3, 3.5, 3.7, 3.9, 4.1, 4.3}};
constexpr CKymGainTable PC505 = {15, 1.0,
    {1, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000},
    {0.3, 0.75, 1.2, 1.7, 2.2, 2.7, 3.2, 3.7, 4.2, 4.7, 5.2, 5.7, 6.2, 6.7, 7.2}};
constexpr CKymGainTable BC525C = {8, 1.0,
    {1000, 2000, 5000, 10000, 20000, 50000, 100000, 200000},
    {0.3, 0.5, 0.7, 0.9, 1.1, 1.3, 1.5, 1.7}};
constexpr CKymGainTable BC525D = {8, 1.0,
    {1, 2, 5, 10, 20, 50, 100, 200},
    {2.7, 3.2, 3.7, 4.2, 4.7, 5.2, 5.7, 6.2}};
constexpr CKymGainTable OC725 = {7, 1.0,
    {0.1, 0.2, 0.5, 1, 2, 5, 10},
    {0.1, 0.3, 0.5, 0.7, 0.9, 1.1, 1.3}};
constexpr CKymGainTable OC725C = {13, 1.0,
    {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100},
    {0.3, 0.5, 0.7, 0.9, 1.1, 1.3, 1.5, 1.7, 1.9, 2.1, 2.3, 2.5, 2.7}};

#define VGF_PC_ONE(REF) {8, REF, {100, 200, 500, 1000, 2000, 5000, 10000, 20000}, \
                         {0.4, 0.8, 1.2, 1.6, 2.0, 2.4, 2.8, 3.2}}
#define VGF_CA_1B(REF) {6, REF, {1000, 2000, 5000, 10000, 20000, 50000}, {0.4, 0.8, 1.2, 1.6, 2.0, 2.4}}
constexpr CKymGainTable DAGAN[] = {
    VGF_PC_ONE(100.0), VGF_PC_ONE(10.0), VGF_PC_ONE(1.0), VGF_PC_ONE(0.1),
    {8, 1.0, {1000, 2000, 5000, 10000, 20000, 50000, 100000, 500000}, {0.4, 0.8, 1.2, 1.6, 2.0, 2.4, 2.8, 3.2}},
    {8, 1.0, {100, 200, 500, 1000, 2000, 5000, 10000, 50000}, {0.4, 0.8, 1.2, 1.6, 2.0, 2.4, 2.8, 3.2}},
    VGF_PC_ONE(1.0), // CHEM-CLAMP
    {7, 1.0, {50, 100, 500, 1000, 2000, 5000, 10000}, {0.4, 0.8, 1.2, 1.6, 2.0, 2.4, 2.8}},
    VGF_CA_1B(0.05), VGF_CA_1B(0.1), VGF_CA_1B(0.5), VGF_CA_1B(1.0),
    VGF_CA_1B(5.0), VGF_CA_1B(10.0), VGF_CA_1B(50.0), VGF_CA_1B(100.0),
};
#undef VGF_PC_ONE
#undef VGF_CA_1B
constexpr CKymGainTable TEV_200 = {8, 1.0,
    {50, 100, 200, 500, 1000, 2000, 5000, 10000},
    {0.4, 0.8, 1.2, 1.6, 2.0, 2.4, 2.8, 3.2}};
constexpr CKymGainTable NO_STEPS = {0, 1.0, {}, {}};

// Warner models 0 to 8.
constexpr const CKymGainTable* WARNER[] = {&PC501, &PC505, &BC525C, &BC525D, &OC725, &OC725, &OC725, &OC725C, &BC525D};
} // namespace vgf_level_fn

// ---------------------------------------------------------------- gain telegraph

const CKymGainTable& CKymOnlineGainTelegraph::GetGainTable(int32_t maker, int32_t model)
{
    using namespace vgf_level_fn;
    if (maker == 0 && model >= 0 && model < static_cast<int32_t>(std::size(WARNER)))
        return *WARNER[model];
    if (maker == 1 && model >= 0 && model < static_cast<int32_t>(std::size(DAGAN)))
        return DAGAN[model];
    if (maker == 2 && model == 0)
        return TEV_200;
    return NO_STEPS;
}

CKymOnlineGainTelegraph::CKymOnlineGainTelegraph(CCompChannelSettings& definition)
    : CKymOnlineGenericFn(definition),
      m_table(&GetGainTable(definition.m_functionOption, TruncToInt32(definition.GetParameter(1)))),
      m_signal(CheckedSourceChannel(definition, 1)),
      m_telegraph(CheckedSourceChannel(definition, 2))
{
}

CKymOnlineGainTelegraph::~CKymOnlineGainTelegraph() = default;

float CKymOnlineGainTelegraph::Calculate(const float* frame)
{
    return static_cast<float>(ApplyGain(FrameValue(frame, m_signal), FrameValue(frame, m_telegraph)));
}

double CKymOnlineGainTelegraph::ApplyGain(double signal, double telegraph) const
{
    for (int32_t i = 0; i < m_table->steps; ++i)
        if (m_table->upper_bounds[i] > telegraph)
            return signal * m_table->reference_gain / m_table->gains[i];
    return signal;
}

// ---------------------------------------------------------------- biofeedback score

CKymOnlineBioFeedbackScoreFn::CKymOnlineBioFeedbackScoreFn(CCompChannelSettings& definition)
    : CKymOnlineGenericFn(definition),
      m_threshold(definition.GetParameter(1)),
      m_divisor(definition.GetParameter(3)),
      m_rule(TruncToInt32(definition.GetParameter(4))),
      m_sample_interval(definition.m_samplingRate > 0.0 ? 1.0 / definition.m_samplingRate : 0.0),
      m_source(CheckedSourceChannel(definition, 1))
{
}

CKymOnlineBioFeedbackScoreFn::~CKymOnlineBioFeedbackScoreFn() = default;

float CKymOnlineBioFeedbackScoreFn::Calculate(const float* frame)
{
    return static_cast<float>(TruncToInt32(CalculateValue(FrameValue(frame, m_source))));
}

float CKymOnlineBioFeedbackScoreFn::CalculateValue(float value)
{
    const double x = value;
    bool inZone = false;
    switch (m_rule)
    {
    case 0:
        inZone = x > m_threshold;
        break;
    case 1:
        inZone = std::fabs(x) <= m_threshold;
        break;
    case 2:
        inZone = x < -m_threshold;
        break;
    default:
        break;
    }
    if (inZone)
        m_time_in_zone += m_sample_interval;
    // A period of 0 s counts nothing rather than an infinite score.
    if (m_divisor == 0.0)
        return 0.0f;
    return static_cast<float>(TruncToInt32(m_time_in_zone / m_divisor));
}

// ---------------------------------------------------------------- baseline

CKymOnlineBaselineFn::CKymOnlineBaselineFn(CCompChannelSettings& definition)
    : CKymOnlineGenericFn(definition),
      m_window(TruncToInt32(definition.GetParameter(1) * definition.m_samplingRate)),
      m_reference_channel(definition.GetSource(2)),
      m_source(CheckedSourceChannel(definition, 1))
{
}

CKymOnlineBaselineFn::~CKymOnlineBaselineFn() = default;

float CKymOnlineBaselineFn::Calculate(const float* frame)
{
    if (m_reference_channel >= 0)
        m_reference_value = FrameValue(frame, m_reference_channel);
    // The counter only matters until the window is complete; it stops there.
    if (m_counter < m_window)
        ++m_counter;
    const double x = FrameValue(frame, m_source);
    if (m_counter < m_window && m_window > 0)
    {
        m_baseline += (x - m_reference_value) / m_window;
        return 0.0f;
    }
    return static_cast<float>(x - m_reference_value - m_baseline);
}

// ---------------------------------------------------------------- pulse

CKymOnlineMuN_PulseCalculation::CKymOnlineMuN_PulseCalculation(CCompChannelSettings& definition)
    : CKymOnlineGenericFn(definition),
      m_converter(1.0f, 0.0f, static_cast<float>(definition.m_samplingRate), 150, 2),
      m_source(CheckedSourceChannel(definition, 1))
{
}

CKymOnlineMuN_PulseCalculation::~CKymOnlineMuN_PulseCalculation() = default;

float CKymOnlineMuN_PulseCalculation::Calculate(const float* frame)
{
    return CalculateValue(FrameValue(frame, m_source));
}

float CKymOnlineMuN_PulseCalculation::CalculateValue(float value)
{
    return m_converter.Convert(value);
}
