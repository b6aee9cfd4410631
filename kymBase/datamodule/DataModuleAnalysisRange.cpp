// The ranges the analysis windows ask for, as pieces of blocks: between two display
// positions, the block under the display's left edge, or every block. A display
// position counts points at the display's rate from its left edge; it names a moment
// of the recording, and each block turns that moment into its own sample.
#include "datamodule/DataModule.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Block durations are summed, so a moment worked out from a sample's own time may
// arrive a little short of it: a millionth of a sample more keeps it whole.
constexpr double ANALYSIS_RANGE_SLACK = 1e-6;

int64_t AnalysisRangeSample(double seconds, double rate, int64_t points)
{
    const double sample = std::floor(seconds * rate + ANALYSIS_RANGE_SLACK);
    if (!std::isfinite(sample))
        return sample > 0.0 ? points : 0;
    return std::clamp<int64_t>(static_cast<int64_t>(std::clamp(sample, -1.0, 1e15)), 0, points);
}
} // namespace

bool CDataModule::IsAnalysable(const COnlineBlock& block) const
{
    // The worker writes the channels of the block being recorded.
    return !(&block == m_recording_block && IsAcquiring()) && block.GetRate() > 0.0 &&
           std::isfinite(block.GetRate());
}

double CDataModule::DisplayPositionSeconds(double position) const
{
    const double rate = DisplayState().m_sampling_rate;
    return rate > 0.0 ? m_display_start + position / rate : m_display_start;
}

double CDataModule::DisplayPositionOf(double seconds) const
{
    return (seconds - m_display_start) * DisplayState().m_sampling_rate;
}

SRowTime CDataModule::RowTimeAt(double seconds) const
{
    SRowTime t;
    if (!std::isfinite(seconds))
        return t;
    const BlockTime at = WalkBlocks(seconds);
    t.block_seconds = at.seconds;
    int32_t index = 0;
    for (const COnlineBlock& block : m_block_list)
    {
        if (&block == at.block)
        {
            t.block_index = index;
            break;
        }
        ++index;
    }
    // A block without its start date counts on the recording's axis.
    t.file_seconds = at.start.IsValid() && m_start_time.IsValid() ? TimeOfFileOffset(at.start) + at.seconds : seconds;
    const double ms = std::floor(at.seconds * 1000.0 + 1e-6);
    if (at.block && at.start.IsValid() && std::fabs(ms) < 1e15)
        t.when = at.start + wxTimeSpan::Milliseconds(static_cast<wxLongLong_t>(ms));
    return t;
}

double CDataModule::BlockAxisStart(const COnlineBlock& block) const
{
    double start = 0.0;
    for (const COnlineBlock& each : m_block_list)
    {
        if (&each == &block)
            break;
        start += each.GetDurationSeconds();
    }
    return start;
}

std::vector<SAnalysisPiece> CDataModule::RangePieces(double from, double to)
{
    std::vector<SAnalysisPiece> pieces;
    if (!(to > from))
        return pieces;
    double blockStart = 0.0;
    int32_t index = 0;
    for (COnlineBlock& block : m_block_list)
    {
        const double duration = block.GetDurationSeconds();
        const double blockEnd = blockStart + duration;
        if (blockStart >= to)
            break;
        if (blockEnd > from && IsAnalysable(block))
        {
            SAnalysisPiece piece;
            piece.block = &block;
            piece.block_index = index;
            piece.rate = block.GetRate();
            piece.block_start = blockStart;
            const int64_t points = block.GetPointCount();
            piece.from = AnalysisRangeSample(from - blockStart, piece.rate, points);
            piece.to = to >= blockEnd ? points : AnalysisRangeSample(to - blockStart, piece.rate, points);
            if (piece.to > piece.from)
                pieces.push_back(piece);
        }
        blockStart = blockEnd;
        ++index;
    }
    return pieces;
}

std::vector<SAnalysisPiece> CDataModule::DisplayRangePieces(double first, double second)
{
    if (!(first >= 0.0) || !(second >= 0.0))
        return {};
    return RangePieces(DisplayPositionSeconds(std::min(first, second)), DisplayPositionSeconds(std::max(first, second)));
}

std::vector<SAnalysisPiece> CDataModule::BlockRangePieces(bool everyBlock)
{
    std::vector<SAnalysisPiece> pieces;
    double blockStart = 0.0;
    int32_t index = 0;
    for (COnlineBlock& block : m_block_list)
    {
        const double blockEnd = blockStart + block.GetDurationSeconds();
        // The current block is the one under the display's left edge.
        const bool current = m_display_start < blockEnd;
        if ((everyBlock || current) && IsAnalysable(block) && block.GetPointCount() > 0)
            pieces.push_back({&block, index, 0, block.GetPointCount(), block.GetRate(), blockStart});
        if (current && !everyBlock)
            break;
        blockStart = blockEnd;
        ++index;
    }
    return pieces;
}

const CSampleStore* CDataModule::PieceSamples(const SAnalysisPiece& piece, int32_t channel)
{
    if (!piece.block)
        return nullptr;
    // The samples analysed are those the chart shows: computed channels brought up to date.
    piece.block->CalculateComputedChannels(m_acq_settings, {});
    const CSampleStore* store = piece.block->AnalysisSamples(channel);
    // A channel shorter than its block is read as far as it reaches.
    return store && static_cast<int64_t>(store->size()) >= piece.from ? store : nullptr;
}

int CDataModule::ReadRangeSamples(const std::vector<SAnalysisPiece>& pieces, int32_t channel, CRangeSamples& out)
{
    out = CRangeSamples();
    if (pieces.empty())
        return vgf::ERR_INSUFFICIENT_DATA;
    const double rate = pieces.front().rate;
    int64_t total = 0;
    for (const SAnalysisPiece& piece : pieces)
    {
        // Samples at two rates set end to end would not be one signal.
        if (piece.rate != rate)
            return vgf::ERR_SAMPLING_RATE_TOO_LOW;
        total += piece.Count();
    }
    if (total > static_cast<int64_t>(std::numeric_limits<int32_t>::max()))
        return vgf::ERR_INSUFFICIENT_MEMORY;
    out.values.reserve(static_cast<size_t>(total));
    out.rate = rate;
    for (const SAnalysisPiece& piece : pieces)
    {
        const CSampleStore* store = PieceSamples(piece, channel);
        if (!store)
        {
            out = CRangeSamples();
            return vgf::ERR_INVALID_CHANNEL;
        }
        SAnalysisPiece read = piece;
        read.to = std::min<int64_t>(piece.to, static_cast<int64_t>(store->size()));
        out.offsets.push_back(static_cast<int64_t>(out.values.size()));
        out.values.insert(out.values.end(), store->begin() + read.from, store->begin() + read.to);
        out.pieces.push_back(read);
    }
    return out.values.empty() ? vgf::ERR_INSUFFICIENT_DATA : vgf::RESULT_OK;
}
