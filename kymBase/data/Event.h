#pragma once
// An event: a named detector evaluated on every recorded sample, either one channel
// against a window of two thresholds or the passing of time. When it fires it can
// add a mark, run a macro, set or change a macro parameter and arm or disarm other
// events of its list. Stored as one "BEGIN_EVENT:" line.
#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

class wxCLocaleTextOutputStream;

// Types, as the events page names them.
constexpr int32_t EVENT_TYPE_NONE = 0;           // "No Triggering": never fires
constexpr int32_t EVENT_TYPE_TIMED = 1;          // "Timed"
constexpr int32_t EVENT_TYPE_POSITIVE_EDGE = 2;  // "Positive Edge": from below low to above high
constexpr int32_t EVENT_TYPE_NEGATIVE_EDGE = 3;  // "Negative Edge": from above high to below low
constexpr int32_t EVENT_TYPE_IN_WINDOW = 4;      // "In Window": low <= value <= high, every sample
constexpr int32_t EVENT_TYPE_OUT_OF_WINDOW = 5;  // "Out Of Window"
constexpr int32_t EVENT_TYPE_POSITIVE_EDGE_2 = 6;  // unnamed, fires as a positive edge

// Actions: -1 nothing; 0..9999 run the macro with that index; 10000 + 2k set macro
// parameter k+1 to the action value, 10001 + 2k change it by the action value (k < 4).
constexpr int32_t EVENT_ACTION_NONE = -1;
constexpr int32_t EVENT_ACTION_LAST_MACRO = 9999;
constexpr int32_t EVENT_ACTION_PARAMETER = 10000;
constexpr int32_t EVENT_DEFAULT_PRIORITY = 50;   // the priority of user actions

// Events a fired event can arm or disarm: bit i of its masks is the i-th event of its list.
constexpr int32_t EVENT_MASK_BITS = 32;
// The macro parameters "Parameter1" to "Parameter4".
constexpr int32_t MACRO_PARAMETER_COUNT = 4;

// Process-wide, 0 at start; set and changed by events on the acquisition thread, read,
// set and compared by the macro runner on the user-interface thread.
extern std::atomic<int32_t> g_macro_parameters[MACRO_PARAMETER_COUNT];

class CEvent
{
public:
    CEvent() = default;
    // A detector, as the recording block builds its trigger; a timed detector fires
    // `low` times (truncated) before it disarms itself.
    CEvent(double rate, int32_t channel, int32_t type, double high, double low, bool enabled, int32_t priority);
    // A copy starts with the source's repeat and sample counts; assignment keeps the
    // target's, so a running event keeps its timing when the list is assigned again.
    CEvent(const CEvent& other) = default;
    CEvent& operator=(const CEvent& other);
    virtual ~CEvent() = default;

    // Advances the event by one sample of the frame of channel values and tells whether
    // it fires. A channel outside the frame reads as 0. Allocates nothing.
    bool Evaluate(std::span<const float> frame);

    // Appends the event's "BEGIN_EVENT:" line.
    void Write(wxCLocaleTextOutputStream& out) const;
    // Fills the event from a "BEGIN_EVENT:" line; false (the event then holds the reader's
    // start values) for a line that is not an event line or holds an unusable value.
    bool Read(const wxString& line);

    // Starts the running state afresh (sample count, band, repeats from the count for a
    // timed event): assignment keeps them, so a detector rebuilt for a new recording calls this.
    void ResetCounts();

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool GetEnabled() const { return m_enabled; }

    uint32_t GetEnableEvents() const { return m_enable_events; }
    void SetEnableEvents(uint32_t mask) { m_enable_events = mask; }
    uint32_t GetDisableEvents() const { return m_disable_events; }
    void SetDisableEvents(uint32_t mask) { m_disable_events = mask; }
    int32_t GetAction() const { return m_action; }
    void SetAction(int32_t action) { m_action = action; }
    int32_t GetPriority() const { return m_priority; }
    void SetPriority(int32_t priority) { m_priority = priority; }
    double GetActionValue() const { return m_action_value; }
    void SetActionValue(double value) { m_action_value = value; }
    const wxString& GetName() const { return m_name; }
    // The line's separators (',' ':' ';') and line ends become blanks, so a name can never
    // shift the fields written after it.
    void SetName(const wxString& name);
    int32_t GetRepeatsLeft() const { return m_repeats_left; }
    void SetRepeatsLeft(int32_t repeats) { m_repeats_left = repeats; }
    int32_t GetBandState() const { return m_band_state; }
    double GetLowValue() const { return m_low_value; }
    void SetLowValue(double value) { m_low_value = value; }
    double GetHighValue() const { return m_high_value; }
    void SetHighValue(double value) { m_high_value = value; }
    int32_t GetChannel() const { return m_channel; }
    void SetChannel(int32_t channel) { m_channel = channel; }
    int32_t GetType() const { return m_type; }
    void SetType(int32_t type) { m_type = type; }
    double GetSampleRate() const { return m_sample_rate; }
    void SetSampleRate(double rate) { m_sample_rate = rate; }
    int32_t GetSampleCount() const { return m_sample_count; }
    bool GetMarkRecord() const { return m_mark_record; }
    void SetMarkRecord(bool mark) { m_mark_record = mark; }

    // The name of the macro the action runs, as it was when the event was defined: the
    // action's position goes stale when macros are deleted or moved, so the macro is
    // looked up by this name when the event fires (empty: by position, as older files).
    const wxString& GetMacroName() const { return m_macro_name; }
    void SetMacroName(const wxString& name) { m_macro_name = CleanName(name); }

    // Whether the action runs a macro (the user interface is told when the event fires).
    bool RunsMacro() const { return m_action >= 0 && m_action <= EVENT_ACTION_LAST_MACRO; }

    // Whether the two events are defined alike: every field the events page and the
    // settings file hold (the running counts and edge state are not compared).
    bool SameDefinition(const CEvent& other) const;
    // Takes the running state of `other` (counts, edge state, and whether it is armed
    // now): an event whose definition did not change goes on as it was when a new list
    // replaces the running one. Allocates nothing.
    void TakeRunningState(const CEvent& other);

    static wxString CleanName(const wxString& name);

private:
    void ApplyParameterAction() const;

    uint32_t m_enable_events = 0;
    uint32_t m_disable_events = 0;
    int32_t m_action = EVENT_ACTION_NONE;
    int32_t m_priority = EVENT_DEFAULT_PRIORITY;
    double m_action_value = 0.0;
    wxString m_name;
    int32_t m_repeats_left = 1;
    int32_t m_band_state = 0;       // 1 last seen below low, 2 above high, 0 not yet
    double m_low_value = 0.0;       // timed: the repeat count (0 = without end)
    double m_high_value = 0.0;      // timed: the interval in seconds
    bool m_enabled = false;
    int32_t m_channel = -1;         // index into the frame of values; -1 none (value 0)
    int32_t m_type = EVENT_TYPE_NONE;
    double m_sample_rate = 100.0;
    int32_t m_sample_count = 0;
    bool m_mark_record = false;
    wxString m_macro_name;
};

// Bit `position` taken out of an event mask, the bits above it moving down one: the
// masks of the events that stay keep naming the same events after one is deleted.
uint32_t RemoveEventMaskBit(uint32_t mask, size_t position);
// Deletes the event at `position` and renumbers the enable and disable masks of the
// others to match. Nothing happens for a position outside the list.
void DeleteEventAt(std::vector<CEvent>& events, size_t position);
