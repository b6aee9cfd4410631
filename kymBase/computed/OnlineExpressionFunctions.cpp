#include "computed/OnlineFunctionFamilies.h"

#include "computed/CompChannelSettings.h"
#include "computed/KymOnlineGenericFn.h"

bool ProvidesExpressionFunction(int32_t /*type*/, int32_t /*sub*/)
{
    return false;
}

std::unique_ptr<CKymOnlineGenericFn> BuildExpressionFunction(CCompChannelSettings& /*definition*/)
{
    return nullptr;
}
