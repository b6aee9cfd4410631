#pragma once
// Simulated keys for one of our windows on a display that other test processes
// share. A simulated key goes to whichever window holds the display's input
// focus, and another process may take the focus at any moment: the key then
// reaches its window (and may do something there) while ours sees nothing.
// While this process holds the keyboard grab on its window, every key comes
// here whoever holds the focus, and the toolkit treats the window as focused;
// another process that wants keys waits for its own grab meanwhile.
//
// The grab is the toolkit's own (GDK's seat grab), found in the running
// process, so that the tests need no toolkit headers beyond wxWidgets.
#include "support/YieldUntil.h"

#include <wx/app.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <dlfcn.h>

#include <chrono>
#include <functional>

class CScopedKeyboardGrab
{
public:
    // Waits (handling events) until the grab is taken, at most `limit`.
    explicit CScopedKeyboardGrab(wxWindow& window, std::chrono::seconds limit = std::chrono::seconds(60))
    {
        const Api& api = GetApi();
        if (!api.IsComplete() || window.GetHandle() == nullptr)
            return;
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;)
        {
            wxTheApp->Yield(true);
            // The native window exists once the frame is shown; it must be mapped to take the grab.
            void* native = api.widget_get_window(window.GetHandle());
            if (native != nullptr)
            {
                void* seat = api.display_get_default_seat(api.window_get_display(native));
                if (seat != nullptr &&
                    api.seat_grab(seat, native, SEAT_CAPABILITY_KEYBOARD, 0, nullptr, nullptr, nullptr, nullptr) ==
                        GRAB_SUCCESS)
                {
                    m_seat = seat;
                    break;
                }
            }
            if (std::chrono::steady_clock::now() > end)
                return;
            wxMilliSleep(10);
        }
        // Let the toolkit take in the focus change that the grab brings: the
        // window's frame becomes the active one (it may be already).
        auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(&window));
        YieldUntil([top] { return top == nullptr || top->IsActive(); }, std::chrono::seconds(10));
    }

    ~CScopedKeyboardGrab()
    {
        if (m_seat != nullptr)
            GetApi().seat_ungrab(m_seat);
    }

    CScopedKeyboardGrab(const CScopedKeyboardGrab&) = delete;
    CScopedKeyboardGrab& operator=(const CScopedKeyboardGrab&) = delete;

    bool IsHeld() const { return m_seat != nullptr; }

    // Sends keys while the grab is held, through a simulator of their own. A
    // simulator whose connection to the display could not be opened (a busy
    // display server refuses one now and then) would send nothing without a
    // word: it is made again, within `limit`. False when no keys were sent.
    bool Send(const std::function<bool(wxUIActionSimulator&)>& keys,
              std::chrono::seconds limit = std::chrono::seconds(60)) const
    {
        if (!IsHeld())
            return false;
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;)
        {
            wxUIActionSimulator simulator;
            // Releasing a key that is not down changes nothing, and tells
            // whether the simulator could reach the display at all.
            if (simulator.KeyUp(WXK_SHIFT))
                return keys(simulator);
            if (std::chrono::steady_clock::now() > end)
                return false;
            wxMilliSleep(100);
        }
    }

private:
    // Values of the GDK 3 enumerations used here.
    static constexpr int SEAT_CAPABILITY_KEYBOARD = 1 << 3;
    static constexpr int GRAB_SUCCESS = 0;

    struct Api
    {
        void* (*widget_get_window)(void* widget) = nullptr;
        void* (*window_get_display)(void* window) = nullptr;
        void* (*display_get_default_seat)(void* display) = nullptr;
        int (*seat_grab)(void* seat, void* window, int capabilities, int owner_events, void* cursor,
                         const void* event, void* prepare, void* prepare_data) = nullptr;
        void (*seat_ungrab)(void* seat) = nullptr;

        bool IsComplete() const
        {
            return widget_get_window && window_get_display && display_get_default_seat && seat_grab && seat_ungrab;
        }
    };

    template <class F> static void Find(F& function, const char* name)
    {
        function = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    }

    static const Api& GetApi()
    {
        static const Api api = [] {
            Api a;
            Find(a.widget_get_window, "gtk_widget_get_window");
            Find(a.window_get_display, "gdk_window_get_display");
            Find(a.display_get_default_seat, "gdk_display_get_default_seat");
            Find(a.seat_grab, "gdk_seat_grab");
            Find(a.seat_ungrab, "gdk_seat_ungrab");
            return a;
        }();
        return api;
    }

    void* m_seat = nullptr;
};
