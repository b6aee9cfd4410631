/*
 * Maps function types 5, 6 and 15 to the classes that compute them, whatever the sub-type, and
 * answers null for other types. A type added to one function must be added to the other.
 */
#include "computed/OnlineFunctionFamilies.h"

#include "analysis/CompChannelSettings.h"
#include "computed/KymOnlineExpressionFunctions.h"

bool ProvidesExpressionFunction(int32_t type, int32_t /*sub*/)
{
    return type == 5 || type == 6 || type == 15;
}

std::unique_ptr<CKymOnlineGenericFn> BuildExpressionFunction(CCompChannelSettings& definition)
{
    switch (definition.m_functionType)
    {
    case 5:
        return std::make_unique<CKymOnlineMultipointCalData>(definition);
    case 6:
        return std::make_unique<CKymOnlineArithmeticData>(definition);
    case 15:
        return std::make_unique<CKymCrossTimeChData>(definition);
    default:
        return nullptr;
    }
}
