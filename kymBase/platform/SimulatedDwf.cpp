/*
 * Plays the part of the scope module's runtime: units described by a text answer the device calls
 * from stored settings, and voltages are computed when they are read. The device calls work under
 * m_mutex, and Opened or Listed finds the unit or records the error text. Input follows a fixed
 * round: AnalogInConfigure starts the count, AnalogInStatus with readData fixes a snapshot,
 * AnalogInStatusRecord tells its size and AnalogInStatusData computes it. No sample is stored: its
 * number divided by the frequency is its time, which goes through InputVoltage and then Quantised.
 */
#include "platform/SimulatedDwf.h"

#include "foundation/DiagnosticLog.h"

#include <wx/string.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
// Takes off blanks and tabs only; a text of nothing else becomes empty.
std::string ScopeTrimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Empty parts are kept, so callers must skip them: "a;;b" gives "a", "" and "b", and an empty text
// gives one empty part.
std::vector<std::string> ScopeSplit(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The <= lets a separator at the very end still yield its empty last part.
    while (start <= text.size())
    {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        parts.push_back(ScopeTrimmed(text.substr(start, end - start)));
        start = end + 1;
    }
    return parts;
}

// Cuts to the buffer and always terminates it, except at capacity 0, where nothing can be written.
// With capacity 4, "abcdef" becomes "abc".
void ScopeCopyText(const std::string& text, char* buffer, size_t capacity)
{
    if (capacity == 0)
        return;
    const size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// The attribute lets the compiler check the arguments against the format, as it does for printf.
std::string ScopeArgs(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string ScopeArgs(const char* format, ...)
{
    // Longer text is cut to 159 characters by vsnprintf.
    char text[160];
    va_list list;
    va_start(list, format);
    std::vsnprintf(text, sizeof text, format, list);
    va_end(list);
    return text;
}

// Shifted by one so that handle 0 can mean no device; Opened and DeviceClose subtract it again.
IDwf::Handle ScopeHandleOf(size_t position) { return static_cast<IDwf::Handle>(position + 1); }

constexpr double SCOPE_TWO_PI = 6.283185307179586476925;
} // namespace

// The runtime is kept between calls, and with it the open units and settings, as long as the
// trimmed text is the same. A changed text builds a new one and destroys the old, so a pointer
// from an earlier call must not be used after that. While the variable is unset the answer is
// null, but the runtime survives and comes back if the same text is set again.
CSimulatedDwf* CSimulatedDwf::FromEnvironment()
{
    static std::string text;
    static std::unique_ptr<CSimulatedDwf> runtime;
    const char* value = std::getenv(SIMULATED_SCOPE_VARIABLE);
    if (!value)
        return nullptr;
    const std::string now = ScopeTrimmed(value);
    if (!runtime || now != text)
    {
        text = now;
        runtime = std::make_unique<CSimulatedDwf>(now);
    }
    return runtime.get();
}

// Reads entries parted by ";", each a kind with options after the first colon.
// "discovery:serial=A1,busy; discovery" makes two units: A1, held as busy, and SIMAD00002, because
// the number rises for each unit even when its serial is replaced. Unknown kinds and options are
// logged and passed over, so one slip does not cost the other units.
CSimulatedDwf::CSimulatedDwf(const std::string& text)
{
    int units = 0;
    for (const std::string& entry : ScopeSplit(text, ';'))
    {
        if (entry.empty())
            continue;
        const size_t colon = entry.find(':');
        // Without a colon the length is npos, and substr then takes the whole entry.
        const std::string kind = ScopeTrimmed(entry.substr(0, colon));
        if (kind == "none")
            continue;
        if (kind != "discovery")
        {
            WriteDiagnosticLog(
                wxString::Format("%s: unknown kind %s\n", SIMULATED_SCOPE_VARIABLE, wxString::FromUTF8(kind)));
            continue;
        }
        char serial[16];
        std::snprintf(serial, sizeof serial, "SIMAD%05d", ++units);
        // The reference is good only until the next AddUnit, which may move the units; it is not
        // used beyond this entry.
        Unit& unit = AddUnit(serial);
        if (colon == std::string::npos)
            continue;
        for (const std::string& option : ScopeSplit(entry.substr(colon + 1), ','))
        {
            // The size test sends a bare "serial=" on to the unknown-option report, so a unit
            // never gets an empty serial that way.
            if (option.rfind("serial=", 0) == 0 && option.size() > 7)
                unit.serial = ScopeTrimmed(option.substr(7));
            else if (option.rfind("name=", 0) == 0 && option.size() > 5)
                unit.name = ScopeTrimmed(option.substr(5));
            else if (option == "busy")
                unit.busy = true;
            else if (option == "clock=manual")
                unit.manual_clock = true;
            else if (option == "clock=real")
                unit.manual_clock = false;
            else if (!option.empty())
                WriteDiagnosticLog(
                    wxString::Format("%s: unknown option %s\n", SIMULATED_SCOPE_VARIABLE, wxString::FromUTF8(option)));
        }
    }
}

// ---------------------------------------------------------------------------
// The module's signals

double CSimulatedDwf::OutputVoltage(const Output& output, double t)
{
    // Gives the output's voltage at t seconds. The times that reach it are counted from the start
    // of the acquisition, as AnalogOutConfigure stores no start time. An output that is disabled
    // or not running gives 0, while one that is waiting or has finished its repeats rests at its
    // offset.
    if (!output.enabled || !output.running || t < 0.0)
        return 0.0;
    // Wait, then run, repeated; run 0 runs for ever, repeat 0 repeats for ever.
    double local = t;
    if (output.run > 0.0)
    {
        // With wait 1, run 2 and repeat 2 a cycle lasts 3 s. At t = 4.5, r is 1 and local 1.5, so
        // the signal is 0.5 s into its second run; from t = 6, r is 2 and the output rests.
        const double cycle = std::max(output.wait, 0.0) + output.run;
        const double r = std::floor(t / cycle);
        if (output.repeat > 0 && r >= output.repeat)
            return output.offset;
        local = t - r * cycle;
    }
    if (local < output.wait)
        return output.offset;
    // From here local counts from the start of the run, so each run begins at the same phase. A
    // negative wait counts as none.
    local -= std::max(output.wait, 0.0);
    switch (output.function)
    {
    case FUNCTION_DC:
        return output.offset;
    case FUNCTION_SINE:
        // The phase is in degrees: 90 starts the run at offset plus amplitude.
        return output.offset + output.amplitude * std::sin(SCOPE_TWO_PI * output.frequency * local +
                                                           output.phase * SCOPE_TWO_PI / 360.0);
    case FUNCTION_PULSE:
    {
        // The part of the period already gone, from 0 up to but not including 1. At 2 Hz and local
        // 0.6 it is 0.2, which is high with a symmetry of 25. The low level is the offset itself,
        // not the offset minus the amplitude.
        const double position = output.frequency * local - std::floor(output.frequency * local);
        return output.offset + (position < output.symmetry / 100.0 ? output.amplitude : 0.0);
    }
    default:
        return output.offset;
    }
}

// An input either sees the unit's own output, as if wired to it, or has a sine of its own;
// amplitude 0 makes that a steady voltage.
double CSimulatedDwf::InputVoltage(const Unit& unit, int channel, double t)
{
    const Waveform& w = unit.waveform[channel];
    if (w.kind == Waveform::OUTPUT)
        return OutputVoltage(unit.output, t);
    return w.offset + w.amplitude * std::sin(SCOPE_TWO_PI * w.frequency * t);
}

// Rounds to the steps of a converter that spans minus to plus range, and clips what lies outside.
// The top code is one below QUANTISATION_STEPS, so an input of exactly +range reads one step less,
// while -range is reached in full.
double CSimulatedDwf::Quantised(double volts, double range)
{
    // Written as a negation so that a NaN range is caught too.
    if (!(range > 0.0))
        return 0.0;
    const double code =
        std::clamp(std::round(volts / range * QUANTISATION_STEPS), static_cast<double>(-QUANTISATION_STEPS),
                   static_cast<double>(QUANTISATION_STEPS - 1));
    return code * range / QUANTISATION_STEPS;
}

// The number of samples since the start, worked out from the clock and not counted: 1550
// microseconds at 10000 Hz are 15.5 periods, so 15 whole samples. Once stopped, the count stays
// where the last AnalogInStatus left it.
int64_t CSimulatedDwf::SampledNow(const Unit& unit)
{
    if (!unit.input_running)
        return unit.sampled;
    double microseconds = static_cast<double>(unit.manual_microseconds);
    if (!unit.manual_clock)
        microseconds = static_cast<double>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - unit.started)
                .count());
    return static_cast<int64_t>(std::floor(microseconds * unit.frequency / 1e6));
}

