#include "foundation/CLocaleTextInputStream.h"

#include <wx/debug.h>
#include <wx/mstream.h>
#include <algorithm>
#include "foundation/Utf8.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace {

// Collects sign, significant digits and decimal exponent of a number text and
// turns them into the nearest double, so that the sixteen-decimal text of a
// value reads back as that value and large magnitudes do not overflow early.
class CDecimalAccumulator
{
public:
    void SetNegative() { m_negative = true; }
    void SetExponentNegative() { m_exponentNegative = true; }

    void AddMantissaDigit(int digit, bool fraction)
    {
        if (m_count == 0 && digit == 0)
        {
            if (fraction)
                --m_scale;   // leading zero after the point
            return;
        }
        if (m_count < MAX_DIGITS)
        {
            m_digits[m_count++] = static_cast<char>('0' + digit);
            if (fraction)
                --m_scale;
            return;
        }
        // Beyond the digits that can decide the rounding only their presence matters.
        if (digit != 0)
            m_dropped = true;
        if (!fraction)
            ++m_scale;
    }

    void AddExponentDigit(int digit)
    {
        // Saturate: far beyond any double's range, and no signed overflow.
        m_exponent = std::min<int64_t>(m_exponent * 10 + digit, EXPONENT_LIMIT);
    }

    double Result()
    {
        const double zero = m_negative ? -0.0 : 0.0;
        if (m_count == 0)
            return zero;
        int64_t exp10 = (m_exponentNegative ? -m_exponent : m_exponent) + m_scale;
        int count = m_count;
        if (m_dropped)
        {
            m_digits[count++] = '1';   // sticky digit: more follows than was kept
            --exp10;
        }
        const double inf = m_negative ? -std::numeric_limits<double>::infinity()
                                      : std::numeric_limits<double>::infinity();
        const int64_t magnitude = count + exp10;   // value lies in [10^(magnitude-1), 10^magnitude)
        if (magnitude > 310)
            return inf;
        if (magnitude < -330)
            return zero;

        char text[MAX_DIGITS + 32];
        std::memcpy(text, m_digits, static_cast<size_t>(count));
        char* end = text + count;
        *end++ = 'e';
        end = std::to_chars(end, text + sizeof text, exp10).ptr;
        double value = 0;
        const auto result = std::from_chars(text, end, value);
        if (result.ec == std::errc::result_out_of_range)
            return magnitude > 0 ? inf : zero;
        return m_negative ? -value : value;
    }

private:
    // A decimal text needs at most 767 significant digits to decide the nearest double.
    static constexpr int MAX_DIGITS = 768;
    static constexpr int64_t EXPONENT_LIMIT = 1000000000;

    char m_digits[MAX_DIGITS + 1];
    int m_count = 0;
    bool m_dropped = false;
    bool m_negative = false;
    bool m_exponentNegative = false;
    int64_t m_scale = 0;
    int64_t m_exponent = 0;
};

bool IsDigit(wxChar c)
{
    return c >= wxT('0') && c <= wxT('9');
}

int DigitValue(wxChar c, int base)
{
    int v = 99;
    if (c >= wxT('0') && c <= wxT('9'))
        v = c - wxT('0');
    else if (c >= wxT('a') && c <= wxT('z'))
        v = c - wxT('a') + 10;
    else if (c >= wxT('A') && c <= wxT('Z'))
        v = c - wxT('A') + 10;
    return v < base ? v : -1;
}

bool IsCSpace(wxChar c)
{
    return c == wxT(' ') || c == wxT('\t') || c == wxT('\r') || c == wxT('\n') || c == wxT('\v') || c == wxT('\f');
}

