#include "charts/ChartTrace.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "wx/CairoApi.h"
#include "foundation/CpuFeatures.h"
#include "foundation/VectorLanes.h"
#include "foundation/WorkerThreads.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace
{
// Builds the path points from a source that yields the normalised values in order
// (next() is called exactly n times). More values than whole pixel columns: each
// column keeps its extremes, the earlier one first.
// `scale` turns what next() yields into the normalised value; it must be linear,
// so the extremes are found on the raw values and only they are scaled.
// Exact: the extremes are those of the scaled values, as if every value had been
// scaled first (values a rounded scale makes equal count as equal, so the earlier
// one stays). Needs a non-decreasing scale: only a raw value beyond the extreme so
// far can beat it, and only that value is scaled.
struct CIdentity
{
    float operator()(float v) const { return v; }
};

// (value - bottom) / height, rounded to float: how a trace normalises a sample.
struct CLinearScale
{
    double bottom;
    double height;
    float operator()(float v) const { return static_cast<float>((static_cast<double>(v) - bottom) / height); }
    // Whether the rounded result never falls as the value rises.
    bool IsNonDecreasing() const { return height > 0 && std::isfinite(height) && std::isfinite(bottom); }
};

// The pixel columns of n values over `width`: column c holds the values from
// floor(c r) up to End(c); `out` is made ready for two points a column.
struct CColumns
{
    int count;
    double r;
    int n;
    CColumns(int values, double width, CChartTrace::CPoints& out)
        : count(static_cast<int>(std::floor(width))), r(static_cast<double>(values) / width), n(values)
    {
        out.reserve(static_cast<size_t>(2 * count));
    }
    int End(int c) const { return std::min(static_cast<int>(std::floor((c + 1) * r)), n); }
};

// A column's two points, the extreme that came first first.
template <class Y>
void AppendColumn(CChartTrace::CPoints& out, int c, float lo, bool lowFirst, float hi, Y y)
{
    const double x = c;
    if (lowFirst)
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

// Values before `first` are read but not drawn: the points of the others stay
// where the whole run of n puts them.
template <bool Exact = false, class Source, class Scale = CIdentity>
void BuildFrom(Source& next, int n, double width, double height, CChartTrace::CPoints& out, Scale scale = {},
               int first = 0)
{
    out.clear();
    if (n <= 0 || width <= 0)
        return;
    auto y = [height, &scale](float v) { return static_cast<double>(static_cast<float>(height - height * scale(v))); };
    if (n <= width)
    {
        out.reserve(static_cast<size_t>(n - std::clamp(first, 0, n)));
        for (int i = 0; i < n; ++i)
        {
            const float v = next();
            if (i < first)
                continue;
            const float fraction = i == 0 ? 0.0f : static_cast<float>(i) / static_cast<float>(n - 1);
            out.emplace_back(fraction * width, y(v));
        }
        return;
    }
    const CColumns columns(n, width, out);
    int j = 0;
    for (int c = 0; c < columns.count; ++c)
    {
        const int end = columns.End(c);
        for (; j < end && j < first; ++j)
            next();
        if (j >= end)
            continue;
        float hi = next();
        float lo = hi;
        int hiAt = j;
        int loAt = j;
        // Unused unless exact.
        float hiScaled = Exact ? scale(hi) : 0.0f;
        float loScaled = hiScaled;
        for (++j; j < end; ++j)
        {
            const float v = next();
            if (v > hi && (!Exact || scale(v) > hiScaled))
            {
                hi = v;
                hiScaled = Exact ? scale(v) : 0.0f;
                hiAt = j;
            }
            else if (v < lo && (!Exact || scale(v) < loScaled))
            {
                lo = v;
                loScaled = Exact ? scale(v) : 0.0f;
                loAt = j;
            }
        }
        AppendColumn(out, c, lo, loAt < hiAt, hi, y);
    }
    // Rounding of the last column boundary may leave samples unread.
    for (; j < n; ++j)
        next();
}

// The extremes of one column of stored samples and which of them came first, as
// the column loop of BuildFrom finds them: the first sample sets both, and a later
// one wins only beyond the extreme so far, so each keeps its first place and a
// sample without a value never wins unless it opens the column. A column's points
// need no more than which came first.
struct CColumnExtremes
{
    float hi, lo;
    bool lowFirst;
};

// The same with the places, one sample at a time from sample j on.
struct CPlacedExtremes
{
    float hi, lo;
    int hiAt, loAt;
};

inline __attribute__((always_inline)) void ScanOnward(const float* p, int j, int count, CPlacedExtremes& e)
{
    for (; j < count; ++j)
    {
        const float v = p[j];
        if (v > e.hi)
        {
            e.hi = v;
            e.hiAt = j;
        }
        else if (v < e.lo)
        {
            e.lo = v;
            e.loAt = j;
        }
    }
}

inline CColumnExtremes ScanFew(const float* p, int count)
{
    CPlacedExtremes e{p[0], p[0], 0, 0};
    ScanOnward(p, 1, count, e);
    return {e.hi, e.lo, e.loAt < e.hiAt};
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// W lanes at a time: each lane keeps its own extremes and their first places, and
// the lanes are merged at the end.
template <class F, class I>
inline __attribute__((always_inline)) CColumnExtremes ScanColumn(const float* p, int count)
{
    constexpr int W = static_cast<int>(sizeof(F) / sizeof(float));
    CPlacedExtremes e{p[0], p[0], 0, 0};
    int j = 0;
    if (count >= 2 * W)
    {
        F hi = F{} + p[0], lo = hi;
        I hiAt = I{}, loAt = I{}, at;
        for (int k = 0; k < W; ++k)
            at[k] = k;
        for (; j + W <= count; j += W, at += W)
        {
            F v;
            std::memcpy(&v, p + j, sizeof v);
            const I above = v > hi, below = v < lo;
            hi = above ? v : hi;
            hiAt = above ? at : hiAt;
            lo = below ? v : lo;
            loAt = below ? at : loAt;
        }
        for (int k = 0; k < W; ++k)
        {
            if (hi[k] > e.hi || (hi[k] == e.hi && hiAt[k] < e.hiAt))
            {
                e.hi = hi[k];
                e.hiAt = hiAt[k];
            }
            if (lo[k] < e.lo || (lo[k] == e.lo && loAt[k] < e.loAt))
            {
                e.lo = lo[k];
                e.loAt = loAt[k];
            }
        }
    }
    ScanOnward(p, j, count, e);
    return {e.hi, e.lo, e.loAt < e.hiAt};
}

CColumnExtremes ScanColumnPortable(const float* p, int count)
{
    return ScanColumn<LaneF4, LaneI4>(p, count);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// In two passes: the extremes alone first, then the first sample equal to either.
// Keeping every lane's places, as above, made the scan bound by its own chain of
// compares and blends rather than by reading the samples.
__attribute__((target("avx2"))) CColumnExtremes ScanColumnAvx2(const float* p, int count)
{
    const float first = p[0];
    float hi = first, lo = first;
    int j = 0;
    if (count >= 32)
    {
        // max(v, m) is m when v has no value (and when the two are equal), so such
        // samples never win, as in the rule.
        __m256 h0 = _mm256_set1_ps(first), h1 = h0, h2 = h0, h3 = h0;
        __m256 l0 = h0, l1 = h0, l2 = h0, l3 = h0;
        for (; j + 32 <= count; j += 32)
        {
            const __m256 a = _mm256_loadu_ps(p + j), b = _mm256_loadu_ps(p + j + 8);
            const __m256 c = _mm256_loadu_ps(p + j + 16), d = _mm256_loadu_ps(p + j + 24);
            h0 = _mm256_max_ps(a, h0);
            l0 = _mm256_min_ps(a, l0);
            h1 = _mm256_max_ps(b, h1);
            l1 = _mm256_min_ps(b, l1);
            h2 = _mm256_max_ps(c, h2);
            l2 = _mm256_min_ps(c, l2);
            h3 = _mm256_max_ps(d, h3);
            l3 = _mm256_min_ps(d, l3);
        }
        const __m256 h = _mm256_max_ps(_mm256_max_ps(h0, h1), _mm256_max_ps(h2, h3));
        const __m256 l = _mm256_min_ps(_mm256_min_ps(l0, l1), _mm256_min_ps(l2, l3));
        __m128 h4 = _mm_max_ps(_mm256_castps256_ps128(h), _mm256_extractf128_ps(h, 1));
        __m128 l4 = _mm_min_ps(_mm256_castps256_ps128(l), _mm256_extractf128_ps(l, 1));
        h4 = _mm_max_ps(h4, _mm_movehl_ps(h4, h4));
        l4 = _mm_min_ps(l4, _mm_movehl_ps(l4, l4));
        h4 = _mm_max_ss(h4, _mm_shuffle_ps(h4, h4, 1));
        l4 = _mm_min_ss(l4, _mm_shuffle_ps(l4, l4, 1));
        hi = _mm_cvtss_f32(h4);
        lo = _mm_cvtss_f32(l4);
    }
    for (; j < count; ++j)
    {
        const float v = p[j];
        hi = v > hi ? v : hi;
        lo = v < lo ? v : lo;
    }
    // One value throughout, or a first sample without a value (which nothing
    // beats): both extremes are the first sample.
    if (!(hi > lo))
        return {hi, lo, false};
    const __m256 highest = _mm256_set1_ps(hi), lowest = _mm256_set1_ps(lo);
    int k = 0;
    for (; k + 8 <= count; k += 8)
    {
        const __m256 v = _mm256_loadu_ps(p + k);
        const int high = _mm256_movemask_ps(_mm256_cmp_ps(v, highest, _CMP_EQ_OQ));
        const int low = _mm256_movemask_ps(_mm256_cmp_ps(v, lowest, _CMP_EQ_OQ));
        if (high | low)
            return {hi, lo, low != 0 && (high == 0 || (low & -low) < (high & -high))};
    }
    for (; k < count; ++k)
    {
        if (p[k] == hi)
            return {hi, lo, false};
        if (p[k] == lo)
            return {hi, lo, true};
    }
    return {hi, lo, false};
}
#endif
#pragma GCC diagnostic pop

// More values than columns: each column's two points from extremesOf(columns, c,
// from, to), the extremes of values [from, to) of column c.
template <class Scale, class ExtremesOf>
void BuildColumns(int n, double width, double height, CChartTrace::CPoints& out, Scale scale,
                  ExtremesOf extremesOf)
{
    out.clear();
    auto y = [height, &scale](float v) { return static_cast<double>(static_cast<float>(height - height * scale(v))); };
    const CColumns columns(n, width, out);
    int j = 0;
    for (int c = 0; c < columns.count; ++c)
    {
        const int end = columns.End(c);
        if (j >= end)
            continue;
        const auto e = extremesOf(columns, c, j, end);
        AppendColumn(out, c, e.lo, e.lowFirst, e.hi, y);
        j = end;
    }
}

// BuildFrom over stored samples, the scale linear: the same points.
template <class Scale>
void BuildFromArray(const float* values, int n, double width, double height, CChartTrace::CPoints& out, Scale scale)
{
    if (n <= width)
    {
        int i = 0;
        auto next = [&]() { return values[i++]; };
        BuildFrom(next, n, width, height, out, scale);
        return;
    }
    auto scan = &ScanColumnPortable;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (vgf::HasAvx2Fma())
        scan = &ScanColumnAvx2;
#endif
    BuildColumns(n, width, height, out, scale,
                 [values, scan](const CColumns&, int, int from, int to) { return scan(values + from, to - from); });
}

// How far ahead the ends of the columns are fetched from memory.
constexpr int PREFETCH_COLUMNS = 6;

// The same over a display buffer (more samples than columns), its columns'
// extremes taken from its blocks' where a column spans several: samples
// [first, first + n) of it.
template <class Scale>
void BuildFromSummary(const CSummarisedSamples& samples, int first, int n, double width, double height,
                      CChartTrace::CPoints& out, Scale scale)
{
    BuildColumns(n, width, height, out, scale, [&samples, first](const CColumns& columns, int c, int from, int to) {
        samples.Prefetch(static_cast<size_t>(first + columns.End(c + PREFETCH_COLUMNS)));
        return samples.Extremes(static_cast<size_t>(first + from), static_cast<size_t>(first + to));
    });
}
}   // namespace

void CChartTrace::BuildTrace(const float* values, int n, double width, double height, CPoints& out, int first)
{
    if (!values)
    {
        out.clear();
        return;
    }
    if (first > 0)
    {
        int i = 0;
        auto next = [&]() { return values[i++]; };
        BuildFrom(next, n, width, height, out, CIdentity{}, first);
        return;
    }
    BuildFromArray(values, n, width, height, out, CIdentity{});
}

void CChartTrace::BuildDisplayTrace(const CDisplayChannel& channel, int n, double width, double height,
                                    CPoints& out)
{
    BuildStoredTrace(channel, channel.GetDisplayBuffer(), 0, n, width, height, out);
}

void CChartTrace::BuildStoredTrace(const CDisplayChannel& channel, const CSampleStore& store, int first, int n,
                                   double width, double height, CPoints& out)
{
    const CChannelUnitsSettings* settings = channel.GetSettings();
    const double range = channel.GetRange();
    // Stored samples are read in order through the store's iterator (random access
    // into the store per sample is several times slower), and only each column's
    // extremes are scaled. Odd cases (no settings, an empty range, a display longer
    // than the store) go through the channel's own reader.
    if (!settings || range == 0.0 || !std::isfinite(range) || first < 0 ||
        static_cast<size_t>(first) + static_cast<size_t>(std::max(n, 0)) > store.size())
    {
        const bool average = &store == &channel.GetAverageBuffer();
        int i = first;
        auto next = [&]() { return average ? channel.GetAveragedNormalizedValue(i++) : channel.GetNormalizedValue(i++); };
        BuildFrom(next, n, width, height, out);
        return;
    }
    const CLinearScale scale{settings->GetBottom(), range};
    if (&store == &channel.GetDisplayBuffer() && n > width && width > 0)
    {
        BuildFromSummary(channel.GetSummarisedDisplay(), first, n, width, height, out, scale);
        return;
    }
    BuildFromArray(store.data() + first, n, width, height, out, scale);
}

namespace
{
// The live charts read a whole window per trace; one buffer per thread serves them
// all instead of a large allocation per trace.
std::vector<float>& OnlineScratch()
{
    thread_local std::vector<float> values;
    return values;
}
}   // namespace

void CChartTrace::BuildOnlineTrace(const CDisplayChannel& channel, int start, int n, int ringLength, double width,
                                   double height, CPoints& out, int first)
{
    if (ringLength <= 0)
    {
        out.clear();
        return;
    }
    std::vector<float>& values = OnlineScratch();
    CLinearScale scale{};
    if (channel.ReadOnlineValuesWithScale(start, n, ringLength, values, scale.bottom, scale.height) &&
        scale.IsNonDecreasing())
    {
        // The usual case: the raw window, scaled only where a column's extreme may change.
        int i = 0;
        auto next = [&]() { return values[static_cast<size_t>(i++)]; };
        BuildFrom<true>(next, n, width, height, out, scale, first);
        return;
    }
    channel.ReadOnlineNormalizedValues(start, n, ringLength, values);
    int i = 0;
    auto next = [&]() { return values[static_cast<size_t>(i++)]; };
    BuildFrom(next, n, width, height, out, CIdentity{}, first);
}

void CChartTrace::BuildOnlineOverlay(const CDisplayChannel& overlay, int start, int n, int ringLength, double top,
                                     double bottom, double width, double height, CPoints& out, int first)
{
    const CLinearScale scale{bottom, top - bottom};
    if (ringLength <= 0 || scale.height == 0.0 || !std::isfinite(scale.height))
    {
        out.clear();
        return;
    }
    std::vector<float>& values = OnlineScratch();
    overlay.ReadOnlineValues(start, n, ringLength, values);
    if (scale.IsNonDecreasing())
    {
        int i = 0;
        auto next = [&]() { return values[static_cast<size_t>(i++)]; };
        BuildFrom<true>(next, n, width, height, out, scale, first);
        return;
    }
    int i = 0;
    auto next = [&]() { return scale(values[static_cast<size_t>(i++)]); };
    BuildFrom(next, n, width, height, out, CIdentity{}, first);
}

void CChartTrace::BuildColumnSpans(const CPoints& points, double halfWidth, CSpans& spans)
{
    spans.clear();
    const size_t columns = points.size() / 2;
    spans.reserve(columns);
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
        // Whole pixels: boxes on pixel borders take the rasteriser's fast path, and
        // the direct writer sets exactly the same pixels.
        const double top = std::floor(lo - halfWidth + 0.5);
        const double bottom = std::max(std::floor(hi + halfWidth + 0.5), top + 1);
        // A sample without a value draws nothing in its column.
        if (std::isnan(top) || std::isnan(bottom))
            continue;
        // Far outside any bitmap, and inside what the rasteriser's fixed-point
        // coordinates hold (absurd samples otherwise come out as garbage).
        const double limit = 1e6;
        spans.push_back({static_cast<int>(points[2 * k].m_x), static_cast<int>(std::clamp(top, -limit, limit)),
                         static_cast<int>(std::clamp(bottom, -limit, limit))});
    }
}

namespace
{
// Widens [lo, hi) by the part of the vertical line x = c within `halfWidth` of the
// segment from p to q (the band along it, without its round ends).
void WidenBySegment(double c, const wxPoint2DDouble& p, const wxPoint2DDouble& q, double halfWidth, double& lo,
                    double& hi)
{
    const double dx = q.m_x - p.m_x, dy = q.m_y - p.m_y;
    const double length = std::hypot(dx, dy);
    if (length == 0.0)
        return;
    const double u = c - p.m_x;
    // t = y - p.y. Within the band: |u dy - t dx| < halfWidth length. Between the
    // ends: 0 <= u dx + t dy <= length^2.
    double from = -std::numeric_limits<double>::infinity(), to = std::numeric_limits<double>::infinity();
    if (dx != 0.0)
    {
        const double a = (u * dy - halfWidth * length) / dx, b = (u * dy + halfWidth * length) / dx;
        from = std::min(a, b);
        to = std::max(a, b);
    }
    else if (std::fabs(u) >= halfWidth)
        return;
    if (dy != 0.0)
    {
        const double a = -u * dx / dy, b = (length * length - u * dx) / dy;
        from = std::max(from, std::min(a, b));
        to = std::min(to, std::max(a, b));
    }
    else if (u * dx < 0.0 || u * dx > length * length)
        return;
    if (from >= to)
        return;
    lo = std::min(lo, p.m_y + from);
    hi = std::max(hi, p.m_y + to);
}

// Widens [lo, hi) by the part of the line x = c within `halfWidth` of the point.
void WidenByDisc(double c, const wxPoint2DDouble& p, double halfWidth, double& lo, double& hi)
{
    const double u = c - p.m_x;
    if (std::fabs(u) >= halfWidth)
        return;
    const double s = std::sqrt(halfWidth * halfWidth - u * u);
    lo = std::min(lo, p.m_y - s);
    hi = std::max(hi, p.m_y + s);
}
}   // namespace

bool CChartTrace::BuildLineSpans(const CPoints& points, double halfWidth, double centre, CSpans& spans)
{
    spans.clear();
    // Far outside any bitmap, and small enough for whole numbers of pixels.
    const double limit = 1e6;
    constexpr int LOWEST_COLUMN = -16, HIGHEST_COLUMN = 1 << 16;
    auto usable = [limit](const wxPoint2DDouble& p) {
        return std::isfinite(p.m_x) && !std::isnan(p.m_y) && std::fabs(p.m_x) < limit;
    };
    double left = std::numeric_limits<double>::infinity(), right = -left;
    for (size_t k = 0; k < points.size(); ++k)
    {
        if (!usable(points[k]))
            continue;
        if (k > 0 && usable(points[k - 1]) && points[k].m_x < points[k - 1].m_x)
            return false;
        left = std::min(left, points[k].m_x - centre);
        right = std::max(right, points[k].m_x - centre);
    }
    if (!(left <= right))
        return true;
    if (left - halfWidth < LOWEST_COLUMN || right + halfWidth > HIGHEST_COLUMN)
        return false;
    const int first = static_cast<int>(std::ceil(left - halfWidth));
    const int last = static_cast<int>(std::floor(right + halfWidth));
    std::vector<double> los(static_cast<size_t>(last - first + 1), std::numeric_limits<double>::infinity());
    std::vector<double> his(los.size(), -std::numeric_limits<double>::infinity());
    auto pixel = [centre, limit](const wxPoint2DDouble& p) {
        return wxPoint2DDouble(p.m_x - centre, std::clamp(p.m_y - centre, -limit, limit));
    };
    for (size_t k = 0; k < points.size(); ++k)
    {
        if (!usable(points[k]))
            continue;
        const wxPoint2DDouble p = pixel(points[k]);
        const bool joined = k + 1 < points.size() && usable(points[k + 1]);
        const wxPoint2DDouble q = joined ? pixel(points[k + 1]) : p;
        const int from = std::max(first, static_cast<int>(std::ceil(p.m_x - halfWidth)));
        const int to = std::min(last, static_cast<int>(std::floor(q.m_x + halfWidth)));
        for (int c = from; c <= to; ++c)
        {
            double& lo = los[static_cast<size_t>(c - first)];
            double& hi = his[static_cast<size_t>(c - first)];
            WidenByDisc(c, p, halfWidth, lo, hi);
            if (joined)
                WidenBySegment(c, p, q, halfWidth, lo, hi);
        }
    }
    spans.reserve(los.size());
    for (size_t i = 0; i < los.size(); ++i)
    {
        // A row belongs to the line when its centre lies in [lo, hi).
        const int top = static_cast<int>(std::ceil(los[i]));
        const int bottom = static_cast<int>(std::ceil(his[i]));
        if (top < bottom)
            spans.push_back({first + static_cast<int>(i), top, bottom});
    }
    return true;
}

namespace
{
// One bit per pixel of a chart's columns, column by column: the union of many
// traces' column bands.
class CColumnMask
{
public:
    CColumnMask(int columns, int rows)
        : m_columns(columns), m_rows(rows), m_words((rows + 63) / 64),
          m_bits(static_cast<size_t>(columns) * static_cast<size_t>(m_words), 0)
    {
    }
    // Rows [top, bottom) of column x, cut to the mask.
    void Set(int x, int top, int bottom)
    {
        if (x < 0 || x >= m_columns)
            return;
        top = std::max(top, 0);
        bottom = std::min(bottom, m_rows);
        if (top >= bottom)
            return;
        uint64_t* column = m_bits.data() + static_cast<size_t>(x) * static_cast<size_t>(m_words);
        int w = top / 64;
        const int last = (bottom - 1) / 64;
        const uint64_t head = ~uint64_t{0} << (top % 64);
        const uint64_t tail = ~uint64_t{0} >> (63 - (bottom - 1) % 64);
        if (w == last)
        {
            column[w] |= head & tail;
            return;
        }
        column[w++] |= head;
        for (; w < last; ++w)
            column[w] = ~uint64_t{0};
        column[last] |= tail;
    }
    bool IsOneWord() const { return m_words == 1; }
    uint64_t* Words() { return m_bits.data(); }
    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }
    // Rows [top, bottom) of a one-word column, both within 0 to 64; none when top >= bottom.
    static uint64_t RowBits(int top, int bottom)
    {
        const uint64_t bits = (~uint64_t{0} << (top & 63)) & (~uint64_t{0} >> ((64 - bottom) & 63));
        return top < bottom ? bits : 0;
    }
    void Merge(const CColumnMask& other)
    {
        for (size_t i = 0; i < m_bits.size(); ++i)
            m_bits[i] |= other.m_bits[i];
    }
    // The runs of set rows, column by column.
    void AppendSpans(CChartTrace::CSpans& spans) const
    {
        for (int x = 0; x < m_columns; ++x)
        {
            const uint64_t* column = m_bits.data() + static_cast<size_t>(x) * static_cast<size_t>(m_words);
            int row = 0;
            while (row < m_rows)
            {
                const int top = NextRow(column, row, true);
                if (top >= m_rows)
                    break;
                const int bottom = NextRow(column, top, false);
                spans.push_back({x, top, bottom});
                row = bottom;
            }
        }
    }

private:
    // The first row at or after `row` that is set (or clear); m_rows when none.
    int NextRow(const uint64_t* column, int row, bool set) const
    {
        for (int w = row / 64; w < m_words; ++w)
        {
            uint64_t bits = set ? column[w] : ~column[w];
            if (w == row / 64)
                bits &= ~uint64_t{0} << (row % 64);
            if (bits)
                return std::min(w * 64 + std::countr_zero(bits), m_rows);
        }
        return m_rows;
    }

    int m_columns;
    int m_rows;
    int m_words;
    std::vector<uint64_t> m_bits;
};

using CScan = CColumnExtremes (*)(const float*, int);

// floor(v) for a v between -1e6 and 1e6 (a whole number stays as it is).
inline int FloorOf(double v)
{
    const int i = static_cast<int>(v);
    return i - (v < i ? 1 : 0);
}

// The span BuildColumnSpans makes of one column's pair (a, b), joined to the next
// column's first point when there is one, set in the mask. The limits are whole
// numbers beyond any mask, so limiting before the floor sets the same rows.
inline void SetColumnBand(CColumnMask& mask, int x, double a, double b, const double* next, double halfWidth)
{
    double lo = std::min(a, b);
    double hi = std::max(a, b);
    if (next)
    {
        lo = std::min(lo, *next);
        hi = std::max(hi, *next);
    }
    const double top = lo - halfWidth + 0.5;
    const double bottom = hi + halfWidth + 0.5;
    // A sample without a value draws nothing in its column.
    if (std::isnan(top) || std::isnan(bottom))
        return;
    const double limit = 1e6;
    const int t = FloorOf(std::clamp(top, -limit, limit));
    mask.Set(x, t, std::max(FloorOf(std::clamp(bottom, -limit, limit)), t + 1));
}

// One decimated run into the mask: the column pairs BuildFromArray makes and the
// spans BuildColumnSpans makes of them, without keeping either.
void AddRunToMask(const float* values, int n, double width, double height, double halfWidth, CLinearScale scale,
                  CScan scan, CColumnMask& mask)
{
    const int count = static_cast<int>(std::floor(width));
    const double r = static_cast<double>(n) / width;
    bool pending = false;
    int pendingX = 0;
    double pendingA = 0.0;
    double pendingB = 0.0;
    int j = 0;
    for (int c = 0; c < count; ++c)
    {
        // (c + 1) r is positive: the conversion is its floor.
        const int end = std::min(static_cast<int>((c + 1) * r), n);
        if (j >= end)
            continue;
        // A column of a few samples: the scan's own scalar loop, without the call.
        const CColumnExtremes e = end - j >= 16 ? scan(values + j, end - j) : ScanFew(values + j, end - j);
        const float first = e.lowFirst ? e.lo : e.hi;
        const float second = e.lowFirst ? e.hi : e.lo;
        const double a = static_cast<double>(static_cast<float>(height - height * scale(first)));
        const double b = static_cast<double>(static_cast<float>(height - height * scale(second)));
        if (pending)
            SetColumnBand(mask, pendingX, pendingA, pendingB, &a, halfWidth);
        pending = true;
        pendingX = c;
        pendingA = a;
        pendingB = b;
        j = end;
    }
    if (pending)
        SetColumnBand(mask, pendingX, pendingA, pendingB, nullptr, halfWidth);
}

// The rows of one sample (SampleRows below, one at a time).
inline void ExactRows(float v, double height, double halfWidth, CLinearScale scale, int& top, int& bottom)
{
    const double limit = 1e6;
    const double y = static_cast<double>(static_cast<float>(height - height * scale(v)));
    top = FloorOf(std::clamp(y - halfWidth + 0.5, -limit, limit));
    bottom = FloorOf(std::clamp(y + halfWidth + 0.5, -limit, limit));
}

// The rows every sample of a run would give a column band's edges: top[i] =
// floor(y - halfWidth + 0.5) and bottom[i] = floor(y + halfWidth + 0.5), y the
// sample's pixel height as the column pairs compute it, both limited as
// SetColumnBand limits them. A band's edges are then the least top and the
// greatest bottom over the samples it spans (every step is monotone). False when
// a sample has no value: such a run takes the exact column path.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// F, I: W floats and ints; D, L: W doubles and 64-bit ints.
template <class F, class I, class D, class L>
inline __attribute__((always_inline)) bool SampleRows(const float* values, int n, double height, double halfWidth,
                                                      CLinearScale scale, int* top, int* bottom)
{
    constexpr int W = static_cast<int>(sizeof(F) / sizeof(float));
    const double limit = 1e6;
    const D bottomOfRange = D{} + scale.bottom, range = D{} + scale.height;
    const D h = D{} + height, up = D{} + (0.5 - halfWidth), down = D{} + (0.5 + halfWidth);
    const D low = D{} - limit, high = D{} + limit;
    I missing{};
    int i = 0;
    for (; i + W <= n; i += W)
    {
        F v;
        std::memcpy(&v, values + i, sizeof v);
        missing |= v != v;
        const D s = __builtin_convertvector(
            __builtin_convertvector((__builtin_convertvector(v, D) - bottomOfRange) / range, F), D);
        const D y = __builtin_convertvector(__builtin_convertvector(h - h * s, F), D);
        D a = y + up;
        D b = y + down;
        a = a < low ? low : a;
        a = a > high ? high : a;
        b = b < low ? low : b;
        b = b > high ? high : b;
        I at = __builtin_convertvector(a, I);
        I bt = __builtin_convertvector(b, I);
        // Truncation rounds negative values up: one less where it did.
        at += __builtin_convertvector(L(a < __builtin_convertvector(at, D)), I);
        bt += __builtin_convertvector(L(b < __builtin_convertvector(bt, D)), I);
        std::memcpy(top + i, &at, sizeof at);
        std::memcpy(bottom + i, &bt, sizeof bt);
    }
    bool any = false;
    for (int k = 0; k < W; ++k)
        any |= missing[k] != 0;
    for (; i < n; ++i)
    {
        any |= values[i] != values[i];
        ExactRows(values[i], height, halfWidth, scale, top[i], bottom[i]);
    }
    return !any;
}

bool SampleRowsPortable(const float* values, int n, double height, double halfWidth, CLinearScale scale, int* top,
                        int* bottom)
{
    return SampleRows<LaneF4, LaneI4, LaneD4, LaneL4>(values, n, height, halfWidth, scale, top, bottom);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx2,fma"))) bool SampleRowsAvx2(const float* values, int n, double height, double halfWidth,
                                                        CLinearScale scale, int* top, int* bottom)
{
    return SampleRows<LaneF4, LaneI4, LaneD4, LaneL4>(values, n, height, halfWidth, scale, top, bottom);
}

__attribute__((target("avx512f,avx512dq,avx512vl,avx2,fma"))) bool SampleRowsAvx512(const float* values, int n,
                                                                                   double height, double halfWidth,
                                                                                   CLinearScale scale, int* top,
                                                                                   int* bottom)
{
    return SampleRows<LaneF8, LaneI8, LaneD8, LaneL8>(values, n, height, halfWidth, scale, top, bottom);
}
#endif
#pragma GCC diagnostic pop

using CSampleRows = bool (*)(const float*, int, double, double, CLinearScale, int*, int*);

// The same rows from float arithmetic, without the division: y ~ (v - bottom) a + h
// with a = -h / range. Its error against the rows above is bounded: at most
// 4 |h - y| + 3 |y| + |0.5 + half| units u of the float's last place (u = 2^-24),
// plus the shift of how far the bottom lies from a float. Where a row edge lies
// within 16 u (|h - y| + |y| + 1) plus twice that shift of the edge computed here
// (more than the bound for pens up to 16 wide), the sample's rows are computed as
// above. Every row therefore equals the one SampleRows gives.
struct CFloatRows
{
    float bottom = 0.0f;
    float a = 0.0f;
    float h = 0.0f;
    float up = 0.0f;
    float down = 0.0f;
    float slack = 0.0f;   // the fixed part of the bound
    int pen = 0;          // down - up, when that is a whole number
    bool wholePen = false;
    bool ok = false;

    CFloatRows(double height, double halfWidth, CLinearScale scale)
    {
        const double u = 0.5 - halfWidth, d = 0.5 + halfWidth;
        if (!(height > 0.0 && height < 1e6) || !std::isfinite(scale.bottom) || !std::isfinite(scale.height) ||
            scale.height == 0.0 || !(halfWidth >= 0.5 && halfWidth <= 8.0) ||
            static_cast<double>(static_cast<float>(height)) != height ||
            static_cast<double>(static_cast<float>(u)) != u || static_cast<double>(static_cast<float>(d)) != d)
            return;
        bottom = static_cast<float>(scale.bottom);
        a = static_cast<float>(-height / scale.height);
        h = static_cast<float>(height);
        up = static_cast<float>(u);
        down = static_cast<float>(d);
        const double shift = height / std::fabs(scale.height) * std::fabs(scale.bottom - bottom) * (1.0 + 1e-6);
        slack = static_cast<float>(2.0 * shift);
        wholePen = d - u == std::floor(d - u);
        pen = wholePen ? static_cast<int>(d - u) : 0;
        ok = std::isfinite(bottom) && std::isnormal(a) && std::fabs(a) < 1e30f && shift <= 1e-3;
    }
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
// The rows of one edge (y plus half a pixel less or more half the pen), and the
// lanes the bound leaves unsure, by their sign bit. Vectors go by reference: by
// value they change the calling convention.
template <class F, class I>
inline __attribute__((always_inline)) void EdgeRows(const F& edge, const F& margin, I& row, I& unsure)
{
    const F limit = F{} + 1e6f, far = F{} + 1.5e6f, one = F{} + 1.0f, zero{};
    F c = edge < -limit ? -limit : edge;
    c = c > limit ? limit : c;
    row = __builtin_convertvector(c, I);
    // Truncation rounds negative values up: one less where it did.
    row += I(c < __builtin_convertvector(row, F));
    const F fraction = c - __builtin_convertvector(row, F);
    const F rest = one - fraction;
    F distance = fraction < rest ? fraction : rest;
    // Far beyond the limit the row is the limit's, however near it lies to a whole number.
    const F size = edge < zero ? -edge : edge;
    distance = size < far ? distance : one;
    // The sign bit of each lane marks it unsure (a comparison's lanes ORed together
    // come out one by one on some compilers).
    unsure |= __builtin_bit_cast(I, distance - margin);
}

// Whether any lane has its sign bit set.
template <class I>
inline __attribute__((always_inline)) bool AnySign(const I& lanes)
{
    uint64_t words[sizeof(I) / sizeof(uint64_t)];
    std::memcpy(words, &lanes, sizeof words);
    uint64_t any = 0;
    for (uint64_t w : words)
        any |= w;
    return (any & 0x8000000080000000ull) != 0;
}

// No row is this far out (rows are limited to a million either way).
constexpr int UNSURE = INT32_MIN;

// F, I: W floats and ints.
template <class F, class I>
inline __attribute__((always_inline)) bool SampleRowsFloat(const float* values, int n, double height,
                                                           double halfWidth, CLinearScale scale, const CFloatRows& p,
                                                           int* top, int* bottom)
{
    constexpr int W = static_cast<int>(sizeof(F) / sizeof(float));
    // Sixteen units of the last place: the bound's terms with room to spare.
    const F unit = F{} + 16.0f * 0x1p-24f;
    const F base = F{} + p.bottom, a = F{} + p.a, h = F{} + p.h, up = F{} + p.up, down = F{} + p.down;
    const F slack = F{} + p.slack, one = F{} + 1.0f;
    const F zero{};
    // Upper edges within this of zero leave both edges inside the limit.
    const F inner = F{} + (1e6f - static_cast<float>(p.pen) - 2.0f), far = F{} + 1.5e6f;
    const I pen = I{} + p.pen, mark = I{} + UNSURE;
    I missing{}, seen{};
    int i = 0;
    for (; i + W <= n; i += W)
    {
        F v;
        std::memcpy(&v, values + i, sizeof v);
        missing |= v != v;
        const F y = (v - base) * a + h;
        const F above = h - y;
        const F margin = unit * ((above < zero ? -above : above) + (y < zero ? -y : y) + one) + slack;
        I t, b, unsure{};
        const F edge = y + up;
        EdgeRows(edge, margin, t, unsure);
        if (p.wholePen)
        {
            // A pen of whole pixels: the lower edge lies a whole number of rows below
            // the upper one, in the rows above as here, so its rows follow from the
            // upper edge's (the same lanes are unsure) while neither edge meets the
            // limit; far beyond it both are the limit; in between they are unsure.
            const F size = edge < zero ? -edge : edge;
            const I nearLimit = __builtin_bit_cast(I, inner - size) >> 31;
            const I beyond = __builtin_bit_cast(I, far - size) >> 31;
            b = t + (pen & ~beyond);
            unsure |= nearLimit & ~beyond;
        }
        else
            EdgeRows(y + down, margin, b, unsure);
        // Unsure samples are marked in their top row and worked out after the loop:
        // a test a vector costs more than the rows.
        const I marked = unsure >> 31;
        t = (t & ~marked) | (mark & marked);
        seen |= unsure;
        std::memcpy(top + i, &t, sizeof t);
        std::memcpy(bottom + i, &b, sizeof b);
    }
    if (AnySign(seen)) [[unlikely]]
        for (int k = 0; k < i; ++k)
            if (top[k] == UNSURE)
                ExactRows(values[k], height, halfWidth, scale, top[k], bottom[k]);
    bool gap = false;
    for (int k = 0; k < W; ++k)
        gap |= missing[k] != 0;
    for (; i < n; ++i)
    {
        gap |= values[i] != values[i];
        ExactRows(values[i], height, halfWidth, scale, top[i], bottom[i]);
    }
    return !gap;
}

bool SampleRowsFloatPortable(const float* values, int n, double height, double halfWidth, CLinearScale scale,
                             const CFloatRows& p, int* top, int* bottom)
{
    return SampleRowsFloat<LaneF4, LaneI4>(values, n, height, halfWidth, scale, p, top, bottom);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx2,fma"))) bool SampleRowsFloatAvx2(const float* values, int n, double height,
                                                             double halfWidth, CLinearScale scale,
                                                             const CFloatRows& p, int* top, int* bottom)
{
    return SampleRowsFloat<LaneF8, LaneI8>(values, n, height, halfWidth, scale, p, top, bottom);
}

__attribute__((target("avx512f,avx512dq,avx512vl,avx2,fma"))) bool
SampleRowsFloatAvx512(const float* values, int n, double height, double halfWidth, CLinearScale scale,
                      const CFloatRows& p, int* top, int* bottom)
{
    return SampleRowsFloat<LaneF16, LaneI16>(values, n, height, halfWidth, scale, p, top, bottom);
}
#endif
#pragma GCC diagnostic pop

using CSampleRowsFloat = bool (*)(const float*, int, double, double, CLinearScale, const CFloatRows&, int*, int*);

// The samples each column band of a run of at most two samples a column spans:
// the column's first and second (the first again when it has one) and the next
// column's first (its own last for the last column). Runs of one length over one
// width share them. For one-word masks the band is also the union of the bands of
// the neighbouring pairs of samples it spans (the pairs overlap in their shared
// sample), named by the first sample of each pair; a band of one sample (a last
// column of one) takes the slot after the pairs.
struct CDenseColumns
{
    int length = -1;
    double width = -1.0;
    std::vector<int> first;
    std::vector<int> second;
    std::vector<int> last;
    std::vector<int> pairA;
    std::vector<int> pairB;
    int single = -1;   // the sample of a band of one, or -1

    void Plan(int n, double w)
    {
        if (n == length && w == width)
            return;
        length = n;
        width = w;
        first.clear();
        second.clear();
        last.clear();
        pairA.clear();
        pairB.clear();
        single = -1;
        const int count = static_cast<int>(std::floor(w));
        const double r = static_cast<double>(n) / w;
        int j = 0;
        for (int c = 0; c < count; ++c)
        {
            // (c + 1) r is positive: the conversion is its floor.
            const int end = std::min(static_cast<int>((c + 1) * r), n);
            if (j >= end)
                continue;
            const int l = c + 1 < count ? std::min(end, n - 1) : end - 1;
            first.push_back(j);
            second.push_back(std::min(j + 1, l));
            last.push_back(l);
            if (l > j)
            {
                pairA.push_back(j);
                pairB.push_back(l - 1);
            }
            else
            {
                single = j;
                pairA.push_back(n);
                pairB.push_back(n);
            }
            j = end;
        }
    }
};

// masks[i] |= the one-word band of samples i and i + 1, i from 0 to n - 2: rows from
// the lesser top to the greater bottom, cut to 0 to rows.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// I: W ints; U, L: W unsigned and signed 64-bit ints.
template <class I, class U, class L>
inline __attribute__((always_inline)) void PairMasks(const int* top, const int* bottom, int n, int rows,
                                                     uint64_t* masks)
{
    constexpr int W = static_cast<int>(sizeof(I) / sizeof(int));
    const I zero{}, limit = I{} + rows;
    const U all = U{} + ~0ull, sixtyFour = U{} + 64, wrap = U{} + 63;
    int i = 0;
    for (; i + W < n; i += W)
    {
        I t0, t1, b0, b1;
        std::memcpy(&t0, top + i, sizeof t0);
        std::memcpy(&t1, top + i + 1, sizeof t1);
        std::memcpy(&b0, bottom + i, sizeof b0);
        std::memcpy(&b1, bottom + i + 1, sizeof b1);
        I t = t1 < t0 ? t1 : t0;
        I b = b1 > b0 ? b1 : b0;
        t = t < zero ? zero : t;
        t = t > limit ? limit : t;
        b = b < zero ? zero : b;
        b = b > limit ? limit : b;
        const U tu = __builtin_convertvector(t, U);
        const U bu = __builtin_convertvector(b, U);
        U m = (all << (tu & wrap)) & (all >> ((sixtyFour - bu) & wrap));
        m &= (U)(__builtin_convertvector(t < b, L));
        U before;
        std::memcpy(&before, masks + i, sizeof before);
        m |= before;
        std::memcpy(masks + i, &m, sizeof m);
    }
    for (; i + 1 < n; ++i)
        masks[i] |= CColumnMask::RowBits(std::clamp(std::min(top[i], top[i + 1]), 0, rows),
                                        std::clamp(std::max(bottom[i], bottom[i + 1]), 0, rows));
}

void PairMasksPortable(const int* top, const int* bottom, int n, int rows, uint64_t* masks)
{
    PairMasks<LaneI4, LaneU4, LaneL4>(top, bottom, n, rows, masks);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx2,fma"))) void PairMasksAvx2(const int* top, const int* bottom, int n, int rows,
                                                       uint64_t* masks)
{
    PairMasks<LaneI4, LaneU4, LaneL4>(top, bottom, n, rows, masks);
}


__attribute__((target("avx512f,avx512dq,avx512vl,avx2,fma"))) void PairMasksAvx512(const int* top, const int* bottom,
                                                                                   int n, int rows, uint64_t* masks)
{
    PairMasks<LaneI8, LaneU8, LaneL8>(top, bottom, n, rows, masks);
}
#endif
#pragma GCC diagnostic pop

using CPairMasks = void (*)(const int*, const int*, int, int, uint64_t*);

// The pair bands of the runs of one length over one width, ORed together before
// they are gathered into columns: every such run takes the same pairs for each
// column, and the union of the runs' columns is the gathering of the union of
// their pairs (a thousand sweeps cost one gathering, not one each).
struct CPairUnion
{
    CDenseColumns columns;
    std::vector<uint64_t> pairs;
    bool used = false;

    // Into the mask, then empty.
    void Flush(CColumnMask& mask)
    {
        if (!used)
            return;
        uint64_t* bits = mask.Words();
        const uint64_t* p = pairs.data();
        const int* a = columns.pairA.data();
        const int* z = columns.pairB.data();
        const int x1 = std::min(static_cast<int>(columns.first.size()), mask.Columns());
        for (int c = 0; c < x1; ++c)
            bits[c] |= p[a[c]] | p[z[c]];
        std::fill(pairs.begin(), pairs.end(), 0);
        used = false;
    }
};

struct CDenseScratch
{
    std::vector<int> top;
    std::vector<int> bottom;
    CDenseColumns columns;
    // A few lengths at once (sweeps of a few lengths may alternate).
    static constexpr size_t PLANS = 4;
    CPairUnion unions[PLANS];
    size_t next = 0;

    CPairUnion& UnionFor(int n, double width, CColumnMask& mask)
    {
        for (CPairUnion& u : unions)
            if (u.used && u.columns.length == n && u.columns.width == width)
                return u;
        CPairUnion& u = unions[next];
        next = (next + 1) % PLANS;
        u.Flush(mask);
        u.columns.Plan(n, width);
        u.pairs.assign(static_cast<size_t>(n) + 1, 0);
        u.used = true;
        return u;
    }
    void Flush(CColumnMask& mask)
    {
        for (CPairUnion& u : unions)
            u.Flush(mask);
    }
};

// The rows of every sample of a run: through float arithmetic where that is exact
// for this scale, else through SampleRows.
struct CRowsOfSamples
{
    CSampleRows exact;
    CSampleRowsFloat fast;
    const CFloatRows* floatRows;
    bool operator()(const float* values, int n, double height, double halfWidth, CLinearScale scale, int* top,
                    int* bottom) const
    {
        if (floatRows && floatRows->ok)
            return fast(values, n, height, halfWidth, scale, *floatRows, top, bottom);
        return exact(values, n, height, halfWidth, scale, top, bottom);
    }
};

// A run of at most two samples a column: each column's pair holds its first sample
// first, so its band spans its samples and the next column's first one; bands from
// the rows of every sample. One-word masks gather their pairs when the scratch is
// flushed.
void AddDenseRunToMask(const float* values, int n, double width, double height, double halfWidth,
                       CLinearScale scale, CScan scan, const CRowsOfSamples& sampleRows, CPairMasks pairMasks,
                       CDenseScratch& scratch, CColumnMask& mask)
{
    scratch.top.resize(static_cast<size_t>(n));
    scratch.bottom.resize(static_cast<size_t>(n));
    if (!sampleRows(values, n, height, halfWidth, scale, scratch.top.data(), scratch.bottom.data()))
    {
        AddRunToMask(values, n, width, height, halfWidth, scale, scan, mask);
        return;
    }
    const int* t = scratch.top.data();
    const int* b = scratch.bottom.data();
    if (mask.IsOneWord())
    {
        const int rows = mask.Rows();
        CPairUnion& u = scratch.UnionFor(n, width, mask);
        uint64_t* pairs = u.pairs.data();
        pairMasks(t, b, n, rows, pairs);
        if (u.columns.single >= 0)
        {
            const int k = u.columns.single;
            pairs[n] |=
                CColumnMask::RowBits(std::clamp(t[k], 0, rows), std::clamp(std::max(b[k], t[k] + 1), 0, rows));
        }
        return;
    }
    CDenseColumns& columns = scratch.columns;
    columns.Plan(n, width);
    const int count = static_cast<int>(columns.first.size());
    const int* first = columns.first.data();
    const int* second = columns.second.data();
    const int* last = columns.last.data();
    for (int c = 0; c < count; ++c)
    {
        const int upper = std::min({t[first[c]], t[second[c]], t[last[c]]});
        const int lower = std::max({b[first[c]], b[second[c]], b[last[c]], upper + 1});
        mask.Set(c, upper, lower);
    }
}
}   // namespace

void CChartTrace::BuildUnionSpans(const CDisplayChannel& channel, const CSampleStore& store,
                                  const std::vector<CStoredRun>& runs, double chartWidth, double height,
                                  double halfWidth, CSpans& spans, std::vector<CStoredRun>& rest)
{
    spans.clear();
    rest.clear();
    const CChannelUnitsSettings* settings = channel.GetSettings();
    const double range = channel.GetRange();
    const bool scaled = settings && range != 0.0 && std::isfinite(range);
    std::vector<CStoredRun> fast;
    size_t samples = 0;
    for (const CStoredRun& run : runs)
    {
        const bool stored = run.first >= 0 && run.length > 0 &&
                            static_cast<size_t>(run.first) + static_cast<size_t>(run.length) <= store.size();
        if (scaled && stored && run.length > run.width && run.width >= 1.0)
        {
            fast.push_back(run);
            samples += static_cast<size_t>(run.length);
        }
        else
            rest.push_back(run);
    }
    const double columnLimit = std::ceil(chartWidth);
    const double rowLimit = std::ceil(height);
    if (fast.empty() || !(columnLimit >= 1.0 && columnLimit < 1e6) || !(rowLimit >= 1.0 && rowLimit < 1e6))
        return;
    const int columns = static_cast<int>(columnLimit);
    const int rows = static_cast<int>(rowLimit);
    const CLinearScale scale{settings->GetBottom(), range};
    CScan scan = &ScanColumnPortable;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (vgf::HasAvx2Fma())
        scan = &ScanColumnAvx2;
#endif
    // A hundred thousand samples or so a thread: fewer are not worth handing out.
    constexpr size_t SAMPLES_PER_THREAD = 100000;
    const size_t threads = CWorkerThreads::Shared().GetThreadCount() + 1;
    const size_t parts = std::clamp<size_t>(samples / SAMPLES_PER_THREAD, 1, std::min(threads, fast.size()));
    std::vector<CColumnMask> masks(parts, CColumnMask(columns, rows));
    const float* data = store.data();
    const CFloatRows floatRows(height, halfWidth, scale);
    CRowsOfSamples sampleRows{&SampleRowsPortable, &SampleRowsFloatPortable, &floatRows};
    CPairMasks pairMasks = &PairMasksPortable;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (vgf::HasAvx2Fma())
    {
        const bool wide = vgf::HasAvx512();
        sampleRows.exact = wide ? &SampleRowsAvx512 : &SampleRowsAvx2;
        sampleRows.fast = wide ? &SampleRowsFloatAvx512 : &SampleRowsFloatAvx2;
        pairMasks = wide ? &PairMasksAvx512 : &PairMasksAvx2;
    }
#endif
    auto work = [&](size_t part) {
        const size_t from = fast.size() * part / parts;
        const size_t to = fast.size() * (part + 1) / parts;
        CDenseScratch scratch;
        for (size_t k = from; k < to; ++k)
        {
            const CStoredRun& run = fast[k];
            // Up to two samples a column: every sample's rows at once, then the
            // columns; denser runs column by column.
            if (run.length <= 2.0 * run.width)
                AddDenseRunToMask(data + run.first, run.length, run.width, height, halfWidth, scale, scan, sampleRows,
                                  pairMasks, scratch, masks[part]);
            else
                AddRunToMask(data + run.first, run.length, run.width, height, halfWidth, scale, scan, masks[part]);
        }
        scratch.Flush(masks[part]);
    };
    CWorkerThreads::Shared().ForEach(parts, work);
    for (size_t part = 1; part < parts; ++part)
        masks[0].Merge(masks[part]);
    masks[0].AppendSpans(spans);
}

void CChartTrace::BuildColumnBand(const CPoints& points, double halfWidth, CPoints& outline)
{
    outline.clear();
    CSpans spans;
    BuildColumnSpans(points, halfWidth, spans);
    outline.reserve(4 * spans.size());
    for (const CColumnSpan& s : spans)
    {
        outline.emplace_back(s.x, s.top);
        outline.emplace_back(s.x + 1, s.top);
    }
    for (size_t k = spans.size(); k-- > 0;)
    {
        outline.emplace_back(spans[k].x + 1, spans[k].bottom);
        outline.emplace_back(spans[k].x, spans[k].bottom);
    }
}

void CChartTrace::FillColumnSpans(wxGraphicsContext& gc, const CSpans& spans, const wxColour& colour)
{
    wxGraphicsPath path = gc.CreatePath();
    for (const CColumnSpan& s : spans)
        path.AddRectangle(s.x, s.top, 1.0, s.bottom - s.top);
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(*wxTheBrushList->FindOrCreateBrush(colour, wxBRUSHSTYLE_SOLID));
    gc.FillPath(path, wxWINDING_RULE);
}

namespace
{
// A device-pixel rectangle [x0, x1) x [y0, y1).
struct CPixelBox
{
    int x0, y0, x1, y1;
};

bool IsWhole(double v)
{
    return std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e8;
}

// Pixels whose centres lie in the rectangle (what an unantialiased fill covers).
CPixelBox PixelsOf(double x, double y, double w, double h, double dx, double dy)
{
    auto edge = [](double v) { return static_cast<int>(std::clamp(std::ceil(v - 0.5), -1e9, 1e9)); };
    return {edge(x + dx), edge(y + dy), edge(x + w + dx), edge(y + h + dy)};
}
// Rows [top, bottom) of one column in one colour.
struct CColumnPiece
{
    int top;
    int bottom;
    uint32_t pixel;
};

// n pixels of one colour from p on.
void FillPixels(uint32_t* p, int n, uint32_t pixel)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(pixel));
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), four);
#endif
    for (; i < n; ++i)
        p[i] = pixel;
}

