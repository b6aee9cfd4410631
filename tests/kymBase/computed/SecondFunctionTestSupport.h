#pragma once
// Definitions and frames for the tests of single computed-channel functions.
#include "analysis/CompChannelSettings.h"
#include "computed/KymOnlineGenericFn.h"

#include <array>
#include <initializer_list>
#include <vector>

namespace second_fn_test
{
// A definition of the given type at `rate` with sources 1 and 2 on channels 3 and 4.
inline CCompChannelSettings Definition(int type, int sub, double rate, std::initializer_list<double> parameters = {},
                                       std::initializer_list<double> extra = {})
{
    CCompChannelSettings d;
    d.m_functionType = type;
    d.m_functionOption = sub;
    d.m_samplingRate = rate;
    d.m_sourceChannels[0] = 3;
    d.m_sourceChannels[1] = 4;
    int k = 1;
    for (double p : parameters)
        d.SetParameter(k++, p);
    d.m_extraParameters.assign(extra.begin(), extra.end());
    return d;
}

// One frame: source 1 (channel 3) and source 2 (channel 4); every other entry 0.
struct CFrame
{
    std::array<float, CKymOnlineGenericFn::FRAME_SIZE> values{};
    const float* Set(double source1, double source2 = 0.0)
    {
        values[3] = static_cast<float>(source1);
        values[4] = static_cast<float>(source2);
        return values.data();
    }
};

// Calculate over a sequence of source-1 values (source 2 held at `source2`).
inline std::vector<float> Feed(CKymOnlineGenericFn& fn, const std::vector<double>& input, double source2 = 0.0)
{
    CFrame frame;
    std::vector<float> out;
    for (double x : input)
        out.push_back(fn.Calculate(frame.Set(x, source2)));
    return out;
}
} // namespace second_fn_test