// The C library's integer syntax (strtoul) without its locale: optional
// sign, base prefix for bases 0 and 16, digits up to the first non-digit.
// False when there is no digit or the magnitude exceeds 32 bits.
bool ParseCInteger(const wxString& word, int base, bool& negative, uint64_t& magnitude)
{
    const size_t n = word.length();
    size_t i = 0;
    while (i < n && IsCSpace(word[i]))
        ++i;
    negative = false;
    if (i < n && (word[i] == wxT('+') || word[i] == wxT('-')))
    {
        negative = word[i] == wxT('-');
        ++i;
    }
    const bool hexPrefix = i + 2 < n && word[i] == wxT('0') && (word[i + 1] == wxT('x') || word[i + 1] == wxT('X'))
                           && DigitValue(word[i + 2], 16) >= 0;
    if (base == 0)
        base = hexPrefix ? 16 : (i < n && word[i] == wxT('0') ? 8 : 10);
    if (base == 16 && hexPrefix)
        i += 2;

    magnitude = 0;
    bool any = false;
    for (; i < n; ++i)
    {
        const int d = DigitValue(word[i], base);
        if (d < 0)
            break;
        any = true;
        magnitude = magnitude * base + d;
        if (magnitude > 0xFFFFFFFFull)
            return false;
    }
    return any;
}

} // namespace

double CLocaleStringToDouble(const wxString& str, wxChar sep)
{
    const size_t n = str.length();
    size_t i = 0;
    while (i < n && IsCSpace(str[i]))
        ++i;

    CDecimalAccumulator acc;
    if (i < n && (str[i] == wxT('+') || str[i] == wxT('-')))
    {
        if (str[i] == wxT('-'))
            acc.SetNegative();
        ++i;
    }
    for (; i < n && IsDigit(str[i]); ++i)
        acc.AddMantissaDigit(str[i] - wxT('0'), false);
    if (i < n && str[i] == sep)
    {
        for (++i; i < n && IsDigit(str[i]); ++i)
            acc.AddMantissaDigit(str[i] - wxT('0'), true);
    }
    if (i < n && (str[i] == wxT('E') || str[i] == wxT('e')))
    {
        ++i;
        if (i < n && str[i] == wxT('+'))
            ++i;
        else if (i < n && str[i] == wxT('-'))
        {
            acc.SetExponentNegative();
            ++i;
        }
        for (; i < n && IsDigit(str[i]); ++i)
            acc.AddExponentDigit(str[i] - wxT('0'));
    }
    return acc.Result();
}

wxCLocaleTextInputStream::wxCLocaleTextInputStream(wxInputStream& s, const wxString& sep, const wxMBConv& conv)
    : m_input(s), m_separators(sep), m_conv(conv.Clone())
{
    std::memset(m_lastBytes, 0, sizeof m_lastBytes);
    m_utf8 = dynamic_cast<const wxMBConvStrictUTF8*>(m_conv.get()) != nullptr
             || dynamic_cast<const wxMBConvUTF8*>(m_conv.get()) != nullptr;
    if (m_utf8)
        m_memory = dynamic_cast<wxMemoryInputStream*>(&m_input);
    for (const wxUniChar c : m_separators)
        if (c.IsAscii())
            m_asciiSeparator[c.GetValue()] = true;
}

namespace {
// Bytes a run may take: printable ASCII and tab; the control characters below it
// (the end mark among them) and every line end go through NextChar.
bool IsRunByte(unsigned char b)
{
    return b < 0x80 && (b >= 0x20 || b == '\t');
}
} // namespace

const unsigned char* wxCLocaleTextInputStream::UnreadMemory(size_t& left) const
{
    left = 0;
    if (!m_memory || m_input.GetLastError() != wxSTREAM_NO_ERROR)
        return nullptr;
    wxStreamBuffer* buffer = m_memory->GetInputStreamBuffer();
    // Bytes put back wait in front of the buffer: they go through NextChar.
    if (!buffer || m_memory->TellI() != static_cast<wxFileOffset>(buffer->GetIntPosition()))
        return nullptr;
    left = buffer->GetBytesLeft();
    return static_cast<const unsigned char*>(buffer->GetBufferStart()) + buffer->GetIntPosition();
}

