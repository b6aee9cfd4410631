/*
 * Checks a zip file's comment against an expected CRC total. ReadArchiveCommentBytes searches the
 * tail of the file for the end record and copies its comment; CheckArchiveCommentBytes parses
 * those bytes strictly as a decimal number and compares. CheckArchiveComment runs the two in turn.
 */
#include "foundation/ArchiveComment.h"

#include "foundation/Utf8.h"

#include <wx/ffile.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr size_t END_RECORD_SIZE = 22;
constexpr size_t MAX_COMMENT = 65535;

// Low byte first: the bytes 0x02 0x01 give 258.
uint32_t Little16(const unsigned char* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
} // namespace

bool ReadArchiveCommentBytes(const wxString& path, std::string& bytes)
{
    bytes.clear();
    wxFFile file(path, "rb");
    if (!file.IsOpened())
        return false;
    const wxFileOffset length = file.Length();
    if (length < static_cast<wxFileOffset>(END_RECORD_SIZE))
        return false;
    // The comment length is a 16-bit field, so the end record cannot begin more than 22 + 65535
    // bytes before the end of the file.
    const size_t tail = static_cast<size_t>(std::min<wxFileOffset>(length, END_RECORD_SIZE + MAX_COMMENT));
    std::vector<unsigned char> buffer(tail);
    if (!file.Seek(length - static_cast<wxFileOffset>(tail)) || file.Read(buffer.data(), tail) != tail)
        return false;
    // The end record is the last signature whose comment ends at the end of the
    // file; failing that, the last one whose comment lies inside the file.
    size_t found = tail;
    // Scans backwards from the last place where a whole record fits. The decrement inside the test
    // lets the unsigned index reach 0 without wrapping.
    for (size_t at = tail - END_RECORD_SIZE + 1; at-- > 0;)
    {
        if (buffer[at] != 'P' || buffer[at + 1] != 'K' || buffer[at + 2] != 5 || buffer[at + 3] != 6)
            continue;
        const size_t commentLength = Little16(&buffer[at + 20]);
        const size_t end = at + END_RECORD_SIZE + commentLength;
        if (end == tail)
        {
            found = at;
            break;
        }
        // found == tail means none so far, so the candidate nearest the end is kept while the scan
        // goes on looking for an exact fit.
        if (end < tail && found == tail)
            found = at;
    }
    if (found == tail)
        return false;
    // Adding size_t{0} widens the 32-bit value so that both arguments of std::min have one type.
    const size_t commentLength = std::min(Little16(&buffer[found + 20]) + size_t{0}, tail - found - END_RECORD_SIZE);
    bytes.assign(reinterpret_cast<const char*>(&buffer[found + END_RECORD_SIZE]), commentLength);
    return true;
}

ECommentCheck CheckArchiveCommentBytes(const std::string& bytes, uint32_t crcTotal)
{
    if (bytes.empty())
        return ECommentCheck::EMPTY;
    if (!IsStrictUtf8(bytes.data(), bytes.size()))
        return ECommentCheck::MALFORMED;
    // Decimal digits only, no sign, no leading zero (except "0"), at most ten of them.
    if (bytes.size() > 10 || (bytes.size() > 1 && bytes[0] == '0'))
        return ECommentCheck::MALFORMED;
    // Ten digits cannot overflow 64 bits, so the range is tested once at the end: 4294967295
    // passes and 4294967296 is malformed.
    uint64_t value = 0;
    for (const char c : bytes)
    {
        if (c < '0' || c > '9')
            return ECommentCheck::MALFORMED;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > UINT32_MAX)
        return ECommentCheck::MALFORMED;
    return static_cast<uint32_t>(value) == crcTotal ? ECommentCheck::MATCH : ECommentCheck::MISMATCH;
}

ECommentCheck CheckArchiveComment(const wxString& path, uint32_t crcTotal)
{
    std::string bytes;
    if (!ReadArchiveCommentBytes(path, bytes))
        return ECommentCheck::MALFORMED;
    return CheckArchiveCommentBytes(bytes, crcTotal);
}