// ---------------------------------------------------------------------------
// Test hooks

CSimulatedDwf::Unit& CSimulatedDwf::AddUnit(const std::string& serial)
{
    // Takes the lock itself, so it must not be called with m_mutex held.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_units.emplace_back();
    m_units.back().serial = serial;
    return m_units.back();
}

// Returns a copy, so a test can look at it while calls go on. The index is the position among all
// units, detached ones included, and at() throws when it is out of range.
CSimulatedDwf::Unit CSimulatedDwf::Snapshot(size_t index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_units.at(index);
}

size_t CSimulatedDwf::UnitCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_units.size();
}

// Moves only a unit with clock=manual, since SampledNow ignores this count otherwise.
// AnalogInConfigure sets it back to 0 at each start.
void CSimulatedDwf::AdvanceClock(size_t index, uint64_t microseconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_units.at(index).manual_microseconds += microseconds;
}

std::vector<std::string> CSimulatedDwf::TakeCallLog()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> calls;
    // Empties the log as it hands it over, so each call is seen once.
    calls.swap(m_calls);
    return calls;
}

// ---------------------------------------------------------------------------
// Helpers (under the lock)

bool CSimulatedDwf::Fail(const std::string& text)
{
    // Answers false so that a caller can record the text and leave in one statement. The text
    // stays until the next failure, as success does not clear it.
    m_error = text;
    return false;
}

