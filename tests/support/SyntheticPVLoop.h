#pragma once
// A synthetic pressure-volume recording of twelve beats (100 samples each) whose
// volumes rise beat by beat, as during a saline bolus: the normalised pressure
// (a triangle pulse from 0 to 1) and the normalised volume (a loop whose high and
// low levels grow). tests/fixtures/pvloop_calibration_oracle.py builds the same
// trace and gives the calibration's expected results. Sample 0 is the pressure
// peak. Piecewise linear, so that double arithmetic rounded to float matches the
// oracle's bit for bit.
#include <vector>

namespace synthetic_pv
{
constexpr int SAMPLES = 1200;
constexpr int PERIOD = 100;

inline double Pressure(int i)
{
    const int phi = (i + 30) % PERIOD;
    return phi < 30 ? phi / 30.0 : phi < 60 ? (60 - phi) / 30.0 : 0.0;
}

// The loop's low level is loBase + loStep x k (+ a little scatter) in beat k.
inline double Volume(int i, double loBase = 0.35, double loStep = 0.005)
{
    const int k = i / PERIOD;
    const int phi = (i + 30) % PERIOD;
    const double hi = 0.6 + 0.02 * k;
    const double lo = loBase + loStep * k + 0.01 * ((k * 7) % 3 - 1);
    if (phi < 10)
        return hi;
    if (phi < 40)
        return hi + (lo - hi) * (phi - 10) / 30.0;
    if (phi < 60)
        return lo;
    return lo + (hi - lo) * (phi - 60) / 40.0;
}

// The calibration chart's display values: pressure 0.5 + 0.5 x normalised,
// volume 0.5 x normalised.
inline void DisplayTraces(std::vector<float>& p, std::vector<float>& v)
{
    p.assign(SAMPLES, 0.0f);
    v.assign(SAMPLES, 0.0f);
    for (int i = 0; i < SAMPLES; ++i)
    {
        p[static_cast<size_t>(i)] = static_cast<float>(0.5 + 0.5 * Pressure(i));
        v[static_cast<size_t>(i)] = static_cast<float>(0.5 * Volume(i));
    }
}
} // namespace synthetic_pv
