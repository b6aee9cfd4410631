#pragma once
// What a chart needs of an axis panel beside it: where its ticks are and whether
// it is shown. The axis panels implement this; a chart only reads it.
#include <vector>

class IChartAxis
{
public:
    virtual ~IChartAxis() = default;
    // Tick positions as fractions 0..1 along the axis (from the left for an X axis,
    // from the bottom for a Y axis).
    virtual const std::vector<double>& GetMinorTicks() const = 0;
    virtual const std::vector<double>& GetMajorTicks() const = 0;
    virtual bool IsAxisShown() const = 0;
    // Takes a new displayed range (live auto-scaling of a channel graph).
    virtual void SetRange(double top, double bottom) = 0;
};
