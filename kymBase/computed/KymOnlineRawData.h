#pragma once
#include "computed/KymOnlineGenericFn.h"

// Type 0: a copy of source channel 1.
class CKymOnlineRawData : public CKymOnlineGenericFn
{
public:
    explicit CKymOnlineRawData(CCompChannelSettings& definition);
    float Calculate(const float* frame) override;
    float CalculateValue(float value) override { return value; }

private:
    int32_t m_source; // checked at construction; -1 yields 0
};
