#pragma once
// SHA-256 of a byte string, as 64 lower-case hexadecimal digits: the
// fingerprint under which the user's confirmation of a macro file is kept.
#include <string>

std::string Sha256Hex(const std::string& bytes);
