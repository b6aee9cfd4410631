#pragma once
// For recorders whose identification or start waits for sub-frames while a test's
// clock stands: moves the recorder's clock whenever a read waits, until destroyed.
#include "platform/usb/SimulatedUsbRecorder.h"

#include <atomic>
#include <chrono>
#include <thread>

// Moves the recorder's clock by 1 ms whenever a read waits.
class CWaitingReadStepper
{
public:
    explicit CWaitingReadStepper(CSimulatedUsbRecorder& recorder) : m_recorder(recorder)
    {
        m_thread = std::thread([this] {
            while (!m_stop.load())
            {
                if (m_recorder.GetWaitingReads() > 0)
                    m_recorder.AdvanceClock(1000);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    ~CWaitingReadStepper()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    CSimulatedUsbRecorder& m_recorder;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
