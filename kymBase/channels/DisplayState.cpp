/*
 * Does the index arithmetic for the cursors, sweep ends and online window, and turns sample
 * indices into times of day. SetCursorIndices and the single-cursor setters cap a position below
 * the display or buffer length, apply the linked distance and then put the pair in order.
 * Scrolling and length changes go through two shift helpers that move sweep ends and marks and
 * rely on the caller holding m_lock. GetOnlineWindow copies the shared window values into a plain
 * struct, whose methods turn window samples into ring positions.
 */
#include "channels/DisplayState.h"

#include "channels/DisplaySettings.h"
#include "channels/Mark.h"

#include <wx/colour.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Cursor arithmetic runs in 64 bits and is saturated back, so that extreme
// positions from a caller cannot overflow.
int32_t Saturate32(int64_t v)
{
    // Values beyond the range stick to its nearer end: 3000000000 becomes 2147483647, where a
    // plain cast would give an unrelated number.
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// The limit itself is excluded: with limit 100, both 100 and 250 become 99. There is no lower
// bound, so negative values pass through, and limit 0 turns 0 into -1.
int32_t CapBelow(int32_t value, int32_t limit)
{
    return value >= limit ? limit - 1 : value;
}
}  // namespace

// ---------------------------------------------------------------------------
// COnlineWindow

int32_t COnlineWindow::PositionOf(int32_t k) const
{
    int64_t p = static_cast<int64_t>(m_start) + k;
    if (m_size > 0)
    {
        // The remainder keeps the sign of p, so a negative one needs one more ring size. With size
        // 100, start 95 and k 10 give 5, and start 0 with k -3 gives 97. A size of 0 leaves the
        // position unwrapped.
        p %= m_size;
        if (p < 0)
            p += m_size;
    }
    return Saturate32(p);
}

int32_t COnlineWindow::FirstFilled(int32_t count) const
{
    if (count <= 0 || m_filled >= count)
        return 0;
    // With count 100 and 30 samples received, the result is 70: samples 70 to 99 belong to this
    // run. A negative fill counts as none and gives count, one past the last sample.
    return count - std::max<int32_t>(0, m_filled);
}

int32_t COnlineWindow::NewestPosition() const
{
    int64_t p = static_cast<int64_t>(m_start) + m_count - 1;
    // Start 95 and count 10 in a ring of 100 give 104, hence 4. One subtraction is enough while
    // start lies inside the ring and count is no larger than the ring.
    if (p >= m_size)
        p -= m_size;
    return std::max<int32_t>(0, Saturate32(p));
}

// ---------------------------------------------------------------------------
// CSweepMarkAccess

CSweepMarkAccess::CSweepMarkAccess(CDisplayState& state) : m_guard(state.m_lock), m_state(&state) {}

std::vector<int32_t>& CSweepMarkAccess::SweepEnds() &
{
    // Moving the access object moves the lock but leaves m_state set in the old one, so only the
    // new object may be used afterwards.
    return m_state->m_sweep_ends;
}

CMarkList* CSweepMarkAccess::Marks() &
{
    return m_state->m_marks;
}

// ---------------------------------------------------------------------------
// CDisplayState

CDisplayState::CDisplayState()
{
    // All members, m_lock included, are constructed before this body runs, so Reset can already
    // take the lock.
    Reset();
}

