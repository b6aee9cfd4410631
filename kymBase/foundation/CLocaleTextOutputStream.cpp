#include "foundation/CLocaleTextOutputStream.h"

#include <wx/debug.h>
#include <cmath>
#include <cstdio>

wxCLocaleTextOutputStream::wxCLocaleTextOutputStream(wxOutputStream& s, wxEOL mode, const wxMBConv& conv)
    : m_output(s), m_mode(wxEOL_DOS), m_conv(conv.Clone())
{
    SetMode(mode);
}

wxCLocaleTextOutputStream::~wxCLocaleTextOutputStream() = default;

void wxCLocaleTextOutputStream::SetMode(wxEOL mode)
{
    m_mode = mode == wxEOL_NATIVE ? wxEOL_DOS : mode;
}

void wxCLocaleTextOutputStream::WriteString(const wxString& string)
{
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
    const wxCharBuffer buf = m_conv->cWC2MB(out.wc_str(), out.length(), &len);
    if (len != wxCONV_FAILED && buf.data())
    {
        m_output.Write(buf.data(), len);
        return;
    }
    // A character the conversion cannot represent must not drop the whole
    // text: convert one character at a time and write "?" for the ones it rejects.
    wxMemoryBuffer bytes;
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

wxString wxCLocaleTextOutputStream::FormatDouble(double x)
{
    double a = std::fabs(x);
    double f = a - std::floor(a);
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
    std::snprintf(fracPart, sizeof fracPart, "%.0lf", std::floor(f));

    wxString text;
    text.reserve(48);
    if (x < 0)
        text += wxT('-');
    text += wxString::FromAscii(intPart);
    text += wxT('.');
    const wxString frac = wxString::FromAscii(fracPart);
    if (frac.length() < 16)
        text.append(16 - frac.length(), wxT('0'));
    text += frac;
    return text;
}

void wxCLocaleTextOutputStream::WriteDouble(double d)
{
    WriteString(FormatDouble(d));
}

void wxCLocaleTextOutputStream::Write32(uint32_t i)
{
    WriteString(wxString::Format(wxT("%u"), static_cast<unsigned>(i)));
}

void wxCLocaleTextOutputStream::Write16(uint16_t i)
{
    Write32(i);
}

void wxCLocaleTextOutputStream::Write8(uint8_t i)
{
    Write32(i);
}

wxCLocaleTextOutputStream& wxCLocaleTextOutputStream::PutChar(wxChar c)
{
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
    if (string)
        WriteString(wxString::FromUTF8(string));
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
    WriteString(wxString::Format(wxT("%d"), static_cast<int>(c)));
    return *this;
}

wxCLocaleTextOutputStream& wxCLocaleTextOutputStream::operator<<(int32_t c)
{
    WriteString(wxString::Format(wxT("%ld"), static_cast<long>(c)));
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
    WriteDouble(static_cast<double>(f));
    return *this;
}

wxCLocaleTextOutputStream& endl(wxCLocaleTextOutputStream& stream)
{
    return stream.PutChar(wxT('\n'));
}
