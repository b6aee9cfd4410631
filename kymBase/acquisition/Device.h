#pragma once
// The abstract acquisition device: one object per connected recorder (or
// simulated recorder, or playback file). Every hardware family derives from it
// and overrides as much of the fixed table of device operations as it can; the
// base answers the rest ("not provided", "not supported", or a harmless 0).
//
// The base owns the device's identity, its channel tables, its USB transport,
// its place in a chain of synchronised recorders and the per-recording values
// that DeviceSetup works out from the acquisition settings (active channels,
// masks, oversampling, rate, read-frame size, read buffer).
//
// Threads: discovery, set-up, start and stop run on the GUI thread; ReadData
// and queued output changes on the acquisition worker. The data module never
// reconfigures a device while the worker reads it, so the per-recording
// values are written before the worker starts and only read by it. The
// transport's reader thread touches only the transport.
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

#include "acquisition/AnalogInChannel.h"
#include "acquisition/USB.h"
#include "channels/DacChannel.h"
#include "channels/DigInputChannel.h"
#include "channels/OutputParamChange.h"
#include "channels/SequenceMessage.h"
#include "foundation/ResultCodes.h"

class CAcquisitionSettings;
class CDacChannelSettings;
class COstraDev;
class wxInputStream;
class wxStatusBar;

// Queued by a device to itself when its test-report text or its hardware text
// changed; nobody in the base handles it, so it goes on to the application,
// which refreshes the hardware text on the GUI thread.
wxDECLARE_EVENT(DEVICE_EVT_HARDWARE_NAME, wxCommandEvent);

// What the device base needs of the user interface: the few questions and
// messages of drivers. The application installs one; without it questions are
// answered "no", messages go to the diagnostic log only, and nothing blocks.
// Self-tests call it from the acquisition worker: the implementation shows the
// box on the GUI thread and waits for the answer.
class IDeviceUserInterface
{
public:
    virtual ~IDeviceUserInterface() = default;
    // A yes/no question; true for yes.
    virtual bool AskYesNo(const wxString& text, const wxString& caption) = 0;
    // An OK message box.
    virtual void ShowMessage(const wxString& text, const wxString& caption) = 0;
    // The HTML message dialog (firmware-update instructions); true when confirmed.
    virtual bool ShowHtmlMessage(const wxString& html, const wxString& title) = 0;
    // A Yes/No/Cancel question: 1 yes, 0 no, -1 cancel. An interface without
    // the three buttons asks yes/no (never cancelled).
    virtual int AskYesNoCancel(const wxString& text, const wxString& caption) { return AskYesNo(text, caption) ? 1 : 0; }
    // A modal progress window with an abort button (gas calibration, warm-up):
    // BeginProgress opens it, UpdateProgress shows a value and a message and
    // returns false once the user pressed abort, EndProgress closes it. Without
    // a window nothing is shown and nothing is aborted.
    virtual void BeginProgress(const wxString& /*title*/, const wxString& /*message*/, int /*range*/) {}
    virtual bool UpdateProgress(int /*value*/, const wxString& /*message*/) { return true; }
    virtual void EndProgress() {}
    // Whether the Shift key is held down now; false without a keyboard.
    virtual bool IsShiftDown() { return false; }
};

// A mark a device reports with its data (kind 1, "reported by a device"). The
// text is cleaned on the way in, like every mark text, so that it can never
// break a mark line or field.
class CDeviceMark
{
public:
    // Position in delivered frames of this read; -1 when no mark is reported.
    int GetPosition() const { return m_position; }
    const wxString& GetText() const { return m_text; }
    bool IsSet() const { return m_position >= 0; }
    void Set(int position, const wxString& text);
    void Clear();

private:
    int m_position = -1;
    wxString m_text;
};

class CDevice : public wxEvtHandler
{
public:
    // Below this product of maximum rate and active channels the maximum rate
    // is raised (to a standard rate).
    static constexpr float RATE_FLOOR_PRODUCT = 400000.0f;

    CDevice();
    explicit CDevice(int deviceIndex);
    // Copies identity and configuration only: no channel tables, no read
    // buffer, a fresh closed transport.
    CDevice(const CDevice& other);
    CDevice& operator=(const CDevice& other);
    ~CDevice() override;

