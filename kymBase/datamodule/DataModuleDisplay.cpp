// The data module's display side: the time axis on which the blocks lie end to
// end, the conversions between display positions, axis times, block times and
// times of day, the whole-block and time-window fills of the display channels,
// the lookups of display channels and the cursor texts. User-interface thread only.
#include "datamodule/DataModule.h"

#include "channels/DisplayState.h"
#include "channels/ValueFormatting.h"
#include "foundation/CFormat.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/WorkerThreads.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// Far below a sample period at any rate, far above the rounding error of a sum
// of block durations.
constexpr double AXIS_ROUNDING_SECONDS = 1e-9;
// Displays of fewer points a channel are measured on the calling thread.
constexpr int32_t PARALLEL_CURSOR_POINTS = 16384;
// Threads that share the measuring: more cost their wake-ups for little more speed.
constexpr size_t CURSOR_THREADS = 4;

// Seconds between two date-times; 0 when either is not set.
double SecondsBetween(const wxDateTime& from, const wxDateTime& to)
{
    if (!from.IsValid() || !to.IsValid())
        return 0.0;
    return (to - from).GetMilliseconds().ToDouble() / 1000.0;
}

wxDateTime TodayPlus(double seconds)
{
    const double ms = std::round(seconds * 1000.0);
    wxDateTime origin = wxDateTime::Today();
    if (std::isfinite(ms))
        origin += wxTimeSpan::Milliseconds(static_cast<wxLongLong_t>(ms));
    return origin;
}

int32_t ClampPoints(double points, double most)
{
    if (!(points >= 10.0))
        points = 10.0;
    if (most >= 10.0 && points > most)
        points = most;
    return static_cast<int32_t>(std::min(points, 2147483647.0));
}
} // namespace

// ---------------------------------------------------------------------------
// Time axis

CDataModule::BlockTime CDataModule::WalkBlocks(double axisTime) const
{
    double t = axisTime;
    for (auto it = m_block_list.begin(); it != m_block_list.end(); ++it)
    {
        const COnlineBlock& block = *it;
        const double duration = block.GetDurationSeconds();
        // A block's start on the axis is a sum of durations, which the
        // subtractions here need not give back exactly: a time a rounding error
        // short of a block's end (far less than any sample period) is the next
        // block's start, not the previous block's end.
        const double rounding = std::next(it) != m_block_list.end() ? AXIS_ROUNDING_SECONDS : 0.0;
        if (duration - rounding > t)
            return {&block, block.GetStartTime(), t};
        t -= duration;
    }
    if (m_block_list.empty())
        return {nullptr, m_start_time, t};
    const COnlineBlock& last = m_block_list.back();
    // The block being recorded has no sample count yet: the time into it is
    // counted from where it starts on the axis.
    if (IsAcquiring())
        return {&last, last.GetStartTime(), axisTime - m_last_block_start};
    if (m_total_time > 0.0)
        return {&last, last.GetStartTime(), last.GetDurationSeconds()};
    return {nullptr, m_start_time, t};
}

double CDataModule::TimeOfFileOffset(const wxDateTime& blockStart) const
{
    return SecondsBetween(m_start_time, blockStart);
}

int CDataModule::GetReadoutPrecision() const
{
    const double speed = m_acq_settings.m_speed;
    if (speed > 10000.0)
        return 5;
    if (speed > 1000.0)
        return 4;
    return 3;
}

void CDataModule::PositionToBlockTime(int position, wxDateTime& blockStart, double& seconds) const
{
    // A display without a rate shows its left edge at every position.
    const double rate = m_current_max_speed;
    const double t = rate > 0.0 ? position / rate + m_display_start : m_display_start;
    const BlockTime at = WalkBlocks(t);
    blockStart = at.start;
    seconds = at.seconds;
}

wxDateTime CDataModule::DateTimeAtPosition(double position) const
{
    if (!(m_total_time > 0.0) || m_block_list.empty() || !std::isfinite(position))
        return wxDateTime();
    const double rate = m_current_max_speed;
    const BlockTime at = WalkBlocks(rate > 0.0 ? position / rate + m_display_start : m_display_start);
    const double ms = std::floor(at.seconds * 1000.0 + 1e-6);
    if (!at.start.IsValid() || !std::isfinite(ms) || std::fabs(ms) > 1e15)
        return wxDateTime();
    return at.start + wxTimeSpan::Milliseconds(static_cast<wxLongLong_t>(ms));
}

