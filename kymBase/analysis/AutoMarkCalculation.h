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
#include <cstddef>
#include <cstdint>
#include <deque>

#include "foundation/SampleStore.h"
#include <vector>


#include <wx/string.h>

class COfflineCalcData;
class IAutoMarkProgress;
class ISegmentMarks;
struct SpikeRecord;

// The analyses read channel samples in place: the queue is the channels' own store.
using CAutoMarkQueue = CSampleStore;
using CAutoMarkIndices = std::vector<int32_t>;
struct ECGBeatRecord;
struct ECGWaveFit;
struct CQrsDetectorSettings;

// Entry k of an analysis parameter vector, 0 when the vector is shorter (a record
// read from an older or damaged file may be).
inline double ParameterOrZero(const std::vector<double>& p, size_t k)
{
    return k < p.size() ? p[k] : 0.0;
}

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

// Working record of the smoothed derivative (SmoothedDerivative.h): the last three
// inputs (oldest first) and the last four 3-sample sums (newest first), which the
// routine overwrites; then the last output and the extremes of the outputs, widened
// from the values the caller leaves in them.
struct SmoothedDerivativeState
{
    float m_inputs[3] = {0.0f, 0.0f, 0.0f};
    float m_sums[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    double m_last_output = 0.0;
    double m_largest_output = 0.0;
    double m_smallest_output = 0.0;
};

// The QRS detector's settings from an ECG analysis's parameters at `rate`: its typical
// QRS width, highest rate and threshold sensitivity (the detector's defaults for those
// not set).
CQrsDetectorSettings EcgQrsDetectorSettings(const std::vector<double>& parameters, double rate);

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
    // Beats of the QRS detector (QrsDetector.h) over [start, stop): its levels learnt
    // from the stretch's first two seconds, each accepted beat marked at its R wave:
    // the extreme of the complex in the direction most of the nine complexes around it
    // point to, its lowest sample with `inverted`; marks at least `spacing` apart.
    // `downward`, when given, tells of each mark whether it lies on a downward one.
    int32_t FindQrsBeats(const CAutoMarkQueue& data, CAutoMarkIndices& out, const CQrsDetectorSettings& settings,
                         int32_t start, int32_t end, int32_t spacing, IAutoMarkProgress* progress, bool inverted,
                         std::vector<bool>* downward = nullptr);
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

    // Action potentials, cardiac cycles, averaged cycles, pressure-volume loops
    // Every measurement returns a new vector of a fixed slot layout; -1 marks a value
    // that was not measured, indices are stored as doubles, times derived from index
    // differences are in ms. Time constants are -1 / b of a fitted rate b, and -1 when
    // a fit fails or its constant would not be a finite number.
    static constexpr size_t ACTION_POTENTIAL_SLOTS = 49;
    static constexpr size_t CARDIAC_SLOTS = 149;
    static constexpr size_t PV_LOOP_SLOTS = 43;

    // One action potential in the window [start, end) of `data` (with its smoothed
    // derivative in units per second, indexed alike): peak start and stop, extremes,
    // plateau, three recovery levels, derivative extremes, latencies, durations and
    // the area above the baseline. `latency` is the onset offset from start in samples,
    // or negative to find it from the derivative. A window under 2 samples, a negative
    // start, a rate not above 0, or data or derivative queues shorter than the window
    // give 49 zeros; a window that cannot be measured comes back as far as it was
    // filled. Nothing is read outside the queues.
    std::vector<double> CalculateCycleParameterTable(const COfflineCalcData& record, const CAutoMarkQueue& data,
                                                     const CAutoMarkQueue& derivative, float rate, int32_t start,
                                                     int32_t end, int32_t latency);
    // One heart cycle [start, end) of up to four pressure channels (entry 0 required,
    // others may be null), with each channel's dP/dt in mmHg/s (`slopes`, same order),
    // the ECG (may be null) and the second and fourth derivatives of channel 0; `end2`
    // bounds the search for the next cycle's points. A cycle that cannot be measured,
    // or one whose measurement would read outside any of the queues, gives 149 zeros
    // (slot 0 is 0 for an unmeasured cycle). Channels 1 to 3 that are missing or
    // shorter than the cycle, or lack a slope queue as long, are skipped.
    std::vector<double> CalculateCardiacParameters(const COfflineCalcData& record,
                                                   const std::vector<const CAutoMarkQueue*>& pressures,
                                                   const std::vector<CAutoMarkQueue>& slopes, const CAutoMarkQueue* ecg,
                                                   const CAutoMarkQueue& secondDerivative,
                                                   const CAutoMarkQueue& fourthDerivative, float rate, int32_t start,
                                                   int32_t end, int32_t end2);
    // The same 149 values for one averaged cycle per pressure channel (all of one
    // window, entry 0 the first channel, at most four used) with its pressure peak at
    // window index `peak`; `ecg` holds the window's ECG samples (may be empty).
    // `blockIndex` is the block index of the window's first sample: slot 1 is its time,
    // slot 148 the index itself, and the index slots 139 to 147 are block indices. A
    // window without a cycle, a peak outside it, a rate not above 0, or a measurement
    // that would read outside a queue returns only slots 1 and 148.
    // A caller that knows where the averaged cycle starts and ends (window indices,
    // start < end) gives them: the cycle is then not looked for by crossings of the
    // window's mean, which stop at a dicrotic dip below the mean or at a window too
    // short for the cycle, and the ECG's R wave is the largest sample before the peak
    // (the window then holds the next beat's as well).
    std::vector<double> CalculateAveragedCardiacParameters(const COfflineCalcData& record,
                                                           const std::vector<CAutoMarkQueue>& averaged,
                                                           const CAutoMarkQueue& ecg, float rate, int32_t peak,
                                                           int32_t blockIndex, int32_t cycleStart = -1,
                                                           int32_t cycleEnd = -1);
    // Beats of a pressure-volume recording over arrays of `count` samples: each beat
    // boundary is the lowest signal sample between two successive falls of the
    // reference to or below the lower threshold; kept when strictly between lowest and
    // highest (highest below 0: count). Returns 0.
    int32_t FindPVLoopCycles(const float* signal, const float* reference, CAutoMarkIndices& out, int32_t count,
                             float threshold1, float threshold2, int32_t lowest, int32_t highest);
    // One beat [start, end) of a pressure (mmHg) and volume (uL) recording: 43 values.
    // `edReference` (the ECG, or empty) places end diastole at its maximum when it
    // holds more than `end` samples. relaxationOffset (mmHg above the end-diastolic
    // pressure) ends the relaxation fits; esOffset and edOffset move end systole and
    // end diastole by samples; esMethod picks the end-systole rule (1 pressure maximum,
    // 2 dP/dt minimum, 3 dP/dt maximum, else the pressure-volume ratio maximum). A beat
    // that cannot be measured (end not after start, a negative start, a rate not above
    // 0, pressure or volume shorter than the beat) gives 43 zeros; points that fall
    // outside the data are read at the nearest sample.
    std::vector<double> CalculatePVLoopParameters(const CAutoMarkQueue& pressure, const CAutoMarkQueue& volume,
                                                  const CAutoMarkQueue& edReference, float rate, int32_t start,
                                                  int32_t end, float relaxationOffset, int32_t esOffset,
                                                  int32_t esMethod, int32_t edOffset);

