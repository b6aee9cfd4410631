#pragma once
// The small displays draw into a bitmap of their client size and copy it to the
// screen in one step, so nothing flickers while values change.
#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/window.h>

#include <functional>

using OffscreenRender = std::function<void(wxDC& dc, int width, int height)>;

// A new bitmap of the window's client size with the drawing in it (an invalid
// bitmap while the window has no area).
wxBitmap RenderOffscreen(const wxWindow& window, const OffscreenRender& render);
// The paint handler's work: draws into buffer (resized to the client area when
// needed) and copies it onto the window.
void PaintOffscreen(wxWindow& window, wxBitmap& buffer, const OffscreenRender& render);
