#include "data/GeneralNumber.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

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
    // The six digits as the bytes of one word (the first digit lowest), then the
    // last one that is not a zero; trailing zeros go, but never those of the
    // integer part. Built in a register: no store is read back.
    static_assert(std::endian::native == std::endian::little);
    const auto pair = [](uint32_t n) {
        uint16_t two = 0;
        std::memcpy(&two, PAIRS + 2 * n, 2);
        return uint64_t{two};
    };
    constexpr uint64_t ZEROS = 0x3030303030303030ull;
    const uint64_t word = pair(digits / 10000) | pair(digits / 100 % 100) << 16 | pair(digits % 100) << 32 |
                          (ZEROS & 0xFFFF000000000000ull);
    const int last = (63 - std::countl_zero(word ^ ZEROS)) >> 3; // digits != 0: some byte differs
    const int length = std::max(last + 1, e >= 0 ? e + 1 : 1);
    *out = '-';
    out += value < 0.0 ? 1 : 0;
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
