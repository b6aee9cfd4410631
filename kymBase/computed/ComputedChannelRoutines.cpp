/*
 * Finds the routine that recomputes a function type. A mutex-guarded table starts with the
 * periodic analysis and takes registrations at run time; FindRecomputeRoutine asks it first, then
 * the signal family and last the physiology family, so a registered routine takes precedence over
 * both families.
 */
#include "computed/ComputedChannelRoutines.h"

#include "computed/BlockRecompute.h"
#include "computed/ComputedDataChannel.h"
#include "computed/RecomputeRoutineFamilies.h"

#include <map>
#include <mutex>

namespace
{
// The routines built into the base library; others register themselves.
std::map<int32_t, CRecomputeRoutine> BuiltInRoutines()
{
    return {{recompute::FUNCTION_PERIODIC, &CComputedDataChannel::RecalcPeriodic}};
}

struct CRoutineTable
{
    std::mutex lock;
    std::map<int32_t, CRecomputeRoutine> routines = BuiltInRoutines();
};

CRoutineTable& Table()
{
    static CRoutineTable table;
    return table;
}
} // namespace

CRecomputeRoutine CComputedChannelRoutines::Find(int32_t functionType)
{
    CRoutineTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    const auto it = t.routines.find(functionType);
    // Returned as a copy, so the caller runs it without holding the lock. It stays callable when
    // its entry is replaced meanwhile, and the routine may itself call Register.
    return it == t.routines.end() ? CRecomputeRoutine{} : it->second;
}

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
    // Asks the table alone: a type served only by one of the two families answers false.
    return static_cast<bool>(Find(functionType));
}

CRecomputeRoutine FindRecomputeRoutine(int32_t type, int32_t sub)
{
    if (CRecomputeRoutine routine = CComputedChannelRoutines::Find(type))
        return routine;
    if (CRecomputeRoutine routine = FindSignalRecomputeRoutine(type, sub))
        return routine;
    return FindPhysiologyRecomputeRoutine(type, sub);
}

int32_t CalculateComputedChannelData(CComputedChannelJob& job, bool complete)
{
    return RecalculateComputedChannel(job, complete);
}