void wxCLocaleTextInputStream::TakeMemory(size_t n)
{
    wxStreamBuffer* buffer = m_memory->GetInputStreamBuffer();
    buffer->SetIntPosition(buffer->GetIntPosition() + n);
    if (n > 0)
        m_lastCount = 0;
}

size_t wxCLocaleTextInputStream::TakeAsciiRun(wxString& out, bool stopAtSeparator, size_t most)
{
    size_t left = 0;
    const unsigned char* bytes = UnreadMemory(left);
    left = std::min(left, most);
    size_t n = 0;
    while (n < left && IsRunByte(bytes[n]) && !(stopAtSeparator && m_asciiSeparator[bytes[n]]))
        ++n;
    if (n == 0)
        return 0;
    out.append(wxString::FromAscii(reinterpret_cast<const char*>(bytes), n));
    TakeMemory(n);
    return n;
}

bool wxCLocaleTextInputStream::TakeAsciiWord(wxString& word)
{
    size_t left = 0;
    const unsigned char* bytes = UnreadMemory(left);
    size_t start = 0;
    while (start < left && bytes[start] < 0x80 &&
           (bytes[start] == '\r' || bytes[start] == '\n' || m_asciiSeparator[bytes[start]]))
        ++start;
    size_t end = start;
    while (end < left && IsRunByte(bytes[end]) && !m_asciiSeparator[bytes[end]])
        ++end;
    // What ends the word must be one byte NextChar would take as it stands: an
    // ASCII separator, LF, or CR with a byte after it (CR LF goes as one).
    if (end == start || end >= left)
        return false;
    size_t taken = end + 1;
    const unsigned char after = bytes[end];
    if (after < 0x80 && m_asciiSeparator[after])
        ; // a separator ends the word before a line end would
    else if (after == '\r')
    {
        if (end + 1 >= left)
            return false;
        if (bytes[end + 1] == '\n')
            ++taken;
    }
    else if (after != '\n')
        return false;
    word = wxString::FromAscii(reinterpret_cast<const char*>(bytes + start), end - start);
    TakeMemory(taken);
    return true;
}

void wxCLocaleTextInputStream::SkipSeparatorRun()
{
    size_t left = 0;
    const unsigned char* bytes = UnreadMemory(left);
    size_t n = 0;
    while (n < left && bytes[n] < 0x80 && (bytes[n] == '\r' || bytes[n] == '\n' || m_asciiSeparator[bytes[n]]))
        ++n;
    if (n > 0)
        TakeMemory(n);
}

wxCLocaleTextInputStream::~wxCLocaleTextInputStream() = default;

bool wxCLocaleTextInputStream::IsSeparator(wxChar c) const
{
    return m_separators.find(c) != wxString::npos;
}

void wxCLocaleTextInputStream::UngetLast()
{
    if (m_lastCount)
        m_input.Ungetch(m_lastBytes, m_lastCount);
    std::memset(m_lastBytes, 0, sizeof m_lastBytes);
    m_lastCount = 0;
}

wxChar wxCLocaleTextInputStream::NextChar()
{
    std::memset(m_lastBytes, 0, sizeof m_lastBytes);
    m_lastCount = 0;
    for (size_t n = 0; n < 9; ++n)
    {
        const int b = m_input.GetC();
        if (b == wxEOF)
        {
            if (m_lastCount == 0)
                return END_MARK;
            break;   // bytes that never decoded: deliver them one by one below
        }
        m_lastBytes[m_lastCount++] = static_cast<char>(b);
        if (m_utf8 && m_lastCount == 1 && b < 0x80)
            return static_cast<wxChar>(b);
        wchar_t wbuf[2];
        const size_t len = m_conv->ToWChar(wbuf, 2, m_lastBytes, m_lastCount);
        // A code beyond Unicode (or a surrogate) could never be written back.
        if (len != wxCONV_FAILED && len > 0 && IsUnicodeScalar(static_cast<uint32_t>(wbuf[0])))
            return wbuf[0];
    }

    // Not valid in the conversion (a Latin-1 letter in UTF-8 text, say): the
    // first byte becomes the character of that code and reading goes on with
    // the next byte. This holds at the end of the stream too, so the last
    // bytes of a text are never lost.
    const unsigned char first = static_cast<unsigned char>(m_lastBytes[0]);
    if (m_lastCount > 1)
        m_input.Ungetch(m_lastBytes + 1, m_lastCount - 1);
    std::memset(m_lastBytes, 0, sizeof m_lastBytes);
    m_lastBytes[0] = static_cast<char>(first);   // kept so that a push-back restores it
    m_lastCount = 1;
    return static_cast<wxChar>(first);
}

