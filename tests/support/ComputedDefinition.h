#pragma once
// A computed-channel definition for tests: function type, sub-type, source channels
// (1 to 4 in order) and sample rate; everything else at its default.
#include "analysis/CompChannelSettings.h"

#include <initializer_list>

inline CCompChannelSettings ComputedDefinition(int32_t type, int32_t sub, std::initializer_list<int32_t> sources,
                                               double rate = 100.0)
{
    CCompChannelSettings d;
    d.m_functionType = type;
    d.m_functionOption = sub;
    int k = 0;
    for (int32_t s : sources)
        if (k < CCompChannelSettings::SOURCE_COUNT)
            d.m_sourceChannels[k++] = s;
    d.m_samplingRate = rate;
    return d;
}
