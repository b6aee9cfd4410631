// The channel bars of the recording window's charts (View > Channel Bars): one
// bar above each chart, shown or hidden for all of them at once. Shown, the bar
// names the channel and the charts leave their titles to it; hidden, each
// chart writes its title itself.
#include "mainwin/MainChartPanel.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/ChartMenus.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "channels/HardwareChannel.h"
#include "charts/KymChGraph.h"
#include "computed/FunctionCatalogue.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "mainwin/ChannelBar.h"
#include "shared/MainWinChView.h"
#include "shared/AppResources.h"

#include <wx/laywin.h>
#include <wx/menu.h>

// Makes, fills and switches the bars, and turns presses on their parts into the panel's own menus
// and commands. CreateSlotBar builds the bar of one slot, UpdateSlotBar fills it from the channel
// its chart shows, and ApplyChannelBars brings existing bars in line with this static flag, which
// the panels share. Changing the flag alone moves nothing on screen until ApplyChannelBars runs. A
// press reaches OnBarCommand, which makes the slot current, acts on it and fills the bar again.
bool CMainChartPanel::s_channel_bars_shown = true;

// Null for a slot outside 0 to m_created - 1, and also for a created slot that has no bar, so
// callers test the result rather than the slot.
CChannelBar* CMainChartPanel::GetChannelBar(int slot) const
{
    return slot >= 0 && slot < m_created ? m_bars[slot] : nullptr;
}

// The slot's sash and chart must exist already, since both are used here without a test. The slot
// is captured by value, so the bar keeps answering for the slot it was made for.
void CMainChartPanel::CreateSlotBar(int slot)
{
    auto* bar = new CChannelBar(m_sash[slot]);
    for (int id : {CChannelBar::ID_MENU_BUTTON, CChannelBar::ID_TITLE, CChannelBar::ID_MODE, CChannelBar::ID_ZOOM_IN,
                   CChannelBar::ID_AUTOSCALE, CChannelBar::ID_ZOOM_OUT, CChannelBar::ID_NEW_CHANNEL,
                   CChannelBar::ID_VALUE})
        bar->Bind(
            wxEVT_BUTTON, [this, slot](wxCommandEvent& event) { OnBarCommand(slot, event.GetId()); }, id);
    bar->Show(s_channel_bars_shown);
    bar->SetRecording(IsRecording());
    // Takes the opposite of the flag, as in ApplyChannelBars, so that the title stands in exactly
    // one place.
    m_charts[slot]->SetTitleShown(!s_channel_bars_shown);
    m_bars[slot] = bar;
}

// Gives the text of the bar's mode part: for a computed channel the name of its function's option
// or of the function, for others the input mode. Empty when there is no definition or no settings
// to read.
wxString CMainChartPanel::ModeText(const CDisplayChannel& channel) const
{
    if (channel.GetKind() == DISPLAY_KIND_COMPUTED && m_doc)
    {
        const CCompChannelSettings* definition =
            m_doc->GetAcquisitionSettings().GetCompChannelSettings(channel.GetMappedIndex());
        if (!definition)
            return wxString();
        wxString label;
        std::vector<wxString> names;
        CFunctionCatalogue::Split(CFunctionCatalogue::GetEntry(definition->m_functionType), label, names);
        const int option = definition->m_functionOption;
        // The option counts from 0 into the names. With two names, option 1 gives the second,
        // while -1, 2 or a blank name falls back to the function's label.
        if (option >= 0 && option < static_cast<int>(names.size()) && !names[static_cast<size_t>(option)].empty())
            return wxString(names[static_cast<size_t>(option)]).Trim(false).Trim();
        return label.Trim(false).Trim();
    }
    const CChannelUnitsSettings* settings = channel.GetSettings();
    if (!settings)
        return wxString();
    // The option the user chose: the recorder's own channel takes it only when
    // the next recording starts.
    const wxArrayString& options = settings->GetOptionNames();
    // Entry 0 of the option names is "Off", so mode 2 reads entry 3 and needs a list of at least
    // four. Mode -1 gives 0, fails the test below and leaves the text to the hardware channel.
    const int option = settings->GetModeIndex() + 1;
    if (option >= 1 && static_cast<size_t>(option) < options.size())
        return options[static_cast<size_t>(option)];
    const CHardwareChannel* hardware = settings->GetHardwareChannel();
    return hardware ? hardware->GetModeName() : wxString();
}

