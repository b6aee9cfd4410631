#pragma once
// What the three ANT+ sensor devices (heart rate, bicycle power, muscle
// oxygen) share: a device without a sample clock whose ANT channel on the
// shared stick receives the sensor's broadcast pages. The library's receive
// thread decodes each page into the device's held values (32-bit atomics);
// every read of the acquisition worker records as many samples of the held
// values as the recorder delivered, so the recorder paces the sensor.
//
// Each device holds the shared stick (CAntPlusSession) from the open of its
// channel to its stop. A connection that fails is reported to the user and
// fails the start, so no made-up value is ever recorded for it; a stop whose
// channel close the stick did not take answers 17.
//
// Threads: construction, set-up, pre-start, start, stop on the GUI thread;
// ReadData and RestartSweep on the acquisition worker; the decoding on the
// library's receive thread.
#include <atomic>
#include <cstdint>

#include "acquisition/Device.h"
#include "devices/ant/AntPlusHost.h"
#include "devices/ant/AntPlusSession.h"
#include "platform/AntLibrary.h"

struct AntPlusChannelSpec
{
    const char* name;  // the channel's short name
    const char* mode;  // the mode's name
    const char* units;
    bool translate_units;
    float scale;       // units per raw step
    // The range a chart opens on, in units: where the sensor's values lie.
    float top;
    float bottom;
};

struct AntPlusDeviceSpec
{
    int device_index;   // 10000 + the external-device index
    int model;          // the device's model code
    uint8_t ant_channel;
    uint8_t ant_device_type;
    const char* name;
    const char* label;  // shown by the set-up dialog's Enable box (translated)
    const char* connect_failure;
    const char* log_name;
    int channel_count;
    AntPlusChannelSpec channels[2];
    bool forgets_values_on_open; // back to "nothing received" at every open
    bool port_in_mode;           // the port goes into mode 0's hardware code before a start
};

class CkymAntPlusDevice : public CDevice
{
public:
    static constexpr int EXTERNAL_INDEX_BASE = 10000;
    // Model codes of the ANT+ devices: 20000 + the external-device index,
    // apart from every recorder's model code (the recorders' firmware-download
    // modes use 10000 to 10003).
    static constexpr int MODEL_BASE = 20000;
    static constexpr uint8_t RECEIVE_CHANNEL = 0;
    static constexpr uint8_t SEARCH_TIMEOUT = 232;
    static constexpr uint8_t ANT_PLUS_FREQUENCY = 57;

    ~CkymAntPlusDevice() override;
    CkymAntPlusDevice(const CkymAntPlusDevice&) = delete;
    CkymAntPlusDevice& operator=(const CkymAntPlusDevice&) = delete;

    int ChangeOutputSetting(const OutputParamChange&) override { return vgf::RESULT_OK; }
    int SetDigitalOutputs(int) override { return vgf::RESULT_OK; }
    // Closes the channel and lets the stick go; 17 when the stick did not take the close.
    int Stop() override;
    int StopOutputs() override { return Stop(); }
    int StartDacs(uint32_t, bool, bool) override { return vgf::RESULT_OK; }
    int StopDacs(uint32_t) override { return vgf::RESULT_OK; }
    // Opens the channel again; 17 when it did not open.
    int RestartSweep(int value) override;
    int StopSweep() override { return vgf::RESULT_OK; }
    bool ProbeSync(int, int, int) override { return false; }
    // Opens the channel: 0; 7 without a network key; 17 when no stick answered
    // (the user is told which device could not connect).
    int PreStartSetup(wxStatusBar* statusBar) override;
    // frames: in the samples per channel wanted, out those written (never
    // more than capacity holds); one value per recorded channel each.
    int ReadData(float* values, int capacity, int& frames, CDeviceMark* mark,
                 const std::atomic<bool>* runFlag) override;
    int TestHardware(int, int, int) override { return vgf::RESULT_OK; }
    int StartAcquisition(int startArgument) override;
    int InitializeDevice() override;

    // The recording's set-up of the base stays reachable beside the dialog's.
    using CDevice::DeviceSetup;
    // The set-up dialog over the port and the on switch (in and out).
    void DeviceSetup(bool& enabled);
    // (Re)opens the device's receive channel on the shared stick with the key
    // taken at the last PreStartSetup; false without one or when no stick answered.
    bool OpenAntChannel();

    int GetUsbPort() const { return m_usb_port; }
    void SetUsbPort(int port) { m_usb_port = port; }
    bool HoldsStick() const { return m_holds_stick; }
    const AntPlusDeviceSpec& GetSpec() const { return m_spec; }
    // The held value of channel 0 or 1, in raw steps.
    virtual float HeldValue(int channel) const = 0;

    static void SetHost(IAntPlusHost* host);
    static IAntPlusHost* GetHost();
    // Whether the user has entered a network key (the devices are offered only then).
    static bool HasNetworkKey();

protected:
    explicit CkymAntPlusDevice(const AntPlusDeviceSpec& spec);
    // The tables of the device; the derived class then registers its function.
    void CommonInitialization();
    // Back to "nothing received".
    virtual void ForgetValues() = 0;
    // Registers the class's function with the library (null: unregisters).
    virtual void RegisterWith(IAntLibrary& library, bool on) = 0;

    int m_usb_port = 0;

private:
    void LogEntered(const char* operation) const;
    void CloseChannel(bool& closed);

    AntPlusDeviceSpec m_spec;
    bool m_holds_stick = false;
    AntNetworkKey m_key{};
    bool m_has_key = false;
};

// The part of each ANT+ device class that is the class's own: the receiving
// instance (the program has one per class), the buffer registered with the
// library and the function the library's receive thread calls.
template <class TDevice>
class CkymAntPlusDeviceOf : public CkymAntPlusDevice
{
public:
    // Broadcast data (ANT_EVENT_RX_BROADCAST) goes into the receiving
    // instance's held values and answers true; every other code changes
    // nothing and answers false.
    static bool OnAntEvent(uint8_t /*channel*/, uint8_t event)
    {
        if (event != ANT_EVENT_RX_BROADCAST)
            return false;
        if (CkymAntPlusDeviceOf* device = ms_device.load(std::memory_order_acquire))
            static_cast<TDevice*>(device)->Decode(ms_message);
        return true;
    }

protected:
    explicit CkymAntPlusDeviceOf(const AntPlusDeviceSpec& spec) : CkymAntPlusDevice(spec)
    {
        CommonInitialization();
        // Kept as this class, not TDevice: TDevice is not constructed yet (and is
        // destroyed already in the destructor), so a cast to it here would be to an
        // object that does not exist.
        ms_device.store(this, std::memory_order_release);
        RegisterWith(CAntPlusSession::Instance().Library(), true);
    }
    ~CkymAntPlusDeviceOf() override
    {
        // Once unregistered, no call of the receive thread is under way.
        CkymAntPlusDeviceOf* self = this;
        if (ms_device.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel))
            RegisterWith(CAntPlusSession::Instance().Library(), false);
    }
    void RegisterWith(IAntLibrary& library, bool on) override
    {
        if (on)
        {
            library.AssignResponseFunction(&OnAntEvent, ms_message);
            library.AssignChannelEventFunction(GetSpec().ant_channel, &OnAntEvent, ms_message);
        }
        else
        {
            library.AssignChannelEventFunction(GetSpec().ant_channel, nullptr, nullptr);
        }
    }

private:
    static inline std::atomic<CkymAntPlusDeviceOf*> ms_device{nullptr};
    static inline uint8_t ms_message[ANT_MESSAGE_BUFFER_SIZE] = {};
};
