/*
 * Estimates the parallel volume from a stretch of pressure and volume samples. The cursors are
 * turned into a sample range, pressure threshold crossings split it into beats, and each beat
 * gives one end-diastolic and one end-systolic volume. A least-squares line through these pairs is
 * then intersected with the line of equal volumes, and a common chart scale is derived from the
 * points and the fitted line. A true result means only that beats were found, so IsFinite must
 * still be asked before the numbers are used.
 */
#include "analysis/PVLoopVolumeCalibration.h"

#include "analysis/AutoMarkCalculation.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace
{
// A cursor position as a sample index: whole samples, not below 0; a position
// that is no number counts as 0.
int32_t CursorSample(float position, int32_t count)
{
    // Written as a negated comparison because a NaN fails every comparison and so ends up here as
    // well.
    if (!(position > 0.0f))
        return 0;
    // The limit is tested before the cast, since converting a float beyond the integer's range is
    // undefined.
    return position >= static_cast<float>(count) ? count : static_cast<int32_t>(position);
}
} // namespace

// A slope of exactly 1 also fails here, because the fitted line then runs parallel to ESV = EDV
// and the division by 1 - slope has no finite result.
bool CParallelVolumeFit::IsFinite() const
{
    return std::isfinite(slope) && std::isfinite(intercept) && std::isfinite(parallel);
}

std::vector<int32_t> FindCalibrationBeats(std::span<const float> pressure, float cursor1, float cursor2)
{
    std::vector<int32_t> bounds;
    const auto n = static_cast<int32_t>(std::min<size_t>(pressure.size(), std::numeric_limits<int32_t>::max()));
    if (n == 0)
        return bounds;
    const int32_t start = CursorSample(cursor1, n);
    // Compared with the truncated start: with 1000 samples and cursor 1 at 200.7, cursor 2 at 150
    // gives an end of 1000, but 200.3 gives an end of 200.
    const int32_t end = cursor2 < static_cast<float>(start) ? n : CursorSample(cursor2, n);
    CAutoMarkCalculation().FindPVLoopCycles(pressure.data(), pressure.data(), bounds, n, PV_CALIBRATION_UPPER_LEVEL,
                                            PV_CALIBRATION_LOWER_LEVEL, start, end);
    return bounds;
}

bool CalculateParallelVolume(std::span<const float> pressure, std::span<const float> volume, float cursor1,
                             float cursor2, double top, double bottom, double alpha, CParallelVolumeFit& out)
{
    if (pressure.size() != volume.size() || pressure.empty())
        return false;
    const std::vector<int32_t> bounds = FindCalibrationBeats(pressure, cursor1, cursor2);
    if (bounds.size() < 2)
        return false;
    const size_t beats = bounds.size() - 1;
    const int64_t last = static_cast<int64_t>(pressure.size()) - 1;
    // Doubling undoes the chart's half-height scaling before the displayed range is applied. A
    // sample of 0.25 with top 40, bottom 20 and alpha 0.5 gives (0.5 x 20 + 20) / 0.5 = 60.
    auto volumeAt = [&](int64_t j) {
        return (2.0 * static_cast<double>(volume[static_cast<size_t>(j)]) * (top - bottom) + bottom) / alpha;
    };

    CParallelVolumeFit fit;
    fit.edv.resize(beats);
    fit.esv.resize(beats);
    for (size_t k = 0; k < beats; ++k)
    {
        const int64_t first = bounds[k];
        const int64_t end = bounds[k + 1];
        // End diastole at the smallest ratio (normalised pressure + 1) / (normalised
        // volume + 1), end systole at the largest; the first of equal ones.
        double smallest = 10000.0, largest = 0.0;
        int64_t ed = first, es = first;
        // The closing boundary is left out, as it is the first sample of the next beat.
        for (int64_t j = first; j < end; ++j)
        {
            const double p = pressure[static_cast<size_t>(j)];
            const double v = volume[static_cast<size_t>(j)];
            // For traces inside their halves of the chart, both terms lie between 1 and 2 and the
            // ratio between 0.5 and 2, so the starting values are replaced at once. Pressure 0.75
            // and volume 0.25 give 1.5 / 1.5 = 1.
            const double ratio = (2.0 * (p - 0.5) + 1.0) / (2.0 * v + 1.0);
            if (ratio < smallest)
            {
                smallest = ratio;
                ed = j;
            }
            if (ratio > largest)
            {
                largest = ratio;
                es = j;
            }
        }
        // End diastole is read one sample later and end systole one earlier. The guards are the
        // ends of the trace, not of the beat, so either can fall in a neighbouring beat.
        fit.edv[k] = volumeAt(ed < last ? ed + 1 : ed);
        fit.esv[k] = volumeAt(es > 0 ? es - 1 : es);
    }

    const double n = static_cast<double>(beats);
    double sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (size_t k = 0; k < beats; ++k)
    {
        const double x = fit.edv[k], y = fit.esv[k];
        sx += x;
        sy += y;
        sxx += x * x;
        syy += y * y;
        sxy += x * y;
    }
    // Values all alike have no spread, whatever the rounding of the sums says.
    auto alike = [](const std::vector<double>& values) {
        return std::adjacent_find(values.begin(), values.end(), std::not_equal_to<>()) == values.end();
    };
    // An exact 0 makes the slope non-finite instead of a huge number born of rounding. A single
    // beat counts as alike, so it yields no usable line.
    const double Sxx = alike(fit.edv) ? 0.0 : sxx - sx * sx / n;
    const double Syy = alike(fit.esv) ? 0.0 : syy - sy * sy / n;
    const double Sxy = sxy - sx * sy / n;
    // EDV 10 and 20 with ESV 4 and 6 give Sxx 50 and Sxy 10, hence slope 0.2, intercept 5 - 3 = 2
    // and parallel volume 2 / 0.8 = 2.5.
    fit.slope = Sxy / Sxx;
    fit.intercept = sy / n - fit.slope * sx / n;
    fit.parallel = fit.intercept / (1.0 - fit.slope);
    fit.r = Syy == 0.0 ? 0.0 : Sxy / std::sqrt(Sxx * Syy);
    for (size_t k = 0; k < beats; ++k)
    {
        const double e = fit.esv[k] - (fit.slope * fit.edv[k] + fit.intercept);
        fit.sse += e * e;
    }

    // One scale for both axes, starting at 0 or below, with a tenth of room above.
    const auto [xmin, xmax] = std::minmax_element(fit.edv.begin(), fit.edv.end());
    double ymin = *std::min_element(fit.esv.begin(), fit.esv.end());
    double ymax = *std::max_element(fit.esv.begin(), fit.esv.end());
    // The fitted values widen the range so that the line, not just the points, stays on the chart.
    for (double x : fit.edv)
    {
        const double fitted = fit.slope * x + fit.intercept;
        ymin = std::min(ymin, fitted);
        ymax = std::max(ymax, fitted);
    }
    const double yhi = ymax + 0.1 * (ymax - ymin);
    // EDV 10 and 20 with ESV 4 and 6 give yhi 6.2, lo 0 and hi 21.
    fit.lo = std::min(ymin - 0.1 * (yhi - ymin), 0.0);
    fit.hi = std::max(*xmax + 0.1 * (*xmax - *xmin), yhi);
    out = std::move(fit);
    return true;
}
