#include "platform/Dwf.h"

#include "platform/SimulatedDwf.h"

#include <algorithm>
#include <cstring>

namespace absent_dwf
{
// Copies as much of the text as fits and always terminates it, except at capacity 0, where nothing
// may be written and capacity - 1 would wrap around. A capacity of 5 keeps the first 4 characters
// and puts the terminator at index 4.
void AbsentCopyText(const char* text, char* buffer, size_t capacity)
{
    if (capacity == 0)
        return;
    const size_t n = std::min(std::strlen(text), capacity - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}
} // namespace absent_dwf

namespace absent_dwf
{
// The runtime where none is there: every call fails, so the search finds no module.
class CAbsentDwf : public IDwf
{
public:
    bool IsPresent() const override { return false; }
    // The comma operator stores the output first and then yields false as the result; the other
    // one-line overrides with an output work the same way.
    bool Enumerate(int, int& count) override { return (count = 0, false); }
    bool EnumDeviceName(int, char* name, size_t capacity) override
    {
        return (AbsentCopyText("", name, capacity), false);
    }
    bool EnumSerial(int, char* serial, size_t capacity) override
    {
        return (AbsentCopyText("", serial, capacity), false);
    }
    bool EnumDeviceIsOpened(int, bool& busy) override { return (busy = false, false); }
    // 0 is the handle value that means no unit.
    bool DeviceOpen(int, Handle& handle) override { return (handle = 0, false); }
    bool DeviceClose(Handle) override { return false; }
    bool DeviceCloseAll() override { return false; }
    bool DeviceAutoConfigureSet(Handle, int) override { return false; }
    // The one call that delivers something: a fixed text, whichever call failed before, cut to the
    // caller's buffer.
    void LastErrorMessage(char* text, size_t capacity) override
    {
        AbsentCopyText("The WaveForms runtime is not part of this build", text, capacity);
    }
    bool AnalogInChannelCount(Handle, int& count) override { return (count = 0, false); }
    bool AnalogInFrequencyInfo(Handle, double& maxHz) override { return (maxHz = 0.0, false); }
    bool AnalogInChannelRangeSet(Handle, int, double) override { return false; }
    bool AnalogInChannelEnableSet(Handle, int, bool) override { return false; }
    bool AnalogInFrequencySet(Handle, double) override { return false; }
    bool AnalogInAcquisitionModeSet(Handle, int) override { return false; }
    bool AnalogInRecordLengthSet(Handle, double) override { return false; }
    bool AnalogInConfigure(Handle, bool, bool) override { return false; }
    bool AnalogInStatus(Handle, bool, int& state) override { return (state = 0, false); }
    bool AnalogInStatusRecord(Handle, int& available, int& lost, int& corrupt) override
    {
        available = lost = corrupt = 0;
        return false;
    }
    // The sample buffer is left untouched, unlike the reference outputs, so its content means
    // nothing after this false.
    bool AnalogInStatusData(Handle, int, double*, int) override { return false; }
    bool AnalogOutNodeEnableSet(Handle, int, int, bool) override { return false; }
    bool AnalogOutIdleSet(Handle, int, int) override { return false; }
    bool AnalogOutTriggerSourceSet(Handle, int, int) override { return false; }
    bool AnalogOutNodeFunctionSet(Handle, int, int, int) override { return false; }
    bool AnalogOutNodeFrequencySet(Handle, int, int, double) override { return false; }
    bool AnalogOutNodeAmplitudeSet(Handle, int, int, double) override { return false; }
    bool AnalogOutNodeOffsetSet(Handle, int, int, double) override { return false; }
    bool AnalogOutNodePhaseSet(Handle, int, int, double) override { return false; }
    bool AnalogOutNodeSymmetrySet(Handle, int, int, double) override { return false; }
    bool AnalogOutWaitSet(Handle, int, double) override { return false; }
    bool AnalogOutRunSet(Handle, int, double) override { return false; }
    bool AnalogOutRepeatSet(Handle, int, int) override { return false; }
    bool AnalogOutConfigure(Handle, int, bool) override { return false; }
    bool AnalogIOChannelNodeSet(Handle, int, int, double) override { return false; }
    bool AnalogIOEnableSet(Handle, bool) override { return false; }
    bool AnalogIOEnableStatus(Handle, bool& enabled) override { return (enabled = false, false); }
    bool DigitalIOOutputEnableSet(Handle, uint32_t) override { return false; }
    bool DigitalIOOutputSet(Handle, uint32_t) override { return false; }
    bool DigitalIOStatus(Handle) override { return false; }
    bool DigitalIOInputStatus(Handle, uint32_t& word) override { return (word = 0, false); }
};
} // namespace absent_dwf

IDwf& Dwf()
{
    if (CSimulatedDwf* simulated = CSimulatedDwf::FromEnvironment())
        return *simulated;
    // Built on the first call that finds no simulation and kept until the program ends, so the
    // returned reference stays valid between calls; initialising a local static is thread-safe in
    // C++.
    static absent_dwf::CAbsentDwf absent;
    return absent;
}
