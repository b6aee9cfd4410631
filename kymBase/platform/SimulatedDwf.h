#pragma once
// Simulated Analog Discovery modules behind the WaveForms interface, chosen by
// the environment variable VGF_SIMULATED_SCOPE:
//
//   VGF_SIMULATED_SCOPE="discovery;discovery:serial=SN2103AB,name=Analog Discovery Max,busy"
//
// Entries are separated by ';'. `discovery` is one module (name "Analog
// Discovery 2", serial "SIMAD" and its place among the entries as five digits,
// "SIMAD00001"), with comma-separated options: `serial=TEXT`, `name=TEXT`,
// `busy` (another program holds it) and `clock=real|manual` (manual: samples
// come only when a test steps the clock). `none` is the runtime without any
// module. While the variable is set the program uses this runtime.
//
// A module samples two inputs at the frequency it is given, each clipped to
// its range (+-range volts) and quantised to 14 bits over it. Input 1 carries a
// sine of 2 V and 1 Hz; input 2 is wired to the analog output (0 V while the
// output is off or idle). The digital word reads the lines driven as outputs
// back, the other lines from the test's input lines. Sample n lies at n / f
// seconds after the input was started; the output starts with it.
#include "platform/Dwf.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

constexpr const char* SIMULATED_SCOPE_VARIABLE = "VGF_SIMULATED_SCOPE";

class CSimulatedDwf : public IDwf
{
public:
    static constexpr int INPUTS = 2;
    static constexpr int QUANTISATION_STEPS = 8192; // per range, on each side of 0
    static constexpr int64_t RECORD_CAPACITY = 1 << 20; // samples the runtime keeps per input
    static constexpr double MAX_FREQUENCY = 100e6;

    struct Waveform
    {
        enum Kind
        {
            SINE,   // offset + amplitude x sin(2 pi frequency t)
            OUTPUT, // the analog output's voltage
        };
        Kind kind = SINE;
        double amplitude = 2.0;
        double frequency = 1.0;
        double offset = 0.0;
    };

    // The analog output's node 0 as the driver set it.
    struct Output
    {
        bool enabled = false;
        bool running = false;
        int idle = -1;
        int trigger = -1;
        int function = -1;
        double frequency = 0.0;
        double amplitude = 0.0;
        double offset = 0.0;
        double phase = 0.0;
        double symmetry = 0.0;
        double wait = 0.0;
        double run = 0.0;
        int repeat = -1;
    };

    struct Unit
    {
        std::string name = "Analog Discovery 2";
        std::string serial;
        bool busy = false;       // held by another program
        bool attached = true;    // false: pulled out (every call on it fails)
        bool open = false;
        bool manual_clock = false;
        int opens = 0;
        int failing_data_reads = 0; // the next data reads that fail
        int64_t record_capacity = RECORD_CAPACITY; // samples kept before the oldest are lost
        // Set up by the driver.
        double range[INPUTS] = {5.0, 5.0};
        bool input_enabled[INPUTS] = {true, true};
        double frequency = 0.0;
        int acquisition_mode = -1;
        double record_length = -1.0;
        bool input_running = false;
        int auto_configure = 1;
        double supply[2][3] = {};
        bool supplies_on = false;
        int supplies_reported_off = 0; // the next enable-status answers that report off
        Output output;
        uint32_t output_enable = 0;
        uint32_t output_value = 0;
        std::vector<uint32_t> output_writes; // every digital output word written
        uint32_t input_lines = 0;            // the lines not driven as outputs
        Waveform waveform[INPUTS] = {{}, {Waveform::OUTPUT, 0.0, 0.0, 0.0}};
        // The record: samples sampled since the start, the first not yet taken.
        int64_t sampled = 0;
        int64_t next = 0;
        int64_t lost = 0;
        int snapshot = 0;   // samples of the last status
        int taken = 0;      // of them, taken by data reads
        std::chrono::steady_clock::time_point started{};
        uint64_t manual_microseconds = 0;
    };

    // The modules of the variable's text; null when the variable is not set.
    // The same text keeps the same modules.
    static CSimulatedDwf* FromEnvironment();
    explicit CSimulatedDwf(const std::string& text = std::string());

    // The voltage input `channel` of a unit sees at time t (before clipping
    // and quantisation), and the value the unit records for it.
    static double OutputVoltage(const Output& output, double t);
    static double InputVoltage(const Unit& unit, int channel, double t);
    static double Quantised(double volts, double range);

