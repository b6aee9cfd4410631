#include "acquisition/AcquisitionSettings.h"

#include <wx/intl.h>

CAcquisitionSettings::CAcquisitionSettings() = default;

CAcquisitionSettings::CAcquisitionSettings(const CAcquisitionSettings& other) = default;

CAcquisitionSettings& CAcquisitionSettings::operator=(const CAcquisitionSettings& other)
{
    if (this == &other)
        return *this;
    m_speed = other.m_speed;
    m_start_time = other.m_start_time;
    m_point_count = other.m_point_count;
    m_title = other.m_title;
    m_analog_bits = other.m_analog_bits;
    m_output_bits = other.m_output_bits;
    m_digital_input_bits = other.m_digital_input_bits;
    m_analog_units = other.m_analog_units;
    m_output_units = other.m_output_units;
    m_digital_input_units = other.m_digital_input_units;
    m_computed_units = other.m_computed_units;
    m_comp_channels = other.m_comp_channels;
    m_sweep_info = other.m_sweep_info;
    m_start_barometric_pressure = other.m_start_barometric_pressure;
    return *this;
}

CAcquisitionSettings::~CAcquisitionSettings() = default;

namespace
{
// The list and the position in it that a channel number addresses.
template <typename Settings, typename List>
Settings* LookUp(List& analog, List& output, List& digital, List& computed, int channelNumber)
{
    List* list = nullptr;
    int index = -1;
    if (channelNumber >= 0 && channelNumber < CAcquisitionSettings::FIRST_OUTPUT_CHANNEL)
    {
        list = &analog;
        index = channelNumber;
    }
    else if (channelNumber >= CAcquisitionSettings::FIRST_OUTPUT_CHANNEL &&
             channelNumber < CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL)
    {
        list = &output;
        index = channelNumber - CAcquisitionSettings::FIRST_OUTPUT_CHANNEL;
    }
    else if (channelNumber >= CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL &&
             channelNumber < CAcquisitionSettings::FIRST_COMPUTED_CHANNEL)
    {
        list = &digital;
        index = channelNumber - CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL;
    }
    else if (channelNumber >= CAcquisitionSettings::FIRST_COMPUTED_CHANNEL &&
             channelNumber < CAcquisitionSettings::CHANNEL_TABLE_SIZE)
    {
        list = &computed;
        index = channelNumber - CAcquisitionSettings::FIRST_COMPUTED_CHANNEL;
    }
    if (list == nullptr || index < 0 || index >= static_cast<int>(list->size()))
        return nullptr;
    return &(*list)[static_cast<size_t>(index)];
}
} // namespace

CChannelUnitsSettings* CAcquisitionSettings::GetUnitsSettings(int channelNumber)
{
    return LookUp<CChannelUnitsSettings>(m_analog_units, m_output_units, m_digital_input_units,
                                         m_computed_units, channelNumber);
}

const CChannelUnitsSettings* CAcquisitionSettings::GetUnitsSettings(int channelNumber) const
{
    return LookUp<const CChannelUnitsSettings>(m_analog_units, m_output_units, m_digital_input_units,
                                               m_computed_units, channelNumber);
}

CCompChannelSettings* CAcquisitionSettings::GetCompChannelSettings(int channelNumber)
{
    const int index = channelNumber - FIRST_COMPUTED_CHANNEL;
    if (channelNumber >= CHANNEL_TABLE_SIZE || index < 0 || index >= static_cast<int>(m_comp_channels.size()))
        return nullptr;
    return &m_comp_channels[static_cast<size_t>(index)];
}

void CAcquisitionSettings::AdvanceSweepIdentifier()
{
    const uint32_t run = (m_sweep_info.sweep_identifier >> 16) + 1u;
    m_sweep_info.sweep_identifier = ((run & 0xFFFFu) << 16) | 1u;
}

wxString CAcquisitionSettings::GetChannelTitle(int channelNumber) const
{
    const CChannelUnitsSettings* settings = GetUnitsSettings(channelNumber);
    if (settings == nullptr)
        return _("None");
    return settings->GetTitle();
}

int CAcquisitionSettings::WriteSettings(wxOutputStream&, double, int, int) const
{
    return ERR_NOT_AVAILABLE;
}

int CAcquisitionSettings::ReadSettings(wxInputStream&)
{
    return ERR_NOT_AVAILABLE;
}

int CAcquisitionSettings::WriteHeader(wxOutputStream&) const
{
    return ERR_NOT_AVAILABLE;
}
