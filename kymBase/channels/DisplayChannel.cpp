/*
 * Holds one channel's trace for the charts and turns sample values into chart positions through
 * the limits in its units settings. Recorded samples are appended to the channel's own
 * m_display_buffer, while live ones are read in place from a ring attached with
 * AttachOnlineBuffer. Lengths, start indices and cursors live in the object that DisplayState()
 * returns; binding or copying a channel resets counts there, so lengths have to be set afterwards.
 * The scale methods write new limits to the settings, keep m_range equal to their distance for the
 * normalising reads, and post wxEVT_DISPLAY_CHANNEL_CHANGED.
 */
#include "channels/DisplayChannel.h"

#include "foundation/CFormat.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayRingAccess.h"
#include "channels/DisplayState.h"
#include "analysis/CompChannelSettings.h"
#include "channels/Mark.h"
#include "foundation/DiagnosticLog.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>

wxDEFINE_EVENT(wxEVT_DISPLAY_CHANNEL_CHANGED, wxCommandEvent);

namespace
{
constexpr uint32_t MAX_CHANNEL_NUMBER = 255;
constexpr int32_t MAX_KIND = DISPLAY_KIND_COMPUTED;

// BindChannel depends on this check before it uses the kind as an index into DISPLAY_KIND_BASES.
bool IsValidBinding(uint32_t number, int32_t kind)
{
    return number <= MAX_CHANNEL_NUMBER && kind >= 0 && kind <= MAX_KIND;
}

// The label font: 12 points, sans-serif, normal style, bold, not underlined.
wxFont LabelFont()
{
    return wxFont(wxFontInfo(12).Family(wxFONTFAMILY_SWISS).Style(wxFONTSTYLE_NORMAL).Bold());
}

// Samples of a ring or a display buffer, read only inside the stored count; the live
// ring is written by the acquisition thread meanwhile, hence the atomic read.
template <class Store>
float SampleOr0(const Store& store, int64_t i)
{
    // The index is signed and 64 bits wide, so a negative position is caught before the cast to
    // size_t would turn it into a huge one.
    return (i >= 0 && i < static_cast<int64_t>(store.size())) ? LoadRingSample(store[static_cast<size_t>(i)]) : 0.0f;
}
// Fills out[0, n) from ring positions start, start + 1, ... (wrapping to 0 at ringLength)
// in contiguous runs: positions below `stored` give transform(sample), those below
// `missing` (samples not written yet) give `missingValue`, the rest 0.
template <class Transform>
void ReadRing(const CDisplayRing& store, int64_t stored, int64_t missing, float missingValue, int start, int n,
              int ringLength, float* out, Transform transform)
{
    // The second remainder brings a negative start into the ring too: with ringLength 10, start -1
    // becomes position 9. ringLength must be above 0, which the callers check.
    int64_t pos = ((start % ringLength) + ringLength) % ringLength;
    int64_t done = 0;
    while (done < n)
    {
        const int64_t run = std::min<int64_t>(n - done, ringLength - pos);
        // The two clamps split the run into stored, missing and remaining positions, each part
        // possibly empty. With ringLength 10, start 8, n 5, stored 9 and missing 10, the first run
        // covers positions 8 and 9 and gives one sample and one missingValue; the second run
        // starts at 0 and gives three samples.
        const int64_t storedEnd = std::clamp<int64_t>(stored, pos, pos + run);
        const int64_t missingEnd = std::clamp<int64_t>(missing, storedEnd, pos + run);
        float* o = out + done;
        if (storedEnd > pos)
        {
            // One contiguous run of the ring, read in order.
            auto it = store.begin() + static_cast<std::ptrdiff_t>(pos);
            for (int64_t k = pos; k < storedEnd; ++k, ++it)
                *o++ = transform(LoadRingSample(*it));
        }
        o = std::fill_n(o, missingEnd - storedEnd, missingValue);
        std::fill_n(o, pos + run - missingEnd, 0.0f);
        done += run;
        pos = 0;
    }
}
} // namespace

CDisplayChannel::CDisplayChannel()
{
    Init();
}

CDisplayChannel::CDisplayChannel(uint32_t number, int32_t kind, CChannelUnitsSettings* settings,
                                 CCompChannelSettings* compSettings)
{
    Init();
    BindChannel(number, kind, settings, compSettings);
}