    // ---- Test hooks (each takes the module's lock) ----
    Unit& AddUnit(const std::string& serial);
    // Runs `change` on unit `index` under the lock.
    template <typename Edit>
    void Change(size_t index, Edit change)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        change(m_units.at(index));
    }
    Unit Snapshot(size_t index) const;
    size_t UnitCount() const;
    // Moves the manual clock of unit `index`.
    void AdvanceClock(size_t index, uint64_t microseconds);
    std::vector<std::string> TakeCallLog();
    bool m_present = true;
    int m_enum_failures = 0; // the next enumerations that fail
    int m_enumerations = 0;

    bool IsPresent() const override { return m_present; }
    bool Enumerate(int filter, int& count) override;
    bool EnumDeviceName(int index, char* name, size_t capacity) override;
    bool EnumSerial(int index, char* serial, size_t capacity) override;
    bool EnumDeviceIsOpened(int index, bool& busy) override;
    bool DeviceOpen(int index, Handle& handle) override;
    bool DeviceClose(Handle handle) override;
    bool DeviceCloseAll() override;
    bool DeviceAutoConfigureSet(Handle handle, int mode) override;
    void LastErrorMessage(char* text, size_t capacity) override;

    bool AnalogInChannelCount(Handle handle, int& count) override;
    bool AnalogInFrequencyInfo(Handle handle, double& maxHz) override;
    bool AnalogInChannelRangeSet(Handle handle, int channel, double volts) override;
    bool AnalogInChannelEnableSet(Handle handle, int channel, bool enable) override;
    bool AnalogInFrequencySet(Handle handle, double hz) override;
    bool AnalogInAcquisitionModeSet(Handle handle, int mode) override;
    bool AnalogInRecordLengthSet(Handle handle, double seconds) override;
    bool AnalogInConfigure(Handle handle, bool reconfigure, bool start) override;
    bool AnalogInStatus(Handle handle, bool readData, int& state) override;
    bool AnalogInStatusRecord(Handle handle, int& available, int& lost, int& corrupt) override;
    bool AnalogInStatusData(Handle handle, int channel, double* buffer, int count) override;

    bool AnalogOutNodeEnableSet(Handle handle, int channel, int node, bool enable) override;
    bool AnalogOutIdleSet(Handle handle, int channel, int idle) override;
    bool AnalogOutTriggerSourceSet(Handle handle, int channel, int source) override;
    bool AnalogOutNodeFunctionSet(Handle handle, int channel, int node, int function) override;
    bool AnalogOutNodeFrequencySet(Handle handle, int channel, int node, double hz) override;
    bool AnalogOutNodeAmplitudeSet(Handle handle, int channel, int node, double volts) override;
    bool AnalogOutNodeOffsetSet(Handle handle, int channel, int node, double volts) override;
    bool AnalogOutNodePhaseSet(Handle handle, int channel, int node, double degrees) override;
    bool AnalogOutNodeSymmetrySet(Handle handle, int channel, int node, double percent) override;
    bool AnalogOutWaitSet(Handle handle, int channel, double seconds) override;
    bool AnalogOutRunSet(Handle handle, int channel, double seconds) override;
    bool AnalogOutRepeatSet(Handle handle, int channel, int repeat) override;
    bool AnalogOutConfigure(Handle handle, int channel, bool start) override;

    bool AnalogIOChannelNodeSet(Handle handle, int channel, int node, double value) override;
    bool AnalogIOEnableSet(Handle handle, bool enable) override;
    bool AnalogIOEnableStatus(Handle handle, bool& enabled) override;

    bool DigitalIOOutputEnableSet(Handle handle, uint32_t mask) override;
    bool DigitalIOOutputSet(Handle handle, uint32_t value) override;
    bool DigitalIOStatus(Handle handle) override;
    bool DigitalIOInputStatus(Handle handle, uint32_t& word) override;

private:
    // The open, attached unit of a handle, else null (and the error text set).
    Unit* Opened(Handle handle, const char* call);
    // Unit `index` of the enumeration (the attached units), else null.
    Unit* Listed(int index);
    bool Fail(const std::string& text);
    void Note(const std::string& call);
    // Samples the unit's clock has brought since the start.
    static int64_t SampledNow(const Unit& unit);
    // An output channel other than 0 (this module has one) or another node.
    bool NoSuchOutput(int channel, int node, const char* call);
    // One call on an open unit: noted, checked, then applied under the lock.
    template <typename Apply>
    bool UnitCall(Handle handle, const char* call, const std::string& note, Apply apply);
    // One call of the analog output: the same, for its one channel and node.
    template <typename Apply>
    bool OutputCall(Handle handle, int channel, int node, const char* call, const std::string& note, Apply apply);

    mutable std::mutex m_mutex;
    std::vector<Unit> m_units;
    std::string m_error;
    std::vector<std::string> m_calls;
};
