#include "foundation/OrderedPieces.h"

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

bool MakeAndWriteInOrder(int64_t count, size_t workers, const std::function<void(int64_t, CPieceBuffer&)>& make,
                         const std::function<bool(const CPieceBuffer&)>& write)
{
    workers = std::min<size_t>(workers, static_cast<size_t>(std::max<int64_t>(count, 0)));
    if (workers <= 1)
    {
        CPieceBuffer piece;
        for (int64_t p = 0; p < count; ++p)
        {
            piece.Clear();
            make(p, piece);
            if (!write(piece))
                return false;
        }
        return true;
    }
    // Slot p % slots takes piece p once it is free for it (piece p - slots written).
    // Each slot is handed between one worker and the writer alone: a written piece
    // wakes only the worker waiting for its slot, not every worker.
    constexpr int64_t STOP = std::numeric_limits<int64_t>::max();
    struct CSlot
    {
        std::atomic<int64_t> ready{-1}; // the piece the slot holds, made
        std::atomic<int64_t> free{0};   // the piece the slot may take next; STOP once a write failed
        CPieceBuffer piece;
    };
    const size_t slots = 2 * workers;
    std::vector<CSlot> ring(slots);
    for (size_t s = 0; s < slots; ++s)
        ring[s].free.store(static_cast<int64_t>(s), std::memory_order_relaxed);
    std::atomic<int64_t> next{0};
    const auto work = [&] {
        for (int64_t p = next.fetch_add(1, std::memory_order_relaxed); p < count;
             p = next.fetch_add(1, std::memory_order_relaxed))
        {
            CSlot& slot = ring[static_cast<size_t>(p) % slots];
            int64_t free = slot.free.load(std::memory_order_acquire);
            for (; free < p; free = slot.free.load(std::memory_order_acquire))
                slot.free.wait(free, std::memory_order_acquire);
            if (free == STOP)
                return;
            slot.piece.Clear();
            make(p, slot.piece);
            slot.ready.store(p, std::memory_order_release);
            slot.ready.notify_one();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (size_t t = 0; t < workers; ++t)
        threads.emplace_back(work);
    bool ok = true;
    for (int64_t p = 0; p < count && ok; ++p)
    {
        CSlot& slot = ring[static_cast<size_t>(p) % slots];
        for (int64_t r = slot.ready.load(std::memory_order_acquire); r != p;
             r = slot.ready.load(std::memory_order_acquire))
            slot.ready.wait(r, std::memory_order_acquire);
        ok = write(slot.piece);
        if (ok)
        {
            slot.free.store(p + static_cast<int64_t>(slots), std::memory_order_release);
            slot.free.notify_all();
        }
    }
    if (!ok)
    {
        // A failed write lets every waiting worker go: nothing more is made.
        for (CSlot& slot : ring)
        {
            slot.free.store(STOP, std::memory_order_release);
            slot.free.notify_all();
        }
    }
    for (std::thread& thread : threads)
        thread.join();
    return ok;
}
