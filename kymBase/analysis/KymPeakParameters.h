#pragma once
// Measures one peak in a stretch of a channel: baseline, extremes, slopes, the
// crossings of three percentage levels on both edges and, from them, rise and fall
// time, three widths, leading and trailing slope, latency and the mid amplitude.
// All the work happens in the constructor; the caller then reads the results.
//
// The caller's parameter vector (at least 9 entries; 0 to 3 are not read):
//   4  polarity: above 0 measures a downward peak (the minimum), else an upward one
//   5  baseline duration in seconds from the start (below one sample: the first sample)
//   6  top level, 7 mid level, 8 low level, in % of the peak amplitude
//
// The stretch is [start, start + count), clamped to the samples there are: a start
// below 0 becomes 0, an end beyond the data the data's size. Every index read lies
// inside the source.
#include <array>
#include <cstdint>
#include <vector>

#include "foundation/SampleStore.h"

class CKymPeakParameters
{
public:
    static constexpr size_t PARAMETER_COUNT = 9;
    enum
    {
        PARAM_POLARITY = 4,
        PARAM_BASELINE_SECONDS = 5,
        PARAM_TOP_LEVEL = 6,
        PARAM_MID_LEVEL = 7,
        PARAM_LOW_LEVEL = 8
    };

    // Nothing is measured for an empty source, a count below 1, a null parameter
    // vector or a start beyond the data. A vector shorter than 9 entries ends the
    // measurement where it would be read (GetResult says so).
    CKymPeakParameters(const CSampleStore& source, int32_t count, const std::vector<double>* parameters,
                       double rate, int32_t start);
    virtual ~CKymPeakParameters() = default;

    // 0 when everything was measured; vgf::ERR_INSUFFICIENT_DATA when there was no
    // stretch to measure; vgf::ERR_ARRAY_TOO_SMALL when the parameter vector was too
    // short (the results computed before that step stand, the rest stay 0).
    int32_t GetResult() const { return m_result; }

    double GetMaxAmplitude() const { return m_maxAmplitude; }
    double GetMinAmplitude() const { return m_minAmplitude; }
    int32_t GetIndexOfMaximum() const { return m_indexOfMaximum; }
    int32_t GetIndexOfMinimum() const { return m_indexOfMinimum; }
    double GetMaxSlope() const { return m_maxSlope; }        // units per second
    double GetMinSlope() const { return m_minSlope; }
    int32_t GetTimeOfMaxSlope() const { return m_timeOfMaxSlope; } // samples after the start
    int32_t GetTimeOfMinSlope() const { return m_timeOfMinSlope; }
    int32_t GetBaselineLength() const { return m_baselineLength; }
    double GetBaseline() const { return m_baseline; }
    int32_t GetStart() const { return m_start; }
    double GetLeadingSlope() const { return m_leadingSlope; }  // per sample
    double GetTrailingSlope() const { return m_trailingSlope; }
    double GetMidAmplitude() const { return m_midAmplitude; }
    int32_t GetLatency() const { return m_latency; }           // samples, onset to peak
    int32_t GetRiseTime() const { return m_riseTime; }         // samples, low to top level
    int32_t GetFallTime() const { return m_fallTime; }
    int32_t GetLowWidth() const { return m_lowWidth; }
    int32_t GetMidWidth() const { return m_midWidth; }
    int32_t GetTopWidth() const { return m_topWidth; }
    int32_t GetCount() const { return m_count; }               // samples in the measured stretch
    double GetRate() const { return m_rate; }

    // The level crossings found (absolute sample indices, each the sample before the
    // one that crossed), for callers that mark them: rising low, mid, top level,
    // falling top, mid, low level.
    const std::array<int32_t, 6>& GetCrossings() const { return m_crossings; }

private:
    void Measure();

    double m_maxAmplitude = 0.0;
    double m_minAmplitude = 0.0;
    int32_t m_indexOfMaximum = 0;
    int32_t m_indexOfMinimum = 0;
    double m_maxSlope = 0.0;
    double m_minSlope = 0.0;
    int32_t m_timeOfMaxSlope = 0;
    int32_t m_timeOfMinSlope = 0;
    int32_t m_baselineLength = 0;
    double m_baseline = 0.0;
    int32_t m_start = 0;
    double m_leadingSlope = 0.0;
    double m_trailingSlope = 0.0;
    double m_midAmplitude = 0.0;
    int32_t m_latency = 0;
    int32_t m_riseTime = 0;
    int32_t m_fallTime = 0;
    int32_t m_lowWidth = 0;
    int32_t m_midWidth = 0;
    int32_t m_topWidth = 0;
    const CSampleStore& m_source;
    const std::vector<double>* m_parameters;
    int32_t m_count = 0;
    double m_rate = 0.0;
    std::array<int32_t, 6> m_crossings{};
    int32_t m_result = 0;
};