// Callers note before they check, so refused calls are in the log as well.
void CSimulatedDwf::Note(const std::string& call) { m_calls.push_back(call); }

// The gate for calls that need an open device: null means the error text is set and the caller
// just returns false. A unit detached while open fails here but keeps its open flag until it is
// closed.
CSimulatedDwf::Unit* CSimulatedDwf::Opened(Handle handle, const char* call)
{
    if (!m_present)
    {
        Fail("No runtime");
        return nullptr;
    }
    if (handle == 0 || handle > m_units.size())
    {
        Fail(std::string(call) + ": invalid device handle");
        return nullptr;
    }
    Unit& unit = m_units[handle - 1];
    if (!unit.open)
    {
        Fail(std::string(call) + ": device not opened");
        return nullptr;
    }
    if (!unit.attached)
    {
        Fail(std::string(call) + ": device disconnected");
        return nullptr;
    }
    return &unit;
}

// Counts attached units only: with A, a detached B and C, index 1 is C. Indices therefore shift
// when a unit goes away, while handles, made from positions, do not.
CSimulatedDwf::Unit* CSimulatedDwf::Listed(int index)
{
    int seen = 0;
    for (Unit& unit : m_units)
        if (unit.attached && seen++ == index)
            return &unit;
    Fail("Device index out of range");
    return nullptr;
}

// True means refused, with the error already recorded. The unit has one output, channel 0, with
// its carrier node only.
bool CSimulatedDwf::NoSuchOutput(int channel, int node, const char* call)
{
    if (channel == 0 && node == NODE_CARRIER)
        return false;
    Fail(std::string(call) + ": no such output channel or node");
    return true;
}

// ---------------------------------------------------------------------------
// Enumeration, open and close

bool CSimulatedDwf::Enumerate(int filter, int& count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_enumerations;
    Note(ScopeArgs("Enumerate(%d)", filter));
    count = 0;
    if (!m_present)
        return Fail("No runtime");
    // Lets a set number of enumerations fail before they work again.
    if (m_enum_failures > 0)
    {
        --m_enum_failures;
        return Fail("Enumeration failed");
    }
    count = static_cast<int>(std::count_if(m_units.begin(), m_units.end(), [](const Unit& u) { return u.attached; }));
    return true;
}

