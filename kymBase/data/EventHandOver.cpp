/*
 * Passes event lists between two threads through one slot with a mutex and a flag. Offer fills the
 * slot and raises the flag. TakeInto swaps the slot with the caller's lists and lowers it.
 */
#include "data/EventHandOver.h"

#include <algorithm>
#include <utility>

void CEventHandOver::Offer(std::vector<CEvent> events)
{
    // Copied and reset before locking, so the lock covers little more than swaps.
    std::vector<CEvent> running(events);
    for (CEvent& event : running)
        event.ResetCounts();
    std::vector<CEvent> oldRunning;
    std::vector<CEvent> oldDefinitions;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        oldRunning.swap(m_running);
        oldDefinitions.swap(m_definitions);
        m_running.swap(running);
        m_definitions.swap(events);
        m_waiting.store(true, std::memory_order_release);
    }
    // The lists dropped here are freed outside the lock.
}

void CEventHandOver::Drop()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_running.clear();
    m_definitions.clear();
    m_waiting.store(false, std::memory_order_release);
}

bool CEventHandOver::TakeInto(std::vector<CEvent>& running, std::vector<CEvent>& definitions)
{
    if (!m_waiting.load(std::memory_order_acquire))
        return false;
    std::unique_lock<std::mutex> hold(m_lock, std::try_to_lock);
    if (!hold.owns_lock())
        return false;
    // The new lists go in, the old ones stay behind in the slot.
    running.swap(m_running);
    definitions.swap(m_definitions);
    // The slot now holds the previous lists: with 3 new events and 2 old ones, only positions 0
    // and 1 are compared.
    const size_t kept = std::min({definitions.size(), m_definitions.size(), m_running.size()});
    for (size_t i = 0; i < kept; ++i)
        if (definitions[i].SameDefinition(m_definitions[i]))
            running[i].TakeRunningState(m_running[i]);
    // Cleared under the lock, so it cannot wipe out a newer Offer's flag.
    m_waiting.store(false, std::memory_order_release);
    return true;
}
