#pragma once
// The acquisition settings of a recording: rate, start time, point count, title,
// which channels are in use, the units settings of every channel, the computed-
// channel definitions and the sweep information. Blocks hold a copy by value.
//
// This record holds the fields the channel and block model read; its settings-file
// text block and data header are not part of it yet (see the "not available"
// results of WriteSettings / ReadSettings / WriteHeader).
#include "foundation/ResultCodes.h"
#include <cstdint>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "channels/ChannelUnitsSettings.h"
#include "computed/CompChannelSettings.h"

class wxInputStream;
class wxOutputStream;

// The SWEEP_INFO values.
struct SweepInfo
{
    int32_t sweep_count = 0;       // number of sweeps
    float sweep_delay = 0.0f;      // delay between sweeps, seconds
    uint32_t sweep_identifier = 0; // high 16 bits: block run counter; low 16 bits: sweep in block
    int32_t save_every = 0;        // save-every count
};

class CAcquisitionSettings
{
public:
    // Channel numbers of the per-block 256-entry channel tables.
    static constexpr int FIRST_OUTPUT_CHANNEL = 65;
    static constexpr int FIRST_DIGITAL_INPUT_CHANNEL = 96;
    static constexpr int FIRST_COMPUTED_CHANNEL = 128;
    static constexpr int CHANNEL_TABLE_SIZE = 256;

    // Result of the text-block operations that are not part of this record yet
    // ("Error: Base Class function called").
    static constexpr int ERR_NOT_AVAILABLE = vgf::ERR_BASE_CLASS_CALLED;

    CAcquisitionSettings();
    CAcquisitionSettings(const CAcquisitionSettings& other);
    CAcquisitionSettings& operator=(const CAcquisitionSettings& other);
    virtual ~CAcquisitionSettings();

    // "SPEED": samples per second.
    double GetSpeed() const { return m_speed; }
    void SetSpeed(double speed) { m_speed = speed; }
    // "STARTTIME": invalid when unset.
    const wxDateTime& GetStartTime() const { return m_start_time; }
    void SetStartTime(const wxDateTime& time) { m_start_time = time; }
    // "NUM_CH_POINTS": samples per channel.
    int32_t GetPointCount() const { return m_point_count; }
    void SetPointCount(int32_t count) { m_point_count = count; }
    const wxString& GetTitle() const { return m_title; }
    void SetTitle(const wxString& title) { m_title = title; }

    // Channel-use bits: bit n set when analog input n (output n, digital input n) records.
    uint64_t GetAnalogChannelBits() const { return m_analog_bits; }
    void SetAnalogChannelBits(uint64_t bits) { m_analog_bits = bits; }
    uint64_t GetOutputChannelBits() const { return m_output_bits; }
    void SetOutputChannelBits(uint64_t bits) { m_output_bits = bits; }
    uint64_t GetDigitalInputChannelBits() const { return m_digital_input_bits; }
    void SetDigitalInputChannelBits(uint64_t bits) { m_digital_input_bits = bits; }
    bool IsAnalogChannelUsed(int index) const { return TestBit(m_analog_bits, index); }
    bool IsOutputChannelUsed(int index) const { return TestBit(m_output_bits, index); }
    bool IsDigitalInputChannelUsed(int index) const { return TestBit(m_digital_input_bits, index); }
    void SetAnalogChannelUsed(int index, bool used) { SetBit(m_analog_bits, index, used); }
    void SetOutputChannelUsed(int index, bool used) { SetBit(m_output_bits, index, used); }
    void SetDigitalInputChannelUsed(int index, bool used) { SetBit(m_digital_input_bits, index, used); }

    // Per-channel units settings, indexed by the channel's number within its kind.
    std::vector<CChannelUnitsSettings>& GetAnalogUnitsSettings() { return m_analog_units; }
    const std::vector<CChannelUnitsSettings>& GetAnalogUnitsSettings() const { return m_analog_units; }
    std::vector<CChannelUnitsSettings>& GetOutputUnitsSettings() { return m_output_units; }
    const std::vector<CChannelUnitsSettings>& GetOutputUnitsSettings() const { return m_output_units; }
    std::vector<CChannelUnitsSettings>& GetDigitalInputUnitsSettings() { return m_digital_input_units; }
    const std::vector<CChannelUnitsSettings>& GetDigitalInputUnitsSettings() const { return m_digital_input_units; }
    std::vector<CChannelUnitsSettings>& GetComputedUnitsSettings() { return m_computed_units; }
    const std::vector<CChannelUnitsSettings>& GetComputedUnitsSettings() const { return m_computed_units; }

    // The units settings of a channel by its channel number (0-63 analog, 65-95
    // outputs, 96-127 digital inputs, 128 and up computed); null without such a channel.
    CChannelUnitsSettings* GetUnitsSettings(int channelNumber);
    const CChannelUnitsSettings* GetUnitsSettings(int channelNumber) const;

    // Computed-channel definitions, one per computed channel, addressed by the
    // computed channel's number minus 128.
    std::vector<CCompChannelSettings>& GetCompChannelSettings() { return m_comp_channels; }
    const std::vector<CCompChannelSettings>& GetCompChannelSettings() const { return m_comp_channels; }
    // Null when the number is not a computed channel with a definition.
    CCompChannelSettings* GetCompChannelSettings(int channelNumber);

    const SweepInfo& GetSweepInfo() const { return m_sweep_info; }
    SweepInfo& GetSweepInfo() { return m_sweep_info; }
    void SetSweepInfo(const SweepInfo& info) { m_sweep_info = info; }
    uint32_t GetSweepIdentifier() const { return m_sweep_info.sweep_identifier; }
    // Each start of recording: the block run counter (upper half) goes up by one
    // and the sweep counter (lower half) starts at 1.
    void AdvanceSweepIdentifier();

    // "START_BAROMETRIC_PRESSURE".
    int32_t GetStartBarometricPressure() const { return m_start_barometric_pressure; }
    void SetStartBarometricPressure(int32_t pressure) { m_start_barometric_pressure = pressure; }

    // The title of the channel with the given number, the translated "None" when
    // there is no such channel.
    wxString GetChannelTitle(int channelNumber) const;

    // The settings-file block and data header belong to the acquisition core;
    // until it is present these report ERR_NOT_AVAILABLE and touch nothing.
    int WriteSettings(wxOutputStream& stream, double displayTime, int a, int b) const;
    int ReadSettings(wxInputStream& stream);
    int WriteHeader(wxOutputStream& stream) const;

private:
    static bool TestBit(uint64_t bits, int index)
    {
        return index >= 0 && index < 64 && ((bits >> index) & 1u) != 0;
    }
    static void SetBit(uint64_t& bits, int index, bool on)
    {
        if (index < 0 || index >= 64)
            return;
        if (on)
            bits |= (uint64_t{1} << index);
        else
            bits &= ~(uint64_t{1} << index);
    }

    double m_speed = 1000.0;
    wxDateTime m_start_time; // invalid
    int32_t m_point_count = 0;
    wxString m_title;
    uint64_t m_analog_bits = 0;
    uint64_t m_output_bits = 0;
    uint64_t m_digital_input_bits = 0;
    std::vector<CChannelUnitsSettings> m_analog_units;
    std::vector<CChannelUnitsSettings> m_output_units;
    std::vector<CChannelUnitsSettings> m_digital_input_units;
    std::vector<CChannelUnitsSettings> m_computed_units;
    std::vector<CCompChannelSettings> m_comp_channels;
    SweepInfo m_sweep_info;
    int32_t m_start_barometric_pressure = 0;
};
