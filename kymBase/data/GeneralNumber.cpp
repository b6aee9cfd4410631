#include "data/GeneralNumber.h"

#include "foundation/CpuFeatures.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{
// 10^-5 .. 10^9, at index exponent + 5. The negative ones are the nearest doubles:
// no double lies between a power and its nearest double, so comparing with them
// decides the decimal exponent exactly.
constexpr double POWERS[] = {1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr int POWER_INDEX = 5;

// "00" .. "99".
constexpr char PAIRS[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                         "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                         "8081828384858687888990919293949596979899";

constexpr uint64_t ZEROS = 0x3030303030303030ull;

// The six digits of `digits` (100000 .. 999999) as the bytes of one word, the
// first digit lowest, and '0' in the two bytes above them.
uint64_t Word(uint32_t digits)
{
    static_assert(std::endian::native == std::endian::little);
    const auto pair = [](uint32_t n) {
        uint16_t two = 0;
        std::memcpy(&two, PAIRS + 2 * n, 2);
        return uint64_t{two};
    };
    return pair(digits / 10000) | pair(digits / 100 % 100) << 16 | pair(digits % 100) << 32 |
           (ZEROS & 0xFFFF000000000000ull);
}

// The number of six significant digits `word` and decimal exponent e (-4 .. 5) in
// fixed notation: trailing zeros go, but never those of the integer part. Built in
// a register: no store is read back.
inline __attribute__((always_inline)) char* PlaceDigits(char* out, uint64_t word, int e, bool negative)
{
    const int last = (63 - std::countl_zero(word ^ ZEROS)) >> 3; // the first digit is no zero
    const int length = std::max(last + 1, e >= 0 ? e + 1 : 1);
    *out = '-';
    out += negative ? 1 : 0;
    if (e >= 0)
    {
        // The integer digits, the point and the fraction's digits; without a
        // fraction the point stays behind the end.
        std::memcpy(out, &word, 8);
        out[e + 1] = '.';
        const uint64_t fraction = word >> (8 * (e + 1));
        std::memcpy(out + e + 2, &fraction, 8);
        return out + length + (length > e + 1 ? 1 : 0);
    }
    // "0." and the zeros after the point, then the digits.
    std::memcpy(out, "0.000", 5);
    out += 1 - e;
    std::memcpy(out, &word, 8);
    return out + length;
}

char* Exact(char* out, double value)
{
    return std::to_chars(out, out + GENERAL_NUMBER_MAX, value, std::chars_format::general, 6).ptr;
}
} // namespace

char* WriteGeneralNumber(char* out, double value)
{
    const double magnitude = std::fabs(value);
    // Fixed notation with six significant digits: 1e-4 <= |value| < 1e6, as the
    // rounded value decides (checked below).
    if (!(magnitude >= 1e-4 && magnitude < 1e6))
    {
        if (magnitude == 0.0)
        {
            if (std::signbit(value))
                *out++ = '-';
            *out++ = '0';
            return out;
        }
        return Exact(out, value);
    }
    // The decimal exponent e, 10^e <= magnitude < 10^(e + 1), from the binary one
    // (1233 / 4096 just below log10(2)): that estimate is e or e - 1.
    uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int binary = static_cast<int>(bits >> 52) - 1023;
    int e = (binary * 1233) >> 12;
    if (magnitude >= POWERS[e + 1 + POWER_INDEX])
        ++e;
    // Six digits as an integer; the scaling (by an exact power of ten) is off by
    // half an ulp at most, so a fraction within a hair of one half goes to the
    // exact writer.
    const double scaled = magnitude * POWERS[5 - e + POWER_INDEX];
    auto digits = static_cast<uint32_t>(scaled);
    const double fraction = scaled - static_cast<double>(digits);
    if (std::fabs(fraction - 0.5) < 1e-6)
        return Exact(out, value);
    digits += fraction > 0.5 ? 1u : 0u;
    if (digits >= 1000000u)
    {
        // Rounded up to the next power of ten.
        ++e;
        digits = 100000u;
        if (e > 5)
            return Exact(out, value);
    }
    return PlaceDigits(out, Word(digits), e, value < 0.0);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
namespace
{
// Up to sixteen numbers' digits and exponents, made side by side four or eight at
// a time; the numbers flagged in `scalar` (outside the fixed notation, an exact
// tie, an edge of a power of ten) are left to WriteGeneralNumber.
struct SNumbers
{
    uint64_t words[16];
    int32_t exponents[16];
    uint32_t scalar;
    uint32_t negative;
};

#define VGF_AVX2 __attribute__((target("avx2,fma"), always_inline)) inline

// 10^k for k = 0 .. 10 (each exact as a float) in the lanes' low four dwords.
VGF_AVX2 __m256d PowersOfTen(__m256i k)
{
    const __m256 low = _mm256_setr_ps(1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f);
    const __m256 high = _mm256_setr_ps(1e8f, 1e9f, 1e10f, 1e10f, 1e10f, 1e10f, 1e10f, 1e10f);
    const __m256 which = _mm256_castsi256_ps(_mm256_slli_epi32(k, 28)); // bit 3 into the sign
    const __m256 chosen = _mm256_blendv_ps(_mm256_permutevar8x32_ps(low, k), _mm256_permutevar8x32_ps(high, k), which);
    return _mm256_cvtps_pd(_mm256_castps256_ps128(chosen));
}

// Two decimal digits of n (0 .. 99, one per 64-bit lane) as two bytes, the tens lowest.
VGF_AVX2 __m256i DigitPairs(__m256i n)
{
    const __m256i tens = _mm256_srli_epi64(_mm256_mul_epu32(n, _mm256_set1_epi64x(103)), 10);
    const __m256i ones = _mm256_sub_epi64(n, _mm256_mul_epu32(tens, _mm256_set1_epi64x(10)));
    return _mm256_or_si256(tens, _mm256_slli_epi64(ones, 8));
}

// The steps of WriteGeneralNumber for four values at once, into numbers `at` ..
// `at` + 3 of `out`.
VGF_AVX2 void FourNumbers(__m256d v, SNumbers& out, size_t at)
{
    const __m256d absolute = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m256i pick = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6); // 64-bit lanes' low dwords
    const __m256d magnitude = _mm256_and_pd(v, absolute);
    const __m256d fixed = _mm256_and_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(1e-4), _CMP_GE_OQ),
                                        _mm256_cmp_pd(magnitude, _mm256_set1_pd(1e6), _CMP_LT_OQ));
    // The exponent's estimate e0, limited for the lanes outside the fixed notation.
    const __m256i binary =
        _mm256_sub_epi64(_mm256_srli_epi64(_mm256_castpd_si256(magnitude), 52), _mm256_set1_epi64x(1023));
    __m256i e = _mm256_srai_epi32(
        _mm256_mullo_epi32(_mm256_permutevar8x32_epi32(binary, pick), _mm256_set1_epi32(1233)), 12);
    e = _mm256_min_epi32(_mm256_max_epi32(e, _mm256_set1_epi32(-5)), _mm256_set1_epi32(5));
    // Scaled by 10^(5 - e0); at 10^6 or more the exponent is e0 + 1 (a product next
    // to 10^6 is left to the scalar writer, which compares with the power itself).
    const __m256i k0 = _mm256_sub_epi32(_mm256_set1_epi32(5), e);
    const __m256d scaled0 = _mm256_mul_pd(magnitude, PowersOfTen(k0));
    const __m256d up = _mm256_cmp_pd(scaled0, _mm256_set1_pd(1e6), _CMP_GE_OQ);
    const __m256d edge = _mm256_and_pd(_mm256_cmp_pd(scaled0, _mm256_set1_pd(999999.999999), _CMP_GE_OQ),
                                       _mm256_cmp_pd(scaled0, _mm256_set1_pd(1000000.000001), _CMP_LE_OQ));
    const __m256i up32 = _mm256_permutevar8x32_epi32(_mm256_castpd_si256(up), pick);
    e = _mm256_sub_epi32(e, up32);
    const __m256d power = PowersOfTen(_mm256_add_epi32(k0, up32));
    const __m256d scaled = _mm256_mul_pd(magnitude, power);
    // Six digits; a fraction within a hair of one half is decided exactly: the
    // power of ten is exact, so the fused product minus the half has the sign of
    // the exact difference (zero only for an exact tie, left to the scalar writer).
    __m128i digits = _mm256_cvttpd_epi32(scaled);
    const __m256d whole = _mm256_cvtepi32_pd(digits);
    const __m256d fraction = _mm256_sub_pd(scaled, whole);
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d nearHalf =
        _mm256_cmp_pd(_mm256_and_pd(_mm256_sub_pd(fraction, half), absolute), _mm256_set1_pd(1e-6), _CMP_LT_OQ);
    const __m256d exact = _mm256_fmsub_pd(magnitude, power, _mm256_add_pd(whole, half));
    const __m256d tie = _mm256_and_pd(nearHalf, _mm256_cmp_pd(exact, _mm256_setzero_pd(), _CMP_EQ_OQ));
    const __m256d roundUp = _mm256_blendv_pd(_mm256_cmp_pd(fraction, half, _CMP_GT_OQ),
                                             _mm256_cmp_pd(exact, _mm256_setzero_pd(), _CMP_GT_OQ), nearHalf);
    const __m256i roundUp32 = _mm256_permutevar8x32_epi32(_mm256_castpd_si256(roundUp), pick);
    digits = _mm_sub_epi32(digits, _mm256_castsi256_si128(roundUp32));
    // Rounded up to the next power of ten.
    const __m128i over = _mm_cmpgt_epi32(digits, _mm_set1_epi32(999999));
    digits = _mm_blendv_epi8(digits, _mm_set1_epi32(100000), over);
    const __m128i exponents = _mm_sub_epi32(_mm256_castsi256_si128(e), over);
    const __m128i tooLarge = _mm_cmpgt_epi32(exponents, _mm_set1_epi32(5));
    const int scalar = _mm256_movemask_pd(_mm256_or_pd(tie, edge)) | _mm_movemask_ps(_mm_castsi128_ps(tooLarge)) |
                       (~_mm256_movemask_pd(fixed) & 0xF);
    out.scalar |= static_cast<uint32_t>(scalar) << at;
    out.negative |= static_cast<uint32_t>(_mm256_movemask_pd(v)) << at;
    // The digits as bytes: d / 10000, d / 100 % 100 and d % 100 by products (exact
    // for d below 2^20), two digits each.
    const __m256i d = _mm256_cvtepi32_epi64(digits);
    const __m256i first = _mm256_srli_epi64(_mm256_mul_epu32(d, _mm256_set1_epi64x(109951163)), 40);
    const __m256i rest = _mm256_sub_epi64(d, _mm256_mul_epu32(first, _mm256_set1_epi64x(10000)));
    const __m256i middle = _mm256_srli_epi64(_mm256_mul_epu32(rest, _mm256_set1_epi64x(42949673)), 32);
    const __m256i last = _mm256_sub_epi64(rest, _mm256_mul_epu32(middle, _mm256_set1_epi64x(100)));
    const __m256i words =
        _mm256_or_si256(_mm256_or_si256(DigitPairs(first), _mm256_slli_epi64(DigitPairs(middle), 16)),
                        _mm256_or_si256(_mm256_slli_epi64(DigitPairs(last), 32), _mm256_set1_epi64x(ZEROS)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.words + at), words);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out.exponents + at), exponents);
}
#undef VGF_AVX2

