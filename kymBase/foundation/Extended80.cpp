#include "foundation/Extended80.h"

#include <bit>
#include <cstring>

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
