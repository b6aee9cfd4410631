#include "data/GeneralNumber.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace
{
constexpr double POWERS[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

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
    // The decimal exponent: 10^e <= magnitude < 10^(e + 1), e in -4..5.
    int e = 5;
    while (e >= 0 && magnitude < POWERS[e])
        --e;
    if (e < 0)
    {
        e = -1;
        while (magnitude * POWERS[-e] < 1.0)
            --e;
    }
    // Six digits as an integer; the scaling is off by an ulp at most, so a
    // fraction within a hair of one half goes to the exact writer.
    const double scaled = e <= 5 && 5 - e <= 9 ? magnitude * POWERS[5 - e] : -1.0;
    if (scaled < 0.0)
        return Exact(out, value);
    const double floor = std::floor(scaled);
    const double fraction = scaled - floor;
    if (std::fabs(fraction - 0.5) < 1e-6)
        return Exact(out, value);
    auto digits = static_cast<uint32_t>(floor) + (fraction > 0.5 ? 1u : 0u);
    if (digits >= 1000000u)
    {
        // Rounded up to the next power of ten.
        ++e;
        digits = 100000u;
        if (e > 5)
            return Exact(out, value);
    }
    if (value < 0.0)
        *out++ = '-';
    char text[6];
    for (int i = 5; i >= 0; --i)
    {
        text[i] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    // Trailing zeros of the fraction go; the integer part keeps its own.
    int last = 5;
    while (last > e && last > 0 && text[last] == '0')
        --last;
    if (e >= 0)
    {
        for (int i = 0; i <= e; ++i)
            *out++ = text[i];
        if (last > e)
        {
            *out++ = '.';
            for (int i = e + 1; i <= last; ++i)
                *out++ = text[i];
        }
        return out;
    }
    *out++ = '0';
    *out++ = '.';
    for (int i = -1; i > e; --i)
        *out++ = '0';
    for (int i = 0; i <= last; ++i)
        *out++ = text[i];
    return out;
}
