#pragma once
// Chooses an item of a chart's context menu by its label, as the popped-up menu
// sends it: a menu command to the panel that showed the menu.
#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/window.h>

#include <vector>

inline void ChooseChartMenuItem(wxWindow& panel, const wxMenu& menu, const wxString& label)
{
    const int id = menu.FindItem(label);
    ASSERT_NE(id, wxNOT_FOUND) << label;
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&panel);
    panel.GetEventHandler()->ProcessEvent(event);
}

// The labels of a menu's items in order ("-" for a separator).
inline std::vector<wxString> ChartMenuItemLabels(const wxMenu& menu)
{
    std::vector<wxString> labels;
    for (const wxMenuItem* item : menu.GetMenuItems())
        labels.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabelText());
    return labels;
}