// Indexes the bar and chart directly, so the slot must lie below m_created. A chart without a
// channel is passed on as null with an empty mode text.
void CMainChartPanel::UpdateSlotBar(int slot)
{
    CChannelBar* bar = m_bars[slot];
    if (!bar)
        return;
    const CDisplayChannel* channel = m_charts[slot]->GetDisplayChannel();
    const auto* list = BoundList();
    // The bound list can be shorter than the row of created charts, hence the slot is checked
    // against the bound count before it is read.
    const CDisplayChannel* second =
        list && slot < GetBoundCount() && channel ? (*list)[static_cast<size_t>(slot)].m_second_display_channel : nullptr;
    bar->SetChannels(channel, second, channel ? ModeText(*channel) : wxString());
    // The span covers just this one slot and points at the local parameter, so it is good only for
    // the duration of the call.
    UpdateValueTexts(std::span<const int>(&slot, 1));
}

void CMainChartPanel::ApplyChannelBars()
{
    if (m_kind != 0)
        return;
    bool changed = false;
    // IsShown gives the bar's own state even while a parent is hidden. Slots without a bar don't
    // count, and if no bar differs from the flag the whole layout is skipped.
    for (int i = 0; i < m_created; ++i)
        changed = changed || (m_bars[i] && m_bars[i]->IsShown() != s_channel_bars_shown);
    if (!changed)
        return;
    // Called also while the frame changes views, before this panel has taken the
    // new one: the layout below reads the document's current view.
    BindCurrentView();
    for (int i = 0; i < m_created; ++i)
    {
        if (m_bars[i])
            m_bars[i]->Show(s_channel_bars_shown);
        m_charts[i]->SetTitleShown(!s_channel_bars_shown);
        m_charts[i]->Redraw();
    }
    // Runs after the bars were shown or hidden, so that the layout meets them in their new state.
    ResizeChannels();
    if (s_channel_bars_shown)
    {
        for (int i = 0; i < m_created; ++i)
            UpdateSlotBar(i);
    }
    Refresh();
}

void CMainChartPanel::OnBarCommand(int slot, int id)
{
    CChannelBar* bar = GetChannelBar(slot);
    if (!bar || !SlotChannel(slot))
        return;
    // Set before anything is sent, because the handlers of the title and scale commands find their
    // channel through m_current_slot.
    m_current_slot = slot;
    // A menu opens under the part that was pressed.
    const wxWindow* part = bar->GetPart(id);
    const wxPoint under = part ? ScreenToClient(part->GetScreenRect().GetBottomLeft()) : wxDefaultPosition;
    auto command = [this](int menu_id) {
        // Sent as if chosen from the chart's menu, so bar and menu share one handler.
        // ProcessWindowEvent returns only after the handler has run, which lets the bar be
        // refilled at the end.
        wxCommandEvent event(wxEVT_MENU, menu_id);
        event.SetEventObject(this);
        ProcessWindowEvent(event);
    };
    switch (id)
    {
    case CChannelBar::ID_MENU_BUTTON:
        PopUpChartMenu(slot, under, false);
        break;
    case CChannelBar::ID_TITLE:
        command(CChartMenus::ID_TITLE);
        break;
    case CChannelBar::ID_MODE:
        // Passing true makes a chosen function replace that of a computed channel; the new channel
        // button passes false and so adds one. While recording the builder returns null and PopUp
        // does nothing.
        PopUp(BuildFunctionMenu(slot), slot, true, under);
        break;
    case CChannelBar::ID_ZOOM_IN:
        command(CChartMenus::ID_ZOOM_IN);
        break;
    case CChannelBar::ID_AUTOSCALE:
        command(CChartMenus::ID_AUTOSCALE);
        break;
    case CChannelBar::ID_ZOOM_OUT:
        command(CChartMenus::ID_ZOOM_OUT);
        break;
    case CChannelBar::ID_NEW_CHANNEL:
    {
        if (IsRecording() || !m_doc)
            return;
        auto menu = std::make_unique<wxMenu>();
        AppResources::BuildAddFunctionMenu(*menu, m_doc->GetDataModule().GetDisplaySettings());
        PopUp(std::move(menu), slot, false, under);
        break;
    }
    case CChannelBar::ID_VALUE:
        PopUp(BuildValueMenu(slot), slot, false, under);
        break;
    default:
        break;
    }
    // The title, the range and the value kind may have changed.
    if (GetChannelBar(slot))
        UpdateSlotBar(slot);
}
