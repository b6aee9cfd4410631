#include "charts/ChartTrace.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"

#include <algorithm>
#include <cmath>

namespace
{
// Builds the path points from a source that yields the normalised values in order
// (next() is called exactly n times). More values than whole pixel columns: each
// column keeps its extremes, the earlier one first.
// `scale` turns what next() yields into the normalised value; it must be linear,
// so the extremes are found on the raw values and only they are scaled.
struct CIdentity
{
    float operator()(float v) const { return v; }
};

template <class Source, class Scale = CIdentity>
void BuildFrom(Source& next, int n, double width, double height, CChartTrace::CPoints& out, Scale scale = {})
{
    out.clear();
    if (n <= 0 || width <= 0)
        return;
    auto y = [height, &scale](float v) { return static_cast<double>(static_cast<float>(height - height * scale(v))); };
    if (n <= width)
    {
        out.reserve(static_cast<size_t>(n));
        out.emplace_back(0.0, y(next()));
        for (int i = 1; i < n; ++i)
        {
            const float fraction = static_cast<float>(i) / static_cast<float>(n - 1);
            out.emplace_back(fraction * width, y(next()));
        }
        return;
    }
    const int columns = static_cast<int>(std::floor(width));
    const double r = static_cast<double>(n) / width;
    out.reserve(static_cast<size_t>(2 * columns));
    int j = 0;
    for (int c = 0; c < columns; ++c)
    {
        const int end = std::min(static_cast<int>(std::floor((c + 1) * r)), n);
        if (j >= end)
            continue;
        float hi = next();
        float lo = hi;
        int hiAt = j;
        int loAt = j;
        for (++j; j < end; ++j)
        {
            const float v = next();
            if (v > hi)
            {
                hi = v;
                hiAt = j;
            }
            else if (v < lo)
            {
                lo = v;
                loAt = j;
            }
        }
        const double x = c;
        if (loAt < hiAt)
        {
            out.emplace_back(x, y(lo));
            out.emplace_back(x, y(hi));
        }
        else
        {
            out.emplace_back(x, y(hi));
            out.emplace_back(x, y(lo));
        }
    }
    // Rounding of the last column boundary may leave samples unread.
    for (; j < n; ++j)
        next();
}
}   // namespace

void CChartTrace::BuildTrace(const float* values, int n, double width, double height, CPoints& out)
{
    int i = 0;
    auto next = [&]() { return values[i++]; };
    BuildFrom(next, values ? n : 0, width, height, out);
}

void CChartTrace::BuildDisplayTrace(const CDisplayChannel& channel, int n, double width, double height,
                                    CPoints& out)
{
    const CChannelUnitsSettings* settings = channel.GetSettings();
    const double range = channel.GetRange();
    const std::deque<float>& buffer = channel.GetDisplayBuffer();
    // Stored samples are read in order through the store's iterator (random access
    // into the store per sample is several times slower), and only each column's
    // extremes are scaled. Odd cases (no settings, an empty range, a display longer
    // than the store) go through the channel's own reader.
    if (!settings || range == 0.0 || !std::isfinite(range) || n > static_cast<int>(buffer.size()))
    {
        int i = 0;
        auto next = [&]() { return channel.GetNormalizedValue(i++); };
        BuildFrom(next, n, width, height, out);
        return;
    }
    const double bottom = settings->GetBottom();
    auto it = buffer.begin();
    auto next = [&]() { return *it++; };
    auto scale = [bottom, range](float v) { return static_cast<float>((static_cast<double>(v) - bottom) / range); };
    BuildFrom(next, n, width, height, out, scale);
}

void CChartTrace::BuildOnlineTrace(const CDisplayChannel& channel, int start, int n, int ringLength, double width,
                                   double height, CPoints& out)
{
    if (ringLength <= 0)
    {
        out.clear();
        return;
    }
    int position = ((start % ringLength) + ringLength) % ringLength;
    auto next = [&]() {
        const float v = channel.GetOnlineNormalizedValue(position);
        if (++position >= ringLength)
            position = 0;
        return v;
    };
    BuildFrom(next, n, width, height, out);
}

void CChartTrace::BuildOnlineOverlay(const CDisplayChannel& overlay, int start, int n, int ringLength, double top,
                                     double bottom, double width, double height, CPoints& out)
{
    const double span = top - bottom;
    if (ringLength <= 0 || span == 0.0 || !std::isfinite(span))
    {
        out.clear();
        return;
    }
    int position = ((start % ringLength) + ringLength) % ringLength;
    auto next = [&]() {
        const float v = static_cast<float>((overlay.GetOnlineValue(position) - bottom) / span);
        if (++position >= ringLength)
            position = 0;
        return v;
    };
    BuildFrom(next, n, width, height, out);
}

void CChartTrace::BuildColumnBand(const CPoints& points, double halfWidth, CPoints& outline)
{
    outline.clear();
    const size_t columns = points.size() / 2;
    if (columns == 0)
        return;
    std::vector<double> top(columns), bottom(columns);
    for (size_t k = 0; k < columns; ++k)
    {
        double lo = std::min(points[2 * k].m_y, points[2 * k + 1].m_y);
        double hi = std::max(points[2 * k].m_y, points[2 * k + 1].m_y);
        // The step to the next column is drawn in this one, so the trace stays joined.
        if (k + 1 < columns)
        {
            lo = std::min(lo, points[2 * k + 2].m_y);
            hi = std::max(hi, points[2 * k + 2].m_y);
        }
        // Whole pixels: an outline of only horizontal and vertical edges on pixel
        // borders takes the rasteriser's fast path for boxes.
        top[k] = std::floor(lo - halfWidth + 0.5);
        bottom[k] = std::max(std::floor(hi + halfWidth + 0.5), top[k] + 1);
    }
    outline.reserve(4 * columns);
    for (size_t k = 0; k < columns; ++k)
    {
        const double x = points[2 * k].m_x;
        outline.emplace_back(x, top[k]);
        outline.emplace_back(x + 1, top[k]);
    }
    for (size_t k = columns; k-- > 0;)
    {
        const double x = points[2 * k].m_x;
        outline.emplace_back(x + 1, bottom[k]);
        outline.emplace_back(x, bottom[k]);
    }
}

void CChartTrace::Draw(wxGraphicsContext& gc, const CPoints& points, bool decimated, const wxColour& colour, int width)
{
    if (points.empty())
        return;
    const int penWidth = std::max(width, 1);
    wxGraphicsPath path = gc.CreatePath();
    if (decimated)
    {
        CPoints outline;
        BuildColumnBand(points, penWidth / 2.0, outline);
        // One box per column (upper edge pair k, lower edge pair from the end).
        const size_t columns = outline.size() / 4;
        for (size_t k = 0; k < columns; ++k)
        {
            const wxPoint2DDouble& upper = outline[2 * k];
            const wxPoint2DDouble& lower = outline[outline.size() - 1 - 2 * k];
            path.AddRectangle(upper.m_x, upper.m_y, 1.0, lower.m_y - upper.m_y);
        }
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.SetBrush(*wxTheBrushList->FindOrCreateBrush(colour, wxBRUSHSTYLE_SOLID));
        gc.FillPath(path, wxWINDING_RULE);
        return;
    }
    path.MoveToPoint(points[0]);
    for (size_t k = 1; k < points.size(); ++k)
        path.AddLineToPoint(points[k]);
    gc.SetPen(*wxThePenList->FindOrCreatePen(colour, penWidth, wxPENSTYLE_SOLID));
    gc.StrokePath(path);
}
