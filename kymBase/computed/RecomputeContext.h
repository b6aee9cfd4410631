#pragma once
// What the recomputation pass and every family of block-wise routines read from a
// job: the stores by channel number, the start offsets, and for a routine the
// channel's own definition copy with its sources and output store.
#include "channels/SampleStore.h"
#include "computed/ComputedChannelRoutines.h"

#include <cstddef>
#include <cstdint>

// The store of a channel number in the job's table; null when absent or empty.
const CSampleStore* RecomputeStore(const CComputedChannelJob& job, int32_t channel);
// The start offset of a channel number; 0 outside the table.
int32_t RecomputeOffset(const CComputedChannelJob& job, int32_t channel);
// Sets the start offset of the job's own channel.
void SetRecomputeOffset(CComputedChannelJob& job, int32_t offset);

// A routine's view of its job: the definition copy the pass gave the channel (the
// job's definition when the channel has none yet), its sources, the output store and
// the start offsets.
struct CRecomputeContext
{
    explicit CRecomputeContext(CComputedChannelJob& job);

    // Source k (1 to 4) when it is set and holds samples; else null.
    const CSampleStore* Source(int k) const;
    int32_t SourceOffset(int k) const; // 0 when unset
    void SetOffset(int32_t offset) const;

    CComputedChannelJob& job;
    const CCompChannelSettings& definition;
    CSampleStore& out;
    size_t n;
    double rate;
};
