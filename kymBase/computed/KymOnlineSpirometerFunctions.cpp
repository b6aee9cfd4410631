/*
 * Integrates flow into volume one sample per call, after a baseline phase has settled the flow's
 * zero. The constructors turn the definition's parameters into sample counts, a zero and gas
 * factors; Calculate then removes the zero, adds the corrected increment and returns the volume
 * times its overall scale. Positive flow takes only that scale, while negative flow also takes the
 * expiration factor and the temperature ratio. Volume, zero and counters carry over between calls,
 * so frames must arrive in order and once each.
 */
#include "computed/KymOnlineSpirometerFunctions.h"

#include "channels/UnitsConverter.h"
#include "analysis/CompChannelSettings.h"
#include "computed/OnlineSourceChannel.h"
#include "computed/SensorTables.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vgf_spiro_fn
{
// a / b, or 1 where a setting of 0 (or -273 degrees) would make it infinite: a gas
// factor must never turn the recorded volume into infinity.
double Factor(double a, double b)
{
    const double q = a / b;
    return std::isfinite(q) ? q : 1.0;
}


} // namespace vgf_spiro_fn


double CKymOnlineSpirometerBase::SaturatedVapourPressure(double t)
{
    return vgf::sensor_tables::SaturatedWaterVapour(t);
}

CKymOnlineSpirometerBase::CKymOnlineSpirometerBase(CCompChannelSettings& definition)
    : CKymOnlineGenericFn(definition)
{
    m_source = CheckedSourceChannel(definition, 1);
    const double rate = definition.m_samplingRate;
    m_usable = rate > 0.0 && std::isfinite(rate);
    // Extra parameter 6 decides what parameter 3 means. Above 0, parameter 3 is the zero itself
    // and the baseline end is 0, so integration starts with the first sample. Otherwise it is the
    // baseline's length in seconds: 2 at 100 Hz gives 200 samples.
    const bool fixedOffset = Extra(6) > 0.0;
    m_baseline_end = fixedOffset ? 0 : TruncToInt32(definition.GetParameter(3) * rate);
    m_baseline_start = TruncToInt32(rate / 10.0);
    // The first tenth of a second is left out of the mean unless that leaves fewer than 10
    // samples. At 100 Hz a 0.5 s baseline skips its first 10 samples, while a 0.15 s one (end 15,
    // start 10) starts from 0.
    if (static_cast<int64_t>(m_baseline_end) - m_baseline_start < 10)
        m_baseline_start = 0;
    m_sample_interval = m_usable ? 1.0 / rate : 0.0;
    m_zero_offset = fixedOffset ? definition.GetParameter(3) : 0.0;
}

CKymOnlineSpirometerBase::~CKymOnlineSpirometerBase() = default;

double CKymOnlineSpirometerBase::Extra(size_t k) const
{
    const std::vector<double>& extra = m_definition->m_extraParameters;
    return k < extra.size() ? extra[k] : 0.0;
}

double CKymOnlineSpirometerBase::Pressure() const
{
    const size_t n = m_definition->m_extraParameters.size();
    if (n > 11 && Extra(11) > 0.0)
    {
        const double live = m_definition->m_contextBarometricPressure;
        return live < 1.0 ? 760.0 : live;
    }
    return Extra(0);
}

void CKymOnlineSpirometerBase::SetUpTable()
{
    const std::vector<double>& extra = m_definition->m_extraParameters;
    const size_t n = extra.size();
    if (n > 13)
        m_table.assign(extra.begin() + 13, extra.end());
    m_table_step = Extra(7);
    m_table_mode = Extra(8) == 2.0 ? 2 : 1;
    const int32_t entries = static_cast<int32_t>(m_table.size());
    // Mode 1 holds two halves, the entries for positive flow and then those for negative flow;
    // mode 2 has one run that serves both directions.
    m_half_length = m_table_mode == 1 ? entries / 2 : entries;
}

