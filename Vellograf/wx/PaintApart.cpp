/*
 * Gives a window its own native GDK window and limits its paints to the area asked for. The GTK
 * and GDK functions are found by name at run time; where they are missing, the calls do nothing or
 * answer false. A window that GTK has not realised yet has no GDK window, so the work is repeated
 * at its create event.
 */
#include "wx/PaintApart.h"

#include "wx/CairoApi.h"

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
    // What a paint was asked to repaint (GTK 3.22 on).
    using ContextCall = void* (*)(void* context);
    // Not part of Ok(): without these two, native windows still work and only the clipping is left
    // out.
    ContextCall drawingContextOf = reinterpret_cast<ContextCall>(dlsym(RTLD_DEFAULT, "gdk_cairo_get_drawing_context"));
    ContextCall drawingClip = reinterpret_cast<ContextCall>(dlsym(RTLD_DEFAULT, "gdk_drawing_context_get_clip"));
};

const SGdk& Gdk()
{
    static const SGdk gdk;
    return gdk;
}

void* GdkWindowOf(const wxWindow* window)
{
    const SGdk& gdk = Gdk();
    // Null for a null or unrealised window, which the callers take as nothing to do.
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

void ClipToRequestedRepaint(const wxWindow& window, void* cairoContext)
{
    const SGdk& gdk = Gdk();
    const CCairoApi& cairo = CCairoApi::Get();
    if (!cairoContext || !cairo.ok || !gdk.drawingContextOf || !gdk.drawingClip || !PaintsApartFromParents(&window))
        return;
    void* drawing = gdk.drawingContextOf(cairoContext);
    void* region = drawing ? gdk.drawingClip(drawing) : nullptr;
    if (!region)
        return;
    // The rectangles gather in one path, so the single clip below keeps their union. A region
    // without rectangles leaves the path empty, and nothing is drawn.
    for (int i = 0, n = cairo.regionCount(region); i < n; ++i)
    {
        CCairoRectInt r{};
        cairo.regionRectangle(region, i, &r);
        cairo.rectangle(cairoContext, r.x, r.y, r.width, r.height);
    }
    // The clip region was handed over as a copy that the caller must free.
    cairo.regionDestroy(region);
    cairo.clip(cairoContext);
}