bool wxCLocaleTextInputStream::EatEOL(wxChar c)
{
    if (c == wxT('\n'))
        return true;
    if (c == wxT('\r'))
    {
        const wxChar next = NextChar();
        if (next != wxT('\n') && next != END_MARK)
            UngetLast();
        return true;
    }
    return false;
}

wxChar wxCLocaleTextInputStream::NextNonSeparators()
{
    SkipSeparatorRun();
    for (;;)
    {
        const wxChar c = NextChar();
        if (c == END_MARK)
            return 0;
        if (c != wxT('\n') && c != wxT('\r') && !IsSeparator(c))
            return c;
    }
}

wxString wxCLocaleTextInputStream::ReadWord()
{
    wxString word;
    if (!m_input.IsOk())
        return word;
    if (TakeAsciiWord(word))
        return word;
    wxChar c = NextNonSeparators();
    if (!c)
        return word;
    word += c;
    while (!m_input.Eof())
    {
        if (TakeAsciiRun(word, true) > 0)
            continue;
        c = NextChar();
        if (c == END_MARK || IsSeparator(c) || EatEOL(c))
            break;
        word += c;
    }
    return word;
}

wxString wxCLocaleTextInputStream::ReadLine()
{
    wxString line;
    ReadLine(line, SIZE_MAX - 1);
    return line;
}

bool wxCLocaleTextInputStream::ReadLine(wxString& line, size_t most)
{
    line.clear();
    while (!m_input.Eof())
    {
        if (line.length() > most)
            return false;
        if (TakeAsciiRun(line, false, most + 1 - line.length()) > 0)
            continue;
        const wxChar c = NextChar();
        if (c == END_MARK)
            break;
        // A character decoded from bytes met at the end is still part of the line;
        // only a read error stops here.
        const wxStreamError err = m_input.GetLastError();
        if (err != wxSTREAM_NO_ERROR && err != wxSTREAM_EOF)
            break;
        if (EatEOL(c))
            break;
        line += c;
    }
    return line.length() <= most;
}

bool wxCLocaleTextInputStream::ReadInteger(int base, bool& negative, uint64_t& magnitude)
{
    const bool validBase = base == 0 || (base >= 2 && base <= 36);
    wxASSERT_MSG(validBase, wxT("invalid base"));
    if (!m_input.IsOk())
        return false;
    const wxString word = ReadWord();   // consumed even with an invalid base
    return validBase && !word.empty() && ParseCInteger(word, base, negative, magnitude);
}

uint32_t wxCLocaleTextInputStream::Read32(int base)
{
    bool negative = false;
    uint64_t magnitude = 0;
    if (!ReadInteger(base, negative, magnitude))
        return 0;
    const uint32_t value = static_cast<uint32_t>(magnitude);
    return negative ? 0u - value : value;
}

uint16_t wxCLocaleTextInputStream::Read16(int base)
{
    return static_cast<uint16_t>(Read32(base));
}

uint8_t wxCLocaleTextInputStream::Read8(int base)
{
    return static_cast<uint8_t>(Read32(base));
}

