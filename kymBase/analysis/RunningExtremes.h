#pragma once
// The largest and smallest of a sequence of values with where each stands. A value
// replaces an extreme only when strictly beyond it, so the first of equal extremes
// stays; a value that is not a number never replaces one.
#include <cstdint>

template <typename T>
struct CRunningExtremes
{
    T largest;
    T smallest;
    int64_t largestAt;
    int64_t smallestAt;

    CRunningExtremes(T startLargest, T startSmallest, int64_t startAt)
        : largest(startLargest), smallest(startSmallest), largestAt(startAt), smallestAt(startAt)
    {
    }

    void Update(T v, int64_t at)
    {
        if (v > largest)
        {
            largest = v;
            largestAt = at;
        }
        if (v < smallest)
        {
            smallest = v;
            smallestAt = at;
        }
    }
};
