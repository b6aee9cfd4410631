#pragma once
// A menu as lines a test can compare: one line per item, "label|id|kind" with
// kind normal, check or checked, "---" for a separator, and a submenu as
// "label|id|sub{", its items, then "}".
#include <wx/menu.h>

#include <string>
#include <vector>

inline void DescribeMenu(const wxMenu* menu, std::vector<std::string>& out)
{
    for (const wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSeparator())
        {
            out.push_back("---");
            continue;
        }
        std::string line = item->GetItemLabel().utf8_string() + "|" + std::to_string(item->GetId()) + "|";
        if (item->IsSubMenu())
        {
            out.push_back(line + "sub{");
            DescribeMenu(item->GetSubMenu(), out);
            out.push_back("}");
            continue;
        }
        if (item->IsCheckable())
            line += item->IsChecked() ? "checked" : "check";
        else
            line += "normal";
        out.push_back(line);
    }
}