bool CSimulatedDwf::EnumDeviceName(int index, char* name, size_t capacity)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Emptied before the lookup, so a failed call leaves an empty string and not old text.
    ScopeCopyText(std::string(), name, capacity);
    const Unit* unit = Listed(index);
    if (!unit)
        return false;
    // Cut to the runtime's own text length first, even when the caller's buffer is larger.
    ScopeCopyText(unit->name.substr(0, TEXT_LENGTH - 1), name, capacity);
    return true;
}

bool CSimulatedDwf::EnumSerial(int index, char* serial, size_t capacity)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ScopeCopyText(std::string(), serial, capacity);
    const Unit* unit = Listed(index);
    if (!unit)
        return false;
    ScopeCopyText(unit->serial.substr(0, TEXT_LENGTH - 1), serial, capacity);
    return true;
}

bool CSimulatedDwf::EnumDeviceIsOpened(int index, bool& busy)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    busy = false;
    const Unit* unit = Listed(index);
    if (!unit)
        return false;
    // Busy either by the option, as if another program held the unit, or because it was opened
    // here.
    busy = unit->busy || unit->open;
    return true;
}

bool CSimulatedDwf::DeviceOpen(int index, Handle& handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Note(ScopeArgs("DeviceOpen(%d)", index));
    handle = 0;
    if (!m_present)
        return Fail("No runtime");
    Unit* unit = nullptr;
    if (index == OPEN_FIRST_AVAILABLE)
    {
        // Units that are busy or open are passed over here, whereas an explicit index to such a
        // unit is an error.
        for (Unit& u : m_units)
            if (u.attached && !u.busy && !u.open)
            {
                unit = &u;
                break;
            }
        if (!unit)
            return Fail("No device available");
    }
    else if (!(unit = Listed(index)))
        return false;
    if (unit->busy || unit->open)
        return Fail("Device is busy");
    unit->open = true;
    ++unit->opens;
    // The handle comes from the place in m_units, not from the index asked for, which leaves out
    // detached units.
    handle = ScopeHandleOf(static_cast<size_t>(unit - m_units.data()));
    return true;
}

bool CSimulatedDwf::DeviceClose(Handle handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Note("DeviceClose");
    // Does not go through Opened, so a unit that was detached while open can still be closed.
    if (handle == 0 || handle > m_units.size() || !m_units[handle - 1].open)
        return Fail("DeviceClose: invalid device handle");
    Unit& unit = m_units[handle - 1];
    unit.open = false;
    // Acquisition and output stop with the device, but ranges, frequency and the output's settings
    // stay for the next open.
    unit.input_running = false;
    unit.output.running = false;
    return true;
}

bool CSimulatedDwf::DeviceCloseAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Note("DeviceCloseAll");
    for (Unit& unit : m_units)
    {
        unit.open = false;
        unit.input_running = false;
        unit.output.running = false;
    }
    return true;
}

bool CSimulatedDwf::DeviceAutoConfigureSet(Handle handle, int mode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Note(ScopeArgs("DeviceAutoConfigureSet(%d)", mode));
    Unit* unit = Opened(handle, "DeviceAutoConfigureSet");
    if (!unit)
        return false;
    // Stored only: the setters here take effect at once, whatever the mode.
    unit->auto_configure = mode;
    return true;
}

void CSimulatedDwf::LastErrorMessage(char* text, size_t capacity)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // May be called at any time and does not clear the text, so asking twice gives the same
    // answer.
    ScopeCopyText(m_error.substr(0, ERROR_TEXT_LENGTH - 1), text, capacity);
}

// ---------------------------------------------------------------------------
// Analog inputs

bool CSimulatedDwf::AnalogInChannelCount(Handle handle, int& count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    count = 0;
    if (!Opened(handle, "AnalogInChannelCount"))
        return false;
    count = INPUTS;
    return true;
}

bool CSimulatedDwf::AnalogInFrequencyInfo(Handle handle, double& maxHz)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    maxHz = 0.0;
    if (!Opened(handle, "AnalogInFrequencyInfo"))
        return false;
    maxHz = MAX_FREQUENCY;
    return true;
}

