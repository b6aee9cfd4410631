#pragma once
// Strict UTF-8: what every text the program reads from outside must be before
// it becomes a string, so that it can be written back the same way.
#include <cstddef>
#include <cstdint>

// A Unicode scalar value: at most U+10FFFF and no surrogate.
constexpr bool IsUnicodeScalar(uint32_t code)
{
    return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool IsStrictUtf8(const char* bytes, size_t count);
