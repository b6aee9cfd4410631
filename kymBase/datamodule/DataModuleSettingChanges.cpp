// Rebuilding what derives from the acquisition settings, and the other
// responses to document-level changes.
#include "datamodule/DataModule.h"

#include "acquisition/AcquisitionModule.h"
#include "channels/DisplayState.h"
#include "foundation/DiagnosticLog.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// The units settings a channel number names; null for a number outside the
// channel table or without an entry.
CChannelUnitsSettings* UnitsOf(CAcquisitionSettings& settings, int32_t channel)
{
    if (channel < 0 || channel >= CAcquisitionSettings::CHANNEL_TABLE_SIZE)
        return nullptr;
    return settings.GetChannelSettings(channel);
}

// The units settings of entry `entry` of a record's channel list; null when the
// list is shorter.
CChannelUnitsSettings* ListEntryUnits(CAcquisitionSettings& settings, const CKymOnlineCalcData& record, size_t entry)
{
    return entry < record.m_channels.size() ? UnitsOf(settings, record.m_channels[entry]) : nullptr;
}

} // namespace

int CDataModule::OnAcquisitionSettingsChanged(bool sendEvent)
{
    // The display channels and references rebuilt here are what the worker fills.
    if (IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    WriteDiagnosticLog(wxString(wxT("CDataModule::OnAcquisitionSettingsChanged:sendevent = ")) +
              (sendEvent ? wxT("true :") : wxT("false :")) + wxT("\n"));

    m_acq_settings.m_displayed.reset();
    m_acq_settings.UpdateChannelMasks(true);
    WriteDiagnosticLog(wxT("CDataModule::OnAcquisitionSettingsChanged: channel masks\n"));

    RebuildDisplayChannels();
    WriteDiagnosticLog(wxT("CDataModule::OnAcquisitionSettingsChanged: display channels\n"));

    if (!m_display_channels.empty())
    {
        CDisplayState& display = DisplayState();
        display.SetMarkList(&m_mark_list);
        display.m_display_settings = &m_display_settings;
    }
    m_current_max_speed = static_cast<float>(m_acq_settings.m_speed);
    m_modified_flags |= MODIFIED_DOCUMENT;

    if (m_keeps_other_recorder_settings)
    {
        // The stimulator settings of a document kept from another recorder
        // stay its own; the outputs connected take a copy within their limits.
        std::vector<CDacChannelSettings> outputs = m_acq_settings.m_output_settings;
        m_acq_module->SetDacSettings(outputs);
    }
    else
        m_acq_module->SetDacSettings(m_acq_settings.m_output_settings);
    WriteDiagnosticLog(wxT("CDataModule::OnAcquisitionSettingsChanged: output settings\n"));

    ResolveOnlineCalcReferences();
    WriteDiagnosticLog(wxT("CDataModule::OnAcquisitionSettingsChanged: online calculations\n"));
    UpdateMacroStimulatorNames();

    if (sendEvent)
    {
        double start = m_display_start;
        double span = m_display_time;
        FillDisplayChannels(start, span);
        PostEvent(wxEVT_ACQ_SETTINGS_CHANGED);
        WriteDiagnosticLog(wxT("CDataModule::OnAcquisitionSettingsChanged: event posted\n"));
    }
    return 0;
}

void CDataModule::KeepCursorTimesAtNewRate(float previousRate)
{
    // The cursors count display samples: at another display rate the same
    // count is another time, so they are moved to the times they stood at.
    const float rate = m_current_max_speed;
    if (!(previousRate > 0.0f) || !(rate > 0.0f) || rate == previousRate || !std::isfinite(rate) ||
        !std::isfinite(previousRate))
        return;
    const double scale = static_cast<double>(rate) / previousRate;
    auto moved = [&](int32_t index) {
        if (index < 0)
            return index;
        return static_cast<int32_t>(std::min(std::round(index * scale), 2147483647.0));
    };
    CDisplayState& display = DisplayState();
    display.SetCursors(moved(display.m_cursor1), moved(display.m_cursor2));
    display.m_cursor3 = moved(display.m_cursor3);
}

void CDataModule::RebuildDisplayChannels()
{
    ++DisplayState().m_channel_generation;
    CAcquisitionSettings& settings = m_acq_settings;
    // A mask bit names a channel only when the settings list has its entry.
    const size_t analog = std::min<size_t>(settings.m_ain_settings.size(), 64);
    const size_t outputs = std::min<size_t>(settings.m_dac_settings.size(), 32);
    const size_t digital = std::min<size_t>(settings.m_din_settings.size(), 32);
    const size_t computed = std::min<size_t>(settings.m_comp_settings.size(),
                                             static_cast<size_t>(CAcquisitionSettings::MAX_COMPUTED_CHANNELS));

    m_display_channels.clear();
    m_display_channels.reserve(static_cast<size_t>(std::popcount(settings.m_analog_used)) +
                               static_cast<size_t>(std::popcount(settings.m_dac_used)) +
                               static_cast<size_t>(std::popcount(settings.m_din_used)) + computed);
    for (size_t i = 0; i < analog; ++i)
        if ((settings.m_analog_used >> i) & 1u)
            m_display_channels.emplace_back(static_cast<uint32_t>(i), DISPLAY_KIND_ANALOG, &settings.m_ain_settings[i]);
    for (size_t i = 0; i < outputs; ++i)
        if ((settings.m_dac_used >> i) & 1u)
            m_display_channels.emplace_back(static_cast<uint32_t>(i), DISPLAY_KIND_OUTPUT, &settings.m_dac_settings[i]);
    for (size_t i = 0; i < digital; ++i)
        if ((settings.m_din_used >> i) & 1u)
            m_display_channels.emplace_back(static_cast<uint32_t>(i), DISPLAY_KIND_DIGITAL, &settings.m_din_settings[i]);

    for (size_t j = 0; j < computed; ++j)
    {
        settings.m_displayed.set(static_cast<size_t>(CAcquisitionSettings::FIRST_COMPUTED_CHANNEL) + j);
        // A file may give fewer definitions than computed channels.
        CCompChannelSettings* definition =
            j < settings.m_comp_channels.size() ? &settings.m_comp_channels[j] : nullptr;
        if (definition != nullptr)
            for (int k = 0; k < CCompChannelSettings::SOURCE_COUNT; ++k)
                definition->m_sourceUnits[k] = UnitsOf(settings, definition->m_sourceChannels[k]);
        CChannelUnitsSettings& units = settings.m_comp_settings[j];
        units.SetLabel(wxString::Format(wxT("C%d"), static_cast<int>(j + 1)));
        m_display_channels.emplace_back(static_cast<uint32_t>(j), DISPLAY_KIND_COMPUTED, &units, definition);
    }
    // The views and exports find a display channel by its number in the channel table.
    for (CDisplayChannel& channel : m_display_channels)
        channel.SetMappedIndex(channel.GetChannelIndex());
    UpdateMontages();
}

void CDataModule::ResolveOnlineCalcReferences()
{
    CAcquisitionSettings& settings = m_acq_settings;
    // Each record refers only to its own channels; a list too short for a
    // reference leaves that reference empty.
    m_pvloop_calc.m_rangeSettings1 = ListEntryUnits(settings, m_pvloop_calc, 0);
    m_pvloop_calc.m_rangeSettings2 = ListEntryUnits(settings, m_pvloop_calc, 1);
    for (CKymOnlineCalcData& bp : m_bp_calc)
        bp.m_rangeSettings1 = ListEntryUnits(settings, bp, 0);
    // The cart finds its breaths on its second channel and takes the thresholds
    // from that channel's displayed range, as its setup does.
    m_metabolic_calc.m_rangeSettings1 = ListEntryUnits(settings, m_metabolic_calc, 1);
    m_metabolic_calc.m_rangeSettings2 = ListEntryUnits(settings, m_metabolic_calc, 0);
    for (CKymOnlineCalcData* record : {&m_mixing_chamber_calc, &m_rara_calc, &m_osb_calc})
    {
        record->m_rangeSettings1 = ListEntryUnits(settings, *record, 0);
        record->m_rangeSettings2 = ListEntryUnits(settings, *record, 1);
    }
}

int CDataModule::NewFile()
{
    if (IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    m_modified_flags = 0;
    const int prepared = PrepareWorkingFolders(m_working_folder);
    if (prepared != 0)
        return prepared;
    Reset();
    OnAcquisitionSettingsChanged(true);
    UpdateVideoRecords();
    return 0;
}

int CDataModule::OnDoneReadingFile()
{
    if (IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    WriteDiagnosticLog(wxT("CDataModule::OnDoneReadingFile: entered\n"));
    MakeMacrosFromSequences();
    UpdateBlockList();
    WriteDiagnosticLog(wxT("CDataModule::OnDoneReadingFile: block list\n"));
    if (m_block_list.empty())
        m_sweep_groups.clear(); // a settings file: no recording groups to keep

    uint32_t lastPart = 0;
    for (const COnlineBlock& block : m_block_list)
        lastPart = std::max(lastPart, block.GetAcquisitionSettings().m_recording_index >> 16);
    m_acq_settings.m_recording_index = lastPart << 16;

    ShowProgress(0);
    m_modified_flags = 0;
    WriteDiagnosticLog(wxT("CDataModule::OnDoneReadingFile: flags reset\n"));
    // Without a device, or with one that would change what was recorded, the
    // settings read from the file stay.
    TakeDeviceSettings();
    OnAcquisitionSettingsChanged(false);
    WriteDiagnosticLog(wxT("CDataModule::OnDoneReadingFile: settings fetched\n"));
    if (!m_display_channels.empty())
        DisplayState().SetCursorIndices(m_file_cursor_start, m_file_cursor_end, IsAcquiring());
    UpdateVideoRecords();
    WriteDiagnosticLog(wxT("CDataModule::OnDoneReadingFile: exited\n"));
    return 0;
}
