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

// Whole milliseconds of `seconds`; a millionth of a sample (at `rate`) more keeps a
// moment worked out from a sample's own time whole.
wxTimeSpan CursorRunsMilliseconds(double seconds, double rate)
{
    const double ms = std::floor((seconds + 1e-6 / rate) * 1000.0);
    return wxTimeSpan::Milliseconds(std::isfinite(ms) && ms > 0.0 ? static_cast<wxLongLong_t>(ms) : 0);
}

int32_t CursorRunsIndex(int64_t sample)
{
    return static_cast<int32_t>(std::clamp<int64_t>(sample, 0, INT32_MAX));
}
} // namespace

size_t CDataModule::NextBeatIndex(const std::vector<ECGBeatRecord>& records)
{
    // A block's pass takes the summary rows (block -1) at the end over: its beats
    // begin where those stand.
    size_t at = records.size();
    while (at > 0 && records[at - 1].m_block_number < 0)
        --at;
    return at;
}

void CDataModule::PlaceBeatsOnAxis(std::vector<ECGBeatRecord>& records, size_t first, double blockStart)
{
    for (size_t j = first; j < records.size(); ++j)
        if (records[j].m_block_number >= 0)
            records[j].m_block_start = blockStart;
}

std::vector<SAnalysisPiece> CDataModule::CursorRunPieces(int32_t cursorA, int32_t cursorB)
{
    if (cursorA < 0 || cursorB < 0)
        return BlockRangePieces(false);
    return DisplayRangePieces(cursorA, cursorB);
}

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
    // Each block's part of a selection over neighbouring blocks is a run of its own, as
    // each block of the file is: no R-R interval runs over a seam.
    const std::vector<SAnalysisPiece> pieces = CursorRunPieces(cursorA, cursorB);
    if (pieces.empty())
        return 0;
    const SAnalysisPiece& piece = pieces.front();
    const bool whole = cursorA < 0 || cursorB < 0;
    start = piece.block->GetStartTime();
    if (!whole && start.IsValid())
        start += CursorRunsMilliseconds(piece.from / piece.rate, piece.rate);
    int result = 0;
    for (const SAnalysisPiece& part : pieces)
    {
        if (!PieceSamples(part, channel))
            continue;
        const size_t before = NextBeatIndex(records);
        result = part.block->AnalyzeHeartRate(channel, records, windows, whole ? -1 : CursorRunsIndex(part.from),
                                              whole ? -1 : CursorRunsIndex(part.to), parameters, start, progress);
        PlaceBeatsOnAxis(records, before, part.block_start);
    }
    return result;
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
    const std::vector<SAnalysisPiece> pieces = CursorRunPieces(cursorA, cursorB);
    if (pieces.empty())
        return 0;
    const SAnalysisPiece& first = pieces.front();
    blockStart = first.block_start;
    start = first.block->GetStartTime();
    const bool whole = cursorA < 0 || cursorB < 0;
    if (!whole && start.IsValid())
        start += CursorRunsMilliseconds(std::max(m_display_start - first.block_start, 0.0), first.rate);
    // A selection over neighbouring blocks: each block's part, its spikes on the recording's axis.
    int result = 0;
    for (const SAnalysisPiece& piece : pieces)
    {
        if (!PieceSamples(piece, channel))
            continue;
        double offset = piece.block_start;
        result = piece.block->AnalyzeSpikes(channel, positions, records, waveforms, whole ? -1 : CursorRunsIndex(piece.from),
                                            whole ? -1 : CursorRunsIndex(piece.to), parameters, progress, offset);
    }
    return result;
}
