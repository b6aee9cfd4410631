#pragma once
// Polls the toolkit's event loop, moving the first simulated recorder's clock a
// millisecond-step at a time, until the condition holds (at most five minutes:
// each step costs the condition's own work, a redraw for some, and a live
// result bar takes about half a minute of steps on an idle core, over a minute
// on two cores shared with other load).
#include "support/SimulatedUsb.h"

#include <wx/app.h>

#include <chrono>
#include <functional>
#include <thread>

inline bool WaitWhileRecording(CScopedSimulatedUsb* usb, const std::function<bool()>& ready)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (std::chrono::steady_clock::now() < end)
    {
        if (usb && !usb->Recorders().empty())
            usb->Recorders().front()->AdvanceClock(1000);
        wxTheApp->Yield(true);
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ready();
}