    // ---- The device operations, in table order ----
    virtual int UpdateFirmware();                                    // 0
    virtual int ReadStimulatorControls();                            // 0
    virtual int GetDeviceNameSN(wxString& nameSerial);               // 10 without serial
    virtual int GetPumpSpeed();                                      // m_pump_speed
    virtual int GetStimulatorCalibration(int value);                 // 11
    virtual int UpdatePeripheralFirmware();                          // 11
    virtual int UpdateHostFirmware();                                // 11
    virtual int ResetWirelessConnection();                           // 11
    virtual int SetColour(int colour);                               // 11
    virtual int CalibrateGasAnalyzer();                              // 0
    // The calibration with a gas of these O2 and CO2 percentages; devices
    // that take no gas values run the plain calibration.
    virtual int CalibrateGasAnalyzer(float o2Percent, float co2Percent);
    virtual int CalibrateSensor();                                   // 0
    virtual bool WaitForWarmup();                                    // false
    virtual int SetPumpState(int state);                             // 0
    virtual int SetPumpSpeed(double speed, int mode);                // 0
    virtual int ChangeOutputSetting(const OutputParamChange& change); // 0
    // Applies the changes of this device's outputs to the settings they play. 0.
    virtual int ApplyOutputChanges(const OutputParamChangeList& changes);
    virtual int CheckDevice();
    virtual int SetDigitalOutputs(int bits);                         // 6
    virtual int Stop();                                              // 6
    virtual int StopOutputs();                                       // 6
    virtual int StartDacs(uint32_t mask, bool fire, bool custom);    // 0
    virtual int StopDacs(uint32_t mask);                             // 0
    virtual int RestartSweep(int value);                             // 6
    virtual int StopSweep();                                         // 6
    virtual bool ProbeSync(int level, int drive, int readOnly);      // false
    virtual int PreStartSetup(wxStatusBar* statusBar);               // 0
    // Delivers whole frames, one float per active channel in channel order.
    // frames: in the number wanted (below 1: whatever is there), out the
    // number delivered; capacity: values that fit at `values`. While *runFlag
    // is true a driver may wait in 10 ms steps for enough data. A driver that
    // reports a mark with the data fills `mark` (may be null). Results: 0, -3
    // no data yet, 49 not acquiring, 17 the transport failed, 6 not provided.
    virtual int ReadData(float* values, int capacity, int& frames, CDeviceMark* mark,
                         const std::atomic<bool>* runFlag);
    virtual wxString GetFileName();                                  // empty
    virtual int LoadPlaybackFile(wxInputStream& stream, const wxString& memberName); // 0
    virtual int TestHardware(int a, int b, int c);                   // 0
    virtual int PollDevice();                                        // 0
    virtual int SetUpdateRate(int periodMs);
    virtual int GetDeviceReport(wxString& report);                   // 0
    virtual int SetCalibrationValues(double a, double b, double c, int mode);
    // Two-point gas analyser calibration (O2 slope, O2 offset, CO2 slope, CO2
    // offset) for the device's own gas readings; 6 when the device has none.
    virtual int SetGasCalibrationValues(float o2Slope, float o2Offset, float co2Slope, float co2Offset);
    virtual int StartAcquisition(int startArgument);                 // 6
    virtual int InitializeDevice();                                  // 7
    // The output command of the user interface: one step command per output
    // (program-wide numbering) and the digital-output bits to set and to keep.
    // Runs on the acquisition worker. 0.
    virtual int ChangeOutputCommand(const CSequenceMessage::Command& command);

    // ---- Called by the acquisition module ----
    int FindDevice(int index);
    // Sets the device up for one recording from the settings; 0, or 14 when a
    // lone device has no active channel.
    int DeviceSetup(CAcquisitionSettings& settings, int framesPerRead, int deviceCount);
    // The device's half of building the settings from the devices.
    int GetDeviceAcquisitionSettings(CAcquisitionSettings& settings);
    int StartDevice(int startArgument);
    int GetFramesPerRead() const;
    // Output settings between this device's output table and the settings'
    // list (entry m_first_output + i for output i).
    void GetDacSettings(std::vector<CDacChannelSettings>& list);
    void SetDacSettings(std::vector<CDacChannelSettings>& list);
    // A constant level on the selected outputs (bit k = this device's output
    // k, the first 16), which are then started.
    int SetDacLevel(int mask, float level, int flag);
    int StartDacsGlobal(uint32_t mask, bool fire, bool custom);
    int StopDacsGlobal(uint32_t mask);
    bool ShowHtmlMessage(const wxString& html, const wxString& title);

