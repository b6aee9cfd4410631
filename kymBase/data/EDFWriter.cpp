// The EDF+ and BDF+ writer of the block's export. The header is plain fixed-width
// ASCII, the records hold little-endian 16-bit (EDF+) or 24-bit (BDF+) samples
// followed by the annotation signal's lists of time-stamped annotations.
#include "data/EDFWriter.h"

#include "foundation/CheckedFile.h"
#include "foundation/CpuFeatures.h"
#include "foundation/OrderedPieces.h"
#include "foundation/ParallelFor.h"
#include "foundation/ResultCodes.h"

#include <wx/intl.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <thread>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace
{
constexpr int DIGITAL_MAX = 32767;
constexpr int DIGITAL_MIN = -32767;
// BDF+'s 24-bit samples, on a range as even about zero as EDF+'s.
constexpr int BDF_DIGITAL_MAX = 8388607;
constexpr int BDF_DIGITAL_MIN = -8388607;
constexpr int64_t TICKS_PER_SECOND = 10000000;
// A record lasts at most this long; shorter than the shortest below only when it is the whole block.
constexpr double LONGEST_RECORD = 60.0;
constexpr double SHORTEST_RECORD = 0.1;
// Records longer than one second stay below this size.
constexpr int64_t LARGEST_RECORD_BYTES = int64_t{10} << 20;
// The largest number an 8-character header field holds.
constexpr int64_t FIELD_MAX = 99999999;

// `value` with `decimals` decimals, without trailing zeros, in the C locale.
std::string Fixed(double value, int decimals)
{
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (error != std::errc())
        return {};
    std::string out(text, end);
    if (out.find('.') != std::string::npos)
    {
        while (out.back() == '0')
            out.pop_back();
        if (out.back() == '.')
            out.pop_back();
    }
    if (out == "-0")
        out = "0";
    return out;
}

double Parse(const std::string& text)
{
    double value = std::numeric_limits<double>::quiet_NaN();
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The physical range is stated with 8 characters: the text of the nearest value not
// below `value` (above) or not above it, so that the range written still covers it.
std::string HeaderBound(double value, bool above)
{
    for (int decimals = 7; decimals >= 0; --decimals)
    {
        std::string text = Fixed(value, decimals);
        if (text.empty() || text.size() > 8)
            continue;
        double written = Parse(text);
        const double unit = std::pow(10.0, -decimals);
        if (above && written < value)
            written += unit;
        if (!above && written > value)
            written -= unit;
        text = Fixed(written, decimals);
        if (text.size() <= 8)
            return text;
    }
    return above ? "99999999" : "-9999999";
}

// The record duration of `samples` samples at `rate` as the header writes it, when
// its text gives the rate back exactly, as readers compute it.
bool DurationText(int64_t samples, double rate, std::string& text, int64_t& ticks)
{
    const double seconds = static_cast<double>(samples) / rate;
    if (!(seconds > 0.0) || seconds > LONGEST_RECORD)
        return false;
    for (int decimals = 0; decimals <= 7; ++decimals)
    {
        const std::string candidate = Fixed(seconds, decimals);
        if (candidate.empty() || candidate.size() > 8)
            break;
        const double written = Parse(candidate);
        if (written > 0.0 && static_cast<double>(samples) / written == rate)
        {
            text = candidate;
            ticks = std::llround(written * TICKS_PER_SECOND);
            return true;
        }
    }
    return false;
}

void Field(std::string& header, std::string text, size_t width)
{
    text.resize(width, ' ');
    header += text;
}

std::string Number(int64_t value) { return std::to_string(value); }

// The digital value of `v` on the scale from `low` in steps of `step`: the nearest
// step (halves away from zero, as std::round) of (v - low) / step, within the
// digital range; a value that is not a number is written as zero. The quotient is
// taken as a product with `inverse` (1 / step), which is off by an ulp or two at
// most: that decides the nearest step alike unless the quotient lies next to a
// half, where the division itself is made. Beyond the range's ends every value
// clamps to the same end, so the step is limited first; within them truncation
// and a look at the remainder round, without a call into the maths library.
// The same on the digital range [digitalMin, digitalMax] of either sample size.
int32_t DigitalOf(float v, double low, double step, double inverse, int32_t digitalMin, int32_t digitalMax)
{
    const double d = (std::isnan(v) ? 0.0 : static_cast<double>(v)) - low;
    const auto nearest = [&](double x, int32_t& whole) {
        const double limited = std::min(std::max(x, -1.0), static_cast<double>(digitalMax - digitalMin) + 1.0);
        whole = static_cast<int32_t>(limited);
        const double rest = limited - whole;
        whole += rest >= 0.5 ? 1 : rest <= -0.5 ? -1 : 0;
        return std::fabs(std::fabs(rest) - 0.5);
    };
    int32_t whole = 0;
    if (nearest(d * inverse, whole) < 1e-6)
        nearest(d / step, whole);
    return std::clamp(whole + digitalMin, digitalMin, digitalMax);
}

int16_t Digital(float v, double low, double step, double inverse)
{
    return static_cast<int16_t>(DigitalOf(v, low, step, inverse, DIGITAL_MIN, DIGITAL_MAX));
}

// The digital values of n samples as little-endian 24-bit values at `out`.
void WriteDigital24(const float* samples, int64_t n, double low, double step, double inverse, char* out)
{
    for (int64_t i = 0; i < n; ++i, out += 3)
    {
        const auto bits =
            static_cast<uint32_t>(DigitalOf(samples[i], low, step, inverse, BDF_DIGITAL_MIN, BDF_DIGITAL_MAX));
        out[0] = static_cast<char>(bits & 0xFF);
        out[1] = static_cast<char>((bits >> 8) & 0xFF);
        out[2] = static_cast<char>((bits >> 16) & 0xFF);
    }
}

// The digital value of sample k written at `out` as little-endian 16 bits.
void WriteOneDigital(const float* samples, int64_t k, double low, double step, double inverse, char* out)
{
    const auto bits = static_cast<uint16_t>(Digital(samples[k], low, step, inverse));
    out[2 * k] = static_cast<char>(bits & 0xFF);
    out[2 * k + 1] = static_cast<char>(bits >> 8);
}

#if defined(__SSE2__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define VGF_EDF_VECTORS 1
// The vector variants take the steps of Digital in another order with the same
// result. Within the digital range, the nearest step (halves away from zero) of a
// quotient q >= 0 is the whole part of q + 1/2; every quotient below 0 (or above
// the range) clamps to the range's end whatever its rounding, so q + 1/2 is
// limited to [1/4, 65534 3/4] first, which keeps such quotients away from the
// look at the fraction. A group with a fraction of q + 1/2 next to 0 or 1 (q next
// to a half) goes through Digital itself.
constexpr double LOWEST_HALF_UP = 0.25;
constexpr double HIGHEST_HALF_UP = static_cast<double>(DIGITAL_MAX - DIGITAL_MIN) + 0.75;
constexpr double NEAR_A_HALF = 0.5 - 1e-6;

// Two quotients' steps above the digital minimum (in the low two 32-bit lanes).
inline __m128i TwoSteps(__m128d v, __m128d lows, __m128d inverses, int& tie)
{
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d t =
        _mm_min_pd(_mm_max_pd(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(v, lows), inverses), half), _mm_set1_pd(LOWEST_HALF_UP)),
                   _mm_set1_pd(HIGHEST_HALF_UP));
    const __m128i whole = _mm_cvttpd_epi32(t);
    const __m128d fromHalf = _mm_sub_pd(_mm_sub_pd(t, _mm_cvtepi32_pd(whole)), half);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    tie |= _mm_movemask_pd(_mm_cmpgt_pd(_mm_and_pd(fromHalf, magnitude), _mm_set1_pd(NEAR_A_HALF)));
    return whole;
}

