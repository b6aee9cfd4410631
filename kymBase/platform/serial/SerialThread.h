#pragma once
// The reader of a serial source: a toolkit thread at the highest priority that
// runs the source's reader loop. It is joinable: the source's Stop wakes it and
// waits for it, so the thread never outlives the source it serves.
#include <wx/thread.h>

#include <atomic>

class CSerial;

class CSerialThread : public wxThread
{
public:
    explicit CSerialThread(CSerial& serial);

    // True while the loop runs.
    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }

protected:
    ExitCode Entry() override;

private:
    CSerial& m_serial;
    std::atomic<bool> m_running{false};
};