// A wxEvtHandler cannot be copied, so the base is built afresh and handlers bound to the source
// are not bound to the copy.
CDisplayChannel::CDisplayChannel(const CDisplayChannel& other) : wxEvtHandler()
{
    Init();
    CopyFrom(other);
}

CDisplayChannel& CDisplayChannel::operator=(const CDisplayChannel& other)
{
    // Without this test, assigning a channel to itself would let Init wipe the fields before
    // CopyFrom reads them.
    if (this != &other)
    {
        Init();
        CopyFrom(other);
    }
    return *this;
}

CDisplayChannel::~CDisplayChannel() = default;

void CDisplayChannel::Init()
{
    m_name = "Raw (Channel 1)";
    m_settings = nullptr;
    m_comp_settings = nullptr;
    m_kind = DISPLAY_KIND_ANALOG;
    m_font = LabelFont();
    m_flag = 0;
    m_number = 0;
    // Nothing measured yet: nothing to show or write.
    m_value_text.clear();
    m_function_text.clear();
    m_units = "Volts ";
    m_range = 10.0;
    m_preferred_top = 5.0;
    m_preferred_bottom = -5.0;
    m_online_buffer = nullptr;
    ResetSamples(10);
}

// Leaves `zeros` samples of 0 in the display buffer and also sets the counts in the display state:
// 2 data points, no buffer points, start 0. Whoever builds, binds or copies a channel while
// lengths are in use has to set them again.
void CDisplayChannel::ResetSamples(size_t zeros)
{
    m_display_buffer.clear();
    m_display_buffer.resize(zeros, 0.0f);
    m_average_buffer.clear();
    CDisplayState& state = DisplayState();
    state.m_num_data_points = 2;
    state.m_num_buffer_points = 0;
    state.m_display_start_index = 0;
}

// Keeps the settings as pointers, so they have to stay alive as long as the channel uses them. The
// limits are copied into m_preferred_top, m_preferred_bottom and m_range; later changes made
// directly in the settings reach these copies through OnChannelSettingsChanged.
void CDisplayChannel::BindChannel(uint32_t number, int32_t kind, CChannelUnitsSettings* settings,
                                  CCompChannelSettings* compSettings)
{
    m_number = number;
    m_kind = kind;
    // An invalid pair becomes analog channel 0 without settings, after which the scale methods
    // return without doing anything. Name, units and range keep the values they had before the
    // call.
    if (!IsValidBinding(number, kind))
    {
        m_kind = DISPLAY_KIND_ANALOG;
        m_number = 0;
        m_settings = nullptr;
        m_comp_settings = nullptr;
    }
    else
    {
        m_settings = settings;
        m_comp_settings = compSettings;
        if (m_settings)
        {
            m_preferred_top = m_settings->GetTop();
            m_preferred_bottom = m_settings->GetBottom();
            m_units = m_settings->GetUnits();
            m_range = m_settings->GetTop() - m_settings->GetBottom();
        }

        if (m_kind != DISPLAY_KIND_COMPUTED)
        {
            const wxArrayString* options = m_settings ? &m_settings->GetOptionNames() : nullptr;
            // Option 0 is "Off"; a list without a mode to name gives the plain raw name.
            if (options && options->size() >= 2)
            {
                // Mode m is named by option m + 1. With four options, mode 2 takes option 3; mode
                // 5 would need option 6, so option 1 is taken instead and mode 0 is written back
                // into the settings.
                int c = m_settings->GetModeIndex() + 1;
                if (c < 1 || c >= static_cast<int>(options->size()))
                    c = 1;
                m_name = (*options)[static_cast<size_t>(c)];
                m_settings->SetModeIndex(c - 1);
            }
            else
            {
                m_name = wxGetTranslation("Raw") + wxString::Format("(%d)", static_cast<int>(m_number) + 1);
            }
        }
        else if (m_comp_settings)
        {
            m_name = m_comp_settings->m_channelName;
        }
    }

    // This has to follow the check above, because only a validated kind may index the table.
    ch_index = DISPLAY_KIND_BASES[m_kind] + static_cast<int32_t>(m_number);
    ResetSamples(2);
}

