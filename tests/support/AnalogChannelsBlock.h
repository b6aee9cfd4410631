#pragma once
// A block whose analog channels 0, 1, ... hold the given samples (each channel its
// own length) at a rate: the fixture of the tests of passes and exports that read
// more than one channel.
#include "data/Block.h"

#include <vector>

inline void FillAnalogChannelsBlock(CBlock& block, double rate, const std::vector<std::vector<float>>& channels,
                                    const wxDateTime& start = wxDateTime(1, wxDateTime::Jan, 2024, 10, 0, 0))
{
    CAcquisitionSettings s;
    s.m_ain_settings.assign(channels.size(), CChannelUnitsSettings());
    s.m_analog_used = channels.size() >= 64 ? ~uint64_t{0} : (uint64_t{1} << channels.size()) - 1;
    s.SetSpeed(rate);
    size_t longest = 0;
    for (const auto& c : channels)
        longest = std::max(longest, c.size());
    s.SetPointCount(static_cast<int32_t>(longest));
    s.SetStartTime(start);
    block.GetAcquisitionSettings() = s;
    block.CreateChannels();
    for (size_t k = 0; k < channels.size(); ++k)
    {
        CSampleStore& store = block.FindDataChannel(static_cast<int32_t>(k))->GetSamplesForWriting();
        for (float v : channels[k])
            store.push_back(v);
    }
}
