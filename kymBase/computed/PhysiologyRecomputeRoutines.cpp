/*
 * Picks the block-wise recompute routine for a function type and sub-type and returns it without
 * running it. An empty result means that this family has no routine for the pair, so the caller
 * has to test it before a call. Unlisted sub-types share a routine in some types and give an empty
 * result in others.
 */
#include "computed/PhysiologyRecomputeRoutines.h"

#include "analysis/CompChannelSettings.h"
#include "computed/ComputedDataChannel.h"
#include "computed/RecomputeRoutineFamilies.h"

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
        // Catches sub-types 0, 2 and 7 among others, so a new sub-type of type 4 is treated as
        // spirometry until it gets its own case.
        default: return &RecalcSpirometry;
        }
    case 7:
        // Both arms are spelled as CRecomputeRoutine because a bare {} cannot stand in a
        // conditional expression.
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
    case 23:
        switch (sub)
        {
        case 0: return &RecalcGazeSpeed;
        case 1: return &RecalcGazeAOI;
        case 2: return &RecalcPupilDiameter;
        default: return {};
        }
    case 100:
    case 101:
    case 102:
    case 103:
        return &RecalcCalculationResult;
    default:
        return {};
    }
}
