#pragma once
// One running extremum and where it stands, for the scans of the per-cycle
// measurements: a later value replaces it only when strictly beyond it, so the
// first of equal values met wins (and a value that is not a number never does).
#include <cstdint>

template <typename T>
struct CRunningExtremum
{
    T value;
    int64_t index;

    void Max(T v, int64_t i)
    {
        if (v > value)
        {
            value = v;
            index = i;
        }
    }
    void Min(T v, int64_t i)
    {
        if (v < value)
        {
            value = v;
            index = i;
        }
    }
};
