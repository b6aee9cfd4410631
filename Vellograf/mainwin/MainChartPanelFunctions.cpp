// Channel functions from a chart's menu: setting up a computed channel's
// function and adding a new computed channel.
#include "mainwin/MainChartPanel.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/MainWinChView.h"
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
    // Offered while recording with the chart's quick items; refused, with the reason.
    if (IsRecording())
    {
        wxLogError(_("A channel function cannot be added while recording: the block being recorded keeps the "
                     "channels it started with. Stop recording first."));
        return;
    }
    CAcquisitionSettings copy = m_doc->GetAcquisitionSettings();
    CChannelUnitsSettings units;
    const int shownChannel = shown->GetMappedIndex();
    // From a computed channel's function button the chosen function replaces its
    // own and reads what it read; from elsewhere a new channel reads the chart's.
    const bool replace = m_replace_function && shownChannel >= FIRST_COMPUTED;
    const CCompChannelSettings* old = replace ? copy.GetCompChannelSettings(shownChannel) : nullptr;
    if (replace && !old)
        return;
    const int source = old ? old->m_sourceChannels[0] : shownChannel;
    const CCompChannelSettings definition = copy.MakeCompChannelSettings(event.GetId(), source, units);
    if (definition.m_functionType < 0)
        return;
    if (replace)
    {
        const size_t index = static_cast<size_t>(shownChannel - FIRST_COMPUTED);
        copy.GetCompChannelSettings()[index] = definition;
        if (index < copy.GetComputedUnitsSettings().size())
            copy.GetComputedUnitsSettings()[index] = units;
        RunFunctionSetup(copy, shownChannel);
        return;
    }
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
