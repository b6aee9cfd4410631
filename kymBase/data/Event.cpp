/*
 * Decides, frame by frame, whether a rule on one channel's value or on elapsed time fires, and
 * turns such rules into text lines and back. Evaluate has to be called once per sample frame,
 * because time is measured by counting its calls; it updates the event's running state and, for
 * parameter actions, the shared g_macro_parameters. Write and Read share one line format, so the
 * order of the pieces must stay the same in both. Enable and disable masks refer to events by
 * their position in a list, which is why DeleteEventAt also shifts the masks of the events that
 * remain.
 */
#include "data/Event.h"

#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/MemberLines.h"
#include "foundation/TruncateToInt.h"

#include <wx/tokenzr.h>

#include <cmath>

std::atomic<int32_t> g_macro_parameters[MACRO_PARAMETER_COUNT] = {};

namespace
{
// Text that parses to infinity or NaN becomes 0.0, so limits read from a line are finite.
double PieceDouble(const wxString& piece)
{
    wxString t(piece);
    const double v = CLocaleStringToDouble(t.Trim(false), '.');
    return std::isfinite(v) ? v : 0.0;
}

// At most 32 characters of '0' and '1' count, the last counting one being bit 0; false
// when a character is anything else.
bool ReadMask(const wxString& piece, uint32_t& mask)
{
    wxString t(piece);
    t.Trim(true).Trim(false);
    uint32_t value = 0;
    for (size_t i = 0; i < t.length(); ++i)
    {
        // Characters past the 32nd are still checked, though they no longer count. "0110" gives 6,
        // and an empty piece gives 0.
        if (t[i] != '0' && t[i] != '1')
            return false;
        if (i < static_cast<size_t>(EVENT_MASK_BITS))
            value = (value << 1) | (t[i] == '1' ? 1u : 0u);
    }
    mask = value;
    return true;
}

wxString MaskText(uint32_t mask)
{
    wxString text;
    // Highest bit first and at full width, which is the order ReadMask shifts the digits back in.
    for (int bit = EVENT_MASK_BITS - 1; bit >= 0; --bit)
        text += (mask >> bit) & 1u ? '1' : '0';
    return text;
}
}

CEvent::CEvent(double rate, int32_t channel, int32_t type, double high, double low, bool enabled, int32_t priority)
    : m_priority(priority), m_low_value(low), m_high_value(high), m_enabled(enabled), m_channel(channel),
      m_type(type), m_sample_rate(rate)
{
    // A timed event has no lower limit: its low value is the number of firings.
    if (type == EVENT_TYPE_TIMED)
        m_repeats_left = TruncateToInt32(low);
}

CEvent& CEvent::operator=(const CEvent& other)
{
    if (this == &other)
        return *this;
    // Every field but the repeat and sample counts, which are the running event's own.
    m_enable_events = other.m_enable_events;
    m_disable_events = other.m_disable_events;
    m_action = other.m_action;
    m_priority = other.m_priority;
    m_action_value = other.m_action_value;
    m_name = other.m_name;
    m_band_state = other.m_band_state;
    m_low_value = other.m_low_value;
    m_high_value = other.m_high_value;
    m_enabled = other.m_enabled;
    m_channel = other.m_channel;
    m_type = other.m_type;
    m_sample_rate = other.m_sample_rate;
    m_mark_record = other.m_mark_record;
    m_macro_name = other.m_macro_name;
    return *this;
}

// Band state and counts are left out, so an event compares equal while it runs. The enabled flag
// does count, and Evaluate clears it after a timed event's last repeat.
bool CEvent::SameDefinition(const CEvent& other) const
{
    return m_enable_events == other.m_enable_events && m_disable_events == other.m_disable_events &&
           m_action == other.m_action && m_priority == other.m_priority && m_action_value == other.m_action_value &&
           m_name == other.m_name && m_low_value == other.m_low_value && m_high_value == other.m_high_value &&
           m_enabled == other.m_enabled && m_channel == other.m_channel && m_type == other.m_type &&
           m_sample_rate == other.m_sample_rate && m_mark_record == other.m_mark_record &&
           m_macro_name == other.m_macro_name;
}

// Takes over the four fields that Evaluate changes, the enabled flag among them, and leaves the
// definition alone.
void CEvent::TakeRunningState(const CEvent& other)
{
    m_enabled = other.m_enabled;
    m_band_state = other.m_band_state;
    m_repeats_left = other.m_repeats_left;
    m_sample_count = other.m_sample_count;
}

