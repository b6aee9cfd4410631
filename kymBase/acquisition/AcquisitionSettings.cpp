/*
 * Gives a recording's settings record its defaults, fits its channel lists to the connected
 * devices, and translates between channel numbers, list entries, bit masks and stimulus values.
 * The option index in a channel entry is the source: UpdateChannelMasks derives the in-use masks
 * and shown bits from it, so a change to an entry or a list reaches the masks only at the next
 * call. Device counts must be set before AdjustChannelLists, and the masks recomputed after it.
 * Lookups by channel number share one helper, which yields null for a number without an entry. The
 * published pressure and the conversion host are static atomics shared by every instance; the rest
 * belongs to one record.
 */
#include "acquisition/AcquisitionSettings.h"

#include <algorithm>

#include <wx/intl.h>

#include "foundation/Colours.h"

// Starts at -1, the mark for no reading. SetDefaults resets only the record's own pressure, so
// building or resetting a record leaves the published value alone.
std::atomic<float> CAcquisitionSettings::s_barometric_pressure{-1.0f};
std::atomic<ISettingsConversionHost*> CAcquisitionSettings::s_conversion_host{nullptr};

CAcquisitionSettings::CAcquisitionSettings()
{
    SetDefaults();
}

CAcquisitionSettings::CAcquisitionSettings(const CAcquisitionSettings& other) = default;

// Every field is a value (the calculation list a pointer copied as such), so the
// member-wise copy is the whole record; it is a no-op for self-assignment.
CAcquisitionSettings& CAcquisitionSettings::operator=(const CAcquisitionSettings& other) = default;

CAcquisitionSettings::~CAcquisitionSettings() = default;

// Not a full wipe: device counts, rate limits, the device report, the output records and the kept
// stimulus record stay as they are. Code that needs those reset has to do it itself.
void CAcquisitionSettings::SetDefaults()
{
    m_options_flag = false;
    m_barometric_pressure = -1;
    m_device_names.clear();
    m_device_ids.clear();
    m_pc_user_name.clear();
    m_start_text.clear();
    m_identity = CRecordingIdentity();

    m_requested_speed = -1.0;
    m_audio_channel = -1;
    m_num_points = 0;
    m_binary_data = 0;
    m_speed = 100.0;
    // Bits 0 to 4, so five analog inputs count as in use, while the loop below shows only channels
    // 0 to 3. The channel lists are emptied further down, so this value holds only until
    // UpdateChannelMasks rebuilds the mask from the entries.
    m_analog_used = 0x1F;
    m_displayed.reset();
    for (int n = 0; n < 4; ++n)
        m_displayed.set(static_cast<size_t>(n));
    m_dac_used = 0;
    m_din_used = 0;

    m_start_mode = 0;
    m_stop_time = 0.0f;
    m_trigger_condition = 4;
    m_trigger_high = 10.0f;
    m_trigger_low = -10.0f;
    m_pretrigger_ms = 0.0f;
    m_start_time = wxDateTime();
    m_trigger_channel = -1;
    m_version = HEADER_VERSION;
    m_start_outputs = 1;
    m_acquisition_mode_text.clear();
    m_num_sweeps = 1;
    m_sweep_delay = 0.0f;
    m_start_delay_samples = 0;
    m_recording_index = 0;
    m_save_every_blocks = 0;
    m_acquisition_mode = 0;
    m_stop_mode = 0;

    m_ain_settings.clear();
    m_dac_settings.clear();
    m_din_settings.clear();
    m_ain_settings.reserve(64);
    m_dac_settings.reserve(32);
    for (int k = 0; k < 4; ++k)
    {
        CChannelUnitsSettings din;
        din.SetTitle(_("Digital Input"));
        din.SetColour(*GetPaletteColour(k));
        // m_din_used was zeroed above, so the test fails for each of the four entries and they
        // start at -1, switched off.
        din.SetModeIndex(((m_din_used >> k) & 1u) ? 0 : -1);
        m_din_settings.push_back(din);
    }

    m_comp_settings.clear();
    m_comp_channels.clear();
    m_output_settings.reserve(MAX_OUTPUT_SETTINGS);
}

// ---------------------------------------------------------------- channel lists

