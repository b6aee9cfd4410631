#pragma once
// Block-wise routines of the signal family (RecomputeRoutineFamilies.h): each reads
// the channel's own definition copy and its sources from the job's channel table,
// writes the channel's store (already sized to n samples, zeros where nothing was),
// may raise the channel's start offset (job.delays) and returns 0 or an error code.
// Slope and offset are applied by the pass afterwards.
#include "analysis/CompChannelSettings.h"
#include "computed/ComputedChannelRoutines.h"
#include "computed/ComputedDataChannel.h"
#include "computed/RecomputeContext.h"

#include <algorithm>

#include <cstdint>

namespace signal_recompute
{
// "Error: Parsing function string \n" of the shared error-text table.
constexpr int32_t ERR_PARSING_FUNCTION_STRING = 38;

// Cardiac and level routines computed sample by sample through the online functions.
int32_t RecalcIntegral(CComputedChannelJob& job);
int32_t RecalcDerivative(CComputedChannelJob& job);
int32_t RecalcBeatDetector(CComputedChannelJob& job);
int32_t RecalcQRSRate(CComputedChannelJob& job);
int32_t RecalcGainTelegraph(CComputedChannelJob& job);
int32_t RecalcCorrectResponse(CComputedChannelJob& job);
int32_t RecalcBioFeedbackScore(CComputedChannelJob& job);

// Expressions, calibration, ECG leads, template correlation, stress, cross-time and baseline.
int32_t RecalcArithmetic(CComputedChannelJob& job);
int32_t RecalcECGLeads(CComputedChannelJob& job);
int32_t RecalcTemplateCorrelation(CComputedChannelJob& job);
int32_t RecalcBaselineSubtract(CComputedChannelJob& job);
int32_t RecalcPVLWallStress(CComputedChannelJob& job);
int32_t RecalcCrossTime(CComputedChannelJob& job);


// Filters, notch, band and HRV power, EMG.
int32_t RecalcFilter(CComputedChannelJob& job);
int32_t RecalcNotch(CComputedChannelJob& job);
int32_t RecalcPowerRatio(CComputedChannelJob& job);
int32_t RecalcHRVBandPower(CComputedChannelJob& job);
int32_t RecalcEMG(CComputedChannelJob& job);

// What the routines share.
namespace detail
{
// The shared helpers of both families.
using Context = CRecomputeContext;
// The largest start offset among the set source channels.
int32_t LargestSourceOffset(const CComputedChannelJob& job);
// Samples 0..A-1 take sample A, and the last A samples take sample `tail`; the
// channel's start offset becomes A. Nothing happens unless 2A < n and tail < n.
void EdgeFill(CComputedChannelJob& job, CSampleStore& store, int32_t A, size_t tail);
// (int)x, saturating at the int range (NaN gives the smallest int).
int32_t ToInt(double x);

// Source 1 through an online function value by value (CalculateValue), the function
// built on the channel's own definition copy; `n` limits the samples (all by default).
template <class TFunction>
int32_t ValueByValue(CComputedChannelJob& job, size_t n = SIZE_MAX)
{
    const CSampleStore* in = Context::JobSource(job, 1);
    CSampleStore& out = job.channel.GetSamplesForWriting();
    if (in == nullptr)
        return 0;
    CCompChannelSettings own = Context::OwnDefinition(job);
    TFunction function(own);
    n = std::min({n, out.size(), in->size()});
    const float* x = in->data();
    float* y = out.data();
    for (size_t i = 0; i < n; ++i)
        y[i] = function.CalculateValue(x[i]);
    return 0;
}
} // namespace detail
} // namespace signal_recompute
