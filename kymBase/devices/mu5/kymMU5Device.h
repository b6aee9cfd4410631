#pragma once
// The MU5 family: QV-MU-NIVO (model 47), QV-SU2 (48) and QV-SU2T (49). Analog
// inputs with their mode tables, built-in outputs (two stimulators, the
// high-voltage stimulator, a digital port, an ECG simulator and an audio
// generator), a wireless peripheral with its own front end, and firmware
// updates in the field. Requests are vendor requests with printable codes;
// identity and status come back as a 16-byte status block (request 5).
//
// Everything the driver asks of the person at the computer (keys held at
// identification, progress windows, questions) and every wait goes through
// an IMu5Host, so that tests and the application each supply their own.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

#include "acquisition/Device.h"
#include "acquisition/DeviceEvents.h"
#include "channels/DacChannelSettings.h"

class IMu5Host
{
public:
    enum class EKey
    {
        Control,
        Shift,
        Tab
    };
    enum class EAnswer
    {
        Yes,
        No,
        Cancel
    };
    virtual ~IMu5Host() = default;
    virtual bool IsKeyHeld(EKey key) = 0;
    virtual void Wait(int milliseconds) = 0;
    // An application-modal progress window with 0..maximum.
    virtual void ProgressOpen(const wxString& title, const wxString& message, int maximum, bool canCancel) = 0;
    // False once the user cancelled.
    virtual bool ProgressUpdate(int value, const wxString& message) = 0;
    virtual void ProgressClose() = 0;
    virtual EAnswer AskYesNoCancel(const wxString& text, const wxString& caption) = 0;
    virtual void ShowMessage(const wxString& text, const wxString& caption) = 0;
    // A line for the message log the user can read.
    virtual void LogMessage(const wxString& text) = 0;
};

// The result of running an outside program to its end.
struct Mu5ProgramRun
{
    bool started = false;
    bool timedOut = false;
    int exitCode = -1; // 0 success; -1 not ended normally
    std::vector<wxString> lines;
};

class CkymMU5Device : public CDevice
{
public:
    static constexpr int MODEL_MU_NIVO = 47;
    static constexpr int MODEL_SU2 = 48;
    static constexpr int MODEL_SU2T = 49;
    static constexpr int MODEL_DFU_MU_NIVO = 10000;
    static constexpr int MODEL_DFU_SU2 = 10001;
    static constexpr int MODEL_DFU_SU2T = 10002;

    static constexpr int OUTPUT_S1 = 0;
    static constexpr int OUTPUT_S2 = 1;
    static constexpr int OUTPUT_HVS = 2;
    static constexpr int OUTPUT_DIO = 3;
    static constexpr int OUTPUT_SIM = 4;
    static constexpr int OUTPUT_AUDIO = 5;
    static constexpr int OUTPUTS = 6;
    static constexpr int TABLE_ENTRIES = 2048;
    static constexpr int BLOCK_BYTES = 512;
    static constexpr int LINK_WAIT_UPDATES = 500;
    static constexpr uint32_t PERIPHERAL_FIRMWARE_LIMIT = 512000;
    // Segments of the ECG simulator whose byte count fits the 16-bit request value.
    static constexpr int32_t MAX_SIMULATION_SAMPLES = 16383;
    // A firmware file for the main controller larger than this is not one.
    static constexpr int64_t MAX_MAIN_FIRMWARE_BYTES = 4 * 1024 * 1024;

    // Result of PreStartSetup when the wireless link never came up (or the
    // wait was cancelled): nothing is started.
    static constexpr int ERR_WIRELESS_LINK = vgf::ERR_HARDWARE_COMMUNICATION;

