#pragma once
// The breaths of a recorded breathing signal (a volume, or an impedance or belt
// signal that rises on inspiration), as the respiration analysis takes them.
//
// A breath runs from one trough of the signal to the next, with one inspiration
// and one expiration between, and is no breath unless
// - it lasts at least the shortest breath (a setting: a breath a second is an
//   adult's limit; a rodent's is a few times faster), so the cardiac ripple on an
//   impedance signal and the wiggles of noise are no breaths;
// - it rises and falls by a share of the depth of the recent breaths (the median
//   of the last eight), not of the selection's largest swing, which one artifact
//   sets; where no breath came for much longer than the recent ones, half that
//   share will do, and such a breath starts the level afresh, so a subject who
//   breathes shallower is followed;
// - it lies in signal that can be read: a spike (a few samples away and back) is
//   taken out and the line between its neighbours put in its place, and a step no
//   breath makes (the signal run out of the recorder's range and wrapped round, a
//   sensor knocked) makes its surroundings unreadable, left out and said so.
// Swings that fail the first two tests are joined to the breath they lie in (the
// lower of two troughs ends a breath) and counted, so the window can say what it
// left out. Within one stretch the detector keeps its recent breaths from piece to
// piece; a new stretch of recording gets a new detector.
#include "analysis/AutoMarkCalculation.h"

#include <cstdint>
#include <utility>
#include <vector>

struct SBreathFindings
{
    // The readable pieces of the analysed stretch, [from, to), and the troughs found in
    // each: breath k of a piece runs from its trough k to trough k + 1.
    std::vector<std::pair<int32_t, int32_t>> pieces;
    std::vector<CAutoMarkIndices> troughs;
    // What was left out: the stretches that could not be read, [from, to)...
    std::vector<std::pair<int32_t, int32_t>> unreadable;
    int32_t spikes = 0;      // ... the spikes taken out of the signal
    int32_t too_short = 0;   // ... the swings shorter than the shortest breath
    int32_t too_shallow = 0; // ... and those shallower than the recent breaths allow
};

class CBreathDetector
{
public:
    static constexpr double DEFAULT_SHORTEST_BREATH_MS = 1000.0;
    static constexpr int RECENT_BREATHS = 8;

    // `shortestMs`: no breath is shorter (a value not above 0 is the default);
    // `sensitivity` (2 .. 100): a breath rises and falls by at least 1.5 /
    // sensitivity of the recent breaths' depth (0.3 at 5).
    CBreathDetector(float rate, double shortestMs, double sensitivity);

    // Takes the spikes out of volume[from, to) in place and finds the breaths of the
    // readable rest. Indices are volume's.
    SBreathFindings Find(CAutoMarkQueue& volume, int32_t from, int32_t to);

    int32_t ShortestBreathSamples() const { return m_shortest; }

private:
    void Clean(CAutoMarkQueue& v, int32_t from, int32_t to, SBreathFindings& out) const;
    void FindInPiece(const CAutoMarkQueue& v, int32_t from, int32_t to, SBreathFindings& out);
    double Level() const { return m_level; }
    void Remember(double depth, int32_t duration);
    bool Overdue(int32_t duration) const;

    float m_rate = 0.0f;
    int32_t m_shortest = 1; // samples
    double m_share = 0.3;
    double m_floor = 0.0; // the least swing that is more than noise
    std::vector<double> m_depths, m_durations; // of the recent breaths, newest last
    double m_level = 0.0;                      // the median of m_depths
};
