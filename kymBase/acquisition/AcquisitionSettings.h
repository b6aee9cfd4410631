#pragma once
// The record of how a recording is taken: sampling speed, acquisition mode, start,
// stop and trigger conditions, sweeps, the channels of every kind with their units
// settings and in-use state, the computed-channel definitions, the stimulator
// settings of the outputs, what the connected devices offer, and the facts noted
// when a recording starts. The data module holds the current one; every block keeps
// a copy, written into and read back from the data file as the data-file header
// (BEGIN_HEADER ... END_HEADER) and the acquisition-settings block
// (BEGIN_ACQUISITION_SETTINGS ... END_ACQUISITION_SETTINGS).
//
// A plain value type: the fields are public and copied whole.
//
// Channel numbers name every channel of the system:
//   0 to 63     analog input k        -> m_ain_settings[k]   (64 names analog entry 64)
//   65 to 95    output k = 65 + k     -> m_dac_settings[k]
//   96 to 127   digital input k       -> m_din_settings[k]
//   128 and up  computed channel k    -> m_comp_settings[k]
// The in-use masks are derived from the entries' option indices (-1 off).
#include <atomic>
#include <bitset>
#include <cstdint>
#include <map>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "acquisition/ERGStimSetting.h"
#include "acquisition/RecordingIdentity.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DacChannelSettings.h"
#include "analysis/CompChannelSettings.h"
#include "foundation/ResultCodes.h"

class wxInputStream;
class wxOutputStream;
class CKymOnlineCalcData;

// The SWEEP_INFO values, as one value.
struct SweepInfo
{
    int32_t sweep_count = 0;       // number of sweeps
    float sweep_delay = 0.0f;      // delay between sweeps, seconds
    uint32_t sweep_identifier = 0; // high 16 bits: recording group; low 16 bits: index within it
    int32_t save_every = 0;        // save the data file every N blocks
};

// What the settings reader asks the application when it reads a settings file:
// whether to convert the channel layout of an older recorder (the application
// offers it only while the Ctrl key is held down, with a Yes/No/Cancel question),
// and a message to show. Without a host no conversion is offered.
class ISettingsConversionHost
{
public:
    virtual ~ISettingsConversionHost() = default;
    // True only when the user answered Yes.
    virtual bool AskConversion(const wxString& caption, const wxString& message) = 0;
    virtual void ShowMessage(const wxString& caption, const wxString& message) = 0;
};

// A field of a recording block that the acquisition worker writes while the
// window reads it: a store publishes with release ordering and a load acquires,
// so what the value stands for is seen written. On x86 both are plain moves, no
// locked instruction; a copy takes the value as it stands.
template <typename T>
class CPublished
{
public:
    CPublished(T value = T()) : m_value(value) {}
    CPublished(const CPublished& other) : m_value(other.Load()) {}
    CPublished& operator=(const CPublished& other)
    {
        Store(other.Load());
        return *this;
    }
    T Load() const { return m_value.load(std::memory_order_acquire); }
    void Store(T value) { m_value.store(value, std::memory_order_release); }

protected:
    std::atomic<T> m_value;
};

// The recorded sample count per channel, raised sample by sample while the
// window reads the block's duration and fills its display.
class CPointCount : public CPublished<int32_t>
{
public:
    using CPublished::CPublished;
    CPointCount& operator=(int32_t value)
    {
        Store(value);
        return *this;
    }
    operator int32_t() const { return Load(); }
    // The writer's own step: it alone stores, so its last value is read back
    // unordered and the sum published, one load and one store.
    void Advance(int32_t by) { m_value.store(m_value.load(std::memory_order_relaxed) + by, std::memory_order_release); }
};

// The block's start time, set again by the worker at each sweep it buffers
// while the window labels its time axis from it: kept as the date's
// milliseconds, the invalid date as the toolkit's own mark for it.
class CStartTime : public CPublished<int64_t>
{
public:
    CStartTime() : CPublished(INVALID) {}
    CStartTime& operator=(const wxDateTime& time)
    {
        Store(time.IsValid() ? static_cast<int64_t>(time.GetValue().GetValue()) : INVALID);
        return *this;
    }
    operator wxDateTime() const { return Get(); }
    wxDateTime Get() const
    {
        const int64_t value = Load();
        return value == INVALID ? wxDateTime() : wxDateTime(wxLongLong(value));
    }
    bool IsValid() const { return Get().IsValid(); }
    wxString Format(const wxString& format) const { return Get().Format(format); }
    bool operator==(const CStartTime& other) const { return Load() == other.Load(); }

private:
    static constexpr int64_t INVALID = INT64_MIN;
};

