#include "computed/RecomputeRoutineFamilies.h"

CRecomputeRoutine FindSignalRecomputeRoutine(int32_t /*type*/, int32_t /*sub*/)
{
    return {};
}
