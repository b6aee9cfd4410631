// The context menu of a chart of the panel, opened by a right click on the chart.
// Its commands are the panel's own (MainChartPanel.cpp, MainChartPanelArtifacts.cpp).
#include "mainwin/MainChartPanel.h"

#include "channels/DisplayChannel.h"
#include "charts/KymBaseChart.h"
#include "charts/KymChGraph.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "mainwin/MainWinChView.h"
#include "shared/AppResources.h"

#include <wx/intl.h>
#include <wx/menu.h>

std::unique_ptr<wxMenu> CMainChartPanel::BuildChartMenu(int slot) const
{
    const auto* list = BoundList();
    if (!list || slot < 0 || slot >= GetBoundCount())
        return nullptr;
    const Dspl_Channel_info& entry = (*list)[static_cast<size_t>(slot)];
    const bool recording = CkymBaseChart::IsOnline() || (m_doc && m_doc->GetDataModule().IsAcquiring());
    auto menu = std::make_unique<wxMenu>();
    menu->AppendCheckItem(ID_INVERT, _("Invert"));
    menu->Check(ID_INVERT, entry.m_display_channel && entry.m_display_channel->IsInverted());
    if (recording)
    {
        AppendFunctionItems(*menu, entry, true);
        return menu;
    }
    menu->Append(ID_HIDE, _("Hide"));
    menu->Append(ID_MINIMIZE, _("Minimize"));
    menu->Append(ID_RESTORE_SIZE, _("Restore Size"));
    AppendUnitsItems(*menu, entry);
    AppendFunctionItems(*menu, entry, false);
    // Artifacts mark stretches of recorded data: nothing to mark before a recording.
    if (m_kind == 0 && m_doc && m_doc->GetTotalTime() != 0.0)
    {
        menu->AppendSeparator();
        menu->Append(AppResources::ID_ARTIFACT_MENU, _("Artifact"), AppResources::BuildArtifactMenu());
    }
    return menu;
}

void CMainChartPanel::PopUpChartMenu(int slot, wxPoint at)
{
    std::unique_ptr<wxMenu> menu = BuildChartMenu(slot);
    if (!menu)
        return;
    m_current_slot = slot;
    if (m_menu_popup_hook)
        m_menu_popup_hook(*menu);
    else
        PopupMenu(menu.get(), at);
}

void CMainChartPanel::OnChartContextMenu(wxContextMenuEvent& event)
{
    auto* chart = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!chart)
        return;
    // From the keyboard the event has no position: the menu opens at the chart's corner.
    wxPoint at = event.GetPosition();
    at = ScreenToClient(at == wxDefaultPosition ? chart->GetScreenPosition() : at);
    PopUpChartMenu(chart->GetId() - FIRST_CHART_ID, at);
}

void CMainChartPanel::ShowChartMenu(int n)
{
    if (n < 1 || n > GetBoundCount())
        return;
    const int slot = n - 1;
    CkymChGraph* chart = GetChart(slot);
    PopUpChartMenu(slot, chart ? ScreenToClient(chart->GetScreenPosition()) : wxPoint(0, 0));
}
