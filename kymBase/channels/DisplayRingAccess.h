#pragma once
// The display ring of a channel being recorded is written by the acquisition thread
// while the live charts read it. Its size is fixed while recording, so only the
// samples are shared: every access to them goes through these atomic views.
// Relaxed order suffices; the online window's indices (stored with release, loaded
// with acquire) order the samples they cover.
#include <atomic>

#include "foundation/SampleStore.h"

// A display ring: sized once when a recording is set up, then only its samples change.
using CDisplayRing = CSampleStore;

inline float LoadRingSample(const float& sample)
{
    // atomic_ref needs a non-const referent; a load does not write.
    return std::atomic_ref<float>(const_cast<float&>(sample)).load(std::memory_order_relaxed);
}

inline void StoreRingSample(float& sample, float value)
{
    std::atomic_ref<float>(sample).store(value, std::memory_order_relaxed);
}
