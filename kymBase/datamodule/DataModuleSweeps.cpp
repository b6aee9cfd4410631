// The scope display of a multiple-sweep recording: the chosen sweep, with the
// other selected sweeps overlaid or averaged, all from the same time into their
// blocks; and the jump to a saved display span.
#include "channels/DisplayState.h"
#include "channels/SweepAverage.h"
#include "channels/ValueFormatting.h"
#include "datamodule/DataModule.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/WorkerThreads.h"

#include <algorithm>
#include <cmath>

namespace
{
wxDateTime SweepClockAt(const wxDateTime& origin, double seconds)
{
    const double ms = std::round(seconds * 1000.0);
    wxDateTime clock = origin;
    if (std::isfinite(ms))
        clock += wxTimeSpan::Milliseconds(static_cast<wxLongLong_t>(ms));
    return clock;
}
} // namespace

double CDataModule::UpdateScopeDisplayGraph(bool average, int& sweepIndex, double& blockStartTime,
                                            double& startInBlock, double& displayStartTime, double& displayTime,
                                            float& speed, const std::vector<int32_t>& selection)
{
    WriteDiagnosticLog(wxString::Format(
        wxT("CDataModule::UpdateScopeDisplayGraph:sweep_index = %d ,blk_start_time = %f, start_time_in_blk = %f,"
            "display_start_time = %f, dspl_time = %f, speed = %f\n"),
        sweepIndex, blockStartTime, startInBlock, displayStartTime, displayTime, static_cast<double>(speed)));
    if (m_total_time == 0.0 || m_block_list.empty())
    {
        const double rate = m_current_max_speed;
        m_display_points = std::max(rate * displayTime, 10.0);
        if (rate > 0.0)
            displayTime = m_display_points / rate;
        m_display_time = displayTime;
        speed = m_current_max_speed;
        return m_max_sweep_time;
    }
    if (m_display_channels.empty())
        return m_max_sweep_time;

    const int count = static_cast<int>(m_block_list.size());
    sweepIndex = std::clamp(sweepIndex, 0, count - 1);
    blockStartTime = 0.0;
    auto shown = m_block_list.begin();
    for (int i = 0; i < sweepIndex; ++i, ++shown)
        blockStartTime += shown->GetDurationSeconds();
    const int selected = static_cast<int>(std::count_if(selection.begin(), selection.end(), [](int32_t s) { return s != 0; }));

    // The window never reaches past the longest sweep.
    displayStartTime = blockStartTime + startInBlock;
    if (m_max_sweep_time < displayTime + startInBlock)
    {
        if (m_max_sweep_time < displayTime)
            displayTime = m_max_sweep_time;
        startInBlock = m_max_sweep_time - displayTime;
        displayStartTime = startInBlock + blockStartTime;
    }

    const double rate = m_max_block_rate;
    m_current_max_speed = m_max_block_rate;
    if (!(rate > 0.0))
        return m_max_sweep_time;
    m_display_points = std::max(rate * displayTime, 10.0);
    displayTime = m_display_points / rate;

    CDisplayState& state = DisplayState();
    if (m_time_mode == TIME_MODE_BLOCK)
        state.m_recording_start = SweepClockAt(wxDateTime::Today(), startInBlock);
    else if (m_time_mode != TIME_MODE_FILE)
        state.m_recording_start = SweepClockAt(shown->GetStartTime(), startInBlock);
    else
        state.m_recording_start = SweepClockAt(wxDateTime::Today(), displayStartTime);

    const int32_t points = static_cast<int32_t>(std::min<double>(m_display_points, INT32_MAX));
    for (CDisplayChannel& channel : m_display_channels)
        channel.ResetDisplayBuffer(points, std::max(1, selected));
    state.ClearSweepEnds();
    m_block_titles.clear();
    m_scope_sweep_starts.clear();

    // Each sweep is read from the same time into its block; only the chosen sweep's marks are shown.
    // The sweeps are planned one after the other, then every trace is filled from
    // all of them on a thread of its own (the traces share nothing).
    CMarkList marks;
    int32_t position = 0;
    m_recompute_progress.Rearm();
    std::vector<std::pair<const COnlineBlock*, CBlock::CDisplayFillPlan>> fills;
    auto drawSweep = [&](COnlineBlock& block, CMarkList& sweepMarks) {
        RecalculateForDisplay(block);
        m_scope_sweep_starts.push_back(position);
        double offset = startInBlock;
        double remaining = displayTime;
        fills.emplace_back(&block,
                           block.PlanDisplayFill(offset, remaining, static_cast<float>(rate), sweepMarks, position));
        state.AddSweepEnd(position);
        m_block_titles.Add(block.GetTitle());
    };
    drawSweep(*shown, marks);
    int index = 0;
    for (COnlineBlock& block : m_block_list)
    {
        const size_t i = static_cast<size_t>(index++);
        if (&block == &*shown || i >= selection.size() || selection[i] == 0)
            continue;
        CMarkList ignored;
        drawSweep(block, ignored);
    }
    // Each sweep is added to its trace's average as soon as it is laid, while its
    // samples are still in the cache (the sweeps that count: the first of them, as
    // many as are selected).
    const int32_t sweepCount = state.m_num_sweeps;
    const std::vector<int32_t> ends = state.GetSweepEnds();
    const size_t averaged = sweepCount >= 2 ? std::min(static_cast<size_t>(sweepCount), ends.size()) : 0;
    // Each block's data channel for every trace, found in one pass over the block's
    // channel list (block by block on the threads): looked up trace by trace, the
    // search reads the same scattered channels again for every trace.
    const size_t traces = m_display_channels.size();
    std::vector<int32_t> numbers(traces);
    for (size_t c = 0; c < traces; ++c)
        numbers[c] = m_display_channels[c].GetChannelIndex();
    std::vector<const CDataChannel*> sources(fills.size() * traces);
    CWorkerThreads& workers = CWorkerThreads::Shared();
    const size_t parts = std::clamp<size_t>(fills.size() / 64, 1, workers.GetThreadCount() + 1);
    workers.ForEach(parts, [&](size_t part) {
        for (size_t k = fills.size() * part / parts; k < fills.size() * (part + 1) / parts; ++k)
            fills[k].first->FindDataChannels(numbers, std::span(sources).subspan(k * traces, traces));
    });
    workers.ForEach(traces, [&](size_t c) {
        CDisplayChannel& trace = m_display_channels[c];
        trace.ReserveDisplayBuffer(static_cast<size_t>(std::max(position, 0)));
        CSweepAverage sums(averaged > 0 ? points : 0);
        // A sweep laid shorter or longer than planned moves the sweeps after it: the
        // average is then taken from the ends, as the buffer holds them.
        bool asPlanned = true;
        for (size_t k = 0; k < fills.size(); ++k)
        {
            CBlock::FillDisplayTrace(trace, sources[k * traces + c], fills[k].second);
            if (k >= averaged || !asPlanned)
                continue;
            asPlanned = trace.GetCount() == ends[k];
            if (asPlanned)
                sums.Add(trace.GetDisplayBuffer(), k == 0 ? 0 : static_cast<int64_t>(ends[k - 1]), ends[k]);
        }
        if (averaged > 0 && asPlanned && points > 0)
            trace.TakeSweepAverage(sums);
        else
            trace.ComputeSweepAverage(ends, sweepCount, points);
    });
    {
        CSweepMarkAccess access = state.LockSweepsAndMarks();
        m_mark_list.swap(marks);
    }
    // Overlaid sweeps keep their average beside them for the charts; the average
    // alone replaces them.
    CDisplayChannel::AverageSweeps(m_display_channels, average, true);

    state.m_sampling_rate = static_cast<float>(rate);
    m_display_start = displayStartTime;
    m_display_points = rate * displayTime;
    speed = static_cast<float>(rate);
    if (m_display_time != displayTime)
        m_modified_flags |= MODIFIED_DOCUMENT;
    m_display_time = displayTime;
    return m_max_sweep_time;
}