// Drops one bit and moves the higher ones down by one: mask 10110 without position 1 becomes 1010,
// so old bits 2 and 4 are now 1 and 3.
uint32_t RemoveEventMaskBit(uint32_t mask, size_t position)
{
    if (position >= static_cast<size_t>(EVENT_MASK_BITS))
        return mask;
    const uint32_t below = position == 0 ? 0u : mask & ((1u << position) - 1u);
    // For the top bit the shift would be as wide as the mask, which C++ leaves undefined.
    const uint32_t above = position + 1 >= static_cast<size_t>(EVENT_MASK_BITS) ? 0u : mask >> (position + 1);
    return below | (above << position);
}

void DeleteEventAt(std::vector<CEvent>& events, size_t position)
{
    if (position >= events.size())
        return;
    events.erase(events.begin() + static_cast<std::ptrdiff_t>(position));
    for (CEvent& event : events)
    {
        event.SetEnableEvents(RemoveEventMaskBit(event.GetEnableEvents(), position));
        event.SetDisableEvents(RemoveEventMaskBit(event.GetDisableEvents(), position));
    }
}

void CEvent::ResetCounts()
{
    m_sample_count = 0;
    m_band_state = 0;
    // A timed event with low value 3 fires three times. Zero or a negative number never counts
    // down to 0, so it repeats without end.
    m_repeats_left = m_type == EVENT_TYPE_TIMED ? TruncateToInt32(m_low_value) : 1;
}

// These characters separate pieces or end the line in the saved form; a name holding one would
// shift all pieces after it when read.
wxString CEvent::CleanName(const wxString& name)
{
    wxString clean(name);
    for (auto it = clean.begin(); it != clean.end(); ++it)
    {
        const wxUniChar c = *it;
        if (c == ',' || c == ':' || c == ';' || c == '\r' || c == '\n')
            *it = ' ';
    }
    return clean;
}

void CEvent::SetName(const wxString& name) { m_name = CleanName(name); }

bool CEvent::Evaluate(std::span<const float> frame)
{
    if (!m_enabled || m_type == EVENT_TYPE_NONE)
        return false;
    // A channel outside the frame is evaluated as the value 0.0, not skipped.
    const float v = (m_channel >= 0 && static_cast<size_t>(m_channel) < frame.size()) ? frame[m_channel] : 0.0f;
    // Held at its limit rather than overflowing on a long recording of a threshold event.
    if (m_sample_count < INT32_MAX)
        ++m_sample_count;

    // A missing value (NaN) is neither inside nor outside the window: it fires nothing
    // and leaves the edge state as it was.
    const bool known = !std::isnan(v);
    // 1 is below the low limit, 2 above the high one, 3 between them with both limits included.
    // NaN fails both comparisons and stays at 3, hence the separate test of known.
    int32_t s = 3;
    if (v > m_high_value)
        s = 2;
    if (v < m_low_value)
        s = 1;

    bool fired = false;
    switch (m_type)
    {
    case EVENT_TYPE_TIMED:
        // The high value is the period in seconds and must be exceeded: at 256 samples per second
        // and 1.0 s, the 257th call fires.
        if (m_sample_count / m_sample_rate > m_high_value)
        {
            fired = true;
            if (m_repeats_left > INT32_MIN)
                --m_repeats_left;
            m_sample_count = 0;
            if (m_repeats_left == 0)
            {
                m_enabled = false;
                // Reloaded so that the event has its full number of repeats when it is enabled
                // again.
                m_repeats_left = TruncateToInt32(m_low_value);
            }
        }
        break;
    case EVENT_TYPE_POSITIVE_EDGE:
    case EVENT_TYPE_POSITIVE_EDGE_2:
        // Needs an earlier value below the low limit. With limits 10 and 20, the values 5, 15, 25
        // fire at 25; a following 15, 25 does not, as the band is still 2. The band must therefore
        // be updated only after this test.
        fired = known && m_band_state == 1 && s == 2;
        break;
    case EVENT_TYPE_NEGATIVE_EDGE:
        fired = known && m_band_state == 2 && s == 1;
        break;
    case EVENT_TYPE_IN_WINDOW:
        fired = known && s == 3;
        break;
    case EVENT_TYPE_OUT_OF_WINDOW:
        fired = known && s != 3;
        break;
    default:
        break;
    }
    // A value inside the window never changes the band: the edge types' hysteresis.
    if (known && s != 3)
        m_band_state = s;
    if (fired && m_action >= EVENT_ACTION_PARAMETER)
        ApplyParameterAction();
    return fired;
}

