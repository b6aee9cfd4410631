#pragma once
// The range an analysis covers, block by block: each block's own samples at its own
// rate, never the display's copy (which holds at most the display's length and may
// run at another rate).
#include "foundation/SampleStore.h"

#include <wx/datetime.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

class COnlineBlock;

// When a moment of the recording was recorded, as a result row's time shows it: the
// seconds into its block, the seconds since the recording's start as "Time of File"
// counts them, and its date and time (invalid without the block's start).
struct SRowTime
{
    int32_t block_index = -1; // place in the block list; -1 without blocks
    double block_seconds = 0.0;
    double file_seconds = 0.0;
    wxDateTime when;
};

// One block's part of an analysis range: its samples [from, to).
struct SAnalysisPiece
{
    COnlineBlock* block = nullptr;
    int32_t block_index = 0; // place in the block list, from 0
    int64_t from = 0;
    int64_t to = 0;
    double rate = 0.0;        // the block's
    double block_start = 0.0; // the block's start on the recording's axis, s

    int64_t Count() const { return to - from; }
    // Seconds on the recording's axis of block sample `sample`.
    double SecondsOf(double sample) const { return block_start + sample / rate; }
};

// One channel's samples over a range whose pieces all run at one rate, set end to end:
// what a window analyses as one stretch (the display shows neighbouring blocks end to
// end too). Indices count from the first piece's `from`.
class CRangeSamples
{
public:
    CSampleStore values;
    double rate = 0.0;
    std::vector<SAnalysisPiece> pieces;
    std::vector<int64_t> offsets; // index of each piece's first sample

    size_t size() const { return values.size(); }
    bool empty() const { return values.empty(); }
    // Seconds on the recording's axis of index `index` (fractions allowed).
    double SecondsOf(double index) const;
    // The index of the sample at `seconds` on the recording's axis, clamped to [0, size].
    int64_t IndexAt(double seconds) const;

    // Where two pieces meet the samples are no one signal: an analysis reads each
    // piece's part alone, as it reads a block of its own.
    // [first, last) cut where a piece ends: one stretch per piece it reaches, in order
    // (none when it is empty); the bounds are clamped to [0, size].
    std::vector<std::pair<int32_t, int32_t>> Stretches(int64_t first, int64_t last) const;
    // [begin, end) of the piece that holds `index` (the last one beyond the end).
    std::pair<int32_t, int32_t> PieceSpan(int64_t index) const;
    // `f` (a signal of the same length as its argument, such as a derivative) run over
    // each piece's part of `x` alone and set end to end, so that no filter reads across
    // a seam; `x` is a signal of this range (as long as `values`).
    template <class F>
    CSampleStore PerPiece(const CSampleStore& x, F f) const
    {
        if (pieces.size() < 2 || x.size() != values.size())
            return f(x);
        CSampleStore out;
        out.reserve(x.size());
        for (size_t k = 0; k < pieces.size(); ++k)
        {
            const auto begin = static_cast<size_t>(offsets[k]);
            const size_t end = k + 1 < pieces.size() ? static_cast<size_t>(offsets[k + 1]) : x.size();
            if (end <= begin)
                continue;
            const CSampleStore part(x.begin() + begin, x.begin() + end);
            const CSampleStore done = f(part);
            out.insert(out.end(), done.begin(), done.begin() + std::min(done.size(), part.size()));
            out.resize(end, 0.0f);
        }
        return out;
    }
};
