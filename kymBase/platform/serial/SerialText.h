#pragma once
// Text from a serial device: devices send UTF-8 or a single-byte code page, and
// a stream may stop in the middle of a character.
#include <wx/string.h>

#include <cstddef>
#include <cstdint>

// The bytes as text: UTF-8 when they are well-formed UTF-8, otherwise one
// character per byte (Latin-1), so that no byte is dropped.
wxString DecodeSerialText(const uint8_t* bytes, size_t count);

// How many of the bytes end on a whole character: a UTF-8 sequence cut short at
// the end is left for the next read. Bytes that cannot start or continue a
// sequence count as whole (they decode one to a character).
size_t WholeCharacterBytes(const uint8_t* bytes, size_t count);
