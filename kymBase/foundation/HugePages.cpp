/*
 * Maps anonymous memory straight from the kernel and wraps it in a movable owner. The buffer picks
 * its path by size: large requests go through the aligned huge-page mapping, small ones through a
 * plain mapping in system pages. Either way the rounded length is kept beside the requested one,
 * because unmapping needs the former.
 */
#include "foundation/HugePages.h"

#include <new>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

void AdviseHugePages(void* start, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    // Only a hint: without huge pages the memory works the same, with more page faults.
    madvise(start, bytes, MADV_HUGEPAGE);
#endif
}

void* MapHugePages(size_t bytes)
{
    // One huge page extra guarantees an aligned start somewhere inside; the ends are then
    // unmapped. With 2 MiB asked and a mapping from 0x300000 to 0x700000, the aligned start is
    // 0x400000, and 1 MiB is cut at each end.
    const size_t align = HUGE_PAGE_BYTES;
    void* raw = mmap(nullptr, bytes + align, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = RoundUpTo(start, align);
    if (aligned > start)
        munmap(raw, aligned - start);
    const uintptr_t tail = aligned + bytes;
    if (start + bytes + align > tail)
        munmap(reinterpret_cast<void*>(tail), start + bytes + align - tail);
    AdviseHugePages(reinterpret_cast<void*>(aligned), bytes);
    return reinterpret_cast<void*>(aligned);
}

CMappedBuffer::CMappedBuffer(size_t bytes)
{
    if (bytes == 0)
        return;
    if (bytes >= HUGE_PAGE_BYTES)
    {
        // 3 MiB asked maps 4 MiB, while Size() still reports 3 MiB.
        m_mapped = RoundUpTo(bytes, HUGE_PAGE_BYTES);
        m_data = static_cast<uint8_t*>(MapHugePages(m_mapped));
    }
    else
    {
        m_mapped = RoundUpTo(bytes, static_cast<size_t>(sysconf(_SC_PAGESIZE)));
        void* data = mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data == MAP_FAILED)
            throw std::bad_alloc();
        m_data = static_cast<uint8_t*>(data);
    }
    m_size = bytes;
}

CMappedBuffer::~CMappedBuffer() { Release(); }

CMappedBuffer::CMappedBuffer(CMappedBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_mapped(std::exchange(other.m_mapped, 0))
{
}

CMappedBuffer& CMappedBuffer::operator=(CMappedBuffer&& other) noexcept
{
    if (this != &other)
    {
        // The old mapping must go before its address is overwritten, or it would leak.
        Release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, 0);
    }
    return *this;
}

void CMappedBuffer::Release()
{
    if (m_data != nullptr)
        munmap(m_data, m_mapped);
    m_data = nullptr;
    m_size = 0;
    m_mapped = 0;
}
