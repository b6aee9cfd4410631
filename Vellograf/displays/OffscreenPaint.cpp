/*
 * Runs one drawing callback over the whole client area, either into a fresh bitmap or into the
 * caller's buffer, which is then shown.
 */
#include "displays/OffscreenPaint.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

wxBitmap RenderOffscreen(const wxWindow& window, const OffscreenRender& render)
{
    const wxSize client = window.GetClientSize();
    if (client.x <= 0 || client.y <= 0)
        return wxBitmap();
    wxBitmap bitmap(client.x, client.y, 24);
    {
        wxMemoryDC dc(bitmap);
        render(dc, client.x, client.y);
    }
    return bitmap;
}

void PaintOffscreen(wxWindow& window, wxBitmap& buffer, const OffscreenRender& render)
{
    // The paint DC is made before the empty-area test because a paint handler has to create one
    // for each paint event.
    wxPaintDC dc(&window);
    const wxSize client = window.GetClientSize();
    if (client.x <= 0 || client.y <= 0)
        return;
    if (!buffer.IsOk() || buffer.GetWidth() != client.x || buffer.GetHeight() != client.y)
        buffer = wxBitmap(client.x, client.y, 24);
    {
        wxMemoryDC memory(buffer);
        render(memory, client.x, client.y);
    }
    dc.DrawBitmap(buffer, 0, 0, false);
}