void CDisplayState::Reset()
{
    m_num_data_points = 0;
    m_num_buffer_points = 0;
    m_buffer_size = 0;
    m_buffer_start_index = 0;
    m_display_start_index = 0;
    m_num_online_points = 10;
    // The largest value makes FirstFilled return 0 for every count, so the whole window counts
    // until a run sets a real number.
    m_online_filled = INT32_MAX;
    m_sampling_rate = 100.0f;
    m_cursor_mode = 2;
    m_cursor1 = 3;
    m_cursor2 = 6;
    m_cursor3 = 3;
    m_active_cursor = -1;
    m_cursor_dragging = false;
    m_cursors_linked = false;
    m_pending_scroll = 0.0;
    m_num_sweeps = 1;
    m_media_marker_position = 0.5f;
    m_baseline_time = 0.0f;
    m_recording_start = wxDateTime();
    m_display_settings = nullptr;
    m_parameter_list = nullptr;
    m_mark_block = 0;
    // m_channel_generation only grows: a window bound before a reset is stale too.
    m_value_format.clear();
    m_mark_colour = wxColour(0, 0, 0);
    // Only the sweep ends and the mark link need the lock. The plain fields above belong to the
    // user-interface thread and the published ones are atomic.
    std::lock_guard<std::mutex> guard(m_lock);
    m_sweep_ends.clear();
    m_marks = nullptr;
}

void CDisplayState::SetMarkList(CMarkList* marks)
{
    // ShiftMarksLocked walks the list under this lock, so once the pointer changes no shift is
    // still walking the old list.
    std::lock_guard<std::mutex> guard(m_lock);
    m_marks = marks;
}

void CDisplayState::AddSweepEnd(int32_t end)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The list is not sorted, and GetSweepRanges uses each end as the next start, so ends have to
    // arrive in rising order.
    m_sweep_ends.push_back(end);
}

void CDisplayState::ClearSweepEnds()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_sweep_ends.clear();
}

std::vector<int32_t> CDisplayState::GetSweepEnds()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_sweep_ends;
}

std::vector<std::pair<int32_t, int32_t>> CDisplayState::GetSweepRanges()
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<std::pair<int32_t, int32_t>> ranges;
    // A negative sweep count is raised to 0 first, because the cast to size_t would make it huge.
    // Ends 100, 200 and 300 with two sweeps give the ranges (0, 100) and (100, 200).
    const size_t count = std::min<size_t>(static_cast<size_t>(std::max(m_num_sweeps, 0)), m_sweep_ends.size());
    ranges.reserve(count);
    int32_t start = 0;
    for (size_t k = 0; k < count; ++k)
    {
        ranges.emplace_back(start, m_sweep_ends[k]);
        start = m_sweep_ends[k];
    }
    return ranges;
}

// Ends at or below zero stay in the list while another is above it, so the positions in the list
// still match the sweeps. Ends 100 and 250 moved by -100 become 0 and 150 and both stay; moved by
// -250 neither is above zero and the list is emptied.
void CDisplayState::ShiftSweepEndsLocked(int64_t delta)
{
    bool anyAboveZero = false;
    for (int32_t& end : m_sweep_ends)
    {
        end = Saturate32(end + delta);
        anyAboveZero = anyAboveZero || end > 0;
    }
    if (!anyAboveZero)
        m_sweep_ends.clear();
}

void CDisplayState::ShiftMarksLocked(int32_t offset, int32_t block)
{
    if (!m_marks)
        return;
    for (CMark& mark : *m_marks)
        mark.UpdateDisplayIndex(offset, block);
}

// ---- Cursors ----

int32_t CDisplayState::CursorLimit(bool use_buffer) const
{
    return use_buffer ? m_num_buffer_points : m_num_data_points;
}

void CDisplayState::SetCursorIndices(int32_t a, int32_t b, bool use_buffer)
{
    const int32_t limit = CursorLimit(use_buffer);
    // The distance has to be taken before the cursors are overwritten. With linked cursors at 10
    // and 30, a = 50 puts cursor 2 at 70 whatever b is, provided 70 is below the limit.
    const int64_t distance = static_cast<int64_t>(m_cursor2) - m_cursor1;
    m_cursor1 = CapBelow(a, limit);
    m_cursor2 = CapBelow(b, limit);
    if (m_cursor_mode != 2)
        return;
    if (m_cursors_linked)
        FollowCursor1(distance, limit);
    if (m_cursor1 > m_cursor2)
        std::swap(m_cursor1, m_cursor2);
}

