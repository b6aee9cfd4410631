#pragma once
#include <vector>

// A point of a polygon or an XY series: fractions 0..1, y upward.
struct ChartPoint
{
    double x = 0.0;
    double y = 0.0;
};
using ChartPointList = std::vector<ChartPoint>;
