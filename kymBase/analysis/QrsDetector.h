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
// threshold lies a fraction of the way from the running noise level to the running
// beat level (a fifth at sensitivity 2), and falls while no beat comes for longer
// than 1.66 times the recent R-R interval. The refractory time is the shortest
// interval the highest rate allows, or 0.35 of the recent R-R interval when that is
// longer: a second bump of a wide complex or a tall T wave is not a beat.
//
// The detection value Step returns is the energy over the threshold: 1 at the
// threshold, so a comparator at 1 (rise) and 0.5 (fall) sees the detector's own
// beats; it is held below 0.5 from each accepted beat to the end of its refractory
// time, and on the falling side of every peak once it has been judged. The first two seconds learn the levels and give 0, unless Learn was given
// a stretch first.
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
    // (a beat at the very end of a stretch), one still rising is not. AcceptedBeat
    // then tells.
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
    };
    CComplex LocateComplex(const float* samples, int64_t first, int64_t last, int64_t peak) const;
    // The R wave of a complex: its largest sample (its smallest when `downward`) within
    // 60 ms of its centre; -1 for a complex not found.
    int64_t PeakOfComplex(const float* samples, int64_t first, int64_t last, int64_t centre, bool downward) const;
    // Whether a lead's QRS complexes point downward, judged over a stretch of them: most
    // of their leans below 0 (on a tie, their sum). A few odd beats (ventricular ones,
    // artefacts) among the others do not turn the lead over.
    static bool PointsDownward(const double* leans, size_t count);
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
    // The first levels from the energy of the first `count` samples: its largest value and sum.
    void TakeLearnedLevels(double largest, double sum, double count);
    double MedianInterval() const;
    void ClassifyCandidate();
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
    double m_learn_max = 0.0;
    double m_learn_sum = 0.0;
    double m_signal_level = 0.0;
    double m_noise_level = 0.0;

    // Peaks of the energy: a candidate starts where it rises from a valley.
    int64_t m_n = 0;
    double m_energy_before = 0.0;
    bool m_rising = false;
    double m_candidate = 0.0;
    int64_t m_candidate_index = 0;
    double m_candidate_height = 0.0; // the largest detection value of its samples outside the refractory time
    bool m_has_candidate = false;
    bool m_candidate_refractory = false;

    int64_t m_last_beat = -1;
    int64_t m_accepted = -1;
    double m_accepted_height = 0.0;
    int64_t m_accepted_r = -1;
    int64_t m_last_r = -1;          // the R wave of the last beat placed from the history
    std::vector<float> m_history; // the last inputs, a ring (empty: none kept)
    size_t m_history_position = 0;
    std::vector<float> m_history_line;
    std::array<double, POLARITY_BEATS> m_leans{}; // of the last complexes placed from the history, a ring
    size_t m_lean_count = 0;
    size_t m_lean_next = 0;
    int64_t m_hold_until = -1; // detection value held below the lower threshold until here
    std::array<int64_t, 8> m_intervals{};
    int32_t m_interval_count = 0;
    int32_t m_interval_next = 0;
};