// Rows [rowMin, rowMax) of a tile of `columns` columns (column c's row y at
// tile[c * height + y], 0 where nothing is drawn) over the image's pixels from
// column x0 on, each tile pixel of 0 keeping the image's. The tile's columns are
// read as they lie, four columns by four rows at a time turned into rows: a branch
// per pixel on whether it is drawn costs more than the rest of the copy.
void CopyTileRows(const uint32_t* tile, int height, int columns, int rowMin, int rowMax, unsigned char* data,
                  int stride, int x0)
{
    auto imageRow = [&](int y) {
        return reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride)) + x0;
    };
    auto tileAt = [&](int c, int y) {
        return tile + static_cast<size_t>(c) * static_cast<size_t>(height) + static_cast<size_t>(y);
    };
    int c = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; c + 4 <= columns; c += 4)
    {
        int y = rowMin;
        for (; y + 4 <= rowMax; y += 4)
        {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tileAt(c, y)));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tileAt(c + 1, y)));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tileAt(c + 2, y)));
            const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tileAt(c + 3, y)));
            const __m128i ab01 = _mm_unpacklo_epi32(a, b), de01 = _mm_unpacklo_epi32(d, e);
            const __m128i ab23 = _mm_unpackhi_epi32(a, b), de23 = _mm_unpackhi_epi32(d, e);
            const __m128i rows[4] = {_mm_unpacklo_epi64(ab01, de01), _mm_unpackhi_epi64(ab01, de01),
                                     _mm_unpacklo_epi64(ab23, de23), _mm_unpackhi_epi64(ab23, de23)};
            for (int k = 0; k < 4; ++k)
            {
                auto* target = reinterpret_cast<__m128i*>(imageRow(y + k) + c);
                const __m128i undrawn = _mm_cmpeq_epi32(rows[k], zero);
                const __m128i image = _mm_loadu_si128(target);
                _mm_storeu_si128(target, _mm_or_si128(_mm_and_si128(undrawn, image), _mm_andnot_si128(undrawn, rows[k])));
            }
        }
        for (; y < rowMax; ++y)
        {
            uint32_t* row = imageRow(y);
            for (int k = c; k < c + 4; ++k)
                row[k] = *tileAt(k, y) ? *tileAt(k, y) : row[k];
        }
    }
