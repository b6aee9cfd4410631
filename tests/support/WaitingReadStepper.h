#pragma once
// For recorders whose identification, start or capture waits for sub-frames while
// a test's clock stands: moves the recorder's clock whenever a read waits, until
// destroyed.
#include "platform/usb/SimulatedUsbRecorder.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

// Moves the recorder's clock by one step (1 ms unless told) each time a read
// waits, looking every `poll`. A read gets one step for each look at the clock,
// however long a busy machine keeps it from running once woken: stepping while
// it cannot read would overflow the recorder's buffer and drop what it waits for.
class CWaitingReadStepper
{
public:
    explicit CWaitingReadStepper(CSimulatedUsbRecorder& recorder, uint64_t stepMicroseconds = 1000,
                                 std::chrono::microseconds poll = std::chrono::microseconds(200))
        : m_recorder(recorder)
    {
        m_thread = std::thread([this, stepMicroseconds, poll] {
            while (!m_stop.load())
            {
                m_recorder.AdvanceClockForWaitingRead(stepMicroseconds);
                std::this_thread::sleep_for(poll);
            }
        });
    }
    ~CWaitingReadStepper()
    {
        m_stop = true;
        m_thread.join();
    }
    CWaitingReadStepper(const CWaitingReadStepper&) = delete;
    CWaitingReadStepper& operator=(const CWaitingReadStepper&) = delete;

private:
    CSimulatedUsbRecorder& m_recorder;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
