#pragma once
// What the kernel counts of this process's memory: a field of /proc/self/status.
#include <cstdlib>
#include <fstream>
#include <string>

// The field (VmRSS, RssAnon, RssFile, VmHWM, ...) in kB; -1 where the system has none.
inline long ProcessStatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + key.size());
    return -1;
}