// Takes binding, texts, range and font, but neither samples nor the attached ring: the copy starts
// with two zero samples. Both channels then point at the same settings objects, so a new limit set
// through one is also read by the other, whose m_range stays as copied.
void CDisplayChannel::CopyFrom(const CDisplayChannel& other)
{
    m_settings = other.m_settings;
    m_comp_settings = other.m_comp_settings;
    m_name = other.m_name;
    m_kind = other.m_kind;
    ch_index = other.ch_index;
    m_mapped_index = other.m_mapped_index;
    m_number = other.m_number;
    m_value_text = other.m_value_text;
    m_function_text = other.m_function_text;
    m_units = other.m_units;
    m_range = other.m_range;
    m_preferred_top = other.m_preferred_top;
    m_preferred_bottom = other.m_preferred_bottom;
    m_flag = other.m_flag;
    m_font = other.m_font;
    ResetSamples(2);
    if (!IsValidBinding(m_number, m_kind))
    {
        m_settings = nullptr;
        m_comp_settings = nullptr;
        m_kind = DISPLAY_KIND_ANALOG;
        m_number = 0;
    }
}

// ---- Buffer operations ----

void CDisplayChannel::AppendValue(float v, int n)
{
    if (n > 0)
        m_display_buffer.Append(static_cast<size_t>(n), v);
}

void CDisplayChannel::AppendValues(const CSampleStore& source, size_t from, size_t n)
{
    if (from >= source.size())
        return;
    const float* begin = source.data() + from;
    // The check above keeps the subtraction from wrapping below 0, and a request past the end is
    // cut to what the source holds: from 8, n 5 in a store of 10 appends two samples.
    m_display_buffer.Append(begin, begin + std::min(n, source.size() - from));
}

// Announces the new length before any sample is there. Until that many are appended, AutoScale and
// GetCursorValues find fewer samples than the length and give no result for recorded data.
int CDisplayChannel::ResetDisplayBuffer(int length, int sweeps)
{
    m_display_buffer.clear();
    CDisplayState& state = DisplayState();
    state.m_num_data_points = length;
    state.m_display_start_index = 0;
    state.m_num_sweeps = sweeps;
    m_average_buffer.clear();
    return 0;
}

// A shorter length changes only the count and keeps the samples. A longer one repeats the last
// sample: 1, 2, 4 set to length 5 becomes 1, 2, 4, 4, 4. With fewer than two samples the padding
// is 0.
void CDisplayChannel::SetDisplayLength(int n)
{
    DisplayState().m_num_data_points = n;
    if (n <= GetCount())
        return;
    const float pad = m_display_buffer.size() >= 2 ? m_display_buffer.back() : 0.0f;
    m_display_buffer.resize(static_cast<size_t>(n), pad);
}

// Stores the pointers without copying any sample, so the ring has to outlive its use here or be
// replaced by another call. With a null buffer the online reads give 0, or no value.
int CDisplayChannel::AttachOnlineBuffer(const CDisplayRing* buffer, int points, int size,
                                        const CSampleStore* ref)
{
    m_online_buffer_ref = ref;
    m_online_buffer = buffer;
    CDisplayState& state = DisplayState();
    state.m_buffer_size = size;
    state.m_num_buffer_points = points;
    state.m_display_start_index = 0;
    return 0;
}

// Drops only the channel's own samples; the attached ring stays in use, and the display start is
// set to the buffer's current start index.
void CDisplayChannel::RestartOnlineDisplay()
{
    m_display_buffer.clear();
    CDisplayState& state = DisplayState();
    const int32_t start = state.m_buffer_start_index;
    state.m_display_start_index = start;
    SetBufferStartIndex(start, -1, true, start);
}

void CDisplayChannel::SetBufferStartIndex(int32_t start, int32_t length, bool shift, int32_t markOffset)
{
    DisplayState().SetBufferStartIndex(start, length, shift, markOffset);
}

void CDisplayChannel::AddPendingScroll(double samples)
{
    // The state decides whether the scroll changes anything to be shown; only then are the
    // listeners told.
    if (DisplayState().AddPendingScroll(samples))
        PostChangedEvent();
}

// ---- Value access ----

float CDisplayChannel::Normalise(double value, double bottom, double height) const
{
    // A zero or broken height has no meaningful position; the bottom line is used.
    if (height == 0.0 || !std::isfinite(height))
        return 0.0f;
    // Bottom maps to 0 and bottom + height to 1, without limiting: for bottom -5 and height 10,
    // the value 2.5 gives 0.75 and 10 gives 1.5.
    return static_cast<float>((value - bottom) / height);
}