    enum Request : uint8_t
    {
        REQ_INFO = 0,
        REQ_SYNC_READ = 3,
        REQ_STATUS = 5,
        REQ_CALIBRATION = 6,
        REQ_MODULE = 100,
        REQ_RESTART = '?',
        REQ_SETUP = '2',
        REQ_INPUT_MODE = '3',
        REQ_REFRESH = '4',
        REQ_STOP = '5',
        REQ_START = '6',
        REQ_SYNC_DRIVE = '7',
        REQ_OUTPUT_KIND = '9',
        REQ_OUTPUT_START = ':',
        REQ_OUTPUT_HEADER = ';',
        REQ_OUTPUT_STOP = '<',
        REQ_CHANNEL_FLAGS = '=',
        REQ_PERIPHERAL_CONFIG = '>',
        REQ_SIM_START = 'A',
        REQ_ANNOUNCE = 'C',
        REQ_DONE = 'D',
        REQ_TEXT = 'E',
        REQ_WIRELESS_RESET = 'F',
        REQ_COLOUR = 'G',
        REQ_WIRELESS_UPDATE = 'H',
        REQ_ROUTE = 'J',
        REQ_INSTALL = '[',
    };

    // Opens the recorder at the index and identifies it.
    explicit CkymMU5Device(int deviceIndex);
    // A negative index makes a simulated device of the model (tables only).
    CkymMU5Device(int deviceIndex, int model);
    ~CkymMU5Device() override;

    // The host of every prompt and wait; null restores the default (no key
    // held, plain sleeps, no window, questions through the device interface).
    static void SetHost(IMu5Host* host);
    static IMu5Host& Host();
    // Where dfu-util is looked for: the standard program folders, unless a
    // test named a program.
    static void SetDfuUtilForTesting(const wxString& path);
    static wxString FindDfuUtil();
    // The firmware folder; a test may name its own.
    static void SetFirmwareFolderForTesting(const wxString& folder);
    static wxString FirmwareFolder();
    // Runs a program (full path, argument vector, no shell) to its end.
    static Mu5ProgramRun RunProgram(const std::vector<wxString>& argv, int limitSeconds);

    // ---- Device operations ----
    int UpdateFirmware() override;
    int ReadStimulatorControls() override;
    int GetPumpSpeed() override;
    int UpdatePeripheralFirmware() override;
    int UpdateHostFirmware() override;
    int ResetWirelessConnection() override;
    int SetColour(int colour) override;
    int SetPumpState(int state) override;
    int SetPumpSpeed(double speed, int mode) override;
    int ChangeOutputCommand(const CSequenceMessage::Command& command) override;
    int SetDigitalOutputs(int bits) override;
    int Stop() override;
    int StopOutputs() override;
    int StartDacs(uint32_t mask, bool fire, bool force) override;
    int StopDacs(uint32_t mask) override;
    int RestartSweep(int value) override;
    int StopSweep() override;
    bool ProbeSync(int level, int drive, int release) override;
    int PreStartSetup(wxStatusBar* statusBar) override;
    int ReadData(float* values, int capacity, int& frames, CDeviceMark* mark,
                 const std::atomic<bool>* runFlag) override;
    int TestHardware(int a, int b, int c) override;
    int GetDeviceReport(wxString& report) override;
    int StartAcquisition(int startArgument) override;
    int InitializeDevice() override;
    virtual int updateM451Firmware();

    // ---- Tables ----
    int CommonInitialization(int model, bool simulated);
    void SetMemberDefaults();

    // ---- Protocol pieces ----
    int RefreshStatus(bool refresh);
    int ReadCalibration();
    int SetInputMode();
    int SendChannelFlags();
    void BuildPeripheralConfig();
    // The channel mask as the recorder takes it (models 48 and 49 remap it).
    static uint64_t RecorderChannelMask(int model, uint64_t mask);
    // USB firmware F x 10^8 + M x 10^6 + HVS x 10^4 + WH x 100 + WP.
    static int64_t FirmwareNumber(int f, int m, int hvs, int wh, int wp);

    // ---- Outputs ----
    int SendDacParameters(int output, bool force, bool start);
    int SendHvsParameters(bool force, bool start);
    int SendDOUTParameters(bool force, bool start);
    int SendECGSimParameters(bool force);
    int SendAudioParameters(bool force);
    int WriteBlocks(uint32_t bytes, const uint8_t* data, int pauseMs);
    // DAC code of a level on S1 or S2 for the settings' range.
    uint16_t DacCode(int output, const CDacChannelSettings& settings, double level) const;
    // Appends one HVS pulse at the index (32-bit words) and advances it.
    void AppendHvsPulseWords(int& index, const CDacChannelSettings& settings, uint32_t code, uint32_t gap);
    // The HVS amplitude word of an amplitude in mA.
    static uint16_t HvsAmplitudeWord(double amplitude);

