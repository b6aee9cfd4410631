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

// v from [low, low + span] into [base, base + band]: clamped to the band, and the
// middle of the band when the span or the value gives no finite position.
inline float ScaleIntoBand(float v, float low, float span, float base, float band)
{
    const double f = static_cast<double>(v - low) / static_cast<double>(span);
    if (!std::isfinite(f))
        return base + band * 0.5f;
    return base + band * static_cast<float>(std::clamp(f, 0.0, 1.0));
}

// out = scale(v) of every value, or of the lowest and highest value of each of
// `columns` equal stretches (in the order they occur) when there are more than
// twice as many values.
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
    for (size_t c = 0; c < columns; ++c)
    {
        const size_t begin = c * n / columns;
        const size_t end = (c + 1) * n / columns;
        size_t lo = begin;
        size_t hi = begin;
        for (size_t i = begin + 1; i < end; ++i)
        {
            // NaN compares false: such a sample is never picked over a number.
            if (values[i] < values[lo] || !(values[lo] == values[lo]))
                lo = i;
            if (values[i] > values[hi] || !(values[hi] == values[hi]))
                hi = i;
        }
        out.push_back(scale(values[std::min(lo, hi)]));
        out.push_back(scale(values[std::max(lo, hi)]));
    }
}
