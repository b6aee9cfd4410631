#pragma once
// The editable rectangle a chart draws over its plot (a window in a scatter plane
// that the user drags): which part of it lies under the pointer, and the move of
// that part. Corners are fractions of the plot, y upward. Edge k (from 1) runs from
// corner k - 2 to corner k - 1; edge 1 closes the outline from the last corner to
// corner 0. No toolkit windows: the chart calls these, tests call them directly.
#include "charts/ChartPoint.h"

struct ChartRectangleGrip
{
    static constexpr unsigned ALL_EDGES = 0xFu;
    unsigned edges = 0;   // bit k - 1 for edge k
    bool body = false;    // the whole rectangle, by the pointer's move
    bool Holds() const { return edges != 0 || body; }
    // The edges a move of this grip changes (all four for the body).
    unsigned MovedEdges() const { return body ? ALL_EDGES : edges; }
    // The edge number when one edge alone is held, else 0.
    int SingleEdge() const;
};

// Four corners whose edges are alternately vertical and horizontal.
bool IsAxisRectangle(const ChartPointList& corners);
// Whether edge k (1..4) of such a rectangle runs up and down (moves sideways).
bool IsVerticalRectangleEdge(const ChartPointList& corners, int k);

// The grip at pixel (x, y), y downward, of a plot of width x height pixels: a
// corner (its two edges) when the pointer lies within the tolerance of it in both
// directions, else the nearest edge within the tolerance across it and along its
// length, else the body when the pointer lies inside; nothing otherwise, and
// nothing for a polygon that is no axis rectangle. Within the tolerance means
// strictly closer than `tolerance` pixels.
ChartRectangleGrip GripChartRectangle(const ChartPointList& corners, double x, double y, double width,
                                      double height, int tolerance);

// Moves the gripped part: each held edge to the pointer at fractions (fx, fy),
// kept inside 0..1; the body by (dx, dy), as far as the plot lets the whole
// rectangle go. Returns whether a corner changed.
bool DragChartRectangle(ChartPointList& corners, const ChartRectangleGrip& grip, double fx, double fy, double dx,
                        double dy);