// A number of fixed notation and its one-byte separator by one byte shuffle: the
// source holds the six digits (bytes 0 .. 5, '0' in 6 and 7), then '-', '.', '0'
// and the separator (bytes 8 .. 11); the pattern for the exponent (-4 .. 5), the
// place of the last digit that is no zero (0 .. 5) and the sign picks the bytes
// PlaceDigits writes, and the separator after them. Byte 0x80 gives a zero.
struct SShufflePatterns
{
    alignas(16) unsigned char bytes[10 * 6 * 2][16];
    unsigned char lengths[10 * 6 * 2];
};

constexpr SShufflePatterns MakeShufflePatterns()
{
    SShufflePatterns patterns{};
    for (int e = -4; e <= 5; ++e)
        for (int last = 0; last <= 5; ++last)
            for (int negative = 0; negative <= 1; ++negative)
            {
                const int index = ((e + 4) * 6 + last) * 2 + negative;
                unsigned char* to = patterns.bytes[index];
                int n = 0;
                if (negative != 0)
                    to[n++] = 8;
                if (e >= 0)
                {
                    for (int d = 0; d <= e; ++d)
                        to[n++] = static_cast<unsigned char>(d);
                    if (last > e)
                    {
                        to[n++] = 9;
                        for (int d = e + 1; d <= last; ++d)
                            to[n++] = static_cast<unsigned char>(d);
                    }
                }
                else
                {
                    to[n++] = 10;
                    to[n++] = 9;
                    for (int z = 0; z < -e - 1; ++z)
                        to[n++] = 10;
                    for (int d = 0; d <= last; ++d)
                        to[n++] = static_cast<unsigned char>(d);
                }
                to[n++] = 11;
                patterns.lengths[index] = static_cast<unsigned char>(n);
                for (int k = n; k < 16; ++k)
                    to[k] = 0x80;
            }
    return patterns;
}
constexpr SShufflePatterns SHUFFLE_PATTERNS = MakeShufflePatterns();

