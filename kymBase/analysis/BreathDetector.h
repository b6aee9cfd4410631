#pragma once
// The breaths of a recorded breathing signal (a volume, or an impedance or belt
// signal that rises on inspiration), as the respiration analysis takes them.
//
// A breath runs from one trough of the signal to the next, with one inspiration
// and one expiration between, and is no breath unless
// - it lasts at least the shortest breath (a setting: a breath a second is an
//   adult's limit; a rodent's is a few times faster). The swings are judged on the
//   signal averaged over the shortest breath, in which the cardiac ripple of an
//   impedance signal and the wiggles of noise cancel;
// - it rises and falls by a share of the depth of the breaths around it (the median
//   of the four before and the four after), not of the selection's largest swing,
//   which one artifact sets, nor of the breaths before it alone: a subject who
//   breathes shallower for a while is followed from the first shallow breath, and
//   a notch on a deep breath's slope is no breath of its own;
// - it lies in signal that can be read: where the signal ran past the recorder's
//   range and came straight back (wrapped round to the other end and back) the range
//   is put back; a spike (a few samples away and back) is taken out and its running
//   median put in its place; and a step no breath makes (the signal wrapping round
//   again and again, a sensor knocked) makes its surroundings unreadable, left out
//   and said so.
// Every swing is first taken for a breath; the one that fails its tests by most is
// joined to the breath beside it on its shallower side (the lower of two troughs
// ends a breath, the higher of two tops is its top), and so on until every breath
// left passes. The swings joined that were more than noise are counted, so the
// window can say what it left out.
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
    int32_t unwrapped = 0;   // ... the runs past the recorder's range put back (read, not left out)
    int32_t too_short = 0;   // ... the swings shorter than the shortest breath
    int32_t too_shallow = 0; // ... and those shallower than the breaths around them allow
};

class CBreathDetector
{
public:
    static constexpr double DEFAULT_SHORTEST_BREATH_MS = 1000.0;
    // Breaths on either side whose depths set a breath's level.
    static constexpr int NEIGHBOURS = 4;

    // `shortestMs`: no breath is shorter (a value not above 0 is the default);
    // `sensitivity` (2 .. 100): a breath rises and falls by at least 1.5 /
    // sensitivity of the depth of the breaths around it (0.3 at 5).
    CBreathDetector(float rate, double shortestMs, double sensitivity);

    // Takes the spikes out of volume[from, to) in place and finds the breaths of the
    // readable rest. Indices are volume's.
    SBreathFindings Find(CAutoMarkQueue& volume, int32_t from, int32_t to);

    int32_t ShortestBreathSamples() const { return m_shortest; }

private:
    void Clean(CAutoMarkQueue& v, int32_t from, int32_t to, SBreathFindings& out) const;

    float m_rate = 0.0f;
    int32_t m_shortest = 1; // samples
    double m_share = 0.3;
};
