#include "foundation/Extended80.h"

#include "foundation/CpuFeatures.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include "foundation/StridedLoad.h"
#define VGF_EXTENDED80_VECTORS 1
#endif

namespace
{
constexpr int EXT_BIAS = 16383;
constexpr int DBL_BIAS = 1023;
constexpr uint32_t EXT_MAX_EXPONENT = 0x7FFF;
constexpr uint64_t DBL_FRACTION_MASK = (uint64_t{1} << 52) - 1;
constexpr uint64_t DBL_SIGN = uint64_t{1} << 63;
constexpr uint64_t DBL_INFINITY = uint64_t{0x7FF} << 52;
constexpr uint64_t DBL_QUIET_NAN = uint64_t{0x7FF8} << 48;
constexpr uint64_t EXT_FRACTION_MASK = ~uint64_t{0} >> 1;

void Store(uint8_t* out, uint32_t signAndExponent, uint64_t significand) noexcept
{
    out[0] = static_cast<uint8_t>(signAndExponent >> 8);
    out[1] = static_cast<uint8_t>(signAndExponent);
    for (int i = 0; i < 8; ++i)
        out[2 + i] = static_cast<uint8_t>(significand >> (56 - 8 * i));
}

// Shifts sig right by shift (1..64) and rounds to nearest, ties to even.
uint64_t ShiftRightRounded(uint64_t sig, int shift) noexcept
{
    const uint64_t kept = shift >= 64 ? 0 : sig >> shift;
    const uint64_t lost = shift >= 64 ? sig : sig & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    if (lost > half || (lost == half && (kept & 1)))
        return kept + 1;
    return kept;
}
} // namespace

void DoubleToExtended80Special(double v, uint8_t* out) noexcept
{
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    const uint32_t sign = (bits & DBL_SIGN) ? 0x8000u : 0u;
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & DBL_FRACTION_MASK;

    if (exponent == 0x7FF)
    {
        // Not-a-number is stored as positive infinity.
        Store(out, fraction ? EXT_MAX_EXPONENT : (sign | EXT_MAX_EXPONENT), 0);
        return;
    }
    if (exponent == 0)
    {
        if (fraction == 0)
        {
            Store(out, 0, 0);
            return;
        }
        // Subnormal double: fraction x 2^-1074, normalised so the integer bit is set.
        const int lz = std::countl_zero(fraction);
        const uint64_t significand = fraction << lz;
        const uint32_t e = static_cast<uint32_t>(-1074 + 63 - lz + EXT_BIAS);
        Store(out, sign | e, significand);
        return;
    }
    // A normal double: the inline form handles it.
    DoubleToExtended80(v, out);
}

double Extended80ToDoubleSpecial(const uint8_t* in) noexcept
{
    const uint32_t head = (uint32_t{in[0]} << 8) | in[1];
    uint64_t significand = 0;
    std::memcpy(&significand, in + 2, sizeof significand);
    if constexpr (std::endian::native == std::endian::little)
        significand = __builtin_bswap64(significand);
    const uint64_t sign = (head & 0x8000u) ? DBL_SIGN : 0;
    const int exponent = static_cast<int>(head & EXT_MAX_EXPONENT);

    if (exponent == static_cast<int>(EXT_MAX_EXPONENT))
    {
        // The integer bit is not looked at: with or without it the fraction decides.
        if (significand & EXT_FRACTION_MASK)
            return std::bit_cast<double>(sign | DBL_QUIET_NAN);
        return std::bit_cast<double>(sign | DBL_INFINITY);
    }
    if (significand == 0)
        return std::bit_cast<double>(sign);

    // value = significand x 2^(max(exponent, 1) - bias - 63); normalise the significand.
    const int lz = std::countl_zero(significand);
    significand <<= lz;
    const int unbiased = (exponent == 0 ? 1 : exponent) - EXT_BIAS - lz;
    const int doubleExponent = unbiased + DBL_BIAS;

    if (doubleExponent >= 0x7FF)
        return std::bit_cast<double>(sign | DBL_INFINITY);
    if (doubleExponent >= 1)
    {
        // 53 significant bits; a carry out of the fraction raises the exponent field,
        // up to infinity.
        const uint64_t mantissa = ShiftRightRounded(significand, 11);
        const uint64_t bits = (uint64_t(doubleExponent - 1) << 52) + mantissa;
        return std::bit_cast<double>(sign | bits);
    }
    // Subnormal range: value = mantissa x 2^-1074 with the integer bit at position 52
    // for doubleExponent == 1; each step below shifts one further.
    const int shift = 11 + (1 - doubleExponent);
    if (shift > 64)
        return std::bit_cast<double>(sign); // below half the smallest subnormal
    // A carry to 2^52 gives the smallest normal double, as the bit layout implies.
    return std::bit_cast<double>(sign | ShiftRightRounded(significand, shift));
}