// The `count` numbers made (values[0 .. count) as text, each followed by the
// separator or, after the row's last (`left` counts down the row), by its end.
__attribute__((target("avx2,fma"), always_inline)) inline char* PlaceNumbers(
    char* out, const SNumbers& numbers, const double* values, size_t count, size_t& left, size_t columns,
    std::string_view separator, std::string_view end)
{
    if (separator.size() == 1)
    {
        // Bytes 8 .. 11 of every source (the low half of this goes there; the
        // digits take the source's low half).
        const __m128i constants = _mm_setr_epi8('-', '.', '0', separator[0], 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        for (size_t k = 0; k < count; ++k)
        {
            if ((numbers.scalar >> k) & 1)
            {
                out = WriteGeneralNumber(out, values[k]);
                *out++ = separator[0];
            }
            else
            {
                const uint64_t word = numbers.words[k];
                const int last = (63 - std::countl_zero(word ^ ZEROS)) >> 3;
                const int index = ((numbers.exponents[k] + 4) * 6 + last) * 2 + static_cast<int>((numbers.negative >> k) & 1);
                const __m128i source = _mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<long long>(word)), constants);
                const __m128i pattern = _mm_load_si128(reinterpret_cast<const __m128i*>(SHUFFLE_PATTERNS.bytes[index]));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(source, pattern));
                out += SHUFFLE_PATTERNS.lengths[index];
            }
            // The row's last separator gives way to the row's end.
            if (--left == 0)
            {
                left = columns;
                out = std::copy(end.begin(), end.end(), out - 1);
            }
        }
        return out;
    }
    for (size_t k = 0; k < count; ++k)
    {
        out = (numbers.scalar >> k) & 1
                  ? WriteGeneralNumber(out, values[k])
                  : PlaceDigits(out, numbers.words[k], numbers.exponents[k], (numbers.negative >> k) & 1);
        if (--left != 0)
        {
            if (separator.size() == 1)
                *out++ = separator[0];
            else
                out = std::copy(separator.begin(), separator.end(), out);
        }
        else
        {
            left = columns;
            out = std::copy(end.begin(), end.end(), out);
        }
    }
    return out;
}