void CAcquisitionSettings::UpdateChannelMasks(bool ensureShown)
{
    // The masks are rebuilt from zero, but the shown bits are not: only positions that have an
    // entry are rewritten below. Bits of computed channels, and of numbers past the end of a list,
    // keep their earlier state.
    m_analog_used = 0;
    m_dac_used = 0;
    m_din_used = 0;
    const size_t analogCount = std::min<size_t>(m_ain_settings.size(), MAX_ANALOG_INPUTS);
    for (size_t k = 0; k < analogCount; ++k)
    {
        // The list may hold 65 entries but the mask has 64 bits. Entry 64 therefore gets a shown
        // bit and no mask bit; shifting a 64-bit value by 64 would be undefined.
        const bool on = !m_ain_settings[k].IsOff();
        if (on && k < 64)
            m_analog_used |= uint64_t{1} << k;
        m_displayed.set(k, on);
    }
    const size_t outputCount = std::min<size_t>(m_dac_settings.size(), 64);
    for (size_t k = 0; k < outputCount; ++k)
    {
        // Outputs from 32 up spill into the digital-input mask, so output 33 sets bit 1 of
        // m_din_used. This loop has to run before the digital one, which then sets or clears the
        // bit of each digital entry it has; spilled bits survive only past the end of that list.
        const bool on = !m_dac_settings[k].IsOff();
        if (on)
        {
            if (k < 32)
                m_dac_used |= 1u << k;
            else
                m_din_used |= 1u << (k - 32);
        }
        // Output numbers run from 65 to 95, which leaves room for outputs 0 to 30. Output 31 has a
        // mask bit but no shown bit, because 65 + 31 = 96 is already digital input 0.
        if (FIRST_OUTPUT_CHANNEL + k < FIRST_DIGITAL_INPUT_CHANNEL)
            m_displayed.set(FIRST_OUTPUT_CHANNEL + k, on);
    }
    const size_t digitalCount = std::min<size_t>(m_din_settings.size(), MAX_DIGITAL_INPUTS);
    for (size_t k = 0; k < digitalCount; ++k)
    {
        const bool on = !m_din_settings[k].IsOff();
        if (on)
            m_din_used |= 1u << k;
        else
            m_din_used &= ~(1u << k);
        m_displayed.set(FIRST_DIGITAL_INPUT_CHANNEL + k, on);
    }
    // Any shown bit stops the fallback, including one left from before for a number that has no
    // entry now.
    if (!ensureShown || m_displayed.any())
        return;
    // With fewer than four analog entries only those present are switched on; with an empty list
    // nothing is shown even after this.
    const size_t first = std::min<size_t>(m_ain_settings.size(), 4);
    for (size_t k = 0; k < first; ++k)
    {
        m_ain_settings[k].SetModeIndex(0);
        m_analog_used |= uint64_t{1} << k;
        m_displayed.set(k);
    }
}

void CAcquisitionSettings::GetChannelTitleMap(std::map<int, wxString>& titles)
{
    titles.clear();
    // The masks again, leaving the shown bits as they are.
    const std::bitset<CHANNEL_TABLE_SIZE> shown = m_displayed;
    UpdateChannelMasks(false);
    // The masks stay recomputed, which is why the method is not const. Restoring the shown bits
    // matters for the tests below: an input that is switched off but still shown would otherwise
    // lose its title in the map.
    m_displayed = shown;

    const size_t analogCount = std::min<size_t>(m_ain_settings.size(), MAX_ANALOG_INPUTS);
    for (size_t k = 0; k < analogCount; ++k)
        if (IsAnalogChannelUsed(static_cast<int>(k)) || m_displayed.test(k))
            titles[static_cast<int>(k)] = m_ain_settings[k].GetTitle();
    for (size_t k = 0; k < m_dac_settings.size() && FIRST_OUTPUT_CHANNEL + k < FIRST_DIGITAL_INPUT_CHANNEL; ++k)
        if (IsOutputChannelUsed(static_cast<int>(k)) || m_displayed.test(FIRST_OUTPUT_CHANNEL + k))
            titles[FIRST_OUTPUT_CHANNEL + static_cast<int>(k)] = m_dac_settings[k].GetTitle();
    for (size_t k = 0; k < m_din_settings.size() && k < MAX_DIGITAL_INPUTS; ++k)
        if (IsDigitalInputChannelUsed(static_cast<int>(k)) || m_displayed.test(FIRST_DIGITAL_INPUT_CHANNEL + k))
            titles[FIRST_DIGITAL_INPUT_CHANNEL + static_cast<int>(k)] = m_din_settings[k].GetTitle();
    for (size_t k = 0; k < m_comp_settings.size() && k < MAX_COMPUTED_CHANNELS; ++k)
        titles[FIRST_COMPUTED_CHANNEL + static_cast<int>(k)] = m_comp_settings[k].GetTitle();
}

