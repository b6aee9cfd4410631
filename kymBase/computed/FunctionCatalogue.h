#pragma once
// The channel-function catalogue the Add Function menu offers: entry t is
// function type t; its names after ";" (separated by "," or ";") are the
// sub-types in order. Positions are stored in settings files: never reorder.
// The menu labels are the long names; the channel titles come from
// CComputedChannelDefaults' short names.
#include <cstdint>
#include <vector>

#include <wx/string.h>

class CFunctionCatalogue
{
public:
    static constexpr int32_t SIZE = 26;

    // Entry `type` as stored (translated), empty outside 0..25.
    static wxString GetEntry(int32_t type);
    // Number of sub-type names of the entry; 0 for a single function.
    static int32_t GetNameCount(int32_t type);
    // The category label and the sub-type names of an entry, blanks kept.
    static void Split(const wxString& entry, wxString& label, std::vector<wxString>& names);

    // Labels of the online-calculation result submenus, item k has id first + k.
    struct Toolbar
    {
        const char* label;
        int32_t menu_id;
        int32_t first_item_id;
        std::vector<wxString> items;
    };
    static const std::vector<Toolbar>& GetToolbars();
};