class CAcquisitionSettings
{
public:
    // Channel numbers of the per-block 256-entry channel tables.
    static constexpr int FIRST_OUTPUT_CHANNEL = 65;
    static constexpr int FIRST_DIGITAL_INPUT_CHANNEL = 96;
    static constexpr int FIRST_COMPUTED_CHANNEL = 128;
    static constexpr int CHANNEL_TABLE_SIZE = 256;
    // Longest lists a file may give (the numbering's room for each kind).
    static constexpr int MAX_ANALOG_INPUTS = 65;
    static constexpr int MAX_OUTPUTS = 32;
    static constexpr int MAX_DIGITAL_INPUTS = 32;
    static constexpr int MAX_COMPUTED_CHANNELS = CHANNEL_TABLE_SIZE - FIRST_COMPUTED_CHANNEL;
    static constexpr int MAX_OUTPUT_SETTINGS = 32;

    static constexpr double HEADER_VERSION = 26.021;
    // Start modes 0 "User" .. 4 "Digital Input"; acquisition modes 0 "Chart" ..
    // 4 "Chart:Multiple"; stop modes 0 "User", 1 "Timed".
    static constexpr int START_MODE_COUNT = 5;
    static constexpr int ACQUISITION_MODE_COUNT = 5;
    static constexpr int STOP_MODE_COUNT = 2;

    // Result of the reader when the block was damaged: a count or an index outside
    // its range (the value was not taken), or the stream ended before the block's
    // end line. Whatever was read up to then stays set.
    static constexpr int ERR_SETTINGS_INDEX = vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    static constexpr int ERR_SETTINGS_TRUNCATED = vgf::ERR_OPEN_FILE_READ;
    static constexpr int ERR_HEADER_CHANNEL_COUNT = vgf::ERR_HEADER_CHANNEL_COUNT;

    CAcquisitionSettings();
    CAcquisitionSettings(const CAcquisitionSettings& other);
    CAcquisitionSettings& operator=(const CAcquisitionSettings& other);
    virtual ~CAcquisitionSettings();

    void SetDefaults();

    // ---- channel lists and masks
    // Recomputes the in-use masks and the shown bits of analog inputs, outputs and
    // digital inputs from the option indices; with ensureShown switches on the
    // first four analog inputs when nothing (computed channels included) is shown.
    void UpdateChannelMasks(bool ensureShown);
    // Number -> title of every channel in use or shown, and of every computed one.
    void GetChannelTitleMap(std::map<int, wxString>& titles);
    // The entry a channel number names; null when there is none.
    CChannelUnitsSettings* GetChannelSettings(int channelNumber);
    const CChannelUnitsSettings* GetChannelSettings(int channelNumber) const;
    CChannelUnitsSettings* GetUnitsSettings(int channelNumber) { return GetChannelSettings(channelNumber); }
    const CChannelUnitsSettings* GetUnitsSettings(int channelNumber) const { return GetChannelSettings(channelNumber); }
    // The entry's title; the translated "None" for a number without an entry.
    wxString GetChannelTitle(int channelNumber) const;
    // Option 0 switches the channel off, option n selects option n - 1; an option
    // outside the entry's option list changes nothing.
    void SetChannelOption(int channelNumber, int option);
    // Fits the lists to the device counts; 0.
    int AdjustChannelLists(bool trim);
    // Lets go of every hardware channel the entries name. The devices own those
    // channels: once they are replaced (a new search, a stand-in, a playback
    // file) an entry must not reach one, nor a copy of it. What the entries hold
    // themselves (titles, calibration, modes) stays.
    void DetachHardwareChannels();

    // ---- devices
    void SetDeviceInfo(const wxString& names, const wxString& ids, const wxString& unused, const wxString& report);
    void GetDeviceNameSN(wxString& names, wxString& ids) const;
    void ClearDeviceNameSN();

    // ---- reports (acquisition/SettingsReport.cpp). A negative recorded time means
    // m_num_points / m_speed; the full report then adds the computed-channel definitions.
    void WriteSettingsReport(wxString& text, double recordedSeconds) const;
    void WritePropertiesReport(wxString& text, double recordedSeconds) const;

    // ---- start of a recording
    // Stores the pressure and publishes it program-wide (read by the online
    // mixing-chamber calculation on the acquisition worker).
    void SetStartBarometricPressure(int32_t mmHg);
    int32_t GetStartBarometricPressure() const { return m_barometric_pressure; }
    // The pressure last published, mmHg; -1 when none was read.
    static float GetPublishedBarometricPressure();
    // Recording group + 1, index within the group 1; the new value.
    uint32_t NextRecordingIndex();
    // Pulse count, period and delay of the first output in pulse mode; 1, 0 and 0
    // when there is none.
    float GetPulseProtocol(int& pulses, float& period) const;
    // Keeps the record and derives the first four outputs, the started outputs and
    // the sweep values from it.
    void SetERGStimParameters(const ERGStimSetting& stim);
    // Updates the kept record from the first four outputs and the sweep values.
    const ERGStimSetting& GetERGStimParameters();