double CDataModule::PositionToElapsedTime(int position) const
{
    wxDateTime start;
    double seconds = 0.0;
    PositionToBlockTime(position, start, seconds);
    return TimeOfFileOffset(start) + seconds;
}

double CDataModule::TimeOfDayToPosition(int seconds) const
{
    if (m_block_list.empty() || !m_start_time.IsValid())
        return 0.0;
    const wxDateTime target = m_start_time + wxTimeSpan::Seconds(seconds);
    double sum = 0.0;
    for (const COnlineBlock& block : m_block_list)
    {
        const double into = SecondsBetween(block.GetStartTime(), target);
        const double duration = block.GetDurationSeconds();
        if (duration < into)
        {
            sum += duration;
            continue;
        }
        // Inside this block, or in the gap before it (then into is negative).
        sum += into;
        break;
    }
    return sum;
}

void CDataModule::UpdateTimeAxis()
{
    RebuildTotalTime();
    if (!m_block_list.empty() && m_block_list.front().GetStartTime().IsValid())
        m_start_time = m_block_list.front().GetStartTime();
}

void CDataModule::SetDisplayOrigin(const wxDateTime& blockStart, double offset)
{
    wxDateTime origin;
    if (m_time_mode == TIME_MODE_DAY && blockStart.IsValid())
    {
        origin = blockStart;
        const double ms = std::round(offset * 1000.0);
        if (std::isfinite(ms))
            origin += wxTimeSpan::Milliseconds(static_cast<wxLongLong_t>(ms));
    }
    else if (m_time_mode == TIME_MODE_BLOCK)
        origin = TodayPlus(offset);
    else
        origin = TodayPlus(TimeOfFileOffset(blockStart) + offset);
    DisplayState().m_recording_start = origin;
}

int CDataModule::ShowBlock(int& block, double& start, double& span)
{
    CDisplayState& state = DisplayState();
    if (m_total_time == 0.0 || m_block_list.empty())
    {
        const double rate = m_acq_settings.m_speed;
        if (!(rate > 0.0))
            return vgf::ERR_NO_SAMPLING_RATE;
        m_current_max_speed = static_cast<float>(rate);
        m_display_points = std::max(rate * span, 10.0);
        span = m_display_points / rate;
        block = -1;
        return 0;
    }
    if (m_display_channels.empty())
        return vgf::ERR_NO_CHANNELS_SELECTED;

    const int count = static_cast<int>(m_block_list.size());
    block = std::clamp(block, 0, count - 1);
    auto it = m_block_list.begin();
    start = 0.0;
    for (int i = 0; i < block; ++i, ++it)
        start += it->GetDurationSeconds();
    COnlineBlock& shown = *it;
    span = shown.GetDurationSeconds();

    const double rate = shown.GetRate();
    m_current_max_speed = static_cast<float>(rate);
    if (!(rate > 0.0))
        return vgf::ERR_NO_SAMPLING_RATE;

    m_display_points = std::max(rate * span, 10.0);
    span = m_display_points / rate;

    if (m_time_mode == TIME_MODE_FILE)
        state.m_recording_start = TodayPlus(start);
    else if (m_time_mode == TIME_MODE_BLOCK)
        state.m_recording_start = wxDateTime::Today();
    else
        state.m_recording_start = shown.GetStartTime();

    const int32_t points = ClampPoints(m_display_points, 0.0);
    for (CDisplayChannel& channel : m_display_channels)
        channel.ResetDisplayBuffer(points, state.m_num_sweeps);
    state.ClearSweepEnds();
    m_block_titles.clear();

    CMarkList marks;
    m_recompute_progress.Rearm();
    RecalculateForDisplay(shown);
    double offset = 0.0;
    double remaining = span;
    int32_t position = 0;
    shown.FillDisplayChannels(offset, remaining, static_cast<float>(rate), m_display_channels, marks, position);
    span -= remaining;
    m_block_titles.Add(shown.GetTitle());
    {
        CSweepMarkAccess access = state.LockSweepsAndMarks();
        m_mark_list.swap(marks);
    }

    state.m_sampling_rate = m_current_max_speed;
    m_display_start = start;
    m_display_points = rate * span;
    for (CDisplayChannel& channel : m_display_channels)
        channel.SetDisplayLength(ClampPoints(m_display_points, 0.0));
    TakeRangesFromFirstValues(false);
    return 0;
}

