#include "computed/RecomputeRoutineFamilies.h"

CRecomputeRoutine FindPhysiologyRecomputeRoutine(int32_t /*type*/, int32_t /*sub*/)
{
    return {};
}
