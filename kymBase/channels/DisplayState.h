#pragma once
// The display state that every displayed trace shares: display length and rate,
// the measurement cursors, the online window inside the ring buffers while
// recording, the sweep layout of the display buffer, and links to the data
// module's display settings, analysis-window parameter list and mark list.
//
// There is exactly one for the whole program (DisplayState()). Everything runs on
// the user-interface thread, except that while recording the acquisition worker
// moves the online window (SetBufferStartIndex). The window variables are
// therefore atomic (release on store, acquire on load), and the sweep-end list and
// the marks' display positions, which the worker rewrites in the same call, are
// reached only through CSweepMarkAccess, which holds the one lock while it lives.
#include <wx/colour.h>
#include <wx/datetime.h>
#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <utility>
#include <vector>

class CDisplaySettings;
class CMark;
using CMarkList = std::list<CMark>;

// One column of the analysis window: which measurement to show (group and kind
// index the parameter-name table), a further value of the data module and a name.
struct CAnalysisWindowParameter
{
    int32_t m_group = 0;
    int32_t m_kind = 0;
    int32_t m_option = 0;
    wxString m_name;
};
using CAnalysisWindowParameterList = std::vector<CAnalysisWindowParameter>;

// A 32-bit value shared between the acquisition worker and the user interface:
// every store publishes with release ordering, every load acquires, so whatever
// the writer stored before (samples, texts) is seen complete by the reader.
class CPublishedInt32
{
public:
    explicit CPublishedInt32(int32_t value = 0) : m_value(value) {}
    CPublishedInt32(const CPublishedInt32&) = delete;
    CPublishedInt32& operator=(const CPublishedInt32&) = delete;

    int32_t Load() const { return m_value.load(std::memory_order_acquire); }
    void Store(int32_t value) { m_value.store(value, std::memory_order_release); }
    operator int32_t() const { return Load(); }
    CPublishedInt32& operator=(int32_t value)
    {
        Store(value);
        return *this;
    }

private:
    std::atomic<int32_t> m_value;
};

// The online window as one consistent snapshot (each value loaded once).
struct COnlineWindow
{
    int32_t m_start = 0;   // ring position of the first sample
    int32_t m_count = 0;   // samples in the window
    int32_t m_size = 0;    // ring size
    // Samples the ring has received since the run began: the window's earlier
    // samples hold nothing of this run (INT32_MAX when every sample counts).
    int32_t m_filled = INT32_MAX;
    // Of the window's first `count` samples, the index of the first one of this run.
    int32_t FirstFilled(int32_t count) const;
    // Ring position of the k-th window sample (wraps at the ring size).
    int32_t PositionOf(int32_t k) const;
    // Ring position of the newest sample: start + count - 1, reduced once by the
    // ring size when at or above it, and at least 0.
    int32_t NewestPosition() const;
};

class CDisplayState;

// Holds the display state's lock for its lifetime and gives access to what that
// lock guards: the sweep-end list and the linked mark list (whose display
// positions the worker rewrites). The accessors work only on a named object, so a
// reference cannot outlive the lock by accident.
class CSweepMarkAccess
{
public:
    explicit CSweepMarkAccess(CDisplayState& state);
    CSweepMarkAccess(CSweepMarkAccess&&) = default;
    CSweepMarkAccess(const CSweepMarkAccess&) = delete;
    CSweepMarkAccess& operator=(const CSweepMarkAccess&) = delete;

    std::vector<int32_t>& SweepEnds() &;
    // The data module's mark list; null when none is linked.
    CMarkList* Marks() &;

private:
    std::unique_lock<std::mutex> m_guard;
    CDisplayState* m_state;
};

class CDisplayState
{
public:
    CDisplayState();
    CDisplayState(const CDisplayState&) = delete;
    CDisplayState& operator=(const CDisplayState&) = delete;

    // Back to the start values (program start); for tests.
    void Reset();

