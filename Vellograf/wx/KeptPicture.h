#pragma once
// The picture of a window that GTK neither buffers nor clips to what was
// invalidated (one with a native window of its own, see PaintApart.h): each
// paint there draws straight to the screen and over all of the window, so
// drawing the picture in place would show its steps (the background first,
// then what lies on it). It is kept here instead, on the display server where
// it can be, drawn again only where it changed, and shown whole.
#include "wx/CairoApi.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/region.h>
#include <wx/window.h>

#include <functional>

class CKeptPicture
{
public:
    CKeptPicture() = default;
    CKeptPicture(const CKeptPicture&) = delete;
    CKeptPicture& operator=(const CKeptPicture&) = delete;

    // What must be drawn again at the next paint.
    void MarkStale(const wxRect& rect) { m_stale.Union(rect); }
    void MarkAllStale() { m_all_stale = true; }

    // At a paint of `window`: `draw` draws the stale parts into the picture of
    // its client area (their region; none for all of it), then the picture is
    // shown on `paint` where the window is repainted. A paint that nothing
    // marked (the window shown or uncovered) draws it all, as what it shows may
    // have changed unmarked.
    void Paint(wxDC& paint, const wxWindow& window, const std::function<void(wxDC&, const wxRegion*)>& draw);

    // Whether the picture is kept on the display server (false: in a bitmap).
    bool IsOnServer() const { return m_surface.Get() != nullptr; }

private:
    void Drop();

    CCairoSurface m_surface;     // the server's picture, when the paint has one to match
    wxBitmap m_bitmap;           // otherwise
    wxSize m_size;
    wxRegion m_stale;
    bool m_all_stale = true;
};