    // ECG waves, intervals, R-wave cycles and beat screening
    // `parameters` is the ECG analysis's numeric parameter vector (49 entries; a
    // shorter one reads 0 for the missing ones). Every read of a beat or channel stays
    // inside it: a landmark or offset beyond the samples reads the nearest one.
    static constexpr size_t ECG_ROW_SLOTS = 49;

    // Finds the eleven landmarks of the averaged beat (R at index int(rate x (maximum
    // P-R + pre-P baseline) / 1000)) as CECGWaveSearch does, writes them to row[38 .. 48]
    // and the isoelectric level to row[36], then measures as MeasureECGIntervals; the
    // group's R-R interval in row[3] (0: not known) keeps the T and P searches within
    // the beat. A row shorter than 49 is extended with zeros. `fit` (may be null) says
    // which waves the settings could not hold. 0; vgf::ERR_INSUFFICIENT_DATA (row
    // unchanged) when the beat does not hold the R position or the rate is not above 0.
    int32_t FindECGWaves(const CAutoMarkQueue& beat, std::vector<double>& row, float rate,
                         const std::vector<double>& parameters, ECGWaveFit* fit = nullptr);
    // Intervals (ms), amplitudes above the isoelectric level, T area, QATN, the
    // steepest rise from Q to R and the corrected QT from the landmarks and level in
    // row[36 .. 48] and the heart rate and R-R interval in row[2], row[3]. 0;
    // vgf::ERR_INSUFFICIENT_DATA (row unchanged) for an empty beat or a rate not above 0.
    int32_t MeasureECGIntervals(const CAutoMarkQueue& beat, std::vector<double>& row, float rate,
                                const std::vector<double>& parameters);
    // The beat pass of one block: finds the R peaks of `channel` in [start, end) (end
    // below 0: the whole channel), and for each beat (the last one too, once another
    // came before it) whose beat window begins inside the channel and whose QRS width
    // after R lies inside it appends the window (cut short at the channel's end) and a
    // record of the eight screening parameters; the last two records are kept as the
    // running minimum and maximum rows over all blocks of a walk. `progress` (may be
    // null) shows the status texts. Returns 0.
    int32_t FindRWaveCycles(const CAutoMarkQueue& channel, std::vector<ECGBeatRecord>& records,
                            std::vector<CAutoMarkQueue>& windows, float rate, int32_t start, int32_t end,
                            const std::vector<double>& parameters, double blockStart, int32_t blockNumber,
                            IAutoMarkProgress* progress, double blockTimeOffset);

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
    // the rate is not above 0. The baseline before the contraction reaches back no
    // further than `floor` (the first sample of the stretch of x that is one signal).
    std::vector<double> CalculateCycleParameters(const COfflineCalcData& record, const CAutoMarkQueue& x,
                                                 const CAutoMarkQueue& dx, float rate, int32_t previous,
                                                 int32_t current, int32_t next, int32_t floor = 0);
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
