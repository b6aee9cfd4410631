#pragma once
// Text input over a byte stream that parses every number in the C locale,
// whatever the user's locale. Words end at the separators (default blank and
// tab) and at line ends; lines end at LF, CR or CR LF.
#include <wx/stream.h>
#include <wx/string.h>
#include <wx/strconv.h>
#include <wx/convauto.h>
#include <cstdint>
#include <memory>

class wxCLocaleTextInputStream
{
public:
    // The stream is referenced, not owned, and must outlive this object.
    explicit wxCLocaleTextInputStream(wxInputStream& s, const wxString& sep = wxT(" \t"),
                                      const wxMBConv& conv = wxConvAuto());
    ~wxCLocaleTextInputStream();

    wxCLocaleTextInputStream(const wxCLocaleTextInputStream&) = delete;
    wxCLocaleTextInputStream& operator=(const wxCLocaleTextInputStream&) = delete;

    // Numbers from the next word; 0 at the end of the stream, after an error,
    // for a word without digits or for a value outside the 32-bit range.
    uint32_t Read32(int base = 10);   // a leading "-" wraps modulo 2^32
    uint16_t Read16(int base = 10);
    uint8_t Read8(int base = 10);
    int32_t Read32S(int base = 10);
    int16_t Read16S(int base = 10);
    int8_t Read8S(int base = 10);
    // CLocaleStringToDouble of the next word with the separator ".".
    double ReadDouble();
    // Parses the next word straight from the decoded characters (bulk sample values).
    double ReadDoubleFast();

    wxString ReadLine();     // without its line end; nothing is trimmed
    // The same for a line of at most `most` characters: false, with the line's
    // first `most` + 1 characters read and the rest left in the stream, when it
    // is longer.
    bool ReadLine(wxString& line, size_t most);
    wxString ReadString() { return ReadLine(); }
    wxString ReadWord();

    const wxString& GetStringSeparators() const { return m_separators; }
    void SetStringSeparators(const wxString& c) { m_separators = c; }

    wxCLocaleTextInputStream& operator>>(wxString& word);
    wxCLocaleTextInputStream& operator>>(char& c);       // one raw byte; CR/LF give '\n'
    wxCLocaleTextInputStream& operator>>(wchar_t& wc);   // next character, 0 at the end
    wxCLocaleTextInputStream& operator>>(int16_t& i);
    wxCLocaleTextInputStream& operator>>(int32_t& i);
    wxCLocaleTextInputStream& operator>>(uint16_t& i);
    wxCLocaleTextInputStream& operator>>(uint32_t& i);
    wxCLocaleTextInputStream& operator>>(double& i);
    wxCLocaleTextInputStream& operator>>(float& f);

    wxInputStream& GetInputStream() const { return m_input; }

private:
    static constexpr wxChar END_MARK = 4;   // returned by NextChar at the end of the stream

    // From a memory stream with nothing put back, the plain ASCII characters
    // from the read position on are taken in place, as a run, up to the first
    // line end, control character, non-ASCII byte or (stopAtSeparator) separator;
    // they are appended to out and the stream moves past them. The count taken
    // (0 when the stream is not such a stream or the run is empty). Every
    // character the run stops at is left to NextChar, so the result is the same
    // as reading character by character, at a fraction of the cost.
    size_t TakeAsciiRun(wxString& out, bool stopAtSeparator, size_t most = SIZE_MAX);
    // A whole word of plain ASCII from a memory stream, with the separators and
    // line ends before it and the one after it, exactly as ReadWord would take
    // them character by character; false (nothing taken) when the word or what
    // ends it needs NextChar.
    bool TakeAsciiWord(wxString& word);
    // The same for separators and line ends before a word: skipped in place.
    void SkipSeparatorRun();
    // The bytes of the memory stream still to be read, in place (null, left 0,
    // when there is no such stream or bytes were put back); TakeMemory moves past n of them.
    const unsigned char* UnreadMemory(size_t& left) const;
    void TakeMemory(size_t n);
    wxChar NextChar();
    wxChar NextNonSeparators();
    bool EatEOL(wxChar c);
    void UngetLast();
    bool IsSeparator(wxChar c) const;
    // Sign and magnitude (at most 32 bits) of the next word; false when it has no number.
    bool ReadInteger(int base, bool& negative, uint64_t& magnitude);

    wxInputStream& m_input;
    wxString m_separators;
    char m_lastBytes[10];     // raw bytes of the character decoded last
    size_t m_lastCount = 0;   // how many of them are in use
    std::unique_ptr<wxMBConv> m_conv;
    bool m_utf8 = false;      // ASCII bytes decode to themselves: skip the converter for them
    class wxMemoryInputStream* m_memory = nullptr; // the stream, when it is one (see TakeAsciiRun)
    bool m_asciiSeparator[128] = {};
};

// Locale-independent text to double: optional sign, digits, the separator sep
// and fraction digits, an optional exponent; parsing stops at the first other
// character. An empty text gives 0.
double CLocaleStringToDouble(const wxString& str, wxChar sep);
