#pragma once
// What the recomputation pass and every family of block-wise routines read from a
// job: the stores by channel number, the start offsets, and for a routine the
// channel's own definition copy with its sources and output store.
#include "foundation/SampleStore.h"
#include "analysis/CompChannelSettings.h"
#include "computed/ComputedChannelRoutines.h"

#include <cstddef>
#include <cstdint>

// A routine's view of its job: the definition copy the pass gave the channel (the
// job's definition when the channel has none yet), its sources, the output store and
// the start offsets.
struct CRecomputeContext
{
    explicit CRecomputeContext(CComputedChannelJob& job);

    // The store of a channel number in the job's table; null when absent or empty.
    static const CSampleStore* Store(const CComputedChannelJob& job, int32_t channel);
    // The store of source k (1 to 4) of the job's definition (Source reads the
    // channel's own copy).
    static const CSampleStore* JobSource(const CComputedChannelJob& job, int k);
    // The start offset of a channel number; 0 outside the table.
    static int32_t Offset(const CComputedChannelJob& job, int32_t channel);
    // Sets the start offset of the job's own channel.
    static void SetOwnOffset(CComputedChannelJob& job, int32_t offset);
    // A copy of the channel's own definition; without one, the job's at the
    // block's rate.
    static CCompChannelSettings OwnDefinition(const CComputedChannelJob& job);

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
