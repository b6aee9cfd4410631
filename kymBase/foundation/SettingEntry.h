#pragma once
// One settings file of a settings group: where it is, which submenu holds it,
// its aim and description, the recorder families it exists for and its marker.
#include <wx/string.h>

#include <cstdint>

class CSettingEntry
{
public:
    CSettingEntry() = default;
    CSettingEntry(const CSettingEntry&) = default;
    CSettingEntry& operator=(const CSettingEntry&) = default;

    wxString m_path;           // generic path ("/" between parts), absolute after loading
    wxString m_group;          // submenu name; one holding ROOT_GROUP puts the setting in the menu itself
    wxString m_aim;            // the aim of the file's information record
    int32_t m_index = 0;       // position in the list; the menu command is 11973 + index
    wxString m_description;    // from the aim table: the menu item's help text
    int32_t m_device_mask = 0; // families the setting exists for; -1 for files named in a group file
    int32_t m_icon = 0;        // marker: 1 green, 2 yellow, 3 orange, 4 red, else none
    wxString m_subgroup;       // second-level submenu inside the group's submenu; empty for none
};
