#include "computed/KymOnlineLookupFunctions.h"

#include "analysis/CompChannelSettings.h"
#include "computed/SensorTables.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sensor_lookup
{
using vgf::sensor_tables::TEMPERATURE_ENTRIES;

constexpr CKymOnlineTemperature::CTable SingleTable(const std::array<double, TEMPERATURE_ENTRIES>& table,
                                                    float end)
{
    CKymOnlineTemperature::CTable out{};
    for (std::size_t k = 0; k < TEMPERATURE_ENTRIES; ++k)
        out[k] = static_cast<float>(table[k]);
    out[TEMPERATURE_ENTRIES] = end;
    return out;
}

constexpr CKymOnlineTemperature::CTable TABLE_V0 = SingleTable(vgf::sensor_tables::VOLTAGE_V0, 0.0f);
constexpr CKymOnlineTemperature::CTable TABLE_V1 = SingleTable(vgf::sensor_tables::VOLTAGE_V1, 0.0f);
constexpr CKymOnlineTemperature::CTable TABLE_R = SingleTable(vgf::sensor_tables::RESISTANCE_R, -1000000.0f);

// Highest index a walk may reach (the end entry) and highest segment start.
constexpr int32_t LAST_ENTRY = static_cast<int32_t>(TEMPERATURE_ENTRIES);
constexpr int32_t LAST_SEGMENT = static_cast<int32_t>(TEMPERATURE_ENTRIES) - 2;
} // namespace sensor_lookup

CKymOnlineTemperature::CKymOnlineTemperature(CCompChannelSettings& definition)
    : CKymOnlineSourcedFn(definition),
      m_table(definition.m_functionOption == 1   ? &sensor_lookup::TABLE_V1
              : definition.m_functionOption == 2 ? &sensor_lookup::TABLE_R
                                                 : &sensor_lookup::TABLE_V0),
      m_falling(definition.m_functionOption == 2),
      m_fahrenheit(TruncateToInt32(definition.GetParameter(1))),
      m_slope(static_cast<float>(definition.GetParameter(2))),
      m_offset(static_cast<float>(definition.GetParameter(3)))
{
}

CKymOnlineTemperature::~CKymOnlineTemperature() = default;

float CKymOnlineTemperature::Calculate(const float* frame)
{
    const float c = Source(frame, 1) * m_slope + m_offset;
    return static_cast<float>(Linearise(c));
}

double CKymOnlineTemperature::Linearise(float c)
{
    // A reading that is no number has no place in the table: it stays what it is and
    // the walk keeps its position.
    if (std::isnan(c))
        return std::numeric_limits<double>::quiet_NaN();
    const CTable& t = *m_table;
    int32_t i = m_index;
    if (m_falling)
    {
        if (t[i] > c)
            while (i < sensor_lookup::LAST_ENTRY && t[i + 1] > c)
                ++i;
        else if (t[i] < c)
            while (i > 0 && t[i] < c)
                --i;
    }
    else
    {
        if (t[i] > c)
            while (i > 0 && t[i] > c)
                --i;
        else
        {
            if (t[i] < c)
                while (i < sensor_lookup::LAST_ENTRY && t[i] < c)
                    ++i;
            --i; // the segment below the entry reached (also when the reading equals it)
        }
    }
    i = std::clamp(i, 0, sensor_lookup::LAST_SEGMENT);
    m_index = i;
    m_lower = t[i];
    m_upper = t[i + 1];
    // The fraction of the way to the next degree, truncated to hundredths.
    const double fraction = (static_cast<double>(c) - m_lower) / (static_cast<double>(m_upper) - m_lower);
    m_result = std::trunc(fraction * 100.0) / 100.0 + i;
    if (m_fahrenheit != 0)
        m_result = m_result * 1.8 + 32.0;
    return m_result;
}

CKymOnlinePulseOximetryData::~CKymOnlinePulseOximetryData() = default;

float CKymOnlinePulseOximetryData::Calculate(const float* frame)
{
    return CalculateValue(Source(frame, 1));
}

float CKymOnlinePulseOximetryData::CalculateValue(float saturation)
{
    using vgf::sensor_tables::PAO2_MMHG;
    constexpr int32_t last = static_cast<int32_t>(PAO2_MMHG.size()) - 1;
    const float a = saturation - static_cast<float>(vgf::sensor_tables::PAO2_FIRST_SPO2);
    if (std::isnan(a))
        m_result = a;
    else if (a <= -1.0f) // the whole-percent index is below the table
        m_result = static_cast<float>(PAO2_MMHG.front());
    else if (a >= static_cast<float>(last + 1))
        m_result = static_cast<float>(PAO2_MMHG.back());
    else
    {
        // The index truncates toward zero, so just below 80 % the first segment is
        // extended downwards.
        const int32_t k = static_cast<int32_t>(a);
        m_lower = static_cast<float>(PAO2_MMHG[k]);
        m_upper = static_cast<float>(PAO2_MMHG[k < last ? k + 1 : last]);
        m_result = (a - static_cast<float>(k)) * (m_upper - m_lower) + m_lower;
    }
    return m_result;
}
