#pragma once
// Asks the system to read the code of every library the process has mapped,
// so that pages first run later are in memory before a large file's reads fill
// the disk's queue: a page faulted in behind them waits for all of them.
#include <cstddef>
#include <functional>

// Returns the bytes of code mappings advised (0 where the process's map cannot
// be read). Costs next to nothing when the code is in memory already.
size_t ReadMappedCodeAhead();

// The same through `advise`, called as madvise(start, length, advice) would be
// for each range (0 when the system took it): what is asked of the system can
// be watched where how soon the system answers cannot.
size_t ReadMappedCodeAhead(const std::function<int(void* start, size_t length, int advice)>& advise);
