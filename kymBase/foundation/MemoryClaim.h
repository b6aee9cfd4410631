#pragma once
// Memory a reader is about to take for what a file announces: an expansion the
// format allows (a channel file whose header repeats every value F times), or a
// store sized from a count. The claim is checked against the memory the machine
// has available now, less what other readers have claimed and not yet filled,
// before anything is allocated; a file that asks for more is refused with a
// clear error instead of taking the machine's memory.
#include <cstdint>

class CMemoryClaim
{
public:
    // A reader may claim at most this share of the available memory (the rest is
    // the program's, the other readers' and the system's).
    static constexpr uint64_t SHARE_DIVISOR = 2;

    CMemoryClaim() = default;
    ~CMemoryClaim() { Release(); }
    CMemoryClaim(const CMemoryClaim&) = delete;
    CMemoryClaim& operator=(const CMemoryClaim&) = delete;

    // Claims `bytes` more; false (nothing more claimed) when the claims of every
    // reader would exceed AvailableBytes() / SHARE_DIVISOR.
    bool Claim(uint64_t bytes);
    // Gives the claim back (the memory is then in use and counted by the system).
    void Release();
    uint64_t GetBytes() const { return m_bytes; }

    // The memory available now: the kernel's estimate of what can be allocated
    // without swapping ("MemAvailable"), else the physical memory; the figure set
    // by SetAvailableForTesting when there is one.
    static uint64_t AvailableBytes();
    // Tests: pretend the machine has `bytes` available (0: the real figure again).
    static void SetAvailableForTesting(uint64_t bytes);

private:
    uint64_t m_bytes = 0;
};