void CDisplayState::FollowCursor1(int64_t distance, int32_t limit)
{
    const int64_t follower = static_cast<int64_t>(m_cursor1) + distance;
    if (follower >= limit)
    {
        // With limit 100, cursor 1 at 90 and distance 20, the follower would be 110; the pair ends
        // at 79 and 99, still 20 apart.
        m_cursor2 = limit - 1;
        m_cursor1 = Saturate32(static_cast<int64_t>(limit) - 1 - distance);
    }
    else
    {
        m_cursor2 = Saturate32(follower);
    }
}

int32_t CDisplayState::MoveCursorTo(int32_t which, int32_t pos, bool use_buffer)
{
    const int32_t limit = CursorLimit(use_buffer);
    const int32_t p = CapBelow(pos, limit);
    const int64_t distance = static_cast<int64_t>(m_cursor2) - m_cursor1;
    const bool twoCursors = m_cursor_mode == 2;
    if (which == 1)
    {
        m_cursor1 = p;
        if (twoCursors && m_cursors_linked)
            FollowCursor1(distance, limit);
    }
    else if (which == 2)
    {
        m_cursor2 = p;
        if (twoCursors && m_cursors_linked)
        {
            const int64_t follower = static_cast<int64_t>(p) - distance;
            if (follower < 0)
            {
                // Linked cursors at 10 and 30 with cursor 2 moved to 5 would put cursor 1 at -15.
                // The pair stops at 0 and 20 instead, so cursor 2 does not reach pos.
                m_cursor1 = 0;
                m_cursor2 = Saturate32(distance);
            }
            else
            {
                m_cursor1 = Saturate32(follower);
            }
        }
    }
    // Unlinked cursors at 10 and 30 with cursor 1 moved to 50 are swapped to 30 and 50. The result
    // is then 2, which lets a drag go on with the cursor under the pointer.
    if (twoCursors && m_cursor1 > m_cursor2)
    {
        std::swap(m_cursor1, m_cursor2);
        if (which == 1)
            return 2;
        if (which == 2)
            return 1;
        return 2;
    }
    return which;
}

int32_t CDisplayState::SetCursorPosition(int32_t which, int32_t pos, bool use_buffer, bool* changed)
{
    const int32_t old1 = m_cursor1;
    const int32_t old2 = m_cursor2;
    const int32_t result = MoveCursorTo(which, pos, use_buffer);
    // Comparing both cursors also catches a linked or swapped partner, while a position capped
    // back to the old one counts as no change.
    if (changed)
        *changed = old1 != m_cursor1 || old2 != m_cursor2;
    return result;
}

int32_t CDisplayState::SetCursor1(int32_t pos, bool use_buffer)
{
    return MoveCursorTo(1, pos, use_buffer);
}

int32_t CDisplayState::SetCursor2(int32_t pos, bool use_buffer)
{
    return MoveCursorTo(2, pos, use_buffer);
}

void CDisplayState::SetCursors(int32_t a, int32_t b)
{
    // Stores both values as given, without capping, linking or ordering; SortCursors can order
    // them afterwards.
    m_cursor1 = a;
    m_cursor2 = b;
}

int32_t CDisplayState::SetThirdCursor(int32_t pos, bool use_buffer)
{
    m_cursor3 = CapBelow(pos, CursorLimit(use_buffer));
    return 3;
}

// The pair may cross or leave the data here, since the move is only saturated to 32 bits. Linked
// cursors get the same delta and so keep their distance; with no active cursor nothing moves.
void CDisplayState::MoveCursors(int32_t delta)
{
    const bool moveBoth = m_cursor_mode == 2 && m_cursors_linked;
    if (m_active_cursor == 1)
    {
        m_cursor1 = Saturate32(static_cast<int64_t>(m_cursor1) + delta);
        if (moveBoth)
            m_cursor2 = Saturate32(static_cast<int64_t>(m_cursor2) + delta);
    }
    else if (m_active_cursor == 2)
    {
        m_cursor2 = Saturate32(static_cast<int64_t>(m_cursor2) + delta);
        if (moveBoth)
            m_cursor1 = Saturate32(static_cast<int64_t>(m_cursor1) + delta);
    }
}

