#pragma once
// The range an analysis covers, block by block: each block's own samples at its own
// rate, never the display's copy (which holds at most the display's length and may
// run at another rate).
#include "foundation/SampleStore.h"

#include <cstdint>
#include <vector>

class COnlineBlock;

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
};
