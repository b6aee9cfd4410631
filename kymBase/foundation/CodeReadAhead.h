#pragma once
// Asks the system to read the code of every library the process has mapped,
// so that pages first run later are in memory before a large file's reads fill
// the disk's queue: a page faulted in behind them waits for all of them.
#include <cstddef>

// Returns the bytes of code mappings advised (0 where the process's map cannot
// be read). Costs next to nothing when the code is in memory already.
size_t ReadMappedCodeAhead();