    // ---- text formats
    // 0, or 15 when the stream cannot be written (nothing written then).
    int WriteHeader(wxOutputStream& stream) const;
    // 0; 25 when NUM_CHANNELS disagrees with the masks read or a mask was not a
    // bit string (that line is then skipped).
    int ReadHeader(wxInputStream& stream);
    // Header and block; a negative display time leaves out the DSPL_TIME line.
    // 0, or 15 when the stream cannot be written.
    int WriteSettings(wxOutputStream& stream, double displayTime, int display1, int display2) const;
    // Defaults, then header and block. Missing lines keep their defaults, unknown
    // lines are skipped. 0; ERR_SETTINGS_INDEX when a count or index was out of
    // range; ERR_SETTINGS_TRUNCATED when the block's end line was missing. The
    // hardware code ("SU2", ...) selects which older layout may be converted.
    int ReadSettings(wxInputStream& stream, double& displayTime, int& display1, int& display2,
                     const wxString& hardwareCode);
    // The block readers' form: no display values, no hardware code.
    int ReadSettings(wxInputStream& stream);

    // The application's answerer of the conversion questions (none by default).
    static void SetConversionHost(ISettingsConversionHost* host);

    // ---- accessors kept for the block model
    double GetSpeed() const { return m_speed; }
    void SetSpeed(double speed) { m_speed = speed; }
    // The fastest speed, in samples per second on each input, that the recorders
    // sample at with `analog_in_use` analog inputs recording: their maximum, or
    // that maximum shared among those inputs where they share one converter; 0
    // when no maximum is known. A recorder set up for a faster speed samples at
    // this one.
    double GetHighestSpeed(int analog_in_use) const;
    wxDateTime GetStartTime() const { return m_start_time; }
    void SetStartTime(const wxDateTime& time) { m_start_time = time; }
    int32_t GetPointCount() const { return m_num_points; }
    void SetPointCount(int32_t count) { m_num_points = count; }
    // Only the writer of the count (the worker while it records).
    void AdvancePointCount(int32_t by) { m_num_points.Advance(by); }
    // The block's title: the text kept beside the acquisition mode.
    const wxString& GetTitle() const { return m_acquisition_mode_text; }
    void SetTitle(const wxString& title) { m_acquisition_mode_text = title; }

    uint64_t GetAnalogChannelBits() const { return m_analog_used; }
    void SetAnalogChannelBits(uint64_t bits) { m_analog_used = bits; }
    uint64_t GetOutputChannelBits() const { return m_dac_used; }
    void SetOutputChannelBits(uint64_t bits) { m_dac_used = static_cast<uint32_t>(bits); }
    uint64_t GetDigitalInputChannelBits() const { return m_din_used; }
    void SetDigitalInputChannelBits(uint64_t bits) { m_din_used = static_cast<uint32_t>(bits); }
    bool IsAnalogChannelUsed(int index) const { return index >= 0 && index < 64 && ((m_analog_used >> index) & 1u); }
    bool IsOutputChannelUsed(int index) const { return index >= 0 && index < 32 && ((m_dac_used >> index) & 1u); }
    bool IsDigitalInputChannelUsed(int index) const { return index >= 0 && index < 32 && ((m_din_used >> index) & 1u); }
    void SetAnalogChannelUsed(int index, bool used);
    void SetOutputChannelUsed(int index, bool used);
    void SetDigitalInputChannelUsed(int index, bool used);

