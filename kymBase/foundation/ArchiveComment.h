#pragma once
// The integrity comment of a zip container, taken from the file's own bytes:
// the zip layer turns a comment it cannot decode into no comment at all, which
// would let a damaged comment pass as an absent one.
#include <wx/string.h>

#include <cstdint>
#include <string>

// The outcome of comparing the archive comment with the CRC total.
enum class ECommentCheck : int32_t
{
    MATCH = 0,  // the comment is the decimal total
    EMPTY,      // no comment: accepted without a comparison
    MISMATCH,   // a number that differs from the total
    MALFORMED   // not a decimal 32-bit number (or not UTF-8) at all: treated as a mismatch
};

// The raw bytes of the comment of the zip file at path (those of its end record).
// False when the file cannot be read or has no end record.
bool ReadArchiveCommentBytes(const wxString& path, std::string& bytes);
// Classifies raw comment bytes against the total: empty, the total in decimal,
// another decimal number, or anything else (text that is not strict UTF-8
// included).
ECommentCheck CheckArchiveCommentBytes(const std::string& bytes, uint32_t crcTotal);
// The check of the comment of the file at path: as CheckArchiveCommentBytes,
// MALFORMED when the comment cannot be read.
ECommentCheck CheckArchiveComment(const wxString& path, uint32_t crcTotal);
