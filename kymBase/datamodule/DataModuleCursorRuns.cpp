// The heart-rate and spike runs of the analysis dialogs: over every block, or over
// the block under the display's left edge between the two cursors.
#include "datamodule/DataModule.h"

#include "analysis/AutoMarkCalculation.h"
#include "analysis/ECGBeatRecord.h"
#include "analysis/SpikeClassWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace
{
constexpr double CURSOR_RUNS_ALL_BLOCKS = 2.0;

// The block under the display's left edge: the first whose duration exceeds what is
// left of `displayStart` after the blocks before it. `into` receives the seconds into
// it and `before` the seconds of the blocks before it; null when the edge lies beyond
// the last block.
COnlineBlock* CursorRunsBlockAtEdge(std::list<COnlineBlock>& blocks, double displayStart, double& into,
                                    double& before)
{
    into = displayStart;
    before = 0.0;
    for (COnlineBlock& block : blocks)
    {
        const double duration = block.GetDurationSeconds();
        if (into < duration)
            return &block;
        into -= duration;
        before += duration;
    }
    return nullptr;
}

// Sample positions of the block for cursors counted from the display's left edge,
// `shift` samples into the block: in order and inside [0, point count]. Either cursor
// not placed gives -1 and -1, the whole block.
std::pair<int32_t, int32_t> CursorRunsRange(int32_t cursorA, int32_t cursorB, int64_t shift, int64_t points)
{
    if (cursorA < 0 || cursorB < 0)
        return {-1, -1};
    const int64_t a = std::clamp<int64_t>(shift + std::min(cursorA, cursorB), 0, points);
    const int64_t b = std::clamp<int64_t>(shift + std::max(cursorA, cursorB), 0, points);
    return {static_cast<int32_t>(std::min<int64_t>(a, INT32_MAX)), static_cast<int32_t>(std::min<int64_t>(b, INT32_MAX))};
}

// The display's offset into its block comes from subtracting block durations, so
// 0.2 s may arrive as 0.19999...: a millionth of a sample more keeps it whole.
constexpr double CURSOR_RUNS_SLACK = 1e-6;

int64_t CursorRunsShift(double seconds, double rate)
{
    const double samples = std::floor(seconds * rate + CURSOR_RUNS_SLACK);
    return std::isfinite(samples) && samples > 0.0 ? static_cast<int64_t>(std::min(samples, 1e15)) : 0;
}

// Whole milliseconds of `samples` at `rate`.
wxTimeSpan CursorRunsMilliseconds(int64_t samples, double rate)
{
    const double ms = std::floor(static_cast<double>(samples) / rate * 1000.0 + CURSOR_RUNS_SLACK);
    return wxTimeSpan::Milliseconds(std::isfinite(ms) ? static_cast<wxLongLong_t>(ms) : 0);
}
} // namespace

int CDataModule::AnalyzeBlocksHeartRate(wxDateTime& start, int32_t channel, std::vector<ECGBeatRecord>& records,
                                        std::vector<CSampleStore>& windows, int32_t cursorA, int32_t cursorB,
                                        const std::vector<double>& parameters, IAutoMarkProgress* progress)
{
    if (ParameterOrZero(parameters, 0) == CURSOR_RUNS_ALL_BLOCKS)
    {
        if (!m_block_list.empty())
            start = m_block_list.front().GetStartTime();
        return AnalyzeBlocksHeartRate(channel, records, windows, parameters, progress);
    }
    double into = 0.0, before = 0.0;
    COnlineBlock* block = CursorRunsBlockAtEdge(m_block_list, m_display_start, into, before);
    if (!block)
        return 0;
    const double rate = block->GetRate();
    const auto [a, b] = CursorRunsRange(cursorA, cursorB, CursorRunsShift(into, rate), block->GetPointCount());
    start = block->GetStartTime();
    if (a >= 0 && start.IsValid())
        start += CursorRunsMilliseconds(a, rate);
    // The samples analysed are those the chart shows: computed channels brought up to date.
    block->CalculateComputedChannels(m_acq_settings, {});
    return block->AnalyzeHeartRate(channel, records, windows, a, b, parameters, start, progress);
}

int CDataModule::AnalyzeBlocksSpikes(wxDateTime& start, int32_t channel, std::vector<int32_t>& positions,
                                     std::vector<SpikeRecord>& records, std::vector<CSampleStore>& waveforms,
                                     int32_t cursorA, int32_t cursorB, const std::vector<double>& parameters,
                                     IAutoMarkProgress* progress, double& blockStart)
{
    positions.clear();
    records.clear();
    waveforms.clear();
    blockStart = 0.0;
    if (ParameterOrZero(parameters, 0) == CURSOR_RUNS_ALL_BLOCKS)
    {
        if (!m_block_list.empty())
            start = m_block_list.front().GetStartTime();
        const int result = AnalyzeBlocksSpikes(channel, positions, records, waveforms, parameters, progress);
        for (const COnlineBlock& block : m_block_list)
            blockStart += block.GetDurationSeconds();
        return result;
    }
    double into = 0.0;
    COnlineBlock* block = CursorRunsBlockAtEdge(m_block_list, m_display_start, into, blockStart);
    if (!block)
        return 0;
    const double rate = block->GetRate();
    const int64_t shift = CursorRunsShift(into, rate);
    const auto [a, b] = CursorRunsRange(cursorA, cursorB, shift, block->GetPointCount());
    start = block->GetStartTime();
    if (a >= 0 && start.IsValid())
        start += CursorRunsMilliseconds(shift, rate);
    block->CalculateComputedChannels(m_acq_settings, {});
    return block->AnalyzeSpikes(channel, positions, records, waveforms, a, b, parameters, progress, blockStart);
}
