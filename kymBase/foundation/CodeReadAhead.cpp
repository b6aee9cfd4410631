/*
 * Walks the process's own memory map and gives the advice MADV_WILLNEED for each executable
 * mapping of a file, adding up the lengths that were accepted.
 */
#include "foundation/CodeReadAhead.h"

#include <cstdio>

#include <sys/mman.h>

size_t ReadMappedCodeAhead()
{
    return ReadMappedCodeAhead([](void* start, size_t length, int advice) { return madvise(start, length, advice); });
}

size_t ReadMappedCodeAhead(const std::function<int(void* start, size_t length, int advice)>& advise)
{
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    if (maps == nullptr)
        return 0;
    size_t advised = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, maps) != nullptr)
    {
        unsigned long start = 0;
        unsigned long end = 0;
        char perms[8] = {};
        int pathAt = 0;
        // sscanf does not count %n, so pathAt == 0 shows that parsing stopped before the path. For
        // an anonymous mapping pathAt lands on the line's end, where the '/' test below fails.
        if (std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %n", &start, &end, perms, &pathAt) < 3 || pathAt == 0)
            continue;
        // Executable pages of a file: the libraries' and the program's code.
        if (perms[2] != 'x' || line[pathAt] != '/' || end <= start)
            continue;
        if (advise(reinterpret_cast<void*>(start), end - start, MADV_WILLNEED) == 0)
            advised += end - start;
    }
    std::fclose(maps);
    return advised;
}