float CDisplayChannel::GetValueAt(int i) const
{
    return SampleOr0(m_display_buffer, i);
}

// Unlike GetValueAt, this also stops at the display length, so samples kept beyond a shortened
// length read as 0.
double CDisplayChannel::GetDisplayValue(int i) const
{
    if (m_display_buffer.empty() || i < 0 || i >= DisplayState().m_num_data_points)
        return 0.0;
    return SampleOr0(m_display_buffer, i);
}

float CDisplayChannel::GetNormalizedValue(int i) const
{
    if (m_settings && i >= 0 && i < GetCount())
        return Normalise(m_display_buffer[static_cast<size_t>(i)], m_settings->GetBottom(), m_range);
    if (!m_display_buffer.empty())
        return m_display_buffer.back();
    return 0.0f;
}

float CDisplayChannel::GetAveragedNormalizedValue(int i) const
{
    if (m_settings && i >= 0 && i < static_cast<int>(m_average_buffer.size()))
        return Normalise(m_average_buffer[static_cast<size_t>(i)], m_settings->GetBottom(), m_range);
    return 0.0f;
}

float CDisplayChannel::GetOnlineValue(int i) const
{
    // Early in a recording the ring may hold fewer samples than its logical size.
    if (!m_online_buffer || !m_settings || i < 0 || i >= DisplayState().m_buffer_size)
        return 0.0f;
    return SampleOr0(*m_online_buffer, i);
}

float CDisplayChannel::GetOnlineNormalizedValue(int i) const
{
    if (!m_online_buffer || !m_settings || i < 0 || i >= DisplayState().m_buffer_size)
        return 0.0f;
    return Normalise(SampleOr0(*m_online_buffer, i), m_settings->GetBottom(), m_range);
}

// The result has n entries even when nothing can be read, all 0 then; a negative n gives an empty
// vector.
void CDisplayChannel::ReadOnlineValues(int start, int n, int ringLength, std::vector<float>& out) const
{
    out.assign(static_cast<size_t>(std::max(n, 0)), 0.0f);
    if (!m_online_buffer || !m_settings || ringLength <= 0 || n <= 0)
        return;
    // The size is loaded once, so the whole read works with the same limits while recording goes
    // on. Positions from stored up to size belong to the ring but have not been written yet.
    const int64_t size = DisplayState().m_buffer_size.Load();
    const int64_t stored = std::min(size, static_cast<int64_t>(m_online_buffer->size()));
    ReadRing(*m_online_buffer, stored, size, 0.0f, start, n, ringLength, out.data(), [](float v) { return v; });
}

void CDisplayChannel::ReadOnlineNormalizedValues(int start, int n, int ringLength, std::vector<float>& out) const
{
    out.assign(static_cast<size_t>(std::max(n, 0)), 0.0f);
    if (!m_online_buffer || !m_settings || ringLength <= 0 || n <= 0)
        return;
    const double bottom = m_settings->GetBottom();
    const double height = m_range;
    // Normalise gives 0 for every value then.
    if (height == 0.0 || !std::isfinite(height))
        return;
    const int64_t size = DisplayState().m_buffer_size.Load();
    const int64_t stored = std::min(size, static_cast<int64_t>(m_online_buffer->size()));
    // An unwritten position counts as the value 0 and is normalised like any sample, which matches
    // GetOnlineNormalizedValue: with bottom -5 and height 10 it gives 0.5, not 0.
    const float missing = Normalise(0.0f, bottom, height);
    ReadRing(*m_online_buffer, stored, size, missing, start, n, ringLength, out.data(), [this, bottom, height](float v) { return Normalise(v, bottom, height); });
}

// Hands out unscaled values together with the bottom and height for the caller to scale with. On
// false, out, bottom and height are left untouched.
bool CDisplayChannel::ReadOnlineValuesWithScale(int start, int n, int ringLength, std::vector<float>& out,
                                                double& bottom, double& height) const
{
    if (!m_online_buffer || !m_settings || ringLength <= 0 || n <= 0 || m_range == 0.0 || !std::isfinite(m_range))
        return false;
    const int64_t size = DisplayState().m_buffer_size.Load();
    const int64_t stored = std::min(size, static_cast<int64_t>(m_online_buffer->size()));
    // Every ring position must hold a sample, since an unwritten one could not be told from a real
    // 0 in the result.
    if (stored < ringLength)
        return false;
    bottom = m_settings->GetBottom();
    height = m_range;
    out.resize(static_cast<size_t>(n));
    ReadRing(*m_online_buffer, stored, size, 0.0f, start, n, ringLength, out.data(), [](float v) { return v; });
    return true;
}

