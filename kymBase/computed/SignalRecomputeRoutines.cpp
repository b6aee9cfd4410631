/*
 * Fills whole blocks of derived channels and chooses, from a channel's type and sub number, the
 * routine for the job. FindSignalRecomputeRoutine makes the choice; the routines defined here then
 * fetch sources through Context and write the channel's own store. Detector, integrator and online
 * function objects are built anew inside a call, so their state lasts for one block. A missing
 * source is not an error: the derivative and gain routines then empty the store, the others leave
 * it as it stands, and the result is still OK.
 */
#include "computed/SignalRecomputeRoutines.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/SmoothedDerivative.h"
#include "analysis/CompChannelSettings.h"
#include "computed/AdmittanceVolume.h"
#include "computed/ComputedDataChannel.h"
#include "computed/KymOnlineEventFunctions.h"
#include "computed/KymOnlineHistoryFunctions.h"
#include "computed/KymOnlineLevelFunctions.h"
#include "computed/KymOnlineMOBD_ECGData.h"
#include "computed/KymOnlineSignalFunctions.h"
#include "computed/RecomputeContext.h"
#include "computed/RecomputeRoutineFamilies.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace signal_recompute
{
namespace detail
{
// Source slots count from 1 and -1 marks an unset one. The maximum starts at 0, so the result is
// never negative and is 0 when no source is set.
int32_t LargestSourceOffset(const CComputedChannelJob& job)
{
    int32_t largest = 0;
    for (int k = 1; k <= CCompChannelSettings::SOURCE_COUNT; ++k)
        if (job.definition.GetSource(k) != -1)
            largest = std::max(largest, Context::Offset(job, job.definition.GetSource(k)));
    return largest;
}

void EdgeFill(CComputedChannelJob& job, CSampleStore& store, int32_t A, size_t tail)
{
    const size_t n = store.size();
    // A window as long as half the block or more has no inner sample to copy from;
    // writing the edges then would run past the store.
    if (A < 0 || 2 * static_cast<size_t>(A) >= n || tail >= n)
        return;
    const size_t a = static_cast<size_t>(A);
    // Both values are copied out before the first fill, because `tail` may lie among the first A
    // samples, which that fill overwrites. With n = 10, A = 2, tail = 7, samples 0 and 1 take
    // sample 2, and samples 8 and 9 take sample 7.
    const float head = store[a];
    const float last = store[tail];
    std::fill_n(store.data(), a, head);
    std::fill_n(store.data() + (n - a), a, last);
    Context::SetOwnOffset(job, A);
}

int32_t ToInt(double x)
{
    // The range test is negated so that NaN, which fails both comparisons, also ends up here
    // instead of in the cast, which is undefined outside the int range. The upper bound is INT_MAX
    // + 1 because 2147483647.5 still truncates to a valid int.
    if (!(x >= static_cast<double>(INT_MIN) && x < static_cast<double>(INT_MAX) + 1.0))
        return x > 0.0 ? INT_MAX : INT_MIN;
    return static_cast<int32_t>(x);
}
} // namespace detail

using namespace detail;

int32_t RecalcIntegral(CComputedChannelJob& job)
{
    const CSampleStore* in = Context::JobSource(job, 1);
    CSampleStore& out = job.channel.GetSamplesForWriting();
    if (in == nullptr)
        return vgf::RESULT_OK;
    // A fresh state as the integrator's construction fills it, on the block's rate.
    CIntegratorState state = CIntegratorState::FromDefinition(Context::OwnDefinition(job));
    return IntegrateBlock(state, *in, out, static_cast<int32_t>(std::min<size_t>(out.size(), INT32_MAX)));
}

int32_t RecalcDerivative(CComputedChannelJob& job)
{
    const CSampleStore* in = Context::JobSource(job, 1);
    CSampleStore& out = job.channel.GetSamplesForWriting();
    const size_t n = out.size();
    const int32_t s = Context::Offset(job, job.definition.GetSource(1));
    // Room for s + 3 samples at either end and at least one between them is required. With s = 10
    // a store of 26 samples is emptied, since 13 * 2 >= 26, while one of 27 is computed.
    if (in == nullptr || s < 0 || (static_cast<size_t>(s) + 3) * 2 >= n)
    {
        out.clear();
        return vgf::RESULT_OK;
    }
    // The derivative of the source's samples from s on, written from out[s] on.
    const size_t reach = std::min({n, in->size(), size_t{INT32_MAX}});
    // The sizes are unsigned, so a plain subtraction would wrap to a huge count if the source
    // ended before s. A reach of 1000 with s = 10 gives 990 samples.
    const size_t count = reach > static_cast<size_t>(s) ? reach - static_cast<size_t>(s) : 0;
    SmoothedDerivativeState state;
    SmoothedDerivative(state, in->data() + s, out.data() + s, static_cast<float>(job.settings.GetSpeed()), s + 3,
                       static_cast<int32_t>(count), 0);
    Context::SetOwnOffset(job, s + 3);
    return vgf::RESULT_OK;
}

// Samples go through one detector in time order. Learning looks at the block beforehand and
// applies only where Qrs() gives a detector; otherwise the loop runs without it.
int32_t RecalcBeatDetector(CComputedChannelJob& job)
{
    const CSampleStore* in = Context::JobSource(job, 1);
    CSampleStore& out = job.channel.GetSamplesForWriting();
    if (in == nullptr)
        return vgf::RESULT_OK;
    CCompChannelSettings own = Context::OwnDefinition(job);
    CKymOnlineMOBD_ECGData detector(own);
    const size_t n = std::min(out.size(), in->size());
    // The whole block is at hand: the QRS detector learns its levels from the block's
    // first seconds and finds the beats from its start, where a recording's own
    // channel spends them learning.
    if (CQrsDetector* qrs = detector.Qrs())
        qrs->Learn(in->data(), n);
    for (size_t i = 0; i < n; ++i)
        out[i] = detector.CalculateValue((*in)[i]);
    return vgf::RESULT_OK;
}

int32_t RecalcQRSRate(CComputedChannelJob& job)
{
    const CSampleStore* in = Context::JobSource(job, 1);
    CSampleStore& out = job.channel.GetSamplesForWriting();
    const int32_t source = job.definition.GetSource(1);
    // The source number is also the index into the frame below, so it must lie in 0..FRAME_SIZE-1
    // before anything is written there.
    if (in == nullptr || source < 0 || source >= CKymOnlineGenericFn::FRAME_SIZE)
        return vgf::RESULT_OK;
    CCompChannelSettings own = Context::OwnDefinition(job);
    // The online function holds the detector and the rate function; it reads source 1
    // from a frame, so each sample is handed over in a frame of its own.
    CKymOnlineQRSrate rate(own);
    std::array<float, CKymOnlineGenericFn::FRAME_SIZE> frame{};
    const size_t n = std::min(out.size(), in->size());
    rate.LearnFrom(in->data(), n);
    for (size_t i = 0; i < n; ++i)
    {
        // Only the source's slot changes from sample to sample; the other slots keep the 0 they
        // were initialised with.
        frame[static_cast<size_t>(source)] = (*in)[i];
        out[i] = rate.Calculate(frame.data());
    }
    return vgf::RESULT_OK;
}

int32_t RecalcGainTelegraph(CComputedChannelJob& job)
{
    const CSampleStore* signal = Context::JobSource(job, 1);
    const CSampleStore* telegraph = Context::JobSource(job, 2);
    CSampleStore& out = job.channel.GetSamplesForWriting();
    if (signal == nullptr || telegraph == nullptr)
    {
        out.clear();
        return vgf::RESULT_OK;
    }
    // A product of two signals starts where the later one does: offsets 0 and 5 give 5.
    Context::SetOwnOffset(job, std::max(Context::Offset(job, job.definition.GetSource(1)), Context::Offset(job, job.definition.GetSource(2))));
    CCompChannelSettings own = Context::OwnDefinition(job);
    const CKymOnlineGainTelegraph gain(own);
    // The shortest of the three stores sets the count, so no index runs past any of them; output
    // samples beyond it are left untouched.
    const size_t n = std::min({out.size(), signal->size(), telegraph->size()});
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<float>(gain.ApplyGain((*signal)[i], (*telegraph)[i]));
    return vgf::RESULT_OK;
}

int32_t RecalcCorrectResponse(CComputedChannelJob& job)
{
    const CSampleStore* in = Context::JobSource(job, 1);
    CSampleStore& out = job.channel.GetSamplesForWriting();
    if (in == nullptr)
        return vgf::RESULT_OK;
    CCompChannelSettings own = Context::OwnDefinition(job);
    CKymOnlineCorrectResponse responses(own);
    // The marks are handed over before the block is calculated. The cast only fits the pointer to
    // the parameter; the list remains the job's.
    responses.SetContext(const_cast<CMarkList*>(&job.marks));
    return responses.CalculateResponses(*in, out, static_cast<int32_t>(std::min<size_t>(out.size(), INT32_MAX)));
}

int32_t RecalcBioFeedbackScore(CComputedChannelJob& job)
{
    return ValueByValue<CKymOnlineBioFeedbackScoreFn>(job);
}
} // namespace signal_recompute

