#pragma once
// Runs work(0) .. work(count - 1) on up to as many threads as the process has cores
// (the calling thread among them) and returns when every call has finished. The
// calls must not touch each other's data.
#include <cstddef>
#include <functional>

void ParallelFor(size_t count, const std::function<void(size_t)>& work);

// The cores this process may run on (its processor affinity, which a taskset or a
// container's share narrows), at least 1: the number of workers that keep them
// busy without crowding them.
unsigned UsableCores();
