#pragma once
// Series for the preview charts of the set-up dialogs: values scaled into a band
// of the chart's height, and long traces cut down to the lowest and highest
// value of each of a fixed number of columns (the chart strokes every point it
// is given; a one-hour trace at 1 kHz would take seconds to draw).
#include "foundation/SampleStore.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <limits>

// v from [low, low + span] into [base, base + band]: clamped to the band, and the
// middle of the band when the span or the value gives no finite position.
inline float ScaleIntoBand(float v, float low, float span, float base, float band)
{
    const double f = static_cast<double>(v - low) / static_cast<double>(span);
    if (!std::isfinite(f))
        return base + band * 0.5f;
    return base + band * static_cast<float>(std::clamp(f, 0.0, 1.0));
}

// The lowest and highest number of values [begin, end); NaN is passed over, and
// no number at all leaves lowest above highest (+inf, -inf). Eight lanes at a
// time, so that the compiler keeps them in vector registers: the preview scans
// millions of samples per parameter change.
inline void LowestAndHighest(const float* begin, const float* end, float& lowest, float& highest)
{
    constexpr size_t LANES = 8;
    constexpr float INF = std::numeric_limits<float>::infinity();
    float lo[LANES], hi[LANES];
    std::fill(lo, lo + LANES, INF);
    std::fill(hi, hi + LANES, -INF);
    const size_t n = static_cast<size_t>(end - begin);
    size_t i = 0;
    for (; i + LANES <= n; i += LANES)
        for (size_t k = 0; k < LANES; ++k)
        {
            const float v = begin[i + k];
            // A comparison with NaN is false: the lane keeps its value.
            lo[k] = v < lo[k] ? v : lo[k];
            hi[k] = v > hi[k] ? v : hi[k];
        }
    for (; i < n; ++i)
    {
        lo[0] = begin[i] < lo[0] ? begin[i] : lo[0];
        hi[0] = begin[i] > hi[0] ? begin[i] : hi[0];
    }
    lowest = *std::min_element(lo, lo + LANES);
    highest = *std::max_element(hi, hi + LANES);
}

// out = scale(v) of every value, or of the lowest and highest value of each of
// `columns` equal stretches when there are more than twice as many values.
template <class Scale>
void ReduceForChart(const CSampleStore& values, size_t columns, std::deque<float>& out, Scale scale)
{
    out.clear();
    const size_t n = values.size();
    if (n <= 2 * columns)
    {
        for (float v : values)
            out.push_back(scale(v));
        return;
    }
    const float* data = values.data();
    for (size_t c = 0; c < columns; ++c)
    {
        float lowest = 0.0f, highest = 0.0f;
        LowestAndHighest(data + c * n / columns, data + (c + 1) * n / columns, lowest, highest);
        out.push_back(scale(lowest));
        out.push_back(scale(highest));
    }
}
