#pragma once
// The 10-byte IEEE 754 extended-precision form used by the channel buffer files:
// big-endian, bytes 0-1 the sign bit and the 15-bit exponent (bias 16383),
// bytes 2-9 the 64-bit significand with its explicit integer bit.
//
// The conversion is pure bit manipulation of the IEEE double, so the bytes do not
// depend on the platform's long double.
//
// Writing (double -> 10 bytes) is exact for every finite double:
// - zero is ten zero bytes, negative zero included (a reader may not know signed
//   zeros, and the sign carries nothing for a sample);
// - infinities have exponent 0x7FFF and a zero significand;
// - a not-a-number value is written as positive infinity.
// Reading (10 bytes -> double) rounds to the nearest double, ties to even:
// - a zero with its sign bit set (written by earlier versions) reads as -0.0, which
//   compares equal to 0;
// - values above the double range give +/- infinity, values below half the smallest
//   subnormal give +/- 0, values in between become subnormals;
// - exponent 0x7FFF with a zero fraction (integer bit set or not) is +/- infinity,
//   with a non-zero fraction a quiet not-a-number;
// - unnormal encodings (integer bit clear with a non-zero exponent) are read by
//   their arithmetic value, significand x 2^(exponent - 16383 - 63).
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr int EXTENDED80_SIZE = 10;

// Subnormals, infinities and not-a-number (out of line).
void DoubleToExtended80Special(double v, uint8_t* out) noexcept;

// Writes the 10-byte form of v to out[0..9]. Every recorded sample passes here, so
// the common cases (normal doubles and zero) are inline: two big-endian stores.
inline void DoubleToExtended80(double v, uint8_t* out) noexcept
{
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    const uint32_t exponent = static_cast<uint32_t>(bits >> 52) & 0x7FFu;
    const uint32_t sign = static_cast<uint32_t>(bits >> 48) & 0x8000u;
    uint16_t head = 0;
    uint64_t significand = 0;
    if (exponent - 1u < 0x7FEu) [[likely]]
    {
        // The exponent rebiased from 1023 to 16383; the explicit integer bit, then
        // the 52 fraction bits.
        head = static_cast<uint16_t>(sign | (exponent + 15360u));
        significand = (uint64_t{1} << 63) | (bits << 11);
    }
    else if ((bits << 1) == 0)
        head = 0; // both zeros are ten zero bytes
    else
    {
        DoubleToExtended80Special(v, out);
        return;
    }
    if constexpr (std::endian::native == std::endian::little)
    {
        head = static_cast<uint16_t>((head >> 8) | (head << 8));
        significand = __builtin_bswap64(significand);
    }
    std::memcpy(out, &head, sizeof head);
    std::memcpy(out + 2, &significand, sizeof significand);
}
// The 10-byte forms of the floats in[0], in[stride], ... (n of them, each widened
// to double) written one after another at out: the bytes DoubleToExtended80 writes
// for each. Eight at a time where the processor has AVX-512 with its byte permutes.
void FloatsToExtended80(const float* in, size_t stride, size_t n, uint8_t* out) noexcept;

// Every value the reader of Extended80ToDouble meets (out of line).
double Extended80ToDoubleSpecial(const uint8_t* in) noexcept;

// Reads the 10-byte form at in[0..9]. Every sample of an open passes here, so
// the common case is inline: a normalised value whose exponent a normal double
// has, its significand rounded to 53 bits (nearest, ties to even; a carry
// raises the exponent, up to infinity).
inline double Extended80ToDouble(const uint8_t* in) noexcept
{
    uint16_t head = 0;
    uint64_t significand = 0;
    std::memcpy(&head, in, sizeof head);
    std::memcpy(&significand, in + 2, sizeof significand);
    if constexpr (std::endian::native == std::endian::little)
    {
        head = static_cast<uint16_t>((head >> 8) | (head << 8));
        significand = __builtin_bswap64(significand);
    }
    // The double's biased exponent: 16383 - 1023 below the extended one.
    const uint32_t exponent = (head & 0x7FFFu) - 15360u;
    if ((significand >> 63) != 0 && exponent - 1u < 0x7FEu) [[likely]]
    {
        const uint64_t kept = significand >> 11;
        const uint64_t rounded = kept + (((significand & 0x7FFu) + (kept & 1u) + 0x3FFu) >> 11);
        // The integer bit, at 52, adds one to the exponent field: hence exponent - 1.
        const uint64_t bits = (uint64_t{exponent - 1u} << 52) + rounded;
        return std::bit_cast<double>(bits | (uint64_t{head & 0x8000u} << 48));
    }
    return Extended80ToDoubleSpecial(in);
}

inline std::array<uint8_t, EXTENDED80_SIZE> DoubleToExtended80(double v) noexcept
{
    std::array<uint8_t, EXTENDED80_SIZE> bytes{};
    DoubleToExtended80(v, bytes.data());
    return bytes;
}

inline double Extended80ToDouble(const std::array<uint8_t, EXTENDED80_SIZE>& bytes) noexcept
{
    return Extended80ToDouble(bytes.data());
}
