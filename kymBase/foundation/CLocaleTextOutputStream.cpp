/*
 * Writes text and numbers to a byte stream, with numbers formatted independently of the user's
 * locale. Strings and single characters go through WriteString, which turns each LF into the line
 * end of the current mode and encodes the result, directly for UTF-8 or through the converter
 * otherwise. Numbers and plain ASCII literals take a shorter way: their bytes are handed to the
 * stream unchanged. The stream operators are thin layers over these two paths and return the
 * stream so that calls can be chained.
 */
#include "foundation/CLocaleTextOutputStream.h"

#include "foundation/Utf8.h"

#include <wx/debug.h>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>

wxCLocaleTextOutputStream::wxCLocaleTextOutputStream(wxOutputStream& s, wxEOL mode, const wxMBConv& conv)
    : m_output(s), m_mode(wxEOL_DOS), m_conv(conv.Clone())
{
    // Goes through SetMode rather than the initialiser so that a native mode passed in is replaced
    // as well.
    SetMode(mode);
    m_utf8 = dynamic_cast<const wxMBConvStrictUTF8*>(m_conv.get()) != nullptr;
}

wxCLocaleTextOutputStream::~wxCLocaleTextOutputStream() = default;

void wxCLocaleTextOutputStream::SetMode(wxEOL mode)
{
    // Native means CR LF here on every platform, so the writers never meet wxEOL_NATIVE in m_mode.
    m_mode = mode == wxEOL_NATIVE ? wxEOL_DOS : mode;
}

// Neither line ends nor encoding are handled here, so callers may pass only ASCII without LF.
void wxCLocaleTextOutputStream::WriteAscii(const char* text, size_t length)
{
    if (length > 0)
        m_output.Write(text, length);
}

void wxCLocaleTextOutputStream::WriteUtf8(const wxString& string)
{
    // The member buffer is reused from call to call, and gathering the whole string in it first
    // gives the stream one Write instead of one per character.
    std::string& out = m_scratch;
    out.clear();
    for (wxString::const_iterator it = string.begin(); it != string.end(); ++it)
    {
        const uint32_t c = static_cast<uint32_t>((*it).GetValue());
        if (c < 0x80)
        {
            if (c != '\n')
                out += static_cast<char>(c);
            else if (m_mode == wxEOL_DOS)
                out += "\r\n";
            else if (m_mode == wxEOL_MAC)
                out += '\r';
            else
                out += '\n';
        }
        else if (!IsUnicodeScalar(c))
            out += '?';
        else if (c < 0x800)
        {
            // The lead byte holds the top bits and each following byte six more: U+00E9 gives C3
            // A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            // Three bytes carry 4, 6 and 6 bits: U+20AC gives E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    if (!out.empty())
        m_output.Write(out.data(), out.size());
}

void wxCLocaleTextOutputStream::WriteString(const wxString& string)
{
    if (m_utf8 && (m_mode == wxEOL_DOS || m_mode == wxEOL_MAC || m_mode == wxEOL_UNIX))
    {
        WriteUtf8(string);
        return;
    }
    // Line ends are replaced before the conversion, so that the added CR is encoded like any other
    // character, which matters for encodings with more than one byte per character.
    wxString out;
    out.reserve(string.length());
    for (wxString::const_iterator it = string.begin(); it != string.end(); ++it)
    {
        const wxUniChar c = *it;
        if (c != wxT('\n'))
        {
            out += c;
            continue;
        }
        switch (m_mode)
        {
        case wxEOL_DOS:  out += wxT("\r\n"); break;
        case wxEOL_MAC:  out += wxT('\r'); break;
        case wxEOL_UNIX: out += wxT('\n'); break;
        default:
            wxFAIL_MSG(wxT("unknown EOL mode in wxCLocaleTextOutputStream"));
            out += wxT('\n');
        }
    }
    if (out.empty())
        return;

    size_t len = 0;
    // The length is passed explicitly so that a NUL inside the text does not end it early.
    const wxCharBuffer buf = m_conv->cWC2MB(out.wc_str(), out.length(), &len);
    if (len != wxCONV_FAILED && buf.data())
    {
        m_output.Write(buf.data(), len);
        return;
    }
    // A character the conversion cannot represent must not drop the whole
    // text: convert one character at a time and write "?" for the ones it rejects.
    wxMemoryBuffer bytes;
    // With a converter that lacks the middle character of three, the outer two survive and the
    // text comes out as "a?b" rather than empty.
    for (wxString::const_iterator it = out.begin(); it != out.end(); ++it)
    {
        const wchar_t wc = static_cast<wchar_t>((*it).GetValue());
        size_t n = 0;
        const wxCharBuffer one = m_conv->cWC2MB(&wc, 1, &n);
        if (n != wxCONV_FAILED && one.data())
            bytes.AppendData(one.data(), n);
        else
            bytes.AppendByte('?');
    }
    m_output.Write(bytes.GetData(), bytes.GetDataLen());
}

namespace
{
// The sixteen-decimal text of x into text (room for 400 + 400 characters); its length.
size_t FormatDoubleAscii(double x, char* text, size_t room)
{
    // The sign is set aside and put back from x < 0 at the end, so negative zero is written
    // without one.
    double a = std::fabs(x);
    double f = a - std::floor(a);
    // Adds half a unit of the sixteenth decimal; together with the floor further down this rounds
    // to the nearest instead of cutting off. A fraction that reaches 1 is carried into the integer
    // part.
    f = f + std::pow(10.0, -17) * 5;
    if (f >= 1)
    {
        a = a + 1;
        f = f - 1;
    }
    f = f * std::pow(10.0, 16);

    // "%.0lf" involves no decimal point and no grouping, so the locale cannot
    // change it; the integer part of the largest double has 309 digits.
    char intPart[400];
    char fracPart[400];
    std::snprintf(intPart, sizeof intPart, "%.0lf", std::floor(a));
    // The floor leaves printf a whole number, so it cannot round a second time.
    std::snprintf(fracPart, sizeof fracPart, "%.0lf", std::floor(f));
    const size_t fracLength = std::strlen(fracPart);
    // The fraction is printed as an integer and loses its leading zeros, which are put back here:
    // for -2.0625 it is 625000000000000, 15 digits, so one zero is added and the text is
    // "-2.0625000000000000".
    const int written = std::snprintf(text, room, "%s%s.%.*s%s", x < 0 ? "-" : "", intPart,
                                      fracLength < 16 ? static_cast<int>(16 - fracLength) : 0,
                                      "0000000000000000", fracPart);
    // snprintf returns the length the full text would have had, so it is capped at what the buffer
    // can hold.
    return written > 0 ? std::min(static_cast<size_t>(written), room - 1) : 0;
}

constexpr size_t DOUBLE_TEXT_ROOM = 820;
} // namespace

wxString wxCLocaleTextOutputStream::FormatDouble(double x)
{
    char text[DOUBLE_TEXT_ROOM];
    return wxString::FromAscii(text, FormatDoubleAscii(x, text, sizeof text));
}

void wxCLocaleTextOutputStream::WriteDouble(double d)
{
    char text[DOUBLE_TEXT_ROOM];
    WriteAscii(text, FormatDoubleAscii(d, text, sizeof text));
}

void wxCLocaleTextOutputStream::Write32(uint32_t i)
{
    // to_chars writes no closing NUL, so the length comes from the end pointer; the largest value
    // takes 10 digits.
    char digits[16];
    WriteAscii(digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, i).ptr - digits));
}

