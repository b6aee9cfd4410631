#pragma once
// Lymphatic contraction analysis of one displayed channel: the derivative that
// drives the cycle detection, its smoothing and extremes, the cycles of a selection
// with their 19 values each (CAutoMarkCalculation::CalculateCycleParameters) and the
// totals the report shows. No toolkit window: the lymph analysis window calls these.
#include "analysis/AutoMarkCalculation.h"

#include <cstdint>
#include <optional>
#include <vector>

class COfflineCalcData;

struct SLymphDerivative
{
    CAutoMarkQueue raw;      // difference of two 3-sample means 3 samples apart, per second
    CAutoMarkQueue smoothed; // raw averaged over 2h + 1 samples inside, copied at the edges
    float largest = 0.0f;    // extremes of the smoothed part, never below / above 0
    float smallest = 0.0f;
    int32_t half_width = 0;  // the half-width actually used (see below)
};

// The derivative of x at `rate` (samples/s), smoothed with half-width `halfWidth`.
// raw(i) = 0 for i < 10, else (S(i) - S(i-3)) * rate / 9 with S(i) = x(i) + x(i-1)
// + x(i-2). A half-width with 2h >= n would overlap the two edges, so it is reduced
// to (n - 1) / 2; a negative one counts as 0.
SLymphDerivative LymphContractionDerivative(const CAutoMarkQueue& x, float rate, int32_t halfWidth);

// Detection thresholds: the derivative extremes divided by the sensitivity (below 1
// is taken as 1, so a bad stored value cannot divide by zero or flip the signs).
float LymphThreshold(float extreme, double sensitivity);

struct SLymphCycles
{
    int32_t start = 0;  // analysed samples [start, end)
    int32_t end = 0;
    CAutoMarkIndices peaks;
    // One per cycle, the 19 values of CalculateCycleParameters, except that the
    // systolic and diastolic durations (entries 4 and 5) are in seconds, not samples.
    std::vector<std::vector<double>> rows;
    int32_t window_length = 0;             // 1.2 x the longest cycle, samples
};

// The cycles between the two cursor positions (negative: absent; one cursor: 0 up to
// it; none: the whole of x). The first cycle's trough search starts at sample `floor`
// (0, or the first sample of the block the cursors lie in), and no baseline reaches
// back before it.
SLymphCycles FindLymphCycles(const COfflineCalcData& record, const CAutoMarkQueue& x, const CAutoMarkQueue& derivative,
                             float rate, float upper, float lower, double cursor1, double cursor2, int32_t floor = 0);

struct SLymphTotals
{
    double total_period = 0.0;      // s, first cycle's start to the last one's end
    double average_frequency = 0.0; // cycles per minute
};
// Only with two or more rows and a total period above 0; none otherwise.
std::optional<SLymphTotals> LymphTotals(const std::vector<std::vector<double>>& rows, float rate);