double CDisplayChannel::GetBufferValue(int i) const
{
    const CDisplayState& state = DisplayState();
    if (!m_online_buffer || i < 0 || i >= state.m_num_buffer_points)
        return 0.0;
    // The index counts from the display start and does not wrap: with start 100, index 5 reads
    // ring position 105, or gives 0 if that is not stored.
    return SampleOr0(*m_online_buffer, static_cast<int64_t>(i) + state.m_display_start_index.Load());
}

// Averages from a up to but not including b, both counted from the display start: a 2, b 5 and
// start 10 average samples 12, 13 and 14. Although b itself is excluded, it must lie below the
// display length.
double CDisplayChannel::GetMeanBetween(int a, int b) const
{
    const CDisplayState& state = DisplayState();
    if (m_display_buffer.empty() || a < 0 || a >= b || b >= state.m_num_data_points)
        return 0.0;
    const int64_t offset = state.m_display_start_index.Load();
    const int64_t from = a + offset;
    const int64_t to = b + offset;
    // Positions outside the stored samples give no mean rather than a read past them.
    if (from < 0 || to > static_cast<int64_t>(m_display_buffer.size()))
        return 0.0;
    double sum = 0.0;
    for (int64_t k = from; k < to; ++k)
        sum += m_display_buffer[static_cast<size_t>(k)];
    return sum / static_cast<double>(to - from);
}

// The window is computed from the display state and may already name a position the ring has not
// grown to; that gives -1, as does a missing ring.
int CDisplayChannel::NewestOnlinePosition() const
{
    if (!m_online_buffer)
        return -1;
    const int32_t pos = DisplayState().GetOnlineWindow().NewestPosition();
    return pos < static_cast<int64_t>(m_online_buffer->size()) ? pos : -1;
}

// Online, only first is set, to the newest sample, and second is left alone. Recorded values are
// read at the two cursors. A target without a valid value is not written, so the caller should set
// a default before the call.
void CDisplayChannel::GetCursorValues(bool online, double* first, double* second) const
{
    if (online)
    {
        const int pos = NewestOnlinePosition();
        if (pos >= 0 && first)
            *first = LoadRingSample((*m_online_buffer)[static_cast<size_t>(pos)]);
        return;
    }
    const CDisplayState& state = DisplayState();
    const int32_t length = state.m_num_data_points;
    if (GetCount() < length)
        return;
    auto valid = [&](int32_t c) { return c >= 0 && c < length && c < GetCount(); };
    if (first && valid(state.m_cursor1))
        *first = m_display_buffer[static_cast<size_t>(state.m_cursor1)];
    if (second && valid(state.m_cursor2))
        *second = m_display_buffer[static_cast<size_t>(state.m_cursor2)];
}

// Whatever the targets hold after GetCursorValues is normalised, a default left in place included,
// so both need a value beforehand. The height is taken from the settings here, not from m_range.
void CDisplayChannel::GetCursorNormalizedValues(bool online, double* first, double* second) const
{
    GetCursorValues(online, first, second);
    if (!m_settings)
        return;
    const double bottom = m_settings->GetBottom();
    const double height = m_settings->GetTop() - bottom;
    if (online)
    {
        if (first)
            *first = Normalise(*first, bottom, height);
        // A recorded value halfway between the limits gives 0: with limits -5 and 5, the value 2.5
        // normalises to 0.75 and ends as 0.5.
        return;
    }
    // Recorded: the range spans -1 to 1.
    if (first)
        *first = 2.0 * Normalise(*first, bottom, height) - 1.0;
    if (second)
        *second = 2.0 * Normalise(*second, bottom, height) - 1.0;
}

// ---- Range and scaling ----

double CDisplayChannel::GetYMax() const
{
    return m_settings ? m_settings->GetTop() : m_preferred_top;
}

