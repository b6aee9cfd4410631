#pragma once
// CPU time for the benchmarks that time their own work: unlike wall time it does not
// grow when other programs share the machine, and it counts the page faults a loop
// causes (system time) as that loop's cost.
#include <ctime>

inline double CpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The calling thread's CPU seconds.
inline double ThreadCpuSeconds()
{
    return CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

// The CPU seconds of every thread of the process.
inline double ProcessCpuSeconds()
{
    return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}
