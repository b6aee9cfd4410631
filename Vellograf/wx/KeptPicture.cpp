#include "wx/KeptPicture.h"

#include "wx/PaintApart.h"

#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <dlfcn.h>

#include <memory>

namespace
{
// Looked up in the running program: the toolkit draws with cairo on GTK 3.
struct SCairo
{
    template <typename F>
    static F Find(const char* name)
    {
        return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    }
    using Surface = void*;
    using Context = void*;
    Surface (*getTarget)(Context) = Find<Surface (*)(Context)>("cairo_get_target");
    Surface (*createSimilar)(Surface, int, int, int) =
        Find<Surface (*)(Surface, int, int, int)>("cairo_surface_create_similar");
    int (*surfaceStatus)(Surface) = Find<int (*)(Surface)>("cairo_surface_status");
    void (*surfaceDestroy)(Surface) = Find<void (*)(Surface)>("cairo_surface_destroy");
    Context (*create)(Surface) = Find<Context (*)(Surface)>("cairo_create");
    void (*destroy)(Context) = Find<void (*)(Context)>("cairo_destroy");
    void (*save)(Context) = Find<void (*)(Context)>("cairo_save");
    void (*restore)(Context) = Find<void (*)(Context)>("cairo_restore");
    void (*setSourceSurface)(Context, Surface, double, double) =
        Find<void (*)(Context, Surface, double, double)>("cairo_set_source_surface");
    void (*paint)(Context) = Find<void (*)(Context)>("cairo_paint");
    void (*rectangle)(Context, double, double, double, double) =
        Find<void (*)(Context, double, double, double, double)>("cairo_rectangle");
    void (*clip)(Context) = Find<void (*)(Context)>("cairo_clip");
    bool Ok() const
    {
        return getTarget && createSimilar && surfaceStatus && surfaceDestroy && create && destroy && save &&
               restore && setSourceSurface && paint && rectangle && clip;
    }
    // What GDK was asked to repaint, which it does not clip a native child
    // window's paint to (none where it cannot say).
    struct SRectangle
    {
        int x, y, width, height;
    };
    using Region = void*;
    void* (*drawingContextOf)(Context) = Find<void* (*)(Context)>("gdk_cairo_get_drawing_context");
    Region (*drawingClip)(void*) = Find<Region (*)(void*)>("gdk_drawing_context_get_clip");
    int (*regionCount)(Region) = Find<int (*)(Region)>("cairo_region_num_rectangles");
    void (*regionRectangle)(Region, int, SRectangle*) =
        Find<void (*)(Region, int, SRectangle*)>("cairo_region_get_rectangle");
    void (*regionDestroy)(Region) = Find<void (*)(Region)>("cairo_region_destroy");
    bool ClipToRepaint(Context context) const
    {
        if (!drawingContextOf || !drawingClip || !regionCount || !regionRectangle || !regionDestroy)
            return false;
        void* drawing = drawingContextOf(context);
        Region region = drawing ? drawingClip(drawing) : nullptr;
        if (!region)
            return false;
        for (int i = 0, n = regionCount(region); i < n; ++i)
        {
            SRectangle r{};
            regionRectangle(region, i, &r);
            rectangle(context, r.x, r.y, r.width, r.height);
        }
        regionDestroy(region);
        clip(context);
        return true;
    }
    static constexpr int CONTENT_COLOR = 0x1000;
};

const SCairo& Cairo()
{
    static const SCairo cairo;
    return cairo;
}
} // namespace

CKeptPicture::~CKeptPicture()
{
    Drop();
}

void CKeptPicture::Drop()
{
    if (m_surface)
        Cairo().surfaceDestroy(m_surface);
    m_surface = nullptr;
    m_bitmap = wxBitmap();
}

void CKeptPicture::Paint(wxDC& paint, const wxWindow& window, const std::function<void(wxDC&, const wxRegion*)>& draw)
{
    const wxSize size = window.GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    const SCairo& cairo = Cairo();
    void* target = cairo.Ok() ? paint.GetImpl()->GetCairoContext() : nullptr;
    if (size != m_size || (target == nullptr) != (m_surface == nullptr) || (!m_surface && !m_bitmap.IsOk()))
    {
        Drop();
        m_size = size;
        m_all_stale = true;
        if (target)
        {
            // A pixmap like the window: drawing into it and copying it stay on the server.
            m_surface = cairo.createSimilar(cairo.getTarget(target), SCairo::CONTENT_COLOR, size.x, size.y);
            if (cairo.surfaceStatus(m_surface) != 0)
            {
                cairo.surfaceDestroy(m_surface);
                m_surface = nullptr;
            }
        }
        if (!m_surface)
            // Drawn on a native child window, a bitmap without alpha shows black.
            m_bitmap.Create(size, 32);
    }
    if (m_stale.IsEmpty())
        m_all_stale = true;
    {
        std::unique_ptr<wxDC> into;
        if (m_surface)
        {
            void* context = cairo.create(m_surface);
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
    if (m_surface)
    {
        cairo.save(target);
        // Any other window's paint is clipped by GDK already, in its own place.
        if (PaintsApartFromParents(&window))
            cairo.ClipToRepaint(target);
        // Over, not in place of, what lies beyond it: the picture is opaque, and
        // outside it nothing is painted.
        cairo.setSourceSurface(target, m_surface, 0.0, 0.0);
        cairo.paint(target);
        cairo.restore(target);
    }
    else
        paint.DrawBitmap(m_bitmap, 0, 0);
}
