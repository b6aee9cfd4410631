#pragma once
// A QRS detector whose filters and windows are set in seconds, so that it finds the
// same beats whatever the sampling rate, and whose threshold follows the heights of
// the beats and of the noise it has seen, so that neither one large beat or artefact
// nor a quiet stretch leaves it deaf or blind for long.
//
// Spikes of one or two samples are taken out first (SpikeFilter.h): narrower than any
// QRS complex, they are no beats. Each sample is then band-passed (5 Hz high-pass,
// 15 Hz low-pass), differentiated, squared and averaged over an integration window of
// 150 ms; narrow complexes (a typical QRS width below 40 ms, as in rodents) move the
// band up and shorten every window in proportion. Every peak of that energy is a beat
// when it rises above the threshold outside the refractory time of the last beat,
// otherwise noise; the threshold lies a fraction of the way from the running noise
// level to the beat level (a fifth at sensitivity 2), the third lowest of the last
// eight beats' peaks, and falls while no beat comes for longer than 1.66 times the
// recent R-R interval (two seconds before that interval is known).
//
// A beat's place in time, from which its refractory time, its T-wave window and the
// R-R intervals are counted, is where its rise is steepest: its QRS complex, whatever
// T or P wave the energy of the complex ran into. The refractory time is the shortest
// interval the highest rate allows, or 0.35 of the recent R-R interval when that is
// longer: a second bump of a wide complex is not a beat. Within 0.45 s after a beat
// (a window fixed in time, whatever intervals the detector has seen; below a typical
// QRS width of 30 ms, a rodent's, it shortens with the square of the width), a peak
// that rises less than 0.6 as steeply as the last beats (their median, at first the
// first seconds') and bends less than 0.7 as sharply, or rises less than 0.8 as
// steeply and bends less than 0.6 as sharply, is a T wave, not a beat. Slope and bend
// are those of the signal band-passed up to 40 Hz, where a QRS complex keeps the fast
// deflections a T wave lacks, over the whole rise of the peak's energy. Anywhere, a
// peak rising less than a tenth as steeply as the beats is no beat unless a long wait
// lowered the threshold to it. A beat found only because a long wait lowered the
// threshold is taken 0.25 s later, unless a peak three times as large comes by then:
// the QRS complex whose P wave it was.
//
// The detection value Step returns is the energy over the threshold: 1 at the
// threshold, so a comparator at 1 (rise) and 0.5 (fall) sees the detector's own
// beats; it is held below 0.5 from each accepted beat to the end of its refractory
// time, on the falling side of every peak once it has been judged, on a T wave and
// while a beat waits to be taken. It belongs to the sample GetDelay() samples before
// the one given (the spike filter holds them back). The first two seconds learn the
// levels and give 0, unless Learn was given a stretch first.
#include "analysis/SpikeFilter.h"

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
    // One sample in, the detection value of the sample GetDelay() before it out (0
    // until that many have come).
    double Step(double x);
    // The end of the samples: each call runs one of the samples the spike filter
    // still holds through the detector (AcceptedBeat then tells, `value` takes its
    // detection value), false when none is left. Then Finish.
    bool Drain(double* value = nullptr);
    // The detection value of each of `count` samples, in line with them: Step over
    // them, then Drain. For a trace drawn under the samples.
    std::vector<double> Trace(const float* samples, size_t count);
    // After Drain: a peak the energy has begun to fall from is judged now (a beat at
    // the very end of a stretch), one still rising only once it has reached the
    // threshold. AcceptedBeat then tells.
    void Finish();
    // Index (counted in samples given to Step, from 0) of the energy peak of the beat
    // the last Step, Drain or Finish accepted, or -1.
    int64_t AcceptedBeat() const { return m_accepted; }
    // How far that beat's energy rose above its threshold (1 at the threshold).
    double AcceptedHeight() const { return m_accepted_height; }
    // How many samples the detection value lags behind the samples given.
    int32_t GetDelay() const { return m_spikes.GetDelay(); }

    // A detector that runs sample by sample (a computed channel) keeps the last second
    // or so of its input, so that it can place the R wave of each beat it accepts:
    // AcceptedR is then its index (counted like AcceptedBeat), else -1: on the wave
    // PointsDownward chooses, the beat's own complex counted.
    void KeepHistory();
    int64_t AcceptedR() const { return m_accepted_r; }

    // Where the complex of an accepted beat lies in the samples as the detector saw
    // them (spikes taken out: LastSample, or the history it keeps): the centre of its
    // high-passed energy near the beat's energy peak (`peak`, its index in `samples`),
    // and which of its waves is its R wave: `lean` is the height of that wave from the
    // median of the stretch around it (within 60 ms of the centre, scaled like the
    // window), above 0 for a wave above the median. Of a complex that rises above the
    // median and falls below it, each by at least half the other, the wave that comes
    // first is its R wave (an RS complex's R, however deep its S; the same wave with the
    // electrodes swapped); otherwise its larger one. `top` and `bottom` are its largest
    // and smallest samples within 60 ms of its centre, spikes riding on it taken out:
    // its R wave on a lead that points up, and on one that points down. The search
    // stays inside [first, last) (ComplexStretch tells which part of it is read);
    // centre -1 when that holds nothing.
    struct CComplex
    {
        int64_t centre = -1;
        double lean = 0.0;
        double height = 0.0; // its highest less its lowest sample there
        int64_t top = -1;
        int64_t bottom = -1;
    };
    CComplex LocateComplex(const float* samples, int64_t first, int64_t last, int64_t peak) const;
    // The samples [from, to) LocateComplex reads of [first, last) for a complex whose
    // energy peaks at `peak`.
    void ComplexStretch(int64_t peak, int64_t first, int64_t last, int64_t& from, int64_t& to) const;
    // How many samples have run through the detector, and the last of them, spikes
    // taken out: the samples its beats' indices count.
    int64_t GetSampleCount() const { return m_n; }
    float LastSample() const { return m_last_sample; }
    // Whether a lead's R waves point downward, judged over a stretch of complexes:
    // their median lean below 0 (when it is 0, their sum), once it passes a tenth of
    // their median height; until then the `direction` judged before holds (-1 down, 1
    // up; 0 before the first judgement, which takes the median's sign alone). A few odd
    // beats (ventricular ones, artefacts) among the others do not turn the lead over.
    static bool PointsDownward(const double* leans, const double* heights, size_t count, int& direction);
    // The complexes a lead's polarity is judged over.
    static constexpr size_t POLARITY_BEATS = 9;

    // The median of the last plausible intervals between beats, in samples; 0 until
    // three are known.
    double GetMedianInterval() const { return m_median_interval; }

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
    double Process(double x); // one sample after the spike filter
    void OpenCandidate(int64_t i, double energy); // a peak begins to rise at sample i
    // What the first seconds tell: the largest and the summed energy, the steepest
    // slope and the sharpest bend of the band-passed signal.
    struct CLearned
    {
        double largest = 0.0, sum = 0.0, steepest = 0.0, sharpest = 0.0;
        int64_t count = 0;
    };
    void Gather(double energy); // the sample just taken by Energy
    void TakeLearnedLevels();
    // How soon after a beat a peak must rise like a QRS to be one, in samples.
    int64_t GetTWaveLength() const;
    // The open peak came soon after a beat and, so far, rises too slowly for a QRS.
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
        int64_t steepest = 0; // where it is steepest: the beat's place in time
    };
    void ClassifyCandidate();
    void AcceptBeat(const CPeak& beat);
    int64_t LocateInHistory(int64_t peak);
    int64_t SamplesOf(double seconds) const; // scaled like the window

    CQrsDetectorSettings m_settings;
    CSpikeFilter m_spikes;
    double m_scale = 1.0;
    double m_fraction = 0.2;
    double m_low_cut = 5.0;
    double m_high_cut = 15.0;
    double m_slope_cut = 40.0;
    int32_t m_window = 1;
    double m_per_window = 1.0;
    double m_threshold_of_inverse = 0.0; // the threshold m_inverse_threshold is the inverse of
    double m_inverse_threshold = 0.0;
    double m_min_refractory = 0.0; // samples
    int64_t m_learn_length = 0;
    int64_t m_t_wave_length = 0;
    int64_t m_first_interval = 0; // the wait assumed before the R-R interval is known

    // Samples the spike filter still held at the end.
    std::vector<float> m_held;
    size_t m_held_next = 0;
    bool m_draining = false;

    // Signal path.
    float m_last_sample = 0.0f;
    Section m_high_pass, m_low_pass, m_slope_pass;
    bool m_started = false;
    double m_first = 0.0;    // the first sample: the filters start as if it had always been there
    double m_last_input = 0.0;
    double m_previous = 0.0; // last band-passed value
    double m_previous_wide = 0.0; // last value band-passed up to m_slope_cut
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
    // The steepest slope and sharpest bend since the energy last rose from a valley.
    double m_rise_slope = 0.0;
    double m_rise_curvature = 0.0;
    int64_t m_rise_steepest = 0;
    // The open peak: its height is the largest detection value of its samples
    // outside the refractory time, its slope and bend the steepest and sharpest of its
    // rise.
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
    double m_previous_slope = 0.0; // signed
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
    int64_t m_wait_from = 0; // where the wait for the next beat began: the last beat, or the levels learnt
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
    // The last plausible R-R intervals, a ring, and their median (0 until three are
    // known), which changes only when a beat is accepted.
    std::array<int64_t, 8> m_intervals{};
    int32_t m_interval_count = 0;
    int32_t m_interval_next = 0;
    double m_median_interval = 0.0;
};
