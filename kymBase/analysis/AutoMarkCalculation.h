#pragma once
// The detection engine of the analyses: sample primitives (derivative kernels, the
// beat detection signal, extremum and trough searches) and the cycle finders that
// turn a channel into one mark index per cycle, beat or burst.
//
// The class holds no data: construct one on the stack, call it on copies of channel
// data, let it go. Ranges are a start and an end index (end excluded); starts below 0
// are clamped to 0, ends beyond the data to its size. Queue forms check every index
// against the queues they are given; array forms trust the caller's count.
// Nothing here allocates per sample; the cycle finders only grow their result vectors.
//
// Detection values that are not numbers never count as a threshold crossing: the
// finders stay in the phase they are in.
#include <cstdint>
#include <deque>
#include <vector>

#include <wx/string.h>

class COfflineCalcData;
class IAutoMarkProgress;
class ISegmentMarks;
struct SpikeRecord;

using CAutoMarkQueue = std::deque<float>;
using CAutoMarkIndices = std::vector<int32_t>;

// State of one delay-compensated FIR pass over a whole queue (used once).
class CFirDelayLine
{
public:
    // c[0] applies to the newest sample. An empty list gives a pass that writes nothing.
    explicit CFirDelayLine(const std::vector<double>& coefficients);

    // out[i - d - 1] = negated filter output at input i (d = taps / 2), for i above d;
    // the last d + 1 outputs repeat the last negated output. Writes only indices
    // below out.size().
    void FilterQueue(const CAutoMarkQueue& in, CAutoMarkQueue& out);

    int32_t GetTapCount() const { return m_n; }
    int32_t GetDelay() const { return m_d; }

private:
    int32_t m_n = 0;
    int32_t m_p = 0;
    int32_t m_d = 0;
    std::vector<double> m_coefficients; // n
    std::vector<double> m_line;         // 2n, newest first from m_p
    std::vector<double> m_history;      // 2n raw outputs
};

// Working record of the dialog-side smoothed derivative: the last three inputs and the
// last four 3-sample sums, then two 64-bit words; zero at construction.
struct SmoothedDerivativeState
{
    float m_inputs[3] = {0.0f, 0.0f, 0.0f};
    float m_sums[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int64_t m_words[2] = {0, 0};
};

class CAutoMarkCalculation
{
public:
    CAutoMarkCalculation() = default;
    virtual ~CAutoMarkCalculation() = default;
    CAutoMarkCalculation(const CAutoMarkCalculation&) = default;
    CAutoMarkCalculation& operator=(const CAutoMarkCalculation&) = default;

    // --- Sample primitives -------------------------------------------------------

    // Eleven-tap smoothed second difference (x^2 gives 162). 0 done; 20
    // (vgf::ERR_INSUFFICIENT_DATA) when count is under 10 or the input holds fewer
    // than 7 samples after start + 1 (too few to prime the kernel); 19
    // (vgf::ERR_ARRAY_TOO_SMALL) when the output cannot hold the indices written.
    // Nothing is written unless 0 is returned.
    int32_t CalculateDerivative(const CAutoMarkQueue& in, CAutoMarkQueue& out, int32_t count, int32_t start);
    // The same kernel on src[0 .. count - 1] into dst (which holds count elements).
    int32_t CalculateDerivative(const float* src, float* dst, int32_t count);
    // Difference of two 3-sample sums three samples apart, times rate / 9. 0, 20 when
    // count is under 10, 19 when the output is too short for the stretch.
    int32_t CalculateSlope(const CAutoMarkQueue& in, CAutoMarkQueue& out, int32_t count, float rate, int32_t start);
    // Block form of the beat detector (without its jump guard), scaled up to
    // `amplitude` when its maximum is positive and below it. Returns 0.
    int32_t CalculateDetectionSignal(const CAutoMarkQueue& in, CAutoMarkQueue& out, int32_t count, double amplitude,
                                     int32_t start);
    int32_t CalculateDetectionSignal(const float* in, float* out, int32_t count, double amplitude, int32_t start);

