#include "computed/KymOnlineHistoryFunctions.h"

#include "channels/ChannelUnitsSettings.h"
#include "analysis/CompChannelSettings.h"
#include "computed/KymOnlineCyclicFunctions.h"

#include <algorithm>
#include <cmath>
#include <limits>

// ---- sonomicrometry outliers

CKymOnlineSonoMicrometryOutliersData::CKymOnlineSonoMicrometryOutliersData(CCompChannelSettings& definition)
    : CKymOnlineSourcedFn(definition), m_rangeTerm(0.0)
{
    if (const CChannelUnitsSettings* units = definition.m_sourceUnits[0])
        m_rangeTerm = (units->GetTop() - units->GetBottom()) / 20.0;
    if (!std::isfinite(m_rangeTerm))
        m_rangeTerm = 0.0;
}

CKymOnlineSonoMicrometryOutliersData::~CKymOnlineSonoMicrometryOutliersData() = default;

float CKymOnlineSonoMicrometryOutliersData::Calculate(const float* frame)
{
    const double x = Source(frame, 1);
    ++m_counter;
    m_value = x;
    if (m_counter > 1)
        m_change = x - m_lastValue;
    m_limit = std::fabs(m_lastChange) + std::fabs(m_changeBefore) + std::fabs(m_rangeTerm);
    // A NaN would otherwise pass every comparison and open the limit for good.
    if (std::isnan(x) || std::fabs(m_change) > m_limit)
    {
        m_value = m_lastValue;
        m_change = 0.0;
    }
    m_lastChange = m_changeBefore = m_change;
    m_lastValue = m_valueBefore = m_value;
    return static_cast<float>(m_value);
}

// ---- template match

CKymOnlineTemplateData::CKymOnlineTemplateData(CCompChannelSettings& definition) : CKymOnlineSourcedFn(definition)
{
    const std::vector<double>& extra = definition.m_extraParameters;
    const int32_t length = TruncateToInt32(definition.GetParameter(2));
    if (length <= 0 || static_cast<size_t>(length) != extra.size() / 3)
        return;
    m_length = length;
    const size_t L = static_cast<size_t>(length);
    // The first run (the template itself) is not needed while recording.
    m_upper.assign(extra.begin() + static_cast<std::ptrdiff_t>(L), extra.begin() + static_cast<std::ptrdiff_t>(2 * L));
    m_lower.assign(extra.begin() + static_cast<std::ptrdiff_t>(2 * L), extra.begin() + static_cast<std::ptrdiff_t>(3 * L));
    m_ring.assign(2 * L, 0.0);
}

CKymOnlineTemplateData::~CKymOnlineTemplateData() = default;

float CKymOnlineTemplateData::Calculate(const float* frame)
{
    if (m_length <= 0)
        return 0.0f;
    const double x = Source(frame, 1);
    m_ring[static_cast<size_t>(m_position)] = x;
    m_ring[static_cast<size_t>(m_position + m_length)] = x;
    // The window, oldest first, is the run after the position just written.
    const double* window = m_ring.data() + m_position + 1;
    bool within = true;
    double largest = window[0];
    for (int32_t i = 0; i < m_length; ++i)
    {
        const double w = window[i];
        if (!(m_lower[static_cast<size_t>(i)] <= w && w <= m_upper[static_cast<size_t>(i)]))
        {
            within = false;
            break;
        }
        largest = std::max(largest, w);
    }
    if (++m_position == m_length)
        m_position = 0;
    return within ? static_cast<float>(largest) : 0.0f;
}

// ---- QRS rate

