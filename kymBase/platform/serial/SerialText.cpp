#include "platform/serial/SerialText.h"

#include "foundation/Utf8.h"

wxString DecodeSerialText(const uint8_t* bytes, size_t count)
{
    const char* text = reinterpret_cast<const char*>(bytes);
    if (IsStrictUtf8(text, count))
        return wxString::FromUTF8(text, count);
    return wxString(text, wxConvISO8859_1, count);
}

size_t WholeCharacterBytes(const uint8_t* bytes, size_t count)
{
    // Look back over at most three continuation bytes for the lead of the last sequence.
    size_t back = 0;
    while (back < 3 && back < count && (bytes[count - 1 - back] & 0xC0) == 0x80)
        ++back;
    if (back == count)
        return count;
    const uint8_t lead = bytes[count - 1 - back];
    size_t length = 0;
    if ((lead & 0xE0) == 0xC0)
        length = 2;
    else if ((lead & 0xF0) == 0xE0)
        length = 3;
    else if ((lead & 0xF8) == 0xF0)
        length = 4;
    else
        return count; // ASCII or a byte that leads nothing
    return back + 1 < length ? count - 1 - back : count;
}