double CDisplayChannel::GetYMin() const
{
    return m_settings ? m_settings->GetBottom() : m_preferred_bottom;
}

// Writes this one limit only; m_range keeps its value and no event is posted.
void CDisplayChannel::SetYMax(double v)
{
    if (m_settings)
        m_settings->SetTop(v);
    else
        m_preferred_top = v;
}

void CDisplayChannel::SetYMin(double v)
{
    if (m_settings)
        m_settings->SetBottom(v);
    else
        m_preferred_bottom = v;
}

// Uses m_settings unchecked, so each caller tests it first. It updates neither m_range nor the
// listeners; the caller does both afterwards.
void CDisplayChannel::StoreRange(double top, double bottom)
{
    m_settings->SetTop(top);
    m_settings->SetBottom(bottom);
}

bool CDisplayChannel::RangeChanged(const char* operation)
{
    if (IsDiagnosticLogOn())
    {
        WriteDiagnosticLog(wxString::Format("CDisplayChannel::%s:ch_index = %d ymax = ", operation, ch_index)
                           + FormatCLocale("%f", GetYMax()) + ", ymin = " + FormatCLocale("%f", GetYMin()) + "\n");
    }
    return PostChangedEvent();
}

// Also makes the new limits the preferred ones, so that SetPreferedScale returns to them after
// zooming, shifting or automatic scaling.
bool CDisplayChannel::SetScale(double top, double bottom)
{
    // Traces are only built with units settings; without them there is no range to set.
    if (!m_settings)
        return false;
    m_preferred_top = top;
    m_preferred_bottom = bottom;
    StoreRange(top, bottom);
    m_range = top - bottom;
    return RangeChanged("SetScale");
}

bool CDisplayChannel::SetPreferedScale()
{
    if (!m_settings)
        return false;
    StoreRange(m_preferred_top, m_preferred_bottom);
    m_range = m_preferred_top - m_preferred_bottom;
    return RangeChanged("SetPreferedScale");
}

// Moves both limits by the same amount, so the height stays the same apart from rounding.
bool CDisplayChannel::ShiftScale(float d)
{
    if (!m_settings)
        return false;
    StoreRange(m_settings->GetTop() + d, m_settings->GetBottom() + d);
    m_range = m_settings->GetTop() - m_settings->GetBottom();
    return PostChangedEvent();
}

bool CDisplayChannel::ZoomIn()
{
    if (!m_settings)
        return false;
    const double r = m_range;
    // A quarter of the height comes off each end, which halves it: -5 to 5 becomes -2.5 to 2.5.
    StoreRange(m_settings->GetTop() - r * 0.25, m_settings->GetBottom() + r * 0.25);
    m_range = m_settings->GetTop() - m_settings->GetBottom();
    return RangeChanged("ZoomIn");
}

bool CDisplayChannel::ZoomOut()
{
    if (!m_settings)
        return false;
    const double r = m_range;
    // Half the height is added at each end, which doubles it and so undoes one ZoomIn: -2.5 to 2.5
    // becomes -5 to 5.
    StoreRange(m_settings->GetTop() + r * 0.5, m_settings->GetBottom() - r * 0.5);
    m_range = m_settings->GetTop() - m_settings->GetBottom();
    return RangeChanged("ZoomOut");
}

// Negating slope and offset flips the sign of every value scaled with them. The limits are negated
// and swapped to match: top 8 and bottom -2 become top 2 and bottom -8. The height stays 10, so
// m_range needs no update.
bool CDisplayChannel::Invert()
{
    if (!m_settings)
        return false;
    m_settings->SetSlope(-m_settings->GetSlope());
    m_settings->SetOffset(-m_settings->GetOffset());
    const double oldTop = m_settings->GetTop();
    const double oldBottom = m_settings->GetBottom();
    StoreRange(-oldBottom, -static_cast<double>(static_cast<float>(oldTop)));
    return RangeChanged("Invert");
}

bool CDisplayChannel::IsInverted() const
{
    return m_settings && m_settings->GetSlope() < 0.0;
}

