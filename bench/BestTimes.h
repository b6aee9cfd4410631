#pragma once
// The best of a benchmark's timed runs: the least wall and the least CPU seconds,
// each on its own, as the runs least disturbed by other programs give them.
#include "CpuTime.h"
#include "WallClock.h"

#include <algorithm>

struct SBestTimes
{
    double wall = 1e30, cpu = 1e30;
    void Keep(double w, double c)
    {
        wall = std::min(wall, w);
        cpu = std::min(cpu, c);
    }
};
