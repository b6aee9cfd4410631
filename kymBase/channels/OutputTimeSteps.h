#pragma once
// Time steps of an output duration before the driver truncates them. The record
// keeps times as floats, so 1/100 s less 1 ms is stored a hair below 9 ms and a
// plain division gives 179.9999 steps of 50 us, which truncation makes 179: the
// output would run 100.6 Hz for 100 Hz. One part in a million is far above the
// float's error and far below any step.
inline double OutputTimeSteps(double seconds, double step)
{
    return seconds / step * (1.0 + 1e-6);
}
