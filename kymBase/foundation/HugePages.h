#pragma once
// Large anonymous memory in huge pages. Written for the first time, a huge page
// costs one fault and one clearing where 512 small pages cost 512; given back,
// it is one page to free, so the process's memory map is held far more briefly
// (a thread that allocates meanwhile waits for that map).
#include <cstddef>
#include <cstdint>

// The size and alignment of one huge page.
constexpr size_t HUGE_PAGE_BYTES = size_t{2} << 20;

// n rounded up to a multiple of step.
constexpr size_t RoundUpTo(size_t n, size_t step)
{
    return (n + step - 1) / step * step;
}

// A fresh mapping of `bytes` (a multiple of HUGE_PAGE_BYTES) that starts on a
// huge-page boundary, advised to use huge pages. Throws std::bad_alloc.
void* MapHugePages(size_t bytes);
// Advises the kernel to back a range with huge pages; only a hint.
void AdviseHugePages(void* start, size_t bytes);

// A buffer of its own mapping, uninitialised (it reads as zeros), given back when
// it goes; in huge pages from HUGE_PAGE_BYTES on.
class CMappedBuffer
{
public:
    CMappedBuffer() = default;
    // Throws std::bad_alloc.
    explicit CMappedBuffer(size_t bytes);
    ~CMappedBuffer();
    CMappedBuffer(CMappedBuffer&& other) noexcept;
    CMappedBuffer& operator=(CMappedBuffer&& other) noexcept;
    CMappedBuffer(const CMappedBuffer&) = delete;
    CMappedBuffer& operator=(const CMappedBuffer&) = delete;

    uint8_t* Data() const { return m_data; }
    // The bytes asked for (0 when empty).
    size_t Size() const { return m_size; }

private:
    void Release();

    uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_mapped = 0;
};
