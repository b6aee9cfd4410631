#include "computed/ComputedChannelRoutines.h"

#include "computed/ComputedDataChannel.h"

#include <map>
#include <mutex>

namespace
{
struct CRoutineTable
{
    std::mutex lock;
    std::map<int32_t, CRecomputeRoutine> routines;
};

CRoutineTable& Table()
{
    static CRoutineTable table;
    return table;
}

CRecomputeRoutine Find(int32_t functionType)
{
    CRoutineTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    const auto it = t.routines.find(functionType);
    return it == t.routines.end() ? CRecomputeRoutine{} : it->second;
}

bool IsChanged(std::span<const uint64_t> bits, int32_t channel)
{
    if (channel < 0)
        return false;
    const auto word = static_cast<size_t>(channel) / 64;
    return word < bits.size() && ((bits[word] >> (channel % 64)) & 1u) != 0;
}

void MarkChanged(std::span<uint64_t> bits, int32_t channel)
{
    if (channel < 0)
        return;
    const auto word = static_cast<size_t>(channel) / 64;
    if (word < bits.size())
        bits[word] |= uint64_t{1} << (channel % 64);
}
} // namespace

void CComputedChannelRoutines::Register(int32_t functionType, CRecomputeRoutine routine)
{
    CRoutineTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (routine)
        t.routines[functionType] = std::move(routine);
    else
        t.routines.erase(functionType);
}

bool CComputedChannelRoutines::IsAvailable(int32_t functionType)
{
    return static_cast<bool>(Find(functionType));
}

int32_t CalculateComputedChannelData(CComputedChannelJob& job, bool complete)
{
    const auto& kept = job.channel.GetComputedDefinition();
    bool due = complete || !kept.has_value() || !(*kept == job.definition);
    for (int32_t source : job.definition.m_sourceChannels)
        due = due || IsChanged(job.changed, source);
    if (!due)
        return vgf::RESULT_OK;

    const CRecomputeRoutine routine = Find(job.definition.m_functionType);
    if (!routine)
        return COMPUTED_FUNCTION_NOT_AVAILABLE;
    const int32_t code = routine(job);
    if (code > 0)
        return code;
    job.channel.SetComputedDefinition(job.definition);
    MarkChanged(job.changed, job.channel.GetChannelIndex());
    return code;
}