void wxCLocaleTextOutputStream::Write16(uint16_t i)
{
    Write32(i);
}

void wxCLocaleTextOutputStream::Write8(uint8_t i)
{
    // Written as a number, not as a character: 65 gives "65", not "A".
    Write32(i);
}

wxCLocaleTextOutputStream& wxCLocaleTextOutputStream::PutChar(wxChar c)
{
    // Taking the string path lets a LF become the line end of the current mode.
    WriteString(wxString(c));
    return *this;
}

wxCLocaleTextOutputStream& wxCLocaleTextOutputStream::operator<<(const wxString& string)
{
    WriteString(string);
    return *this;
}

wxCLocaleTextOutputStream& wxCLocaleTextOutputStream::operator<<(const wxChar* string)
{
    if (string)
        WriteString(wxString(string));
    return *this;
}

wxCLocaleTextOutputStream& wxCLocaleTextOutputStream::operator<<(const char* string)
{
    if (!string)
        return *this;
    // Plain ASCII without line ends (most literals) is written as it stands.
    size_t length = 0;
    bool plain = true;
    // The loop runs on after the first character that is not plain, because the conversion below
    // needs the full length.
    for (; string[length] != '\0'; ++length)
        plain = plain && static_cast<unsigned char>(string[length]) < 0x80 && string[length] != '\n';
    if (plain)
        WriteAscii(string, length);
    else
        WriteString(wxString::FromUTF8(string, length));
    return *this;
}

wxCLocaleTextOutputStream& wxCLocaleTextOutputStream::operator<<(char c)
{
    wxASSERT_MSG(static_cast<unsigned char>(c) < 0x80, wxT("only ASCII characters can be written as char"));
    WriteString(wxString::FromAscii(c));
    return *this;
}

wxCLocaleTextOutputStream& wxCLocaleTextOutputStream::operator<<(wchar_t wc)
{
    WriteString(wxString(wc));
    return *this;
}

wxCLocaleTextOutputStream& wxCLocaleTextOutputStream::operator<<(int16_t c)
{
    // Widening to the signed type keeps the sign: -5 gives "-5", whereas Write32 would give
    // 4294967291.
    return *this << static_cast<int32_t>(c);
}

wxCLocaleTextOutputStream& wxCLocaleTextOutputStream::operator<<(int32_t c)
{
    char digits[16];
    // The longest text, "-2147483648", has 11 characters.
    WriteAscii(digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, c).ptr - digits));
    return *this;
}

wxCLocaleTextOutputStream& wxCLocaleTextOutputStream::operator<<(uint16_t c)
{
    Write32(c);
    return *this;
}

wxCLocaleTextOutputStream& wxCLocaleTextOutputStream::operator<<(uint32_t c)
{
    Write32(c);
    return *this;
}

wxCLocaleTextOutputStream& wxCLocaleTextOutputStream::operator<<(double f)
{
    WriteDouble(f);
    return *this;
}

wxCLocaleTextOutputStream& wxCLocaleTextOutputStream::operator<<(float f)
{
    // Widening is exact, so the decimals show the float's own value: 0.1f gives
    // "0.1000000014901161".
    WriteDouble(static_cast<double>(f));
    return *this;
}

wxCLocaleTextOutputStream& endl(wxCLocaleTextOutputStream& stream)
{
    // Unlike std::endl, this requests no flush.
    return stream.PutChar(wxT('\n'));
}
