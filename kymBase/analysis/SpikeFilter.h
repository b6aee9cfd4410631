#pragma once
// Takes the spikes out of a signal before a beat detector sees them: a deviation of
// one or two samples that leaves and rejoins the signal in single steps, each far
// larger than any step of the signal around it (a monitor's pacing or switching
// spike, a bit error), is replaced by the straight line through its neighbours.
// A band-pass turns such a spike into a wave as wide as a QRS complex; taken out
// first, it is no beat, lifts no level and hides none. Nothing a heart makes moves
// that way: a QRS complex, however narrow, rises and falls over several samples, and
// the deflections of a burst of fast ones follow each other with no quiet between.
//
// Run sample by sample, the filter holds a sample back until everything that could
// make it part of a spike has come: Push returns samples in order, a fixed number of
// samples late (GetDelay). Apply does the same on a stretch at hand.
#include <cstddef>
#include <cstdint>
#include <vector>

class CSpikeFilter
{
public:
    // `rate` in samples per second; `qrsWidthMs` the typical QRS width: a spike is
    // narrower than half of it, and two samples at most.
    CSpikeFilter(double rate, double qrsWidthMs);

    // One sample in; true when a sample comes out (into `out`): the one GetDelay
    // samples before this one, cleaned.
    bool Push(float x, float& out);
    // The samples still held, in order (the end of the signal); the filter is then empty.
    std::vector<float> Drain();
    // How many samples Push holds back.
    int32_t GetDelay() const { return m_reach + 2; }
    // Cleans `count` samples in place.
    void Apply(float* samples, size_t count) const;
    // After Apply (or Push), takes out the spikes that ride on a complex, where the
    // signal around is not quiet: one or two samples that leave the line of their
    // neighbours by several times the steps beside them. For placing R on a complex
    // already found, not for detecting one: a single sample that tall is no R wave.
    void ApplyRiding(float* samples, size_t count) const;

private:
    // Whether the `length` samples from `at` (indices into `y`, which must hold `m_reach`
    // samples either side) are a spike; if so they are replaced.
    bool Remove(float* y, int64_t at, int32_t length) const;
    // How clearly the `length` samples from `at` are a spike riding on a complex (its
    // height over the steps beside it), 0 when they are none or lower than `least`.
    double RidingScore(const float* y, int64_t at, int32_t length, double least) const;
    int32_t m_reach = 3;       // steps either side that must be quiet
    int32_t m_longest = 2;     // the longest spike, in samples
    std::vector<float> m_ring; // the last samples, twice over, newest at m_position - 1
    int64_t m_count = 0;       // samples pushed
    int64_t m_position = 0;    // where the next one goes
};
