#pragma once
// Chooses an item of a chart's context menu by its label, as the popped-up menu
// sends it: a menu command to the panel that showed the menu.
#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/window.h>

inline void ChooseChartMenuItem(wxWindow& panel, const wxMenu& menu, const wxString& label)
{
    const int id = menu.FindItem(label);
    ASSERT_NE(id, wxNOT_FOUND) << label;
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&panel);
    panel.GetEventHandler()->ProcessEvent(event);
}