    // ---- Variables (user-interface thread unless marked atomic) ----
    int32_t m_num_data_points = 0;      // display length: samples shown per trace
    int32_t m_num_buffer_points = 0;    // samples held in the online buffers while recording
    CPublishedInt32 m_buffer_size{0};   // size of each online ring buffer (atomic: the worker reads it)
    CPublishedInt32 m_buffer_start_index{0};   // ring position of the online window's first sample (atomic)
    CPublishedInt32 m_display_start_index{0};  // buffer position of display index 0 (atomic)
    CPublishedInt32 m_num_online_points{10};   // length of the online window (atomic)
    CPublishedInt32 m_online_filled{INT32_MAX}; // ring samples of the present run (atomic; see COnlineWindow)
    float m_sampling_rate = 100.0f;
    int32_t m_cursor_mode = 2;          // 0 none, 1 one cursor, 2 two cursors
    int32_t m_cursor1 = 3;
    int32_t m_cursor2 = 6;
    int32_t m_cursor3 = 3;
    int32_t m_active_cursor = -1;       // cursor MoveCursors moves (1 or 2; -1 none)
    bool m_cursor_dragging = false;     // a chart is dragging m_active_cursor
    bool m_cursors_linked = false;
    double m_pending_scroll = 0.0;      // display shift in samples awaiting the next time update
    int32_t m_num_sweeps = 1;
    float m_media_marker_position = 0.5f;
    float m_baseline_time = 0.0f;       // seconds before cursor 1 averaged as baseline
    wxDateTime m_recording_start;       // invalid until the data module sets it
    CDisplaySettings* m_display_settings = nullptr;          // not owned
    CAnalysisWindowParameterList* m_parameter_list = nullptr; // not owned
    CPublishedInt32 m_mark_block{0};    // block number for mark shifts while recording (atomic)
    // Counts the rebuilds of the data module's display channels: a window that
    // holds one of them from before a rebuild holds a pointer to freed memory.
    uint32_t m_channel_generation = 0;
    wxString m_value_format;            // "%.3f" and the like
    wxColour m_mark_colour;

    // ---- Guarded by the lock ----
    [[nodiscard]] CSweepMarkAccess LockSweepsAndMarks() { return CSweepMarkAccess(*this); }
    // Links the data module's mark list (not owned; null unlinks).
    void SetMarkList(CMarkList* marks);
    // Convenience operations that take the lock themselves.
    void AddSweepEnd(int32_t end);
    void ClearSweepEnds();
    std::vector<int32_t> GetSweepEnds();
    // [start, end) of each sweep that counts: the first min(m_num_sweeps, ends) sweeps.
    std::vector<std::pair<int32_t, int32_t>> GetSweepRanges();

    // ---- Cursors ----
    void SetCursorIndices(int32_t a, int32_t b, bool use_buffer);
    // Moves one cursor; returns the number of the cursor that ends at pos.
    int32_t SetCursorPosition(int32_t which, int32_t pos, bool use_buffer, bool* changed);
    int32_t SetCursor1(int32_t pos, bool use_buffer);
    int32_t SetCursor2(int32_t pos, bool use_buffer);
    void SetCursors(int32_t a, int32_t b);
    int32_t SetThirdCursor(int32_t pos, bool use_buffer);
    void MoveCursors(int32_t delta);
    void ShowTwoCursors();
    void SetCursorMode(int32_t mode, bool use_buffer);
    bool SortCursors();
    void ToggleLinkedCursors();
    void GetCursorIndexRange(int32_t* start, int32_t* end) const;
    float GetMediaCursorInterval() const;

    // ---- Display length, rate, sweeps and online window ----
    void SetDisplayRate(int32_t n, float rate);
    void ChangeDisplayLength(int32_t total, int32_t length);
    // The state side of CDisplayChannel::SetBufferStartIndex (the trace is not used);
    // called by the acquisition worker while recording.
    void SetBufferStartIndex(int32_t start, int32_t length, bool shift, int32_t mark_offset);
    // Adds to the pending scroll; true when something was added (the caller then
    // posts its changed event).
    bool AddPendingScroll(double samples);
    double TakePendingScroll();
    COnlineWindow GetOnlineWindow() const;
    void SetDisplayContext(CDisplaySettings* settings, CAnalysisWindowParameterList* parameter_list);

    // ---- Time texts ----
    // Empty while the recording start is not set (or the rate is not usable).
    wxString FormatTimeOfDay(int32_t index) const;
    wxString FormatCursorTimeOfDay() const;

private:
    friend class CSweepMarkAccess;

    int32_t CursorLimit(bool use_buffer) const;
    // Linked cursors: cursor 2 follows cursor 1 at the old distance; when it would
    // pass the limit it sits on the border and cursor 1 moves back instead.
    void FollowCursor1(int64_t distance, int32_t limit);
    // The linked-cursor rule and ordering shared by the cursor setters.
    int32_t MoveCursorTo(int32_t which, int32_t pos, bool use_buffer);
    // Caller holds the lock.
    void ShiftSweepEndsLocked(int64_t delta);
    void ShiftMarksLocked(int32_t offset, int32_t block);

    std::mutex m_lock;
    std::vector<int32_t> m_sweep_ends;   // guarded by m_lock
    CMarkList* m_marks = nullptr;        // guarded by m_lock
};

// The one display state of the program.
CDisplayState& DisplayState();
// Resets the one display state to its start values; tests call it between cases.
void ResetDisplayState();
