#pragma once
// One of the user's commands at the end of the Advanced menu: the program it
// starts, its parameters and the export of the displayed data that comes first.
// Its place in the list decides its menu command.
#include <wx/string.h>

#include <cstddef>
#include <cstdint>

struct ScriptingInfo
{
    wxString m_menuText;
    wxString m_programPath;
    wxString m_parameters;
    int32_t m_exportMode = 0; // 0 none, 1 value at every n-th point, 2 mean, 3 maximum, 4 minimum of n points; -1 none chosen
    wxString m_reservedPath;  // kept as read; nothing edits it
    int32_t m_numPoints = 0;
    wxString m_exportFilePath;
    bool operator==(const ScriptingInfo&) const = default;

    // The frame has this many command ids for the entries (13496 to 13596); a
    // longer list would give later entries the ids of other commands.
    static constexpr size_t MAX_ENTRIES = 101;
};
