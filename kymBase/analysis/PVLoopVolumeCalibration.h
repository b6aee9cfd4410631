#pragma once
// The saline-bolus calibration of a pressure-volume loop's volume channel: the
// beats between two cursors, each beat's end-diastolic and end-systolic volume,
// the straight line of ESV against EDV and the parallel volume where that line
// meets ESV = EDV (in conductance mode the same numbers are conductances).
//
// The traces are the calibration chart's display values on one scale from 0 to
// 1: pressure = 0.5 + 0.5 x its normalised value, volume = 0.5 x its normalised
// value, so that pressure fills the upper half and volume the lower half.
#include <cstdint>
#include <span>
#include <vector>

struct CParallelVolumeFit
{
    // Per beat, in volume units divided by alpha.
    std::vector<double> edv;
    std::vector<double> esv;
    double slope = 0.0;     // B of ESV = B x EDV + C
    double intercept = 0.0; // C
    double parallel = 0.0;  // C / (1 - B)
    double r = 0.0;         // correlation coefficient (0 when the ESV do not vary)
    double sse = 0.0;       // sum of squared residuals of ESV
    // The XY chart's scale: a value v is drawn at (v - lo) / (hi - lo) on both axes.
    double lo = 0.0;
    double hi = 1.0;

    // Slope, intercept and parallel value are numbers: false for alpha 0 or for
    // beats whose EDV do not vary.
    bool IsFinite() const;
    // Fraction of the chart's scale, 0 at lo and 1 at hi.
    double Fraction(double v) const { return (v - lo) / (hi - lo); }
};

// Pressure crossings of these display values bound the beats: 30 % and 20 % of
// the pressure channel's displayed range.
constexpr float PV_CALIBRATION_UPPER_LEVEL = 0.65f;
constexpr float PV_CALIBRATION_LOWER_LEVEL = 0.6f;

// The beat boundaries strictly between the cursors (cursor 1 at least 0; cursor 2
// before the start means the end of the data), found on the pressure trace.
std::vector<int32_t> FindCalibrationBeats(std::span<const float> pressure, float cursor1, float cursor2);

// The fit over the beats between the cursors. `top` and `bottom` are the volume
// channel's displayed range. False, with `out` untouched, when fewer than two
// boundaries (one beat) lie between the cursors or the traces differ in length.
bool CalculateParallelVolume(std::span<const float> pressure, std::span<const float> volume, float cursor1,
                             float cursor2, double top, double bottom, double alpha, CParallelVolumeFit& out);