bool CSimulatedDwf::AnalogInChannelRangeSet(Handle handle, int channel, double volts)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Note(ScopeArgs("AnalogInChannelRangeSet(%d, %g)", channel, volts));
    Unit* unit = Opened(handle, "AnalogInChannelRangeSet");
    if (!unit)
        return false;
    // Zero, negative and NaN ranges are refused here, as Quantised divides by the range.
    if (channel < ALL_CHANNELS || channel >= INPUTS || !(volts > 0.0))
        return Fail("AnalogInChannelRangeSet: invalid argument");
    for (int c = 0; c < INPUTS; ++c)
        if (channel == ALL_CHANNELS || channel == c)
            unit->range[c] = volts;
    return true;
}

bool CSimulatedDwf::AnalogInChannelEnableSet(Handle handle, int channel, bool enable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Note(ScopeArgs("AnalogInChannelEnableSet(%d, %d)", channel, enable ? 1 : 0));
    Unit* unit = Opened(handle, "AnalogInChannelEnableSet");
    if (!unit)
        return false;
    // Channels are named one at a time here; a negative number is refused.
    if (channel < 0 || channel >= INPUTS)
        return Fail("AnalogInChannelEnableSet: invalid channel");
    unit->input_enabled[channel] = enable;
    return true;
}

bool CSimulatedDwf::AnalogInFrequencySet(Handle handle, double hz)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Note(ScopeArgs("AnalogInFrequencySet(%g)", hz));
    Unit* unit = Opened(handle, "AnalogInFrequencySet");
    if (!unit)
        return false;
    // Out-of-range rates are clamped without an error, so a caller who asks for too much gets
    // MAX_FREQUENCY. At 0 the sample count stays at 0.
    unit->frequency = std::clamp(hz, 0.0, MAX_FREQUENCY);
    return true;
}

bool CSimulatedDwf::AnalogInAcquisitionModeSet(Handle handle, int mode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Note(ScopeArgs("AnalogInAcquisitionModeSet(%d)", mode));
    Unit* unit = Opened(handle, "AnalogInAcquisitionModeSet");
    if (!unit)
        return false;
    unit->acquisition_mode = mode;
    return true;
}

bool CSimulatedDwf::AnalogInRecordLengthSet(Handle handle, double seconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Note(ScopeArgs("AnalogInRecordLengthSet(%g)", seconds));
    Unit* unit = Opened(handle, "AnalogInRecordLengthSet");
    if (!unit)
        return false;
    // Kept as given; the sample count in SampledNow does not stop at this length.
    unit->record_length = seconds;
    return true;
}

bool CSimulatedDwf::AnalogInConfigure(Handle handle, bool reconfigure, bool start)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Note(ScopeArgs("AnalogInConfigure(%d, %d)", reconfigure ? 1 : 0, start ? 1 : 0));
    Unit* unit = Opened(handle, "AnalogInConfigure");
    if (!unit)
        return false;
    // Stopping leaves the counters alone, so the last snapshot can still be read; samples after
    // the last AnalogInStatus are not added.
    unit->input_running = start;
    if (start)
    {
        unit->started = std::chrono::steady_clock::now();
        unit->manual_microseconds = 0;
        // Sample numbers begin again at 0, and with them the time of the simulated signals.
        unit->sampled = unit->next = unit->lost = 0;
        unit->snapshot = unit->taken = 0;
    }
    return true;
}

// Fixes what the next data reads may see. The samples taken since the last status are given up
// only here, so all channels can be read from one snapshot, and a status without a read in between
// skips nothing.
bool CSimulatedDwf::AnalogInStatus(Handle handle, bool readData, int& state)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    state = 0;
    Unit* unit = Opened(handle, "AnalogInStatus");
    if (!unit)
        return false;
    state = unit->input_running ? 3 : 0;
    // Asking for the state alone leaves the current snapshot and its unread samples as they are.
    if (!readData)
        return true;
    unit->next += unit->taken;
    unit->taken = 0;
    // The maximum keeps the count from running backwards when the frequency is lowered during a
    // run.
    unit->sampled = std::max(unit->sampled, SampledNow(*unit));
    // The record buffer holds record_capacity samples and the oldest go first. With capacity 100,
    // next 60 and sampled 250, 190 are waiting: 90 are lost, next becomes 150 and the snapshot is
    // 100.
    if (unit->sampled - unit->next > unit->record_capacity)
    {
        unit->lost += unit->sampled - unit->next - unit->record_capacity;
        unit->next = unit->sampled - unit->record_capacity;
    }
    unit->snapshot = static_cast<int>(unit->sampled - unit->next);
    return true;
}