void CDataModule::TakeRangesFromFirstValues(bool online)
{
    for (CDisplayChannel& channel : m_display_channels)
    {
        const CChannelUnitsSettings* units = channel.GetSettings();
        if (!units || !units->IsRangeFromData())
            continue;
        if (online)
        {
            const COnlineWindow window = DisplayState().GetOnlineWindow();
            const double enough = std::min(static_cast<double>(window.m_size), 2.0 * m_acq_settings.m_speed);
            if (window.m_size <= 0 || window.m_count < enough)
                continue;
        }
        // A range taken is a range changed, which ends the wait. A channel without
        // values yet keeps waiting, and so does one whose values have not moved (a
        // count before its first event, a function at 0 while it takes its
        // baseline): their range would be a thousandth either side of that value.
        double lo = 0.0;
        double hi = 0.0;
        if (!channel.ShownValueRange(online, lo, hi) || !(hi > lo))
            continue;
        channel.AutoScale(online);
    }
}

int CDataModule::FillDisplayChannels(double& start, double& span)
{
    CDisplayState& state = DisplayState();
    if (m_total_time == 0.0)
    {
        // The rate the next recording is shown at (the display's own rate may
        // have been lowered by an earlier empty display).
        const double rate = m_acq_settings.m_speed > 0.0 ? m_acq_settings.m_speed : m_current_max_speed;
        if (!(rate > 0.0) || !std::isfinite(rate))
            return vgf::ERR_NO_SAMPLING_RATE;
        if (!(rate * span >= 10.0))
            span = 10.0 / rate;
        // As many empty points as the width holds: the cursors, their read-out
        // and the time axis all count in these points, so they name the same
        // times. A width of more points than a display shows keeps its width
        // at a lower display rate.
        const int32_t points = ClampPoints(rate * span, m_display_settings.m_max_display_length);
        double displayRate = rate;
        if (points < static_cast<int32_t>(std::min(rate * span, 2147483647.0)))
            displayRate = points / span;
        else
            span = points / rate;
        for (CDisplayChannel& channel : m_display_channels)
        {
            channel.ResetDisplayBuffer(points, state.m_num_sweeps);
            channel.AppendValue(0.0f, points);
        }
        state.ClearSweepEnds();
        state.SetDisplayRate(points, static_cast<float>(displayRate));
        m_current_max_speed = static_cast<float>(displayRate);
        m_display_start = 0.0;
        m_display_points = points;
        return 0;
    }
    if (m_display_channels.empty())
        return vgf::ERR_NO_CHANNELS_SELECTED;

    if (!(start >= 0.0))
        start = 0.0;
    if (!(span >= 0.0))
        span = 0.0;
    if (m_current_max_speed > 0.0f && m_current_max_speed * span < 10.0)
        span = 10.0 / m_current_max_speed;
    if (start + span >= m_total_time)
    {
        start = m_total_time - span;
        if (start < 0.0)
        {
            start = 0.0;
            span = m_total_time;
        }
    }

    // The blocks the window touches; the first with the offset into it.
    double displayRate = m_acq_settings.m_speed;
    std::vector<COnlineBlock*> shown;
    double offset = 0.0;
    double blockStart = 0.0;
    // Where the display's first point lies: every position on the display counts its
    // time from there, so a cursor's time is the time of the sample under it.
    double firstPointTime = start;
    for (COnlineBlock& block : m_block_list)
    {
        const double blockEnd = blockStart + block.GetDurationSeconds();
        if (shown.empty())
        {
            if (start >= blockStart && start < blockEnd)
            {
                shown.push_back(&block);
                offset = start - blockStart;
                displayRate = block.GetRate();
                if (displayRate > 0.0)
                    firstPointTime = blockStart + CBlock::FirstShownSample(offset, displayRate) / displayRate;
                SetDisplayOrigin(block.GetStartTime(), offset);
            }
        }
        else if (blockStart < start + span)
        {
            shown.push_back(&block);
            displayRate = std::max(displayRate, block.GetRate());
        }
        blockStart = blockEnd;
    }
    if (!(displayRate > 0.0) || !std::isfinite(displayRate))
        return vgf::ERR_NO_SAMPLING_RATE;

    const int32_t points = ClampPoints(displayRate * span, m_display_settings.m_max_display_length);
    span = points / displayRate;
    for (CDisplayChannel& channel : m_display_channels)
        channel.ResetDisplayBuffer(points, state.m_num_sweeps);
    state.ClearSweepEnds();
    m_block_titles.clear();

    CMarkList marks;
    double remaining = span;
    int32_t position = 0;
    int number = 1;
    // One cancel stops the recalculation of every block still to come.
    m_recompute_progress.Rearm();
    for (COnlineBlock* block : shown)
    {
        if (m_status_sink)
            m_status_sink(wxString::Format(_("Calculating data for Block %d"), number));
        ++number;
        RecalculateForDisplay(*block);
        block->FillDisplayChannels(offset, remaining, static_cast<float>(displayRate), m_display_channels, marks,
                                   position, FindRunMarkIndex(*block));
        state.AddSweepEnd(position);
        m_block_titles.Add(block->GetTitle());
    }
    {
        CSweepMarkAccess access = state.LockSweepsAndMarks();
        m_mark_list.swap(marks);
    }

    // The end of the last block shown is no boundary (SetDisplayRate drops it).
    state.SetDisplayRate(position, static_cast<float>(displayRate));
    m_current_max_speed = static_cast<float>(displayRate);
    m_display_start = firstPointTime;
    m_display_points = displayRate * span;
    for (CDisplayChannel& channel : m_display_channels)
        channel.SetDisplayLength(ClampPoints(m_display_points, 0.0));
    TakeRangesFromFirstValues(false);
    return 0;
}

