/*
 * Stores one playback exercise as a text block and loads it back. The lists are written on one
 * line each, with a key in front and colons between the values, and read by splitting at the
 * colons. Read starts from an empty record and succeeds only when it meets the end line.
 */
#include "channels/PlaybackExercise.h"

#include <wx/stream.h>

#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/MemberLines.h"

namespace
{
void WriteList(wxCLocaleTextOutputStream& out, const char* key, const std::vector<int32_t>& values)
{
    out << key;
    // The values 3 and 5 give "3 : 5 : " after the key.
    for (int32_t v : values)
        out << v << " : ";
    out << endl;
}

void ReadList(const wxString& line, std::vector<int32_t>& values)
{
    const std::vector<wxString> fields = SplitFields(line, wxT(':'));
    // Field 0 is the key, which itself ends in a colon. Values are appended, so the caller has to
    // empty the list first.
    for (size_t i = 1; i < fields.size(); ++i)
    {
        int32_t v = 0;
        if (ParseMemberInt(fields[i], v))
            values.push_back(v);
    }
}
} // namespace

int PlaybackExercise::Write(wxOutputStream& stream) const
{
    wxCLocaleTextOutputStream out(stream);
    out << "BEGIN_EXERCISE: " << m_number << endl;
    out << m_name << endl;
    WriteList(out, "EXERCISE_BLOCK_INDEX: ", m_block_indices);
    WriteList(out, "EXERCISE_BLOCK_LOOPBACK: ", m_loop_back);
    out << "END_EXERCISE: " << endl;
    return 0;
}

bool PlaybackExercise::Read(wxInputStream& stream)
{
    wxCLocaleTextInputStream text(stream, wxS("\t"));
    return Read(text);
}

bool PlaybackExercise::Read(wxCLocaleTextInputStream& text)
{
    m_block_indices.clear();
    m_loop_back.clear();
    m_name.clear();
    m_number = 1;
    wxInputStream& stream = text.GetInputStream();
    if (stream.Eof())
        return false;
    for (;;)
    {
        const wxString line = text.ReadLine();
        // Tested before the state of the stream, so an end line without a line break at the end of
        // the file still counts.
        if (line.Contains(wxS("END_EXERCISE")))
        {
            // With three blocks and one loop-back entry, two zeros are added; a longer loop-back
            // list is left as it is.
            if (m_loop_back.size() < m_block_indices.size())
                m_loop_back.resize(m_block_indices.size(), 0);
            return true;
        }
        if (line.Contains(wxS("BEGIN_EXERCISE")))
        {
            const std::vector<wxString> fields = SplitFields(line, wxT(':'));
            int32_t number = 0;
            if (fields.size() > 1 && ParseMemberInt(fields[1], number))
                m_number = number;
            // The name has no key and is taken from the line after the begin line, whatever it
            // contains.
            m_name = text.ReadLine();
        }
        else if (line.Contains(wxS("EXERCISE_BLOCK_INDEX")))
            ReadList(line, m_block_indices);
        else if (line.Contains(wxS("EXERCISE_BLOCK_LOOPBACK")))
            ReadList(line, m_loop_back);
        if (!stream.IsOk())
            return false;
    }
}
