#pragma once
// Block-wise routines of the physiology family (FindPhysiologyRecomputeRoutine):
// each reads the channel's own definition copy and its sources from the job's
// channel table, writes the channel's store in place (already sized by the pass) and
// returns 0 or an error code. Declared here so that tests can call one routine alone.
#include "foundation/SampleStore.h"
#include "computed/ComputedChannelRoutines.h"
#include "computed/RecomputeContext.h"

#include <cstdint>

#include <algorithm>

namespace physiology_recompute
{
// Digital inputs, event lines, workload, eye tracking, online-calculation results.
int32_t RecalcDigitalInput(CComputedChannelJob& job);
int32_t RecalcDigitalTiming(CComputedChannelJob& job);
int32_t RecalcEventMarker(CComputedChannelJob& job);
int32_t RecalcWorkload(CComputedChannelJob& job);
int32_t RecalcCalculationResult(CComputedChannelJob& job);
// Eye tracking: from the block's gaze data and start time instead of the channel table.
int32_t RecalcGazeSpeed(CComputedChannelJob& job);
int32_t RecalcGazeAOI(CComputedChannelJob& job);
int32_t RecalcPupilDiameter(CComputedChannelJob& job);

// Respiratory and metabolic.
int32_t RecalcSpirometry(CComputedChannelJob& job);
int32_t RecalcSyringeVolume(CComputedChannelJob& job);
int32_t RecalcMixingChamberVolume(CComputedChannelJob& job);
int32_t RecalcMixingChamberVE(CComputedChannelJob& job);
int32_t RecalcRER(CComputedChannelJob& job);
// Per-breath gas exchange: cycles of source 1 (the gas) marked at the maxima of
// source 2 (the flow); nothing without source 2.
int32_t RecalcBreathByBreathGas(CComputedChannelJob& job);

// Power, pulse oximetry, volume and signal shaping.
int32_t RecalcLinearVolume(CComputedChannelJob& job);
int32_t RecalcPaO2(CComputedChannelJob& job);
int32_t RecalcSonomicrometry(CComputedChannelJob& job);
int32_t RecalcTimeShift(CComputedChannelJob& job);
int32_t RecalcTemplateMatch(CComputedChannelJob& job);
int32_t RecalcWindowFilter(CComputedChannelJob& job);
int32_t RecalcTemperature(CComputedChannelJob& job);
int32_t RecalcPulse(CComputedChannelJob& job);
int32_t RecalcPower(CComputedChannelJob& job);
int32_t RecalcSpO2(CComputedChannelJob& job);

// What the routines share: the definition copy the pass gave the channel, a source's
// store, the output store and the start offsets.
using CRoutineContext = CRecomputeContext;

// The routines that turn each sample of source 1 into one output sample:
// out[i] := convert(definition copy)(source 1 sample i) for the samples source 1 holds.
template <class TMake>
int32_t MapSource1(CComputedChannelJob& job, TMake make)
{
    const CRoutineContext c(job);
    const CSampleStore* x = c.Source(1);
    if (x == nullptr)
        return 0;
    CCompChannelSettings definition = c.definition;
    auto convert = make(definition);
    for (size_t i = 0, e = std::min(c.n, x->size()); i < e; ++i)
        c.out[i] = static_cast<float>(convert((*x)[i]));
    return 0;
}
} // namespace physiology_recompute