CKymOnlineQRSrate::CKymOnlineQRSrate(CCompChannelSettings& definition)
    : CKymOnlineSourcedFn(definition), m_rate(BuildOnlineFunction(RateDefinition(definition), nullptr, m_rateCode)),
      m_detector(definition), m_output(std::numeric_limits<float>::quiet_NaN())
{
    // The QRS detector places each beat on its R wave: the intervals are those between
    // R waves, not between the moments the detector's output rose, which a wide beat
    // delays. The output's threshold (parameter 1) still picks the beats counted.
    if (CQrsDetector* qrs = m_detector.Qrs())
    {
        m_counter = dynamic_cast<CKymOnlineRateData*>(m_rate.get());
        if (m_counter)
            qrs->KeepHistory();
        m_least_height = definition.GetParameter(1);
        const auto learning = static_cast<size_t>(std::max<int64_t>(qrs->GetLearnLength(), 1));
        m_gathering = true;
        m_gathered.resize(learning);
        m_first_values.reserve(learning);
    }
}

CCompChannelSettings& CKymOnlineQRSrate::RateDefinition(CCompChannelSettings& definition)
{
    // The rate function falls back to its measured signal as trigger; it does so on
    // the channel's own definition as well as on its copy.
    if (definition.m_sourceUnits[1] == nullptr)
    {
        definition.m_sourceUnits[1] = definition.m_sourceUnits[0];
        definition.m_sourceChannels[1] = definition.m_sourceChannels[0];
    }
    m_rateDefinition = std::make_unique<CCompChannelSettings>(definition);
    m_rateDefinition->m_functionType = RATE_FUNCTION_TYPE;
    m_rateDefinition->m_functionOption = RATE_FUNCTION_SUB;
    return *m_rateDefinition;
}

CKymOnlineQRSrate::~CKymOnlineQRSrate() = default;

float CKymOnlineQRSrate::Calculate(const float* frame)
{
    ++m_seen;
    const float x = Source(frame, 1);
    if (!m_gathering)
        return Advance(x);
    m_gathered[m_gathered_count++] = x;
    if (m_gathered_count < m_gathered.size())
        return std::numeric_limits<float>::quiet_NaN();
    return LearnGathered();
}

float CKymOnlineQRSrate::LearnGathered()
{
    m_gathering = false;
    m_detector.Qrs()->Learn(m_gathered.data(), m_gathered_count);
    m_first_values.resize(m_gathered_count);
    for (size_t k = 0; k < m_gathered_count; ++k)
        m_first_values[k] = Advance(m_gathered[k]);
    return m_first_values.empty() ? m_output : m_first_values.back();
}

std::span<const float> CKymOnlineQRSrate::FinishBlock(int64_t& seen)
{
    if (m_gathering && m_gathered_count > 0)
        LearnGathered();
    seen = m_seen;
    return m_first_values;
}

float CKymOnlineQRSrate::Advance(float x)
{
    const float detection = m_detector.CalculateValue(x);
    if (!m_counter)
        return m_rate->CalculateValue(detection);
    const CQrsDetector& qrs = *m_detector.Qrs();
    // The sample the detector has just worked on (it holds a few back).
    const int64_t now = m_advanced++ - qrs.GetDelay();
    if (qrs.AcceptedR() >= 0 && qrs.AcceptedHeight() >= m_least_height)
    {
        m_last_r = qrs.AcceptedR();
        m_output = m_counter->CountBeatAt(qrs.AcceptedR() + 1);
    }
    else if (m_last_r >= 0 && qrs.GetMedianInterval() > 0.0 &&
             static_cast<double>(now - m_last_r) > 2.0 * qrs.GetMedianInterval())
    {
        // No beat for longer than twice the recent R-R interval (a lead gone flat or
        // off, a pause): a gap, as the ECG window counts one, not the rate of the last
        // beats; the next interval starts at the next beat.
        m_output = std::numeric_limits<float>::quiet_NaN();
        m_counter->RestartInterval();
        m_last_r = -1;
    }
    return m_output;
}

void CKymOnlineQRSrate::LearnFrom(const float* samples, size_t count)
{
    if (CQrsDetector* qrs = m_detector.Qrs())
        qrs->Learn(samples, count);
    m_gathering = false;
}
