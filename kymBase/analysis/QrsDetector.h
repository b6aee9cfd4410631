#pragma once
// A QRS detector whose filters and windows are set in seconds, so that it finds the
// same beats whatever the sampling rate, and whose threshold follows the heights of
// the beats and of the noise it has seen, so that neither one large beat or artefact
// nor a quiet stretch leaves it deaf or blind for long.
//
// Each sample is band-passed (5 Hz high-pass, 15 Hz low-pass), differentiated,
// squared and averaged over an integration window of 150 ms; narrow complexes (a
// typical QRS width below 40 ms, as in rodents) move the band up and shorten the
// window in proportion. Every peak of that energy is a beat when it rises above the
// threshold outside the refractory time of the last beat, otherwise noise; the
// threshold lies a fraction of the way from the running noise level to the beat
// level (a fifth at sensitivity 2), the third lowest of the last eight beats' peaks,
// and falls while no beat comes for longer than 1.66 times the recent R-R interval.
// The refractory time is the shortest interval the highest rate allows, or 0.35 of
// the recent R-R interval when that is longer: a second bump of a wide complex is not
// a beat. Within 0.55 of the R-R interval after a beat, a peak that rises less than
// half as steeply as the last beats (their median, at first the first seconds'), or
// less than 0.8 as steeply and bends less than half as sharply, is a T wave, not a
// beat. A beat found only because a long wait lowered the threshold is taken 0.2 s
// later, unless a peak three times as large comes by then: the QRS complex whose P
// wave it was.
//
// The detection value Step returns is the energy over the threshold: 1 at the
// threshold, so a comparator at 1 (rise) and 0.5 (fall) sees the detector's own
// beats; it is held below 0.5 from each accepted beat to the end of its refractory
// time, on the falling side of every peak once it has been judged, on a T wave and
// while a beat waits to be taken. The first two seconds learn the levels and give 0,
// unless Learn was given a stretch first.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct CQrsDetectorSettings
{
    double rate = 1000.0;          // samples per second
    double qrsWidthMs = 80.0;      // typical QRS width
    double highestRateBpm = 250.0; // shortest R-R interval taken as a beat
    double sensitivity = 2.0;      // the threshold lies 0.4 / sensitivity of the way to the beats
};

class CQrsDetector
{
public:
    explicit CQrsDetector(const CQrsDetectorSettings& settings);

    // Learns the noise and beat levels from the first two seconds of a stretch (or all
    // of a shorter one), leaving the filters fresh: detection then starts at once.
    void Learn(const float* samples, size_t count);
    // One sample in, the detection value out.
    double Step(double x);
    // The end of the samples: a peak the energy has begun to fall from is judged now
    // (a beat at the very end of a stretch), one still rising only once it has reached
    // the threshold. AcceptedBeat then tells.
    void Finish();
    // Index (counted in samples given to Step, from 0) of the energy peak of the beat
    // the last Step (or Finish) accepted, or -1.
    int64_t AcceptedBeat() const { return m_accepted; }
    // How far that beat's energy rose above its threshold (1 at the threshold).
    double AcceptedHeight() const { return m_accepted_height; }

    // A detector that runs sample by sample (a computed channel) keeps the last second
    // or so of its input, so that it can place the R wave of each beat it accepts:
    // AcceptedR is then its index (counted like AcceptedBeat), else -1: on the
    // deflection the last complexes mostly point to, the beat's own included.
    void KeepHistory();
    int64_t AcceptedR() const { return m_accepted_r; }

    // Where the complex of an accepted beat lies in the samples: the centre of its
    // band-passed energy near the beat's energy peak (`peak`, its index in `samples`),
    // and which way it points: `lean` is the sum of its highest and its lowest
    // sample's distance from the median of the stretch around it (within 60 ms of the
    // centre, scaled like the window), above 0 when its largest deflection is upward.
    // The search stays inside [first, last); centre -1 when that holds nothing.
    struct CComplex
    {
        int64_t centre = -1;
        double lean = 0.0;
        double height = 0.0; // its highest less its lowest sample there
    };
    CComplex LocateComplex(const float* samples, int64_t first, int64_t last, int64_t peak) const;
    // The R wave of a complex: its largest sample (its smallest when `downward`) within
    // 60 ms of its centre; -1 for a complex not found.
    int64_t PeakOfComplex(const float* samples, int64_t first, int64_t last, int64_t centre, bool downward) const;
    // Whether a lead's QRS complexes point downward, judged over a stretch of them:
    // their median lean below 0 (when it is 0, their sum), once it passes a tenth of
    // their median height; until then the `direction` judged before holds (-1 down, 1
    // up; 0 before the first judgement, which takes the median's sign alone). A few odd
    // beats (ventricular ones, artefacts) among the others do not turn the lead over.
    static bool PointsDownward(const double* leans, const double* heights, size_t count, int& direction);
    // The complexes a lead's polarity is judged over.
    static constexpr size_t POLARITY_BEATS = 9;

    // The refractory time now, in samples: the shortest interval between two beats
    // (their R waves as well as their energy peaks).
    int64_t GetRefractoryLength() const;

    // How many first samples Learn takes (two seconds).
    int64_t GetLearnLength() const { return m_learn_length; }

