#pragma once
// The wave points of one averaged ECG beat: where the P wave, the QRS complex and the
// T wave begin, peak and end, as a reader of the trace puts them, by the methods and
// levels of the ECG settings.
//
// Readers judge a wave against the flat line beside it, not against one level for the
// whole beat: each side of a P or T wave is measured against the stretch where the
// trace bends onto its own baseline (a drifting line or a sunken ST segment does not
// move the wave's ends), the P and T waves point the way the trace shows whatever the
// QRS does, the T window ends where the beat's rate lets the next beat begin, and the
// P search begins after the previous beat's T wave. Durations that do not come from the
// settings are those of a human beat scaled by "Typical QRS width" against 80 ms, so
// that a mouse's beat is read at its own time scale.
#include "analysis/AutoMarkCalculation.h"

#include <vector>

#include <wx/string.h>

// What an averaged beat showed of the settings: a wave that runs past the stretch the
// settings search (the search then ends at its edge and the intervals come out short).
struct ECGWaveFit
{
    bool tWaveCut = false;    // the T wave runs past "Maximum R-T" (or the beat window)
    bool cycleCut = false;    // ... and the beat window ("Cycle Duration") ended first
    bool qrsWider = false;    // the QRS complex runs past 1.5 "Typical QRS width" from R
    bool pWaveCut = false;    // the P wave begins before "Maximum P-R"
    bool prePOnT = false;     // the "Pre-P Baseline" stretch lies on the previous beat's T wave
    bool Any() const { return tWaveCut || qrsWider || pWaveCut || prePOnT; }
};

class CECGWaveSearch
{
public:
    // `upright`: the averaged beat with its R wave pointing up (a lead whose R lies below
    // the isoelectric line turned over by the caller), R at int(rate x (maximum P-R +
    // pre-P baseline) / 1000), which the caller has checked lies inside it; `rrMs` the
    // group's mean R-R interval, 0 or below when not known.
    CECGWaveSearch(const CAutoMarkQueue& upright, float rate, const std::vector<double>& parameters, double rrMs);

    // Writes the eleven wave points (sample indices) into row[38 .. 48], which holds
    // at least 49 entries, every one inside the T window's end, in the order of the
    // waves; `fit` says which waves the settings could not hold.
    void Find(std::vector<double>& row, ECGWaveFit& fit) const;

    // The status note of a run: what most groups' beats showed of the settings (one
    // entry per group), and which setting to change; empty when they held the waves.
    static wxString FitNote(const std::vector<ECGWaveFit>& fits, const std::vector<double>& parameters);

private:
    struct CSide
    {
        int64_t index = 0;
        bool reached = false; // the trace reached the level before the end of the search
        double baseline = 0.0;
    };

    double Samples(double ms) const { return m_rate * ms / 1000.0; }
    // x ms of a human beat at this beat's time scale, in whole samples.
    int64_t Scaled(double ms) const;
    double Par(size_t k) const;
    int64_t Clamp(int64_t i) const;

    // The interior extreme of the broadly smoothed trace in [from, to) farthest from
    // `level`; its sign (+1 a peak, -1 a trough) in `sign`, -1 when there is none.
    // `only` other than 0 takes only extremes of that sign.
    int64_t FarthestExtreme(int64_t from, int64_t to, int64_t half, double level, int only, int& sign) const;
    // One side of a wave from its peak toward `far`, by a level pct % of the way from the
    // side's own baseline to the peak.
    CSide LevelSide(int64_t peak, int64_t far, int sign, double pct) const;
    // The extreme of the lightly smoothed trace within `half` of i, inside [from, to).
    int64_t Refine(int64_t i, int64_t half, int64_t from, int64_t to, int sign) const;

    const std::vector<double>& m_parameters;
    double m_rate;
    double m_rr;
    double m_scale;
    int64_t m_n;
    int64_t m_r;
    std::vector<double> m_u;  // the beat
    std::vector<double> m_yq; // smoothed over 6 ms (the QRS)
    std::vector<double> m_yl; // over 16 ms (the ends of P and T)
    std::vector<double> m_yw; // over 40 ms (which wave is P, which T)
    std::vector<double> m_dq; // slope of m_yq
    std::vector<double> m_d;  // the settings' derivative trace (Savitzky-Golay), for "dvdt zero"
    double m_band = 0.0;      // noise band of m_yl
    double m_raw_band = 0.0;  // noise band of the beat's own samples
    int64_t m_refine = 0;     // how far m_yl's smoothing moves a level crossing
    int64_t m_wide_reach = 0; // how far m_yw's smoothing carries a wave
    double m_slope_noise = 0.0;
};