// The quotient is the flow in table steps and keeps its fraction in the sum; only its whole part
// picks the entry. With 100 entries in mode 1 and a step of 0.5, a flow of 3.75 gives q = 7.5 and
// entry 7, and -3.75 gives entry 7 + 50 = 57. Larger flows use the last entry of their half, and
// flows within one step of 0 use entry 0 with no expiration correction.
bool CKymOnlineSpirometerBase::AddTableFlow(double d)
{
    const double q = d / m_table_step;
    // Written as a negated range test so that not-a-number, which fails both comparisons, is
    // rejected too. A step of 0 gives infinity or not-a-number and ends here, before a conversion
    // to int32_t that would be undefined.
    if (!(q >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
          q <= static_cast<double>(std::numeric_limits<int32_t>::max())))
        return false;
    const int64_t k = static_cast<int32_t>(q);
    int64_t index = 0;
    double factor = 1.0;
    if (k > 0)
        index = std::min<int64_t>(k, m_half_length - 1);
    else if (k < 0)
    {
        index = std::min<int64_t>(-k, m_half_length - 1) + (m_table_mode == 1 ? m_half_length : 0);
        factor = m_expiration_factor * m_temperature_ratio;
    }
    // A table too short for its mode has no entry for this flow.
    if (index < 0 || index >= static_cast<int64_t>(m_table.size()))
        return false;
    m_last_table_index = static_cast<int32_t>(index);
    m_volume += q * factor * m_table[static_cast<size_t>(index)] * m_sample_interval;
    return true;
}

// ---------------------------------------------------------------- resetting heads

CKymOnlineResettingSpirometer::CKymOnlineResettingSpirometer(CCompChannelSettings& definition)
    : CKymOnlineSpirometerBase(definition)
{
    // Parameter 1 is in seconds. For mode 3, 2 s at 100 Hz gives 200 samples and a decay of
    // exp(-1/200), about 0.995 a sample, so about 37 % of a volume is left after 200 samples. An
    // interval of 0 gives a decay of 0, and each sample then starts from an empty volume.
    m_reset_interval = TruncToInt32(definition.GetParameter(1) * definition.m_samplingRate);
    m_reset_mode = TruncToInt32(definition.GetParameter(2));
    // Mode 3 lets the volume decay with the reset interval as its time constant.
    m_decay = m_reset_interval > 0 ? std::exp(-1.0 / m_reset_interval) : 0.0;
}

CKymOnlineResettingSpirometer::~CKymOnlineResettingSpirometer() = default;

float CKymOnlineResettingSpirometer::Calculate(const float* frame)
{
    if (!m_usable)
        return 0.0f;
    ++m_sample_count;
    ++m_since_reset;
    const double f = FrameValue(frame, m_source);
    if (m_sample_count < m_baseline_end)
    {
        if (m_sample_count > m_baseline_start)
            m_zero_offset += f / (m_baseline_end - m_baseline_start);
        // Keeps the last flow of the baseline so that the first integrated sample can already be
        // seen as the start of a breath.
        m_previous_flow = f - m_zero_offset;
        return 0.0f;
    }
    const double d = f - m_zero_offset;
    const bool newBreath = m_previous_flow < 0.0 && d > 0.0;
    // Resets and decay come before Integrate, so the sample that opens a breath counts towards the
    // new volume, not the old one.
    switch (m_reset_mode)
    {
    case 1:
        if (++m_since_reset >= m_reset_interval && newBreath)
        {
            m_since_reset = 0;
            m_volume = 0.0;
        }
        break;
    case 2:
        if (newBreath)
            m_volume = 0.0;
        break;
    case 3:
        m_volume *= m_decay;
        break;
    default:
        break;
    }
    m_previous_flow = d;
    Integrate(d);
    return static_cast<float>(m_volume_scale * m_volume);
}

