// Block-wise filter, notch, band-power and EMG routines of the signal family.
#include "computed/SignalRecomputeRoutines.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/KymFFT.h"
#include "analysis/KymFilter.h"
#include "analysis/KymPeriodic.h"
#include "analysis/CompChannelSettings.h"
#include "computed/ComputedDataChannel.h"
#include "computed/KymOnlineEMGFunctions.h"
#include "computed/KymOnlineGenericFn.h"
#include "computed/KymOnlineSignalFunctions.h"
#include "computed/KymOnlineSpectralFunctions.h"

#include <algorithm>
#include <memory>

namespace signal_recompute
{
using namespace detail;

namespace filter_detail
{
int32_t SourceOffset(const CComputedChannelJob& job)
{
    return Context::Offset(job, job.definition.GetSource(1));
}

// The routine's changes to the channel's own definition copy stay with the channel,
// so the next walk sees them as a change of the definition.
void KeepOwn(CComputedChannelJob& job, const CCompChannelSettings& own)
{
    job.channel.SetComputedDefinition(own);
}

// Block routines that size their output to their input: back to the block's count.
void Trim(CSampleStore& out, size_t n)
{
    if (out.size() > n)
        out.resize(n);
}
} // namespace filter_detail

using namespace filter_detail;

int32_t RecalcFilter(CComputedChannelJob& job)
{
    const CSampleStore* in = Context::JobSource(job, 1);
    CSampleStore& out = job.channel.GetSamplesForWriting();
    if (in == nullptr)
        return vgf::RESULT_OK;
    CCompChannelSettings own = Context::OwnDefinition(job);
    if (own.m_functionType == 12 && own.m_functionOption >= 0)
    {
        double upper = own.GetParameter(1), lower = own.GetParameter(2);
        if (GetEegBandEdges(own.m_functionOption, upper, lower))
        {
            own.SetParameter(1, upper);
            own.SetParameter(2, lower);
            own.SetParameter(3, 51.0);
            KeepOwn(job, own);
        }
    }
    const size_t n = std::min(out.size(), in->size());
    const int64_t A = ToInt(own.GetParameter(3)) / 2 + static_cast<int64_t>(SourceOffset(job));
    if (A >= 0 && 2 * static_cast<size_t>(A) < n)
    {
        CKymFilter filter(own);
        filter.FilterBlock(*in, out, static_cast<int>(std::min<size_t>(n, INT32_MAX)));
        EdgeFill(job, out, static_cast<int32_t>(A), n - static_cast<size_t>(A) - 1);
        return vgf::RESULT_OK;
    }
    // Too short a block for the filter: the mean removed (high-pass filters) or a copy.
    double mean = 0.0;
    if (own.GetParameter(2) > 0.0 && n > 2)
    {
        double sum = 0.0;
        for (size_t i = 2; i < n; ++i)
            sum += (*in)[i];
        mean = sum / static_cast<double>(n - 2);
    }
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<float>((*in)[i] - mean);
    return vgf::RESULT_OK;
}

int32_t RecalcNotch(CComputedChannelJob& job)
{
    return ValueByValue<CKymNotchFilterCalculation>(job);
}

int32_t RecalcPowerRatio(CComputedChannelJob& job)
{
    const CSampleStore* in = Context::JobSource(job, 1);
    CSampleStore& out = job.channel.GetSamplesForWriting();
    const size_t n = out.size();
    const int64_t A = ToInt(job.settings.GetSpeed()) / 2 + static_cast<int64_t>(SourceOffset(job));
    if (in == nullptr || A < 0 || 2 * static_cast<size_t>(A) >= n || in->size() < n)
    {
        out.clear();
        return vgf::RESULT_OK;
    }
    ValueByValue<CKymOnlinePowerRatio>(job, n);
    EdgeFill(job, out, static_cast<int32_t>(A), n - static_cast<size_t>(A));
    return vgf::RESULT_OK;
}

int32_t RecalcHRVBandPower(CComputedChannelJob& job)
{
    const CSampleStore* in = Context::JobSource(job, 1);
    CSampleStore& out = job.channel.GetSamplesForWriting();
    const size_t n = std::min(out.size(), in != nullptr ? in->size() : 0);
    CCompChannelSettings own = Context::OwnDefinition(job);
    float lower = 0.0f, upper = 0.4f;
    switch (own.m_functionOption)
    {
    case 5: lower = 0.04f; upper = 0.15f; break;
    case 6: lower = 0.15f; upper = 0.4f; break;
    case 7: lower = 0.04f; upper = 0.4f; break;
    default: break;
    }
    const int32_t c = ToInt(job.settings.GetSpeed() * 100.0); // 100 seconds
    const int64_t A = c / 2 + static_cast<int64_t>(SourceOffset(job));
    if (in == nullptr || A < 0 || 2 * static_cast<size_t>(A) >= n)
    {
        out.clear();
        return vgf::RESULT_OK;
    }
    // Beat intervals (ms) of the source, held up to each beat.
    CSampleStore intervals(n + 10, 0.0f);
    CKymPeriodic periodic(own);
    const int32_t count = static_cast<int32_t>(std::min<size_t>(n, INT32_MAX));
    if (const int32_t code = periodic.CalculatePeriod(*in, intervals, count); code > 0)
        return code;
    CCompChannelSettings band = own;
    band.SetParameter(1, upper);
    band.SetParameter(2, lower);
    band.SetParameter(3, c);
    auto fft = std::make_unique<CKymFFT>(); // working arrays too large for the stack
    if (const int32_t code = fft->CalculateBandPower(intervals, out, count, band); code > 0)
        return code;
    EdgeFill(job, out, static_cast<int32_t>(A), n - static_cast<size_t>(A));
    return vgf::RESULT_OK;
}

int32_t RecalcEMG(CComputedChannelJob& job)
{
    const CSampleStore* in = Context::JobSource(job, 1);
    CSampleStore& out = job.channel.GetSamplesForWriting();
    if (in == nullptr)
        return vgf::RESULT_OK;
    const size_t n = out.size();
    CCompChannelSettings own = Context::OwnDefinition(job);
    std::unique_ptr<CKymOnlineGenericFn> timed;
    switch (own.m_functionOption)
    {
    case 0: timed = std::make_unique<CKymOnlineEMGtimedRMSFn>(own); break;
    case 1: timed = std::make_unique<CKymOnlineEMGtimedARVFn>(own); break;
    case 2: timed = std::make_unique<CKymOnlineEMGtimedTKEFn>(own); break;
    case 3: timed = std::make_unique<CKymOnlineEMGThresholdFn>(own); break;
    case 4: timed = std::make_unique<CKymOnlineEMGMVCFn>(own); break;
    default: break;
    }
    if (timed)
    {
        const int32_t result = timed->CalculateBlock(*in, out);
        Trim(out, n);
        if (out.size() < n)
            out.resize(n, 0.0f);
        return result;
    }
    // Spectral measures over sliding windows of parameter 1 ms.
    const double x = job.settings.GetSpeed() * own.GetParameter(1) / 1000.0;
    own.SetParameter(3, x);
    KeepOwn(job, own);
    const int64_t A = ToInt(x) / 2 + static_cast<int64_t>(SourceOffset(job));
    if (A < 0 || 2 * static_cast<size_t>(A) >= n || in->size() < n)
    {
        out.clear();
        return vgf::RESULT_OK;
    }
    auto fft = std::make_unique<CKymFFT>();
    if (const int32_t code = fft->CalculateSpectralParameter(*in, out, static_cast<int>(std::min<size_t>(n, INT32_MAX)), own);
        code > 0)
        return code;
    EdgeFill(job, out, static_cast<int32_t>(A), n - static_cast<size_t>(A));
    return vgf::RESULT_OK;
}
} // namespace signal_recompute