// Sets limits a tenth of the span beyond lo and hi: 1 to 3 gives 0.8 to 3.2 and a range of 2.4.
// Needs m_settings, which the callers check.
bool CDisplayChannel::ApplyAutoScale(double lo, double hi, bool checkFinite, const char* operation)
{
    double span = hi - lo;
    m_range = span;
    // A flat trace would give a height near 0 that nothing can be divided by. With lo and hi both
    // 5, they become 4.999 and 5.001 before the margins are added.
    if (std::fabs(span) < 0.002)
    {
        m_range = 0.002;
        lo -= 0.001;
        hi += 0.001;
        span = 0.002;
    }
    if (checkFinite && (!std::isfinite(lo) || !std::isfinite(hi)))
        return false;
    StoreRange(hi + m_range * 0.1, lo - span * 0.1);
    m_range = m_settings->GetTop() - m_settings->GetBottom();
    return RangeChanged(operation);
}

// Finds the smallest and largest finite value shown; false means there was none, and lo and hi are
// then not set. The first finite value seeds both, so the caller's starting values do not count.
bool CDisplayChannel::ShownValueRange(bool online, double& lo, double& hi) const
{
    const CDisplayState& state = DisplayState();
    bool seeded = false;
    const auto take = [&](double v) {
        if (!std::isfinite(v))
            return; // no value there (a rate before its first beat)
        if (!seeded)
        {
            lo = hi = v;
            seeded = true;
        }
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    };
    if (!online)
    {
        const int32_t length = state.m_num_data_points;
        if (m_display_buffer.empty() || GetCount() < length)
            return false;
        for (int32_t k = 0; k < length; ++k)
            take(m_display_buffer[static_cast<size_t>(k)]);
        return seeded;
    }
    if (!m_online_buffer || m_online_buffer->empty() || state.m_num_buffer_points < 1)
        return false;
    const COnlineWindow window = state.GetOnlineWindow();
    if (window.m_size <= 0 || window.m_count < 1)
        return false;
    // Only ring positions inside the window and inside the stored samples are read.
    const int32_t count = std::min(window.m_count, window.m_size);
    // The size is read once before the loop; positions the ring had not reached by then are
    // skipped.
    const int64_t stored = static_cast<int64_t>(m_online_buffer->size());
    for (int32_t k = 0; k < count; ++k)
    {
        const int32_t pos = window.PositionOf(k);
        if (pos >= 0 && pos < stored)
            take(LoadRingSample((*m_online_buffer)[static_cast<size_t>(pos)]));
    }
    return seeded;
}

bool CDisplayChannel::AutoScale(bool online)
{
    if (!m_settings)
        return false;
    // Limits that are not finite are replaced even if no sample can be measured below, so the
    // settings are left with a usable range.
    if (!std::isfinite(m_settings->GetBottom()))
        m_settings->SetBottom(-1.0);
    if (!std::isfinite(m_settings->GetTop()))
        m_settings->SetTop(1.0);
    double lo = 0.0;
    double hi = 0.0;
    if (!ShownValueRange(online, lo, hi))
        return false;
    return ApplyAutoScale(lo, hi, true, "AutoScale");
}

bool CDisplayChannel::AutoScaleTo(double lo, double hi)
{
    return m_settings && ApplyAutoScale(lo, hi, true, "AutoScaleTo");
}