CKymOnlineNLSpirometerVolume::CKymOnlineNLSpirometerVolume(CCompChannelSettings& definition)
    : CKymOnlineResettingSpirometer(definition)
{
    SetUpTable();
    const size_t n = definition.m_extraParameters.size();
    const int32_t sub = definition.m_functionOption;
    const double p = Pressure();
    const double tc = Extra(1);
    const double w = Extra(2);
    const double tb = n > 4 ? Extra(4) : tc;
    const double wsat = SaturatedVapourPressure(tb);
    m_volume_scale = n > 3 && Extra(8) == 2.0 ? Extra(9) : 1.0;
    if (sub == 0)
        m_expiration_factor = 0.87;
    else if ((sub == 2 || sub == 8 || sub == 7) && n >= 3)
    {
        // The overall scale is built with the first temperature; this ratio cancels it for
        // negative flow and puts the second one in its place. With 20 and 37 degrees it is 293 /
        // 310 = 0.945.
        if (n > 4)
            m_temperature_ratio = vgf_spiro_fn::Factor(tc + 273.0, tb + 273.0);
        if (sub == 7)
        {
            // A gas temperature of 37, a pressure of 760 and a vapour pressure of 47 make these
            // terms 310 / 310 and 713 / 713, leaving the scale as it was. The expiration factor
            // swaps p - w, already in the scale, for p - wsat on negative flow.
            m_volume_scale = vgf_spiro_fn::Factor(310.0, tc + 273.0) * m_volume_scale * (p - w) / 713.0;
            m_expiration_factor = vgf_spiro_fn::Factor(p - wsat, p - w);
        }
        else
        {
            const double dry = sub == 8 ? p - wsat : p - w;
            m_volume_scale = vgf_spiro_fn::Factor(273.0, tc + 273.0) * m_volume_scale * dry / 760.0;
            m_expiration_factor = vgf_spiro_fn::Factor(p - wsat, dry);
        }
    }
}

CKymOnlineNLSpirometerVolume::~CKymOnlineNLSpirometerVolume() = default;

void CKymOnlineNLSpirometerVolume::Integrate(double d)
{
    if (AddTableFlow(d))
        m_last_flow = d;
}

CKymMUOnlineSpirometerVolume::CKymMUOnlineSpirometerVolume(CCompChannelSettings& definition)
    : CKymOnlineResettingSpirometer(definition)
{
    const size_t n = definition.m_extraParameters.size();
    const int32_t sub = definition.m_functionOption;
    const double p = Pressure();
    const double tc = Extra(1);
    const double w = Extra(2);
    const double tb = n > 4 ? Extra(4) : tc;
    const double wsat = SaturatedVapourPressure(tb);
    if (sub == 0)
        m_expiration_factor = 0.87;
    else if ((sub == 2 || sub == 8 || sub == 7) && n >= 3)
    {
        if (n > 4)
            m_temperature_ratio = vgf_spiro_fn::Factor(tc + 273.0, tb + 273.0);
        m_volume_scale = sub == 7 ? vgf_spiro_fn::Factor(310.0, tc + 273.0) * (p - w) / 713.0
                                  : (p - w) / 760.0 * vgf_spiro_fn::Factor(273.0, tc + 273.0);
        m_expiration_factor = vgf_spiro_fn::Factor(p - wsat, p - w);
    }
    if (n > 3 && Extra(3) == 1.0)
        m_volume_scale *= 5.0;
    else if (n > 3 && Extra(3) == 2.0)
        m_volume_scale /= 0.264;
}

CKymMUOnlineSpirometerVolume::~CKymMUOnlineSpirometerVolume() = default;

void CKymMUOnlineSpirometerVolume::Integrate(double d)
{
    constexpr const auto& HEAD = vgf::sensor_tables::FLOW_HEAD_A;
    const double a = std::fabs(d);
    // The polynomial runs on the size of the flow and is multiplied by the signed flow, so equal
    // flows in and out give equal and opposite values until the correction below.
    double g = d * (HEAD[0] + a * (HEAD[1] + a * (HEAD[2] + a * (HEAD[3] + a * HEAD[4]))));
    if (d < 0.0)
        g *= m_temperature_ratio * m_expiration_factor;
    m_last_flow = g;
    m_volume += g * m_sample_interval;
}

