#pragma once
// The few entry points of the toolkit's 2D back end (cairo on GTK) the charts and
// the kept pictures of windows call directly. The library is always loaded with the toolkit but not linked by us, so
// they are looked up at run time; without them (another back end) `ok` is false and
// the charts draw through the toolkit alone.
struct CCairoMatrix
{
    double xx, yx, xy, yy, x0, y0;
};
struct CCairoRect
{
    double x, y, width, height;
};
struct CCairoRectInt
{
    int x, y, width, height;
};
struct CCairoRectList
{
    int status;
    CCairoRect* rectangles;
    int count;
};

struct CCairoApi
{
    // Surfaces and their pixels.
    void* (*getTarget)(void*) = nullptr;
    void* (*groupTarget)(void*) = nullptr;
    int (*surfaceType)(void*) = nullptr;
    int (*surfaceStatus)(void*) = nullptr;
    void* (*createSimilar)(void*, int, int, int) = nullptr;
    void* (*createSimilarImage)(void*, int, int, int) = nullptr;
    void* (*createImage)(int, int, int) = nullptr;
    void (*destroySurface)(void*) = nullptr;
    int (*imageFormat)(void*) = nullptr;
    unsigned char* (*imageData)(void*) = nullptr;
    int (*imageWidth)(void*) = nullptr;
    int (*imageHeight)(void*) = nullptr;
    int (*imageStride)(void*) = nullptr;
    void (*flush)(void*) = nullptr;
    void (*markDirty)(void*) = nullptr;
    void (*deviceOffset)(void*, double*, double*) = nullptr;
    void (*deviceScale)(void*, double*, double*) = nullptr;
    // Contexts.
    void* (*create)(void*) = nullptr;
    void (*destroy)(void*) = nullptr;
    void (*save)(void*) = nullptr;
    void (*restore)(void*) = nullptr;
    void (*getMatrix)(void*, CCairoMatrix*) = nullptr;
    void (*setSourceSurface)(void*, void*, double, double) = nullptr;
    void (*paint)(void*) = nullptr;
    void (*rectangle)(void*, double, double, double, double) = nullptr;
    void (*clip)(void*) = nullptr;
    void (*clipExtents)(void*, double*, double*, double*, double*) = nullptr;
    CCairoRectList* (*clipRectangles)(void*) = nullptr;
    void (*destroyRectangles)(CCairoRectList*) = nullptr;
    // Regions.
    int (*regionCount)(void*) = nullptr;
    void (*regionRectangle)(void*, int, CCairoRectInt*) = nullptr;
    void (*regionDestroy)(void*) = nullptr;
    bool ok = false;

    static constexpr int CONTENT_COLOR = 0x1000;
    static constexpr int SURFACE_IMAGE = 0;
    static constexpr int FORMAT_ARGB32 = 0;
    static constexpr int FORMAT_RGB24 = 1;
    static constexpr int STATUS_SUCCESS = 0;
    static constexpr int STATUS_CLIP_NOT_REPRESENTABLE = 22;

    static const CCairoApi& Get();

private:
    CCairoApi();
};

// Holds one reference to a cairo surface (null: none).
class CCairoSurface
{
public:
    CCairoSurface() = default;
    CCairoSurface(const CCairoSurface&) = delete;
    CCairoSurface& operator=(const CCairoSurface&) = delete;
    ~CCairoSurface() { Reset(); }

    void* Get() const { return m_surface; }
    // Takes over the reference passed in, releasing the one held.
    void Reset(void* surface = nullptr)
    {
        if (m_surface)
            CCairoApi::Get().destroySurface(m_surface);
        m_surface = surface;
    }

private:
    void* m_surface = nullptr;
};