    // The integration window and the time scale (1 for a human-sized QRS).
    int32_t GetWindowLength() const { return m_window; }
    double GetScale() const { return m_scale; }
    // Between the noise and the signal level, the fraction the sensitivity gives.
    double GetThreshold() const { return m_noise_level + m_fraction * (m_signal_level - m_noise_level); }

    // Detection values at and above it count as a beat, below the lower one its end.
    static constexpr double UPPER_THRESHOLD = 1.0;
    static constexpr double LOWER_THRESHOLD = 0.5;

private:
    struct Section
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double z1 = 0.0, z2 = 0.0;
        double Run(double x)
        {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };
    static Section Butterworth(bool highPass, double cutoff, double rate);
    void ResetSignalPath();
    double Energy(double x); // the integrated energy of the next sample
    // What the first seconds tell: the largest and the summed energy, the steepest
    // slope and the sharpest bend of the band-passed signal.
    struct CLearned
    {
        double largest = 0.0, sum = 0.0, steepest = 0.0, sharpest = 0.0;
        int64_t count = 0;
    };
    void Gather(double energy); // the sample just taken by Energy
    void TakeLearnedLevels();
    double MedianInterval() const;
    // How soon after a beat a peak must rise and bend like a QRS to be one, in samples.
    int64_t GetTWaveLength() const;
    // The open peak came soon after a beat and, so far, rises less steeply or bends
    // less sharply than a QRS.
    bool LooksLikeTWave() const;
    // A peak of the energy: its value, index, detection height, steepest slope and
    // sharpest bend.
    struct CPeak
    {
        double peak = 0.0;
        int64_t index = 0;
        double height = 0.0;
        double slope = 0.0;
        double curvature = 0.0;
    };
    void ClassifyCandidate();
    void AcceptBeat(const CPeak& beat);
    int64_t LocateInHistory(int64_t peak);
    int64_t SamplesOf(double seconds) const; // scaled like the window

    CQrsDetectorSettings m_settings;
    double m_scale = 1.0;
    double m_fraction = 0.2;
    double m_low_cut = 5.0;
    double m_high_cut = 15.0;
    int32_t m_window = 1;
    double m_min_refractory = 0.0; // samples
    int64_t m_learn_length = 0;

    // Signal path.
    Section m_high_pass, m_low_pass;
    bool m_started = false;
    double m_first = 0.0;    // the first sample: the filters start as if it had always been there
    double m_last_input = 0.0;
    double m_previous = 0.0; // last band-passed value
    std::vector<double> m_ring;
    size_t m_ring_position = 0;
    double m_ring_sum = 0.0;
    int64_t m_since_resum = 0;

    // Levels.
    bool m_learned = false;
    CLearned m_learn;
    double m_signal_level = 0.0;
    double m_noise_level = 0.0;

    // Peaks of the energy: a candidate starts where it rises from a valley.
    int64_t m_n = 0;
    double m_energy_before = 0.0;
    bool m_rising = false;
    // The open peak: its height is the largest detection value of its samples
    // outside the refractory time, its slope and bend the steepest and sharpest of
    // its band-passed samples.
    CPeak m_open;
    bool m_has_candidate = false;
    bool m_candidate_refractory = false;
    int64_t m_candidate_start = 0;
    double m_candidate_raw_height = 0.0; // the largest detection value, held or not
    bool m_candidate_after_beat = false; // it began to rise after a beat, outside its refractory time
    // A beat that waits until the longest P-R interval has passed.
    bool m_pending = false;
    CPeak m_pending_peak;
    int64_t m_pending_until = 0;
    bool m_rejudge = false; // the open peak is judged again at the next sample

    // Slope and bend of the band-passed signal at the last sample, and the levels of
    // the beats' steepest ones.
    double m_slope = 0.0;
    double m_curvature = 0.0;
    double m_previous_slope = 0.0;
    double m_slope_level = 0.0;
    double m_curvature_level = 0.0;
    // The last few values of a measure of the beats, a ring: the beat levels are their
    // medians.
    struct CRecent
    {
        std::array<double, 8> values{};
        size_t count = 0;
        size_t next = 0;
        void Add(double value);
        double Median() const;
        double Quantile(double share) const; // the value a share of the way up the sorted ones
    };
    CRecent m_last_peaks, m_last_slopes, m_last_curvatures;
    bool m_levels_from_beats = false; // three beats have been taken since the levels were learnt

    int64_t m_last_beat = -1;
    int64_t m_accepted = -1;
    double m_accepted_height = 0.0;
    int64_t m_accepted_r = -1;
    int64_t m_last_r = -1;          // the R wave of the last beat placed from the history
    std::vector<float> m_history; // the last inputs, a ring (empty: none kept)
    size_t m_history_position = 0;
    std::vector<float> m_history_line;
    std::array<double, POLARITY_BEATS> m_leans{}; // of the last complexes placed from the history, a ring
    std::array<double, POLARITY_BEATS> m_heights{};
    int m_direction = 0; // which way the lead's complexes point, as PointsDownward judges
    size_t m_lean_count = 0;
    size_t m_lean_next = 0;
    int64_t m_hold_until = -1; // detection value held below the lower threshold until here
    std::array<int64_t, 8> m_intervals{};
    int32_t m_interval_count = 0;
    int32_t m_interval_next = 0;
};
