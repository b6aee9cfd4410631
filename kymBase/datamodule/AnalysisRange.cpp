#include "datamodule/AnalysisRange.h"

#include <algorithm>
#include <climits>
#include <cmath>

double CRangeSamples::SecondsOf(double index) const
{
    if (pieces.empty() || !(rate > 0.0))
        return 0.0;
    // The piece the index falls in; beyond the last piece it runs on at the same rate.
    size_t k = 0;
    while (k + 1 < pieces.size() && index >= static_cast<double>(offsets[k + 1]))
        ++k;
    return pieces[k].SecondsOf(static_cast<double>(pieces[k].from) + index - static_cast<double>(offsets[k]));
}

int64_t CRangeSamples::IndexAt(double seconds) const
{
    if (pieces.empty() || !(rate > 0.0) || !std::isfinite(seconds))
        return 0;
    // The last piece that starts at or before the moment; a moment between two pieces
    // (a gap between blocks) belongs to the later one's first sample.
    size_t k = 0;
    while (k + 1 < pieces.size() && seconds >= pieces[k + 1].SecondsOf(static_cast<double>(pieces[k + 1].from)))
        ++k;
    const SAnalysisPiece& p = pieces[k];
    // A millionth of a sample keeps a moment worked out from this sample's own time whole.
    const double into = std::floor((seconds - p.block_start) * p.rate + 1e-6) - static_cast<double>(p.from);
    const double index = static_cast<double>(offsets[k]) + std::clamp(into, 0.0, static_cast<double>(p.Count()));
    return std::clamp<int64_t>(static_cast<int64_t>(index), 0, static_cast<int64_t>(values.size()));
}

std::pair<int32_t, int32_t> CRangeSamples::PieceSpan(int64_t index) const
{
    const auto n = static_cast<int64_t>(std::min<size_t>(values.size(), INT32_MAX));
    if (offsets.empty())
        return {0, static_cast<int32_t>(n)};
    size_t k = 0;
    while (k + 1 < offsets.size() && index >= offsets[k + 1])
        ++k;
    const int64_t begin = std::clamp<int64_t>(offsets[k], 0, n);
    const int64_t end = k + 1 < offsets.size() ? std::clamp<int64_t>(offsets[k + 1], begin, n) : n;
    return {static_cast<int32_t>(begin), static_cast<int32_t>(end)};
}

std::vector<std::pair<int32_t, int32_t>> CRangeSamples::Stretches(int64_t first, int64_t last) const
{
    std::vector<std::pair<int32_t, int32_t>> out;
    const auto n = static_cast<int64_t>(std::min<size_t>(values.size(), INT32_MAX));
    int64_t at = std::clamp<int64_t>(first, 0, n);
    const int64_t end = std::clamp<int64_t>(last, 0, n);
    while (at < end)
    {
        const int64_t stop = std::min<int64_t>(PieceSpan(at).second, end);
        // A piece that holds no samples cannot hold the walk up.
        if (stop <= at)
            break;
        out.emplace_back(static_cast<int32_t>(at), static_cast<int32_t>(stop));
        at = stop;
    }
    return out;
}
