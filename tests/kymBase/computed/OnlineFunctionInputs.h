#pragma once
// Definitions for the tests of the per-sample channel functions.
#include "analysis/CompChannelSettings.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace online_inputs
{
// Function type and sub-type at a rate, with the given source channels (1 first) and
// parameters (1 first); the rest keep their defaults.
inline CCompChannelSettings Definition(int32_t type, int32_t sub, double rate, std::initializer_list<int32_t> sources,
                                       std::initializer_list<double> parameters)
{
    CCompChannelSettings d;
    d.m_functionType = type;
    d.m_functionOption = sub;
    d.m_samplingRate = rate;
    std::copy_n(sources.begin(), std::min<size_t>(sources.size(), CCompChannelSettings::SOURCE_COUNT),
                d.m_sourceChannels);
    std::copy_n(parameters.begin(), std::min<size_t>(parameters.size(), CCompChannelSettings::PARAMETER_COUNT),
                d.m_parameters);
    return d;
}
} // namespace online_inputs
