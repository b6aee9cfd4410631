#pragma once
// A named selection of sweeps (numbers in the document's sweep list) that the charts
// can show or average together, stored as one "SWEEP_GROUP_SETTING: " line.
#include <wx/string.h>

#include <cstdint>
#include <set>
#include <vector>

class wxCLocaleTextOutputStream;
class wxCLocaleTextInputStream;

class CSweepGroup
{
public:
    // Lines of one group or of a list read from a file are bounded: a damaged file cannot
    // make the reader build an absurd group or list.
    static constexpr size_t MAX_SWEEPS = 1000000;
    static constexpr size_t MAX_GROUPS = 10000;

    CSweepGroup() = default;
    explicit CSweepGroup(const wxString& name) : m_group_name(name) {}
    CSweepGroup(const CSweepGroup&) = default;
    CSweepGroup& operator=(const CSweepGroup&) = default;
    virtual ~CSweepGroup() = default;

    const wxString& GetGroupName() const { return m_group_name; }
    void SetGroupName(const wxString& name) { m_group_name = name; }
    const std::set<int32_t>& GetSweeps() const { return m_sweeps; }

    // 0 when the sweep was added, 51 (vgf::ERR_SWEEP_IN_GROUP) when the group held it
    // already, 22 for a negative sweep number.
    int32_t AddSweep(int32_t sweep);
    void RemoveSweep(int32_t sweep);
    // The sweep was deleted from the document: it leaves the group and every later
    // sweep moves up one place.
    void RemoveDeletedSweep(int32_t sweep);
    bool HasSweep(int32_t sweep) const { return m_sweeps.count(sweep) != 0; }

    // Appends the group's line.
    void Write(wxCLocaleTextOutputStream& out) const;
    // Reads the next line; when it is a group line, replaces name and sweeps with it and
    // returns true. False (group unchanged) at the end of the stream, at the list's end
    // line and at any other line.
    bool Read(wxCLocaleTextInputStream& in);
    // The same for a line already read.
    bool ReadLine(const wxString& line);

private:
    wxString m_group_name;
    std::set<int32_t> m_sweeps;
};

// "BEGIN_SWEEP_GROUPS", one line per group, "END_SWEEP_GROUPS".
void WriteSweepGroups(wxCLocaleTextOutputStream& out, const std::vector<CSweepGroup>& groups);
// Reads the group lines that follow "BEGIN_SWEEP_GROUPS" (already consumed by the caller):
// empties the list and appends groups until the first line that is not a group line.
// Returns true when the list ended at its end line; false when it ended at another line,
// the end of the stream or the group limit (the groups read until then stay in the list).
bool ReadSweepGroups(wxCLocaleTextInputStream& in, std::vector<CSweepGroup>& groups);
