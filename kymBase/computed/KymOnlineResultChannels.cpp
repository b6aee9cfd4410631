/*
 * Republishes one number that a running calculation keeps in its record. The constructor picks the
 * record and the index once, and Calculate then looks the value up afresh for each sample,
 * ignoring the frame, so the channel follows the record as its owner updates it.
 */
#include "computed/KymOnlineResultChannels.h"

#include "analysis/CompChannelSettings.h"
#include "analysis/KymOnlineCalcData.h"

CKymOnlineResultChannelFn::CKymOnlineResultChannelFn(CCompChannelSettings& definition, size_t record,
                                                     int32_t lastIndex)
    : CKymOnlineGenericFn(definition)
{
    // A missing list or too few records leave m_record null, and Calculate then yields 0.
    const std::vector<CKymOnlineCalcData*>* records = definition.m_contextCalcData;
    if (records && record < records->size())
        m_record = (*records)[record];
    const int32_t sub = definition.m_functionOption;
    m_resultIndex = sub < 0 || sub > lastIndex ? 0 : sub;
}

CKymOnlineResultChannelFn::~CKymOnlineResultChannelFn() = default;

float CKymOnlineResultChannelFn::Calculate(const float* /*frame*/)
{
    // The result row may be shorter than the index (no result counted yet).
    if (!m_record || static_cast<size_t>(m_resultIndex) >= m_record->m_results.size())
        return 0.0f;
    return static_cast<float>(m_record->m_results[static_cast<size_t>(m_resultIndex)]);
}

CKymOnlinePVLoopToolBar::~CKymOnlinePVLoopToolBar() = default;
CKymOnlineBPToolBar::~CKymOnlineBPToolBar() = default;
CKymOnlineMBToolBar::~CKymOnlineMBToolBar() = default;
CKymOnlineMCToolBar::~CKymOnlineMCToolBar() = default;