// ---------------------------------------------------------------- mixing chamber

CKymOnlineNLSpiroMixingChamberVol::CKymOnlineNLSpiroMixingChamberVol(CCompChannelSettings& definition)
    : CKymOnlineSpirometerBase(definition),
      m_filter(m_usable ? TruncToInt32(definition.m_samplingRate * 12.0 / 100.0 + 1.0) : 1)
{
    SetUpTable();
    const double rate = definition.m_samplingRate;
    // At 100 Hz the first drift check comes 30000 samples after the baseline and later ones 1000
    // apart.
    m_drift_window = TruncToInt32(rate * 10.0);
    m_drift_countdown = TruncToInt32(rate * 300.0);
    const size_t n = definition.m_extraParameters.size();
    const double p = Pressure();
    const double tc = Extra(1);
    const double tb = n > 4 ? Extra(4) : tc;
    const double wsat = SaturatedVapourPressure(tb);
    if (n > 4)
        m_temperature_ratio = vgf_spiro_fn::Factor(tc + 273.0, tb + 273.0);
    const double start = m_table_mode == 2 ? Extra(9) : 1.0;
    const double dry = p - wsat;
    m_volume_scale = vgf_spiro_fn::Factor(273.0, tc + 273.0) * start * dry / 760.0;
    m_expiration_factor = vgf_spiro_fn::Factor(p - wsat, dry);
}

CKymOnlineNLSpiroMixingChamberVol::~CKymOnlineNLSpiroMixingChamberVol() = default;

float CKymOnlineNLSpiroMixingChamberVol::Calculate(const float* frame)
{
    if (!m_usable)
        return 0.0f;
    ++m_sample_count;
    const double a = m_filter.FilterSample(FrameValue(frame, m_source));
    if (m_sample_count <= m_baseline_end)
    {
        if (m_sample_count > m_baseline_start)
            m_zero_offset += a / (m_baseline_end - m_baseline_start);
        return 0.0f;
    }
    // The chamber's zero drifts up: every 10 s (the first time after 300 s) the
    // lowest flow of the stretch becomes the zero when it lies above it.
    if (--m_drift_countdown > 0)
        m_running_minimum = std::min(m_running_minimum, a);
    else
    {
        if (m_running_minimum > m_zero_offset)
            m_zero_offset = m_running_minimum;
        m_drift_countdown = m_drift_window;
        m_running_minimum = 1000000.0;
    }
    // A rejected flow leaves the volume as it was, and that volume is returned again. No breath
    // resets it here; it runs on over the whole recording.
    AddTableFlow(a - m_zero_offset);
    return static_cast<float>(m_volume_scale * m_volume);
}

std::unique_ptr<CKymOnlineGenericFn> BuildTableSpirometer(CCompChannelSettings& definition)
{
    if (definition.m_functionType != 4)
        return nullptr;
    const int32_t sub = definition.m_functionOption;
    if (sub == 3 || sub == 4 || sub == 5 || sub == 6 || sub == 9)
        return nullptr;
    const std::vector<double>& extra = definition.m_extraParameters;
    // The table is tested before the polynomial head, so a definition that sets both gets a table
    // class. More than 13 extra parameters means that the table has at least one entry.
    if (extra.size() > 13 && extra[3] == 3.0)
    {
        if (sub == 8)
            return std::make_unique<CKymOnlineNLSpiroMixingChamberVol>(definition);
        return std::make_unique<CKymOnlineNLSpirometerVolume>(definition);
    }
    if (extra.size() > 10 && extra[10] == 1.0)
        return std::make_unique<CKymMUOnlineSpirometerVolume>(definition);
    return nullptr;
}