    // Index of the first largest / smallest sample of [max(from, 0), to); the clamped
    // start for an empty range. Samples that are not numbers are never chosen while
    // the range holds a number.
    int32_t FindMaxIndex(int32_t from, int32_t to, const CAutoMarkQueue& data);
    int32_t FindMaxIndex(int32_t from, int32_t to, const float* data);
    int32_t FindMinIndex(int32_t from, int32_t to, const CAutoMarkQueue& data);
    int32_t FindMinIndex(int32_t from, int32_t to, const float* data);
    // The next trough after (forward, from < to) or before (backward, from > to) a
    // point, judged by the sign change of a six-sample slope; the smallest sample of
    // the range when there is none; `from` clamped when the range is under 6 samples.
    int32_t FindNextMinimum(const CAutoMarkQueue& data, int32_t from, int32_t to, bool forward);

    // --- Cycle finders -----------------------------------------------------------
    // Each clears `out` and fills it in ascending order with data indices strictly
    // after start and before stop = min(start + count, end, data size) (end below 0:
    // no end). Threshold order does not matter. A detection queue shorter than the
    // data covers only the analysed stretch (detection index = data index - start).
    // `progress` (may be null) hears of every accepted mark. All return 0.

    // Hysteresis cycles of the detection signal; the data maximum of each cycle.
    // Marks are at least max(spacing, 5) apart.
    int32_t FindCycles(const CAutoMarkQueue& data, const CAutoMarkQueue& detection, CAutoMarkIndices& out,
                       int32_t count, float threshold1, float threshold2, int32_t start, int32_t end,
                       int32_t spacing, IAutoMarkProgress* progress);
    // Beats of the adaptive beat detector run over the data; the peak near each
    // detection (look-back before it, refinement of spacing / 2 after it, and an
    // optional later secondary peak within `secondaryWindow`).
    int32_t FindBeats(const CAutoMarkQueue& data, CAutoMarkIndices& out, float threshold1, float threshold2,
                      int32_t start, int32_t end, int32_t spacing, IAutoMarkProgress* progress,
                      int32_t secondaryWindow, int32_t lookBack);
    // Hysteresis cycles of the data's own slope (units per second at `rate`).
    int32_t FindSlopeCycles(const CAutoMarkQueue& data, CAutoMarkIndices& out, float threshold1, float threshold2,
                            int32_t start, int32_t end, int32_t spacing, IAutoMarkProgress* progress, float rate);
    // Data minimum of each cycle.
    int32_t FindMinimaBetweenCrossings(const CAutoMarkQueue& data, const CAutoMarkQueue& detection,
                                       CAutoMarkIndices& out, int32_t count, float threshold1, float threshold2,
                                       int32_t start, int32_t end);
    // Data maximum of each cycle over arrays of `count` samples; kept when strictly
    // between lowest and highest (highest below 0: count).
    int32_t FindMaximaBetweenCrossings(const float* data, const float* detection, CAutoMarkIndices& out,
                                       int32_t count, float threshold1, float threshold2, int32_t lowest,
                                       int32_t highest);
    // Data maximum and minimum of each cycle.
    int32_t FindExtremaBetweenCrossings(const CAutoMarkQueue& data, const CAutoMarkQueue& detection,
                                        CAutoMarkIndices& maxima, CAutoMarkIndices& minima, int32_t count,
                                        float threshold1, float threshold2, int32_t start, int32_t end);

    // Calcium, lymph, metabolic segments, breaths and spikes
    static constexpr size_t CALCIUM_SLOTS = 40;
    static constexpr size_t LYMPH_SLOTS = 19;
    static constexpr size_t BREATH_BY_BREATH_SLOTS = 24;
    static constexpr size_t MIXING_CHAMBER_SLOTS = 23;
    static constexpr size_t BREATH_SLOTS = 17;
    // Caloric equivalent of oxygen (kcal/l) for RER 0.70 to 1.00 in steps of 0.01.
    static const double LUSK_KCAL_PER_LITRE[31];

