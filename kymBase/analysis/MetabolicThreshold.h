#pragma once
// The anaerobic threshold of an exercise test by the two-line method: Rel.VCO2
// against Rel.VO2, a straight line fitted to a segment of rows before the
// threshold and one to a segment after it; the threshold is the Rel.VO2 where
// they cross. The segments come from the training zones (Zone2 and Zone4) or,
// when those give too few rows, from fifths of the Rel.VO2 range. Plain data,
// no window.
#include <array>
#include <vector>

class CMetabolicThreshold
{
public:
    // Inputs for the rows below the row limit: x Rel.VO2, y Rel.VCO2, heart rate
    // and zone index (0..4, other values no zone).
    struct SRows
    {
        std::vector<double> x, y, hr;
        std::vector<int> zone;
        int Count() const { return static_cast<int>(x.size()); }
    };

    void SetDefaultSegments(const SRows& rows, double minRelVo2, double maxRelVo2);
    // Segments from bounds in Rel.VO2 (bounds included), as set by hand.
    void SetSegmentsFromBounds(const SRows& rows, float pre1, float pre2, float post1, float post2);
    // Fits both lines and sets the threshold; false when nothing could be fitted
    // (then the threshold is 0 and the heart rate at it -1).
    bool Calculate(const SRows& rows);
    // The row and heart rate at the threshold from `at_x`.
    void UpdateHrAtThreshold(const SRows& rows);
    // Whether the four segment bounds stand as markers.
    bool SegmentsValid() const
    {
        return pre_first >= 0 && pre_last > 0 && post_first > 0 && post_last > 0;
    }

    std::array<float, 4> cursor{0.0f, 0.0f, 0.0f, 0.0f};
    int pre_first = -1, pre_last = -1, post_first = -1, post_last = -1;
    double pre_slope = 0.0, pre_intercept = 0.0, post_slope = 0.0, post_intercept = 0.0;
    double at_x = 0.0;
    int at_row = -1;
    int hr_at_at = -1;
};
