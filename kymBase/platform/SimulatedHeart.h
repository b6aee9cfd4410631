#pragma once
// The heart of the subject the simulated devices measure: a resting rhythm
// whose rate drifts slowly and rises on every inspiration (respiratory sinus
// arrhythmia), and the breathing that drives it. The rate is a sum of two
// sines about its mean, so the beat count up to any moment is known in closed
// form: beat k falls where the count reaches k. With both periods dividing a
// stretch of time (the demonstration file's minute), that stretch holds a
// whole number of beats and breaths and can be played again without a seam.
//
// Pure arithmetic on a time in seconds; no clock, no state, any thread.

struct SimulatedHeartRhythm
{
    double mean_rate = 72.0;          // beats per minute
    double slow_swing = 1.5;          // beats per minute either side, over slow_period
    double slow_period = 60.0;        // seconds
    double breath_swing = 2.5;        // beats per minute either side, over one breath
    double breaths_per_minute = 15.0;
};

class CSimulatedHeart
{
public:
    explicit CSimulatedHeart(const SimulatedHeartRhythm& rhythm = {});

    const SimulatedHeartRhythm& GetRhythm() const { return m_rhythm; }
    // The rate at time t (s), beats per minute.
    double RateAt(double t) const;
    // Beats from time 0 to t (the first beat at 0 is beat 0): at a beat
    // time the count is a whole number.
    double BeatsAt(double t) const;
    // The time (s) of beat k (k = 0 at time 0; negative k before it).
    double BeatTime(long long k) const;
    // The breathing at time t: 0 at the start of each breath, rising through
    // inspiration to 1 at the breath's middle and back to 0 (a raised cosine,
    // so that the lung volume it stands for has no corner).
    double BreathAt(double t) const;
    // Seconds per breath.
    double BreathPeriod() const { return 60.0 / m_rhythm.breaths_per_minute; }

private:
    SimulatedHeartRhythm m_rhythm;
};