__attribute__((target("avx2,fma"))) char* WriteGeneralNumberRowsAvx2(char* out, const double* values, size_t n,
                                                                      size_t columns, std::string_view separator,
                                                                      std::string_view end)
{
    // Values left in the current row, this one included.
    size_t left = columns;
    // Up to sixteen numbers' digits first, then their bytes: the digits of one
    // group do not wait for the bytes of the one before. The last group's missing
    // lanes are zeros, which are not written.
    for (size_t i = 0; i < n;)
    {
        SNumbers numbers;
        numbers.scalar = numbers.negative = 0;
        const size_t count = std::min<size_t>(n - i, 16);
        const size_t whole = count / 4;
        for (size_t g = 0; g < whole; ++g)
            FourNumbers(_mm256_loadu_pd(values + i + 4 * g), numbers, 4 * g);
        if (const size_t rest = count % 4; rest != 0)
        {
            const __m256i lanes = _mm256_cmpgt_epi64(_mm256_set1_epi64x(static_cast<int64_t>(rest)),
                                                     _mm256_setr_epi64x(0, 1, 2, 3));
            FourNumbers(_mm256_maskload_pd(values + i + 4 * whole, lanes), numbers, 4 * whole);
        }
        out = PlaceNumbers(out, numbers, values + i, count, left, columns, separator, end);
        i += count;
    }
    return out;
}

#define VGF_AVX512 __attribute__((target("avx512f,avx512dq,avx512vl,avx2,fma"), always_inline)) inline

// Every lane: the masked forms of the integer steps, whose unmasked ones start from
// an undefined vector that GCC 12 warns of.
constexpr __mmask8 ALL = 0xFF;

// 10^k for k = 0 .. 10 in each 64-bit lane.
VGF_AVX512 __m512d PowersOfTen8(__m512i k)
{
    const __m512d low = _mm512_setr_pd(1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7);
    const __m512d high = _mm512_setr_pd(1e8, 1e9, 1e10, 1e10, 1e10, 1e10, 1e10, 1e10);
    return _mm512_permutex2var_pd(low, k, high);
}

// As DigitPairs, eight lanes.
VGF_AVX512 __m512i DigitPairs8(__m512i n)
{
    const __m512i tens = _mm512_maskz_srli_epi64(ALL, _mm512_maskz_mul_epu32(ALL, n, _mm512_set1_epi64(103)), 10);
    const __m512i ones = _mm512_sub_epi64(n, _mm512_maskz_mul_epu32(ALL, tens, _mm512_set1_epi64(10)));
    return _mm512_or_si512(tens, _mm512_maskz_slli_epi64(ALL, ones, 8));
}

// 10^k for k = -4 .. 6 in each 64-bit lane, at index k + 4: the negative ones the
// nearest doubles, as in POWERS.
VGF_AVX512 __m512d PowersOfTenFrom4(__m512i index)
{
    const __m512d low = _mm512_setr_pd(1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3);
    const __m512d high = _mm512_setr_pd(1e4, 1e5, 1e6, 1e6, 1e6, 1e6, 1e6, 1e6);
    return _mm512_permutex2var_pd(low, index, high);
}

