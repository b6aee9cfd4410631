#include "computed/KymOnlineRespiratoryFunctions.h"

#include "analysis/CompChannelSettings.h"
#include "computed/SensorTables.h"

#include <cmath>

CKymOnlineSpiroVe::CKymOnlineSpiroVe(CCompChannelSettings& definition)
    : CKymOnlineSourcedFn(definition), m_interval(TruncateToInt32(definition.m_samplingRate * 15.0))
{
}

CKymOnlineSpiroVe::~CKymOnlineSpiroVe() = default;

float CKymOnlineSpiroVe::Calculate(const float* frame)
{
    return CalculateValue(Source(frame, 1));
}

float CKymOnlineSpiroVe::CalculateValue(float volume)
{
    if (++m_counter > m_interval)
    {
        m_counter = 0;
        m_output = (volume - m_previous) * m_factor;
        m_previous = volume;
    }
    return static_cast<float>(m_output);
}

CKymOnlineSpirometerVolume::CKymOnlineSpirometerVolume(CCompChannelSettings& definition)
    : CKymOnlineSourcedFn(definition)
{
    const double rate = definition.m_samplingRate;
    const std::vector<double>& extra = definition.m_extraParameters;
    const size_t n = extra.size();

    m_resetInterval = TruncateToInt32(definition.GetParameter(1) * rate);
    // Without a sample rate there is no time step: the volume stays 0 rather than
    // growing without bound.
    m_stepFactor = rate > 0.0 ? 1.0 / (2.0 * rate) : 0.0;
    m_resetMode = TruncateToInt32(definition.GetParameter(2));

    m_volumeScale = 1.3 - 2.0 * definition.GetParameter(4) / 1.1;
    ApplyGasCorrection(definition);
    if (n >= 4)
    {
        if (extra[3] == 1.0)
            m_volumeScale *= 5.0;
        else if (extra[3] == 2.0)
            m_volumeScale /= 0.264;
    }

    m_baselineEnd = TruncateToInt32(definition.GetParameter(3) * rate);
    m_baselineStart = TruncateToInt32(rate / 10.0);
    if (static_cast<int64_t>(m_baselineEnd) - m_baselineStart < 10)
        m_baselineStart = 0;
    if (n >= 7 && extra[6] > 0.0)
    {
        // A fixed zero instead of one measured over the first samples.
        m_baselineEnd = 0;
        m_zeroOffset = definition.GetParameter(3);
    }
}

void CKymOnlineSpirometerVolume::ApplyGasCorrection(const CCompChannelSettings& definition)
{
    const int32_t sub = definition.m_functionOption;
    const std::vector<double>& extra = definition.m_extraParameters;
    const size_t n = extra.size();
    if (sub == 0)
    {
        m_expirationFactor = 0.87;
        return;
    }
    const bool toStpd = sub == 2 || sub == 8;
    const bool toBtps = sub == 7;
    if ((!toStpd && !toBtps) || n < 3)
        return;
    const double pressure = extra[0];    // barometric, mmHg
    const double gasCelsius = extra[1];  // at the flow head
    const double vapour = extra[2];      // water-vapour pressure of the gas, mmHg
    const double bodyCelsius = n >= 5 ? extra[4] : gasCelsius;
    const double gasKelvin = gasCelsius + 273.0;
    const double bodyKelvin = bodyCelsius + 273.0;
    const double dry = pressure - vapour;
    // Temperatures at or below absolute zero, or a gas all water vapour, describe no
    // gas: the flow is left uncorrected rather than scaled by an infinity.
    if (!(gasKelvin > 0.0) || !(bodyKelvin > 0.0) || dry == 0.0)
        return;
    if (n >= 5)
        m_temperatureRatio = gasKelvin / bodyKelvin;
    m_expirationFactor = (pressure - vgf::sensor_tables::SaturatedWaterVapour(bodyCelsius)) / dry;
    if (toStpd)
        m_volumeScale = 273.0 / gasKelvin * m_volumeScale * dry / 760.0;
    else
        m_volumeScale = 310.0 / gasKelvin * m_volumeScale * dry / 713.0;
}

CKymOnlineSpirometerVolume::~CKymOnlineSpirometerVolume() = default;

float CKymOnlineSpirometerVolume::Calculate(const float* frame)
{
    const double x = Source(frame, 1);
    // A flow sample that is no number would stay in the sum for good: it is skipped
    // and the volume held.
    if (std::isnan(x))
        return m_sampleCount < m_baselineEnd ? 0.0f : static_cast<float>(m_volume * m_volumeScale);
    ++m_sampleCount;
    ++m_samplesSinceReset;
    if (m_sampleCount < m_baselineEnd)
    {
        // Zero offset: the mean flow over the baseline stretch.
        if (m_sampleCount > m_baselineStart)
            m_zeroOffset += x / (static_cast<double>(m_baselineEnd) - m_baselineStart);
        m_previousFlow = x - m_zeroOffset;
        return 0.0f;
    }
    const double d = x - m_zeroOffset;
    const bool inspirationStarts = m_previousFlow < 0.0 && d > 0.0;
    switch (m_resetMode)
    {
    case 1:
        // Reset at the first start of inspiration once the interval has passed.
        ++m_samplesSinceReset;
        if (m_samplesSinceReset >= m_resetInterval && inspirationStarts)
        {
            m_samplesSinceReset = 0;
            m_volume = 0.0;
        }
        break;
    case 2:
        if (inspirationStarts)
            m_volume = 0.0;
        break;
    case 3:
        // The volume decays with the reset interval as its time scale (taking e^(1/N)
        // of it away instead would flip its sign at every sample). Without an
        // interval the decay is complete at once.
        m_volume = m_resetInterval > 0 ? m_volume * std::exp(-1.0 / m_resetInterval) : 0.0;
        break;
    default:
        break;
    }
    m_previousFlow = d;

    double g = d * (9.0 - 1.05 * d * d);
    if (d < 0.0)
        g *= m_temperatureRatio * m_expirationFactor;
    m_volume += (g + m_lastFlowTerm) * m_stepFactor;
    m_lastFlowTerm = g;
    return static_cast<float>(m_volume * m_volumeScale);
}
