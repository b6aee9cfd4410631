/*
 * Converts raw samples to units one at a time, mostly by applying slope and offset and then a
 * sensor's own formula, limit or table. Most conversions depend on the current sample alone, but
 * the slope detectors and the thermistor lookups carry state from one sample to the next. Such a
 * converter therefore needs the samples of a single channel, in order, and can't be shared between
 * channels. ConvertRun goes through the same steps as repeated Convert calls, so the two can be
 * mixed on one stream.
 */
#include "channels/UnitsConverter.h"

#include <cmath>
#include <limits>

// Both ends are tested before the cast, because casting a double outside the target range is
// undefined. 3.9 gives 3, -2 gives 0 and 5e9 gives 4294967295.
uint32_t TruncToUInt32(double x)
{
    if (std::isnan(x) || x <= 0.0)
        return 0;
    if (x >= 4294967295.0)
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(x);
}

float CKymHardwareChUnitsConverter::Convert(const float& raw)
{
    return Scale(raw);
}

void CKymHardwareChUnitsConverter::ConvertRun(const float* raw, double* out, size_t n)
{
    // Convert is virtual, so a subclass that does not override this method still gets its own
    // formula here, and its state advances once per sample.
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<double>(Convert(raw[i]));
}

CKymHardwareChUnitsConverter::~CKymHardwareChUnitsConverter() = default;

// ---------------------------------------------------------------------------
// Digital words and simple sensor formulas

float CKymHardware55xDoutCh::Convert(const float& raw)
{
    // Slope and offset play no part, since this is a bit pattern. Going through a signed integer
    // lets a negative word keep its low bits: -1 becomes 0xFF.
    const uint32_t w = static_cast<uint32_t>(TruncToInt32(raw)) & 0xFFu;
    // Raw 44 is 0x2C and becomes 0xC2, which is 194.
    return static_cast<float>(((w & 0x0Fu) << 4) | (w >> 4));
}
CKymHardware55xDoutCh::~CKymHardware55xDoutCh() = default;

namespace
{
float AudioBeepValue(float raw)
{
    // Negative values pass unchanged; a NaN fails the comparison and gives 0.
    return raw <= 32000.0f ? raw : 0.0f;
}
} // namespace

float CKymHardwareAudioBeep::Convert(const float& raw)
{
    return AudioBeepValue(raw);
}

// Calls the shared helper directly, which avoids a virtual call per sample while keeping the rule
// identical to Convert.
void CKymHardwareAudioBeep::ConvertRun(const float* raw, double* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<double>(AudioBeepValue(raw[i]));
}
CKymHardwareAudioBeep::~CKymHardwareAudioBeep() = default;

float CKymHardwareZVBIOCh::Convert(const float& raw)
{
    const float v = Scale(raw);
    // A scaled value of 2200 gives 2000000 / 2000 = 1000. Zero is passed through as 0, where the
    // formula would give -10000.
    m_lastResult = v == 0.0f ? v : 2000000.0f / (v - 200.0f);
    return m_lastResult;
}
CKymHardwareZVBIOCh::~CKymHardwareZVBIOCh() = default;

float CKymHardwareGSRCh::Convert(const float& raw)
{
    const float v = Scale(raw);
    // A scaled value of 7870 gives 100 - 15 = 85. The zero case keeps the division from yielding
    // infinity.
    m_lastResult = v == 0.0f ? v : 787000.0f / v - 15.0f;
    return m_lastResult;
}
CKymHardwareGSRCh::~CKymHardwareGSRCh() = default;

float CKymHardwareGSR756Ch::Convert(const float& raw)
{
    const float v = Scale(raw);
    // The over-range test looks at the raw word, so it holds whatever the slope and offset are;
    // the second test keeps zero and negative values out of the division below.
    if (raw > 65534.0f || v <= 0.0f)
        return 0.0f;
    return 1000000.0f / v;
}
CKymHardwareGSR756Ch::~CKymHardwareGSR756Ch() = default;

float CKymHardwareOVBIOCh::Convert(const float& raw)
{
    const float v = Scale(raw);
    // The limit applies to the scaled value: 0.49 gives 0, while exactly 0.5 is kept.
    return v < 0.5f ? 0.0f : v;
}
CKymHardwareOVBIOCh::~CKymHardwareOVBIOCh() = default;