void CEvent::ApplyParameterAction() const
{
    // Two codes per parameter, the even one setting it and the odd one adding to it: code 5 adds
    // to parameter 2. Evaluate calls this only for actions from EVENT_ACTION_PARAMETER on, so the
    // index is not negative.
    const int32_t code = m_action - EVENT_ACTION_PARAMETER;
    const int32_t k = code / 2;
    if (k >= MACRO_PARAMETER_COUNT || std::isnan(m_action_value))
        return;
    std::atomic<int32_t>& parameter = g_macro_parameters[k];
    if (code % 2 == 0)
    {
        parameter.store(TruncateToInt32(m_action_value), std::memory_order_release);
        return;
    }
    // The macro runner may set the parameter meanwhile: change what is there now.
    int32_t current = parameter.load(std::memory_order_acquire);
    // A failed exchange loads the present value into current, so the sum is formed anew on each
    // attempt.
    while (!parameter.compare_exchange_weak(current, TruncateToInt32(current + m_action_value),
                                            std::memory_order_acq_rel))
    {
    }
}

void CEvent::Write(wxCLocaleTextOutputStream& out) const
{
    // The sign carries the record mark: a marked event of priority 5 is written as -5. The wider
    // type lets any 32-bit value be negated.
    const int64_t priority = m_mark_record ? -static_cast<int64_t>(m_priority) : m_priority;
    out << "BEGIN_EVENT:" << m_channel << "," << m_type << ",";
    out.WriteDouble(m_high_value);
    out << ",";
    out.WriteDouble(m_low_value);
    out << "," << static_cast<int32_t>(m_enabled ? 1 : 0) << "," << m_action << ","
        << wxString::Format("%lld", static_cast<long long>(priority)) << "," << MaskText(m_enable_events) << ","
        << MaskText(m_disable_events) << "," << CleanName(m_name) << ",";
    out.WriteDouble(m_action_value);
    out << ",";
    // The macro's name follows only where there is one, so that other lines read as before.
    if (!m_macro_name.empty())
        out << CleanName(m_macro_name) << ",";
    out << "\n";
}

bool CEvent::Read(const wxString& line)
{
    // The sampling rate is not part of the line and is kept. A refused line leaves a default event
    // named "event", not the previous definition.
    const double rate = m_sample_rate;
    *this = CEvent();
    // Assignment does not copy the two counts, so they are set directly.
    m_repeats_left = 1;
    m_sample_count = 0;
    m_sample_rate = rate;
    m_action = 0;
    m_name = "event";

    if (line.length() <= 10 || line.Find("BEGIN_EVENT") == wxNOT_FOUND)
        return false;
    // Empty pieces are kept because each field is found by its position; an empty name must not
    // move the action value.
    const wxArrayString pieces = wxStringTokenize(line, ":;,", wxTOKEN_RET_EMPTY_ALL);
    // The keyword, then channel, type, high, low and the enabled flag.
    if (pieces.size() < 6)
        return false;
    // Parsed into a copy, so a line refused halfway leaves no partly read fields behind.
    CEvent read(*this);
    ParseLeadingInt(pieces[1], read.m_channel);
    // The channel indexes the recording block's frame of values (256 channels at most).
    if (read.m_channel < 0)
        read.m_channel = -1;
    else if (read.m_channel > 255)
        return false;
    ParseLeadingInt(pieces[2], read.m_type);
    read.m_high_value = PieceDouble(pieces[3]);
    read.m_low_value = PieceDouble(pieces[4]);
    int32_t enabled = 0;
    read.m_enabled = ParseLeadingInt(pieces[5], enabled) && enabled > 0;
    // Pieces from here on are optional; a shorter line keeps the defaults for the rest.
    if (pieces.size() > 6)
        ParseLeadingInt(pieces[6], read.m_action);
    int32_t priority = 0;
    if (pieces.size() > 7 && ParseLeadingInt(pieces[7], priority))
    {
        read.m_mark_record = priority < 0;
        // INT32_MIN has no positive counterpart in 32 bits, so it becomes INT32_MAX.
        read.m_priority = priority == INT32_MIN ? INT32_MAX : (priority < 0 ? -priority : priority);
    }
    if (pieces.size() > 8 && !ReadMask(pieces[8], read.m_enable_events))
        return false;
    if (pieces.size() > 9 && !ReadMask(pieces[9], read.m_disable_events))
        return false;
    if (pieces.size() > 10)
    {
        wxString name(pieces[10]);
        read.m_name = name.Trim(true).Trim(false);
    }
    if (pieces.size() > 11)
        read.m_action_value = PieceDouble(pieces[11]);
    if (pieces.size() > 12)
    {
        // Without a macro, the comma ending the line still yields this piece; trimming a line end
        // from it leaves the name empty.
        wxString macro(pieces[12]);
        read.m_macro_name = macro.Trim(true).Trim(false);
    }
    *this = read;
    return true;
}