#endif
    for (; c < columns; ++c)
        for (int y = rowMin; y < rowMax; ++y)
        {
            uint32_t& pixel = imageRow(y)[c];
            pixel = *tileAt(c, y) ? *tileAt(c, y) : pixel;
        }
}

// Fills the rows of the piece that no interval of `covered` (sorted, disjoint
// [top, bottom) pairs) holds, then adds the piece to them.
void FillUncovered(uint32_t* column, const CColumnPiece& piece, std::vector<std::pair<int, int>>& covered)
{
    int from = piece.top;
    size_t i = 0;
    while (i < covered.size() && covered[i].second <= from)
        ++i;
    const size_t first = i;
    for (; i < covered.size() && covered[i].first < piece.bottom; ++i)
    {
        if (covered[i].first > from)
            FillPixels(column + from, covered[i].first - from, piece.pixel);
        from = std::max(from, covered[i].second);
    }
    if (from < piece.bottom)
        FillPixels(column + from, piece.bottom - from, piece.pixel);
    // covered[first, i) overlap the piece: they merge with it into one interval.
    std::pair<int, int> merged{piece.top, piece.bottom};
    if (first < i)
    {
        merged.first = std::min(merged.first, covered[first].first);
        merged.second = std::max(merged.second, covered[i - 1].second);
    }
    covered.erase(covered.begin() + static_cast<std::ptrdiff_t>(first), covered.begin() + static_cast<std::ptrdiff_t>(i));
    covered.insert(covered.begin() + static_cast<std::ptrdiff_t>(first), merged);
}
}   // namespace

