#pragma once
// A block of one analog channel (number 0) at a rate, holding the given samples:
// the small fixture of the block tests.
#include "data/Block.h"

#include <vector>

inline void FillOneChannelBlock(CBlock& block, double rate, const std::vector<float>& samples,
                                const wxDateTime& start = wxDateTime(1, wxDateTime::Jan, 2024, 10, 0, 0))
{
    CAcquisitionSettings s;
    s.m_ain_settings.assign(1, CChannelUnitsSettings());
    s.m_analog_used = 1;
    s.SetSpeed(rate);
    s.SetPointCount(static_cast<int32_t>(samples.size()));
    s.SetStartTime(start);
    block.GetAcquisitionSettings() = s;
    block.CreateChannels();
    CSampleStore& store = block.FindDataChannel(0)->GetSamplesForWriting();
    for (float v : samples)
        store.push_back(v);
}
