/*
 * Keeps a sorted set of sweep numbers under a name and converts it to and from one colon-separated
 * line. WriteSweepGroups frames the lines with a begin and an end line; ReadSweepGroups hands each
 * line to ReadLine until one is refused.
 */
#include "data/SweepGroup.h"

#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/MemberLines.h"
#include "foundation/ResultCodes.h"

#include <wx/tokenzr.h>

namespace
{
const char* const GROUP_KEY = "SWEEP_GROUP_SETTING";
const char* const LIST_BEGIN = "BEGIN_SWEEP_GROUPS";
const char* const LIST_END = "END_SWEEP_GROUPS";

bool IsListEnd(const wxString& line) { return line.length() >= 16 && line.Find(LIST_END) != wxNOT_FOUND; }

}

int32_t CSweepGroup::AddSweep(int32_t sweep)
{
    if (sweep < 0)
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    return m_sweeps.insert(sweep).second ? vgf::RESULT_OK : vgf::ERR_SWEEP_IN_GROUP;
}

void CSweepGroup::RemoveSweep(int32_t sweep) { m_sweeps.erase(sweep); }

// Numbers above the deleted one drop by one to follow the document's list: deleting 4 from {2, 4,
// 7} leaves {2, 6}. A set's elements cannot be changed in place, hence the second set.
void CSweepGroup::RemoveDeletedSweep(int32_t sweep)
{
    std::set<int32_t> kept;
    for (int32_t s : m_sweeps)
    {
        if (s < sweep)
            kept.insert(s);
        else if (s > sweep)
            kept.insert(s - 1);
    }
    m_sweeps.swap(kept);
}

void CSweepGroup::Write(wxCLocaleTextOutputStream& out) const
{
    out << GROUP_KEY << ": " << m_group_name << ": ";
    for (int32_t sweep : m_sweeps)
        out << sweep << ": ";
    out << "\n";
}

bool CSweepGroup::ReadLine(const wxString& line)
{
    if (IsListEnd(line) || line.length() < 19 || line.Find(GROUP_KEY) == wxNOT_FOUND)
        return false;
    // Empty pieces keep their place, so piece 0 is the key, 1 the name and the sweeps start at 2:
    // "SWEEP_GROUP_SETTING: A: 3: 5: " gives "A" with 3 and 5.
    const wxArrayString pieces = wxStringTokenize(line, ":", wxTOKEN_RET_EMPTY_ALL);
    std::set<int32_t> sweeps;
    wxString name;
    if (pieces.size() > 1)
    {
        name = pieces[1];
        // Trims the left side only, where Write puts its blank; blanks at the end of the name
        // survive.
        name.Trim(false);
    }
    for (size_t i = 2; i < pieces.size(); ++i)
    {
        wxString piece(pieces[i]);
        piece.Trim(true).Trim(false);
        int32_t sweep = 0;
        // Negative and non-numeric pieces name no sweep and are skipped.
        if (!ParseLeadingInt(piece, sweep) || sweep < 0)
            continue;
        if (sweeps.size() >= MAX_SWEEPS)
            return false;
        sweeps.insert(sweep);
    }
    // Assigned only after the whole line has passed, so a refused line leaves the group as it was.
    m_group_name = name;
    m_sweeps = std::move(sweeps);
    return true;
}

bool CSweepGroup::Read(wxCLocaleTextInputStream& in)
{
    if (!in.GetInputStream().IsOk() || in.GetInputStream().Eof())
        return false;
    return ReadLine(in.ReadLine());
}

void WriteSweepGroups(wxCLocaleTextOutputStream& out, const std::vector<CSweepGroup>& groups)
{
    out << LIST_BEGIN << "\n";
    for (const CSweepGroup& group : groups)
        group.Write(out);
    out << LIST_END << "\n";
}

bool ReadSweepGroups(wxCLocaleTextInputStream& in, std::vector<CSweepGroup>& groups)
{
    groups.clear();
    while (in.GetInputStream().IsOk() && !in.GetInputStream().Eof())
    {
        const wxString line = in.ReadLine();
        CSweepGroup group;
        // The refused line is already taken from the stream; the caller cannot read it again.
        if (!group.ReadLine(line))
            return IsListEnd(line);
        if (groups.size() >= CSweepGroup::MAX_GROUPS)
            return false;
        groups.push_back(std::move(group));
    }
    return false;
}
