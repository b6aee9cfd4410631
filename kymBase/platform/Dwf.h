#pragma once
// The calls of the Digilent WaveForms runtime that the Analog Discovery driver
// makes, by their role, behind one interface: a simulated module, or (where the
// runtime exists) the runtime itself. Each call answers true on success, as the
// runtime does; numbers (filters, modes, functions, trigger sources, nodes)
// follow the runtime's own numbering so that a back end over it passes them
// through. Texts are narrow and always terminated inside the caller's buffer.
#include <cstddef>
#include <cstdint>

class IDwf
{
public:
    using Handle = uint32_t; // 0: no unit

    // Numbers of the runtime that the driver uses.
    static constexpr int ENUM_ALL = 0;
    static constexpr int OPEN_FIRST_AVAILABLE = -1;
    static constexpr int ALL_CHANNELS = -1;
    static constexpr int ACQUISITION_RECORD = 3;
    static constexpr int FUNCTION_DC = 0;
    static constexpr int FUNCTION_SINE = 1;
    static constexpr int FUNCTION_PULSE = 7;
    static constexpr int TRIGGER_ANALOG_IN = 4;
    static constexpr int IDLE_OFFSET = 0;
    static constexpr int NODE_CARRIER = 0;
    static constexpr int TEXT_LENGTH = 32;         // device names and serials
    static constexpr int ERROR_TEXT_LENGTH = 512;

    virtual ~IDwf() = default;

    // False while no runtime is there: every call below then fails.
    virtual bool IsPresent() const = 0;

    // ---- Enumeration, open and close ----
    virtual bool Enumerate(int filter, int& count) = 0;
    virtual bool EnumDeviceName(int index, char* name, size_t capacity) = 0;
    virtual bool EnumSerial(int index, char* serial, size_t capacity) = 0;
    // busy: another program holds the unit.
    virtual bool EnumDeviceIsOpened(int index, bool& busy) = 0;
    virtual bool DeviceOpen(int index, Handle& handle) = 0;
    virtual bool DeviceClose(Handle handle) = 0;
    virtual bool DeviceCloseAll() = 0;
    // 0: settings take effect only at the configure calls.
    virtual bool DeviceAutoConfigureSet(Handle handle, int mode) = 0;
    // The text of the runtime's last failure.
    virtual void LastErrorMessage(char* text, size_t capacity) = 0;

    // ---- Analog inputs ----
    virtual bool AnalogInChannelCount(Handle handle, int& count) = 0;
    virtual bool AnalogInFrequencyInfo(Handle handle, double& maxHz) = 0;
    virtual bool AnalogInChannelRangeSet(Handle handle, int channel, double volts) = 0;
    virtual bool AnalogInChannelEnableSet(Handle handle, int channel, bool enable) = 0;
    virtual bool AnalogInFrequencySet(Handle handle, double hz) = 0;
    virtual bool AnalogInAcquisitionModeSet(Handle handle, int mode) = 0;
    virtual bool AnalogInRecordLengthSet(Handle handle, double seconds) = 0;
    virtual bool AnalogInConfigure(Handle handle, bool reconfigure, bool start) = 0;
    // readData: take a new snapshot of the record; state: the instrument's state.
    virtual bool AnalogInStatus(Handle handle, bool readData, int& state) = 0;
    // The snapshot's samples per channel, and those lost or corrupt before it.
    virtual bool AnalogInStatusRecord(Handle handle, int& available, int& lost, int& corrupt) = 0;
    // Copies the oldest `count` samples of the snapshot of one input. Never
    // writes more than count doubles; fails when the snapshot does not hold
    // them. Samples of the snapshot that are not taken stay for the next one.
    virtual bool AnalogInStatusData(Handle handle, int channel, double* buffer, int count) = 0;

    // ---- Analog output ----
    // Each run waits, then plays for the run time, `repeat` times; a run time of
    // 0 plays until stopped, a repeat of 0 repeats until stopped. The settings
    // stay with the open unit from one recording to the next.
    virtual bool AnalogOutNodeEnableSet(Handle handle, int channel, int node, bool enable) = 0;
    virtual bool AnalogOutIdleSet(Handle handle, int channel, int idle) = 0;
    virtual bool AnalogOutTriggerSourceSet(Handle handle, int channel, int source) = 0;
    virtual bool AnalogOutNodeFunctionSet(Handle handle, int channel, int node, int function) = 0;
    virtual bool AnalogOutNodeFrequencySet(Handle handle, int channel, int node, double hz) = 0;
    virtual bool AnalogOutNodeAmplitudeSet(Handle handle, int channel, int node, double volts) = 0;
    virtual bool AnalogOutNodeOffsetSet(Handle handle, int channel, int node, double volts) = 0;
    virtual bool AnalogOutNodePhaseSet(Handle handle, int channel, int node, double degrees) = 0;
    virtual bool AnalogOutNodeSymmetrySet(Handle handle, int channel, int node, double percent) = 0;
    virtual bool AnalogOutWaitSet(Handle handle, int channel, double seconds) = 0;
    virtual bool AnalogOutRunSet(Handle handle, int channel, double seconds) = 0;
    virtual bool AnalogOutRepeatSet(Handle handle, int channel, int repeat) = 0;
    virtual bool AnalogOutConfigure(Handle handle, int channel, bool start) = 0;

    // ---- Supplies ----
    virtual bool AnalogIOChannelNodeSet(Handle handle, int channel, int node, double value) = 0;
    virtual bool AnalogIOEnableSet(Handle handle, bool enable) = 0;
    virtual bool AnalogIOEnableStatus(Handle handle, bool& enabled) = 0;

    // ---- Digital lines ----
    virtual bool DigitalIOOutputEnableSet(Handle handle, uint32_t mask) = 0;
    virtual bool DigitalIOOutputSet(Handle handle, uint32_t value) = 0;
    virtual bool DigitalIOStatus(Handle handle) = 0;
    virtual bool DigitalIOInputStatus(Handle handle, uint32_t& word) = 0;
};

// The process's runtime: the simulated modules while VGF_SIMULATED_SCOPE names
// any (SimulatedDwf.h), else a runtime that is not there (this build has no
// back end over the WaveForms library), so the hardware search finds no module.
IDwf& Dwf();
