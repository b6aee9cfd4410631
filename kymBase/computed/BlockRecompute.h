#pragma once
// The block-wise pass that recomputes one computed channel from the block's stored
// samples: change test, source check, sizing of the output, the computation the
// definition's function type and sub-type select, slope and offset, and publication
// of the result in the block's channel table for the computed channels after it.
#include "computed/ComputedChannelRoutines.h"

#include <cstdint>

namespace recompute
{
// Function types with a meaning of their own in the pass.
constexpr int32_t FUNCTION_RAW_COPY = 0;
constexpr int32_t FUNCTION_PERIODIC = 1;
constexpr int32_t FUNCTION_EYE_TRACKING = 23;
constexpr int32_t FUNCTION_BASELINE_SCORE = 24;

// What the dispatch table makes of a function type and sub-type.
enum class EDispatch
{
    RawCopy,      // sample i of source 1
    Routine,      // a registered recomputation routine (or "not available" while none is)
    KeepSamples,  // nothing is computed; the resized store is scaled again
    Unlisted      // no function: the channel is emptied, which is not an error
};
EDispatch Classify(int32_t functionType, int32_t subType);

// Periodic analysis with a units reference of source 2: parameters 3 and 4 (level
// and hysteresis width, percent of source 2's displayed range, each used when above
// -1) become the thresholds in parameters 1 and 2; a set source 1 missing from the
// table is replaced by a present source 2. The change stays in the definition.
void UpdateThresholds(CCompChannelSettings& definition, std::span<CSampleStore* const> table);
} // namespace recompute

// Recomputes the job's channel unless `force` is clear and its kept definition does
// not differ from the job's (CCompChannelSettings::DiffersFrom: the sample rate does
// not count, a source marked changed does). Afterwards the channel's bit in the
// changed set says whether it was recomputed (a bit already set by a recalibration
// stays), and its channel-table entry is its store when that holds samples, else
// null. A missing or empty source 1 (all types but eye tracking) empties the
// channel, marking it changed only when it held samples (its dependants then
// follow). Returns 0, or the code of a routine that failed (the store is then
// emptied and the channel marked changed); a listed function type whose routine is
// not available yet answers COMPUTED_FUNCTION_NOT_AVAILABLE the same way, and a type
// the table does not list gives an empty channel and 0.
int32_t RecalculateComputedChannel(CComputedChannelJob& job, bool force);