bool CSimulatedDwf::AnalogInStatusRecord(Handle handle, int& available, int& lost, int& corrupt)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    available = lost = corrupt = 0;
    Unit* unit = Opened(handle, "AnalogInStatusRecord");
    if (!unit)
        return false;
    available = unit->snapshot;
    // The loss is kept in 64 bits, so it is capped to fit the caller's int.
    lost = static_cast<int>(std::min<int64_t>(unit->lost, std::numeric_limits<int>::max()));
    // Reported once: the next call tells only what was lost since.
    unit->lost = 0;
    return true;
}

bool CSimulatedDwf::AnalogInStatusData(Handle handle, int channel, double* buffer, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Unit* unit = Opened(handle, "AnalogInStatusData");
    if (!unit)
        return false;
    if (channel < 0 || channel >= INPUTS || !unit->input_enabled[channel])
        return Fail("AnalogInStatusData: channel not enabled");
    // Reads are all or nothing; ask AnalogInStatusRecord for the size first.
    if (count < 0 || count > unit->snapshot)
        return Fail("AnalogInStatusData: fewer samples than asked for");
    // A forced failure comes before taken is touched, so the same samples can be asked for again.
    if (unit->failing_data_reads > 0)
    {
        --unit->failing_data_reads;
        return Fail("AnalogInStatusData: read failed");
    }
    const double period = unit->frequency > 0.0 ? 1.0 / unit->frequency : 0.0;
    for (int i = 0; i < count; ++i)
    {
        // The time comes from the sample's number since the start, so the signal runs on smoothly
        // from one read to the next. At 1000 Hz, with next 60, i = 5 is 0.065 s.
        const double t = static_cast<double>(unit->next + i) * period;
        buffer[i] = Quantised(InputVoltage(*unit, channel, t), unit->range[channel]);
    }
    // The largest read counts: after 50 samples of one channel and 60 of another, the next status
    // moves on by 60. Each read starts at next, so reading a channel twice gives the same samples.
    unit->taken = std::max(unit->taken, count);
    return true;
}

// ---------------------------------------------------------------------------
// Analog output

template <typename Apply>
bool CSimulatedDwf::UnitCall(Handle handle, const char* call, const std::string& note, Apply apply)
{
    // The shared path of the logged setters: lock, note, find the unit, apply. The mutex is held
    // while apply runs, so apply may use Fail but must not call a method that locks.
    std::lock_guard<std::mutex> lock(m_mutex);
    Note(note);
    Unit* unit = Opened(handle, call);
    return unit && apply(*unit);
}

template <typename Apply>
bool CSimulatedDwf::OutputCall(Handle handle, int channel, int node, const char* call, const std::string& note,
                               Apply apply)
{
    // Adds the channel and node check to UnitCall; apply gets the output only when both are good,
    // so a refused call changes nothing.
    return UnitCall(handle, call, note, [&](Unit& unit) {
        if (NoSuchOutput(channel, node, call))
            return false;
        apply(unit.output);
        return true;
    });
}

bool CSimulatedDwf::AnalogOutNodeEnableSet(Handle handle, int channel, int node, bool enable)
{
    return OutputCall(handle, channel, node, "AnalogOutNodeEnableSet",
                      ScopeArgs("AnalogOutNodeEnableSet(%d, %d, %d)", channel, node, enable ? 1 : 0),
                      [&](Output& o) { o.enabled = enable; });
}

