#pragma once
// Amplitude (from the RMS) of a filter's steady-state response to a unit sine of
// `cyclesPerSample`; `step` maps one input sample to one output sample and the
// first `settle` outputs are skipped.
#include <cmath>

template <class Step>
double SineAmplitude(Step&& step, double cyclesPerSample, int settle, int measure)
{
    double sumSquares = 0.0;
    for (int n = 0; n < settle + measure; ++n)
    {
        const double y = step(std::sin(2.0 * M_PI * cyclesPerSample * n));
        if (n >= settle)
            sumSquares += y * y;
    }
    return std::sqrt(2.0 * sumSquares / measure);
}
