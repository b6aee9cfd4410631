#include "data/VideoCaptureData.h"

#include "foundation/MemberLines.h"
#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"

#include <cmath>
#include <limits>

namespace
{
const char* const BEGIN_KEY = "BEGIN_VIDEOCAPTURE_DATA_SETTINGS";
const char* const END_KEY = "END_VIDEOCAPTURE_DATA_SETTINGS";
const char* const START_KEY = "STARTTIME";
const char* const OFFSET_KEY = "VIDEOCAPTURE_TIME_OFFSET";

wxString Field(const std::vector<wxString>& fields, size_t n)
{
    return n < fields.size() ? fields[n].Strip(wxString::both) : wxString();
}

float OffsetValue(const wxString& text)
{
    const double value = CLocaleStringToDouble(text, '.');
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return 0.0f;
    return static_cast<float>(value);
}
}

int32_t CVideoCaptureData::WriteSettings(wxCLocaleTextOutputStream& out) const
{
    out << wxString(BEGIN_KEY) << wxString("\n");
    if (m_start_time.IsValid())
        out << wxString(START_KEY) << wxString("^") << m_start_time.Format("%Y-%m-%d^%H:%M:%S^%l") << wxString("\n");
    out << wxString(OFFSET_KEY) << wxString("^") << static_cast<double>(m_time_offset) << wxString("^\n");
    out << wxString(END_KEY) << wxString(" \n");
    return 0;
}

int32_t CVideoCaptureData::ReadSettings(wxCLocaleTextInputStream& in)
{
    m_settings_read = true;
    wxInputStream& stream = in.GetInputStream();
    while (stream.IsOk())
    {
        const wxString line = in.ReadLine();
        // The END test comes first; a line naming both keys counts as a start line.
        if (line.Find(END_KEY) != wxNOT_FOUND)
            break;
        const std::vector<wxString> fields = SplitFields(line, '^');
        if (line.Find(START_KEY) != wxNOT_FOUND)
        {
            wxDateTime time;
            if (ParseMemberStartTime(Field(fields, 1), Field(fields, 2), Field(fields, 3), time))
                m_start_time = time;
        }
        else if (line.Find(OFFSET_KEY) != wxNOT_FOUND)
            m_time_offset = OffsetValue(Field(fields, 1));
    }
    return 0;
}

int32_t CVideoCaptureData::SetTimeOffset(float x)
{
    const float d = x - m_time_offset;
    m_time_offset = x;
    m_block_video_start += d;
    m_timeline_start += d;
    return 0;
}
