#include "wx/KeptPicture.h"

#include "wx/CairoApi.h"
#include "wx/PaintApart.h"

#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <memory>

void CKeptPicture::Drop()
{
    m_surface.Reset();
    m_bitmap = wxBitmap();
}

void CKeptPicture::Paint(wxDC& paint, const wxWindow& window, const std::function<void(wxDC&, const wxRegion*)>& draw)
{
    const wxSize size = window.GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    const CCairoApi& cairo = CCairoApi::Get();
    void* target = cairo.ok ? paint.GetImpl()->GetCairoContext() : nullptr;
    if (size != m_size || (target == nullptr) != (m_surface.Get() == nullptr) || (!m_surface.Get() && !m_bitmap.IsOk()))
    {
        Drop();
        m_size = size;
        m_all_stale = true;
        if (target)
        {
            // A pixmap like the window: drawing into it and copying it stay on the server.
            m_surface.Reset(cairo.createSimilar(cairo.getTarget(target), CCairoApi::CONTENT_COLOR, size.x, size.y));
            if (cairo.surfaceStatus(m_surface.Get()) != CCairoApi::STATUS_SUCCESS)
                m_surface.Reset();
        }
        if (!m_surface.Get())
            // Drawn on a native child window, a bitmap without alpha shows black.
            m_bitmap.Create(size, 32);
    }
    if (m_stale.IsEmpty())
        m_all_stale = true;
    {
        std::unique_ptr<wxDC> into;
        if (m_surface.Get())
        {
            void* context = cairo.create(m_surface.Get());
            wxGraphicsContext* graphics = wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(context);
            // The graphics context holds its own reference.
            cairo.destroy(context);
            into = std::make_unique<wxGCDC>(graphics);
        }
        else
            into = std::make_unique<wxMemoryDC>(m_bitmap);
        // As a paint of the window would start.
        into->SetFont(window.GetFont());
        into->SetTextForeground(window.GetForegroundColour());
        into->SetBackground(wxBrush(window.GetBackgroundColour()));
        if (m_all_stale)
            draw(*into, nullptr);
        else
        {
            into->SetDeviceClippingRegion(m_stale);
            draw(*into, &m_stale);
        }
    }
    m_stale.Clear();
    m_all_stale = false;
    if (m_surface.Get())
    {
        cairo.save(target);
        ClipToRequestedRepaint(window, target);
        // Over, not in place of, what lies beyond it: the picture is opaque, and
        // outside it nothing is painted.
        cairo.setSourceSurface(target, m_surface.Get(), 0.0, 0.0);
        cairo.paint(target);
        cairo.restore(target);
    }
    else
        paint.DrawBitmap(m_bitmap, 0, 0);
}
