/*
 * Gathers the log banner's facts from uname() and /proc/meminfo; a source that cannot be read
 * leaves its fields at their defaults.
 */
#include "platform/SystemText.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstring>

namespace vgf
{
namespace
{
int64_t AvailableMemory()
{
    FILE* file = std::fopen("/proc/meminfo", "r");
    if (!file)
        return -1;
    int64_t bytes = -1;
    char line[256];
    while (std::fgets(line, sizeof line, file))
    {
        long long kib = 0;
        if (std::strncmp(line, "MemAvailable:", 13) == 0 && std::sscanf(line + 13, "%lld", &kib) == 1 && kib >= 0)
        {
            // The file counts in KiB: a value of 2048 becomes 2048 * 1024 = 2097152 bytes.
            bytes = static_cast<int64_t>(kib) * 1024;
            break;
        }
    }
    std::fclose(file);
    return bytes;
}
} // namespace

SSystemText QuerySystemText()
{
    SSystemText text;
    text.availableMemory = AvailableMemory();
    utsname u{};
    if (uname(&u) != 0)
        return text;
    text.name = u.sysname;
    text.description = text.name + " " + u.release + " " + u.machine;
    int major = -1, minor = -1;
    // Two numbers are optional: "7-rc" sets major to 7 and leaves minor at -1.
    const int read = std::sscanf(u.release, "%d.%d", &major, &minor);
    if (read >= 1)
        text.major = major;
    if (read >= 2)
        text.minor = minor;
    return text;
}
} // namespace vgf