// Four samples at a time with SSE2 (every x86-64 processor).
void WriteDigitalSse2(const float* samples, int64_t n, double low, double step, double inverse, char* out)
{
    const __m128d lows = _mm_set1_pd(low), inverses = _mm_set1_pd(inverse);
    const __m128i bias = _mm_set1_epi32(-DIGITAL_MIN);
    int64_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        __m128 f = _mm_loadu_ps(samples + i);
        f = _mm_and_ps(f, _mm_cmpord_ps(f, f)); // a value that is not a number: zero
        int tie = 0;
        const __m128i a = TwoSteps(_mm_cvtps_pd(f), lows, inverses, tie);
        const __m128i b = TwoSteps(_mm_cvtps_pd(_mm_movehl_ps(f, f)), lows, inverses, tie);
        const __m128i digital = _mm_sub_epi32(_mm_unpacklo_epi64(a, b), bias);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * i), _mm_packs_epi32(digital, digital));
        if (tie != 0)
            for (int64_t k = i; k < i + 4; ++k)
                WriteOneDigital(samples, k, low, step, inverse, out);
    }
    for (; i < n; ++i)
        WriteOneDigital(samples, i, low, step, inverse, out);
}

// Four quotients' digital values with AVX2.
__attribute__((target("avx2,fma"), always_inline)) inline __m128i FourDigital(__m128 f, __m256d lows, __m256d inverses,
                                                                              int& tie)
{
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d t = _mm256_min_pd(
        _mm256_max_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(_mm256_cvtps_pd(f), lows), inverses), half),
                      _mm256_set1_pd(LOWEST_HALF_UP)),
        _mm256_set1_pd(HIGHEST_HALF_UP));
    const __m128i whole = _mm256_cvttpd_epi32(t);
    const __m256d fromHalf = _mm256_sub_pd(_mm256_sub_pd(t, _mm256_cvtepi32_pd(whole)), half);
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m256d distance = _mm256_and_pd(fromHalf, magnitude);
    tie |= _mm256_movemask_pd(_mm256_cmp_pd(distance, _mm256_set1_pd(NEAR_A_HALF), _CMP_GT_OQ));
    return _mm_sub_epi32(whole, _mm_set1_epi32(-DIGITAL_MIN));
}

// Within the scale the digital value's 16 bits are those of the whole part of
// q + 32769.5 (q the quotient, 32769 = 2^16 - 32767 the bias): bits 16 .. 31 of
// the double 2^36 + q + 32769.5, made by one fused product and sum, whose last 16
// bits hold the fraction to the nearest 2^-16. Where that fraction is 0 or
// 65535 / 65536 (q within 2^-16 of a half) the group goes through Digital itself;
// a group with a sample outside the scale (or not a number) takes the steps of
// FourDigital, which clamp.
constexpr double BIASED_HALF_GRID = 68719476736.0 + 32769.5; // 2^36 + the bias and the half

