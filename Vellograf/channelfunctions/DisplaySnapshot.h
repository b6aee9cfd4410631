#pragma once
// The displayed samples of a channel, copied when a set-up dialog opens: the
// values in the channel's units (what the dialog measures) and the same values
// on the 0..1 scale of the displayed range (what its chart draws). A copy, not
// the channel itself, because the data module may rebuild its display channels
// while the dialog is open; the dialog's chart keeps pointing at live memory.
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"

#include <algorithm>
#include <vector>

struct CDisplaySnapshot
{
    std::vector<double> values;
    std::vector<float> normalized;

    // The first `count` display samples of the channel (none without a channel);
    // count < 0 takes the display's current length.
    void Take(const CDisplayChannel* channel, int count = -1)
    {
        values.clear();
        normalized.clear();
        if (!channel)
            return;
        const int n = std::max(count < 0 ? DisplayState().m_num_data_points : count, 0);
        values.resize(static_cast<size_t>(n));
        normalized.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
        {
            values[static_cast<size_t>(i)] = channel->GetDisplayValue(i);
            normalized[static_cast<size_t>(i)] = channel->GetNormalizedValue(i);
        }
    }
    int Size() const { return static_cast<int>(values.size()); }
    // 0 outside the samples held, as the channel gives.
    double At(int i) const { return i >= 0 && i < Size() ? values[static_cast<size_t>(i)] : 0.0; }
};