    std::vector<CChannelUnitsSettings>& GetAnalogUnitsSettings() { return m_ain_settings; }
    const std::vector<CChannelUnitsSettings>& GetAnalogUnitsSettings() const { return m_ain_settings; }
    std::vector<CChannelUnitsSettings>& GetOutputUnitsSettings() { return m_dac_settings; }
    const std::vector<CChannelUnitsSettings>& GetOutputUnitsSettings() const { return m_dac_settings; }
    std::vector<CChannelUnitsSettings>& GetDigitalInputUnitsSettings() { return m_din_settings; }
    const std::vector<CChannelUnitsSettings>& GetDigitalInputUnitsSettings() const { return m_din_settings; }
    std::vector<CChannelUnitsSettings>& GetComputedUnitsSettings() { return m_comp_settings; }
    const std::vector<CChannelUnitsSettings>& GetComputedUnitsSettings() const { return m_comp_settings; }
    std::vector<CCompChannelSettings>& GetCompChannelSettings() { return m_comp_channels; }
    const std::vector<CCompChannelSettings>& GetCompChannelSettings() const { return m_comp_channels; }
    // Null when the number is not a computed channel with a definition.
    CCompChannelSettings* GetCompChannelSettings(int channelNumber);
    // The definition of a new computed channel picked from a function menu (command
    // identifier) for a source channel, and the new channel's units; see
    // CComputedChannelDefaults.
    CCompChannelSettings MakeCompChannelSettings(int32_t command, int32_t sourceChannel,
                                                 CChannelUnitsSettings& units) const;

    SweepInfo GetSweepInfo() const;
    void SetSweepInfo(const SweepInfo& info);
    uint32_t GetSweepIdentifier() const { return m_recording_index; }

    // ---- fields (defaults after SetDefaults)
    double m_version = 0.0;                  // 26.021; always written as such
    double m_speed = 0.0;                    // 100 samples per second per channel
    double m_requested_speed = 0.0;          // -1; not written
    uint64_t m_analog_used = 0;              // 0x1F
    uint32_t m_dac_used = 0;                 // 0; outputs 32 and up land on m_din_used
    uint32_t m_din_used = 0;                 // 0
    std::bitset<CHANNEL_TABLE_SIZE> m_displayed; // channels 0 to 3; bit n: number n shown
    std::bitset<128> m_analog_device_ends;   // bit n: a device's analog inputs end at count n
    uint64_t m_dac_device_ends = 0;          // bit n: a device's outputs end at count n
    uint32_t m_device_flags = 0;
    int32_t m_start_mode = 0;
    int32_t m_trigger_channel = 0;           // -1
    int32_t m_stop_mode = 0;
    float m_stop_time = 0.0f;
    int32_t m_trigger_condition = 0;         // 4
    float m_trigger_high = 0.0f;             // 10
    float m_trigger_low = 0.0f;              // -10
    float m_pretrigger_ms = 0.0f;
    int32_t m_start_outputs = 0;             // 1
    int32_t m_acquisition_mode = 0;
    wxString m_acquisition_mode_text;
    int32_t m_num_sweeps = 0;                // 1
    float m_sweep_delay = 0.0f;
    int32_t m_start_delay_samples = 0;       // working value, never stored
    int32_t m_audio_channel = 0;             // -1
    uint32_t m_recording_index = 0;          // high 16: group; low 16: index
    int32_t m_save_every_blocks = 0;
    CStartTime m_start_time;                 // invalid; written by the worker at each buffered sweep
    int32_t m_num_analog_inputs = 0;
    int32_t m_num_outputs = 0;
    int32_t m_num_digital_inputs = 0;
    int32_t m_num_digital_outputs = 0;
    float m_max_rate = 0.0f;
    bool m_rate_is_aggregate = false;
    wxString m_device_names;
    wxString m_device_ids;
    wxString m_device_report;
    wxString m_pc_user_name;
    wxString m_start_text;
    wxString m_settings_name;
    CPointCount m_num_points = 0;            // written by the worker while it records
    int32_t m_binary_data = 0;
    int32_t m_barometric_pressure = 0;       // -1 when none was read
    bool m_options_flag = false;
    std::vector<CChannelUnitsSettings> m_ain_settings;
    std::vector<CChannelUnitsSettings> m_dac_settings;
    std::vector<CChannelUnitsSettings> m_din_settings;
    std::vector<CChannelUnitsSettings> m_comp_settings;
    std::vector<CCompChannelSettings> m_comp_channels;
    std::vector<CDacChannelSettings> m_output_settings;
    // The output records as the last settings block read wrote them, before the
    // limits of the outputs connected then: what settings bound to no output
    // (a block's, a document kept from another recorder) go on holding.
    std::vector<CDacChannelSettings> m_output_settings_as_written;
    // Puts those in place of the records held to the limits, and forgets them.
    void TakeOutputsAsWritten();
    // The data module's online calculation records; not owned.
    std::vector<CKymOnlineCalcData*>* m_calc_data_list = nullptr;
    uint32_t m_hardware_setup = 0;
    ERGStimSetting m_erg_stim;
    // What the file a block was imported from said of its recording; empty for
    // a recording made here. Written in the header only when not empty.
    CRecordingIdentity m_identity;

private:
    static std::atomic<float> s_barometric_pressure;
    static std::atomic<ISettingsConversionHost*> s_conversion_host;
};
