#pragma once
// Source channel n (1 to 4) of a definition, checked once when a function is built:
// a number outside the frame becomes -1, which FrameValue reads as 0.
#include "analysis/CompChannelSettings.h"

#include <cstdint>

inline int32_t CheckedSourceChannel(const CCompChannelSettings& definition, int n)
{
    const int32_t source = definition.GetSource(n);
    return CCompChannelSettings::IsChannelNumber(source) ? source : -1;
}
