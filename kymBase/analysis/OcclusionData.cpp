#include "analysis/OcclusionData.h"

#include "analysis/TextLineReader.h"
#include "foundation/MemberLines.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/wfstream.h>

namespace {

const wxString OCCLUSION_SEPARATORS = wxS(":");
// What the writer puts before the display text: two blanks, the key, ": ".
constexpr size_t DISPLAY_TEXT_PREFIX = 18;

bool HasOcclusionKey(const wxString& line, const char* key)
{
    return LineHasKey(line, key, OCCLUSION_SEPARATORS);
}

void ReadValue(const wxString& piece, double& field)
{
    double value = 0.0;
    if (ParseMemberDouble(piece, value))
        field = value;
}

// A point line "first:second"; false when either does not read as a number.
bool ReadPoint(const std::vector<wxString>& pieces, double& x, double& y)
{
    return ParseMemberDouble(PieceAt(pieces, 0), x) && ParseMemberDouble(PieceAt(pieces, 1), y);
}

} // namespace

void COcclusionData::Reset()
{
    m_espvr_text = wxS("V");
    m_edpvr_text = wxS("V");
    m_raw_x.clear();
    m_raw_y.clear();
    m_average_x.clear();
    m_average_y.clear();
    m_v0_intercept = UNSET_VALUE;
    m_esv_maximum = UNSET_VALUE;
    m_edv_maximum = UNSET_VALUE;
    m_prsw = {};
    m_dpedv = {};
    m_pvaesp = {};
    m_pvaedv = {};
}

bool COcclusionData::ReadFile(const wxString& path, wxString* error)
{
    wxLogNull quiet; // the caller reports the result
    wxFileInputStream file(path);
    if (!file.IsOk())
    {
        if (error)
            *error = wxString::Format(_("Error Loading Occlusion file: %s\n"), path);
        return false;
    }
    CTextLineReader in(file, MAX_FILE_BYTES, CTextLineReader::DROP_UNREAD);
    COcclusionData read(*this);
    read.m_name = wxFileName(path).GetName();
    const bool relations = read.ReadFile(in);
    if (in.Failed())
    {
        if (error)
            *error = wxString::Format(_("Error Loading Occlusion file: %s\n\t "), path) + in.GetError() + wxS("\n");
        return false;
    }
    *this = read;
    if (!relations && error)
        *error = wxString::Format(_("Error Loading Occlusion file: %s\n\t "), path) +
                 _("It holds no end-systolic and end-diastolic relations.") + wxS("\n");
    return relations;
}

bool COcclusionData::ReadFile(CTextLineReader& in)
{
    Reset();
    bool raw = false;
    bool average = false;
    bool espvr = false;
    bool edpvrOrDisplay = false;
    wxString line;
    while (in.Next(line))
    {
        if (HasOcclusionKey(line, "END_PVLOOP_RAW_OCCULUSION_DATA"))
            raw = false;
        if (HasOcclusionKey(line, "END_PVLOOP_AVERAGE_OCCULUSION_DATA"))
            average = false;
        const std::vector<wxString> pieces = SplitFields(line, ':');
        double x = 0.0, y = 0.0;
        if (raw || average)
        {
            // Key lines are not recognised inside a point list.
            std::vector<double>& xs = raw ? m_raw_x : m_average_x;
            std::vector<double>& ys = raw ? m_raw_y : m_average_y;
            if (ReadPoint(pieces, x, y))
            {
                if (xs.size() >= MAX_POINTS)
                {
                    in.Fail(wxString::Format(_("The file is damaged: more than %zu loop points."), MAX_POINTS));
                    break;
                }
                xs.push_back(x);
                ys.push_back(y);
            }
        }
        else if (HasOcclusionKey(line, "ED_ES_DSPL_STR"))
        {
            m_display_text = line.Mid(DISPLAY_TEXT_PREFIX);
            m_display_text.Replace(wxS("^"), wxS("\n"));
            edpvrOrDisplay = true;
        }
        else if (HasOcclusionKey(line, "ESPVR"))
        {
            m_espvr_text = PieceAt(pieces, 1);
            espvr = true;
        }
        else if (HasOcclusionKey(line, "EDPVR"))
        {
            m_edpvr_text = PieceAt(pieces, 1);
            edpvrOrDisplay = true;
        }
        else if (HasOcclusionKey(line, "V0_intercept"))
            ReadValue(PieceAt(pieces, 1), m_v0_intercept);
        else if (HasOcclusionKey(line, "ESV_MAX_VALUE"))
            ReadValue(PieceAt(pieces, 1), m_esv_maximum);
        else if (HasOcclusionKey(line, "EDV_MAX_VALUE"))
            ReadValue(PieceAt(pieces, 1), m_edv_maximum);
        else if (HasOcclusionKey(line, "PRSW_SLOPE_OFFSET") || HasOcclusionKey(line, "DPEDV_SLOPE_OFFSET") ||
                 HasOcclusionKey(line, "PVAEDV_SLOPE_OFFSET") || HasOcclusionKey(line, "PVAESP_SLOPE_OFFSET"))
        {
            SlopeOffset& pair = HasOcclusionKey(line, "PRSW_SLOPE_OFFSET")    ? m_prsw
                                : HasOcclusionKey(line, "DPEDV_SLOPE_OFFSET") ? m_dpedv
                                : HasOcclusionKey(line, "PVAEDV_SLOPE_OFFSET") ? m_pvaedv
                                                                      : m_pvaesp;
            ReadValue(PieceAt(pieces, 1), pair.slope);
            ReadValue(PieceAt(pieces, 2), pair.offset);
        }
        else if (HasOcclusionKey(line, "BEGIN_PVLOOP_RAW_OCCULUSION_DATA"))
            raw = true;
        else if (HasOcclusionKey(line, "BEGIN_PVLOOP_AVERAGE_OCCULUSION_DATA"))
            average = true;
        if (HasOcclusionKey(line, "END_PVLOOP_OCCULUSION_SETTING"))
            break;
    }
    return espvr && edpvrOrDisplay;
}
