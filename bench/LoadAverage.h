#pragma once
// The one-minute load average, for the benchmarks that report the conditions
// they ran under; -1 where the system does not give it.
#include <cstdio>

inline double LoadAverage()
{
    double load = -1.0;
    if (FILE* f = std::fopen("/proc/loadavg", "r"))
    {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = -1.0;
        std::fclose(f);
    }
    return load;
}
