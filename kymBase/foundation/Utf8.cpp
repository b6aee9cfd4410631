/*
 * Decodes the text one sequence at a time and gives up at the first malformed one; an empty text
 * passes.
 */
#include "foundation/Utf8.h"

bool IsStrictUtf8(const char* text, size_t count)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < count)
    {
        const unsigned char c = bytes[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t least = 0;
        uint32_t code = 0;
        if ((c & 0xE0) == 0xC0)
            length = 2, least = 0x80, code = c & 0x1Fu;
        else if ((c & 0xF0) == 0xE0)
            length = 3, least = 0x800, code = c & 0x0Fu;
        else if ((c & 0xF8) == 0xF0)
            length = 4, least = 0x10000, code = c & 0x07u;
        else
            return false;
        // Since i is below count, the subtraction cannot wrap, and the loop below stays inside the
        // text.
        if (count - i < length)
            return false;
        for (size_t k = 1; k < length; ++k)
        {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (bytes[i + k] & 0x3Fu);
        }
        // C0 80 decodes to 0, under the two-byte least of 0x80, so the overlong form fails here.
        if (code < least || !IsUnicodeScalar(code))
            return false;
        i += length;
    }
    return true;
}