// Eight samples at a time where the processor has AVX2.
__attribute__((target("avx2,fma"))) void WriteDigitalAvx2(const float* samples, int64_t n, double low, double step,
                                                          double inverse, char* out)
{
    const __m256d lows = _mm256_set1_pd(low), inverses = _mm256_set1_pd(inverse);
    const __m256d grid = _mm256_set1_pd(BIASED_HALF_GRID);
    // The floats within [low, high]: from the nearest float not below low to the
    // nearest not above high.
    float lowF = static_cast<float>(low);
    if (static_cast<double>(lowF) < low)
        lowF = std::nextafter(lowF, std::numeric_limits<float>::infinity());
    const double high = low + step * (DIGITAL_MAX - DIGITAL_MIN);
    float highF = static_cast<float>(high);
    if (static_cast<double>(highF) > high)
        highF = std::nextafter(highF, -std::numeric_limits<float>::infinity());
    const __m256 lowest = _mm256_set1_ps(lowF), highest = _mm256_set1_ps(highF);
    // Bytes 2 and 3 of each 64-bit lane: of the first four samples into bytes 0 .. 3
    // (lane 0) and 4 .. 7 (lane 1), of the next four into bytes 8 .. 11 and 12 .. 15.
    const __m256i firstFour = _mm256_setr_epi8(2, 3, 10, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, //
                                               -1, -1, -1, -1, 2, 3, 10, 11, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i nextFour = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 2, 3, 10, 11, -1, -1, -1, -1, //
                                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 3, 10, 11);
    const __m256i one = _mm256_set1_epi64x(1), fraction = _mm256_set1_epi64x(0xFFFE);
    const __m256i zero = _mm256_setzero_si256();
    int64_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 f = _mm256_loadu_ps(samples + i);
        const __m256 inside = _mm256_and_ps(_mm256_cmp_ps(f, lowest, _CMP_GE_OQ), _mm256_cmp_ps(f, highest, _CMP_LE_OQ));
        bool tie = false;
        if (_mm256_movemask_ps(inside) == 0xFF)
        {
            const __m256i a = _mm256_castpd_si256(
                _mm256_fmadd_pd(_mm256_sub_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(f)), lows), inverses, grid));
            const __m256i b = _mm256_castpd_si256(
                _mm256_fmadd_pd(_mm256_sub_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(f, 1)), lows), inverses, grid));
            const __m256i both =
                _mm256_or_si256(_mm256_shuffle_epi8(a, firstFour), _mm256_shuffle_epi8(b, nextFour));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i),
                             _mm_or_si128(_mm256_castsi256_si128(both), _mm256_extracti128_si256(both, 1)));
            // The fraction plus one is 0 or 1 in its 16 bits: next to a half.
            const __m256i near =
                _mm256_or_si256(_mm256_cmpeq_epi64(_mm256_and_si256(_mm256_add_epi64(a, one), fraction), zero),
                                _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_add_epi64(b, one), fraction), zero));
            tie = !_mm256_testz_si256(near, near);
        }
        else
        {
            const __m256 g = _mm256_and_ps(f, _mm256_cmp_ps(f, f, _CMP_ORD_Q));
            int ties = 0;
            const __m128i a = FourDigital(_mm256_castps256_ps128(g), lows, inverses, ties);
            const __m128i b = FourDigital(_mm256_extractf128_ps(g, 1), lows, inverses, ties);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_packs_epi32(a, b));
            tie = ties != 0;
        }
        if (tie)
            for (int64_t k = i; k < i + 8; ++k)
                WriteOneDigital(samples, k, low, step, inverse, out);
    }
    WriteDigitalSse2(samples + i, n - i, low, step, inverse, out + 2 * i);
}
#endif

// Writes the digital values of n samples as little-endian 16-bit values at `out`.
void WriteDigital(const float* samples, int64_t n, double low, double step, double inverse, char* out)
{
#if VGF_EDF_VECTORS
    if (vgf::HasAvx2Fma())
        return WriteDigitalAvx2(samples, n, low, step, inverse, out);
    return WriteDigitalSse2(samples, n, low, step, inverse, out);
#else
    for (int64_t i = 0; i < n; ++i)
        WriteOneDigital(samples, i, low, step, inverse, out);
#endif
}

// The smallest and largest finite samples (floats compare as their doubles do);
// infinity and its negative when there is none.
void FiniteRange(const float* samples, int64_t n, double& low, double& high)
{
    constexpr float HUGE_FLOAT = std::numeric_limits<float>::max();
    float lo = HUGE_FLOAT, hi = -HUGE_FLOAT;
    bool any = false;
    int64_t i = 0;
#if defined(__SSE2__)
    // Four running pairs; a value that is not finite stands in as the other end.
    __m128 los = _mm_set1_ps(HUGE_FLOAT), his = _mm_set1_ps(-HUGE_FLOAT);
    const __m128 largest = _mm_set1_ps(HUGE_FLOAT), smallest = _mm_set1_ps(-HUGE_FLOAT);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    int finite = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 v = _mm_loadu_ps(samples + i);
        // False for a value that is not a number and for the infinities.
        const __m128 ok = _mm_cmple_ps(_mm_and_ps(v, magnitude), largest);
        finite |= _mm_movemask_ps(ok);
        los = _mm_min_ps(los, _mm_or_ps(_mm_and_ps(ok, v), _mm_andnot_ps(ok, largest)));
        his = _mm_max_ps(his, _mm_or_ps(_mm_and_ps(ok, v), _mm_andnot_ps(ok, smallest)));
    }
    alignas(16) float l[4], h[4];
    _mm_store_ps(l, los);
    _mm_store_ps(h, his);
    for (int k = 0; k < 4; ++k)
    {
        lo = std::min(lo, l[k]);
        hi = std::max(hi, h[k]);
    }
    any = finite != 0;