float CKymHardwareMVBIO_OhmCh::Convert(const float& raw)
{
    const float v = Scale(raw);
    // Written as a positive test, so that a NaN also gives 0.
    return v > 0.0f ? v : 0.0f;
}
CKymHardwareMVBIO_OhmCh::~CKymHardwareMVBIO_OhmCh() = default;

float CKymHardwareICGCh::Convert(const float& raw)
{
    return Scale(raw);
}
CKymHardwareICGCh::~CKymHardwareICGCh() = default;

float CKymHardwareTalloRespCh::Convert(const float& raw)
{
    return Scale(raw);
}
CKymHardwareTalloRespCh::~CKymHardwareTalloRespCh() = default;

float CKymHardwareMU5DoutCh::Convert(const float& raw)
{
    return raw;
}
CKymHardwareMU5DoutCh::~CKymHardwareMU5DoutCh() = default;

namespace
{
float LeadOffScale(float v)
{
    // The product is formed in double and rounded to float once; 0.02 becomes 2.5.
    return static_cast<float>(static_cast<double>(v) * 125.0);
}
} // namespace

float CKymHardwarePelkoLeadOffCh::Convert(const float& raw)
{
    return LeadOffScale(Scale(raw));
}
CKymHardwarePelkoLeadOffCh::~CKymHardwarePelkoLeadOffCh() = default;

float CKymHardwarePelkoLeadOffPosNegCh::Convert(const float& raw)
{
    return LeadOffScale(Scale(raw));
}
CKymHardwarePelkoLeadOffPosNegCh::~CKymHardwarePelkoLeadOffPosNegCh() = default;

CKymHardwareClampDataCh::CKymHardwareClampDataCh(float slope, float offset, float top, float bottom)
    : CKymHardwareChUnitsConverter(slope, offset), m_top(top), m_bottom(bottom)
{
}

float CKymHardwareClampDataCh::Convert(const float& raw)
{
    const float v = Scale(raw);
    // The top is applied first and the bottom last, so the bottom wins if the two limits are ever
    // given crossed.
    const float upper = m_top < v ? m_top : v;
    return m_bottom > upper ? m_bottom : upper;
}
CKymHardwareClampDataCh::~CKymHardwareClampDataCh() = default;

// ---------------------------------------------------------------------------
// Slope detector

float CSlopeDetector::Step(float v)
{
    // At this point m_sums[2] still holds the sum from three calls ago, so the two groups of three
    // values do not overlap. History starts at zero, so a constant input of 5 gives 5, 10, 15, 10,
    // 5 and then 0, while a ramp rising by 1 per sample settles at 9.
    const float sum = v + m_values[0] + m_values[1];
    const float result = sum - m_sums[2];
    // Each history shifts from its oldest entry down; the other order would overwrite values
    // before they are moved.
    m_values[2] = m_values[1];
    m_values[1] = m_values[0];
    m_values[0] = v;
    m_sums[3] = m_sums[2];
    m_sums[2] = m_sums[1];
    m_sums[1] = m_sums[0];
    m_sums[0] = sum;
    return result;
}

float CKymHardwareDerivativeCh::Convert(const float& raw)
{
    return m_detector.Step(Scale(raw));
}
CKymHardwareDerivativeCh::~CKymHardwareDerivativeCh() = default;

float CKymHardwareRespCh::Convert(const float& raw)
{
    return m_detector.Step(Scale(raw));
}
CKymHardwareRespCh::~CKymHardwareRespCh() = default;

// ---------------------------------------------------------------------------
// Thermistor tables, indexed by whole degrees Celsius 0..50; each falls strictly.
// Tables 1 to 4 are thermistor resistances in ohms (10 kOhm, 5 kOhm, 3 kOhm and
// 2252 Ohm at 25 degrees C, one resistance-temperature curve scaled).