namespace
{
// The list and the position in it that a channel number addresses.
template <typename Settings, typename List>
Settings* LookUp(List& analog, List& output, List& digital, List& computed, int channelNumber)
{
    // Settings appears only in the return type, so callers must name it; List is deduced, as a
    // const vector when called from the const overload. That lets one body serve both forms of
    // GetChannelSettings.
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
    // A number inside a valid range can still lack an entry. Number 97 maps to digital index 97 -
    // 96 = 1, which is null while the digital list holds a single entry.
    if (list == nullptr || index < 0 || index >= static_cast<int>(list->size()))
        return nullptr;
    // The pointer leads into the vector itself, so it is valid only until that list is next grown,
    // trimmed, cleared or assigned.
    return &(*list)[static_cast<size_t>(index)];
}

// An index outside 0 to 31 is ignored, since shifting a 32-bit value by 32 or more, or by a
// negative count, is undefined.
void SetMaskBit(uint32_t& bits, int index, bool on)
{
    if (index < 0 || index >= 32)
        return;
    if (on)
        bits |= 1u << index;
    else
        bits &= ~(1u << index);
}
} // namespace

CChannelUnitsSettings* CAcquisitionSettings::GetChannelSettings(int channelNumber)
{
    return LookUp<CChannelUnitsSettings>(m_ain_settings, m_dac_settings, m_din_settings, m_comp_settings,
                                         channelNumber);
}

const CChannelUnitsSettings* CAcquisitionSettings::GetChannelSettings(int channelNumber) const
{
    return LookUp<const CChannelUnitsSettings>(m_ain_settings, m_dac_settings, m_din_settings, m_comp_settings,
                                               channelNumber);
}

CCompChannelSettings* CAcquisitionSettings::GetCompChannelSettings(int channelNumber)
{
    // Definitions are kept in a list apart from the units entries, so a computed channel can have
    // units and still yield null here. Number 130 addresses definition 2.
    const int index = channelNumber - FIRST_COMPUTED_CHANNEL;
    if (channelNumber >= CHANNEL_TABLE_SIZE || index < 0 || index >= static_cast<int>(m_comp_channels.size()))
        return nullptr;
    return &m_comp_channels[static_cast<size_t>(index)];
}

wxString CAcquisitionSettings::GetChannelTitle(int channelNumber) const
{
    const CChannelUnitsSettings* settings = GetChannelSettings(channelNumber);
    if (settings == nullptr)
        return _("None");
    return settings->GetTitle();
}

void CAcquisitionSettings::SetChannelOption(int channelNumber, int option)
{
    CChannelUnitsSettings* settings = GetChannelSettings(channelNumber);
    // The option list counts the off choice at position 0. With three names, options 0, 1 and 2
    // are accepted and stored as -1, 0 and 1.
    if (settings == nullptr || option < 0 || option >= static_cast<int>(settings->GetOptionNames().size()))
        return;
    // Only the entry changes; the masks and shown bits follow at the next UpdateChannelMasks.
    settings->SetModeIndex(option - 1);
}

// Changes the mask alone, not the entry's option index, so the next UpdateChannelMasks replaces
// this bit with the entry's own state. Analog entry 64 has no bit and is ignored.
void CAcquisitionSettings::SetAnalogChannelUsed(int index, bool used)
{
    if (index < 0 || index >= 64)
        return;
    if (used)
        m_analog_used |= uint64_t{1} << index;
    else
        m_analog_used &= ~(uint64_t{1} << index);
}

void CAcquisitionSettings::SetOutputChannelUsed(int index, bool used) { SetMaskBit(m_dac_used, index, used); }

void CAcquisitionSettings::SetDigitalInputChannelUsed(int index, bool used) { SetMaskBit(m_din_used, index, used); }