int CDataModule::ApplyLiveDisplaySpan(double& span, float& rate)
{
    const double speed = m_acq_settings.m_speed;
    if (!(speed > 0.0) || !std::isfinite(speed))
        return vgf::ERR_NO_SAMPLING_RATE;
    if (!(span > 0.0) || !std::isfinite(span))
        span = m_display_time > 0.0 ? m_display_time : DEFAULT_DISPLAY_TIME;
    double points = speed * span;
    // The window never holds more than the online ring nor fewer samples than
    // the display ever shows.
    if (m_online_buffer_length > 0 && points > m_online_buffer_length)
        points = m_online_buffer_length;
    points = std::max(points, 10.0);
    span = points / speed;
    m_display_points = points;
    const int32_t length = static_cast<int32_t>(points);

    CDisplayState& state = DisplayState();
    // The live window keeps ending where it ended; the worker moves it on from
    // there with the new length at its next step.
    const COnlineWindow before = state.GetOnlineWindow();
    const bool resized = m_follow_points.exchange(length, std::memory_order_acq_rel) != length;
    state.ChangeDisplayLength(static_cast<int32_t>(m_online_buffer_length), length);
    if (resized && before.m_size > 0)
    {
        const int64_t end = static_cast<int64_t>(before.m_start) + before.m_count;
        int64_t first = (end - length) % before.m_size;
        if (first < 0)
            first += before.m_size;
        state.m_buffer_start_index = static_cast<int32_t>(first);
    }
    rate = static_cast<float>(speed);
    m_display_width = span;
    m_display_time = span;
    return 0;
}