namespace
{
const double TABLE_10K[CThermistorLookup::TABLE_SIZE] = {
    32650.5, 31032.1, 29498.6, 28051.4, 26683.7, 25390.6,
    24167.8, 23010.9, 21916.1, 20879.7, 19898.3, 18968.6,
    18087.7, 17252.7, 16461.0, 15710.1, 14997.8, 14321.7,
    13679.9, 13070.5, 12491.6, 11941.7, 11418.9, 10922.0,
    10449.5, 10000.0, 9572.3, 9165.3, 8777.8, 8408.8,
    8057.31, 7722.4, 7403.2, 7099.0, 6808.9, 6532.2,
    6268.3, 6016.4, 5776.0, 5546.5, 5327.34, 5117.9,
    4917.9, 4726.7, 4544.0, 4369.3, 4202.2, 4042.4,
    3889.5, 3743.2, 3603.1,
};
const double TABLE_5K[CThermistorLookup::TABLE_SIZE] = {
    16325.3, 15516.05, 14749.3, 14025.7, 13341.85, 12695.3,
    12083.9, 11505.45, 10958.05, 10439.85, 9949.15, 9484.3,
    9043.85, 8626.35, 8230.5, 7855.05, 7498.9, 7160.85,
    6839.95, 6535.25, 6245.8, 5970.85, 5709.45, 5461.0,
    5224.75, 5000.0, 4786.15, 4582.65, 4388.9, 4204.4,
    4028.66, 3861.2, 3701.6, 3549.5, 3404.45, 3266.1,
    3134.15, 3008.2, 2888.0, 2773.25, 2663.67, 2558.95,
    2458.95, 2363.35, 2272.0, 2184.65, 2101.1, 2021.2,
    1944.75, 1871.6, 1801.55,
};
const double TABLE_3K[CThermistorLookup::TABLE_SIZE] = {
    9795.16, 9309.63, 8849.58, 8415.42, 8005.11, 7617.18,
    7250.34, 6903.27, 6574.83, 6263.91, 5969.49, 5690.58,
    5426.31, 5175.81, 4938.3, 4713.03, 4499.34, 4296.51,
    4103.97, 3921.15, 3747.48, 3582.51, 3425.67, 3276.6,
    3134.85, 3000.0, 2871.69, 2749.59, 2633.34, 2522.64,
    2417.19, 2316.72, 2220.96, 2129.7, 2042.67, 1959.66,
    1880.49, 1804.92, 1732.8, 1663.95, 1598.2, 1535.37,
    1475.37, 1418.01, 1363.2, 1310.79, 1260.66, 1212.72,
    1166.85, 1122.96, 1080.93,
};
const double TABLE_2252[CThermistorLookup::TABLE_SIZE] = {
    7352.9, 6988.43, 6643.08, 6317.18, 6009.17, 5717.96,
    5442.59, 5182.05, 4935.51, 4702.11, 4481.1, 4271.73,
    4073.35, 3885.31, 3707.02, 3537.91, 3377.5, 3225.25,
    3080.71, 2943.48, 2813.11, 2689.27, 2571.54, 2459.63,
    2353.23, 2252.0, 2155.68, 2064.03, 1976.76, 1893.66,
    1814.51, 1739.08, 1667.2, 1598.69, 1533.36, 1471.05,
    1411.62, 1354.89, 1300.76, 1249.07, 1199.72, 1152.55,
    1107.51, 1064.45, 1023.31, 983.97, 946.34, 910.35,
    875.92, 842.97, 811.42,
};
// These entries are negative but still fall with the index, so the same search works on them:
// -35275.1 or above reads 0, and -41834.2 or below reads 50.
const double TABLE_5[CThermistorLookup::TABLE_SIZE] = {
    -35275.1492509433, -35403.62590019733, -35532.212958986565, -35660.91042731102, -35789.71830517068, -35918.63659256555,
    -36047.66528949563, -36176.80439596092, -36306.05391196142, -36435.41383749713, -36564.884172568054, -36694.464917174184,
    -36824.15607131553, -36953.95763499208, -37083.869608203844, -37213.89199095081, -37344.024783233, -37474.26798505039,
    -37604.62159640299, -37735.08561729081, -37865.660047713835, -37996.344887672065, -38127.14013716551, -38258.045796194165,
    -38389.06186475803, -38520.1883428571, -38651.42523049139, -38782.772527660876, -38914.23023436559, -39045.7983506055,
    -39177.47687638063, -39309.265811690966, -39441.16515653651, -39573.17491091727, -39705.29507483324, -39837.52564828441,
    -39969.866631270794, -40102.318023792395, -40234.87982584921, -40367.55203744122, -40500.33465856845, -40633.22768923089,
    -40766.23112942853, -40899.3449791614, -41032.56923842947, -41165.90390723275, -41299.34898557123, -41432.904473444934,
    -41566.57037085385, -41700.34667779796, -41834.2333942773,
};
} // namespace

