/*
 * Finds which part of a four-corner rectangle the pointer holds and moves that part, keeping no
 * state between calls. GripChartRectangle works in pixels and returns edge bits or the body flag;
 * DragChartRectangle takes that grip with positions in fractions and changes the corners in place.
 * Both check the corners first, so any other polygon gives an empty grip and stays unmoved. Edge
 * directions are read from the corners by exact comparison, so a move must give both ends of an
 * edge the identical shared coordinate.
 */
#include "charts/ChartRectangle.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The corners of edge k (1..4): from corner k - 2 to corner k - 1, edge 1 from the last.
size_t EdgeStart(int k)
{
    return k == 1 ? 3 : static_cast<size_t>(k - 2);
}
size_t EdgeEnd(int k)
{
    return static_cast<size_t>(k - 1);
}
// Edges 1 and 3 vertical, 2 and 4 horizontal (the other layout otherwise). A
// rectangle of no width or height keeps this layout, so that its edges keep
// their directions.
bool OddEdgesVertical(const ChartPointList& c)
{
    return c[3].x == c[0].x && c[1].x == c[2].x && c[0].y == c[1].y && c[2].y == c[3].y;
}
bool EvenEdgesVertical(const ChartPointList& c)
{
    return c[0].x == c[1].x && c[2].x == c[3].x && c[3].y == c[0].y && c[1].y == c[2].y;
}
bool IsVerticalEdge(const ChartPointList& c, int k)
{
    return (k % 2 == 1) == OddEdgesVertical(c);
}
} // namespace

bool IsVerticalRectangleEdge(const ChartPointList& c, int k)
{
    return c.size() == 4 && k >= 1 && k <= 4 && IsVerticalEdge(c, k);
}

int ChartRectangleGrip::SingleEdge() const
{
    if (body)
        return 0;
    for (int k = 1; k <= 4; ++k)
        if (edges == 1u << (k - 1))
            return k;
    return 0;
}

bool IsAxisRectangle(const ChartPointList& c)
{
    if (c.size() != 4)
        return false;
    // Infinities compare equal to each other and could pass the layout tests below.
    for (const ChartPoint& p : c)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    return OddEdgesVertical(c) || EvenEdgesVertical(c);
}

ChartRectangleGrip GripChartRectangle(const ChartPointList& c, double x, double y, double width, double height,
                                      int tolerance)
{
    ChartRectangleGrip grip;
    if (!IsAxisRectangle(c) || !(width > 0.0) || !(height > 0.0))
        return grip;
    const double t = tolerance;
    auto px = [&](size_t i) { return c[i].x * width; };
    // Flips y: fraction 0.75 in a plot 200 pixels high lies at pixel 50.
    auto py = [&](size_t i) { return (1.0 - c[i].y) * height; };

    // Corners first: the nearest within the tolerance both ways holds its two edges.
    double nearest = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < 4; ++i)
    {
        const double ex = std::abs(x - px(i)), ey = std::abs(y - py(i));
        if (ex < t && ey < t && ex + ey < nearest)
        {
            nearest = ex + ey;
            // For corner 3, ending is 4 and starting wraps to 1, so edges becomes 8 | 1 = 9.
            const int ending = static_cast<int>(i) + 1;   // the edge that ends at corner i
            const int starting = ending % 4 + 1;          // the edge that starts there
            grip.edges = (1u << (ending - 1)) | (1u << (starting - 1));
        }
    }
    // Past this point no corner matched, so nearest is still infinite for the edge search.
    if (grip.Holds())
        return grip;

    // Then the nearest edge across, within its length.
    for (int k = 1; k <= 4; ++k)
    {
        const size_t a = EdgeStart(k), b = EdgeEnd(k);
        const bool vertical = IsVerticalEdge(c, k);
        const double across = vertical ? std::abs(x - px(a)) : std::abs(y - py(a));
        const double along = vertical ? y : x;
        // Corners may run in either direction, and a drag can carry an edge past its opposite,
        // hence min and max.
        const double lo = vertical ? std::min(py(a), py(b)) : std::min(px(a), px(b));
        const double hi = vertical ? std::max(py(a), py(b)) : std::max(px(a), px(b));
        if (across < t && along >= lo && along <= hi && across < nearest)
        {
            nearest = across;
            grip.edges = 1u << (k - 1);
        }
    }
    if (grip.Holds())
        return grip;

    const double left = std::min({px(0), px(1), px(2), px(3)}), right = std::max({px(0), px(1), px(2), px(3)});
    const double top = std::min({py(0), py(1), py(2), py(3)}), bottom = std::max({py(0), py(1), py(2), py(3)});
    grip.body = left < x && x < right && top < y && y < bottom;
    return grip;
}

bool DragChartRectangle(ChartPointList& c, const ChartRectangleGrip& grip, double fx, double fy, double dx,
                        double dy)
{
    if (!IsAxisRectangle(c) || !grip.Holds())
        return false;
    const ChartPointList before = c;
    if (grip.body)
    {
        // The whole rectangle moves, but no further than the plot's edges.
        double lox = c[0].x, hix = c[0].x, loy = c[0].y, hiy = c[0].y;
        for (const ChartPoint& p : c)
        {
            lox = std::min(lox, p.x);
            hix = std::max(hix, p.x);
            loy = std::min(loy, p.y);
            hiy = std::max(hiy, p.y);
        }
        // With x from 0.2 to 0.7, a dx of 0.5 is cut to 0.3. The zeros keep the clamp's bounds in
        // order when a corner already lies outside 0..1, and stop it moving further out.
        const double mx = std::clamp(dx, std::min(0.0, -lox), std::max(0.0, 1.0 - hix));
        const double my = std::clamp(dy, std::min(0.0, -loy), std::max(0.0, 1.0 - hiy));
        for (ChartPoint& p : c)
        {
            p.x += mx;
            p.y += my;
        }
    }
    else
    {
        const double x = std::clamp(fx, 0.0, 1.0), y = std::clamp(fy, 0.0, 1.0);
        for (int k = 1; k <= 4; ++k)
        {
            if (!(grip.edges & (1u << (k - 1))))
                continue;
            ChartPoint& a = c[EdgeStart(k)];
            ChartPoint& b = c[EdgeEnd(k)];
            // Directions come from the corners before the move: the first held edge can collapse
            // the rectangle to a point, which matches both layouts and could turn the second
            // edge's direction.
            if (IsVerticalEdge(before, k))
                a.x = b.x = x;
            else
                a.y = b.y = y;
        }
    }
    // Compares results, not the request, so pushing against the plot's border returns false.
    for (size_t i = 0; i < 4; ++i)
        if (c[i].x != before[i].x || c[i].y != before[i].y)
            return true;
    return false;
}
