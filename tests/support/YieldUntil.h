#pragma once
// Handles the toolkit's events until `done` holds (true), or until `limit` has
// passed (false). The X server applies a resize, a mapping or a paint when it
// gets to it, later on a loaded machine: a test waits for what that changes,
// never for a number of yields.
#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>

inline bool YieldUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        wxTheApp->ProcessIdle();
        wxTheApp->Yield(true);
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        wxMilliSleep(10);
    }
}