// The steps of WriteGeneralNumber for eight values at once (as FourNumbers does
// for four): each lane's six digits as a number, its decimal exponent, and the
// lanes left to the scalar writer and the negative ones. A zero's lane is left to
// it too, though its digits are zero.
struct SEight
{
    __m512i digits;
    __m512i exponents;
    __mmask8 scalar;
    __mmask8 negative;
};

VGF_AVX512 SEight MakeEight(__m512d v)
{
    const __m512d magnitude = _mm512_abs_pd(v);
    const __mmask8 fixed = _mm512_cmp_pd_mask(magnitude, _mm512_set1_pd(1e-4), _CMP_GE_OQ) &
                           _mm512_cmp_pd_mask(magnitude, _mm512_set1_pd(1e6), _CMP_LT_OQ);
    // The exponent's estimate from the binary one (e or e - 1), limited for the
    // lanes outside the fixed notation, then e itself by comparing with the power
    // above, as WriteGeneralNumber does.
    const __m512i binary =
        _mm512_sub_epi64(_mm512_maskz_srli_epi64(ALL, _mm512_castpd_si512(magnitude), 52), _mm512_set1_epi64(1023));
    __m512i e = _mm512_maskz_srai_epi64(ALL, _mm512_maskz_mul_epi32(ALL, binary, _mm512_set1_epi64(1233)), 12);
    e = _mm512_maskz_min_epi64(ALL, _mm512_maskz_max_epi64(ALL, e, _mm512_set1_epi64(-5)), _mm512_set1_epi64(5));
    const __m512i one = _mm512_set1_epi64(1);
    const __mmask8 up = _mm512_cmp_pd_mask(
        magnitude, PowersOfTenFrom4(_mm512_add_epi64(e, _mm512_set1_epi64(5))), _CMP_GE_OQ);
    e = _mm512_mask_add_epi64(e, up, e, one);
    // Six digits as an integer, scaled by the exact power 10^(5 - e).
    const __m512d power = PowersOfTen8(_mm512_sub_epi64(_mm512_set1_epi64(5), e));
    const __m512d scaled = _mm512_mul_pd(magnitude, power);
    // Six digits, the product rounded to the nearest integer: it is off by half an
    // ulp at most, so a product within a hair of a half goes to the exact writer.
    const __m512d rounded = _mm512_maskz_roundscale_pd(ALL, scaled, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m512i digits = _mm512_cvttpd_epi64(rounded);
    const __mmask8 nearHalf = _mm512_cmp_pd_mask(_mm512_abs_pd(_mm512_sub_pd(scaled, rounded)),
                                                 _mm512_set1_pd(0.5 - 1e-6), _CMP_GT_OQ);
    const __mmask8 over = _mm512_cmpgt_epi64_mask(digits, _mm512_set1_epi64(999999));
    SEight eight;
    eight.digits = _mm512_mask_mov_epi64(digits, over, _mm512_set1_epi64(100000));
    eight.exponents = _mm512_mask_add_epi64(e, over, e, one);
    const __mmask8 tooLarge = _mm512_cmpgt_epi64_mask(eight.exponents, _mm512_set1_epi64(5));
    eight.scalar = static_cast<__mmask8>(nearHalf | tooLarge | static_cast<__mmask8>(~fixed));
    eight.negative = _mm512_cmplt_epi64_mask(_mm512_castpd_si512(v), _mm512_setzero_si512());
    return eight;
}

// The two-digit parts of six digits d: d / 10000, d / 100 % 100 and d % 100 by
// products (exact for d below 2^20), one in each 64-bit lane.
struct SParts
{
    __m512i first, middle, last;
};

VGF_AVX512 SParts PartsOf(__m512i d)
{
    SParts parts;
    parts.first = _mm512_maskz_srli_epi64(ALL, _mm512_maskz_mul_epu32(ALL, d, _mm512_set1_epi64(109951163)), 40);
    const __m512i rest = _mm512_sub_epi64(d, _mm512_maskz_mul_epu32(ALL, parts.first, _mm512_set1_epi64(10000)));
    parts.middle = _mm512_maskz_srli_epi64(ALL, _mm512_maskz_mul_epu32(ALL, rest, _mm512_set1_epi64(42949673)), 32);
    parts.last = _mm512_sub_epi64(rest, _mm512_maskz_mul_epu32(ALL, parts.middle, _mm512_set1_epi64(100)));
    return parts;
}

// The six digits of d as bytes, the first lowest, and '0' in the two above them.
VGF_AVX512 __m512i DigitWords8(__m512i d)
{
    const SParts p = PartsOf(d);
    return _mm512_or_si512(
        _mm512_or_si512(DigitPairs8(p.first), _mm512_maskz_slli_epi64(ALL, DigitPairs8(p.middle), 16)),
        _mm512_or_si512(_mm512_maskz_slli_epi64(ALL, DigitPairs8(p.last), 32), _mm512_set1_epi64(ZEROS)));
}

// MakeEight's numbers into numbers `at` .. `at` + 7 of `out`.
VGF_AVX512 void EightNumbers(__m512d v, SNumbers& out, size_t at)
{
    const SEight eight = MakeEight(v);
    out.scalar |= static_cast<uint32_t>(eight.scalar) << at;
    out.negative |= static_cast<uint32_t>(eight.negative) << at;
    _mm512_storeu_si512(out.words + at, DigitWords8(eight.digits));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.exponents + at),
                        _mm512_maskz_cvtepi64_epi32(ALL, eight.exponents));
}
#undef VGF_AVX512

