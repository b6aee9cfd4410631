// Channel functions from a chart's menu: setting up a computed channel's
// function and adding a new computed channel.
#include "mainwin/MainChartPanel.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "mainwin/MainWinChView.h"
#include "shared/AppResources.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>

namespace
{
constexpr int FIRST_COMPUTED = 128;

bool Acquiring(CVgfDocument* doc)
{
    return doc && doc->GetDataModule().IsAcquiring();
}
} // namespace

void CMainChartPanel::AppendFunctionItems(wxMenu& menu, const Dspl_Channel_info& entry, bool recording) const
{
    if (m_kind != 0 || !m_doc || !entry.m_display_channel)
        return;
    const int channel = entry.m_display_channel->GetMappedIndex();
    bool setup = false;
    if (channel >= FIRST_COMPUTED)
    {
        const CCompChannelSettings* definition = m_doc->GetAcquisitionSettings().GetCompChannelSettings(channel);
        setup = definition && definition->m_functionType != 3 && definition->m_functionType != 12;
    }
    // A block being recorded keeps the channels it started with: while recording
    // a function can be changed but not added.
    if (recording && !setup)
        return;
    menu.AppendSeparator();
    if (setup)
        menu.Append(AppResources::ID_SETUP_FUNCTION, _("Setup Function"));
    if (recording)
        return;
    auto* add = new wxMenu;
    AppResources::BuildAddFunctionMenu(*add, m_doc->GetDataModule().GetDisplaySettings());
    menu.Append(AppResources::ID_ADD_FUNCTION_MENU, _("Add Function"), add);
}

void CMainChartPanel::RunFunctionSetup(CAcquisitionSettings& copy, int channel)
{
    const bool recordingBefore = Acquiring(m_doc);
    AppResources::OnFnSetup(&copy, channel, this, m_doc);
    if (recordingBefore && !Acquiring(m_doc))
    {
        // The recording ended while the dialog was open: the rest of the copy is
        // older than the settings the recording left.
        CAcquisitionSettings current = m_doc->GetAcquisitionSettings();
        current.m_comp_channels = copy.m_comp_channels;
        current.m_comp_settings = copy.m_comp_settings;
        copy = current;
    }
    // Even after Cancel the copy goes back: the data module applies it and
    // recalculates every block with the definitions as they now stand. While
    // recording the worker takes a changed definition from its next sample on.
    m_doc->SetAcquisitionSettings(copy, false, true);
    if (Acquiring(m_doc))
        Refresh();
}

void CMainChartPanel::OnSetupFunction(wxCommandEvent&)
{
    auto* list = BoundList();
    if (!m_doc || !list || m_current_slot < 0 || m_current_slot >= GetBoundCount())
        return;
    const CDisplayChannel* shown = (*list)[static_cast<size_t>(m_current_slot)].m_display_channel;
    if (!shown || shown->GetMappedIndex() < FIRST_COMPUTED)
        return;
    CAcquisitionSettings copy = m_doc->GetAcquisitionSettings();
    RunFunctionSetup(copy, shown->GetMappedIndex());
}

void CMainChartPanel::OnAddFunction(wxCommandEvent& event)
{
    auto* list = BoundList();
    if (!m_doc || !list || m_current_slot < 0 || m_current_slot >= GetBoundCount())
        return;
    const CDisplayChannel* shown = (*list)[static_cast<size_t>(m_current_slot)].m_display_channel;
    if (!shown)
        return;
    // The menu does not offer this while recording, but a command may still be queued.
    if (Acquiring(m_doc))
    {
        wxLogError(_("A channel function cannot be added while recording: the block being recorded keeps the "
                     "channels it started with. Stop recording first."));
        return;
    }
    CAcquisitionSettings copy = m_doc->GetAcquisitionSettings();
    CChannelUnitsSettings units;
    const CCompChannelSettings definition = copy.MakeCompChannelSettings(event.GetId(), shown->GetMappedIndex(), units);
    if (definition.m_functionType < 0)
        return;
    const size_t index = copy.GetCompChannelSettings().size();
    const int channel = FIRST_COMPUTED + static_cast<int>(index);
    if (channel >= CAcquisitionSettings::CHANNEL_TABLE_SIZE)
    {
        wxLogError(_("No more computed channels can be added."));
        return;
    }
    // The new channel is known by its function's name in charts and channel lists;
    // otherwise every computed channel would show the same default title.
    if (units.GetUserTitle().empty() && !definition.m_channelName.empty())
        units.SetDefaultTitle(definition.m_channelName);
    copy.GetCompChannelSettings().push_back(definition);
    copy.GetComputedUnitsSettings().resize(index);
    copy.GetComputedUnitsSettings().push_back(units);
    copy.m_displayed.set(static_cast<size_t>(channel));
    RunFunctionSetup(copy, channel);
}
