#pragma once
// The running system as the log banner names it, read from the kernel without
// starting any program (a child process per question cost seconds at start-up).
#include <cstdint>
#include <string>

namespace vgf
{
struct SSystemText
{
    std::string name;        // the kernel's name, e.g. "Linux"
    std::string description; // name, release and machine, as `uname -s -r -m` prints them
    int major = -1;          // the release's leading numbers; -1 where there are none
    int minor = -1;
    // Memory available to programs without swapping ("MemAvailable" of /proc/meminfo),
    // in bytes; -1 when it cannot be read.
    int64_t availableMemory = -1;
};

SSystemText QuerySystemText();
} // namespace vgf