    // One calcium transient with its peak at `peak`, in a window of the record's cycle
    // duration that starts 30 % of it before the peak; dx is the smoothed derivative of
    // x. 40 zeros when the window holds fewer than 2 samples, the peak lies outside x,
    // dx is shorter than the window or the rate is not above 0. A baseline window
    // without a sample gives the baseline 0; a fit that fails or gives a rate of 0
    // gives -1 for its time constant.
    std::vector<double> CalculateCalciumParameters(const COfflineCalcData& record, const CAutoMarkQueue& x,
                                                   const CAutoMarkQueue& dx, float rate, int32_t peak);
    // One lymphatic contraction: the peak `current` between the peaks `previous` and
    // `next` (previous 0 for the first). 19 zeros when next - previous is 1 or less,
    // next lies beyond x, the peaks are out of order, dx is shorter than the span or
    // the rate is not above 0.
    std::vector<double> CalculateCycleParameters(const COfflineCalcData& record, const CAutoMarkQueue& x,
                                                 const CAutoMarkQueue& dx, float rate, int32_t previous,
                                                 int32_t current, int32_t next);
    // Metabolic segments of a recording, breath by breath (`breathByBreath` non-zero) or
    // by mixing chamber: one result vector and one label per completed averaging
    // period, appended. Companion queues shorter than the CO2 queue are ignored; the
    // gas and volume queues are used up to the shortest of the three. Returns 0.
    int32_t CalculateSegments(const COfflineCalcData& record, const CAutoMarkQueue& o2, const CAutoMarkQueue& co2,
                              const CAutoMarkQueue& volume, const CAutoMarkQueue& heartRate,
                              const CAutoMarkQueue& power, const CAutoMarkQueue& respiratoryRate,
                              const CAutoMarkQueue& cadence, const CAutoMarkQueue& smo2,
                              std::vector<std::vector<double>>& results, std::vector<wxString>& labels, float rate,
                              int32_t breathByBreath, IAutoMarkProgress* status, const ISegmentMarks& marks);
    int32_t CalculateMixingChamberSegments(const CAutoMarkQueue& o2, const CAutoMarkQueue& co2,
                                           const CAutoMarkQueue& volume, const CAutoMarkQueue& heartRate,
                                           const CAutoMarkQueue& power, const CAutoMarkQueue& respiratoryRate,
                                           const CAutoMarkQueue& cadence, const CAutoMarkQueue& smo2,
                                           std::vector<std::vector<double>>& results, std::vector<wxString>& labels,
                                           float rate, IAutoMarkProgress* status, const ISegmentMarks& marks,
                                           double fio2, double fico2, double weight, double averagingTime);
    // One breath [start, end) of volume, flow and pressure (pressure may be empty);
    // `nextEnd` ends the search for the next breath's rise. 17 zeros for a breath under
    // 2 samples or one that does not lie within the volume and flow queues.
    std::vector<double> CalculateBreathParameters(const COfflineCalcData& record, const CAutoMarkQueue& volume,
                                                  const CAutoMarkQueue& flow, const CAutoMarkQueue& pressure,
                                                  float rate, int32_t start, int32_t end, int32_t nextEnd);
    // Spikes of x in [start, end) (end below 0: to the end): their positions, one
    // record and one waveform snippet per spike measured, then the two range records
    // (minimum, maximum) that replace those of an earlier run. Returns 0.
    int32_t FindSpikes(const CAutoMarkQueue& x, std::vector<int32_t>& positions, std::vector<SpikeRecord>& records,
                       std::vector<CAutoMarkQueue>& waveforms, float rate, int32_t start, int32_t end,
                       const std::vector<double>& parameters, IAutoMarkProgress* status, double timeOffset);
};
