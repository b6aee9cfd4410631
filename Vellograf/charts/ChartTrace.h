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
class CSampleStore;

// While it lives, whatever is drawn on the context stays inside the chart's own
// rectangle: a trace beyond its range ends at the chart's edge whatever the
// context is drawn into.
class CTraceClip
{
public:
    CTraceClip(wxGraphicsContext& gc, double width, double height) : m_gc(gc)
    {
        m_gc.PushState();
        m_gc.Clip(0.0, 0.0, width, height);
    }
    ~CTraceClip() { m_gc.PopState(); }
    CTraceClip(const CTraceClip&) = delete;
    CTraceClip& operator=(const CTraceClip&) = delete;

private:
    wxGraphicsContext& m_gc;
};

class CChartTrace
{
public:
    using CPoints = std::vector<wxPoint2DDouble>;

    // The first n display samples of the channel (normalised to its displayed range)
    // drawn over width x height pixels: all n points when n <= width, else two per
    // pixel column. The points replace `out`.
    static void BuildDisplayTrace(const CDisplayChannel& channel, int n, double width, double height, CPoints& out);
    // The same for n samples from `first` of one of the channel's stores (its display
    // buffer, where overlaid sweeps follow one another, or its average), scaled to
    // the channel's range.
    static void BuildStoredTrace(const CDisplayChannel& channel, const CSampleStore& store, int first, int n,
                                 double width, double height, CPoints& out);

    // The same for plain normalised values (0 bottom, 1 top); `values` holds n values.
    // Values before `first` get no points, as in BuildOnlineTrace.
    static void BuildTrace(const float* values, int n, double width, double height, CPoints& out, int first = 0);

    // The online window of the channel: n samples from ring position `start` of a
    // ring of `ringLength` samples (wrapping to 0), evenly spread over the width.
    // Samples before the window's `first` get no points (the others keep their
    // places): they do not belong to the run being shown.
    static void BuildOnlineTrace(const CDisplayChannel& channel, int start, int n, int ringLength, double width,
                                 double height, CPoints& out, int first = 0);
    // Draws points made by the builders above in the colour and pen width. A
    // decimated trace (two points per pixel column) is filled as one band of
    // columns, each covering its extremes and the step to the next column; the
    // toolkit's stroker is very slow on such zigzags.
    // The band is written straight into the pixels of the context's target where
    // that is an image in memory (see WriteColumnSpans), else filled as boxes.
    // Other traces are written there too, as the pixels the stroker would set
    // (BuildLineSpans), else stroked.
    static void Draw(wxGraphicsContext& gc, const CPoints& points, bool decimated, const wxColour& colour, int width);
    // The outline of that band: upper edge left to right, lower edge back.
    static void BuildColumnBand(const CPoints& points, double halfWidth, CPoints& outline);

    // One pixel column of that band: rows top up to (not including) bottom.
    struct CColumnSpan
    {
        int x;
        int top;
        int bottom;
    };
    using CSpans = std::vector<CColumnSpan>;
    static void BuildColumnSpans(const CPoints& points, double halfWidth, CSpans& spans);
    // The pixels an unantialiased stroke of a trace that is not decimated covers:
    // `halfWidth` either side of its path, with round joins and ends, one span a
    // column. A pixel belongs to it when its centre does; `centre` is where the
    // points' coordinates put a pixel's centre (0: on whole numbers, 0.5: between
    // them). A point without a value breaks the path. False when the path goes
    // back or reaches far beyond any chart: only the stroker draws that.
    static bool BuildLineSpans(const CPoints& points, double halfWidth, double centre, CSpans& spans);
    // Fills the spans as boxes through the context's own filler (works on any context).
    static void FillColumnSpans(wxGraphicsContext& gc, const CSpans& spans, const wxColour& colour);
    // Writes the spans (opaque colour only) straight into the target's pixels, within
    // the context's clip; the same pixels the box filler sets without antialiasing.
    // False, with nothing drawn, when the target is not a plain image in memory or
    // the context's mapping is more than a whole-pixel shift.
    static bool WriteColumnSpans(wxGraphicsContext& gc, const CSpans& spans, const wxColour& colour);
    // Several traces in one pass, later ones over earlier ones (as drawing them one
    // after the other would); all or none are written.
    struct CSpanLayer
    {
        const CSpans* spans;
        wxColour colour;
    };
    static bool WriteColumnSpans(wxGraphicsContext& gc, const std::vector<CSpanLayer>& layers);
    // Draws a chart's traces in order: decimated ones through one pass of the pixel
    // writer where it can, the rest as Draw does.
    struct CTrace
    {
        const CPoints* points;
        bool decimated;
        wxColour colour;
    };
    static void DrawTraces(wxGraphicsContext& gc, const std::vector<CTrace>& traces, int width);

    // Many traces of one store in one colour (a scope chart's overlaid sweeps):
    // `length` samples from `first`, spread over `width` pixels from the left edge.
    struct CStoredRun
    {
        int first;
        int length;
        double width;
    };
    // The pixels the decimated runs would cover, drawn one by one as Draw fills
    // them, as spans (increasing columns, a few runs of rows per column) within
    // columns 0 to ceil(chartWidth) - 1 and rows 0 to ceil(height) - 1. The runs
    // that are not decimated, or that need the channel's own reader, are left in
    // `rest` for the ordinary path. Long runs are worked through on several
    // threads; the store must not change meanwhile.
    static void BuildUnionSpans(const CDisplayChannel& channel, const CSampleStore& store,
                                const std::vector<CStoredRun>& runs, double chartWidth, double height,
                                double halfWidth, CSpans& spans, std::vector<CStoredRun>& rest);

    // The same window of an overlay channel, its raw values scaled into the range
    // top..bottom of the channel it lies over.
    static void BuildOnlineOverlay(const CDisplayChannel& overlay, int start, int n, int ringLength, double top,
                                   double bottom, double width, double height, CPoints& out, int first = 0);
};