int CDataModule::SetDisplayTime(double& start, double& span, float& rate)
{
    if (IsAcquiring() && !m_display_paused.load(std::memory_order_acquire))
    {
        const int result = ApplyLiveDisplaySpan(span, rate);
        if (result == 0)
            TakeRangesFromFirstValues(true);
        return result;
    }

    if (m_display_channels.empty())
        return vgf::ERR_NO_CHANNELS_SELECTED;
    if (m_current_max_speed > 0.0f)
        start -= DisplayState().TakePendingScroll() / m_current_max_speed;
    const double askedStart = start;
    const double askedSpan = span;
    const float askedRate = rate;
    const int result = FillDisplayChannels(start, span);
    if (result != 0)
        return result;
    rate = m_current_max_speed;
    m_display_width = span;
    if (span != m_display_time)
    {
        m_modified_flags |= MODIFIED_DOCUMENT;
        PostEvent(wxEVT_REDRAW);
        if (IsDiagnosticLogOn())
            WriteDiagnosticLog(wxString::Format(
                wxS("CDataModule::SetDisplayTime, Display Time Changed :display_start_time = %f ,dspl_time = %f, speed = %f\n"),
                start, span, static_cast<double>(rate)));
    }
    else
    {
        const double sum = askedStart + askedSpan + askedRate;
        if (sum != m_display_time_sum && IsDiagnosticLogOn())
            WriteDiagnosticLog(wxString::Format(
                wxS("CDataModule::SetDisplayTime:display_start_time = %f ,dspl_time = %f, speed = %f\n"), askedStart,
                askedSpan, static_cast<double>(askedRate)));
        m_display_time_sum = sum;
    }
    m_display_time = span;
    return 0;
}

void CDataModule::FormatLiveTimeAxisLabels(double newest, double points, double rate, const wxDateTime& origin,
                                           int timeMode, int precision, wxArrayString& labels)
{
    labels.clear();
    for (int i = 0; i <= 4; ++i)
    {
        double t = newest;
        if (rate > 0.0)
            t -= (4 - i) * points * 0.25 / rate;
        // Before the recording began the time is negative; it is shown as such
        // rather than as 0, which would give several labels the same text.
        if (timeMode != TIME_MODE_DAY && t <= -0.00001)
            labels.Add(wxS("-") + FormatTimeValue(-t, origin, timeMode, precision).Strip(wxString::both));
        else
            labels.Add(FormatTimeValue(t, origin, timeMode, precision));
    }
}

void CDataModule::GetTimeAxisLabels(wxArrayString& labels) const
{
    labels.clear();
    const double rate = m_current_max_speed;
    const int precision = GetReadoutPrecision();
    if (IsAcquiring())
    {
        // Counted from the newest sample drawn, not the wall clock: the labels then
        // stay with the samples whatever the devices' buffering delay.
        const double speed = m_acq_settings.m_speed;
        double newest = speed > 0.0 ? GetRecordedPointCount() / speed : 0.0;
        // The block being recorded starts this far into the file (not in block mode).
        if (m_recording_block && m_time_mode != TIME_MODE_BLOCK)
            newest += TimeOfFileOffset(m_recording_block->GetStartTime());
        FormatLiveTimeAxisLabels(newest, m_display_points, speed, m_start_time, m_time_mode, precision, labels);
        return;
    }
    for (int i = 0; i <= 4; ++i)
    {
        const int position = i == 4 ? static_cast<int>(m_display_points - 1)
                                    : static_cast<int>(i * m_display_points * 0.25);
        const BlockTime at = WalkBlocks(rate > 0.0 ? position / rate + m_display_start : m_display_start);
        double t = at.seconds;
        if (m_time_mode == TIME_MODE_FILE || m_time_mode == TIME_MODE_DAY)
            t += TimeOfFileOffset(at.start);
        labels.Add(FormatTimeValue(t, m_start_time, m_time_mode, precision));
    }
}

double CDataModule::CursorSeconds(const BlockTime& at, bool addOffset) const
{
    return at.seconds + (addOffset ? TimeOfFileOffset(at.start) : 0.0);
}

double CDataModule::CursorAxisTime(int32_t position) const
{
    const double rate = m_current_max_speed;
    return rate > 0.0 ? position / rate + m_display_start : m_display_start;
}

wxString CDataModule::FormatCursorTime(const BlockTime& at, bool addOffset, int precision) const
{
    const double t = CursorSeconds(at, addOffset);
    const wxDateTime& start = m_time_mode == TIME_MODE_DAY ? at.start : m_start_time;
    return FormatTimeValue(t, start, m_time_mode, precision);
}

