/*
 * Chooses the class for sensor, cardiovascular, respiratory and result-channel definitions by type
 * and sub-type. ProvidesSensorFunction holds the rules for what belongs here, and
 * BuildSensorFunction runs it first, then switches on the type and, for some types, the sub-type.
 * A new type therefore needs an entry in both.
 */
#include "computed/OnlineFunctionFamilies.h"

#include "analysis/CompChannelSettings.h"
#include "computed/KymOnlineHistoryFunctions.h"
#include "computed/KymOnlineLookupFunctions.h"
#include "computed/KymOnlineRespiratoryFunctions.h"
#include "computed/KymOnlineResultChannels.h"
#include "computed/KymOnlineSourceFormulas.h"

bool ProvidesSensorFunction(int32_t type, int32_t sub)
{
    switch (type)
    {
    case 4:
        // 5 and 6 are the generic function (recomputed block-wise).
        return sub != 5 && sub != 6;
    case 11:
        return sub <= 4 || sub == 9;
    case 16:
    case 20:
    case 100:
    case 101:
    case 102:
    case 103:
        return true;
    case 17:
        return sub >= 5;
    case 21:
        return sub <= 2;
    case 22:
        // Sub-type 2 is left to the second family's table, which has a row for it.
        return sub != 2;
    default:
        return false;
    }
}

std::unique_ptr<CKymOnlineGenericFn> BuildSensorFunction(CCompChannelSettings& definition)
{
    const int32_t type = definition.m_functionType;
    const int32_t sub = definition.m_functionOption;
    // The switch below relies on this gate: without it type 4 sub-type 5 would get the plain
    // spirometer, and type 17 sub-type 0 the class meant for 5 and above.
    if (!ProvidesSensorFunction(type, sub))
        return nullptr;
    switch (type)
    {
    case 4:
        if (sub == 3)
            return std::make_unique<CKymOnlineV02Data>(definition);
        if (sub == 4)
            return std::make_unique<CKymOnlineVC02Data>(definition);
        if (sub == 9)
            return std::make_unique<CKymOnlineSpiroVe>(definition);
        // Takes the sub-types left over, such as 0, 1, 2, 7 and 8. Table and polynomial heads
        // share these numbers, so the second family must be asked first or this class would take
        // them too.
        return std::make_unique<CKymOnlineSpirometerVolume>(definition);
    case 11:
        if (sub == 9)
            return std::make_unique<CKymOnlineQRSrate>(definition);
        return std::make_unique<CKymOnlineCardiacData>(definition);
    case 16:
        return std::make_unique<CKymOnlineTemplateData>(definition);
    case 17:
        return std::make_unique<CKymOnlinePVLStressData>(definition);
    case 20:
        if (sub == 0)
            return std::make_unique<CKymOnlineSonoMicrometryData>(definition);
        return std::make_unique<CKymOnlineSonoMicrometryOutliersData>(definition);
    case 21:
        return std::make_unique<CKymOnlineTemperature>(definition);
    case 22:
        return std::make_unique<CKymOnlinePulseOximetryData>(definition);
    case 100:
        return std::make_unique<CKymOnlinePVLoopToolBar>(definition);
    case 101:
        return std::make_unique<CKymOnlineBPToolBar>(definition);
    case 102:
        return std::make_unique<CKymOnlineMBToolBar>(definition);
    case 103:
        return std::make_unique<CKymOnlineMCToolBar>(definition);
    default:
        return nullptr;
    }
}
