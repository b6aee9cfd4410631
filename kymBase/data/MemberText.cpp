/*
 * Walks a text by a byte position, m_pos, that the read methods move forward and setting a new
 * text returns to 0. Words and lines are cut at ASCII separators and turned into strings only
 * then. LineEnd remembers the last line end it found, which is why code that replaces m_text must
 * also reset m_lineEndFrom. The two static stream readers stand apart from that state and enforce
 * size limits while they read.
 */
#include "data/MemberText.h"

#include "foundation/Utf8.h"

#include "foundation/MemberLines.h"

#include <wx/stream.h>

#include <algorithm>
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
        // The test follows the append, so on a false return `bytes` holds a partial content that
        // may pass the limit by up to one buffer.
        if (bytes.size() > limit)
            return false;
        if (got == 0 || !stream.IsOk())
            break;
    }
    // The end of the stream is the normal way out of the loop and no failure.
    const wxStreamError error = stream.GetLastError();
    return error == wxSTREAM_NO_ERROR || error == wxSTREAM_EOF;
}

CMemberText::ESkip CMemberText::Skip(wxInputStream& stream, uint64_t limit)
{
    char buffer[65536];
    uint64_t total = 0;
    while (stream.IsOk())
    {
        // Never more than one byte past the limit: that byte tells it was passed.
        const uint64_t room = limit - std::min(total, limit) + 1;
        stream.Read(buffer, static_cast<size_t>(std::min<uint64_t>(sizeof(buffer), room)));
        total += stream.LastRead();
        if (total > limit)
            return ESkip::TOO_LARGE;
        if (stream.LastRead() == 0)
            break;
    }
    const wxStreamError error = stream.GetLastError();
    return error == wxSTREAM_NO_ERROR || error == wxSTREAM_EOF ? ESkip::DONE : ESkip::DAMAGED;
}

bool CMemberText::Load(wxInputStream& stream)
{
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
    m_text = bytes;
    m_pos = 0;
    // The remembered line end belongs to the old text and would give a wrong position in the new
    // one.
    m_lineEndFrom = std::string::npos;
    return true;
}

void CMemberText::SetText(const wxString& text)
{
    m_text = text.utf8_string();
    m_pos = 0;
    m_lineEndFrom = std::string::npos;
}

namespace
{
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
} // namespace

size_t CMemberText::LineEnd() const
{
    // Words read one after another along a long line search its end only once.
    if (m_lineEndFrom != std::string::npos && m_lineEndFrom <= m_pos && m_pos <= m_lineEnd)
        return m_lineEnd;
    // For "ab cd" followed by CR LF, a search from 0 finds 5, and that answer serves each position
    // from 0 to 5.
    const size_t end = m_text.find_first_of("\r\n", m_pos);
    m_lineEndFrom = m_pos;
    m_lineEnd = end == std::string::npos ? m_text.size() : end;
    return m_lineEnd;
}

void CMemberText::PassLineEnd(size_t end)
{
    m_pos = end;
    // CR LF counts as one line end, but LF CR as two: after an LF the method returns without
    // looking further.
    if (m_pos < m_text.size() && m_text[m_pos] == '\r')
        ++m_pos;
    else if (m_pos < m_text.size() && m_text[m_pos] == '\n')
    {
        ++m_pos;
        return;
    }
    else
        return;
    if (m_pos < m_text.size() && m_text[m_pos] == '\n')
        ++m_pos;
}

wxString CMemberText::Piece(size_t from, size_t to) const
{
    // The bounds are line ends, blanks or the ends of the text. All of these are single bytes in
    // UTF-8, so no character is cut in two.
    return wxString::FromUTF8(m_text.data() + from, to - from);
}

wxString CMemberText::ReadWord()
{
    // Skip separators and line ends.
    while (m_pos < m_text.size() && (IsBlank(m_text[m_pos]) || IsLineEnd(m_text[m_pos])))
        ++m_pos;
    if (m_pos >= m_text.size())
        return wxString();
    const size_t start = m_pos;
    while (m_pos < m_text.size() && !IsBlank(m_text[m_pos]) && !IsLineEnd(m_text[m_pos]))
        ++m_pos;
    wxString word = Piece(start, m_pos);
    // Only one separator is consumed. In "n  x" with two blanks, ReadLine after the word "n" gives
    // " x".
    if (m_pos < m_text.size() && IsBlank(m_text[m_pos]))
        ++m_pos; // the separator that ended it
    else
        PassLineEnd(m_pos); // the word ended at the line end, which goes with it
    return word;
}

wxString CMemberText::ReadLine()
{
    if (AtEnd())
        return wxString();
    const size_t end = LineEnd();
    wxString rest = Piece(m_pos, end);
    PassLineEnd(end);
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
    // "99999999999" gives INT32_MAX and "-99999999999" gives INT32_MIN, while "abc" falls through
    // to 0.
    if (digit < word.length() && word[digit] >= '0' && word[digit] <= '9')
        return word.StartsWith("-") ? INT32_MIN : INT32_MAX;
    return 0;
}

bool CMemberText::FindWord(const wxString& key)
{
    while (!AtEnd())
    {
        // The matching word has been consumed, so the next read starts behind it.
        if (ReadWord().Contains(key))
            return true;
    }
    return false;
}

bool CMemberText::FindLine(const wxString& key, wxString& line)
{
    while (!AtEnd())
    {
        line = ReadLine();
        if (line.Contains(key))
            return true;
    }
    line.clear();
    return false;
}

wxString CMemberText::PeekLine() const
{
    if (AtEnd())
        return wxString();
    return Piece(m_pos, LineEnd());
}

void CMemberText::FinishLine()
{
    // Only after a word that ended at a separator: the position is then inside a line.
    if (m_pos > 0 && m_pos < m_text.size() && !IsLineEnd(m_text[m_pos - 1]))
        PassLineEnd(LineEnd());
}