bool CDisplayChannel::AutoScaleBetweenCursors(bool online)
{
    if (!m_settings || online)
        return false;
    const CDisplayState& state = DisplayState();
    const int count = GetCount();
    if (m_display_buffer.empty() || count < state.m_num_data_points)
        return false;
    const int32_t c1 = state.m_cursor1;
    const int32_t c2 = state.m_cursor2;
    if (c1 <= 0 || c1 >= count || c2 <= 0 || c2 >= count)
        return false;
    // Both start from the sample at the first cursor; the loop then runs up to but not including
    // the second. A NaN met later loses both comparisons and changes nothing.
    double lo = m_display_buffer[static_cast<size_t>(c1)];
    double hi = lo;
    for (int32_t k = c1; k < c2; ++k)
    {
        const double v = m_display_buffer[static_cast<size_t>(k)];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return ApplyAutoScale(lo, hi, false, "AutoScaleBetweenCursors");
}

// Refreshes the cached units, preferred limits and range from the settings, then tells the
// listeners. The previous preferred limits are lost.
bool CDisplayChannel::OnChannelSettingsChanged()
{
    if (!m_settings)
        return false;
    m_preferred_top = m_settings->GetTop();
    m_preferred_bottom = m_settings->GetBottom();
    m_units = m_settings->GetUnits();
    m_range = m_preferred_top - m_preferred_bottom;
    return RangeChanged("OnChannelSettingsChanged");
}

// ---- Texts, colour and identity ----

wxString CDisplayChannel::GetTitle() const
{
    return m_settings ? m_settings->GetTitle() : wxString();
}

wxString CDisplayChannel::GetLabelWithTitle() const
{
    return m_settings ? m_settings->GetLabel() + ":" + m_settings->GetTitle() : wxString();
}

// The units come from the copy in m_units, so a change made in the settings shows here only after
// OnChannelSettingsChanged.
wxString CDisplayChannel::GetTitleWithUnits() const
{
    return GetTitle() + " (" + m_units + ")";
}

void CDisplayChannel::SetTitle(const wxString& title)
{
    if (m_settings)
        m_settings->SetTitle(title);
}

// Gives the top for 0, the middle for 1 and the bottom for 2; any other number is treated as the
// value 0.
wxString CDisplayChannel::GetRangeText(int which) const
{
    const double top = GetYMax();
    const double bottom = GetYMin();
    float value = 0.0f;
    switch (which)
    {
    case 0: value = static_cast<float>(top); break;
    case 1: value = static_cast<float>((bottom + top) * 0.5); break;
    case 2: value = static_cast<float>(bottom); break;
    default: break;
    }
    const double v = value;
    // The size alone picks the suffix, so negative limits are shortened alike: -1500 gives
    // "-1.500K" and 0.0005 gives "0.500m". The bounds are exclusive, so 1000 stays "1000.000".
    const double magnitude = std::fabs(v);
    if (magnitude > 1000000.0)
        return wxString::Format("%.3fM", v / 1000000.0);
    if (magnitude > 1000.0)
        return wxString::Format("%.3fK", v / 1000.0);
    if (magnitude < 0.000001)
        return wxString::Format("%.3fu", v * 1000000.0);
    if (magnitude < 0.001)
        return wxString::Format("%.3fm", v * 1000.0);
    return wxString::Format("%.3f", v);
}

wxColour CDisplayChannel::GetColour() const
{
    return m_settings ? m_settings->GetColour() : wxColour(0, 0, 255, 255);
}

void CDisplayChannel::SetColour(const wxColour& colour)
{
    if (m_settings)
        m_settings->SetColour(colour);
}

bool CDisplayChannel::HasValidSettings() const
{
    return m_number <= MAX_CHANNEL_NUMBER && m_kind >= 0 && m_kind <= MAX_KIND && m_settings != nullptr;
}

// Tells whether a marked range of this channel touches a to b, ends included. A range mark inside
// the interval decides at once; otherwise d remembers a start at or before a, to find a range that
// encloses the whole interval. This relies on the list giving a range's start before its end.
bool CDisplayChannel::HasMarkedInterval(int a, int b) const
{
    CSweepMarkAccess access(DisplayState());
    const CMarkList* marks = access.Marks();
    if (!marks)
        return false;
    int32_t d = -1;
    for (const CMark& mark : *marks)
    {
        // Marks name their channel by its mapped index (-1: every channel).
        if (mark.GetChannel() != ch_index && mark.GetChannel() != -1)
            continue;
        const int32_t kind = mark.GetKind();
        if (kind != MARK_KIND_RANGE_START && kind != MARK_KIND_RANGE_END)
            continue;
        const int32_t p = mark.GetDisplayIndex();
        if (p >= a && p <= b)
            return true;
        if (kind == MARK_KIND_RANGE_START)
        {
            if (a >= p)
                d = p;
        }
        else
        {
            // With a 100 and b 200, a start at 50 followed by an end at 300 gives true here, while
            // an end at 80 only clears d. The value -1 means no open range, as 0 is a valid
            // position.
            if (d >= 0 && p >= a)
                return true;
            d = -1;
        }
    }
    return false;
}

// wxPostEvent queues a copy of the event, so handlers run later, after the calling range method
// has returned. The result is false in every case and the range methods pass it on, so it does not
// tell a caller whether the range was changed.
bool CDisplayChannel::PostChangedEvent()
{
    wxCommandEvent event(wxEVT_DISPLAY_CHANNEL_CHANGED, wxID_ANY);
    event.SetInt(ch_index); // the channel number, for those who follow its range
    wxPostEvent(this, event);
    return false;
}