// Calls without a node of their own pass NODE_CARRIER, so only their channel is really checked.
// The idle mode is stored, but OutputVoltage does not use it.
bool CSimulatedDwf::AnalogOutIdleSet(Handle handle, int channel, int idle)
{
    return OutputCall(handle, channel, NODE_CARRIER, "AnalogOutIdleSet",
                      ScopeArgs("AnalogOutIdleSet(%d, %d)", channel, idle), [&](Output& o) { o.idle = idle; });
}

// Stored only; the output does not wait for a trigger.
bool CSimulatedDwf::AnalogOutTriggerSourceSet(Handle handle, int channel, int source)
{
    return OutputCall(handle, channel, NODE_CARRIER, "AnalogOutTriggerSourceSet",
                      ScopeArgs("AnalogOutTriggerSourceSet(%d, %d)", channel, source),
                      [&](Output& o) { o.trigger = source; });
}

// Any number is accepted; one that OutputVoltage does not know gives the steady offset.
bool CSimulatedDwf::AnalogOutNodeFunctionSet(Handle handle, int channel, int node, int function)
{
    return OutputCall(handle, channel, node, "AnalogOutNodeFunctionSet",
                      ScopeArgs("AnalogOutNodeFunctionSet(%d, %d, %d)", channel, node, function),
                      [&](Output& o) { o.function = function; });
}

bool CSimulatedDwf::AnalogOutNodeFrequencySet(Handle handle, int channel, int node, double hz)
{
    return OutputCall(handle, channel, node, "AnalogOutNodeFrequencySet",
                      ScopeArgs("AnalogOutNodeFrequencySet(%d, %d, %g)", channel, node, hz),
                      [&](Output& o) { o.frequency = hz; });
}

// The peak of a sine around the offset, but the full rise of a pulse above it.
bool CSimulatedDwf::AnalogOutNodeAmplitudeSet(Handle handle, int channel, int node, double volts)
{
    return OutputCall(handle, channel, node, "AnalogOutNodeAmplitudeSet",
                      ScopeArgs("AnalogOutNodeAmplitudeSet(%d, %d, %g)", channel, node, volts),
                      [&](Output& o) { o.amplitude = volts; });
}

bool CSimulatedDwf::AnalogOutNodeOffsetSet(Handle handle, int channel, int node, double volts)
{
    return OutputCall(handle, channel, node, "AnalogOutNodeOffsetSet",
                      ScopeArgs("AnalogOutNodeOffsetSet(%d, %d, %g)", channel, node, volts),
                      [&](Output& o) { o.offset = volts; });
}

bool CSimulatedDwf::AnalogOutNodePhaseSet(Handle handle, int channel, int node, double degrees)
{
    return OutputCall(handle, channel, node, "AnalogOutNodePhaseSet",
                      ScopeArgs("AnalogOutNodePhaseSet(%d, %d, %g)", channel, node, degrees),
                      [&](Output& o) { o.phase = degrees; });
}

// The percentage of the period for which a pulse is high; the sine does not use it.
bool CSimulatedDwf::AnalogOutNodeSymmetrySet(Handle handle, int channel, int node, double percent)
{
    return OutputCall(handle, channel, node, "AnalogOutNodeSymmetrySet",
                      ScopeArgs("AnalogOutNodeSymmetrySet(%d, %d, %g)", channel, node, percent),
                      [&](Output& o) { o.symmetry = percent; });
}

bool CSimulatedDwf::AnalogOutWaitSet(Handle handle, int channel, double seconds)
{
    return OutputCall(handle, channel, NODE_CARRIER, "AnalogOutWaitSet",
                      ScopeArgs("AnalogOutWaitSet(%d, %g)", channel, seconds), [&](Output& o) { o.wait = seconds; });
}

// At 0 the output waits once and then runs without end, and the repeat count has no effect.
bool CSimulatedDwf::AnalogOutRunSet(Handle handle, int channel, double seconds)
{
    return OutputCall(handle, channel, NODE_CARRIER, "AnalogOutRunSet",
                      ScopeArgs("AnalogOutRunSet(%d, %g)", channel, seconds), [&](Output& o) { o.run = seconds; });
}

