#include "data/VideoCaptureData.h"

#include "foundation/MemberLines.h"
#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"

#include <wx/tokenzr.h>

namespace
{
const char* const BEGIN_KEY = "BEGIN_VIDEOCAPTURE_DATA_SETTINGS";
const char* const END_KEY = "END_VIDEOCAPTURE_DATA_SETTINGS";
const char* const START_KEY = "STARTTIME";
const char* const OFFSET_KEY = "VIDEOCAPTURE_TIME_OFFSET";

// "%Y-%m-%d", "%H:%M:%S" and milliseconds, as three tokens.
bool ParseStartTime(const wxArrayString& tokens, wxDateTime& time)
{
    if (tokens.size() < 4)
        return false;
    wxDateTime date;
    wxString::const_iterator end;
    const wxString text = tokens[1].Strip(wxString::both) + " " + tokens[2].Strip(wxString::both);
    if (!date.ParseFormat(text, "%Y-%m-%d %H:%M:%S", &end) || end != text.end())
        return false;
    int32_t ms = 0;
    if (!ParseMemberInt(tokens[3], ms) || ms < 0 || ms > 999)
        return false;
    date.SetMillisecond(static_cast<wxDateTime::wxDateTime_t>(ms));
    time = date;
    return true;
}
}

void CVideoCaptureData::Write(wxCLocaleTextOutputStream& out) const
{
    out << wxString(BEGIN_KEY) << wxString("\n");
    out << wxString(START_KEY) << wxString("^");
    if (m_start_time.IsValid())
        out << m_start_time.Format("%Y-%m-%d^%H:%M:%S^%l");
    out << wxString("\n");
    out << wxString(OFFSET_KEY) << wxString("^") << m_time_offset << wxString("\n");
    out << wxString(END_KEY) << wxString("\n");
}

void CVideoCaptureData::Read(wxCLocaleTextInputStream& in)
{
    // The file is not part of the text: it follows from the block's working folder.
    m_start_time = wxDateTime();
    m_time_offset = 0.0f;
    wxInputStream& stream = in.GetInputStream();
    while (stream.IsOk())
    {
        const wxString line = in.ReadLine();
        if (line.Find(END_KEY) != wxNOT_FOUND)
            break;
        const wxArrayString tokens = wxStringTokenize(line, "^", wxTOKEN_RET_EMPTY_ALL);
        if (line.Find(OFFSET_KEY) != wxNOT_FOUND)
        {
            double offset = 0.0;
            if (tokens.size() >= 2 && ParseMemberDouble(tokens[1], offset))
                m_time_offset = static_cast<float>(offset);
        }
        else if (line.Find(START_KEY) != wxNOT_FOUND)
        {
            wxDateTime time;
            if (ParseStartTime(tokens, time))
                m_start_time = time;
        }
    }
}
