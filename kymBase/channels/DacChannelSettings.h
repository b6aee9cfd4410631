#pragma once
// The stimulator parameter set of one output: mode, levels, times and counts, and
// a copy of the limits of the output that plays it. The acquisition settings keep
// one per output and write them into their settings block as the two parameter
// lines ("    DAC_CUSTOM_PARAMETERS" and "    DAC_PARAMETERS: ").
//
// Besides the record and its lines: the derivation of dependent values (Update),
// the stepping of the device's front-panel controls, queued parameter changes,
// descriptions and the comparison the stimulator editor uses.
#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "channels/DacChannel.h" // DacOutputCapabilities

struct OutputParamChange;
class wxInputStream;
class wxOutputStream;
class wxCLocaleTextInputStream;

// The fields that CDacChannelSettings::ClampToOutputLimits changed because they
// lay beyond the output's limits (values it only derives, such as the frequency
// from the off time, are not named), with the level range it applied, so that a
// user interface can show the clamped value and say why.
struct DacLimitClamps
{
    enum Field : uint32_t
    {
        AMPLITUDE = 1u << 0,
        STOP_AMPLITUDE = 1u << 1,
        DELAY_LEVEL = 1u << 2,
        HOLDING_LEVEL = 1u << 3,
        TIME_OFF_LEVEL = 1u << 4,
        DELAY = 1u << 5,
        PULSE_WIDTH = 1u << 6,
        OFF_TIME = 1u << 7,
        INTER_TRAIN = 1u << 8,
        PULSE_COUNT = 1u << 9,
        REPETITIONS = 1u << 10,
        DURATION = 1u << 11,      // rise time / burst duration
        CUSTOM_VALUES = 1u << 12, // a level of the custom table
        CUSTOM_TIMES = 1u << 13,  // a time of the Custom_Time_Voltage table
    };
    uint32_t fields = 0;
    // The level range applied (HV Tissue: the output's range within +-100 mA).
    float lowLevel = 0.0f;
    float highLevel = 0.0f;

    bool Any() const { return fields != 0; }
    bool Has(Field field) const { return (fields & field) != 0; }
};

class CDacChannelSettings
{
public:
    // Mode codes 0 "Off" to 20 "Heater".
    static constexpr int32_t MODE_OFF = 0;
    static constexpr int32_t MODE_PULSE = 1;
    static constexpr int32_t MODE_TRAIN = 2;
    static constexpr int32_t MODE_CONSTANT = 3;
    static constexpr int32_t MODE_STEP = 4;
    static constexpr int32_t MODE_CUSTOM_VOLTAGE = 7;
    static constexpr int32_t MODE_HV_TRAIN = 8;
    static constexpr int32_t MODE_CUSTOM_TIME_VOLTAGE = 9;
    static constexpr int32_t MODE_S1_S2_S3 = 10;
    static constexpr int32_t MODE_AUDIO = 16;
    static constexpr int32_t MODE_HV_TISSUE = 18;
    static constexpr int32_t MODE_COUNT = 21;
    // High-voltage modes: the tissue stimulator's current bound (mA) and the
    // longest pulse of both (s).
    static constexpr float HV_TISSUE_LIMIT_MA = 100.0f;
    static constexpr float HV_PULSE_WIDTH_LIMIT = 0.01f;
    // A parameter line from a file holds at most this many custom points; outputs
    // keep a few thousand, never millions.
    static constexpr size_t MAX_CUSTOM_POINTS = 65536;

    CDacChannelSettings();
    // Copies every field but the derived ones (step increment, step count,
    // off-time floor), which the next derivation gives again.
    CDacChannelSettings(const CDacChannelSettings& other);
    CDacChannelSettings& operator=(const CDacChannelSettings& other);
    virtual ~CDacChannelSettings();
    void CopyFrom(const CDacChannelSettings& other);

