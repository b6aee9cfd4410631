/*
 * Keeps one process-wide total of claimed bytes, which all claim objects add to and subtract from
 * under a lock. Each object remembers its own part, so its release takes back exactly what it
 * added. Nothing is allocated here: a claim is only bookkeeping.
 */
#include "foundation/MemoryClaim.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace
{
std::mutex g_lock;
uint64_t g_claimed = 0; // under g_lock
// Read without g_lock, hence atomic; 0 means no test figure is set.
std::atomic<uint64_t> g_testAvailable{0};

uint64_t PhysicalBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) : 0;
}

// "MemAvailable: <n> kB" of /proc/meminfo; 0 when it cannot be read.
uint64_t KernelAvailableBytes()
{
    FILE* file = std::fopen("/proc/meminfo", "r");
    if (!file)
        return 0;
    char line[256];
    uint64_t bytes = 0;
    while (std::fgets(line, sizeof line, file))
    {
        unsigned long long kb = 0;
        if (std::strncmp(line, "MemAvailable:", 13) == 0 && std::sscanf(line + 13, "%llu", &kb) == 1)
        {
            bytes = static_cast<uint64_t>(kb) * 1024u;
            break;
        }
    }
    std::fclose(file);
    return bytes;
}
} // namespace

uint64_t CMemoryClaim::AvailableBytes()
{
    const uint64_t test = g_testAvailable.load(std::memory_order_acquire);
    if (test != 0)
        return test;
    const uint64_t available = KernelAvailableBytes();
    return available != 0 ? available : PhysicalBytes();
}

void CMemoryClaim::SetAvailableForTesting(uint64_t bytes)
{
    g_testAvailable.store(bytes, std::memory_order_release);
}

bool CMemoryClaim::Claim(uint64_t bytes)
{
    // Worked out before the lock is taken, so other claims do not wait for the read of
    // /proc/meminfo.
    const uint64_t limit = AvailableBytes() / SHARE_DIVISOR;
    const std::lock_guard<std::mutex> hold(g_lock);
    // The first test keeps limit - bytes from wrapping below zero. With a limit of 8 GB and 5 GB
    // claimed, 4 GB more is refused because 5 > 8 - 4.
    if (bytes > limit || g_claimed > limit - bytes)
        return false;
    g_claimed += bytes;
    m_bytes += bytes;
    return true;
}

void CMemoryClaim::Release()
{
    // A second release, or one without a claim, changes nothing.
    if (m_bytes == 0)
        return;
    const std::lock_guard<std::mutex> hold(g_lock);
    g_claimed -= m_bytes;
    m_bytes = 0;
}
