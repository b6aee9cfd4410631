#include "acquisition/FileThread.h"

#include <chrono>

#include "acquisition/PlaybackDevice.h"

CFileThread::CFileThread(CKymFileDevice& device) : wxThread(wxTHREAD_JOINABLE), m_device(device)
{
}

CFileThread::~CFileThread() = default;

void CFileThread::Wake()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wake.notify_all();
}

wxThread::ExitCode CFileThread::Entry()
{
    using Clock = std::chrono::steady_clock;
    m_looping.store(true, std::memory_order_release);
    const Clock::time_point start = Clock::now();
    const int64_t tick = std::max(m_device.m_tick_ms, 1);
    while (m_device.IsPlaying())
    {
        const int64_t elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        m_device.ReleaseDue(elapsed);
        // Wait until the next tick begins, or until the device stops playing.
        const Clock::time_point next = start + std::chrono::milliseconds((elapsed / tick + 1) * tick);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait_until(lock, next, [this] { return !m_device.IsPlaying(); });
    }
    m_device.m_playing.store(false, std::memory_order_release);
    m_looping.store(false, std::memory_order_release);
    return nullptr;
}
