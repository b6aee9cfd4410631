#pragma once
// Text output over a byte stream that writes every number in the C locale,
// whatever the user's locale: "." as decimal separator, no digit grouping, and
// doubles always with exactly sixteen decimals and never an exponent.
#include <wx/stream.h>
#include <wx/string.h>
#include <wx/strconv.h>
#include <wx/convauto.h>
#include <wx/txtstrm.h>   // wxEOL
#include <cstdint>
#include <memory>
#include <string>

class wxCLocaleTextOutputStream
{
public:
    // The stream is referenced, not owned, and must outlive this object.
    // wxEOL_NATIVE is CR LF on every platform: the format decides, not the host.
    explicit wxCLocaleTextOutputStream(wxOutputStream& s, wxEOL mode = wxEOL_NATIVE,
                                       const wxMBConv& conv = wxConvAuto());
    virtual ~wxCLocaleTextOutputStream();

    wxCLocaleTextOutputStream(const wxCLocaleTextOutputStream&) = delete;
    wxCLocaleTextOutputStream& operator=(const wxCLocaleTextOutputStream&) = delete;

    void SetMode(wxEOL mode = wxEOL_NATIVE);
    wxEOL GetMode() const { return static_cast<wxEOL>(m_mode); }

    // Converts the whole text at once and writes it in one call; LF is mapped by the mode.
    virtual void WriteString(const wxString& string);
    // Sixteen-decimal form, e.g. 12.34 -> "12.3399999999999999", 0.1 -> "0.1000000000000000".
    virtual void WriteDouble(double d);

    void Write32(uint32_t i);
    void Write16(uint16_t i);
    void Write8(uint8_t i);
    wxCLocaleTextOutputStream& PutChar(wxChar c);

    // The sixteen-decimal text of a double, as WriteDouble writes it.
    static wxString FormatDouble(double d);

    wxCLocaleTextOutputStream& operator<<(const wxString& string);
    wxCLocaleTextOutputStream& operator<<(const wxChar* string);  // null writes nothing
    // Narrow literals are taken as UTF-8, whatever the process locale; null writes nothing.
    wxCLocaleTextOutputStream& operator<<(const char* string);
    wxCLocaleTextOutputStream& operator<<(char c);                // ASCII code only
    wxCLocaleTextOutputStream& operator<<(wchar_t wc);
    wxCLocaleTextOutputStream& operator<<(int16_t c);
    wxCLocaleTextOutputStream& operator<<(int32_t c);
    wxCLocaleTextOutputStream& operator<<(uint16_t c);
    wxCLocaleTextOutputStream& operator<<(uint32_t c);
    wxCLocaleTextOutputStream& operator<<(double f);
    wxCLocaleTextOutputStream& operator<<(float f);
    wxCLocaleTextOutputStream& operator<<(wxCLocaleTextOutputStream& (*func)(wxCLocaleTextOutputStream&))
    {
        return func(*this);
    }

    wxOutputStream& GetOutputStream() const { return m_output; }

private:
    // Writes ASCII text (no line end in it) as it stands: every conversion
    // gives ASCII back unchanged.
    void WriteAscii(const char* text, size_t length);
    // The text encoded as strict UTF-8 with the line ends of the mode; a code
    // that UTF-8 cannot hold becomes "?", as the conversion does.
    void WriteUtf8(const wxString& string);

    wxOutputStream& m_output;
    int32_t m_mode;                     // 1 LF, 2 CR, 3 CR LF; never 0 (native)
    std::unique_ptr<wxMBConv> m_conv;   // owned clone of the caller's conversion
    // The conversion is strict UTF-8: text is encoded here in one pass, without
    // a temporary copy per call (most of a settings writer's time otherwise).
    bool m_utf8 = false;
    std::string m_scratch;              // reused for every text written
};

// Writes "\n", which the stream's mode turns into its line end.
wxCLocaleTextOutputStream& endl(wxCLocaleTextOutputStream& stream);
