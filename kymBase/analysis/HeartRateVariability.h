#pragma once
// Heart-rate variability of an ECG analysis: the R-R interval series of the included
// beats, its slow trend removed by a centred moving average, the time-domain values
// (mean, SDNN, RMSSD, NN50, pNN50, extremes) and the band powers of its spectrum
// (the detrended series held at 4 Hz, 1600-point segments with a short raised-cosine
// taper, averaged power per 0.0025 Hz bin, LF 0.04-0.15 Hz and HF 0.15-0.40 Hz).
// SDNN and the spectrum take only the intervals whose whole window lies in the
// series: the first and last h have no trend to lose and are no values.
//
// The series falls into runs of intervals without a break: an excluded beat, a gap
// of beats not found and a block seam end a run, and no interval, successive
// difference, trend window or spectrum segment reaches from one run into the next.
// The spectrum takes the runs of at least two minutes, the least the LF band's
// slowest waves (25 s) need to be told from the trend; with none it is not made.
//
// Values that have no meaning for the series at hand (a heart rate from an interval
// of 0 ms, LF/HF with no HF power, SDNN and the band powers when the averaging window
// is wider than the series, so nothing was detrended, the band powers of a series
// without two minutes unbroken) are absent, and the report leaves them blank rather
// than printing "inf" or "nan", and says why the band powers are.
#include <wx/string.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/KymFFT.h"

// One detected beat as the interval series sees it.
struct HRVBeat
{
    bool included = false; // screened in
    double rTime = 0.0;    // time of the R peak, s
    bool gapAfter = false; // the interval to the next beat spans beats not found
    bool lastOfStretch = false; // no beat follows in its stretch of recording
    int32_t stretch = 0;        // beats of different stretches (blocks) never pair
};

class CHeartRateVariability
{
public:
    static constexpr int32_t SPECTRUM_BINS = 800;
    static constexpr int32_t SEGMENT_LENGTH = 1600;  // 400 s at 4 Hz
    static constexpr int32_t RESAMPLE_PERIOD_MS = 250;
    static constexpr int32_t TAPER_LENGTH = 10;
    static constexpr int32_t LF_FIRST_BIN = 16, LF_LAST_BIN = 60;
    static constexpr int32_t HF_FIRST_BIN = 60, HF_LAST_BIN = 160;
    static constexpr double BIN_WIDTH_HZ = 4.0 / SEGMENT_LENGTH;
    // The shortest run of intervals the spectrum takes.
    static constexpr double SPECTRUM_MIN_RUN_MS = 120000.0;

    enum class EOutcome
    {
        NoIntervals,   // nothing changed
        OneInterval,   // intervals and the detrended series kept, no statistics
        Done
    };

    // Intervals in ms between consecutive included beats of one stretch, in beat
    // order; an excluded beat, an interval that spans beats not found, and the end of
    // a stretch split the series into runs.
    // `starts`, when given, receives for each interval the index of the beat it follows;
    // `runs` the index of the first interval of each run.
    static std::vector<double> BuildRRIntervals(const std::vector<HRVBeat>& beats,
                                                std::vector<size_t>* starts = nullptr,
                                                std::vector<size_t>* runs = nullptr);
    // The intervals minus their centred moving average of 2 h + 1 values; an interval
    // whose window does not fit inside the series is its own trend (so h = 0, or h of
    // n / 2 and more, give all zeros).
    static std::vector<double> Detrend(const std::vector<double>& rr, int32_t halfWidth);
    // The detrended values held at 4 Hz on a time axis on which interval j lasts
    // trunc(meanRR + d(j)) ms; starts with the first value.
    static std::vector<float> Resample(const std::vector<double>& detrended, float meanRR);
    // w(k) = (1 - cos(k pi / 10)) / 2 at both ends over 10 points, 1 elsewhere.
    static std::vector<double> Window();

    // Builds everything from the intervals: Detrend, the statistics and the spectrum.
    // `runs` as BuildRRIntervals gives them; none: one run.
    EOutcome Calculate(std::vector<double> rr, int32_t halfWidth, std::vector<size_t> runs = {});
    // The spectrum and the band powers from the kept detrended runs of two minutes and
    // more (nothing when there is none).
    void CalculateSpectrum();

    // The spectrum as the power graph draws it: bin k at x = k / 800, its power over
    // 1.1 times the largest bin up the height (all 0 when there is no power).
    std::vector<std::pair<double, double>> PowerGraphPoints() const;
    // The band edges (bins 16, 60, 160) across the graph's width.
    static std::vector<double> BandMarkerPositions();

    // The fixed-format report of the last Calculate that reached Done.
    wxString Report() const;

    const std::vector<double>& GetRRIntervals() const { return m_rr; }
    const std::vector<double>& GetDetrended() const { return m_detrended; }
    const std::vector<double>& GetSpectrum() const { return m_spectrum; }
    int32_t GetHalfWidth() const { return m_half_width; }
    // True when at least one interval had its whole averaging window in its run.
    bool WindowFits() const;
    // The detrended values of the intervals that had their whole window, h to
    // n - h - 1 of each run, the runs one after the other: SDNN is theirs (empty when
    // none had).
    std::vector<double> DetrendedStretch() const;
    // The same of run k alone.
    std::vector<double> DetrendedStretchOfRun(size_t k) const;
    const std::vector<size_t>& GetRuns() const { return m_runs; }
    // The sum of the intervals of the longest run, ms.
    double LongestRunMs() const;
    // The successive differences within runs.
    size_t SuccessiveDifferenceCount() const { return m_steps; }

    float m_mean_rr = 0.0f;
    float m_mean_detrended_rr = 0.0f;
    float m_sdnn = 0.0f;
    float m_rmssd = 0.0f;
    int32_t m_nn50 = 0;
    double m_pnn50 = 0.0;
    double m_max_rr = 0.0;
    double m_min_rr = 0.0;
    float m_lf_power = 0.0f;
    float m_hf_power = 0.0f;

    // Absent when they would be non-finite or meaningless (see the file comment).
    std::optional<double> HeartRateMean() const;
    std::optional<double> HeartRateMin() const;
    std::optional<double> HeartRateMax() const;
    std::optional<double> SDNN() const;
    std::optional<double> RMSSD() const;
    std::optional<double> PNN50() const;
    std::optional<double> LFPower() const;
    std::optional<double> HFPower() const;
    std::optional<double> LFHFRatio() const;

private:
    // Intervals [first, end) of run k.
    std::pair<size_t, size_t> RunBounds(size_t k) const;
    double RunMs(size_t k) const;

    std::vector<double> m_rr;
    std::vector<size_t> m_runs = {0}; // first interval of each run
    size_t m_steps = 0;
    std::vector<double> m_detrended;
    std::vector<double> m_spectrum = std::vector<double>(SPECTRUM_BINS, 0.0);
    int32_t m_half_width = 0;
    bool m_spectrum_done = false;
    CKymFFT m_fft;
};
