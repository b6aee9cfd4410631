#include "foundation/OrderedPieces.h"

#include <atomic>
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
    // Slot p % slots takes piece p once piece p - slots has been written.
    struct CSlot
    {
        std::atomic<int64_t> ready{-1}; // the piece the slot holds, made
        CPieceBuffer piece;
    };
    const size_t slots = 2 * workers;
    std::vector<CSlot> ring(slots);
    std::atomic<int64_t> next{0};
    std::atomic<int64_t> written{0}; // pieces written; `count` once a write failed
    std::atomic<bool> failed{false};
    const auto work = [&] {
        for (int64_t p = next.fetch_add(1); p < count; p = next.fetch_add(1))
        {
            const int64_t mustBeWritten = p - static_cast<int64_t>(slots) + 1;
            for (int64_t w = written.load(std::memory_order_acquire); w < mustBeWritten;
                 w = written.load(std::memory_order_acquire))
                written.wait(w, std::memory_order_acquire);
            if (failed.load(std::memory_order_acquire))
                return;
            CSlot& slot = ring[static_cast<size_t>(p) % slots];
            slot.piece.Clear();
            make(p, slot.piece);
            slot.ready.store(p, std::memory_order_release);
            slot.ready.notify_all();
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
        for (int64_t r = slot.ready.load(std::memory_order_acquire); r != p; r = slot.ready.load(std::memory_order_acquire))
            slot.ready.wait(r, std::memory_order_acquire);
        ok = write(slot.piece);
        // A failed write lets every waiting worker go: nothing more is made.
        failed.store(!ok, std::memory_order_release);
        written.store(ok ? p + 1 : count, std::memory_order_release);
        written.notify_all();
    }
    for (std::thread& thread : threads)
        thread.join();
    return ok;
}
