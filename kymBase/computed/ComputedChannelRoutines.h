#pragma once
// Block-wise recomputation of computed channels: the job a block hands to the pass
// for each of its computed channels (computed/BlockRecompute.h), and the table of
// recomputation routines by function type. The routines of the individual channel
// functions register themselves here. A routine finds the channel's store sized to
// the samples to compute (zeros where nothing was before), writes the values in
// physical units before slope and offset (the pass applies those), may raise the
// channel's delay, and returns 0 or an error code.
#include "channels/DataChannel.h"
#include "channels/Mark.h"
#include "foundation/ResultCodes.h"

#include <cstdint>
#include <functional>
#include <span>

class CAcquisitionSettings;
class CCompChannelSettings;
class CComputedDataChannel;
class CGazePointData;

// "Error: Base Class function called": no routine for the channel's function type.
constexpr int32_t COMPUTED_FUNCTION_NOT_AVAILABLE = vgf::ERR_BASE_CLASS_CALLED;

// Everything a recomputation routine may read and must fill.
struct CComputedChannelJob
{
    CComputedDataChannel& channel;          // output: sized and filled by the routine
    CCompChannelSettings& definition;       // the channel's current definition
    const CAcquisitionSettings& settings;   // the block's settings (rate, units)
    std::span<CSampleStore*> table;         // 256 stores by channel number, null when absent;
                                            // the pass enters its channel's result
    std::span<uint64_t> changed;            // 256 changed bits by channel number
    int32_t largest_count;                  // the largest sample count of the real channels
    std::span<int32_t> delays;              // 256 delays in samples; the routine enters its output's
    const CMarkList& marks;
    const CGazePointData& gaze;
};

using CRecomputeRoutine = std::function<int32_t(CComputedChannelJob&)>;

class CComputedChannelRoutines
{
public:
    // Installs (or with an empty routine removes) the routine of a function type.
    static void Register(int32_t functionType, CRecomputeRoutine routine);
    static bool IsAvailable(int32_t functionType);
    // The routine of a function type; empty when none is registered.
    static CRecomputeRoutine Find(int32_t functionType);
};

// The pass for one channel (RecalculateComputedChannel); `complete` forces it.
int32_t CalculateComputedChannelData(CComputedChannelJob& job, bool complete);
