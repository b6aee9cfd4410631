/*
 * Makes a mutant by applying random edits in place to a copy of one input. The choices draw from
 * the one generator m_random, mostly through Below, so a mutant depends on the seed and on the
 * calls made before it; adding, dropping or reordering a draw changes the mutants after it. The
 * edits accept an empty string, and the size limit is applied after the last one, so a string may
 * outgrow it in between.
 */
#include "replay/Mutator.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace
{
// Values that sit on the edges of the integer widths a reader may use.
constexpr std::array<uint64_t, 8> BINARY_EXTREMES = {0,          1,          0x7F,       0x80,
                                                     0xFF,       0x7FFFFFFF, 0x80000000, 0xFFFFFFFFFFFFFFFF};
const std::array<const char*, 14> DECIMAL_EXTREMES = {
    "0",          "-1",         "2147483647", "2147483648", "-2147483649", "4294967296", "9223372036854775808",
    "99999999999999999999999999", "1e308", "-1e308", "1e-320", "nan", "inf", "-0"};
// Bytes that matter to text readers: line ends, separators, quotes, a NUL, and
// the start of a multi-byte or invalid UTF-8 sequence.
constexpr std::array<uint8_t, 12> INTERESTING = {'\r', '\n', '\t', ' ', ',', ';', '"', '^', 0, 0xC3, 0xF4, 0xFF};
} // namespace

size_t CMutator::Below(size_t n)
{
    // Without the test an empty range would divide by zero; it gives index 0 and makes no draw.
    return n == 0 ? 0 : static_cast<size_t>(m_random() % n);
}

void CMutator::FlipBit(std::string& s)
{
    if (!s.empty())
        s[Below(s.size())] ^= static_cast<char>(1u << Below(8));
}

void CMutator::SetByte(std::string& s)
{
    if (s.empty())
        return;
    const size_t at = Below(s.size());
    s[at] = Below(2) ? static_cast<char>(INTERESTING[Below(INTERESTING.size())]) : static_cast<char>(m_random());
}

void CMutator::InsertBytes(std::string& s)
{
    // The extra 1 lets the insert land behind the last byte, and makes an empty string usable.
    const size_t at = Below(s.size() + 1);
    const size_t count = 1 + Below(Below(4) == 0 ? 64 : 4);
    std::string bytes;
    const bool same = Below(2) == 0;
    // The fill byte is drawn even when the bytes will differ.
    const char fill = static_cast<char>(Below(2) ? INTERESTING[Below(INTERESTING.size())] : m_random());
    for (size_t i = 0; i < count; ++i)
        bytes += same ? fill : static_cast<char>(m_random());
    s.insert(at, bytes);
}

void CMutator::DeleteBytes(std::string& s)
{
    if (s.empty())
        return;
    const size_t at = Below(s.size());
    // The count stays within the rest of the string: with 10 bytes and at = 7 it is 1 to 3.
    const size_t count = 1 + Below(std::min<size_t>(s.size() - at, Below(4) == 0 ? 256 : 8));
    s.erase(at, count);
}

void CMutator::Truncate(std::string& s)
{
    s.resize(Below(s.size() + 1));
}

void CMutator::BinaryExtreme(std::string& s)
{
    constexpr std::array<size_t, 4> widths = {1, 2, 4, 8};
    const size_t width = widths[Below(widths.size())];
    if (s.size() < width)
        return;
    // The last start still leaves room for the field: 10 bytes and width 4 give 0 to 6.
    const size_t at = Below(s.size() - width + 1);
    uint64_t value = BINARY_EXTREMES[Below(BINARY_EXTREMES.size())];
    // For the value 0 this wraps round to all ones.
    if (Below(4) == 0)
        value -= 1;
    const bool bigEndian = Below(2) == 0;
    for (size_t i = 0; i < width; ++i)
    {
        // At width 4, 0x80000000 becomes 80 00 00 00 or, little-endian, 00 00 00 80; a narrower
        // field keeps the low bytes.
        const size_t shift = 8 * (bigEndian ? width - 1 - i : i);
        s[at + i] = static_cast<char>((value >> shift) & 0xFF);
    }
}

void CMutator::DecimalExtreme(std::string& s)
{
    if (s.empty())
        return;
    // The first run of digits from a random place on (wrapping round once).
    const size_t from = Below(s.size());
    size_t at = std::string::npos;
    for (size_t k = 0; k < s.size(); ++k)
    {
        const size_t i = (from + k) % s.size();
        if (std::isdigit(static_cast<unsigned char>(s[i])))
        {
            at = i;
            break;
        }
    }
    const std::string value = DECIMAL_EXTREMES[Below(DECIMAL_EXTREMES.size())];
    if (at == std::string::npos)
    {
        s.insert(Below(s.size() + 1), value);
        return;
    }
    // The hit may lie inside a number, so the range grows both ways: in "x=-12.5e3;" a hit on the
    // 5 replaces "-12.5e3" whole.
    while (at > 0 && (std::isdigit(static_cast<unsigned char>(s[at - 1])) || s[at - 1] == '-' || s[at - 1] == '.'))
        --at;
    size_t end = at;
    while (end < s.size() && (std::isdigit(static_cast<unsigned char>(s[end])) || s[end] == '-' || s[end] == '.' ||
                              s[end] == 'e' || s[end] == 'E' || s[end] == '+'))
        ++end;
    s.replace(at, end - at, value);
}

void CMutator::CopyChunk(std::string& s)
{
    if (s.empty())
        return;
    const size_t from = Below(s.size());
    const size_t count = 1 + Below(std::min<size_t>(s.size() - from, 512));
    const std::string chunk = s.substr(from, count);
    // One time in eight the chunk is repeated, up to 64 times.
    const size_t times = 1 + (Below(8) == 0 ? Below(64) : 0);
    const size_t to = Below(s.size() + 1);
    std::string copies;
    for (size_t i = 0; i < times; ++i)
        copies += chunk;
    if (Below(2) == 0)
        s.insert(to, copies);
    else
        s.replace(to, std::min(copies.size(), s.size() - to), copies);
}

void CMutator::Splice(std::string& s, const std::string& other)
{
    // Either part may be empty or whole.
    const size_t head = Below(s.size() + 1);
    const size_t tail = Below(other.size() + 1);
    s = s.substr(0, head) + other.substr(tail);
}

std::string CMutator::Mutate(const std::string& input, const std::string& other)
{
    std::string s = input;
    // Mostly one change, sometimes a handful stacked.
    const size_t steps = Below(3) == 0 ? 1 + Below(6) : 1;
    for (size_t step = 0; step < steps; ++step)
    {
        // Decimal numbers have two of the ten cases, and truncation comes up once in 40 steps.
        switch (Below(10))
        {
        case 0: FlipBit(s); break;
        case 1: SetByte(s); break;
        case 2: InsertBytes(s); break;
        case 3: DeleteBytes(s); break;
        case 4: if (Below(4) == 0) Truncate(s); else FlipBit(s); break;
        case 5: BinaryExtreme(s); break;
        case 6: DecimalExtreme(s); break;
        case 7: DecimalExtreme(s); break;
        case 8: CopyChunk(s); break;
        default: Splice(s, other); break;
        }
    }
    if (s.size() > m_max_size)
        s.resize(m_max_size);
    return s;
}
