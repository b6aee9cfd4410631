/*
 * Maps a definition's type and sub-type to a function pointer that builds its class. Builder holds
 * the whole choice, looking into two small tables for types 1 and 14 and deciding the other types
 * directly. ProvidesSignalFunction only tests the pointer and BuildSignalFunction calls it, so
 * both follow the same rules and nothing is built for a mere question.
 */
#include "computed/OnlineFunctionFamilies.h"

#include "analysis/CompChannelSettings.h"
#include "computed/KymOnlineCyclicFunctions.h"
#include "computed/KymOnlineDigitalInputFunctions.h"
#include "computed/KymOnlineGenericFn.h"
#include "computed/KymOnlineSignalFunctions.h"

namespace signalfamily
{
using CBuild = std::unique_ptr<CKymOnlineGenericFn> (*)(CCompChannelSettings&);

template <class T>
std::unique_ptr<CKymOnlineGenericFn> Make(CCompChannelSettings& definition)
{
    return std::make_unique<T>(definition);
}

// The cyclic measurements (type 1) and digital-input functions (type 14) by sub-type.
struct CEntry
{
    int32_t sub;
    CBuild build;
};
// Numbers not listed, such as 6, 7 and 8, make Find answer null, so the family disowns them.
// Sub-types 13 to 15 share one class, which is handed the definition and with it the sub-type.
constexpr CEntry CYCLIC[] = {
    {0, Make<CKymOnlineRateData>},         {1, Make<CKymOnlineFreqData>},
    {2, Make<CKymOnlinePeriodData>},       {3, Make<CKymOnlineCyclicMaxData>},
    {4, Make<CKymOnlineCyclicMinData>},    {5, Make<CKymOnlineCyclicMeanData>},
    {9, Make<CKymOnlineRMSData>},          {10, Make<CKymOnlineCyclicMaxMinData>},
    {13, Make<CKymOnlineDutyCycleData>},   {14, Make<CKymOnlineDutyCycleData>},
    {15, Make<CKymOnlineDutyCycleData>},
};
constexpr CEntry DIGITAL[] = {
    {0, Make<CKymOnlineDigitalInputData>}, {1, Make<CKymOnlineDinFreqData>},
    {2, Make<CKymOnlineDinPeriodData>},    {3, Make<CKymOnlineDinTimeOnData>},
    {4, Make<CKymOnlineDinTimeOffData>},   {5, Make<CKymOnlineDinDutyCycleData>},
    {6, Make<CKymOnlineDinCountData>},
};

// The array is taken by reference so that its length N is deduced; the same loop serves tables of
// 11 and 7 entries, and an entry added later is found without a count to update.
template <size_t N>
CBuild Find(const CEntry (&table)[N], int32_t sub)
{
    for (const CEntry& entry : table)
        if (entry.sub == sub)
            return entry.build;
    return nullptr;
}

// The builder of a type and sub-type of this family, or null when it is not ours.
CBuild Builder(int32_t type, int32_t sub)
{
    switch (type)
    {
    case 1:
        return Find(CYCLIC, sub);
    case 2:
        return Make<CKymOnlineIntegrator>;
    case 3:
        return Make<CKymOnlineDerivative>;
    case 7:
        return sub == 1 ? Make<CKymNotchFilterCalculation> : Make<CKymFilterCalculation>;
    case 8:
        return Make<CKymFilterCalculation>;
    case 12:
        // The EEG band filters; the band powers belong to another family.
        return (sub >= 0 && sub <= 6) || sub == 14 ? Make<CKymFilterCalculation> : nullptr;
    case 14:
        return Find(DIGITAL, sub);
    case 18:
        return Make<CKymOnlineTimeShiftData>;
    case 19:
        // Sub-type 4 has a row in the second family; null here keeps this family from claiming it.
        return sub == 4 ? nullptr : Make<CKymOnlineEventMarketData>;
    default:
        return nullptr;
    }
}
} // namespace signalfamily

bool ProvidesSignalFunction(int32_t type, int32_t sub)
{
    return signalfamily::Builder(type, sub) != nullptr;
}

std::unique_ptr<CKymOnlineGenericFn> BuildSignalFunction(CCompChannelSettings& definition)
{
    const signalfamily::CBuild build = signalfamily::Builder(definition.m_functionType, definition.m_functionOption);
    return build ? build(definition) : nullptr;
}
