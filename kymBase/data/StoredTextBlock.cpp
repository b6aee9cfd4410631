/*
 * Holds a record as plain lines: read from a stream up to an end key or the stream's end, written
 * back and compared line by line. Both readers append to what the block already holds, and the
 * line limit counts those earlier lines too, so a caller that wants a fresh record clears it
 * first.
 */
#include "data/StoredTextBlock.h"

#include "data/MemberText.h"
#include "foundation/CLocaleTextOutputStream.h"

void CStoredTextBlock::Write(wxCLocaleTextOutputStream& out) const
{
    for (const wxString& line : m_lines)
        out << line << "\n";
}

bool CStoredTextBlock::LineOpensWith(const wxString& line, const wxString& key)
{
    size_t at = 0;
    while (at < line.length() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    return line.compare(at, key.length(), key) == 0;
}

bool CStoredTextBlock::ReadUntil(CMemberText& in, const wxString& endKey, bool keyOpensLine)
{
    while (!in.AtEnd())
    {
        // Tested before the next line is taken, so an end line that would be number 1000001 is
        // left unread.
        if (m_lines.size() >= MAX_LINES)
            return false;
        const wxString line = in.ReadLine();
        m_lines.Add(line);
        if (keyOpensLine ? LineOpensWith(line, endKey) : line.Contains(endKey))
            return true;
    }
    return false;
}

bool CStoredTextBlock::ReadAll(CMemberText& in)
{
    while (!in.AtEnd())
    {
        if (m_lines.size() >= MAX_LINES)
            return false;
        m_lines.Add(in.ReadLine());
    }
    return true;
}

bool CStoredTextBlock::operator==(const CStoredTextBlock& other) const
{
    if (m_lines.size() != other.m_lines.size())
        return false;
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i] != other.m_lines[i])
            return false;
    return true;
}
