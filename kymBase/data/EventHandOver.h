#pragma once
// Hands a new list of event definitions from the user-interface thread to the
// acquisition worker while a recording runs. The worker owns the list it
// evaluates; the user-interface thread never touches it. A new list waits in a
// slot that the worker looks at with one atomic load at the start of each step and
// takes, without ever waiting for the lock, when one is there. The lists the worker
// lets go are freed on the user-interface thread, at the next offer or with the
// hand-over.
#include "data/Event.h"

#include <atomic>
#include <mutex>
#include <vector>

class CEventHandOver
{
public:
    CEventHandOver() = default;
    // A copy or a move starts empty: a list waiting for one recording block is not
    // another block's.
    CEventHandOver(const CEventHandOver&) {}
    CEventHandOver& operator=(const CEventHandOver&) { return *this; }

    // User-interface thread: `events` replaces whatever waits (a list not yet taken
    // is dropped); the worker takes it at its next step.
    void Offer(std::vector<CEvent> events);
    // Drops a waiting list (worker stopped).
    void Drop();
    // Whether a list waits (either thread).
    bool IsWaiting() const { return m_waiting.load(std::memory_order_acquire); }

    // Worker: when a list waits, it becomes the running list and `definitions` its
    // copy as offered; an event whose definition equals the one it replaces, at the
    // same position, keeps its running state (counts, edge, armed). True when a list
    // was taken. Never blocks: while the other thread holds the slot, the list is
    // taken at a later step.
    bool TakeInto(std::vector<CEvent>& running, std::vector<CEvent>& definitions);

private:
    std::atomic<bool> m_waiting{false};
    std::mutex m_lock;
    // Under m_lock: the offered list (running copy and definitions), and after a
    // take the worker's previous lists, left here to be freed by the offering thread.
    std::vector<CEvent> m_running;
    std::vector<CEvent> m_definitions;
};
