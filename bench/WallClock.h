#pragma once
// The wall clock of the benchmarks that time their own work: the steady clock, which
// no change of the system time moves.
#include <chrono>

inline double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
