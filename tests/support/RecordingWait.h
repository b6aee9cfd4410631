#pragma once
// Polls the toolkit's event loop, moving the first simulated recorder's clock a
// step at a time (a millisecond unless asked), until the condition holds (at
// most five minutes). Each step costs the condition's own work, a redraw for
// some: a wait for seconds of recording should take larger steps, or a loaded
// machine runs out of the five minutes.
#include "support/SimulatedUsb.h"

#include <wx/app.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

inline bool WaitWhileRecording(CScopedSimulatedUsb* usb, const std::function<bool()>& ready,
                               uint64_t stepMicroseconds = 1000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (std::chrono::steady_clock::now() < end)
    {
        if (usb && !usb->Recorders().empty())
            usb->Recorders().front()->AdvanceClock(stepMicroseconds);
        wxTheApp->Yield(true);
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ready();
}
