#pragma once
// The pacing thread of the playback device: while the device plays it releases
// the device's frames per tick and then waits a tick. The wait can be cut short
// so that a stop does not have to sit out a whole (up to one second) tick.
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <wx/thread.h>

class CKymFileDevice;

class CFileThread : public wxThread
{
public:
    // A joinable thread: the device waits for it at its stop.
    explicit CFileThread(CKymFileDevice& device);
    ~CFileThread() override;

    // True while the loop runs.
    bool IsLooping() const { return m_looping.load(std::memory_order_acquire); }
    // Ends the current wait early (the device has cleared its playing flag).
    void Wake();

protected:
    ExitCode Entry() override;

private:
    CKymFileDevice& m_device;
    std::atomic<bool> m_looping{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
};
