#include "computed/KymBlockShapingFunctions.h"

#include "channels/UnitsConverter.h"
#include "analysis/CompChannelSettings.h"
#include "computed/SensorTables.h"

#include <algorithm>
#include <cmath>
#include <limits>

static_assert(CkymTemperature::TABLE_SIZE == vgf::sensor_tables::TEMPERATURE_ENTRIES);

// ---------------------------------------------------------------- window filter

CKymWindowFilterFunction::CKymWindowFilterFunction(CCompChannelSettings& definition)
    : CKymOnlineGenericFn(definition),
      m_mode(TruncToInt32(definition.GetParameter(1))),
      m_lower(static_cast<float>(definition.GetParameter(2))),
      m_upper(static_cast<float>(definition.GetParameter(3)))
{
}

CKymWindowFilterFunction::~CKymWindowFilterFunction() = default;

int32_t CKymWindowFilterFunction::FilterBlock(const CSampleStore& in, CSampleStore& out, int32_t count) const
{
    const size_t n = std::min({static_cast<size_t>(std::max(count, 0)), in.size(), out.size()});
    int32_t state = 0;  // -1 below, 0 inside, 1 above
    int64_t run = -1;   // start of an excursion still to be judged
    auto erase = [&](size_t end) {
        for (size_t k = static_cast<size_t>(run); k < end; ++k)
            out[k] = 0.0f;
    };
    for (size_t i = 0; i < n; ++i)
    {
        const float x = in[i];
        const bool above = x > m_upper;
        const bool inside = !above && x >= m_lower; // NaN counts as below
        if (run < 0)
        {
            if (!inside)
            {
                out[i] = 0.0f;
                state = above ? 1 : -1;
                continue;
            }
            if (m_mode == 0)
                out[i] = x;
            else if (m_mode == 1 || m_mode == 2)
            {
                const bool entering = state == (m_mode == 1 ? -1 : 1);
                out[i] = entering ? x : 0.0f;
                if (entering)
                    run = static_cast<int64_t>(i);
            }
            state = 0;
            continue;
        }
        if (inside)
        {
            out[i] = x;
            continue;
        }
        // The excursion ends: kept when it leaves the way it came, else erased.
        out[i] = 0.0f;
        const bool leavesWhereItCame = above == (m_mode == 2);
        if (!leavesWhereItCame)
            erase(i);
        state = above ? 1 : -1;
        run = -1;
    }
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------- temperature

CkymTemperature::CkymTemperature(const CCompChannelSettings& definition)
    : m_mode(definition.m_functionOption),
      m_rate(static_cast<float>(definition.m_samplingRate)),
      m_fahrenheit(TruncToInt32(definition.GetParameter(1))),
      m_slope(static_cast<float>(definition.GetParameter(2))),
      m_offset(static_cast<float>(definition.GetParameter(3)))
{
}

CkymTemperature::~CkymTemperature() = default;

int32_t CkymTemperature::ConvertBlock(const CSampleStore& in, CSampleStore& out, int32_t count) const
{
    using namespace vgf::sensor_tables;
    const double* table = m_mode == 2 ? RESISTANCE_R.data() : m_mode == 1 ? VOLTAGE_V1.data() : VOLTAGE_V0.data();
    constexpr int32_t last = TABLE_SIZE - 1;
    const size_t n = std::min({static_cast<size_t>(std::max(count, 0)), in.size(), out.size()});
    int32_t index = 25; // carried from sample to sample
    for (size_t s = 0; s < n; ++s)
    {
        const float c = static_cast<float>(in[s] * m_slope + m_offset);
        if (std::isnan(c))
        {
            out[s] = std::numeric_limits<float>::quiet_NaN();
            continue;
        }
        if (m_mode == 2)
        {
            // The resistance falls as the temperature rises.
            if (table[index] > c)
                while (index < last && table[index + 1] > c)
                    ++index;
            else if (table[index] < c)
                while (index > 0 && table[index] < c)
                    --index;
        }
        else if (table[index] > c)
        {
            while (index > 0 && table[index] > c)
                --index;
        }
        else
        {
            while (index < last && table[index] < c)
                ++index;
            --index;
        }
        index = std::clamp(index, 0, last - 1);
        const int32_t e = TruncToInt32((c - table[index]) * -100.0 / (table[index + 1] - table[index]));
        double t = static_cast<float>(static_cast<double>(int64_t{index} * 100 - e) / 100.0);
        if (m_fahrenheit)
            t = t * 1.8 + 32.0;
        out[s] = static_cast<float>(t);
    }
    return vgf::RESULT_OK;
}
