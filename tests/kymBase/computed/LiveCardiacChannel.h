#pragma once
// A new computed channel of the Cardiac menu on analog channel 0, as Add Function makes
// it, and its output sample by sample as it runs while recording.
#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "computed/ComputedChannelDefaults.h"
#include "computed/KymOnlineGenericFn.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace live_cardiac
{
constexpr int32_t DETECTOR_COMMAND = 20049; // Cardiac > QRS detector
constexpr int32_t RATE_COMMAND = 20050;     // Cardiac > Rate

inline CCompChannelSettings NewChannel(int32_t command, double rate)
{
    CAcquisitionSettings settings;
    settings.m_speed = rate;
    CChannelUnitsSettings units;
    CCompChannelSettings d = CComputedChannelDefaults::Make(settings, command, 0, units);
    d.m_samplingRate = rate;
    return d;
}

// The channel's output for each sample, its source in frame slot 0; empty when the
// definition builds no function.
template <typename Samples> std::vector<float> RunLive(CCompChannelSettings d, const Samples& samples)
{
    int32_t code = 0;
    std::unique_ptr<CKymOnlineGenericFn> f = BuildOnlineFunction(d, nullptr, code);
    std::vector<float> out;
    if (!f)
        return out;
    std::array<float, CKymOnlineGenericFn::FRAME_SIZE> frame{};
    out.reserve(samples.size());
    for (float x : samples)
    {
        frame[0] = x;
        out.push_back(f->Calculate(frame.data()));
    }
    return out;
}
} // namespace live_cardiac
