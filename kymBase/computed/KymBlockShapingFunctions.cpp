#include "computed/KymBlockShapingFunctions.h"

#include "channels/UnitsConverter.h"
#include "computed/CompChannelSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vgf_shaping_fn
{
// Resistance (ohms) of the thermistor at 0 .. 50 degrees C.
constexpr double RESISTANCE[CkymTemperature::TABLE_SIZE] = {
    32650.5, 31032.1, 29499.9, 28052.4, 26684.6, 25391.2, 24168.2, 23011.2, 21916.3, 20879.8, 19898.3,
    18968.6, 18087.6, 17252.6, 16460.9, 15710.0, 14997.7, 14321.6, 13679.8, 13070.4, 12491.6, 11941.6,
    11418.9, 10922.0, 10449.5, 10000.0, 9572.32, 9165.29, 8777.79, 8408.68, 8057.31, 7722.43, 7403.29,
    7098.42, 6808.36, 6531.31, 6265.75, 6016.47, 5776.05, 5546.53, 5327.34, 5117.97, 4917.94, 4726.77,
    4543.91, 4369.33, 4200.84, 4040.81, 3889.51, 3743.17, 3603.1};
// Bridge voltages of the two amplifier kinds at 0 .. 50 degrees C.
constexpr double VOLTAGE_1[CkymTemperature::TABLE_SIZE] = {
    -7.1197250051, -6.9039881091, -6.6829929032, -6.4573683875, -6.2272921658, -5.9928174032, -5.7542362697,
    -5.5116835698, -5.2653603901, -5.0154835783, -4.7622791228, -4.5059723329, -4.2468012112, -3.9850072044,
    -3.720867848,  -3.4546445403, -3.1865778517, -2.9169742193, -2.6460739662, -2.3741756583, -2.1015701698,
    -1.8285175913, -1.5552653154, -1.2821486936, -1.0093808261, -0.7372718721, -0.4660558415, -0.1959657679,
    0.0726987799,  0.3397168224,  0.6049258227,  0.8680508894,  1.1288614264,  1.3879454552,  1.6435503227,
    1.8963805825,  2.1456172213,  2.3919925125,  2.6352703157,  2.8751045835,  3.1113607441,  3.3439476998,
    3.5727690248,  3.7977181046,  4.0188363709,  4.235770869,   4.4505845853,  4.6597151193,  4.8622893544,
    5.0628843178,  5.259240953};
constexpr double VOLTAGE_0[CkymTemperature::TABLE_SIZE] = {
    -7.7924862704, -7.597284446,  -7.3967431263, -7.1914091876, -6.9814016838, -6.7667500122, -6.5476537347,
    -6.3242130103, -6.0965781556, -5.8649008097, -5.6293584638, -5.3901371436, -5.1474051494, -4.9013979946,
    -4.6523125592, -4.400361913,  -4.145818817,  -3.8888396818, -3.6297185054, -3.3687131023, -3.1060797535,
    -2.8420245247, -2.5768472797, -2.3108066442, -2.044167247,  -1.7771428571, -1.5100268036, -1.243075134,
    -0.9765273787, -0.710554188,  -0.4456385069, -0.1817731597, 0.0807252895,  0.3422051975,  0.6013268886,
    0.8588295462,  1.115382017,   1.365379659,   1.6153854497,  1.8626536558,  2.1070534031,  2.3484326877,
    2.5866469318,  2.8215940269,  3.053307406,   3.2811906654,  3.5075729948,  3.7287091287,  3.9434967439,
    4.1567427336,  4.3661172105};
} // namespace vgf_shaping_fn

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
    using namespace vgf_shaping_fn;
    const double* table = m_mode == 2 ? RESISTANCE : m_mode == 1 ? VOLTAGE_1 : VOLTAGE_0;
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
