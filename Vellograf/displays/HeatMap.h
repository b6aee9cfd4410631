#pragma once
// Accumulates gaze points into a grid of floats by stamping a radial kernel
// around each point, and turns a cell into a coloured, partly transparent pixel.
#include <cstdint>
#include <memory>
#include <vector>

struct HeatMapGrid
{
    std::vector<float> cells;   // width x height, row by row
    float max = 0.0f;           // largest value any added-to cell reached
    unsigned width = 0;
    unsigned height = 0;
};

struct HeatMapStamp
{
    std::vector<float> values;   // width x height, row by row
    unsigned width = 0;          // 2r + 1
    unsigned height = 0;         // 2r + 1
};

// Falloff of a stamp: maps the distance from the centre, as a fraction of r + 1,
// to how much of the centre value is lost (clamped to 0..1 by the stamp maker).
using HeatMapFalloff = float (*)(float);
float HeatMapFalloffSqrt(float t);

// A grid of zeroed cells with maximum 0.
std::unique_ptr<HeatMapGrid> HeatMapNewGrid(unsigned width, unsigned height);
void HeatMapFreeGrid(std::unique_ptr<HeatMapGrid>& grid);
// A (2r + 1)-square stamp; null when its memory cannot be had.
std::unique_ptr<HeatMapStamp> HeatMapMakeStamp(unsigned radius, HeatMapFalloff falloff);
void HeatMapFreeStamp(std::unique_ptr<HeatMapStamp>& stamp);
// Adds the stamp centred on cell (x, y); points outside the grid are dropped and
// stamp cells falling outside are skipped.
void HeatMapAddPoint(HeatMapGrid& grid, unsigned x, unsigned y, const HeatMapStamp& stamp);

// The colour ramp: entry 0 black, 1 to 1024 from purple through blue, green,
// pale yellow and orange to dark red.
constexpr int HEAT_MAP_COLOURS = 1025;
struct HeatMapRgb
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
};
HeatMapRgb HeatMapColour(int entry);

// One cell as a pixel for saturation S (> 0): q = min(1, cell / S), colour entry
// floor(1024 q + 0.5), alpha floor(255 q).
struct HeatMapPixel
{
    HeatMapRgb colour;
    uint8_t alpha = 0;
    int entry = 0;
};
HeatMapPixel HeatMapCellPixel(float cell, float saturation);