wxString CDataModule::GetCursorReadout(wxString& label, wxString& value) const
{
    label = _("Time");
    int32_t c1 = -1;
    int32_t c2 = -1;
    DisplayState().GetCursorIndexRange(&c1, &c2);
    auto onDisplay = [this](int32_t c) { return c >= 0 && c <= m_display_points; };

    if (IsAcquiring() || (!onDisplay(c1) && !onDisplay(c2)))
    {
        const double speed = m_acq_settings.m_speed;
        const double acquired = speed > 0.0 ? GetRecordedPointCount() / speed : 0.0;
        value = label + wxS(" =") + FormatTimeValue(acquired, wxDateTime(), TIME_MODE_FILE, 1);
        return value;
    }
    if (!onDisplay(c1))
        c1 = 0;
    auto axisTime = [this](int32_t c) { return CursorAxisTime(c); };
    const int precision = GetReadoutPrecision();
    const bool fileMode = m_time_mode == TIME_MODE_FILE;

    if (m_readout_kind == 2 || c2 < 0)
    {
        value = label + wxS("1 =") + FormatCursorTime(WalkBlocks(axisTime(c1)), fileMode, precision);
        return value;
    }
    if (m_readout_kind == 3)
    {
        value = label + wxS("2 =") + FormatCursorTime(WalkBlocks(axisTime(c2)), false, precision);
        return value;
    }
    const BlockTime at1 = WalkBlocks(axisTime(c1));
    const BlockTime at2 = WalkBlocks(axisTime(c2));
    const double d = SecondsBetween(at1.start, at2.start) + at2.seconds - at1.seconds;
    label = _("T2-T1");
    const wxString difference = FormatTimeValue(d, m_start_time, TIME_MODE_FILE, precision);
    if (m_readout_kind == 1)
        value = label + wxS(" =") + difference;
    else
        value = _("T2-T1") + wxS("(") + FormatCursorTime(at2, fileMode, precision) + wxS(" - ") +
                FormatCursorTime(at1, fileMode, precision) + wxS(")= ") + difference;
    return value;
}

