#pragma once
// One epoch of an event-related potential recording: the samples cut around one
// stimulus event, and the baseline the averaging subtracted from them.
#include <algorithm>
#include <cstdint>

#include "foundation/SampleStore.h"

class CERPEpoch
{
public:
    CERPEpoch() = default;
    explicit CERPEpoch(CSampleStore samples)
        : m_samples(std::move(samples)), m_count(static_cast<int32_t>(std::min<size_t>(m_samples.size(), INT32_MAX)))
    {
    }

    // The samples that count: m_count, but never more than the store holds.
    int32_t GetSampleCount() const
    {
        return static_cast<int32_t>(std::clamp<int64_t>(m_count, 0, static_cast<int64_t>(m_samples.size())));
    }

    CSampleStore m_samples;
    int32_t m_count = 0;
    double m_baseline = 0.0; // written by the averaging
    float m_peak_to_peak = 0.0f; // of the samples the recording really held
};
