#pragma once
// The settings of the event-related potential analysis that the averaging reads.
// Times are in ms after the trigger, except the pre-trigger time (the trigger's offset
// from the epoch start); cursor positions are sample indices in the epoch.
#include "foundation/TruncateToInt.h"

#include <cmath>
#include <cstdint>

class CERPSettings
{
public:
    // Baseline modes.
    static constexpr double BASELINE_BEFORE_TRIGGER = 1.0; // the samples before the trigger
    static constexpr double BASELINE_WINDOW = 2.0;         // the samples of the baseline window
    static constexpr int CURSOR_COUNT = 6;

    double m_baselineMode = BASELINE_BEFORE_TRIGGER; // any other value: no baseline
    double m_preTriggerTime = 0.0;
    double m_baselineStart = 0.0;
    double m_baselineEnd = 0.0;
    double m_searchStart = 0.0;
    double m_searchEnd = 0.0;
    double m_cursors[CURSOR_COUNT] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};

    // The trigger's sample in an epoch: the whole samples that fit in the
    // pre-trigger time (51 for 100 ms at 512 per second). The epoch is cut and
    // every time is counted from this one sample, so that the trigger is a
    // sample of its own and its time is 0, whatever the rate.
    static int32_t TriggerSample(double preTriggerMs, double rate)
    {
        const double samples = preTriggerMs * rate / 1000.0;
        // A product meant to be whole (100 ms at 250/s) may come out a hair below.
        return samples > 0.0 ? TruncateToInt32(std::floor(samples + 1e-9)) : 0;
    }
    int32_t TriggerSample(double rate) const { return TriggerSample(m_preTriggerTime, rate); }
};
