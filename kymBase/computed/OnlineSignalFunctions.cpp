#include "computed/OnlineFunctionFamilies.h"

#include "computed/CompChannelSettings.h"
#include "computed/KymOnlineGenericFn.h"

bool ProvidesSignalFunction(int32_t /*type*/, int32_t /*sub*/)
{
    return false;
}

std::unique_ptr<CKymOnlineGenericFn> BuildSignalFunction(CCompChannelSettings& /*definition*/)
{
    return nullptr;
}