#endif
    for (; i < n; ++i)
    {
        const float v = samples[i];
        if (std::fabs(v) <= HUGE_FLOAT)
        {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            any = true;
        }
    }
    low = any ? lo : std::numeric_limits<double>::infinity();
    high = any ? hi : -std::numeric_limits<double>::infinity();
}
} // namespace

bool CEDFWriter::ChooseLayout(int64_t count, double rate, size_t signals, SLayout& layout)
{
    layout = SLayout();
    if (count <= 0 || !(rate > 0.0) || !std::isfinite(rate))
        return false;
    // The usual record: one second at whole rates, otherwise the fewest whole seconds
    // that hold a whole number of samples.
    int64_t usual = 0;
    std::string usualText;
    int64_t usualTicks = 0;
    for (int seconds = 1; seconds <= static_cast<int>(LONGEST_RECORD) && usual == 0; ++seconds)
    {
        const double samples = rate * seconds;
        const int64_t whole = std::llround(samples);
        if (whole >= 1 && std::fabs(samples - static_cast<double>(whole)) <= 1e-9 * samples &&
            DurationText(whole, rate, usualText, usualTicks))
            usual = whole;
    }
    if (usual == 0)
        return false;
    auto take = [&](int64_t samples, const std::string& text, int64_t ticks) {
        layout.samples = samples;
        layout.duration = text;
        layout.ticks = ticks;
        layout.records = (count + samples - 1) / samples;
        layout.padding = layout.records * samples - count;
        return layout.records <= FIELD_MAX;
    };
    if (count % usual == 0)
        return take(usual, usualText, usualTicks);

    // Another length that divides the samples, as near the usual one as may be.
    const double usualSeconds = static_cast<double>(usual) / rate;
    const int64_t bytesPerSample = 2 * static_cast<int64_t>(std::max<size_t>(signals, 1));
    int64_t best = 0;
    std::string bestText;
    int64_t bestTicks = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    auto consider = [&](int64_t samples) {
        if (samples > usual && samples * bytesPerSample > LARGEST_RECORD_BYTES)
            return;
        const double seconds = static_cast<double>(samples) / rate;
        if (seconds < SHORTEST_RECORD && samples != count)
            return;
        std::string text;
        int64_t ticks = 0;
        if (!DurationText(samples, rate, text, ticks))
            return;
        const double distance = std::fabs(std::log(seconds / usualSeconds));
        if (distance < bestDistance || (distance == bestDistance && samples > best))
        {
            best = samples;
            bestText = text;
            bestTicks = ticks;
            bestDistance = distance;
        }
    };
    for (int64_t d = 1; d * d <= count; ++d)
        if (count % d == 0)
        {
            consider(d);
            consider(count / d);
        }
    if (best != 0 && take(best, bestText, bestTicks))
        return true;
    return take(usual, usualText, usualTicks);
}

std::string CEDFWriter::HeaderText(const wxString& text)
{
    static const std::map<wxUniChar::value_type, const char*> spelled = {
        {0x00B5, "u"},  {0x03BC, "u"},  {0x00B0, "deg"}, {0x00BA, "deg"}, {0x03A9, "Ohm"}, {0x2126, "Ohm"},
        {0x00E4, "ae"}, {0x00F6, "oe"}, {0x00FC, "ue"},  {0x00C4, "Ae"},  {0x00D6, "Oe"},  {0x00DC, "Ue"},
        {0x00DF, "ss"}, {0x00B2, "2"},  {0x00B3, "3"},   {0x2082, "2"},
    };
    std::string out;
    for (const wxUniChar c : text)
    {
        const auto value = c.GetValue();
        if (value >= 32 && value < 127)
            out += static_cast<char>(value);
        else if (const auto it = spelled.find(value); it != spelled.end())
            out += it->second;
        else
            out += '_';
    }
    return out;
}

std::string CEDFWriter::StandardUnits(const wxString& units)
{
    // Spellings of units this program and its users write, by EDF's standard spelling.
    static const std::vector<std::pair<const char*, std::vector<const char*>>> standard = {
        {"V", {"V", "Volt", "Volts", "volt", "volts", "VOLT", "VOLTS"}},
        {"mV", {"mV", "mVolt", "mVolts", "millivolt", "millivolts", "Millivolt", "Millivolts"}},
        {"uV",
         {"uV", "\xC2\xB5V", "\xCE\xBCV", "uVolt", "uVolts", "microvolt", "microvolts", "Microvolt", "Microvolts"}},
        {"nV", {"nV"}},
        {"degC", {"degC", "DegC", "DEGC", "deg C", "Deg C", "\xC2\xB0" "C", "\xC2\xBA" "C", "Celsius", "celsius"}},
        {"degF", {"degF", "DegF", "deg F", "\xC2\xB0" "F", "Fahrenheit"}},
        {"%", {"%", "percent", "Percent"}},
        {"mmHg", {"mmHg", "mm Hg", "mmhg"}},
        {"cmH2O", {"cmH2O", "cm H2O", "cmH\xE2\x82\x82O"}},
        {"Ohm", {"Ohm", "ohm", "Ohms", "ohms", "\xCE\xA9", "\xE2\x84\xA6"}},
        {"kOhm", {"kOhm", "kohm", "Kohm", "KOhm", "kohms", "k\xCE\xA9", "k\xE2\x84\xA6"}},
        {"uS", {"uS", "\xC2\xB5S", "\xCE\xBCS"}},
    };
    const wxString trimmed = wxString(units).Trim(true).Trim(false);
    for (const auto& [edf, spellings] : standard)
        for (const char* spelling : spellings)
        {
            const wxString name = wxString::FromUTF8(spelling);
            // The program's own names may stand translated.
            if (trimmed == name || trimmed == wxGetTranslation(name))
                return edf;
        }
    return HeaderText(trimmed);
}

