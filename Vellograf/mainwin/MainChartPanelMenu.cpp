// The context menus of a chart of the panel: the channel menu (a right click
// on the chart, or the frame's command for the n-th chart), and the menus of
// the chart's function and units buttons, which the channel menu offers as its
// first items. Their commands are the panel's own (MainChartPanelCommands.cpp,
// MainChartPanelArtifacts.cpp, MainChartPanelFunctions.cpp).
#include "mainwin/MainChartPanel.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "channels/DisplayChannel.h"
#include "charts/KymBaseChart.h"
#include "charts/KymChGraph.h"
#include "channels/ChartMenus.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/MainWinChView.h"
#include "shared/DialogScale.h"
#include "shared/AppResources.h"

#include <wx/intl.h>
#include <wx/menu.h>

bool CMainChartPanel::IsRecording() const
{
    return CkymBaseChart::IsOnline() || (m_doc && m_doc->GetDataModule().IsAcquiring());
}

CDisplayChannel* CMainChartPanel::SlotChannel(int slot) const
{
    const auto* list = BoundList();
    if (!list || slot < 0 || slot >= GetBoundCount())
        return nullptr;
    return (*list)[static_cast<size_t>(slot)].m_display_channel;
}

bool CMainChartPanel::HasFunctionSetup(const CDisplayChannel& channel) const
{
    if (!m_doc || channel.GetKind() != DISPLAY_KIND_COMPUTED)
        return false;
    const CCompChannelSettings* definition = m_doc->GetAcquisitionSettings().GetCompChannelSettings(
        channel.GetMappedIndex());
    // Derivative and EEG have nothing to set up.
    return definition && definition->m_functionType != 3 && definition->m_functionType != 12;
}

std::unique_ptr<wxMenu> CMainChartPanel::BuildChartMenu(int slot, bool fromFrame) const
{
    CDisplayChannel* channel = SlotChannel(slot);
    if (!channel)
        return nullptr;
    const bool recording = IsRecording();
    auto menu = std::make_unique<wxMenu>();
    // The chart's own items: its function and units buttons, as in the chart's bar.
    if (!recording && m_kind == 0)
    {
        menu->Append(ID_FUNCTION_BUTTON, _("Channel Function..."));
        menu->Append(ID_UNITS_BUTTON, _("Value Display..."));
        menu->AppendSeparator();
    }
    // While recording the buttons are off, but a computed channel's function may
    // still be set up: the worker takes the changed definition.
    if (recording && m_kind == 0 && HasFunctionSetup(*channel))
    {
        menu->Append(AppResources::ID_SETUP_FUNCTION, _("Setup Function"));
        menu->AppendSeparator();
    }
    // The analysis window's charts lead with the journal and the calculations of
    // the channel (the frame handles them for the channel whose menu this is).
    if (m_kind == 1)
    {
        AppResources::AppendEntries(*menu, CChartMenus::JournalMenu());
        menu->AppendSeparator();
        AppResources::AppendEntries(*menu, CChartMenus::CalculationsMenu());
        menu->AppendSeparator();
    }
    // Normalization, artifacts and audio act on recorded data: offered once
    // something is recorded.
    const bool mainChart = (m_kind == 0 || m_kind == 1) && m_doc && m_doc->GetTotalTime() != 0.0;
    // Opened by the chart, the quick items give way to the value grids.
    const bool noQuickItems = m_kind != 0 || (!fromFrame && CkymBaseChart::IsValueGridShown());
    const CDisplaySettings* display = m_kind == 0 && m_doc ? &m_doc->GetDataModule().GetDisplaySettings() : nullptr;
    AppResources::BuildChannelMenu(*menu, channel->GetKind(), recording, channel->IsInverted(), mainChart,
                                   noQuickItems, display);
    return menu;
}

std::unique_ptr<wxMenu> CMainChartPanel::BuildFunctionMenu(int slot) const
{
    CDisplayChannel* channel = SlotChannel(slot);
    if (!channel || !m_doc || IsRecording())
        return nullptr;
    const CCompChannelSettings* definition = nullptr;
    if (channel->GetKind() == DISPLAY_KIND_COMPUTED)
        definition = m_doc->GetAcquisitionSettings().GetCompChannelSettings(channel->GetMappedIndex());
    std::unique_ptr<wxMenu> menu(AppResources::BuildChannelFunctionMenu(
        definition, channel->GetSettings(), &m_doc->GetDataModule().GetDisplaySettings()));
    return menu;
}

std::unique_ptr<wxMenu> CMainChartPanel::BuildValueMenu(int slot) const
{
    CDisplayChannel* channel = SlotChannel(slot);
    if (!channel || IsRecording())
        return nullptr;
    return std::unique_ptr<wxMenu>(AppResources::BuildUnitsMenu(channel->IsInverted(), false));
}

void CMainChartPanel::PopUp(std::unique_ptr<wxMenu> menu, int slot, bool replacing, wxPoint at)
{
    if (!menu)
        return;
    m_current_slot = slot;
    m_replace_function = replacing;
    // The frame's journal and calculation commands act on the channel of the menu.
    if (m_doc)
        if (const CDisplayChannel* channel = SlotChannel(slot))
            m_doc->SetMenuChannel(channel->GetMappedIndex());
    if (m_menu_popup_hook)
        m_menu_popup_hook(*menu);
    else
        PopupMenu(menu.get(), at);
}

void CMainChartPanel::PopUpChartMenu(int slot, wxPoint at, bool fromFrame)
{
    PopUp(BuildChartMenu(slot, fromFrame), slot, false, at);
}

void CMainChartPanel::OnButtonMenu(wxCommandEvent& event)
{
    const int slot = m_current_slot;
    const bool function = event.GetId() == ID_FUNCTION_BUTTON;
    auto show = [this, slot, function] {
        PopUp(function ? BuildFunctionMenu(slot) : BuildValueMenu(slot), slot, function,
              ScreenToClient(wxGetMousePosition()));
    };
    // The channel menu that sent the command is still up: the button's menu
    // follows it once it has closed.
    if (m_menu_popup_hook)
        show();
    else
        CallAfter(show);
}

void CMainChartPanel::OnChartContextMenu(wxContextMenuEvent& event)
{
    auto* chart = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!chart)
        return;
    // From the keyboard the event has no position: the menu opens at the chart's corner.
    wxPoint at = event.GetPosition();
    at = ScreenToClient(at == wxDefaultPosition ? chart->GetScreenPosition() : at);
    PopUpChartMenu(chart->GetId() - FIRST_CHART_ID, at, false);
}

void CMainChartPanel::ShowChartMenu(int n)
{
    if (n < 1 || n > GetBoundCount())
        return;
    const int slot = n - 1;
    CkymChGraph* chart = GetChart(slot);
    // At the chart's bar, where its menu button stands.
    const wxPoint corner = chart ? ScreenToClient(chart->GetScreenPosition()) : wxPoint(0, 0);
    PopUpChartMenu(slot, corner + wxPoint(ScaledPixels(55), ScaledPixels(16)), true);
}