    // ---- Identity ----
    const wxString& GetDeviceName() const { return m_name; }
    void SetDeviceName(const wxString& name) { m_name = name; }
    const wxString& GetSerial() const { return m_serial; }
    void SetSerial(const wxString& serial);
    int GetDeviceIndex() const { return m_device_index; }
    int GetModel() const { return m_model; }
    wxString GetDeviceID() const;
    // 400..1000 mmHg as read with valid = true; otherwise 760 with valid = false.
    int GetBarometricPressure(bool& valid) const;
    CAnalogInChannel* GetAnalogChannel(int index);
    uint32_t GetFirstDigitalInputBits();
    void SetFirstDevice(bool first);
    void SetLastDevice(bool last);
    bool IsFirst() const { return m_is_first; }
    bool IsLast() const { return m_is_last; }
    bool IsEnabled() const { return m_enabled; }
    int GetSyncMode() const { return m_sync_mode; }
    void SetSyncMode(int mode) { m_sync_mode = mode; }
    int GetSyncFamily() const { return m_sync_family; }
    int GetSyncPosition() const { return m_sync_position; }
    void SetSyncPosition(int position) { m_sync_position = position; }
    uint16_t GetSyncFlags() const { return m_sync_flags; }
    // For the acquisition module: the sync probe bits, the hardware set-up
    // word, the driver's device flag and its message text.
    void SetSyncFlags(uint16_t flags) { m_sync_flags = flags; }
    int GetHardwareSetup() const { return m_hardware_setup; }
    void SetHardwareSetup(int setup) { m_hardware_setup = setup; }
    bool GetDriverFlagA() const { return m_driver_flag_a; }
    // Moves the message text out and leaves it empty.
    wxString TakeAuxText()
    {
        wxString text;
        text.swap(m_aux_text);
        return text;
    }
    int GetFirmwareVersion() const { return m_firmware_version; }
    int GetDeviceValue() const { return m_device_value; }
    int GetOstraEnabled() const { return m_ostra_enabled; }
    void SetOstraEnabled(int enabled) { m_ostra_enabled = enabled; }
    const wxString& GetTestReport() const { return m_test_report; }

    // ---- Per-recording values (after DeviceSetup) ----
    int GetActiveTotal() const { return m_active_total; }
    int GetActiveAnalogCount() const { return m_active_analog_count; }
    int GetActiveOutputCount() const { return m_active_output_count; }
    int GetActiveDinCount() const { return m_active_din_count; }
    int GetOversampling() const { return m_oversampling; }
    float GetRate() const { return m_rate; }
    float GetMaxRate() const { return m_max_rate; }
    uint64_t GetAnalogMask() const { return m_analog_mask; }
    uint32_t GetOutputMask() const { return m_output_mask; }
    uint32_t GetDinMask() const { return m_din_mask; }
    int GetReadFrameBytes() const;
    size_t GetReadBufferBytes() const { return m_read_buffer.size() * sizeof(uint16_t); }
    int GetStopValue() const { return m_stop_value; }
    uint16_t GetStartOutputs() const { return m_start_outputs; }
    int GetUpdateDivisor() const { return m_update_divisor; }

    // ---- Channel tables ----
    std::vector<CAnalogInChannel>& GetAnalogChannels() { return m_analog_channels; }
    std::vector<CDacChannel>& GetOutputChannels() { return m_output_channels; }
    std::vector<CDigInputChannel>& GetDigitalInputChannels() { return m_din_channels; }
    int GetFirstAnalog() const { return m_first_analog; }
    int GetFirstOutput() const { return m_first_output; }
    int GetFirstDin() const { return m_first_din; }
    int GetFirstDigitalOutput() const { return m_first_digital_output; }

    CUSB& GetUsb() { return m_usb; }

    // The program's user interface for drivers' questions; null for none.
    static void SetUserInterface(IDeviceUserInterface* ui);
    static IDeviceUserInterface* GetUserInterface();
    // Outputs of all devices as the last settings fill counted them (4 at start).
    static int GetOutputChannelCount();