// The pointer refers to a constant table that lives as long as the program, so callers never free
// it.
const double* CThermistorLookup::GetTable(int k)
{
    switch (k)
    {
    case 2: return TABLE_5K;
    case 3: return TABLE_3K;
    case 4: return TABLE_2252;
    case 5: return TABLE_5;
    default: return TABLE_10K;
    }
}

CThermistorLookup::CThermistorLookup(int table) : m_table(GetTable(table)) {}

double CThermistorLookup::Lookup(double v)
{
    // Returning here also leaves the cursor and last value alone, so the next real number
    // continues from where the search stood.
    if (std::isnan(v))
        return m_lastResult; // hold the reading rather than feed NaN on
    m_lastValue = v;
    const double* t = m_table;
    constexpr int LAST = TABLE_SIZE - 1;
    // Beyond the table's ends the reading is held at 0 or 50 degrees C.
    if (v >= t[0])
    {
        m_cursor = 0;
        m_lo = m_hi = t[0];
        m_lastResult = 0.0;
        return m_lastResult;
    }
    if (v <= t[LAST])
    {
        // 50 is the last entry, not the start of a segment. The next value inside the table starts
        // its walk from 49 instead, because the walk reads the entry after the cursor.
        m_cursor = LAST;
        m_lo = m_hi = t[LAST];
        m_lastResult = LAST;
        return m_lastResult;
    }
    // Walk from the last position to the segment with t[i] >= v > t[i + 1]; a slowly
    // changing temperature costs one or two comparisons. Both walks stop inside
    // the table because t[0] > v > t[LAST].
    int i = m_cursor < 0 ? 0 : (m_cursor > LAST - 1 ? LAST - 1 : m_cursor);
    // At most one of the two walks moves. This one goes back when the value has risen above the
    // segment, which means a lower temperature.
    while (v > t[i])
        --i;
    // The >= makes a value equal to an entry start its own segment, so 10000 in the first table
    // gives exactly 25.
    while (t[i + 1] >= v)
        ++i;
    m_cursor = i;
    m_lo = t[i];
    m_hi = t[i + 1];
    // Interpolates linearly and cuts to hundredths of a degree. In the first table 10200 lies
    // between 10449.5 (24) and 10000 (25): 249.5 x 100 / 449.5 is 55.5, cut to 55, giving 24.55.
    // The divisor can't be zero because the entries fall strictly.
    const double hundredths = std::trunc((m_lo - v) * 100.0 / (m_lo - m_hi));
    m_lastResult = i + hundredths / 100.0;
    return m_lastResult;
}

CKymHardwareTemperatureCh::CKymHardwareTemperatureCh(float slope, float offset, int table)
    : CKymHardwareChUnitsConverter(slope, offset), m_lookup(table)
{
}

// The scaled value has to be in the same terms as the chosen table's entries, so slope, offset and
// table number belong together.
float CKymHardwareTemperatureCh::Convert(const float& raw)
{
    return static_cast<float>(m_lookup.Lookup(Scale(raw)));
}
CKymHardwareTemperatureCh::~CKymHardwareTemperatureCh() = default;

CKymHardwareBioTempCh::CKymHardwareBioTempCh(float slope, float offset)
    : CKymHardwareChUnitsConverter(slope, offset), m_lookup(1)
{
}

float CKymHardwareBioTempCh::Convert(const float& raw)
{
    return static_cast<float>(m_lookup.Lookup(Scale(raw)));
}
CKymHardwareBioTempCh::~CKymHardwareBioTempCh() = default;