__attribute__((target("avx512f,avx512dq,avx512vl,avx2,fma"))) char* WriteGeneralNumberRowsAvx512(
    char* out, const double* values, size_t n, size_t columns, std::string_view separator, std::string_view end)
{
    size_t left = columns;
    for (size_t i = 0; i < n;)
    {
        SNumbers numbers;
        numbers.scalar = numbers.negative = 0;
        const size_t count = std::min<size_t>(n - i, 16);
        for (size_t g = 0; 8 * g < count; ++g)
        {
            // Missing lanes load as zeros, which are not written.
            const auto lanes = static_cast<__mmask8>((1u << std::min<size_t>(count - 8 * g, 8)) - 1u);
            EightNumbers(_mm512_maskz_loadu_pd(lanes, values + i + 8 * g), numbers, 8 * g);
        }
        out = PlaceNumbers(out, numbers, values + i, count, left, columns, separator, end);
        i += count;
    }
    return out;
}

#define VGF_VBMI2 __attribute__((target("avx512f,avx512dq,avx512vl,avx512bw,avx512cd,avx512vbmi2,bmi2,popcnt,avx2,fma"), always_inline)) inline

// Every 16-bit lane.
constexpr __mmask32 ALL16 = 0xFFFFFFFFu;

// As DigitWords8, the three parts' tens and ones side by side in 16-bit lanes.
VGF_VBMI2 __m512i DigitWords8Bw(__m512i d)
{
    const SParts p = PartsOf(d);
    const __m512i parts = _mm512_or_si512(_mm512_or_si512(p.first, _mm512_maskz_slli_epi64(ALL, p.middle, 16)),
                                          _mm512_maskz_slli_epi64(ALL, p.last, 32));
    // n / 10 = n * 6554 >> 16 for n below 100.
    const __m512i tens = _mm512_maskz_mulhi_epu16(ALL16, parts, _mm512_set1_epi16(6554));
    const __m512i ones = _mm512_sub_epi16(parts, _mm512_maskz_mullo_epi16(ALL16, tens, _mm512_set1_epi16(10)));
    return _mm512_or_si512(_mm512_or_si512(tens, _mm512_maskz_slli_epi16(ALL16, ones, 8)), _mm512_set1_epi64(ZEROS));
}

// A short text (at most eight bytes) as the bytes of one word, the first lowest.
uint64_t WordOf(std::string_view text)
{
    uint64_t word = 0;
    std::memcpy(&word, text.data(), std::min<size_t>(text.size(), 8));
    return word;
}