CVideoCaptureData* CDataModule::GetVideoAtDisplayCentre(double& seconds)
{
    DisplayState().m_media_marker_position = 0.5f;
    double t = m_display_width * 0.5 + m_display_start;
    for (COnlineBlock& block : m_block_list)
    {
        const double duration = block.GetDurationSeconds();
        if (duration > t)
        {
            CVideoCaptureData& video = block.GetVideoCapture();
            seconds = t - video.m_block_video_start;
            return &video;
        }
        t -= duration;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Display-channel lookup and cursor texts

bool CDataModule::RecordedValueRange(int32_t channel, double& lo, double& hi)
{
    bool seeded = false;
    for (COnlineBlock& block : m_block_list)
    {
        if (&block == m_recording_block && IsAcquiring())
            continue;
        block.CalculateComputedChannels(m_acq_settings, {});
        const CSampleStore* store = block.AnalysisSamples(channel);
        if (!store)
            continue;
        for (float v : *store)
        {
            if (!std::isfinite(v))
                continue;
            if (!seeded)
            {
                lo = hi = v;
                seeded = true;
            }
            lo = std::min(lo, static_cast<double>(v));
            hi = std::max(hi, static_cast<double>(v));
        }
    }
    return seeded;
}

CDisplayChannel* CDataModule::FindDsplChannelByMappedIndex(const int& mappedIndex)
{
    if (mappedIndex < 0)
        return m_display_channels.empty() ? nullptr : &m_display_channels.front();
    for (CDisplayChannel& channel : m_display_channels)
        if (channel.GetMappedIndex() == mappedIndex)
            return &channel;
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(wxString::Format(
            wxS("CDataModule::FindDsplChannelByMappedIndex:Not Found:  mapped_index= %d \n"), mappedIndex));
    return nullptr;
}

std::vector<CDisplayChannel*> CDataModule::GetDisplayChannelList()
{
    std::vector<CDisplayChannel*> list;
    list.reserve(m_display_channels.size());
    for (CDisplayChannel& channel : m_display_channels)
        list.push_back(&channel);
    return list;
}

void CDataModule::FindEEGReferenceChannels(const std::vector<CDisplayChannel>& channels, int referenceMappedIndex,
                                           int& czIndex, int& referenceIndex)
{
    czIndex = -1;
    referenceIndex = -1;
    for (const CDisplayChannel& channel : channels)
    {
        if (!channel.GetSettings())
            continue;
        if (referenceIndex < 0 && channel.GetMappedIndex() == referenceMappedIndex)
            referenceIndex = channel.GetMappedIndex();
        if (czIndex < 0 && channel.GetTitle().IsSameAs(wxS("Cz"), false))
            czIndex = channel.GetMappedIndex();
    }
}

int CDataModule::UpdateCursorTimes(CDisplayChannel& channel, wxArrayString& texts)
{
    std::vector<wxArrayString> all(1);
    CDisplayChannel* const one[] = {&channel};
    UpdateCursorTimes(one, all);
    texts = std::move(all.front());
    return 0;
}

void CDataModule::UpdateCursorTimes(std::span<CDisplayChannel* const> channels, std::vector<wxArrayString>& texts)
{
    texts.assign(channels.size(), wxArrayString());
    m_parameter_list.clear();
    for (const FnColumnInfo& fn : m_awin_fns)
    {
        CAnalysisWindowParameter entry;
        entry.m_group = fn.fn_group;
        entry.m_kind = fn.fn_index;
        entry.m_name = fn.col_label;
        m_parameter_list.push_back(entry);
    }
    // The trace reads the marks and the columns through the display state; the
    // mark list is linked first.
    CDisplayState& state = DisplayState();
    state.SetMarkList(&m_mark_list);
    state.m_parameter_list = &m_parameter_list;
    int c1 = 0;
    int c2 = 0;
    CDisplayChannel::GetCursorPairOrDefault(&c1, &c2);
    const bool fileMode = m_time_mode == TIME_MODE_FILE;
    const BlockTime at1 = WalkBlocks(CursorAxisTime(c1));
    const BlockTime at2 = WalkBlocks(CursorAxisTime(c2));
    const wxDateTime& start = m_time_mode == TIME_MODE_DAY ? at1.start : m_start_time;
    const double seconds1 = CursorSeconds(at1, fileMode);
    const double seconds2 = CursorSeconds(at2, fileMode);
    // Each channel reads its own buffer and the shared state only; the texts are its own.
    auto measure = [&](size_t i) {
        if (channels[i])
            channels[i]->GetCursorParameters(seconds1, seconds2, m_time_mode, start, texts[i]);
    };
    const bool longDisplay = state.m_num_data_points >= PARALLEL_CURSOR_POINTS;
    CWorkerThreads::Shared().ForEachOn(longDisplay ? CURSOR_THREADS : 1, channels.size(), measure);
}

void CDataModule::GetCursorTimeTexts(wxString& cursor1, wxString& cursor2, wxString& difference) const
{
    if (IsAcquiring())
    {
        const double speed = m_acq_settings.m_speed;
        const double acquired = speed > 0.0 ? GetRecordedPointCount() / speed : 0.0;
        cursor1 = cursor2 = FormatTimeValue(acquired, wxDateTime(), TIME_MODE_FILE, 1);
        difference = wxS("0");
        return;
    }
    const int precision = GetReadoutPrecision();
    int32_t c1 = -1;
    int32_t c2 = -1;
    DisplayState().GetCursorIndexRange(&c1, &c2);
    if (c1 < 0 || c1 > m_display_points)
        c1 = 0;
    if (c2 > m_display_points)
        c2 = static_cast<int32_t>(m_display_points);

    auto text = [&](const wxDateTime& start, double seconds) {
        return FormatTimeValue(seconds, m_time_mode == TIME_MODE_DAY ? start : m_start_time, m_time_mode,
                               precision);
    };
    wxDateTime start1;
    double seconds1 = 0.0;
    PositionToBlockTime(c1, start1, seconds1);
    cursor1 = text(start1, seconds1);
    if (c2 < 0)
    {
        cursor2 = cursor1;
        difference = wxS("0");
        return;
    }
    wxDateTime start2;
    double seconds2 = 0.0;
    PositionToBlockTime(c2, start2, seconds2);
    cursor2 = text(start2, seconds2);
    difference = FormatCLocale("%g", SecondsBetween(start1, start2) + seconds2 - seconds1);
}

CGazePointData* CDataModule::GetGazeDataAtTime(double& seconds, wxDateTime& blockStart, float x)
{
    const BlockTime at = WalkBlocks(x + m_display_start);
    seconds = at.seconds;
    blockStart = at.start;
    // The walk hands out the data module's own (non-const) blocks.
    return at.block ? &const_cast<COnlineBlock*>(at.block)->GetGazeData() : nullptr;
}
