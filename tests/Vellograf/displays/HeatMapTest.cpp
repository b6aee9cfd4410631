/*
 * Exercises the heat map in three stages without a window: a square stamp of falloff values is
 * built, added to a grid of float cells around a point, and the cell values are turned into ramp
 * colours and alpha. The grid keeps its running maximum beside the cells, so the tests check both
 * after each added point. Stamps and grids are released through free functions that also leave the
 * caller's pointer null.
 */
#include <gtest/gtest.h>

#include "displays/HeatMap.h"

#include <cmath>
#include <numeric>

namespace HeatMapTestFile
{

namespace
{
// The offsets count from the centre and must stay within -r to r, as nothing checks them. With
// width 33, r is 16: (0, 0) reads index 16 * 33 + 16 = 544 and (-16, -16) reads index 0.
float StampAt(const HeatMapStamp& stamp, int dx, int dy)
{
    const int r = static_cast<int>(stamp.width / 2);
    return stamp.values[static_cast<size_t>(dy + r) * stamp.width + static_cast<size_t>(dx + r)];
}

float Sum(const HeatMapGrid& grid)
{
    return std::accumulate(grid.cells.begin(), grid.cells.end(), 0.0f);
}
}

// The display's stamp: radius 16, value 1 - sqrt(d / 17), 0 from distance 17 on.
TEST(HeatMapStampTest, SquareRootStampOfRadius16)
{
    auto stamp = HeatMapMakeStamp(16, HeatMapFalloffSqrt);
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(stamp->width, 33u);
    EXPECT_EQ(stamp->height, 33u);
    struct Row
    {
        int dx, dy;
        double expected;
    };
    const Row rows[] = {
        {0, 0, 1.0},
        {4, 0, 1.0 - std::sqrt(4.0 / 17.0)},   // about 0.515
        {0, -4, 1.0 - std::sqrt(4.0 / 17.0)},
        {3, 4, 1.0 - std::sqrt(5.0 / 17.0)},
        {16, 0, 1.0 - std::sqrt(16.0 / 17.0)},
        {16, 6, 0.0},    // distance 17.09
        {12, 12, 0.0},   // distance 16.97 is still inside
        {16, 16, 0.0},   // corner
        {-16, -16, 0.0},
    };
    for (const Row& row : rows)
    {
        double expected = row.expected;
        // The 0.0 in the table is not used for this row. At distance 16.97 the value is about
        // 0.0009, small but well above the 1e-5 tolerance, so it is worked out here.
        if (row.dx == 12)
            expected = std::max(0.0, 1.0 - std::sqrt(std::hypot(12.0, 12.0) / 17.0));
        EXPECT_NEAR(StampAt(*stamp, row.dx, row.dy), expected, 1e-5) << row.dx << "," << row.dy;
    }
    EXPECT_NEAR(StampAt(*stamp, 4, 0), 0.515, 0.001);
    // Every stamp value at distance 17 or more is 0.
    for (int dy = -16; dy <= 16; ++dy)
        for (int dx = -16; dx <= 16; ++dx)
            if (dx * dx + dy * dy >= 17 * 17)
                EXPECT_EQ(StampAt(*stamp, dx, dy), 0.0f);
    HeatMapFreeStamp(stamp);
    EXPECT_EQ(stamp, nullptr);
}

TEST(HeatMapGridTest, PointsAddTheStampClippedToTheGrid)
{
    auto stamp = HeatMapMakeStamp(16, HeatMapFalloffSqrt);
    ASSERT_NE(stamp, nullptr);
    // The lower-right quarter of the stamp, including its centre row and column.
    float quarter = 0.0f;
    // A point in cell (0, 0) leaves only the offsets 0 to 16 on the grid in both directions. The
    // clamp keeps offsets beyond distance 17 from lowering the sum.
    for (int dy = 0; dy <= 16; ++dy)
        for (int dx = 0; dx <= 16; ++dx)
            quarter += std::max(0.0f, 1.0f - std::sqrt(std::sqrt(static_cast<float>(dx * dx + dy * dy)) / 17.0f));

    auto grid = HeatMapNewGrid(40, 30);
    EXPECT_EQ(grid->cells.size(), 1200u);
    EXPECT_EQ(grid->max, 0.0f);
    HeatMapAddPoint(*grid, 0, 0, *stamp);
    EXPECT_NEAR(Sum(*grid), quarter, 1e-3);
    EXPECT_FLOAT_EQ(grid->cells[0], 1.0f);
    EXPECT_NEAR(grid->cells[4], 1.0 - std::sqrt(4.0 / 17.0), 1e-5);
    // Column 17 is one past the stamp's radius, so the point must not reach it.
    EXPECT_EQ(grid->cells[17], 0.0f);
    EXPECT_FLOAT_EQ(grid->max, 1.0f);

    // Points on or beyond the edge, negative ones included, change nothing.
    const std::vector<float> before = grid->cells;
    // Columns run from 0 to 39 and rows from 0 to 29, so 40 and 30 are the first values outside.
    // The cast turns -1 into the largest unsigned number.
    HeatMapAddPoint(*grid, 40, 5, *stamp);
    HeatMapAddPoint(*grid, 5, 30, *stamp);
    HeatMapAddPoint(*grid, static_cast<unsigned>(-1), 5, *stamp);
    EXPECT_EQ(grid->cells, before);

    // A second point on the same cell doubles it; the maximum follows.
    HeatMapAddPoint(*grid, 0, 0, *stamp);
    EXPECT_FLOAT_EQ(grid->cells[0], 2.0f);
    EXPECT_FLOAT_EQ(grid->max, 2.0f);
    // A point in the middle adds the whole stamp.
    auto whole = HeatMapNewGrid(40, 40);
    // Around (20, 20) the stamp covers cells 4 to 36 both ways, so nothing is clipped.
    HeatMapAddPoint(*whole, 20, 20, *stamp);
    EXPECT_NEAR(Sum(*whole), std::accumulate(stamp->values.begin(), stamp->values.end(), 0.0f), 1e-3);
    HeatMapFreeGrid(grid);
    EXPECT_EQ(grid, nullptr);
}

TEST(HeatMapColourTest, RampAnchorsAndSmoothness)
{
    struct Anchor
    {
        int entry, r, g, b;
    };
    const Anchor anchors[] = {{0, 0, 0, 0},          {1, 94, 79, 162},     {64, 56, 120, 185},
                              {128, 10, 149, 191},   {192, 83, 189, 170},  {256, 129, 204, 163},
                              {320, 175, 223, 163},  {384, 216, 240, 154}, {448, 234, 241, 149},
                              {512, 240, 236, 147},  {576, 251, 227, 144}, {640, 253, 214, 133},
                              {704, 253, 179, 100},  {768, 249, 149, 82},  {832, 241, 104, 68},
                              {896, 220, 71, 76},    {960, 197, 47, 75},   {1024, 158, 1, 66}};
    for (const Anchor& a : anchors)
    {
        const HeatMapRgb c = HeatMapColour(a.entry);
        EXPECT_EQ(c.r, a.r) << a.entry;
        EXPECT_EQ(c.g, a.g) << a.entry;
        EXPECT_EQ(c.b, a.b) << a.entry;
    }
    // Starts at 2 because the step from entry 0, which is all zero, to entry 1 (94, 79, 162) is a
    // deliberate exception to the limit of 14.
    for (int e = 2; e <= 1024; ++e)
    {
        const HeatMapRgb p = HeatMapColour(e - 1), c = HeatMapColour(e);
        EXPECT_LE(std::abs(c.r - p.r), 14) << e;
        EXPECT_LE(std::abs(c.g - p.g), 14) << e;
        EXPECT_LE(std::abs(c.b - p.b), 14) << e;
    }
}

TEST(HeatMapColourTest, CellsRenderByTheirShareOfTheSaturation)
{
    struct Row
    {
        float cell, saturation;
        int entry, alpha, r, g, b;
    };
    // Entry is the share times 1024 and alpha the share times 255, cut to a whole number: 1.5 / 6
    // gives 256 and 63 (from 63.75). The share stops at 1, so 60 / 6 renders like 6 / 6.
    const Row rows[] = {
        {0.0f, 6.0f, 0, 0, 0, 0, 0},              // empty: transparent
        {3.0f, 6.0f, 512, 127, 240, 236, 147},    // half
        {6.0f, 6.0f, 1024, 255, 158, 1, 66},      // at saturation
        {60.0f, 6.0f, 1024, 255, 158, 1, 66},     // above it
        {1.5f, 6.0f, 256, 63, 129, 204, 163},     // a quarter
    };
    for (const Row& row : rows)
    {
        const HeatMapPixel p = HeatMapCellPixel(row.cell, row.saturation);
        EXPECT_EQ(p.entry, row.entry) << row.cell;
        EXPECT_EQ(p.alpha, row.alpha) << row.cell;
        EXPECT_EQ(p.colour.r, row.r) << row.cell;
        EXPECT_EQ(p.colour.g, row.g) << row.cell;
        EXPECT_EQ(p.colour.b, row.b) << row.cell;
    }
}

}  // namespace HeatMapTestFile