// Eight numbers' text laid out in two words each, then packed by byte compresses:
// no store and no branch per number. The first word holds the sign and, in fixed
// notation from 1 on, the digits with their point, or below 1 the sign, "0." and
// the zeros after the point; the second holds the digits below 1 and the separator
// (or the row's end, for the lanes in `ends`). Bytes past each word's length are
// left out. `lanes` are the values present; every other lane writes nothing.
// Returns the end; `room` says the 128 bytes after `out` may be written over.
VGF_VBMI2 char* PlaceEight(char* out, const SEight& eight, __mmask8 zero, __mmask8 lanes, __mmask8 ends,
                           uint64_t separator, uint64_t separatorLength, uint64_t end, uint64_t endLength, bool room)
{
    const __m512i ones = _mm512_set1_epi64(-1);
    const __m512i one = _mm512_set1_epi64(1);
    const __m512i words = DigitWords8Bw(eight.digits);
    // A zero's digits are zeros, its exponent 0: "0" (or "-0").
    const __m512i e = _mm512_mask_mov_epi64(eight.exponents, zero, _mm512_setzero_si512());
    // The place of the last digit that is no zero (-1 for a zero).
    const __m512i last = _mm512_maskz_srai_epi64(
        ALL,
        _mm512_sub_epi64(_mm512_set1_epi64(63),
                         _mm512_maskz_lzcnt_epi64(ALL, _mm512_xor_si512(words, _mm512_set1_epi64(ZEROS)))),
        3);
    // From 1 on: the integer digits (e + 1 of them), then the point and the
    // fraction's digits when there are any, after the sign.
    const __m512i integer = _mm512_add_epi64(e, one);
    const __m512i integerBits = _mm512_maskz_slli_epi64(ALL, integer, 3);
    const __m512i high = _mm512_maskz_sllv_epi64(ALL, ones, integerBits);
    const __m512i body = _mm512_or_si512(_mm512_or_si512(_mm512_maskz_andnot_epi64(ALL, high, words),
                                                         _mm512_maskz_sllv_epi64(ALL, _mm512_set1_epi64('.'), integerBits)),
                                         _mm512_maskz_slli_epi64(ALL, _mm512_and_si512(high, words), 8));
    const __mmask8 fraction = _mm512_cmpgt_epi64_mask(last, e);
    const __m512i bodyLength = _mm512_mask_add_epi64(integer, fraction, _mm512_sub_epi64(last, e),
                                                     _mm512_add_epi64(integer, one));
    __m512i first =
        _mm512_mask_or_epi64(body, eight.negative, _mm512_maskz_slli_epi64(ALL, body, 8), _mm512_set1_epi64('-'));
    __m512i firstLength = _mm512_mask_add_epi64(bodyLength, eight.negative, bodyLength, one);
    // The separator, or the row's end.
    __m512i second = _mm512_mask_mov_epi64(_mm512_set1_epi64(static_cast<long long>(separator)), ends,
                                           _mm512_set1_epi64(static_cast<long long>(end)));
    __m512i secondLength = _mm512_mask_mov_epi64(_mm512_set1_epi64(static_cast<long long>(separatorLength)), ends,
                                                 _mm512_set1_epi64(static_cast<long long>(endLength)));
    if (const __mmask8 small = _mm512_cmplt_epi64_mask(e, _mm512_setzero_si512()) & lanes; small != 0)
    {
        // Below 1: the sign, "0." and -e - 1 zeros; then the digits up to the last
        // that is no zero before the separator.
        first = _mm512_mask_mov_epi64(first, small,
                                      _mm512_mask_mov_epi64(_mm512_set1_epi64(static_cast<long long>(WordOf("0.000"))),
                                                            eight.negative,
                                                            _mm512_set1_epi64(static_cast<long long>(WordOf("-0.000")))));
        const __m512i prefixLength = _mm512_sub_epi64(one, e);
        firstLength = _mm512_mask_mov_epi64(firstLength, small,
                                            _mm512_mask_add_epi64(prefixLength, eight.negative, prefixLength, one));
        const __m512i digitCount = _mm512_add_epi64(last, one);
        const __m512i digitBits = _mm512_maskz_slli_epi64(ALL, digitCount, 3);
        second = _mm512_mask_or_epi64(second, small,
                                      _mm512_maskz_andnot_epi64(ALL, _mm512_maskz_sllv_epi64(ALL, ones, digitBits), words),
                                      _mm512_maskz_sllv_epi64(ALL, second, digitBits));
        secondLength = _mm512_mask_add_epi64(secondLength, small, secondLength, digitCount);
    }
    // Each lane's bytes to keep, 16 bits: the first word's in the low eight.
    const __m512i keep = _mm512_maskz_sub_epi64(
        lanes,
        _mm512_add_epi64(_mm512_maskz_sllv_epi64(ALL, one, firstLength),
                         _mm512_maskz_sllv_epi64(ALL, one, _mm512_add_epi64(secondLength, _mm512_set1_epi64(8)))),
        _mm512_set1_epi64(0x101));
    const __m128i keeps = _mm512_maskz_cvtepi64_epi16(ALL, keep);
    const __mmask64 lowKeep = _cvtu64_mask64(static_cast<uint64_t>(_mm_cvtsi128_si64(keeps)));
    const __mmask64 highKeep = _cvtu64_mask64(static_cast<uint64_t>(_mm_extract_epi64(keeps, 1)));
    const __m512i low = _mm512_permutex2var_epi64(first, _mm512_setr_epi64(0, 8, 1, 9, 2, 10, 3, 11), second);
    const __m512i upper = _mm512_permutex2var_epi64(first, _mm512_setr_epi64(4, 12, 5, 13, 6, 14, 7, 15), second);
    const __m512i packedLow = _mm512_maskz_compress_epi8(lowKeep, low);
    const __m512i packedHigh = _mm512_maskz_compress_epi8(highKeep, upper);
    const auto lowBytes = static_cast<unsigned>(_mm_popcnt_u64(_cvtmask64_u64(lowKeep)));
    const auto highBytes = static_cast<unsigned>(_mm_popcnt_u64(_cvtmask64_u64(highKeep)));
    if (room)
    {
        _mm512_storeu_si512(out, packedLow);
        _mm512_storeu_si512(out + lowBytes, packedHigh);
    }
    else
    {
        _mm512_mask_storeu_epi8(out, _bzhi_u64(~0ull, lowBytes), packedLow);
        _mm512_mask_storeu_epi8(out + lowBytes, _bzhi_u64(~0ull, highBytes), packedHigh);
    }
    return out + lowBytes + highBytes;
}
#undef VGF_VBMI2

