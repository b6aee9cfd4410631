#include "wx/PaintApart.h"

#include <dlfcn.h>

namespace
{
// Looked up in the running program, which the toolkit links against GTK 3.
struct SGdk
{
    using WindowOf = void* (*)(void* widget);
    using WindowCall = int (*)(void* window);
    WindowOf windowOf = reinterpret_cast<WindowOf>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    WindowCall ensureNative = reinterpret_cast<WindowCall>(dlsym(RTLD_DEFAULT, "gdk_window_ensure_native"));
    WindowCall hasNative = reinterpret_cast<WindowCall>(dlsym(RTLD_DEFAULT, "gdk_window_has_native"));
    bool Ok() const { return windowOf && ensureNative && hasNative; }
};

const SGdk& Gdk()
{
    static const SGdk gdk;
    return gdk;
}

void* GdkWindowOf(const wxWindow* window)
{
    const SGdk& gdk = Gdk();
    return window && window->GetHandle() && gdk.Ok() ? gdk.windowOf(window->GetHandle()) : nullptr;
}

void EnsureNative(wxWindow* window)
{
    if (void* gdkWindow = GdkWindowOf(window))
        Gdk().ensureNative(gdkWindow);
}
} // namespace

void PaintApartFromParents(wxWindow* window)
{
    if (!window)
        return;
    EnsureNative(window);
    // The create event of a child passes up through its parents.
    window->Bind(wxEVT_CREATE, [window](wxWindowCreateEvent& event) {
        if (event.GetWindow() == window)
            EnsureNative(window);
        event.Skip();
    });
}

bool PaintsApartFromParents(const wxWindow* window)
{
    void* gdkWindow = GdkWindowOf(window);
    return gdkWindow && Gdk().hasNative(gdkWindow);
}