    // The standard rate list entry at or below a rate (the lowest entry when
    // the rate is below all of them).
    static float StandardRateAtOrBelow(float rate);

protected:
    // Writes "<name>() entered\n" style lines while logging is on.
    static void Log(const wxString& line);
    // The shape every sweep stop takes: while the transport is open, the
    // reader pauses, the recorder gets a moment, then `stop` sends the
    // driver's own stop request. 0.
    template <typename SendStop>
    int StopSweepWith(SendStop stop)
    {
        if (PauseReadingForStop())
            stop();
        return vgf::RESULT_OK;
    }
    // The shape every sweep restart takes: while the transport is open,
    // `start` sends the driver's own start requests and the ring is emptied
    // of the last sweep's bytes. A recorder that did not take its start
    // sends nothing, so the sweep must not seem to run: `start` gives false
    // for a request not sent (9 then), or a result code of its own steps.
    template <typename SendStart>
    int RestartSweepWith(SendStart start)
    {
        if (!m_usb.IsOpen())
            return vgf::RESULT_OK;
        const auto sent = start();
        m_usb.ResetBuffer();
        if constexpr (std::is_same_v<std::remove_const_t<decltype(sent)>, bool>)
            return sent ? vgf::RESULT_OK : vgf::ERR_SENDING_COMMAND;
        else
            return sent;
    }
    // The end of every driver's start: the recorder is checked (its result
    // when not 0), then the transport's reader starts at the driver's rate.
    int CheckAndStartReading(int bytesPerSecond, uint32_t startOffset = 0);
    // The outputs' half of an output command: each of the first `outputs`
    // outputs steps its programme by the command's flags; those that ask to
    // start are started together, then those that ask to stop are stopped.
    int StepOutputs(const CSequenceMessage::Command& command, size_t outputs);
    // The send half of every StartDacs: each output of the first `outputs` in
    // `mask` is sent its programme by `send`; the result is the outputs the
    // recorder took. One it refused (31) is left out, so that it is not started,
    // and the refusal is `result` (else it is left as it was).
    template <typename Send>
    uint32_t SendOutputProgrammes(uint32_t mask, int outputs, int& result, Send send)
    {
        uint32_t sent = 0;
        for (int n = 0; n < outputs && n < 32; ++n)
        {
            if ((mask & (1u << n)) == 0)
                continue;
            if (send(n) == vgf::ERR_STIM_BLOCK_WRITE)
                result = vgf::ERR_STIM_BLOCK_WRITE;
            else
                sent |= 1u << n;
        }
        return sent;
    }
    // The shape of every plain SetDigitalOutputs: refused while the
    // transport is closed; otherwise the state keeps the bits of `mask` and
    // `send` writes it (false: not sent).
    template <typename Send>
    int SendDigitalOutputsWith(int bits, uint16_t mask, uint16_t& state, Send send)
    {
        if (!m_usb.IsOpen())
            return vgf::ERR_DEVICE_NOT_OPENED;
        state = static_cast<uint16_t>(bits & mask);
        return send(state) ? vgf::RESULT_OK : vgf::ERR_SENDING_COMMAND;
    }
    // A recorder that is not of the driver's models: no model, the name
    // "None", the transport closed. 7.
    int RefuseModel();
    // An identification that did not answer: the recorder is stopped and the
    // transport closed, with a moment on each side, and the model is
    // forgotten. 13 (the recorder wants a restart).
    int AbandonIdentification();
    // Pauses the reader and waits 1 ms; false when the transport is closed.
    bool PauseReadingForStop();
    // Copies the identity and configuration members.
    void CopyIdentity(const CDevice& other);
    // Sets the test-report text and queues the hardware-name event.
    void SetTestReport(const wxString& text);
    // A question for the user through the installed interface; false without one.
    static bool AskUser(const wxString& text, const wxString& caption);

    int m_sync_position = -1;
    bool m_enabled = false;
    int m_sync_family = 0;
    bool m_sync_enabled = true;
    int m_sync_mode = 0;
    wxString m_name_sn_cache;
    int m_hardware_setup = 0;
    int m_extra_read_frames = 0;
    std::vector<COstraDev*> m_ostra_modules; // not owned
    CUSB m_usb;
    wxString m_aux_text;
    int m_pump_speed = -1;
    int m_device_value = -1;
    std::vector<uint16_t> m_read_buffer;
    uint16_t m_start_outputs = 0;
    int m_active_analog_count = 0;
    int m_active_output_count = 0;
    int m_active_din_count = 0;
    int m_oversampling = 1;
    int m_setup_count = 0;
    float m_rate = 0.0f;
    float m_requested_speed = -1.0f;
    int m_stop_value = 0;
    uint64_t m_analog_mask = 0;
    uint32_t m_output_mask = 0;
    uint32_t m_din_mask = 0;
    std::vector<uint8_t> m_byte_list;
    uint16_t m_sync_flags = 0;
    int m_model = -1;
    int m_version_a = 0;
    int m_version_b = 0;
    int m_firmware_version = 0;
    float m_max_rate = 0.0f;
    float m_single_base_rate = 0.0f;
    float m_min_hw_rate = 0.0f;
    int m_update_base = 1;
    int m_update_divisor = 1;
    int m_run_counter = 0;
    bool m_max_rate_is_aggregate = false;
    int m_num_digital_inputs = 0;
    int m_num_digital_outputs = 0;
    int m_bytes_per_sample = 2;
    int m_first_analog = 0;
    int m_first_output = 0;
    int m_first_din = 0;
    int m_first_digital_output = 0;
    bool m_is_last = true;
    bool m_is_first = true;
    int m_ostra_enabled = 0;
    bool m_driver_flag_a = false;
    bool m_driver_flag_b = false;
    std::vector<CAnalogInChannel> m_analog_channels;
    std::vector<CAnalogInChannel*> m_active_analog;
    std::vector<CDacChannel> m_output_channels;
    std::vector<CDacChannel*> m_active_outputs;
    std::vector<CDigInputChannel> m_din_channels;
    std::vector<CDigInputChannel*> m_active_dins;
    wxString m_serial;
    int m_barometric_pressure = -1;
    wxString m_name;
    int m_device_index = -1;
    int m_active_total = 0;
    wxString m_test_report;
};
