/*
 * Fills a table of cairo function pointers by name from the libraries already loaded into the
 * process. The table is built once, on the first call of Get, and is constant afterwards. One
 * missing name clears `ok`, so callers test that flag before they use the pointers.
 */
#include "wx/CairoApi.h"

#include <dlfcn.h>

#include <type_traits>

CCairoApi::CCairoApi()
{
    // dlsym gives an untyped address that is cast to the member's own type, so the signatures
    // declared in the header must match cairo's exactly.
    auto find = [this](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(RTLD_DEFAULT, name));
        ok = ok && fn != nullptr;
    };
    // Must come before the lookups, which can only turn it false.
    ok = true;
    find(getTarget, "cairo_get_target");
    find(groupTarget, "cairo_get_group_target");
    find(surfaceType, "cairo_surface_get_type");
    find(surfaceStatus, "cairo_surface_status");
    find(createSimilar, "cairo_surface_create_similar");
    find(createSimilarImage, "cairo_surface_create_similar_image");
    find(createImage, "cairo_image_surface_create");
    find(destroySurface, "cairo_surface_destroy");
    find(imageFormat, "cairo_image_surface_get_format");
    find(imageData, "cairo_image_surface_get_data");
    find(imageWidth, "cairo_image_surface_get_width");
    find(imageHeight, "cairo_image_surface_get_height");
    find(imageStride, "cairo_image_surface_get_stride");
    find(flush, "cairo_surface_flush");
    find(markDirty, "cairo_surface_mark_dirty");
    find(deviceOffset, "cairo_surface_get_device_offset");
    find(deviceScale, "cairo_surface_get_device_scale");
    find(create, "cairo_create");
    find(destroy, "cairo_destroy");
    find(save, "cairo_save");
    find(restore, "cairo_restore");
    find(getMatrix, "cairo_get_matrix");
    find(setSourceSurface, "cairo_set_source_surface");
    find(paint, "cairo_paint");
    find(rectangle, "cairo_rectangle");
    find(clip, "cairo_clip");
    find(clipExtents, "cairo_clip_extents");
    find(clipRectangles, "cairo_copy_clip_rectangle_list");
    find(destroyRectangles, "cairo_rectangle_list_destroy");
    find(regionCount, "cairo_region_num_rectangles");
    find(regionRectangle, "cairo_region_get_rectangle");
    find(regionDestroy, "cairo_region_destroy");
}

const CCairoApi& CCairoApi::Get()
{
    // The result stays for the whole run, even a failed one, so cairo must be loaded before the
    // first call.
    static const CCairoApi api;
    return api;
}