bool CChartTrace::WriteColumnSpans(wxGraphicsContext& gc, const CSpans& spans, const wxColour& colour)
{
    return WriteColumnSpans(gc, std::vector<CSpanLayer>{{&spans, colour}});
}

bool CChartTrace::WriteColumnSpans(wxGraphicsContext& gc, const std::vector<CSpanLayer>& layers)
{
    const CCairoApi& api = CCairoApi::Get();
    if (!api.ok)
        return false;
    for (const CSpanLayer& layer : layers)
    {
        if (!layer.spans || !layer.colour.IsOk() || layer.colour.Alpha() != wxALPHA_OPAQUE)
            return false;
    }
    const wxGraphicsRenderer* renderer = gc.GetRenderer();
    if (!renderer || renderer->GetName() != "cairo")
        return false;
    void* cr = gc.GetNativeContext();
    if (!cr)
        return false;
    void* surface = api.groupTarget(cr);
    if (!surface || api.surfaceType(surface) != CCairoApi::SURFACE_IMAGE)
        return false;
    const int format = api.imageFormat(surface);
    if (format != CCairoApi::FORMAT_ARGB32 && format != CCairoApi::FORMAT_RGB24)
        return false;
    // Only a whole-pixel shift from the chart's coordinates to the pixels.
    CCairoMatrix m{};
    api.getMatrix(cr, &m);
    double offsetX = 0, offsetY = 0, scaleX = 1, scaleY = 1;
    api.deviceOffset(surface, &offsetX, &offsetY);
    api.deviceScale(surface, &scaleX, &scaleY);
    if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || scaleX != 1 || scaleY != 1 || !IsWhole(m.x0) ||
        !IsWhole(m.y0) || !IsWhole(offsetX) || !IsWhole(offsetY))
        return false;
    const double dx = m.x0 + offsetX;
    const double dy = m.y0 + offsetY;

    // The clip as pixel boxes within the image.
    const int width = api.imageWidth(surface);
    const int height = api.imageHeight(surface);
    const int stride = api.imageStride(surface);
    std::vector<CPixelBox> boxes;
    CCairoRectList* list = api.clipRectangles(cr);
    if (!list)
        return false;
    if (list->status == CCairoApi::STATUS_SUCCESS)
    {
        for (int i = 0; i < list->count; ++i)
        {
            const CCairoRect& r = list->rectangles[i];
            boxes.push_back(PixelsOf(r.x, r.y, r.width, r.height, dx, dy));
        }
    }
    const int status = list->status;
    api.destroyRectangles(list);
    if (status == CCairoApi::STATUS_CLIP_NOT_REPRESENTABLE)
    {
        // No clip at all: the extents are the whole target.
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        api.clipExtents(cr, &x1, &y1, &x2, &y2);
        boxes.push_back(PixelsOf(x1, y1, x2 - x1, y2 - y1, dx, dy));
    }
    else if (status != CCairoApi::STATUS_SUCCESS)
        return false;

    api.flush(surface);
    unsigned char* data = api.imageData(surface);
    if (!data || width <= 0 || height <= 0 || stride < 4 * width)
        return false;
    std::vector<uint32_t> pixels;
    for (const CSpanLayer& layer : layers)
        pixels.push_back(0xFF000000u | (static_cast<uint32_t>(layer.colour.Red()) << 16) |
                         (static_cast<uint32_t>(layer.colour.Green()) << 8) | layer.colour.Blue());
    const int shiftX = static_cast<int>(dx);
    const int shiftY = static_cast<int>(dy);
    for (CPixelBox& box : boxes)
    {
        box.x0 = std::max(box.x0, 0);
        box.y0 = std::max(box.y0, 0);
        box.x1 = std::min(box.x1, width);
        box.y1 = std::min(box.y1, height);
    }

    if (layers.size() == 1)
    {
        // One trace (a live chart): nothing to layer, so each span goes straight down
        // its column; only the trace's own pixels are touched.
        const uint32_t pixel = pixels[0];
        const CSpans& spans = *layers[0].spans;
        for (const CPixelBox& box : boxes)
        {
            if (box.x0 >= box.x1 || box.y0 >= box.y1)
                continue;
            for (const CColumnSpan& span : spans)
            {
                const int64_t x = int64_t{span.x} + shiftX;
                if (x < box.x0 || x >= box.x1)
                    continue;
                const int top = static_cast<int>(std::max<int64_t>(int64_t{span.top} + shiftY, box.y0));
                const int bottom = static_cast<int>(std::min<int64_t>(int64_t{span.bottom} + shiftY, box.y1));
                if (top >= bottom)
                    continue;
                unsigned char* at = data + static_cast<size_t>(top) * static_cast<size_t>(stride) +
                                    static_cast<size_t>(x) * sizeof(uint32_t);
                for (int y = top; y < bottom; ++y, at += stride)
                    *reinterpret_cast<uint32_t*>(at) = pixel;
            }
        }
        api.markDirty(surface);
        return true;
    }

    // Spans run down the columns, the image runs along the rows: the spans of a few
    // columns are first laid into a small column-major tile (in cache), then copied
    // out row by row. Zero in the tile means "not drawn" (drawn pixels are opaque).
    constexpr int TILE = 16;
    std::vector<uint32_t> tile(static_cast<size_t>(TILE) * static_cast<size_t>(height), 0);
    std::vector<size_t> cursor(layers.size());
    std::vector<std::vector<CColumnPiece>> pieces(TILE);
    std::vector<std::pair<int, int>> covered;
    for (const CPixelBox& box : boxes)
    {
        if (box.x0 >= box.x1 || box.y0 >= box.y1)
            continue;
        std::fill(cursor.begin(), cursor.end(), 0);
        for (int x0 = box.x0; x0 < box.x1; x0 += TILE)
        {
            const int x1 = std::min(x0 + TILE, box.x1);
            int rowMin = box.y1, rowMax = box.y0;
            for (size_t k = 0; k < layers.size(); ++k)
            {
                const CSpans& spans = *layers[k].spans;
                // Spans come in increasing columns.
                size_t& i = cursor[k];
                while (i < spans.size() && int64_t{spans[i].x} + shiftX < x0)
                    ++i;
                for (size_t j = i; j < spans.size(); ++j)
                {
                    const int64_t x = int64_t{spans[j].x} + shiftX;
                    if (x >= x1)
                        break;
                    const int top = static_cast<int>(std::max<int64_t>(int64_t{spans[j].top} + shiftY, box.y0));
                    const int bottom =
                        static_cast<int>(std::min<int64_t>(int64_t{spans[j].bottom} + shiftY, box.y1));
                    if (top >= bottom)
                        continue;
                    pieces[static_cast<size_t>(x - x0)].push_back({top, bottom, pixels[k]});
                    rowMin = std::min(rowMin, top);
                    rowMax = std::max(rowMax, bottom);
                }
            }
            const int columns = x1 - x0;
            for (int c = 0; c < columns; ++c)
            {
                // The last piece drawn wins: going back from it, each piece only fills
                // the rows no later one covers (dense traces overlap over most of the
                // height, so this writes each row once instead of once per trace).
                std::vector<CColumnPiece>& list = pieces[static_cast<size_t>(c)];
                uint32_t* column = tile.data() + static_cast<size_t>(c) * static_cast<size_t>(height);
                covered.clear();
                for (size_t q = list.size(); q-- > 0;)
                    FillUncovered(column, list[q], covered);
                list.clear();
            }
            // The next tile's image pixels lie a row's stride apart, further than the
            // processor fetches ahead by itself: asked for now, they are there when
            // its copy reads them.
            if (x1 < box.x1)
                for (int y = rowMin; y < rowMax; ++y)
                    __builtin_prefetch(data + static_cast<size_t>(y) * static_cast<size_t>(stride) +
                                           static_cast<size_t>(x1) * sizeof(uint32_t),
                                       1);
            CopyTileRows(tile.data(), height, columns, rowMin, rowMax, data, stride, x0);
            if (rowMin < rowMax)
            {
                for (int c = 0; c < columns; ++c)
                {
                    uint32_t* column = tile.data() + static_cast<size_t>(c) * static_cast<size_t>(height);
                    std::fill(column + rowMin, column + rowMax, 0u);
                }
            }
        }
    }
    api.markDirty(surface);
    return true;
}