int CAcquisitionSettings::AdjustChannelLists(bool trim)
{
    // The device counts bound the lists; the numbering has room for no more.
    const size_t analog = static_cast<size_t>(std::clamp(m_num_analog_inputs, 0, MAX_ANALOG_INPUTS));
    const size_t outputs = static_cast<size_t>(std::clamp(m_num_outputs, 0, MAX_OUTPUTS));
    // Growing happens whatever trim says, and new entries start switched off, so newly found
    // inputs do not join a recording by themselves. The colour comes from the position the entry
    // is about to take.
    while (m_ain_settings.size() < analog)
    {
        CChannelUnitsSettings entry;
        entry.SetModeIndex(-1);
        entry.SetColour(*GetPaletteColour(static_cast<int>(m_ain_settings.size())));
        m_ain_settings.push_back(entry);
    }
    if (trim && m_ain_settings.size() > analog)
        m_ain_settings.resize(analog);
    while (m_dac_settings.size() < outputs)
    {
        CChannelUnitsSettings entry;
        entry.SetTitle(_("Stim"));
        entry.SetColour(*GetPaletteColour(static_cast<int>(m_dac_settings.size())));
        entry.SetModeIndex(-1);
        m_dac_settings.push_back(entry);
    }
    // The stimulator records grow to the same count as the output entries, since index k names the
    // same output in both lists.
    while (m_output_settings.size() < outputs)
        m_output_settings.emplace_back();
    if (trim)
    {
        if (m_dac_settings.size() > outputs)
            m_dac_settings.resize(outputs);
        if (m_output_settings.size() > outputs)
            m_output_settings.resize(outputs);
    }
    // The digital list is not sized to the device count: with no digital inputs it is emptied even
    // without trim, and otherwise an empty list receives one entry while a filled one is left
    // alone.
    if (m_num_digital_inputs < 1)
        m_din_settings.clear();
    else if (m_din_settings.empty())
        m_din_settings.emplace_back();
    return vgf::RESULT_OK;
}

void CAcquisitionSettings::TakeOutputsAsWritten()
{
    // Copies only as far as both lists reach; outputs without a written record keep their present
    // one. Clearing afterwards makes a second call do nothing.
    for (size_t j = 0; j < m_output_settings_as_written.size() && j < m_output_settings.size(); ++j)
        m_output_settings[j] = m_output_settings_as_written[j];
    m_output_settings_as_written.clear();
}

void CAcquisitionSettings::DetachHardwareChannels()
{
    // The braces hold pointers because a list of vectors would hold copies, and the entries of
    // this record would stay attached.
    for (std::vector<CChannelUnitsSettings>* list : {&m_ain_settings, &m_dac_settings, &m_din_settings, &m_comp_settings})
        for (CChannelUnitsSettings& entry : *list)
            entry.AttachHardwareChannel(nullptr);
}

// ---------------------------------------------------------------- devices and start

double CAcquisitionSettings::GetHighestSpeed(int analog_in_use) const
{
    // Written as a negated comparison so that NaN also counts as no known maximum. A shared
    // maximum of 100000 with 4 inputs gives 25000 each; with 0 inputs the division is skipped and
    // the full maximum returned.
    if (!(m_max_rate > 0.0f))
        return 0.0;
    // In single precision, as the recorder's own set-up divides.
    if (m_rate_is_aggregate && analog_in_use > 0)
        return static_cast<double>(m_max_rate / static_cast<float>(analog_in_use));
    return static_cast<double>(m_max_rate);
}

void CAcquisitionSettings::SetDeviceInfo(const wxString& names, const wxString& ids, const wxString&,
                                         const wxString& report)
{
    m_device_names = names;
    m_device_ids = ids;
    m_device_report = report;
}

void CAcquisitionSettings::GetDeviceNameSN(wxString& names, wxString& ids) const
{
    names = m_device_names;
    ids = m_device_ids;
}

void CAcquisitionSettings::ClearDeviceNameSN()
{
    // The device report is left in place; only names and identifiers are forgotten.
    m_device_names.clear();
    m_device_ids.clear();
}

void CAcquisitionSettings::SetStartBarometricPressure(int32_t mmHg)
{
    // The record keeps its own value while the static one is overwritten by whichever record was
    // set last. The release store pairs with the acquire load in GetPublishedBarometricPressure.
    m_barometric_pressure = mmHg;
    s_barometric_pressure.store(static_cast<float>(mmHg), std::memory_order_release);
}

float CAcquisitionSettings::GetPublishedBarometricPressure()
{
    return s_barometric_pressure.load(std::memory_order_acquire);
}

uint32_t CAcquisitionSettings::NextRecordingIndex()
{
    // Moves to the next group and restarts the index at 1: 0x00020005 becomes 0x00030001, and a
    // fresh 0 becomes 0x00010001. The mask wraps group 0xFFFF round to 0, giving 0x00000001.
    const uint32_t group = (m_recording_index >> 16) + 1u;
    m_recording_index = ((group & 0xFFFFu) << 16) | 1u;
    return m_recording_index;
}

