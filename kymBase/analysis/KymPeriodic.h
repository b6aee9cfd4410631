#pragma once
// Periodic analysis: finds cycles by two thresholds with hysteresis on a detection
// signal, marks each at the maximum of a value signal, and turns a channel into one
// value per cycle interval (rate, frequency, period, cyclic extremes, mean, RMS or
// range, derivative extremes, interval change, time above and below threshold, duty
// cycle, amplitude envelope, cycle count). Built from a computed channel's definition
// for one block calculation.
//
// Definition fields read: the sampling rate, param1 (upper threshold) and param2
// (lower threshold; a threshold that is not a number counts as 0; when the upper
// lies below the lower the two are swapped, so that every sample advances a search),
// the sub-type (the measure) and the extra parameters:
//   0  count window in seconds (sub-type 11); 0 or absent: no window
//   1  interval limits on when above 0 (needs entries 2 and 3)
//   2  lowest rate, cycles per minute (0: no longest interval)
//   3  highest rate, cycles per minute (0: no shortest interval)
//   4  missed-cycle correction when not 0 (absent: off)
//
// Every operation reads only the samples its queues hold and writes only the samples
// its output holds (below `count`), whatever count it is given; only Calculate without
// a cycle resizes its output (to count zeros).
#include <cstdint>
#include <vector>

#include "foundation/SampleStore.h"

class CCompChannelSettings;
class wxOutputStream;

class CKymPeriodic
{
public:
    // Measures of Calculate, by sub-type.
    enum
    {
        RATE = 0,            // per minute
        FREQUENCY = 1,       // Hz
        PERIOD = 2,          // s
        CYCLIC_MAX = 3,      // value at the cycle mark
        CYCLIC_MIN = 4,
        CYCLIC_MEAN = 5,
        MAX_DERIVATIVE = 6,
        MIN_DERIVATIVE = 7,
        MEAN_DERIVATIVE = 8,
        CYCLIC_RMS = 9,
        CYCLIC_RANGE = 10,
        CYCLE_COUNT = 11,
        INTERVAL_CHANGE = 12, // ms
        TIME_ABOVE = 13,      // ms
        TIME_BELOW = 14,      // ms
        DUTY_CYCLE = 15,      // %
        ENVELOPE = 16
    };
    // Sub-type of CalculateGasExchange that takes the detection signal's maximum
    // (and its first minimum for the lag) instead of its minimum.
    static constexpr int32_t GAS_EXCHANGE_BY_MAXIMUM = 4;
    // No interval limits: the longest and shortest interval at construction.
    static constexpr float NO_LONGEST_INTERVAL = 1e9f;
    static constexpr float NO_SHORTEST_INTERVAL = -1e9f;

    explicit CKymPeriodic(const CCompChannelSettings& settings);
    virtual ~CKymPeriodic();
    CKymPeriodic(const CKymPeriodic&) = default;
    CKymPeriodic& operator=(const CKymPeriodic&) = default;

    // Cycles of y (a run from attaining the upper threshold to falling below the
    // lower one), each marked at the last largest x of its run; kept when above 0 and
    // after the previous mark. A detection value that is not a number never crosses
    // a threshold: the search stays in the phase it is in. Refills the cycle indices
    // and run widths.
    void FindCycles(const CSampleStore& x, const CSampleStore& y, int32_t count);

    // The sub-type's measure of every cycle interval into out[0 .. count - 1]: x the
    // value signal, y the detection signal. With no cycle, out becomes count zeros.
    // Returns 0.
    int32_t Calculate(const CSampleStore& x, const CSampleStore& y, CSampleStore& out, int32_t count);
    // Cycle period in ms (source as value and detection signal), 0 after the last cycle.
    int32_t CalculatePeriod(const CSampleStore& source, CSampleStore& out, int32_t count);
    // Slope of 3-sample sums three samples apart, units per second, centred; nothing
    // for count under 7. Returns 0.
    int32_t CalculateDerivative(const CSampleStore& x, CSampleStore& out, int32_t count);
    // Per-breath exchange value: cycles found on y and marked at the maxima of x, the
    // value |(reference - extreme of y) x rate x 60 / w x 10 x (x at the cycle - least
    // x)| / divisor over each cycle of w samples, y taken a lag later. Extra
    // parameters: 0 divisor (used when at least 1), 1 reference, both only when the
    // list holds two. Fewer than 3 cycles: nothing is written. Returns 0.
    int32_t CalculateGasExchange(const CSampleStore& y, const CSampleStore& x, CSampleStore& out, int32_t count);
    // One line "<seconds>\n" per pair of consecutive cycles of the source (as value and
    // detection signal), in the C locale; 0, or vgf::ERR_OPEN_FILE_WRITE when the
    // stream refused the text.
    //
    // Calculate, CalculatePeriod, CalculateGasExchange and WriteIntervals answer
    // vgf::ERR_SAMPLING_RATE_TOO_LOW, and change nothing, without a sampling rate above 0.
    int32_t WriteIntervals(const CSampleStore& source, wxOutputStream& stream);

    const std::vector<int32_t>& GetCycles() const { return m_cycles; }
    const std::vector<int32_t>& GetRunWidths() const { return m_runWidths; }
    float GetUpperThreshold() const { return m_upper; }
    float GetLowerThreshold() const { return m_lower; }
    int32_t GetSubType() const { return m_subType; }
    float GetRate() const { return m_rate; }
    bool IsMissedCycleCorrectionOn() const { return m_missedCycleCorrection; }

private:
    // Reads the limits and the correction flag from the extra parameters.
    void ReadIntervalSettings();
    // The measure of the interval [c, h) of l samples (sub-types 0 to 15); `width` the
    // run width of the cycle that ends it, `previous` the last accepted interval;
    // other sub-types keep `held`.
    double Measure(const CSampleStore& x, const CSampleStore& derivative, int64_t c, int64_t h, int64_t l,
                   int32_t width, int64_t previous, double held) const;
    // A sampling rate above 0: the measures divide by it.
    bool HasRate() const;

    float m_upper = 0.0f;
    float m_lower = 0.0f;
    bool m_missedCycleCorrection = true;
    int32_t m_subType = 0;
    float m_rate = 0.0f;
    std::vector<int32_t> m_cycles;
    std::vector<int32_t> m_runWidths;
    float m_longestInterval = NO_LONGEST_INTERVAL;
    float m_shortestInterval = NO_SHORTEST_INTERVAL;
    std::vector<double> m_extraParameters;
};
