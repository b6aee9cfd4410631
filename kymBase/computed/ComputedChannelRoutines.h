#pragma once
// Block-wise recomputation of computed channels: the dispatcher a block calls for
// each of its computed channels, and the table of recomputation routines by
// function type. The routines of the individual channel functions register
// themselves here; a function type without a routine is refused with
// COMPUTED_FUNCTION_NOT_AVAILABLE and its channel keeps its samples.
#include "channels/DataChannel.h"
#include "data/Mark.h"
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
    std::span<CSampleStore* const> table;   // 256 stores by channel number, null when absent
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
};

// Recomputes the channel when `complete` is set, when a source channel of the
// definition is marked changed, or when the definition differs from the copy the
// channel kept from its last computation. Returns 0 (also when nothing needed
// doing), COMPUTED_FUNCTION_NOT_AVAILABLE for a function type without a routine,
// or the routine's code. After a successful recomputation the channel's bit is
// set in the changed mask (its dependants follow) and it keeps the definition.
int32_t CalculateComputedChannelData(CComputedChannelJob& job, bool complete);