std::string CEDFWriter::OnsetText(int64_t ticks)
{
    const bool negative = ticks < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(ticks) : static_cast<uint64_t>(ticks);
    std::string out = (negative ? "-" : "+") + std::to_string(magnitude / TICKS_PER_SECOND);
    uint64_t fraction = magnitude % TICKS_PER_SECOND;
    if (fraction != 0)
    {
        std::string digits = std::to_string(fraction);
        digits.insert(0, 7 - digits.size(), '0');
        while (digits.back() == '0')
            digits.pop_back();
        out += "." + digits;
    }
    return out;
}

double CEDFWriter::HeldLevels(int sampleBytes)
{
    return sampleBytes == BDF_SAMPLE_BYTES ? static_cast<double>(BDF_DIGITAL_MAX) - BDF_DIGITAL_MIN
                                           : static_cast<double>(DIGITAL_MAX) - DIGITAL_MIN;
}

namespace
{
// The months of EDF+'s dates.
const char* const EDF_MONTHS[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The items of a header field between single blanks (an empty item where two meet).
std::vector<std::string> EdfPlusItems(const std::string& text)
{
    std::vector<std::string> items(1);
    for (const char c : text)
        if (c == ' ')
            items.emplace_back();
        else
            items.back() += c;
    return items;
}

// EDF+'s date of an item: dd-MMM-yyyy, the month in English capitals.
bool IsEdfPlusDate(const std::string& item)
{
    if (item.size() != 11 || item[2] != '-' || item[6] != '-')
        return false;
    for (const size_t at : {0u, 1u, 7u, 8u, 9u, 10u})
        if (item[at] < '0' || item[at] > '9')
            return false;
    return std::any_of(std::begin(EDF_MONTHS), std::end(EDF_MONTHS),
                       [&](const char* month) { return item.compare(3, 3, month) == 0; });
}

// Another program's free text as one item of an EDF+ field.
std::string AsOneEdfPlusItem(std::string text)
{
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

std::string TrimmedHeaderText(const wxString& text)
{
    return CEDFWriter::HeaderText(wxString(text).Trim(true).Trim(false));
}
} // namespace

std::string CEDFWriter::PatientField(const wxString& patient)
{
    const std::string text = TrimmedHeaderText(patient);
    if (text.empty())
        return "X X X X";
    const std::vector<std::string> items = EdfPlusItems(text);
    const bool plus = items.size() >= 4 && !items[0].empty() &&
                      (items[1] == "M" || items[1] == "F" || items[1] == "X") &&
                      (items[2] == "X" || IsEdfPlusDate(items[2])) && !items[3].empty();
    return plus ? text : "X X X X " + AsOneEdfPlusItem(text);
}

std::string CEDFWriter::RecordingField(const std::string& startdate, const wxString& recording,
                                       const std::string& note)
{
    const std::string text = TrimmedHeaderText(recording);
    const std::vector<std::string> items = EdfPlusItems(text);
    std::string rest;
    if (items.size() >= 5 && items[0] == "Startdate" && (items[1] == "X" || IsEdfPlusDate(items[1])) &&
        !items[2].empty() && !items[3].empty() && !items[4].empty())
        rest = text.substr(items[0].size() + items[1].size() + 2); // the other file's own start date is replaced
    else
        rest = "X X X" + (text.empty() ? std::string() : " " + AsOneEdfPlusItem(text));
    std::string out = "Startdate " + startdate + " " + rest;
    if (!note.empty())
        out += " " + note;
    return out;
}

CEDFWriter::SSteps CEDFWriter::MeasureSteps(const float* samples, int64_t count)
{
    double low = 0.0, high = 0.0;
    if (samples == nullptr || count < 2)
        return {};
    FiniteRange(samples, count, low, high);
    return MeasureSteps(samples, count, low, high);
}

CEDFWriter::SSteps CEDFWriter::MeasureSteps(const float* samples, int64_t count, double low, double high)
{
    SSteps out;
    if (samples == nullptr || count < 2 || !(high > low) || !std::isfinite(high - low))
        return out;
    // A value held as a float is within half of this of the value it stands for.
    const double unit = std::max(std::fabs(low), std::fabs(high)) * std::numeric_limits<float>::epsilon();
    constexpr int64_t STRETCHES = 16, STRETCH = 1024;
    std::vector<double> changes;
    changes.reserve(static_cast<size_t>(STRETCHES * STRETCH));
    auto take = [&](int64_t from, int64_t to) {
        for (int64_t i = from + 1; i < to; ++i)
        {
            const double a = samples[i - 1], b = samples[i];
            if (std::isfinite(a) && std::isfinite(b) && a != b)
                changes.push_back(std::fabs(b - a));
        }
    };
    if (count <= STRETCHES * STRETCH)
        take(0, count);
    else
        for (int64_t s = 0; s < STRETCHES; ++s)
        {
            const int64_t from = s * (count - STRETCH) / (STRETCHES - 1);
            take(from, from + STRETCH);
        }
    if (changes.empty())
        return out;
    // The common step of the small changes (those of a few hundred steps at most,
    // in which the floats' rounding is still small beside a step): a step well
    // above that rounding, or the values lie on no grid.
    const double smallest = *std::min_element(changes.begin(), changes.end());
    constexpr double FEW = 256.0;
    const double rounding = 4.0 * unit;
    const double finest = 8.0 * unit;
    const auto common = [&](double a, double b) {
        if (a < b)
            std::swap(a, b);
        while (b > rounding)
        {
            double rest = std::fmod(a, b);
            if (b - rest <= rounding)
                rest = 0.0;
            a = b;
            b = rest;
        }
        return a;
    };
    double step = 0.0;
    for (const double change : changes)
        if (change <= FEW * smallest)
        {
            // Most changes are whole steps of the step found so far: no division to make.
            if (step != 0.0 && std::fabs(change - std::round(change / step) * step) <= rounding)
                continue;
            step = step == 0.0 ? change : common(step, change);
            if (step < finest)
                return out;
        }
    // Every change small enough to tell is a whole number of steps, and enough of them
    // tell. Together they give the step more closely than any one change (each is
    // within `unit` of its whole steps), which lets larger changes tell in turn.
    int64_t told = 0;
    double error = unit; // how far the step may be from the grid's
    for (int pass = 0; pass < 8; ++pass)
    {
        int64_t now = 0;
        double changed = 0.0, steps = 0.0;
        for (const double change : changes)
        {
            const double k = std::round(change / step);
            const double within = 2.0 * (unit + k * error);
            if (k > FEW || within > 0.25 * step)
                continue;
            if (std::fabs(change - k * step) > within)
                return out;
            ++now;
            changed += change;
            steps += k;
        }
        if (now == 0)
            break;
        step = changed / steps;
        error = unit * static_cast<double>(now) / steps;
        if (now == told)
            break;
        told = now;
    }
    constexpr int64_t ENOUGH = 16;
    if (told < ENOUGH)
        return out;
    out.step = step;
    out.levels = (high - low) / step;
    return out;
}

CEDFWriter::CEDFWriter(const SLayout& layout, const wxDateTime& start, int sampleBytes)
    : m_layout(layout), m_start(start), m_sample_bytes(sampleBytes == BDF_SAMPLE_BYTES ? BDF_SAMPLE_BYTES
                                                                                      : EDF_SAMPLE_BYTES)
{
}

void CEDFWriter::AddAnnotation(int64_t ticks, const wxString& text)
{
    // The list's separators and other control characters cannot stand in a text.
    std::string bytes = text.utf8_string();
    for (char& c : bytes)
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    m_annotations.push_back({ticks, bytes});
}

void CEDFWriter::StartFields(std::string& date, std::string& time, std::string& startdate, int64_t& fraction) const
{
    date = "01.01.85";
    time = "00.00.00";
    startdate = "X";
    fraction = 0;
    if (!m_start.IsValid())
        return;
    const wxDateTime::Tm tm = m_start.GetTm(wxDateTime::Local);
    if (tm.year < 1985)
        return;
    char text[32];
    // Years after 2084 cannot be told apart in two digits: the field says "yy".
    std::snprintf(text, sizeof text, "%02d.%02d.%02d", tm.mday, tm.mon + 1, tm.year % 100);
    date = text;
    if (tm.year > 2084)
        date.replace(6, 2, "yy");
    std::snprintf(text, sizeof text, "%02d.%02d.%02d", tm.hour, tm.min, tm.sec);
    time = text;
    std::snprintf(text, sizeof text, "%02d-%s-%04d", tm.mday, EDF_MONTHS[tm.mon], tm.year);
    startdate = text;
    fraction = static_cast<int64_t>(tm.msec) * (TICKS_PER_SECOND / 1000);
}

std::vector<wxString> CEDFWriter::CutFields() const
{
    std::string date, time, startdate;
    int64_t fraction = 0;
    StartFields(date, time, startdate, fraction);
    std::vector<wxString> cut;
    if (PatientField(m_patient).size() > 80)
        cut.push_back(_("patient identification"));
    if (!m_recording.empty() && RecordingField(startdate, m_recording, m_note).size() > 80)
        cut.push_back(_("recording identification"));
    for (size_t s = 0; s < m_signals.size(); ++s)
    {
        if (TrimmedHeaderText(m_signals[s].transducer).size() > 80)
            cut.push_back(wxString::Format(_("transducer of signal %zu"), s + 1));
        if (TrimmedHeaderText(m_signals[s].prefiltering).size() > 80)
            cut.push_back(wxString::Format(_("prefiltering of signal %zu"), s + 1));
    }
    return cut;
}

std::string CEDFWriter::Header(size_t annotationBytes, const std::vector<std::string>& low,
                               const std::vector<std::string>& high) const
{
    const bool bdf = m_sample_bytes == BDF_SAMPLE_BYTES;
    std::string date, time, startdate;
    int64_t fraction = 0;
    StartFields(date, time, startdate, fraction);
    const size_t ns = m_signals.size() + 1;
    std::string header;
    header.reserve(256 * (ns + 1));
    Field(header, bdf ? std::string("\xFF" "BIOSEMI") : std::string("0"), 8);
    Field(header, PatientField(m_patient), 80);
    Field(header, RecordingField(startdate, m_recording, m_note), 80);
    Field(header, date, 8);
    Field(header, time, 8);
    Field(header, Number(static_cast<int64_t>(256 * (ns + 1))), 8);
    Field(header, bdf ? "BDF+C" : "EDF+C", 44);
    Field(header, Number(m_layout.records), 8);
    Field(header, m_layout.duration, 8);
    Field(header, Number(static_cast<int64_t>(ns)), 4);
    for (const SSignal& s : m_signals)
        Field(header, HeaderText(s.label), 16);
    Field(header, bdf ? "BDF Annotations" : "EDF Annotations", 16);
    for (const SSignal& s : m_signals)
        Field(header, TrimmedHeaderText(s.transducer), 80);
    Field(header, "", 80);
    for (const SSignal& s : m_signals)
        Field(header, StandardUnits(s.units), 8);
    Field(header, "", 8);
    for (const std::string& text : low)
        Field(header, text, 8);
    Field(header, "-1", 8);
    for (const std::string& text : high)
        Field(header, text, 8);
    Field(header, "1", 8);
    for (size_t i = 0; i < m_signals.size(); ++i)
        Field(header, Number(bdf ? BDF_DIGITAL_MIN : DIGITAL_MIN), 8);
    Field(header, bdf ? "-8388608" : "-32768", 8);
    for (size_t i = 0; i < m_signals.size(); ++i)
        Field(header, Number(bdf ? BDF_DIGITAL_MAX : DIGITAL_MAX), 8);
    Field(header, bdf ? "8388607" : "32767", 8);
    for (const SSignal& s : m_signals)
        Field(header, TrimmedHeaderText(s.prefiltering), 80);
    Field(header, "", 80);
    for (size_t i = 0; i < m_signals.size(); ++i)
        Field(header, Number(m_layout.samples), 8);
    Field(header, Number(static_cast<int64_t>(annotationBytes / static_cast<size_t>(m_sample_bytes))), 8);
    for (size_t i = 0; i < ns; ++i)
        Field(header, "", 32);
    return header;
}

int32_t CEDFWriter::Write(const wxString& path)
{
    const int64_t perRecord = m_layout.samples;
    const int64_t records = m_layout.records;
    const int64_t total = perRecord * records;
    if (perRecord <= 0 || records <= 0 || m_layout.ticks <= 0 || m_signals.empty())
        return vgf::ERR_OPEN_FILE_WRITE;
    const bool bdf = m_sample_bytes == BDF_SAMPLE_BYTES;
    const auto width = static_cast<size_t>(m_sample_bytes);
    const double levels = HeldLevels(m_sample_bytes);

    // Each signal's scale spans its samples, and the zeros after them where it has fewer.
    // The signals' ranges, and their steps over them, are found side by side.
    std::vector<double> lowest(m_signals.size()), highest(m_signals.size());
    m_steps.assign(m_signals.size(), SSteps());
    ParallelFor(m_signals.size(), [&](size_t c) {
        const SSignal& s = m_signals[c];
        const int64_t have = s.samples == nullptr ? 0 : std::clamp<int64_t>(s.count, 0, total);
        FiniteRange(s.samples, have, lowest[c], highest[c]);
        if (have > 0)
            m_steps[c] = MeasureSteps(s.samples, have, have < total ? std::min(lowest[c], 0.0) : lowest[c],
                                      have < total ? std::max(highest[c], 0.0) : highest[c]);
    });
    std::vector<std::string> lowTexts, highTexts;
    std::vector<double> lows, steps;
    for (size_t c = 0; c < m_signals.size(); ++c)
    {
        const SSignal& s = m_signals[c];
        const int64_t have = s.samples == nullptr ? 0 : std::clamp<int64_t>(s.count, 0, total);
        double low = lowest[c], high = highest[c];
        if (have < total)
        {
            low = std::min(low, 0.0);
            high = std::max(high, 0.0);
        }
        if (!(low <= high))
            low = high = 0.0;
        // A flat signal still needs a range.
        if (high - low < 1e-6 * std::max(1.0, std::fabs(high)))
        {
            low -= std::max(1.0, std::fabs(low));
            high += std::max(1.0, std::fabs(high));
        }
        lowTexts.push_back(HeaderBound(low, false));
        highTexts.push_back(HeaderBound(high, true));
        // The scale as a reader computes it from the header's texts.
        lows.push_back(Parse(lowTexts.back()));
        steps.push_back((Parse(highTexts.back()) - lows.back()) / levels);
    }

    // The annotation lists: each record opens with its own start time, then takes the
    // annotations in order as long as they fit. The signal is the smallest size (in
    // whole samples) that holds them all. Every time counts from the header's start
    // time, the whole second in which the first sample lies.
    std::string date, time, startdate;
    int64_t fraction = 0;
    StartFields(date, time, startdate, fraction);
    auto tal = [](const std::string& onset, const std::string& text) {
        std::string out = onset;
        out += '\x14';
        out += text;
        out += '\x14';
        out += '\0';
        return out;
    };
    std::vector<std::string> lists;
    size_t listBytes = 0;
    for (const SAnnotation& a : m_annotations)
    {
        lists.push_back(tal(OnsetText(fraction + a.ticks), a.text));
        listBytes += lists.back().size();
    }
    std::vector<uint8_t> keeping(static_cast<size_t>(records));
    size_t longestKeeping = 0;
    for (int64_t r = 0; r < records; ++r)
    {
        keeping[static_cast<size_t>(r)] = static_cast<uint8_t>(OnsetText(fraction + r * m_layout.ticks).size() + 3);
        longestKeeping = std::max<size_t>(longestKeeping, keeping[static_cast<size_t>(r)]);
    }
    auto fits = [&](size_t capacity) {
        size_t next = 0;
        for (int64_t r = 0; r < records && next < lists.size(); ++r)
        {
            size_t used = keeping[static_cast<size_t>(r)];
            while (next < lists.size() && used + lists[next].size() <= capacity)
                used += lists[next++].size();
        }
        return next == lists.size();
    };
    size_t low = (longestKeeping + width - 1) / width, high = (longestKeeping + listBytes + width - 1) / width;
    while (low < high)
    {
        const size_t middle = low + (high - low) / 2;
        if (fits(width * middle))
            high = middle;
        else
            low = middle + 1;
    }
    const size_t annotationBytes = width * low;
    if (static_cast<int64_t>(low) > FIELD_MAX)
        return vgf::ERR_ARRAY_TOO_SMALL;

    // The annotation lists each record takes: [listStart[r], listStart[r + 1]).
    std::vector<size_t> listStart(static_cast<size_t>(records) + 1);
    {
        size_t next = 0;
        for (int64_t r = 0; r < records; ++r)
        {
            listStart[static_cast<size_t>(r)] = next;
            size_t used = keeping[static_cast<size_t>(r)];
            while (next < lists.size() && used + lists[next].size() <= annotationBytes)
                used += lists[next++].size();
        }
        listStart[static_cast<size_t>(records)] = next;
    }

    // The failure keeps its reason for the caller's message.
    CCheckedFile file(path, "wb");
    if (!file.IsOpened())
        return vgf::ERR_OPEN_FILE_WRITE;
    const std::string header = Header(annotationBytes, lowTexts, highTexts);
    bool ok = file.Write(header);
    const size_t sampleBytes = width * static_cast<size_t>(perRecord) * m_signals.size();
    const size_t recordBytes = sampleBytes + annotationBytes;
    // Record r at `out`: every signal's digital values, then its annotation list.
    const auto fillRecord = [&](int64_t r, char* out) {
        for (size_t c = 0; c < m_signals.size(); ++c)
        {
            const SSignal& s = m_signals[c];
            const int64_t first = r * perRecord;
            const int64_t have = s.samples == nullptr ? 0 : std::clamp<int64_t>(s.count - first, 0, perRecord);
            const double low = lows[c], step = steps[c], inverse = 1.0 / step;
            if (have > 0)
            {
                if (bdf)
                    WriteDigital24(s.samples + first, have, low, step, inverse, out);
                else
                    WriteDigital(s.samples + first, have, low, step, inverse, out);
            }
            out += static_cast<int64_t>(width) * have;
            // After the recorded samples: zeros.
            std::array<char, 3> zero{};
            const float nothing = 0.0f;
            if (bdf)
                WriteDigital24(&nothing, 1, low, step, inverse, zero.data());
            else
                WriteOneDigital(&nothing, 0, low, step, inverse, zero.data());
            for (int64_t i = have; i < perRecord; ++i)
                out = std::copy(zero.begin(), zero.begin() + static_cast<std::ptrdiff_t>(width), out);
        }
        std::fill(out, out + annotationBytes, '\0');
        const std::string keep = tal(OnsetText(fraction + r * m_layout.ticks), "");
        out = std::copy(keep.begin(), keep.end(), out);
        for (size_t k = listStart[static_cast<size_t>(r)]; k < listStart[static_cast<size_t>(r) + 1]; ++k)
            out = std::copy(lists[k].begin(), lists[k].end(), out);
    };
    // Pieces of about a megabyte are converted by a few workers while this thread
    // writes them in order: converting costs about as much as writing, so a few
    // keep ahead of the writing, also on a busy machine, without crowding it.
    constexpr size_t PIECE_BYTES = size_t{1} << 20;
    constexpr unsigned WORKERS = 4;
    const int64_t perPiece = std::clamp<int64_t>(static_cast<int64_t>(PIECE_BYTES / recordBytes), 1, records);
    const int64_t pieces = (records + perPiece - 1) / perPiece;
    ok = ok && MakeAndWriteInOrder(
                   pieces, std::clamp(UsableCores(), 1u, WORKERS),
                   [&](int64_t p, CPieceBuffer& piece) {
                       const int64_t from = p * perPiece;
                       const int64_t n = std::min(perPiece, records - from);
                       char* out = piece.Room(static_cast<size_t>(n) * recordBytes);
                       for (int64_t r = from; r < from + n; ++r, out += recordBytes)
                           fillRecord(r, out);
                       piece.Commit(out);
                   },
                   [&](const CPieceBuffer& piece) { return file.Write(piece.Data(), piece.Size()); });
    ok = file.Close() && ok;
    return ok ? vgf::RESULT_OK : vgf::ERR_OPEN_FILE_WRITE;
}
