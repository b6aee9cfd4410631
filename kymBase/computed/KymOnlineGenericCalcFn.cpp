#include "computed/KymOnlineGenericCalcFn.h"

#include "computed/KymOnlineCalcData.h"

CKymOnlineGenericCalcFn::~CKymOnlineGenericCalcFn() = default;

std::unique_ptr<CKymOnlineGenericCalcFn> CreateOnlineCalculation(CKymOnlineCalcData&)
{
    // Pressure-volume loop, blood pressure, metabolic cart, mixing chamber and OSB
    // calculations are not available yet.
    return nullptr;
}
