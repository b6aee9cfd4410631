/*
 * Stores one named sequence as a short text block and loads it back. Write puts out name, repeat
 * count and states under fixed keys. Read walks the lines, picks the member to set by the key
 * found in the line, and stops at the block's end. The overload taking a text reader lets a caller
 * read block after block through the same reader.
 */
#include "channels/OutputSequence.h"

#include <wx/stream.h>

#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/MemberLines.h"

namespace
{
// Fields at every ":", ";" and ",".
std::vector<wxString> SplitSequenceLine(wxString line)
{
    line.Replace(wxS(";"), wxS(":"));
    line.Replace(wxS(","), wxS(":"));
    return SplitFields(line, wxT(':'));
}

// An optional sign and decimal digits, nothing else.
bool ParseStrictInt(const wxString& text, int32_t& value)
{
    if (text.empty())
        return false;
    // A sign is skipped here, so "-7" passes, while a lone "-" is refused by the length test that
    // follows.
    size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (i == text.length())
        return false;
    for (; i < text.length(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return ParseMemberInt(text, value);
}
} // namespace

bool COutputSequence::Write(wxOutputStream& stream) const
{
    wxCLocaleTextOutputStream out(stream);
    out << "BEGIN_SEQUENCE:" << m_name << endl;
    out << "\tREPEAT:" << m_repeat_count << endl;
    out << "\tSTATES:";
    for (int32_t state : m_states)
        out << state << ", ";
    out << endl;
    out << "END_SEQUENCE" << endl;
    return true;
}

bool COutputSequence::Read(wxInputStream& stream)
{
    wxCLocaleTextInputStream text(stream, wxS("\t"));
    return Read(text);
}

bool COutputSequence::Read(wxCLocaleTextInputStream& text)
{
    wxInputStream& stream = text.GetInputStream();
    if (stream.Eof() || !stream.IsOk())
        return false;
    bool result = false;
    for (;;)
    {
        const wxString line = text.ReadLine();
        // Taken after the read, so a last line without a line break is still processed before the
        // loop ends.
        const bool atEnd = !stream.IsOk();
        if (line.empty() && atEnd)
            break;
        const std::vector<wxString> fields = SplitSequenceLine(line);
        if (line.Contains(wxS("END_ALL_SEQUENCES")))
            return false;
        if (line.Contains(wxS("BEGIN_SEQUENCE")))
            m_name = fields.size() > 1 ? fields[1] : wxString();
        else if (line.Contains(wxS("REPEAT")))
        {
            int32_t repeat = 0;
            if (fields.size() > 1 && ParseMemberInt(fields[1], repeat))
                m_repeat_count = repeat;
        }
        else if (line.Contains(wxS("STATES")))
        {
            m_states.clear();
            for (size_t i = 1; i < fields.size(); ++i)
            {
                int32_t state = 0;
                // Write ends the list with ", ", so "1, 2, " splits into "1", " 2" and " ".
                // Trimming the left side lets " 2" parse and turns the last piece into an empty
                // text, which is refused.
                if (ParseStrictInt(wxString(fields[i]).Trim(false), state))
                    m_states.push_back(state);
            }
            result = true;
        }
        else if (line.Contains(wxS("END_SEQUENCE")))
            break;
        if (atEnd)
            break;
    }
    return result;
}