int32_t wxCLocaleTextInputStream::Read32S(int base)
{
    bool negative = false;
    uint64_t magnitude = 0;
    if (!ReadInteger(base, negative, magnitude))
        return 0;
    if (negative)
        return magnitude <= 2147483648ull ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : 0;
    return magnitude <= 2147483647ull ? static_cast<int32_t>(magnitude) : 0;
}

int16_t wxCLocaleTextInputStream::Read16S(int base)
{
    return static_cast<int16_t>(Read32S(base));
}

int8_t wxCLocaleTextInputStream::Read8S(int base)
{
    return static_cast<int8_t>(Read32S(base));
}

double wxCLocaleTextInputStream::ReadDouble()
{
    if (!m_input.IsOk())
        return 0;
    return CLocaleStringToDouble(ReadWord(), wxT('.'));
}

double wxCLocaleTextInputStream::ReadDoubleFast()
{
    wxChar c = NextNonSeparators();
    if (!c)
        return 0;

    CDecimalAccumulator acc;
    bool dot = false;
    bool exp = false;
    // One character of the word; false when an exponent mark was the last one.
    auto step = [&](wxChar ch) -> bool {
        if (ch == wxT('.'))
            dot = true;
        else if (ch == wxT('E') || ch == wxT('e'))
        {
            exp = true;
            if (m_input.Eof())
                return true;
            ch = NextChar();
            // The exponent mark may close the word: its end belongs to this word, not the next.
            if (ch == END_MARK || IsSeparator(ch) || EatEOL(ch))
                return false;
            if (ch == wxT('-'))
                acc.SetExponentNegative();
        }
        if (IsDigit(ch))
        {
            if (exp)
                acc.AddExponentDigit(ch - wxT('0'));
            else
                acc.AddMantissaDigit(ch - wxT('0'), dot);
        }
        return true;   // any other character is ignored
    };

    bool more = true;
    if (c == wxT('-'))
        acc.SetNegative();
    else
        more = step(c);
    while (more && !m_input.Eof())
    {
        c = NextChar();
        if (c == END_MARK || IsSeparator(c) || EatEOL(c))
            break;
        more = step(c);
    }
    return acc.Result();
}

wxCLocaleTextInputStream& wxCLocaleTextInputStream::operator>>(wxString& word)
{
    word = ReadWord();
    return *this;
}

wxCLocaleTextInputStream& wxCLocaleTextInputStream::operator>>(char& c)
{
    std::memset(m_lastBytes, 0, sizeof m_lastBytes);
    m_lastCount = 0;
    const int b = m_input.GetC();
    if (b == wxEOF)
    {
        c = 0;
        return *this;
    }
    c = static_cast<char>(b);
    if (b == '\r' || b == '\n')
    {
        EatEOL(static_cast<wxChar>(b));
        c = '\n';
    }
    return *this;
}

wxCLocaleTextInputStream& wxCLocaleTextInputStream::operator>>(wchar_t& wc)
{
    const wxChar c = NextChar();
    wc = c == END_MARK ? 0 : c;
    return *this;
}

wxCLocaleTextInputStream& wxCLocaleTextInputStream::operator>>(int16_t& i)
{
    i = static_cast<int16_t>(Read32());
    return *this;
}

wxCLocaleTextInputStream& wxCLocaleTextInputStream::operator>>(int32_t& i)
{
    i = static_cast<int32_t>(Read32());
    return *this;
}

wxCLocaleTextInputStream& wxCLocaleTextInputStream::operator>>(uint16_t& i)
{
    i = static_cast<uint16_t>(Read32());
    return *this;
}

wxCLocaleTextInputStream& wxCLocaleTextInputStream::operator>>(uint32_t& i)
{
    i = Read32();
    return *this;
}

wxCLocaleTextInputStream& wxCLocaleTextInputStream::operator>>(double& i)
{
    i = ReadDouble();
    return *this;
}

wxCLocaleTextInputStream& wxCLocaleTextInputStream::operator>>(float& f)
{
    f = static_cast<float>(ReadDouble());
    return *this;
}
