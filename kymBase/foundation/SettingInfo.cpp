/*
 * Reads and writes the text block of author, aim, notes and difficulty, and finds it inside a zip
 * archive. LoadFile resets the record, walks the archive to the matching member and hands the open
 * zip stream to ReadFile, which parses it line by line. WriteFile emits the marker words that
 * ReadFile looks for, so the two must change together.
 */
#include "foundation/SettingInfo.h"

#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ResultCodes.h"
#include "foundation/SharedConstants.h"

#include <wx/log.h>
#include <wx/tokenzr.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <memory>

CSettingInfo::CSettingInfo() = default;

CSettingInfo::CSettingInfo(const CSettingInfo& other)
    : m_author(other.m_author), m_aim(other.m_aim), m_notes(other.m_notes), m_difficulty(other.m_difficulty),
      m_file_path(other.m_file_path)
{
}

// m_loaded is left out, so the target keeps its own flag: a loaded record stays loaded after being
// assigned from a fresh one.
CSettingInfo& CSettingInfo::operator=(const CSettingInfo& other)
{
    if (this != &other)
    {
        m_author = other.m_author;
        m_aim = other.m_aim;
        m_notes = other.m_notes;
        m_difficulty = other.m_difficulty;
        m_file_path = other.m_file_path;
    }
    return *this;
}

CSettingInfo::~CSettingInfo() = default;

bool CSettingInfo::operator==(const CSettingInfo& other) const
{
    return m_author == other.m_author && m_aim == other.m_aim && m_notes == other.m_notes &&
           m_difficulty == other.m_difficulty && m_file_path == other.m_file_path;
}

void CSettingInfo::Reset()
{
    m_author.clear();
    m_aim.clear();
    m_notes.clear();
    m_file_path.clear();
    m_difficulty = DEFAULT_DIFFICULTY;
    m_loaded = false;
}

int CSettingInfo::WriteFile(wxOutputStream& stream)
{
    if (!stream.IsOk())
    {
        WriteDiagnosticLog(wxT("CSettingInfo::WriteFile: Error creating file"));
        return vgf::ERR_BUFFER_FILE_WRITE;
    }
    wxCLocaleTextOutputStream out(stream, wxEOL_NATIVE, wxConvUTF8);
    out << "BEGIN_DOC_INFO \n";
    out << "AUTHOR^ " << m_author << "\n";
    // The line feed after the text puts END_AIM on a line of its own. An aim "abc" reads back as
    // "abc" plus LF; writing that leaves an empty line, which ReadLinesUntil drops, so further
    // round trips no longer change it.
    out << "BEGIN_AIM\n" << m_aim << "\n" << "END_AIM\n";
    out << "BEGIN_NOTES\n" << m_notes << "\n" << "END_NOTES\n";
    out << "DIFFICULTY^ " << m_difficulty << "\n";
    out << "END_DOC_INFO \n";
    m_loaded = true;
    return vgf::RESULT_OK;
}

namespace
{
// The token after the first "^", empty without one (a "^" in the value cuts it).
wxString SecondCaretToken(const wxString& line)
{
    wxStringTokenizer tokens(line, wxT("^"), wxTOKEN_RET_EMPTY);
    tokens.GetNextToken();
    return tokens.HasMoreTokens() ? tokens.GetNextToken() : wxString();
}

// Lines up to the one holding endKey, each non-empty one followed by LF.
wxString ReadLinesUntil(wxInputStream& stream, wxCLocaleTextInputStream& in, const wxString& endKey)
{
    wxString text;
    while (stream.IsOk())
    {
        const wxString line = in.ReadLine();
        if (line.Contains(endKey))
            break;
        // Added before the end-of-stream test, so a last line without a line end is kept.
        if (!line.empty())
            text << line << wxT('\n');
        if (stream.Eof())
            break;
    }
    return text;
}
}

int CSettingInfo::ReadFile(wxInputStream& stream)
{
    if (!stream.IsOk())
        return vgf::ERR_BUFFER_FILE_READ;
    wxCLocaleTextInputStream in(stream, wxT(" \t"), wxConvUTF8);
    m_author.clear();
    m_aim.clear();
    m_notes.clear();
    m_difficulty = DEFAULT_DIFFICULTY;
    long pending = DEFAULT_DIFFICULTY;
    bool inBlock = false;
    while (stream.IsOk())
    {
        const wxString line = in.ReadLine();
        if (line.Contains(wxT("END_DOC_INFO")))
            break;
        if (inBlock)
        {
            // ReadLinesUntil consumes aim and notes whole, so a key word such as AUTHOR inside
            // their text is not taken for a field.
            if (line.Contains(wxT("AUTHOR")))
            {
                wxStringTokenizer tokens(line, wxT("^"), wxTOKEN_RET_EMPTY);
                tokens.GetNextToken();
                if (tokens.HasMoreTokens())
                    m_author = tokens.GetNextToken().Trim(false);
            }
            else if (line.Contains(wxT("BEGIN_AIM")))
                m_aim << ReadLinesUntil(stream, in, wxT("END_AIM"));
            else if (line.Contains(wxT("BEGIN_NOTES")))
                m_notes << ReadLinesUntil(stream, in, wxT("END_NOTES"));
            else if (line.Contains(wxT("DIFFICULTY")))
            {
                wxString value = SecondCaretToken(line);
                value.Trim(true).Trim(false);
                // "7x" counts as 7: only the leading number is taken.
                size_t digits = 0;
                if (digits < value.length() && (value[digits] == '-' || value[digits] == '+'))
                    ++digits;
                while (digits < value.length() && value[digits] >= '0' && value[digits] <= '9')
                    ++digits;
                long number = 0;
                // Text without a leading number, such as "high", gives an empty string that ToLong
                // rejects; pending then keeps 3 or the number of an earlier DIFFICULTY line. The
                // range test matters where long has 64 bits: 2147483648 converts there but does
                // not fit int32_t.
                if (value.Left(digits).ToLong(&number, 10) && number >= INT32_MIN && number <= INT32_MAX)
                    pending = number;
                m_difficulty = static_cast<int32_t>(pending);
            }
        }
        // Tested after the field parsing, so the opening line itself is not searched for keys.
        if (line.Contains(wxT("BEGIN_DOC_INFO")))
            inBlock = true;
        if (stream.Eof())
            break;
    }
    m_loaded = true;
    return vgf::RESULT_OK;
}

int CSettingInfo::LoadFile(const wxString& path)
{
    // Silences wxWidgets log messages until the method returns; callers learn of a failure from
    // the result code.
    wxLogNull quiet;
    Reset();
    if (path.empty())
        return vgf::ERR_OPEN_FILE_READ;
    wxFFileInputStream file(path, wxT("rb"));
    if (!file.IsOk())
        return vgf::ERR_OPEN_FILE_READ;
    wxZipInputStream zip(file, wxConvLocal);
    if (!zip.IsOk())
        return vgf::ERR_OPEN_FILE_READ;
    // GetNextEntry passes ownership of the entry to the caller and returns null after the last
    // one, which ends the loop.
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
    {
        if (!entry->GetName(wxPATH_UNIX).Contains(INFO_FILE))
            continue;
        if (!zip.OpenEntry(*entry))
            return vgf::ERR_OPEN_FILE_READ;
        // Set once the member is open, so the earlier error returns leave the path empty, as Reset
        // made it.
        m_file_path = path;
        return ReadFile(zip);
    }
    return vgf::ERR_OPEN_FILE_READ;
}
