#pragma once
// Turns a trace of a display channel into the pixel points of one path. When the
// display holds more samples than the chart is wide, every pixel column keeps only
// its largest and smallest sample, in the order they occur, so a path never holds
// more than about twice the width in points and no peak is lost.
#include <wx/colour.h>
#include <wx/geometry.h>
#include <wx/graphics.h>

#include <vector>

class CDisplayChannel;

class CChartTrace
{
public:
    using CPoints = std::vector<wxPoint2DDouble>;

    // The first n display samples of the channel (normalised to its displayed range)
    // drawn over width x height pixels: all n points when n <= width, else two per
    // pixel column. The points replace `out`.
    static void BuildDisplayTrace(const CDisplayChannel& channel, int n, double width, double height, CPoints& out);

    // The same for plain normalised values (0 bottom, 1 top); `values` holds n values.
    static void BuildTrace(const float* values, int n, double width, double height, CPoints& out);

    // The online window of the channel: n samples from ring position `start` of a
    // ring of `ringLength` samples (wrapping to 0), evenly spread over the width.
    static void BuildOnlineTrace(const CDisplayChannel& channel, int start, int n, int ringLength, double width,
                                 double height, CPoints& out);
    // Draws points made by the builders above in the colour and pen width. A
    // decimated trace (two points per pixel column) is filled as one band of
    // columns, each covering its extremes and the step to the next column; the
    // toolkit's stroker is very slow on such zigzags.
    static void Draw(wxGraphicsContext& gc, const CPoints& points, bool decimated, const wxColour& colour, int width);
    // The outline of that band: upper edge left to right, lower edge back.
    static void BuildColumnBand(const CPoints& points, double halfWidth, CPoints& outline);

    // The same window of an overlay channel, its raw values scaled into the range
    // top..bottom of the channel it lies over.
    static void BuildOnlineOverlay(const CDisplayChannel& overlay, int start, int n, int ringLength, double top,
                                   double bottom, double width, double height, CPoints& out);
};