void CDisplayState::ShowTwoCursors()
{
    // Two cursors already on screen keep the places the user gave them.
    if (m_cursor_mode >= 2)
        return;
    m_cursor_mode = 2;
    const int32_t limit = m_num_data_points;
    const int64_t distance = static_cast<int64_t>(m_cursor2) - m_cursor1;
    // A length of 1000 gives 300 and 600. If the cursors are linked, the second value is replaced
    // by cursor 1 plus the distance saved above.
    m_cursor1 = CapBelow(static_cast<int32_t>(std::trunc(limit * 0.3)), limit);
    m_cursor2 = CapBelow(static_cast<int32_t>(std::trunc(limit * 0.6)), limit);
    if (m_cursors_linked)
        FollowCursor1(distance, limit);
    if (m_cursor1 > m_cursor2)
        std::swap(m_cursor1, m_cursor2);
}

void CDisplayState::SetCursorMode(int32_t mode, bool use_buffer)
{
    m_cursor_mode = mode;
    // The limit is held in 64 bits because 2 * limit below could overflow 32. A limit of 1000
    // gives 500 for one cursor, or 333 and 666 for two.
    const int64_t limit = CursorLimit(use_buffer);
    if (mode == 1)
    {
        m_cursor1 = Saturate32(static_cast<int64_t>(std::trunc(static_cast<double>(limit) * 0.5)));
    }
    else if (mode == 2)
    {
        m_cursor1 = Saturate32(limit / 3);
        m_cursor2 = Saturate32(2 * limit / 3);
    }
}

bool CDisplayState::SortCursors()
{
    if (m_cursor_mode == 2 && m_cursor2 < m_cursor1)
    {
        // m_active_cursor is not adjusted, so a caller that tracks a cursor by number has to act
        // on the true result.
        std::swap(m_cursor1, m_cursor2);
        return true;
    }
    return false;
}

void CDisplayState::ToggleLinkedCursors()
{
    m_cursors_linked = !m_cursors_linked;
}

void CDisplayState::GetCursorIndexRange(int32_t* start, int32_t* end) const
{
    int32_t s = -1;
    int32_t e = -1;
    if (m_cursor_mode == 1)
    {
        s = m_cursor1;
    }
    else if (m_cursor_mode == 2)
    {
        // MoveCursors and SetCursors can leave the pair crossed, hence min and max. An index that
        // the mode does not use stays -1.
        s = std::min(m_cursor1, m_cursor2);
        e = std::max(m_cursor1, m_cursor2);
    }
    if (start)
        *start = s;
    if (end)
        *end = e;
}

float CDisplayState::GetMediaCursorInterval() const
{
    const float rate = m_sampling_rate;
    const float t1 = static_cast<float>(m_cursor1) / rate;
    const float t2 = static_cast<float>(m_cursor2) / rate;
    const float middle = static_cast<float>(m_num_data_points) * m_media_marker_position / rate;
    const float tolerance = 5.0f / rate;
    // The cursor within five samples of the marker is the reference, and the result is the signed
    // time of the other one. At 100 samples/s with 1000 points and marker 0.5, cursors at 300 and
    // 500 give -2 s. Cursor 2 is tested first and wins if both are near.
    if (std::fabs(t2 - middle) <= tolerance)
        return t1 - t2;
    if (std::fabs(t1 - middle) <= tolerance)
        return t2 - t1;
    return 0.0f;
}

// ---- Display length, rate, sweeps and online window ----

void CDisplayState::SetDisplayRate(int32_t n, float rate)
{
    // The length can only shrink here; a larger n leaves it as it is.
    if (n < m_num_data_points)
        m_num_data_points = n;
    m_sampling_rate = rate;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_sweep_ends.empty())
        m_sweep_ends.pop_back();
}