// A group of eight with a number outside the fixed notation or next to a
// rounding tie: number by number. Kept out of the loop below, whose
// constants then stay in registers (a call clobbers every vector register).
__attribute__((target("avx512f,avx512dq,avx512vl,avx512bw,avx512cd,avx512vbmi2,bmi2,popcnt,avx2,fma"), noinline)) char*
PlaceEightByNumbers(char* out, const double* values, size_t count, size_t& left, size_t columns,
                    std::string_view separator, std::string_view end)
{
    const auto lanes = static_cast<__mmask8>((1u << count) - 1u);
    const SEight eight = MakeEight(_mm512_maskz_loadu_pd(lanes, values));
    SNumbers numbers;
    numbers.scalar = eight.scalar;
    numbers.negative = eight.negative;
    _mm512_storeu_si512(numbers.words, DigitWords8Bw(eight.digits));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(numbers.exponents), _mm512_maskz_cvtepi64_epi32(ALL, eight.exponents));
    return PlaceNumbers(out, numbers, values, count, left, columns, separator, end);
}

__attribute__((target("avx512f,avx512dq,avx512vl,avx512bw,avx512cd,avx512vbmi2,bmi2,popcnt,avx2,fma"))) char*
WriteGeneralNumberRowsVbmi2(char* out, const double* values, size_t n, size_t columns, std::string_view separator,
                            std::string_view end)
{
    const uint64_t separatorWord = WordOf(separator), endWord = WordOf(end);
    size_t left = columns;
    for (size_t i = 0; i < n; i += 8)
    {
        for (; i < n; i += 8)
        {
            const size_t count = std::min<size_t>(n - i, 8);
            const auto lanes = static_cast<__mmask8>((1u << count) - 1u);
            const __m512d v = _mm512_maskz_loadu_pd(lanes, values + i);
            const SEight eight = MakeEight(v);
            const __mmask8 zero = _mm512_cmp_pd_mask(v, _mm512_setzero_pd(), _CMP_EQ_OQ);
            if ((eight.scalar & static_cast<__mmask8>(~zero) & lanes) != 0)
                break;
            // The lanes that end a row, and the values left in the row after these.
            unsigned ends = 0;
            size_t at = left - 1;
            for (; at < count; at += columns)
                ends |= 1u << at;
            left = at - count + 1;
            // Each lane writes at most 16 bytes, and a whole group has the room of eight numbers.
            out = PlaceEight(out, eight, zero, lanes, static_cast<__mmask8>(ends), separatorWord, separator.size(),
                             endWord, end.size(), count == 8);
        }
        if (i < n)
            out = PlaceEightByNumbers(out, values + i, std::min<size_t>(n - i, 8), left, columns, separator, end);
    }
    return out;
}
} // namespace
#endif

char* WriteGeneralNumberRows(char* out, const double* values, size_t rows, size_t columns,
                             std::string_view separator, std::string_view end)
{
    if (rows == 0 || columns == 0)
        return out;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // The byte compresses need a separator and a row's end of at most two bytes
    // (beside the digits below 1 in one word).
    if (vgf::HasAvx512Vbmi2() && !separator.empty() && separator.size() <= 2 && end.size() <= 2)
        return WriteGeneralNumberRowsVbmi2(out, values, rows * columns, columns, separator, end);
    if (vgf::HasAvx512())
        return WriteGeneralNumberRowsAvx512(out, values, rows * columns, columns, separator, end);
    if (vgf::HasAvx2Fma())
        return WriteGeneralNumberRowsAvx2(out, values, rows * columns, columns, separator, end);
#endif
    for (size_t r = 0; r < rows; ++r)
    {
        for (size_t i = 0; i < columns; ++i)
        {
            if (i > 0)
                out = std::copy(separator.begin(), separator.end(), out);
            out = WriteGeneralNumber(out, values[r * columns + i]);
        }
        out = std::copy(end.begin(), end.end(), out);
    }
    return out;
}

char* WriteGeneralNumbers(char* out, const double* values, size_t n, std::string_view separator)
{
    return WriteGeneralNumberRows(out, values, 1, n, separator, {});
}
