/*
 * Spreads points over a grid of floats with a precomputed radial stamp, then turns single cells
 * into colour and opacity. A caller makes one stamp and one grid, adds its points, and asks for a
 * pixel per cell once the adding is done. The grid's maximum is kept up to date during adding, so
 * it is at hand without a second scan. The colour table is separate from the grids and shared by
 * all lookups.
 */
#include "displays/HeatMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

namespace
{
struct SHeatAnchor
{
    int entry;
    int r, g, b;
};

// The ramp's fixed points; the entries between them are interpolated linearly.
constexpr SHeatAnchor HEAT_ANCHORS[] = {
    {1, 94, 79, 162},     {64, 56, 120, 185},   {128, 10, 149, 191},  {192, 83, 189, 170},
    {256, 129, 204, 163}, {320, 175, 223, 163}, {384, 216, 240, 154}, {448, 234, 241, 149},
    {512, 240, 236, 147}, {576, 251, 227, 144}, {640, 253, 214, 133}, {704, 253, 179, 100},
    {768, 249, 149, 82},  {832, 241, 104, 68},  {896, 220, 71, 76},   {960, 197, 47, 75},
    {1024, 158, 1, 66},
};

std::array<HeatMapRgb, HEAT_MAP_COLOURS> BuildHeatColourTable()
{
    std::array<HeatMapRgb, HEAT_MAP_COLOURS> table{};
    auto lerp = [](int a, int b, double t) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
    for (size_t k = 0; k + 1 < std::size(HEAT_ANCHORS); ++k)
    {
        const SHeatAnchor& lo = HEAT_ANCHORS[k];
        const SHeatAnchor& hi = HEAT_ANCHORS[k + 1];
        // Both ends are included, so each inner anchor is written twice with the same value. Entry
        // 0 lies below the first anchor and keeps the black of the zeroed table. Entry 32 has t =
        // 31/63 = 0.492 and becomes (75, 99, 173).
        for (int e = lo.entry; e <= hi.entry; ++e)
        {
            const double t = static_cast<double>(e - lo.entry) / (hi.entry - lo.entry);
            table[e] = {lerp(lo.r, hi.r, t), lerp(lo.g, hi.g, t), lerp(lo.b, hi.b, t)};
        }
    }
    return table;
}
}

float HeatMapFalloffSqrt(float t)
{
    return std::sqrt(t);
}

std::unique_ptr<HeatMapGrid> HeatMapNewGrid(unsigned width, unsigned height)
{
    auto grid = std::make_unique<HeatMapGrid>();
    grid->cells.assign(static_cast<size_t>(width) * height, 0.0f);
    grid->width = width;
    grid->height = height;
    return grid;
}

void HeatMapFreeGrid(std::unique_ptr<HeatMapGrid>& grid)
{
    grid.reset();
}

std::unique_ptr<HeatMapStamp> HeatMapMakeStamp(unsigned radius, HeatMapFalloff falloff)
{
    try
    {
        auto stamp = std::make_unique<HeatMapStamp>();
        const unsigned side = 2 * radius + 1;
        stamp->values.resize(static_cast<size_t>(side) * side);
        stamp->width = stamp->height = side;
        const int r = static_cast<int>(radius);
        for (int dy = -r; dy <= r; ++dy)
        {
            for (int dx = -r; dx <= r; ++dx)
            {
                const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                // Dividing by r + 1 leaves the outermost cells on the axes some weight and allows
                // radius 0. With the square root falloff and r = 3, d = 3 gives sqrt(0.75) = 0.866
                // and a value of 0.134; the corners, at d = 4.24, clamp to 0.
                const float lost = std::clamp(falloff(d / static_cast<float>(r + 1)), 0.0f, 1.0f);
                stamp->values[static_cast<size_t>(dy + r) * side + static_cast<size_t>(dx + r)] = 1.0f - lost;
            }
        }
        return stamp;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void HeatMapFreeStamp(std::unique_ptr<HeatMapStamp>& stamp)
{
    stamp.reset();
}

void HeatMapAddPoint(HeatMapGrid& grid, unsigned x, unsigned y, const HeatMapStamp& stamp)
{
    if (x >= grid.width || y >= grid.height)
        return;
    // Signed arithmetic, because the stamp may begin left of or above the grid: x = 1 with a 7
    // wide stamp gives left = -2, and its first two columns are skipped.
    const int64_t left = static_cast<int64_t>(x) - stamp.width / 2;
    const int64_t top = static_cast<int64_t>(y) - stamp.height / 2;
    for (unsigned sy = 0; sy < stamp.height; ++sy)
    {
        const int64_t gy = top + sy;
        if (gy < 0 || gy >= grid.height)
            continue;
        for (unsigned sx = 0; sx < stamp.width; ++sx)
        {
            const int64_t gx = left + sx;
            if (gx < 0 || gx >= grid.width)
                continue;
            float& cell = grid.cells[static_cast<size_t>(gy) * grid.width + static_cast<size_t>(gx)];
            cell += stamp.values[static_cast<size_t>(sy) * stamp.width + sx];
            grid.max = std::max(grid.max, cell);
        }
    }
}

HeatMapRgb HeatMapColour(int entry)
{
    // Built on the first call and reused by later ones.
    static const std::array<HeatMapRgb, HEAT_MAP_COLOURS> table = BuildHeatColourTable();
    return table[static_cast<size_t>(std::clamp(entry, 0, HEAT_MAP_COLOURS - 1))];
}

HeatMapPixel HeatMapCellPixel(float cell, float saturation)
{
    const float q = std::clamp(cell / saturation, 0.0f, 1.0f);
    HeatMapPixel pixel;
    // Entry and opacity come from the same q. A cell of 1.5 at saturation 2 has q = 0.75, hence
    // entry 768 and alpha 191; cells above the saturation stay at entry 1024 and alpha 255.
    pixel.entry = static_cast<int>(std::floor(1024.0f * q + 0.5f));
    pixel.colour = HeatMapColour(pixel.entry);
    pixel.alpha = static_cast<uint8_t>(std::floor(q * 255.0f));
    return pixel;
}