void CDisplayState::ChangeDisplayLength(int32_t total, int32_t length)
{
    if (length == m_num_data_points)
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // This needs the old length, so m_num_data_points is overwritten only afterwards. Going
        // from 1000 to 800 samples moves each end by -200, which keeps its distance from the right
        // border.
        ShiftSweepEndsLocked(static_cast<int64_t>(length) - m_num_data_points);
        ShiftMarksLocked(Saturate32(static_cast<int64_t>(total) - length), -1);
    }
    m_num_online_points = length;
    m_num_data_points = length;
}

void CDisplayState::SetBufferStartIndex(int32_t start, int32_t length, bool shift, int32_t mark_offset)
{
    if (length > 0)
        m_num_online_points = length;
    // Without a shift, the sweep ends, the marks and the ring position stay as they are.
    if (!shift)
    {
        m_display_start_index = 0;
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const int32_t oldStart = m_display_start_index;
        // Only a forward move shifts: from 100 to 300 the ends move by -200. A start that stays or
        // goes back leaves ends and marks alone.
        if (start > oldStart)
        {
            ShiftSweepEndsLocked(static_cast<int64_t>(oldStart) - start);
            ShiftMarksLocked(mark_offset, m_mark_block);
        }
    }
    m_display_start_index = start;
    // Loaded once, so that the test and the division use the same size.
    const int32_t size = m_buffer_size;
    if (size > 0)
    {
        int32_t reduced = start % size;
        if (reduced < 0)
            reduced += size;
        // Stored only when fully reduced, because another thread may load it at any moment. Start
        // 1250 in a ring of 1000 gives 250.
        m_buffer_start_index = reduced;
    }
    else
    {
        m_buffer_start_index = start;
    }
}

bool CDisplayState::AddPendingScroll(double samples)
{
    if (samples == 0.0)   // a NaN compares unequal and counts as a change
        return false;
    m_pending_scroll += samples;
    return true;
}

double CDisplayState::TakePendingScroll()
{
    // Reading also clears, so each added scroll is applied once; additions of 5 and -2 come out as
    // 3.
    const double pending = m_pending_scroll;
    m_pending_scroll = 0.0;
    return pending;
}

COnlineWindow CDisplayState::GetOnlineWindow() const
{
    COnlineWindow window;
    window.m_start = m_buffer_start_index;
    window.m_count = m_num_online_points;
    window.m_size = m_buffer_size;
    window.m_filled = m_online_filled;
    return window;
}

void CDisplayState::SetDisplayContext(CDisplaySettings* settings, CAnalysisWindowParameterList* parameter_list)
{
    m_display_settings = settings;
    m_parameter_list = parameter_list;
    // Null settings replace the pointer but keep the last format and colour.
    if (settings)
    {
        m_value_format = wxString::Format("%%.%df", settings->m_data_precision);
        m_mark_colour = settings->m_mark_cursor_colour;
    }
}

// ---- Time texts ----

wxString CDisplayState::FormatTimeOfDay(int32_t index) const
{
    if (!m_recording_start.IsValid())
        return wxString();
    // In double precision from the whole sample count: a sample that falls on a
    // millisecond (115 at 100/s) shows that millisecond, not the one before.
    const double ms = static_cast<double>(index) * 1000.0 / static_cast<double>(m_sampling_rate);
    // A rate of 0 gives an infinity or, at index 0, a NaN, and both end here. The bound keeps the
    // cast below within 64 bits.
    if (!std::isfinite(ms) || std::fabs(ms) > 1e15)
        return wxString();
    const int64_t milliseconds = static_cast<int64_t>(ms);
    const wxDateTime when = m_recording_start + wxTimeSpan::Milliseconds(milliseconds);
    return when.Format("%H:%M:%S.%l");
}

wxString CDisplayState::FormatCursorTimeOfDay() const
{
    return FormatTimeOfDay(m_cursor1);
}

// ---------------------------------------------------------------------------

CDisplayState& DisplayState()
{
    // Built on the first call; the language makes that initialisation happen once even if two
    // threads arrive together.
    static CDisplayState state;
    return state;
}

void ResetDisplayState()
{
    DisplayState().Reset();
}
