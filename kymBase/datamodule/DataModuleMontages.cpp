// The EEG montage list of the data module: the built-in montages, then the
// user's, bound to the display channels.
#include "datamodule/DataModule.h"

#include "channels/ChannelUnitsSettings.h"
#include "eeg/BuiltInMontages.h"

void CDataModule::SetMontages(const CEEGMontageList& montages)
{
    m_montages = montages;
    UpdateMontages();
}

void CDataModule::UpdateMontages()
{
    // The traces point into the display channel list: bound again after every
    // rebuild, never left pointing into the old one.
    for (CEEGMontage& montage : m_montages)
        BindMontageElectrodes(montage, m_display_channels);
}

void CDataModule::ResetMontages()
{
    ResetToBuiltInMontages(m_montages);
    m_builtin_montage_count = static_cast<int32_t>(m_montages.size());
    UpdateMontages();
}

void CDataModule::SetCurrentMontage(int index)
{
    m_current_montage = index >= 0 && static_cast<size_t>(index) < m_montages.size() ? index : 0;
}

void CDataModule::FindEEGReferenceChannels(int& czChannel, int& referenceChannel) const
{
    czChannel = -1;
    referenceChannel = -1;
    for (const CDisplayChannel& channel : m_display_channels)
    {
        const CChannelUnitsSettings* units = channel.GetSettings();
        if (!units)
            continue;
        if (referenceChannel < 0 && g_eeg_reference_channel >= 0 && channel.GetChannelIndex() == g_eeg_reference_channel)
            referenceChannel = channel.GetChannelIndex();
        if (czChannel < 0 && units->GetLabel() == wxS("Cz"))
            czChannel = channel.GetChannelIndex();
    }
}
