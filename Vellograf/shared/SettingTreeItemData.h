#pragma once
// A tree entry that stands for one settings file: its path, its information
// record (read when the path is given) and the entry's label.
#include "foundation/SettingInfo.h"

#include <wx/string.h>
#include <wx/treebase.h>

class CSettingTreeItemData : public wxTreeItemData
{
public:
    CSettingTreeItemData(const wxString& path, const wxString& label) : m_path(path), m_label(label)
    {
        // A file without readable information keeps the empty record.
        if (!m_path.empty())
            m_info.LoadFile(m_path);
    }

    wxString m_path;
    CSettingInfo m_info;
    wxString m_label;
};