// An empty result means that this table has no routine for the pair, so test it before calling.
// Sub numbers are matched by ranges, and the order of the tests matters.
CRecomputeRoutine FindSignalRecomputeRoutine(int32_t type, int32_t sub)
{
    using namespace signal_recompute;
    switch (type)
    {
    case 2:
        return RecalcIntegral;
    case 3:
        return RecalcDerivative;
    case 5:
    case 6:
        return RecalcArithmetic;
    case 7:
        if (sub == 1)
            return RecalcNotch;
        return sub == 2 ? CRecomputeRoutine{} : CRecomputeRoutine{RecalcFilter}; // 2: the window filter
    case 8:
        return RecalcFilter;
    case 9:
        return RecalcTemplateCorrelation;
    case 11:
        if (sub <= 4)
            return RecalcECGLeads;
        if (sub == 8)
            return RecalcBeatDetector;
        if (sub == 9)
            return RecalcQRSRate;
        // Reached by all remaining subs of this type: 5, 6, 7 and those from 10 up.
        return RecalcHRVBandPower;
    case 12:
        if (sub <= 6)
            return RecalcFilter;
        return sub == 16 ? CRecomputeRoutine{RecalcPowerRatio} : CRecomputeRoutine{}; // others: band power
    case 13:
        return RecalcGainTelegraph;
    case 15:
        return RecalcCrossTime;
    case 17:
        // This test must come before the one for 2 and above, which would otherwise take these
        // subs as well; as it stands, 2 to 4 go to admittance.
        if (sub >= 5)
            return RecalcPVLWallStress;
        return sub >= 2 ? CRecomputeRoutine{admittance::RecalcAdmittance} : CRecomputeRoutine{}; // 1 and below: linear volume
    case 19:
        return sub == 4 ? CRecomputeRoutine{RecalcCorrectResponse} : CRecomputeRoutine{};
    case 24:
        if (sub == 0)
            return RecalcBioFeedbackScore;
        return sub == 2 ? CRecomputeRoutine{RecalcBaselineSubtract} : CRecomputeRoutine{};
    case 25:
        return RecalcEMG;
    default:
        return {};
    }
}
