/*
 * Copies one source channel to the output; its number is checked once, at construction, and -1
 * replaces an invalid one.
 */
#include "computed/KymOnlineRawData.h"

#include "analysis/CompChannelSettings.h"

CKymOnlineRawData::CKymOnlineRawData(CCompChannelSettings& definition)
    : CKymOnlineGenericFn(definition),
      m_source(CCompChannelSettings::IsChannelNumber(definition.GetSource(1)) ? definition.GetSource(1) : -1)
{
}

float CKymOnlineRawData::Calculate(const float* frame)
{
    return FrameValue(frame, m_source);
}
