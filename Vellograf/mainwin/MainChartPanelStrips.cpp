// The title strips of the analysis window's charts: each names its channel, opens
// the chart's menu from its button and edits the title on a click; its cells are
// the chart's row of function values (MainChartPanelValues.cpp).
#include "mainwin/MainChartPanel.h"

#include "channels/ChartMenus.h"
#include "mainwin/ChannelTitleStrip.h"
#include "shared/KymBitmapButton.h"

CChannelTitleStrip* CMainChartPanel::GetTitleStrip(int slot) const
{
    return slot >= 0 && slot < m_created ? m_strips[slot] : nullptr;
}

void CMainChartPanel::CreateSlotStrip(int slot)
{
    auto* strip = new CChannelTitleStrip(m_sash[slot]);
    strip->Bind(
        wxEVT_BUTTON, [this, slot](wxCommandEvent&) { OnStripMenuButton(slot); },
        CChannelTitleStrip::ID_MENU_BUTTON);
    strip->Bind(
        wxEVT_BUTTON, [this, slot](wxCommandEvent&) { OnStripTitle(slot); }, CChannelTitleStrip::ID_TITLE);
    m_strips[slot] = strip;
}

void CMainChartPanel::OnStripMenuButton(int slot)
{
    CChannelTitleStrip* strip = GetTitleStrip(slot);
    if (!strip)
        return;
    // Under the button, where the menu of a chart's bar opens.
    const wxPoint corner = ScreenToClient(strip->GetMenuButton()->GetScreenRect().GetBottomLeft());
    PopUpChartMenu(slot, corner, false);
}

void CMainChartPanel::OnStripTitle(int slot)
{
    m_current_slot = slot;
    wxCommandEvent edit(wxEVT_MENU, CChartMenus::ID_TITLE);
    edit.SetEventObject(this);
    ProcessWindowEvent(edit);
}