namespace
{
#ifdef VGF_EXTENDED80_VECTORS
// Byte k of the 80 output bytes of eight values, as an index into the significands
// (0..63, each lane little-endian) and the heads (64 + ...): both big-endian.
constexpr std::array<uint8_t, 128> RecordBytePicks()
{
    std::array<uint8_t, 128> picks{};
    for (int o = 0; o < 8 * EXTENDED80_SIZE; ++o)
    {
        const int lane = o / EXTENDED80_SIZE, k = o % EXTENDED80_SIZE;
        picks[static_cast<size_t>(o)] = static_cast<uint8_t>(k < 2 ? 64 + 8 * lane + 1 - k : 8 * lane + 9 - k);
    }
    return picks;
}
constexpr std::array<uint8_t, 128> RECORD_BYTE_PICKS = RecordBytePicks();

// GCC 12's vector intrinsics start some results from an undefined vector and warn
// of it where they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Groups of eight; a group holding an infinity or not-a-number goes through the
// scalar writer. The count written.
__attribute__((target("avx512f,avx512dq,avx512vl,avx512bw,avx512vbmi,avx2"))) size_t
EightsToExtended80(const float* in, size_t stride, size_t n, uint8_t* out) noexcept
{
    const __m512i low = _mm512_loadu_si512(RECORD_BYTE_PICKS.data());
    const __m512i high = _mm512_loadu_si512(RECORD_BYTE_PICKS.data() + 64);
    const __m512i exponentMask = _mm512_set1_epi64(0x7FF);
    const __m512i signMask = _mm512_set1_epi64(0x8000);
    const __m512i rebias = _mm512_set1_epi64(15360);
    const __m512i integerBit = _mm512_set1_epi64(static_cast<long long>(uint64_t{1} << 63));
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const float* p = in + i * stride;
        uint8_t* to = out + i * EXTENDED80_SIZE;
        const __m512i bits = _mm512_castpd_si512(_mm512_cvtps_pd(LoadEightStrided(p, stride)));
        const __m512i exponent = _mm512_and_si512(_mm512_srli_epi64(bits, 52), exponentMask);
        if (_mm512_cmpeq_epi64_mask(exponent, exponentMask) != 0) [[unlikely]]
        {
            for (size_t j = 0; j < 8; ++j)
                DoubleToExtended80(p[j * stride], to + j * EXTENDED80_SIZE);
            continue;
        }
        // A widened float is a normal double or a zero; both zeros are ten zero bytes.
        const __mmask8 normal = _mm512_test_epi64_mask(exponent, exponent);
        const __m512i head = _mm512_maskz_or_epi64(normal, _mm512_and_si512(_mm512_srli_epi64(bits, 48), signMask),
                                                   _mm512_add_epi64(exponent, rebias));
        const __m512i significand = _mm512_maskz_or_epi64(normal, _mm512_slli_epi64(bits, 11), integerBit);
        _mm512_storeu_si512(to, _mm512_permutex2var_epi8(significand, low, head));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 64),
                         _mm512_castsi512_si128(_mm512_permutex2var_epi8(significand, high, head)));
    }
    return i;
}
#pragma GCC diagnostic pop
#endif
} // namespace

void FloatsToExtended80(const float* in, size_t stride, size_t n, uint8_t* out) noexcept
{
    size_t done = 0;
#ifdef VGF_EXTENDED80_VECTORS
    if (n >= 8 && vgf::HasAvx512Vbmi())
        done = EightsToExtended80(in, stride, n, out);
#endif
    for (size_t i = done; i < n; ++i)
        DoubleToExtended80(in[i * stride], out + i * EXTENDED80_SIZE);
}
