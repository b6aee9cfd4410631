#pragma once
// The four measurements of the advanced calculations between two cursors: one
// pressure pulse, one ECG beat, a spirometry manoeuvre and the shape of one peak.
//
// Each takes the display channel's samples (the whole display buffer), the cursor
// range [start, end) in samples and the display rate, and returns its values in
// parameter order. A cursor beyond the buffer is held to it: nothing is read past
// the samples there are. A value that cannot be measured (a mean over no samples, a
// quotient by zero, a reading beyond the buffer, a rate of 0) is left empty rather
// than shown as a number; a measurement that finds no landmarks fails as a whole
// and the caller keeps what it showed.
#include <cstdint>
#include <optional>
#include <vector>

struct AdvancedCalcResult
{
    bool m_ok = false;
    // One entry per parameter; empty shows as "-".
    std::vector<std::optional<double>> m_values;
    // True where the value is a sample index of the buffer, shown as a time of day.
    std::vector<bool> m_instant;
};

// The set-up of the peak measurement, as its controls hold it.
struct PeakAnalysisSetup
{
    int32_t m_peakType = 0;        // 0 positive, 1 negative
    double m_baselineSeconds = 0.0; // "Use first"
    int32_t m_upperPercent = 75;
    int32_t m_midPercent = 50;
    int32_t m_lowerPercent = 25;
};

namespace AdvancedCalc
{
constexpr int32_t BLOOD_PRESSURE_COUNT = 19;
constexpr int32_t ECG_COUNT = 10;
constexpr int32_t SPIROMETRY_COUNT = 11;
constexpr int32_t PEAK_COUNT = 16;

// LVEDP, peak, trough, notch, extreme dP/dt, mean, indices, durations and Tau of the
// pulse holding the range's maximum, between the two troughs of the buffer around it.
AdvancedCalcResult BloodPressurePulse(const std::vector<double>& samples, int32_t start, int32_t end, float rate);
// R, its amplitude, the next R after the range and the P, QRS, ST and T intervals
// (a range without any swing fails);
// the first cursor stands for the onset of P, the second for the end of T.
AdvancedCalcResult EcgBeat(const std::vector<double>& samples, int32_t start, int32_t end, float rate);
// Lung volumes and flows of a volume trace: the last tidal breath before the range's
// maximum, the maximal breath in and the forced breath out.
AdvancedCalcResult Spirometry(const std::vector<double>& samples, int32_t start, int32_t end, float rate);
// The peak-parameter engine over the range alone; never fails, but an empty range
// measures nothing and leaves every value empty.
AdvancedCalcResult PeakAnalysis(const std::vector<double>& samples, int32_t start, int32_t end, float rate,
                                const PeakAnalysisSetup& setup);
} // namespace AdvancedCalc
