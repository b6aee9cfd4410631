#include "computed/PhysiologyRecomputeRoutines.h"

#include "computed/CompChannelSettings.h"
#include "computed/ComputedDataChannel.h"
#include "computed/RecomputeRoutineFamilies.h"

namespace physiology_recompute
{
namespace
{
const CCompChannelSettings& OwnDefinition(CComputedChannelJob& job)
{
    const auto& own = job.channel.GetComputedDefinition();
    return own.has_value() ? *own : job.definition;
}
} // namespace

CRoutineContext::CRoutineContext(CComputedChannelJob& j)
    : job(j), definition(OwnDefinition(j)), out(j.channel.GetSamplesForWriting()), n(out.size()),
      rate(definition.m_samplingRate)
{
}

const CSampleStore* CRoutineContext::Source(int k) const
{
    const int32_t channel = definition.GetSource(k);
    if (channel < 0 || static_cast<size_t>(channel) >= job.table.size())
        return nullptr;
    const CSampleStore* store = job.table[static_cast<size_t>(channel)];
    return store != nullptr && !store->empty() ? store : nullptr;
}

int32_t CRoutineContext::SourceOffset(int k) const
{
    const int32_t channel = definition.GetSource(k);
    if (channel < 0 || static_cast<size_t>(channel) >= job.delays.size())
        return 0;
    return job.delays[static_cast<size_t>(channel)];
}

void CRoutineContext::SetOffset(int32_t offset) const
{
    const int32_t number = job.channel.GetChannelIndex();
    if (number >= 0 && static_cast<size_t>(number) < job.delays.size())
        job.delays[static_cast<size_t>(number)] = offset;
}
} // namespace physiology_recompute

CRecomputeRoutine FindPhysiologyRecomputeRoutine(int32_t type, int32_t sub)
{
    using namespace physiology_recompute;
    switch (type)
    {
    case 4:
        switch (sub)
        {
        case 1: return &RecalcSyringeVolume;
        case 3:
        case 4: return &RecalcBreathByBreathGas;
        case 5: return &RecalcRER;
        case 6: return &RecalcWorkload;
        case 8: return &RecalcMixingChamberVolume;
        case 9: return &RecalcMixingChamberVE;
        default: return &RecalcSpirometry;
        }
    case 7:
        return sub == 2 ? CRecomputeRoutine{&RecalcWindowFilter} : CRecomputeRoutine{};
    case 10:
        return &RecalcPower;
    case 12:
        // EEG bands by filter and the power ratio belong to the filter family.
        return sub >= 7 && sub != 16 ? CRecomputeRoutine{&RecalcPower} : CRecomputeRoutine{};
    case 14:
        return sub == 0 ? CRecomputeRoutine{&RecalcDigitalInput} : CRecomputeRoutine{&RecalcDigitalTiming};
    case 16:
        return &RecalcTemplateMatch;
    case 17:
        return sub <= 1 ? CRecomputeRoutine{&RecalcLinearVolume} : CRecomputeRoutine{};
    case 18:
        return &RecalcTimeShift;
    case 19:
        return sub != 4 ? CRecomputeRoutine{&RecalcEventMarker} : CRecomputeRoutine{};
    case 20:
        return &RecalcSonomicrometry;
    case 21:
        return sub <= 2 ? CRecomputeRoutine{&RecalcTemperature} : CRecomputeRoutine{};
    case 22:
        if (sub == 1)
            return &RecalcSpO2;
        if (sub == 2)
            return &RecalcPulse;
        return &RecalcPaO2;
    case 100:
    case 101:
    case 102:
    case 103:
        return &RecalcCalculationResult;
    default:
        return {};
    }
}
