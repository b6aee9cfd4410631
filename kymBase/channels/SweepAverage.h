#pragma once
// The point-by-point mean of sweeps laid one after another in a display buffer,
// gathered a sweep at a time: the sweeps can be added while they are laid, each
// while its samples are still in the cache, instead of in a second pass over the
// whole buffer.
#include "foundation/SampleStore.h"

#include <cstdint>
#include <vector>

class CSweepAverage
{
public:
    // Sums for sweeps of up to `length` points.
    explicit CSweepAverage(int32_t length);
    // Adds the sweep that starts at `base` and ends before `end` in the buffer, as
    // far as the buffer holds it, each sample at its place in the sweep (up to the
    // length). Sweeps are summed in the order they are added.
    void Add(const CSampleStore& buffer, int64_t base, int64_t end);
    // The means into `average`, `length` points; 0 where no sweep reached.
    void Finish(CSampleStore& average) const;

private:
    int32_t m_length;
    std::vector<double> m_sums;
    // How many sweeps start reaching each point, less those that stop before it.
    std::vector<int32_t> m_reach;
};
