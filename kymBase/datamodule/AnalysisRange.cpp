#include "datamodule/AnalysisRange.h"

#include <algorithm>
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