    // ---- Report ----
    wxString& GetStatusReport(wxString& text) const;

    // ---- State for callers and tests ----
    const std::array<uint8_t, 16>& GetIdentity() const { return m_identity; }
    const std::array<uint8_t, 16>& GetAcqSetup() const { return m_acq_setup; }
    const std::array<uint8_t, 64>& GetInputModeBlock() const { return m_input_mode; }
    const std::array<uint8_t, 64>& GetPeripheralConfig() const { return m_peripheral_config; }
    const std::array<uint8_t, 16>& GetChannelFlags() const { return m_channel_flags; }
    uint32_t GetOutputPoint(int output, int entry) const;
    const std::array<uint32_t, 16>& GetOutputHeader(int output) const { return m_output_headers.at(output); }
    const std::array<uint8_t, 16>& GetDoutHeader() const { return m_dout_header; }
    const std::array<uint8_t, 20>& GetHvsHeader() const { return m_hvs_header; }
    const std::array<uint8_t, 16>& GetAudioBlock() const { return m_audio_block; }
    const std::vector<int16_t>& GetToneTable() const { return m_tone_table; }
    int GetOutputEntries(int output) const { return m_output_entries.at(output); }
    int64_t GetFirmwareNumber() const { return m_firmware_number; }
    uint8_t GetUpdateFlags() const { return m_update_flags; }
    uint16_t GetRateDivider() const { return m_rate_divider; }
    int GetBytesPerSecond() const { return m_bytes_per_second; }
    int GetWirelessChannelCount() const { return m_wireless_channel_count; }
    const wxString& GetDeviceInformation() const { return m_device_info; }
    bool IsAds1192() const { return m_afe_is_ads1192; }
    bool IsPeripheralRev4() const { return m_peripheral_rev4; }
    uint8_t GetAccelerometerType() const { return m_accelerometer_type; }
    uint16_t GetDigitalOutputState() const { return m_digital_output_state; }
    uint16_t GetOutputEnableMask() const { return m_output_enable; }
    // Byte 2 of the hardware set-up word: the encoder's function (low nibble)
    // and its control step (high nibble).
    void SetStimulatorControlsSelector(uint8_t selector) { SetSetupByte(2, selector); }
    // Byte 0 of the hardware set-up word: how many digital lines are outputs.
    void SetChannelGroupCode(int code) { SetSetupByte(0, static_cast<uint8_t>(code)); }
    uint8_t GetSetupByte(int byte) const
    {
        return static_cast<uint8_t>((static_cast<uint32_t>(m_hardware_setup) >> (8 * byte)) & 0xFF);
    }
    double GetDacGain(int output) const { return m_dac_gain.at(output); }
    double GetDacOffset(int output) const { return m_dac_offset.at(output); }
    const wxString& GetLastSimulationFile() const { return m_last_simulation_file; }
    int GetLastLinkWaitUpdates() const { return m_link_wait_updates; }