SweepInfo CAcquisitionSettings::GetSweepInfo() const
{
    // The values are matched by position, so their order must follow the members of SweepInfo. The
    // sweep count and the save interval have the same type, and swapping them would still compile.
    return SweepInfo{m_num_sweeps, m_sweep_delay, m_recording_index, m_save_every_blocks};
}

void CAcquisitionSettings::SetSweepInfo(const SweepInfo& info)
{
    m_num_sweeps = info.sweep_count;
    m_sweep_delay = info.sweep_delay;
    m_recording_index = info.sweep_identifier;
    m_save_every_blocks = info.save_every;
}

float CAcquisitionSettings::GetPulseProtocol(int& pulses, float& period) const
{
    for (const CDacChannelSettings& output : m_output_settings)
    {
        // Only the mode decides; whether the output starts with the recording is not considered.
        if (output.m_mode != CDacChannelSettings::MODE_PULSE)
            continue;
        pulses = output.m_pulse_count;
        // The period is the on time plus the off time, so a width of 0.01 and an off time of 0.09
        // give 0.1.
        period = output.m_pulse_width + output.m_off_time;
        return output.m_delay;
    }
    pulses = 1;
    period = 0.0f;
    return 0.0f;
}

void CAcquisitionSettings::SetERGStimParameters(const ERGStimSetting& stim)
{
    m_erg_stim = stim;
    // Lights beyond the existing output records are skipped, so the lists should be fitted to the
    // devices before this call.
    const size_t lights = std::min<size_t>(ERGStimSetting::LIGHT_COUNT, m_output_settings.size());
    for (size_t k = 0; k < lights; ++k)
    {
        CDacChannelSettings& output = m_output_settings[k];
        // The stimulus record holds milliseconds and the outputs hold seconds: 50 becomes 0.05.
        output.m_delay = stim.m_delay_ms[k] / 1000.0f;
        output.m_amplitude = stim.m_amplitude[k];
        output.m_pulse_width = stim.m_width_ms[k] / 1000.0f;
        if (stim.m_amplitude[k] > 0.0f && stim.m_on[k] != 0)
        {
            output.m_mode = CDacChannelSettings::MODE_PULSE;
            output.m_start_with_recording = true;
            m_start_outputs |= 1 << k;
        }
        else
        {
            // A light that is off keeps its mode, and only its start flag and start bit are
            // dropped.
            output.m_start_with_recording = false;
            m_start_outputs &= ~(1 << k);
        }
    }
    // Must follow the loop, which may just have set the flags and bits that are withdrawn here.
    // With outputs 0 to 3 started (0x000F), type 1 leaves 0x0001, and any other type drops output
    // 0 and leaves 0x000E.
    if (stim.m_type == 1)
    {
        // Focal: only the first light.
        if (m_output_settings.size() > 3)
            for (size_t k = 1; k <= 3; ++k)
                m_output_settings[k].m_start_with_recording = false;
        m_start_outputs &= 0xFFF1;
    }
    else if (!m_output_settings.empty())
    {
        m_output_settings[0].m_start_with_recording = false;
        m_start_outputs &= 0xFFFE;
    }
    m_sweep_delay = stim.m_sweep_delay;
    m_num_sweeps = stim.m_num_sweeps;
}

const ERGStimSetting& CAcquisitionSettings::GetERGStimParameters()
{
    // Delay, amplitude and width are read back from the outputs, with seconds turned into
    // milliseconds. The type and the on flags are not derived, so they stay as last set, as do
    // values of lights without an output record.
    const size_t lights = std::min<size_t>(ERGStimSetting::LIGHT_COUNT, m_output_settings.size());
    for (size_t k = 0; k < lights; ++k)
    {
        const CDacChannelSettings& output = m_output_settings[k];
        m_erg_stim.m_delay_ms[k] = output.m_delay * 1000.0f;
        m_erg_stim.m_amplitude[k] = output.m_amplitude;
        m_erg_stim.m_width_ms[k] = output.m_pulse_width * 1000.0f;
    }
    m_erg_stim.m_sweep_delay = m_sweep_delay;
    m_erg_stim.m_num_sweeps = m_num_sweeps;
    // A reference to the kept record, which later calls of this method or SetERGStimParameters
    // change in place; copy it to hold on to a state.
    return m_erg_stim;
}

void CAcquisitionSettings::SetConversionHost(ISettingsConversionHost* host)
{
    // Only the pointer is kept and nothing here deletes the host, so its owner should store null
    // before destroying it.
    s_conversion_host.store(host, std::memory_order_release);
}
