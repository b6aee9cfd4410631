#pragma once
// GTK draws every window inside the one native window of its top-level window:
// a repaint of a child draws the parents beneath it first (their backgrounds,
// a floating pane's title bar, the docking manager's paint). A window that
// paints itself opaque and whole many times a second (a live display) is
// better off with a native window of its own, which GTK repaints alone. GTK
// neither buffers nor clips such a window's paint: it keeps its picture in a
// CKeptPicture (KeptPicture.h), or its steps show on the screen.
#include <wx/window.h>

// Gives `window` its native window now if it has been realised, and each time
// GTK realises it again (after a reparenting: a pane floated or docked).
void PaintApartFromParents(wxWindow* window);

// Whether `window` has a native window of its own (false off GTK).
bool PaintsApartFromParents(const wxWindow* window);

// Clips `cairoContext`, the context of a paint of `window`, to what GDK was asked
// to repaint, which GDK does not clip a native window's paint to; nothing for any
// other window, whose paint GDK clips already (in that window's own place).
void ClipToRequestedRepaint(const wxWindow& window, void* cairoContext);