    struct InputCalibration
    {
        std::array<uint16_t, 7> lowRaw{};
        std::array<uint16_t, 7> highRaw{};
        std::array<float, 7> lowValue{};
        std::array<float, 7> highValue{};
    };
    const InputCalibration& GetInputCalibration() const { return m_input_cal; }

private:
    bool Write(uint8_t request, uint16_t value, uint16_t index, uint16_t length, const uint8_t* data);
    // A request with the 8 bytes of the request buffer, byte 0 set.
    bool WriteByte(uint8_t request, uint16_t value, uint16_t index, uint8_t byte0);
    bool Read(uint8_t request, uint16_t value, uint16_t index, uint16_t length, uint8_t* data);
    void WaitMs(int milliseconds) const;
    void WaitWhilePending(uint32_t bit, int pollMs) const;
    void CopyStatusFields();
    void SetSetupByte(int byte, uint8_t value)
    {
        const uint32_t mask = 0xFFu << (8 * byte);
        m_hardware_setup = static_cast<int>((static_cast<uint32_t>(m_hardware_setup) & ~mask) |
                                            (static_cast<uint32_t>(value) << (8 * byte)));
    }
    int F() const { return m_identity[3]; }
    int M() const { return m_identity[6]; }
    int WH() const { return m_identity[7] & 0x0F; }
    int WP() const { return m_identity[7] >> 4; }
    int HvsFirmware() const { return m_identity[12]; }
    uint32_t StatusWord(int k) const;
    wxString ModelName() const;
    void PeripheralConfigPresets();
    int StartWirelessUpdate(bool hostPart);
    uint16_t Mu5Get16Hvs() const;
    void BuildInputs(int model);
    void BuildOutputs(int model);
    CDacChannelSettings CurrentSettings(int output);
    double TimeStep(const CDacChannelSettings& settings) const;
    void SendText(int index, const wxString& text);
    int DownloadTable(int output, int announceIndex, uint32_t bytes, int blocks, int pauseMs, int announceWaitMs);
    // Announces a download, sends its blocks and closes it with "done"; 31 when
    // the recorder refused the announce or a block, and then nothing is closed.
    int SendAnnouncedBlocks(uint16_t value, int announceIndex, const std::array<uint8_t, 8>& announce, uint32_t total,
                            const uint8_t* data, int pauseMs, int announceWaitMs);
    int CountSteps(double seconds, double dt) const;
    bool WirelessConfigured() const;
    // 0 after the outputs' download, the link and the start; otherwise why not.
    int ConfigureAndStart(int a);
    wxString MainFirmwareFile() const;

    // Output tables: per output 2048 entries of a 16-bit level and a 16-bit count.
    std::array<std::array<uint32_t, TABLE_ENTRIES>, OUTPUTS> m_output_points{};
    std::array<int, OUTPUTS> m_output_entries{};
    std::array<std::array<uint32_t, 16>, 2> m_output_headers{};
    std::array<uint8_t, 16> m_dout_header{};
    std::array<uint8_t, 20> m_hvs_header{};
    std::array<uint8_t, 16> m_audio_block{};
    std::array<uint8_t, 16> m_audio_sent{};
    bool m_audio_sent_valid = false;
    std::vector<int16_t> m_tone_table;
    std::array<uint16_t, 2> m_stim_cal_zero{};
    std::array<uint16_t, 2> m_stim_cal_span{};
    std::array<double, 2> m_dac_gain{};
    std::array<double, 2> m_dac_offset{};
    InputCalibration m_input_cal;
    std::array<uint8_t, 64> m_peripheral_config{};
    std::array<uint8_t, 16> m_identity{};
    std::array<uint8_t, 64> m_cal_block{};
    std::array<uint8_t, 64> m_input_mode{};
    std::array<uint8_t, 16> m_acq_setup{};
    std::array<uint8_t, 64> m_request_buffer{};
    std::array<uint8_t, 16> m_channel_flags{};
    // Zero-padded copy of a table for the bulk pipe (whole 512-byte blocks).
    std::vector<uint8_t> m_send_buffer;
    uint8_t m_accelerometer_type = 68;
    bool m_afe_is_ads1192 = false;
    bool m_peripheral_rev4 = false;
    std::vector<CDacChannelSettings> m_output_settings;
    wxString m_peripheral_firmware_file;
    std::array<wxString, 3> m_usb_firmware_files;
    int32_t m_latest_usb_version = 19;
    int32_t m_latest_m451_version = 15;
    int32_t m_latest_ble_host_version = 14;
    int32_t m_latest_ble_peripheral_version = 10;
    wxString m_last_simulation_file;
    int64_t m_firmware_number = 0;
    uint8_t m_update_flags = 0;
    uint16_t m_rate_divider = 1;
    int m_bytes_per_second = 100;
    int m_wireless_channel_count = 0;
    uint64_t m_sent_channel_mask = 0;
    uint16_t m_output_enable = 0;
    uint16_t m_digital_output_state = 0;
    int m_battery_level = -1;
    int m_start_count = 0;
    int m_link_wait_updates = 0;
    wxString m_device_info;
    wxString m_battery_text;
    wxString m_encoder_text;
    wxString m_baro_text;
    bool m_simulated = false;
};