    // Protocol defaults; entry flags, time-resolution code, start-with-recording,
    // capability record and custom points stay.
    void SetDefaults();
    // Time-base factor of the time-resolution code (output time step / base step).
    double GetUnitScale() const;
    // Clamps the record to its capability record (m_capabilities, which the
    // output's driver installs), whatever the mode: levels to the output's range
    // (HV Tissue: that range within -100..100 mA), both custom tables' levels to
    // that range and their times to 0..the longest segment, times and counts to
    // the output's limits, and a level or time that is not a number to the
    // nearest allowed value to 0. Every device writes its outputs from records
    // that went through it. Returns what it clamped.
    DacLimitClamps ClampToOutputLimits();
    // ClampToOutputLimits; 1 when a custom point changed, else 0.
    int ApplyLimits();
    // Derives the dependent values for the mode, then ApplyLimits (its result).
    int Update();
    // Update, returning what it clamped (the high-voltage modes' 10 ms pulse
    // included): what a user interface shows after it has handed a record over.
    DacLimitClamps UpdateAndClamp();
    // Rounds the times down to whole time steps of the output, then ApplyLimits.
    int QuantiseTimes();
    // A constant output at level (mode 3), then Update (its result).
    int SetConstantLevel(float level);
    // One step of the front-panel controls (bit pairs decrease / increase a
    // parameter by its shared step): 0 and nothing changed in mode 0, -1 and nothing
    // changed when bit 1 is set, else Update and bit 0 of the flags.
    int StepParameters(uint32_t flags);
    // Sets (operation 0), adds (1) or subtracts (2) the value to the parameter of
    // the change's kind, then ApplyLimits; 1 for kind 0, -1 for kind 1, else 0.
    int ApplyParamChange(const OutputParamChange& change);
    // Bit set of the fields that differ (bit 0 bipolar ... bit 24 amplitude);
    // raises amplitudeChanged when the amplitudes differ (never lowers it).
    uint32_t Compare(const CDacChannelSettings& other, bool& amplitudeChanged) const;
    // One-line texts of the protocol; empty for modes without one.
    wxString GetDescription() const;
    wxString GetLongDescription() const;

    // A stand-alone file of one record (the two parameter lines). SaveFile replaces
    // the file whole or not at all: false when it could not be written. LoadFile:
    // false, with the record at its defaults, when the file cannot be opened or holds
    // no parameter line.
    bool SaveFile(const wxString& path) const;
    bool LoadFile(const wxString& path);

    // The two parameter lines; true.
    bool WriteParameters(wxOutputStream& stream) const;
    // One record from its two lines: true when a parameter line was read; false at
    // a line whose key is "DAC_SETTINGS_END" (consumed), at the end of the stream,
    // or when no parameter line follows. The capability record is kept, so the
    // limits applied are those of the output the record belongs to.
    bool ReadParameters(wxInputStream& stream);
    // The same on a text reader already open on the stream (the settings block).
    bool ReadParameters(wxCLocaleTextInputStream& text);
    // The record as its lines give it, not yet held to any output's limits.
    bool ReadParametersAsWritten(wxCLocaleTextInputStream& text);

    // Shared step sizes of the stimulator tool panel (every default construction
    // sets them back to 1.0, 0.1 and 0.1; the parameter line carries them).
    static float GetFrequencyStep();
    static float GetAmplitudeStep();
    static float GetTimeStep();
    static void SetSteps(float frequencyStep, float amplitudeStep, float timeStep);

    // Fields, in record order (times in seconds, levels in the output's units).
    bool m_bipolar = false;
    bool m_start_with_recording = false;
    float m_delay = 0.0f;
    float m_amplitude = 0.0f;
    float m_stop_amplitude = 0.0f;
    float m_holding_level = 0.0f;
    int32_t m_pulse_count = 1;
    float m_pulse_width = 1.0f;
    float m_off_time = 0.0f;
    float m_frequency = 1.0f;
    int32_t m_repetitions = 1;
    float m_inter_train = 0.0f;
    float m_delay_level = 0.0f;
    float m_time_off_level = 0.0f;
    int32_t m_mode = MODE_OFF;
    uint32_t m_entry_flags = 0;  // low 4 bits used
    float m_duration = 1.0f;
    float m_step_increment = 0.0f;
    int32_t m_time_resolution = 0;
    float m_gain = 1.0f;
    float m_extra_interval1 = 0.0f; // milliseconds
    float m_extra_interval2 = 0.0f; // milliseconds
    int32_t m_source_channel = 0;
    int32_t m_step_count = 1;
    int32_t m_train_count = 1;
    int32_t m_s2_pulse_count = 0;
    int32_t m_s3_pulse_count = 0;
    DacOutputCapabilities m_capabilities;
    wxString m_file_name;
    std::vector<float> m_custom_points;
    bool m_off_time_floor = false;
    float m_points_per_unit = 0.0f;
};
