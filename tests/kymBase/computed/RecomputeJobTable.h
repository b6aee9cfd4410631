#pragma once
// The block's side of a recomputation job, made by hand for tests: the block's
// settings, its channel table, changed bits, start offsets, marks and gaze data.
#include "acquisition/AcquisitionSettings.h"
#include "computed/BlockRecompute.h"
#include "analysis/CompChannelSettings.h"
#include "computed/ComputedDataChannel.h"
#include "computed/GazePointData.h"
#include "channels/Mark.h"

#include <array>
#include <cstdint>

struct CRecomputeJobTable
{
    CAcquisitionSettings settings;
    std::array<CSampleStore*, 256> table{};
    std::array<uint64_t, 4> changed{};
    std::array<int32_t, 256> delays{};
    CMarkList marks;
    CGazePointData gaze;

    // The pass for one channel over this table.
    int32_t RunJob(CComputedDataChannel& channel, CCompChannelSettings& definition, int32_t largest, bool force)
    {
        CComputedChannelJob job{channel, definition, settings, table, changed, largest, delays, marks, gaze};
        return RecalculateComputedChannel(job, force);
    }
};
