#include "computed/RecomputeContext.h"

#include "computed/CompChannelSettings.h"
#include "computed/ComputedDataChannel.h"

const CSampleStore* RecomputeStore(const CComputedChannelJob& job, int32_t channel)
{
    if (channel < 0 || static_cast<size_t>(channel) >= job.table.size())
        return nullptr;
    const CSampleStore* store = job.table[static_cast<size_t>(channel)];
    return store != nullptr && !store->empty() ? store : nullptr;
}

int32_t RecomputeOffset(const CComputedChannelJob& job, int32_t channel)
{
    if (channel < 0 || static_cast<size_t>(channel) >= job.delays.size())
        return 0;
    return job.delays[static_cast<size_t>(channel)];
}

void SetRecomputeOffset(CComputedChannelJob& job, int32_t offset)
{
    const int32_t number = job.channel.GetChannelIndex();
    if (number >= 0 && static_cast<size_t>(number) < job.delays.size())
        job.delays[static_cast<size_t>(number)] = offset;
}

namespace
{
const CCompChannelSettings& ContextDefinition(CComputedChannelJob& job)
{
    const auto& own = job.channel.GetComputedDefinition();
    return own.has_value() ? *own : job.definition;
}
} // namespace

CRecomputeContext::CRecomputeContext(CComputedChannelJob& j)
    : job(j), definition(ContextDefinition(j)), out(j.channel.GetSamplesForWriting()), n(out.size()),
      rate(definition.m_samplingRate)
{
}

const CSampleStore* CRecomputeContext::Source(int k) const
{
    return RecomputeStore(job, definition.GetSource(k));
}

int32_t CRecomputeContext::SourceOffset(int k) const
{
    return RecomputeOffset(job, definition.GetSource(k));
}

void CRecomputeContext::SetOffset(int32_t offset) const
{
    SetRecomputeOffset(job, offset);
}