bool CSimulatedDwf::AnalogOutRepeatSet(Handle handle, int channel, int repeat)
{
    return OutputCall(handle, channel, NODE_CARRIER, "AnalogOutRepeatSet",
                      ScopeArgs("AnalogOutRepeatSet(%d, %d)", channel, repeat), [&](Output& o) { o.repeat = repeat; });
}

// Settings are read when a voltage is computed, so a change made while running shows in the next
// data read without another start.
bool CSimulatedDwf::AnalogOutConfigure(Handle handle, int channel, bool start)
{
    return OutputCall(handle, channel, NODE_CARRIER, "AnalogOutConfigure",
                      ScopeArgs("AnalogOutConfigure(%d, %d)", channel, start ? 1 : 0),
                      [&](Output& o) { o.running = start; });
}

// ---------------------------------------------------------------------------
// Supplies

bool CSimulatedDwf::AnalogIOChannelNodeSet(Handle handle, int channel, int node, double value)
{
    return UnitCall(handle, "AnalogIOChannelNodeSet",
                    ScopeArgs("AnalogIOChannelNodeSet(%d, %d, %g)", channel, node, value), [&](Unit& unit) {
                        // Two supplies with three nodes each; the test keeps the index inside the
                        // supply table.
                        if (channel < 0 || channel > 1 || node < 0 || node > 2)
                            return Fail("AnalogIOChannelNodeSet: invalid channel or node");
                        unit.supply[channel][node] = value;
                        return true;
                    });
}

bool CSimulatedDwf::AnalogIOEnableSet(Handle handle, bool enable)
{
    return UnitCall(handle, "AnalogIOEnableSet", ScopeArgs("AnalogIOEnableSet(%d)", enable ? 1 : 0), [&](Unit& unit) {
        unit.supplies_on = enable;
        return true;
    });
}

bool CSimulatedDwf::AnalogIOEnableStatus(Handle handle, bool& enabled)
{
    // Set before the call, so a refused call reports the supplies as off.
    enabled = false;
    return UnitCall(handle, "AnalogIOEnableStatus", "AnalogIOEnableStatus", [&](Unit& unit) {
        // Acts out supplies that come up late: with supplies_reported_off at 2, two calls say off
        // and the third says on.
        enabled = unit.supplies_on && unit.supplies_reported_off == 0;
        unit.supplies_reported_off = std::max(unit.supplies_reported_off - 1, 0);
        return true;
    });
}

// ---------------------------------------------------------------------------
// Digital lines

bool CSimulatedDwf::DigitalIOOutputEnableSet(Handle handle, uint32_t mask)
{
    return UnitCall(handle, "DigitalIOOutputEnableSet", ScopeArgs("DigitalIOOutputEnableSet(0x%X)", mask),
                    [&](Unit& unit) {
                        // The unit has 16 lines, so higher bits are dropped; a set bit makes its
                        // line an output.
                        unit.output_enable = mask & 0xFFFF;
                        return true;
                    });
}

bool CSimulatedDwf::DigitalIOOutputSet(Handle handle, uint32_t value)
{
    return UnitCall(handle, "DigitalIOOutputSet", ScopeArgs("DigitalIOOutputSet(0x%X)", value), [&](Unit& unit) {
        // Kept for all lines, including those not enabled, so a line shows its value as soon as it
        // is enabled.
        unit.output_value = value & 0xFFFF;
        // Each write is recorded, so a short pulse can be checked after the value has changed
        // back.
        unit.output_writes.push_back(unit.output_value);
        return true;
    });
}

bool CSimulatedDwf::DigitalIOStatus(Handle handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only checks the device: DigitalIOInputStatus works from the present state and needs no
    // status call before it.
    return Opened(handle, "DigitalIOStatus") != nullptr;
}

bool CSimulatedDwf::DigitalIOInputStatus(Handle handle, uint32_t& word)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    word = 0;
    Unit* unit = Opened(handle, "DigitalIOInputStatus");
    if (!unit)
        return false;
    // An output line reads back what it drives, the others read input_lines. With value 0x00FF,
    // enable 0x000F and inputs 0x0030 the word is 0x003F.
    word = ((unit->output_value & unit->output_enable) | (unit->input_lines & ~unit->output_enable)) & 0xFFFF;
    return true;
}
