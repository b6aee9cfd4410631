/*
 * Resolves what a block-wise routine needs from its job: sample stores, start offsets and the
 * definition in force. Channel numbers index the job's table and delay list, and both lookups
 * check the range first, so an unset source gives a null store and offset 0. A constructed context
 * refers to the job's data rather than copying it, so the job must outlive it; the sample count
 * and rate are fixed at construction.
 */
#include "computed/RecomputeContext.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "computed/ComputedDataChannel.h"

const CSampleStore* CRecomputeContext::Store(const CComputedChannelJob& job, int32_t channel)
{
    if (channel < 0 || static_cast<size_t>(channel) >= job.table.size())
        return nullptr;
    const CSampleStore* store = job.table[static_cast<size_t>(channel)];
    return store != nullptr && !store->empty() ? store : nullptr;
}

int32_t CRecomputeContext::Offset(const CComputedChannelJob& job, int32_t channel)
{
    if (channel < 0 || static_cast<size_t>(channel) >= job.delays.size())
        return 0;
    return job.delays[static_cast<size_t>(channel)];
}

void CRecomputeContext::SetOwnOffset(CComputedChannelJob& job, int32_t offset)
{
    const int32_t number = job.channel.GetChannelIndex();
    if (number >= 0 && static_cast<size_t>(number) < job.delays.size())
        job.delays[static_cast<size_t>(number)] = offset;
}

const CSampleStore* CRecomputeContext::JobSource(const CComputedChannelJob& job, int k)
{
    return Store(job, job.definition.GetSource(k));
}

CCompChannelSettings CRecomputeContext::OwnDefinition(const CComputedChannelJob& job)
{
    if (job.channel.GetComputedDefinition().has_value())
        return *job.channel.GetComputedDefinition();
    CCompChannelSettings own = job.definition;
    own.m_samplingRate = job.settings.GetSpeed();
    return own;
}

namespace
{
// Unlike OwnDefinition, the fallback here keeps the job definition's sampling rate as it stands.
const CCompChannelSettings& ContextDefinition(CComputedChannelJob& job)
{
    const auto& own = job.channel.GetComputedDefinition();
    return own.has_value() ? *own : job.definition;
}
} // namespace

// Members initialise in declaration order: definition must precede rate, and out must precede n.
CRecomputeContext::CRecomputeContext(CComputedChannelJob& j)
    : job(j), definition(ContextDefinition(j)), out(j.channel.GetSamplesForWriting()), n(out.size()),
      rate(definition.m_samplingRate)
{
}

const CSampleStore* CRecomputeContext::Source(int k) const
{
    return Store(job, definition.GetSource(k));
}

int32_t CRecomputeContext::SourceOffset(int k) const
{
    return Offset(job, definition.GetSource(k));
}

void CRecomputeContext::SetOffset(int32_t offset) const
{
    SetOwnOffset(job, offset);
}
