/*
 * Splits a text member into lines and reads it through one forward cursor, m_line and m_pos. Load
 * goes through ReadBytes and SetUtf8 to SetText, which rebuilds the lines and puts the cursor at
 * the start. The word, number, line and search readers all move that same cursor, so their order
 * of calls decides what each one sees; PeekLine leaves it in place.
 */
#include "datamodule/MemberText.h"

#include "foundation/Utf8.h"

#include "foundation/MemberLines.h"

#include <wx/stream.h>

#include <string>

CMemberText::CMemberText(const wxString& text)
{
    SetText(text);
}

bool CMemberText::ReadBytes(wxInputStream& stream, std::string& bytes, size_t limit)
{
    bytes.clear();
    char buffer[65536];
    while (true)
    {
        stream.Read(buffer, sizeof(buffer));
        const size_t got = stream.LastRead();
        bytes.append(buffer, got);
        // Checked after each append, so a refused read may leave up to 65536 bytes more than the
        // limit in bytes.
        if (bytes.size() > limit)
            return false;
        if (got == 0 || !stream.IsOk())
            break;
    }
    // Reaching the end of the stream is the normal way out of the loop; another stream error fails
    // the read even when some bytes arrived.
    const wxStreamError error = stream.GetLastError();
    return error == wxSTREAM_NO_ERROR || error == wxSTREAM_EOF;
}

bool CMemberText::Load(wxInputStream& stream)
{
    // Emptied first, so a failed load leaves no lines of an earlier text.
    SetText(wxString());
    std::string bytes;
    if (!ReadBytes(stream, bytes, MAX_MEMBER_BYTES))
        return false;
    return SetUtf8(bytes);
}

bool CMemberText::SetUtf8(const std::string& bytes)
{
    // Only text that can be written back as it was read is taken.
    if (!IsStrictUtf8(bytes.data(), bytes.size()))
    {
        SetText(wxString());
        return false;
    }
    SetText(wxString::FromUTF8(bytes.data(), bytes.size()));
    return true;
}

void CMemberText::SetText(const wxString& text)
{
    m_lines.clear();
    m_line = 0;
    m_pos = 0;
    wxString current;
    for (size_t i = 0; i < text.length(); ++i)
    {
        const wxUniChar c = text[i];
        if (c == '\r' || c == '\n')
        {
            m_lines.push_back(current);
            current.clear();
            // CR LF counts as one line end: "a\r\nb" gives two lines, while "a\n\nb" gives three,
            // the middle one empty.
            if (c == '\r' && i + 1 < text.length() && text[i + 1] == '\n')
                ++i;
        }
        else
            current += c;
    }
    // Keeps a last line that has no line end; a text that ends with one gets no extra empty line.
    if (!current.empty())
        m_lines.push_back(current);
}

wxString CMemberText::ReadWord()
{
    // Skip separators and line ends.
    while (m_line < m_lines.size())
    {
        const wxString& line = m_lines[m_line];
        while (m_pos < line.length() && (line[m_pos] == ' ' || line[m_pos] == '\t'))
            ++m_pos;
        if (m_pos < line.length())
            break;
        ++m_line;
        m_pos = 0;
    }
    if (m_line >= m_lines.size())
        return wxString();
    const wxString& line = m_lines[m_line];
    const size_t start = m_pos;
    while (m_pos < line.length() && line[m_pos] != ' ' && line[m_pos] != '\t')
        ++m_pos;
    wxString word = line.Mid(start, m_pos - start);
    // Just one separator is consumed. After "key" is read from "key  x", ReadLine returns " x";
    // after the last word of a line, ReadLine returns the whole next line.
    if (m_pos >= line.length())
    {
        // The word ended at the line end, which goes with it.
        ++m_line;
        m_pos = 0;
    }
    else
        ++m_pos; // the separator that ended it
    return word;
}

wxString CMemberText::ReadLine()
{
    if (m_line >= m_lines.size())
        return wxString();
    wxString rest = m_lines[m_line].Mid(m_pos);
    ++m_line;
    m_pos = 0;
    return rest;
}

int32_t CMemberText::ReadInt()
{
    const wxString word = ReadWord();
    int32_t value = 0;
    if (ParseLeadingInt(word, value))
        return value;
    // Digits beyond 32 bits saturate, so that callers see an absurd count.
    const size_t digit = word.StartsWith("-") || word.StartsWith("+") ? 1 : 0;
    // A word such as "99999999999" becomes INT32_MAX and "-99999999999" INT32_MIN; a word without
    // a leading digit gives 0, as does the end of the text.
    if (digit < word.length() && word[digit] >= '0' && word[digit] <= '9')
        return word.StartsWith("-") ? INT32_MIN : INT32_MAX;
    return 0;
}

bool CMemberText::FindWord(const wxString& key)
{
    while (!AtEnd())
    {
        if (ReadWord().Contains(key))
            return true;
    }
    return false;
}

bool CMemberText::FindLine(const wxString& key, wxString& line)
{
    while (!AtEnd())
    {
        // The first line tested is only the rest of the current one if words were already read
        // from it.
        line = ReadLine();
        if (line.Contains(key))
            return true;
    }
    line.clear();
    return false;
}

wxString CMemberText::PeekLine() const
{
    if (m_line >= m_lines.size())
        return wxString();
    return m_lines[m_line].Mid(m_pos);
}

void CMemberText::FinishLine()
{
    // With m_pos at 0 nothing is skipped: ReadWord has already moved on if it took the last word
    // of a line, and a second step would lose the next line.
    if (m_pos > 0 && m_line < m_lines.size())
    {
        ++m_line;
        m_pos = 0;
    }
}
