/*
 * Looks up a definition's type and sub-type in one constant table and builds the class of the
 * matching row. ProvidesSecondFunction asks the same table, so the two agree except for type 4,
 * where BuildSecondFunction hands the definition to BuildTableSpirometer. A definition that
 * matches nothing yields null, which leaves it to the caller.
 */
#include "computed/OnlineFunctionFamilies.h"

#include "analysis/CompChannelSettings.h"
#include "computed/KymOnlineEMGFunctions.h"
#include "computed/KymOnlineEventFunctions.h"
#include "computed/KymOnlineGenericFn.h"
#include "computed/KymOnlineLevelFunctions.h"
#include "computed/KymOnlineSpectralFunctions.h"
#include "computed/KymOnlineSpirometerFunctions.h"

namespace vgf_second_fn
{
using Builder = std::unique_ptr<CKymOnlineGenericFn> (*)(CCompChannelSettings&);

// Gives each class's construction the one signature that Builder needs, so the rows can hold plain
// function pointers.
template <typename T>
std::unique_ptr<CKymOnlineGenericFn> Make(CCompChannelSettings& d)
{
    return std::make_unique<T>(d);
}

// The family's rows of the function table: type, sub-types first..last (any
// sub-type when `any`), the class.
struct CRow
{
    int32_t type;
    int32_t first;
    int32_t last;
    bool any;
    Builder build;
};

// The first matching row wins. Type 12 takes two rows because sub-type 14 lies between them and is
// not this family's; the row for type 13 ignores its 0..0 range since `any` is set.
constexpr CRow ROWS[] = {
    {1, 16, 16, false, &Make<CKymOnlineEnvelopeData>},
    {12, 7, 13, false, &Make<CKymOnlinePower>},
    {12, 15, 15, false, &Make<CKymOnlinePower>},
    {12, 16, 16, false, &Make<CKymOnlinePowerRatio>},
    {13, 0, 0, true, &Make<CKymOnlineGainTelegraph>},
    {19, 4, 4, false, &Make<CKymOnlineCorrectResponse>},
    {22, 2, 2, false, &Make<CKymOnlineMuN_PulseCalculation>},
    {24, 0, 0, false, &Make<CKymOnlineBioFeedbackScoreFn>},
    {24, 2, 2, false, &Make<CKymOnlineBaselineFn>},
    {25, 0, 0, false, &Make<CKymOnlineEMGtimedRMSFn>},
    {25, 1, 1, false, &Make<CKymOnlineEMGtimedARVFn>},
    {25, 2, 2, false, &Make<CKymOnlineEMGtimedTKEFn>},
    {25, 3, 3, false, &Make<CKymOnlineEMGThresholdFn>},
    {25, 4, 4, false, &Make<CKymOnlineEMGMVCFn>},
};

const CRow* FindRow(int32_t type, int32_t sub)
{
    for (const CRow& row : ROWS)
        if (row.type == type && (row.any || (sub >= row.first && sub <= row.last)))
            return &row;
    return nullptr;
}
} // namespace vgf_second_fn

// Type 4 is not answered here: whether a spirometer is one of this family's depends
// on the definition's extra parameters, which only BuildSecondFunction sees.
bool ProvidesSecondFunction(int32_t type, int32_t sub)
{
    return vgf_second_fn::FindRow(type, sub) != nullptr;
}

std::unique_ptr<CKymOnlineGenericFn> BuildSecondFunction(CCompChannelSettings& definition)
{
    // Must precede the lookup: the table has no row for type 4, so it would end in null.
    if (definition.m_functionType == 4)
        return BuildTableSpirometer(definition);
    if (const vgf_second_fn::CRow* row = vgf_second_fn::FindRow(definition.m_functionType, definition.m_functionOption))
        return row->build(definition);
    return nullptr;
}