namespace
{
// Where the context's stroker puts a pixel's centre for a pen of that width: the
// toolkit shifts odd widths by half a pixel when its offset is on.
double PixelCentre(const wxGraphicsContext& gc, int penWidth)
{
    return gc.OffsetEnabled() && penWidth % 2 == 1 ? 0.0 : 0.5;
}
}   // namespace

void CChartTrace::DrawTraces(wxGraphicsContext& gc, const std::vector<CTrace>& traces, int width)
{
    const int penWidth = std::max(width, 1);
    size_t k = 0;
    while (k < traces.size())
    {
        // A run of traces goes through the pixel writer in one pass.
        std::vector<CSpans> spans;
        std::vector<CSpanLayer> layers;
        size_t end = k;
        spans.resize(traces.size() - k);
        while (end < traces.size() && traces[end].points &&
               (traces[end].decimated ||
                BuildLineSpans(*traces[end].points, penWidth / 2.0, PixelCentre(gc, penWidth), spans[end - k])))
            ++end;
        for (size_t i = k; i < end; ++i)
        {
            if (traces[i].decimated)
                BuildColumnSpans(*traces[i].points, penWidth / 2.0, spans[i - k]);
            layers.push_back({&spans[i - k], traces[i].colour});
        }
        if (end > k && WriteColumnSpans(gc, layers))
        {
            k = end;
            continue;
        }
        for (; k < std::max(end, k + 1) && k < traces.size(); ++k)
        {
            if (traces[k].points)
                Draw(gc, *traces[k].points, traces[k].decimated, traces[k].colour, width);
        }
    }
}

void CChartTrace::Draw(wxGraphicsContext& gc, const CPoints& points, bool decimated, const wxColour& colour, int width)
{
    if (points.empty())
        return;
    const int penWidth = std::max(width, 1);
    if (decimated)
    {
        CSpans spans;
        BuildColumnSpans(points, penWidth / 2.0, spans);
        if (!WriteColumnSpans(gc, spans, colour))
            FillColumnSpans(gc, spans, colour);
        return;
    }
    {
        // The stroker costs far more than the pixels it sets.
        CSpans spans;
        if (BuildLineSpans(points, penWidth / 2.0, PixelCentre(gc, penWidth), spans) &&
            WriteColumnSpans(gc, spans, colour))
            return;
    }
    wxGraphicsPath path = gc.CreatePath();
    path.MoveToPoint(points[0]);
    for (size_t k = 1; k < points.size(); ++k)
        path.AddLineToPoint(points[k]);
    gc.SetPen(*wxThePenList->FindOrCreatePen(colour, penWidth, wxPENSTYLE_SOLID));
    gc.StrokePath(path);
}
