// Filling the displayed traces and the display's mark list from a saved block:
// the block's share of a display window that may start inside this block and run
// on into the next one.
#include "data/Block.h"

#include "channels/DisplayChannel.h"
#include "data/MarkWindowIndex.h"
#include "foundation/WorkerThreads.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// Fewer points a trace are filled on the calling thread: handing them over would
// cost more than it saves.
constexpr int32_t PARALLEL_FILL_POINTS = 16384;
// Threads that share a fill: the traces' samples come from memory, and more
// threads cost their wake-ups for little more speed.
constexpr size_t FILL_THREADS = 4;

// The stretch of the block that one call shows, and how it maps onto display points.
using CDisplayWindow = CBlock::CDisplayFillPlan;

// Works out the window; false when nothing is shown (no points, no marks, remaining
// unchanged).
bool PlanWindow(double start, double remaining, double rate, int32_t pointCount, float displayRate,
                int32_t displayPosition, CDisplayWindow& w)
{
    if (!std::isfinite(rate) || rate <= 0.0 || pointCount <= 0 || !std::isfinite(start)
        || !std::isfinite(remaining))
        return false;
    // A start before the block is read from its first sample, never before it.
    start = std::max(start, 0.0);

    const double first = CBlock::FirstShownSample(start, rate);
    if (first >= pointCount)
        return false;
    double count;
    // The window ends where a window starting at its end would begin: an end that
    // names a sample exactly is that sample's time, as the start is, so a window of
    // n sample periods shows n samples wherever it starts.
    if (remaining <= pointCount / rate - start)
        count = CBlock::FirstShownSample(start + remaining, rate) - first;
    else
        count = pointCount - first;
    // Rounding must never take the window past the block's last sample.
    count = std::min(count, pointCount - first);

    const double even = std::trunc(count / 2.0) * 2.0;
    if (even < 1.0)
        return false;

    w.first = static_cast<int32_t>(first);
    w.count = static_cast<int32_t>(count);
    w.even = static_cast<int32_t>(even);
    w.pps = displayRate / static_cast<float>(rate);
    if (w.pps > 1.0f)
    {
        // Points and the display position are 32-bit counters; a window that would
        // overflow them is not shown.
        const double points = std::trunc(even * static_cast<double>(w.pps));
        if (!(points <= static_cast<double>(INT32_MAX - std::max(displayPosition, 0))))
            return false;
        w.points = static_cast<int32_t>(points);
        w.consumed = w.even;
    }
    else
    {
        w.points = w.count;
        w.consumed = w.count;
    }
    return true;
}

// Reads block samples, giving 0 past the end of a channel that holds fewer samples
// than the block's point count.
class CSampleReader
{
public:
    explicit CSampleReader(const CSampleStore& store) : m_store(store), m_size(static_cast<int64_t>(store.size())) {}
    double operator()(int64_t i) const { return (i >= 0 && i < m_size) ? m_store[static_cast<size_t>(i)] : 0.0; }

private:
    const CSampleStore& m_store;
    int64_t m_size;
};

// Display rate two and a half times the block rate: five points for every two samples.
void AppendAtTwoAndAHalf(CDisplayChannel& trace, const CSampleReader& s, const CDisplayWindow& w)
{
    const int64_t first = w.first;
    const double e = s(first);
    const double d = s(first + 1);
    for (double v : {e, (3.0 * e + d) / 4.0, (e + d) / 2.0, (3.0 * d + e) / 4.0, d})
        trace.AppendValue(static_cast<float>(v));
    for (int64_t k = first + 3; k < first + w.even; k += 2)
    {
        const double f = s(k - 2);
        const double g = s(k - 1);
        const double h = s(k);
        for (double v : {0.6 * f + 0.4 * g, 0.2 * f + 0.8 * g, 0.2 * h + 0.8 * g, 0.6 * h + 0.4 * g, h})
            trace.AppendValue(static_cast<float>(v));
    }
}

// Any other display rate above the block rate: point j lies j / pps samples into the
// window; the first sample is held for its span, then each point interpolates
// between the two samples before it. Exactly `points` points are made, so every
// trace stays in step with the display position also when pps is not whole.
void AppendInterpolated(CDisplayChannel& trace, const CSampleReader& s, const CDisplayWindow& w)
{
    const double pps = w.pps;
    const int64_t lastSegment = w.even - 1;
    for (int64_t j = 0; j < w.points; ++j)
    {
        const int64_t k = std::min(static_cast<int64_t>(std::floor(static_cast<double>(j) / pps)), lastSegment);
        if (k == 0)
        {
            trace.AppendValue(static_cast<float>(s(w.first)));
            continue;
        }
        const double i = static_cast<double>(j) - static_cast<double>(k) * pps;
        const double before = s(w.first + k - 1);
        const double after = s(w.first + k);
        trace.AppendValue(static_cast<float>(before + (after - before) * i / pps));
    }
}

void FillTrace(CDisplayChannel& trace, const CDataChannel* data, const CDisplayWindow& w)
{
    if (!data || data->GetSampleCount() == 0)
    {
        trace.AppendValue(0.0f, w.points);
        return;
    }
    const CSampleStore& store = data->GetSamples();
    if (w.pps <= 1.0f)
    {
        const int before = trace.GetCount();
        trace.AppendValues(store, static_cast<size_t>(w.first), static_cast<size_t>(w.count));
        // A channel shorter than the block gets zeros for its missing samples, so
        // that all traces keep the same length.
        trace.AppendValue(0.0f, w.points - (trace.GetCount() - before));
        return;
    }
    const CSampleReader reader(store);
    if (w.pps == 2.5f)
        AppendAtTwoAndAHalf(trace, reader, w);
    else
        AppendInterpolated(trace, reader, w);
}

// Paired range marks (900 opens, 901 closes) are clipped to the window so that a
// range begun before it or ending after it still shows both ends. The marks are
// taken in list order, one at a time: the state of the ranges runs on from mark to
// mark, so every range mark is taken wherever it lies, and an ordinary mark outside
// the window changes nothing (a caller with an index may leave those out).
class CMarkClipper
{
public:
    CMarkClipper(const CDisplayWindow& w, int32_t base, CMarkList& displayMarks)
        : m_ratio(w.pps > 1.0f ? w.pps : 1.0f), m_first(w.first), m_end(int64_t{w.first} + w.consumed),
          m_consumed(w.consumed), m_base(base), m_display_marks(displayMarks)
    {
    }

    void Take(const CMark& mark)
    {
        const int64_t m = mark.GetDatapointIndex();
        const int32_t kind = mark.GetKind();
        if (kind == MARK_KIND_RANGE_START && m <= m_first)
        {
            m_held = mark;
            m_held->SetDisplayIndex(0);
            m_open = true;
        }
        else if (kind == MARK_KIND_RANGE_END && m < m_first)
        {
            // That range closed before the window: its start must not be shown.
            m_open = false;
        }
        if (kind == MARK_KIND_RANGE_END && m_open && m >= m_end)
        {
            if (m_display_marks.empty() && m_held)
                m_display_marks.push_back(*m_held);
            CMark copy = mark;
            copy.SetDisplayIndex(PointOf(m_consumed));
            m_display_marks.push_back(copy);
            m_open = false;
        }
        if (m < m_first || m >= m_end)
            return;
        if ((kind == MARK_KIND_RANGE_END && !m_open) || (kind == MARK_KIND_RANGE_START && m_inside))
            return;
        if (kind == MARK_KIND_RANGE_END && m_open && m_display_marks.empty() && m_held)
            m_display_marks.push_back(*m_held);
        CMark copy = mark;
        copy.SetDisplayIndex(PointOf(m - m_first));
        m_display_marks.push_back(copy);
        if (kind == MARK_KIND_RANGE_END)
            m_open = m_inside = false;
        else if (kind == MARK_KIND_RANGE_START)
            m_open = m_inside = true;
    }

private:
    // Points per sample as appended to the traces: one per sample at or below the block rate.
    int32_t PointOf(int64_t samples) const
    {
        return static_cast<int32_t>(static_cast<float>(samples) * m_ratio + static_cast<float>(m_base));
    }

    const float m_ratio;
    const int64_t m_first;
    const int64_t m_end;  // first sample after the window
    const int32_t m_consumed;
    const int32_t m_base;
    CMarkList& m_display_marks;
    std::optional<CMark> m_held;  // copy of the range start that began before the window
    bool m_open = false;          // a range is open
    bool m_inside = false;        // the open range began inside the window
};

void AppendMarks(const CMarkList& marks, const CMarkWindowIndex* index, const CDisplayWindow& w, int32_t base,
                 CMarkList& displayMarks)
{
    CMarkClipper clipper(w, base, displayMarks);
    if (!index || !index->Matches(marks))
    {
        for (const CMark& mark : marks)
            clipper.Take(mark);
        return;
    }
    std::vector<const CMark*> window;
    index->Window(w.first, int64_t{w.first} + w.consumed, window);
    for (const CMark* mark : window)
        clipper.Take(*mark);
}
} // namespace

int32_t CBlock::FillDisplayChannels(double& start, double& remaining, float displayRate,
                                    std::vector<CDisplayChannel>& traces, CMarkList& displayMarks,
                                    int32_t& displayPosition, const CMarkWindowIndex* marksIndex)
{
    const int32_t base = traces.empty() ? 0 : traces.front().GetCount();
    const double rate = GetRate();
    CDisplayWindow w;
    const bool shown = PlanWindow(start, remaining, rate, GetPointCount(), displayRate, displayPosition, w);
    // The next block is read from its first sample.
    start = 0.0;
    if (!shown)
        return 0;

    // Each trace's buffer is its own, and the block's samples are only read: a long
    // window is filled on a thread for each trace.
    auto fill = [&](size_t t) { FillTrace(traces[t], FindDataChannel(traces[t].GetChannelIndex()), w); };
    CWorkerThreads::Shared().ForEachOn(w.points >= PARALLEL_FILL_POINTS ? FILL_THREADS : 1, traces.size(), fill);
    displayPosition += w.points;
    AppendMarks(m_marks, marksIndex, w, base, displayMarks);
    remaining -= w.consumed / rate;
    return 0;
}

CBlock::CDisplayFillPlan CBlock::PlanDisplayFill(double& start, double& remaining, float displayRate,
                                                 CMarkList& displayMarks, int32_t& displayPosition) const
{
    const double rate = GetRate();
    CDisplayWindow w;
    w.shown = PlanWindow(start, remaining, rate, GetPointCount(), displayRate, displayPosition, w);
    start = 0.0;
    if (!w.shown)
        return w;
    AppendMarks(m_marks, nullptr, w, displayPosition, displayMarks);
    displayPosition += w.points;
    remaining -= w.consumed / rate;
    return w;
}

void CBlock::FillDisplayTrace(CDisplayChannel& trace, const CDisplayFillPlan& plan) const
{
    if (plan.shown)
        FillTrace(trace, FindDataChannel(trace.GetChannelIndex()), plan);
}

void CBlock::FillDisplayTrace(CDisplayChannel& trace, const CDataChannel* data, const CDisplayFillPlan& plan)
{
    if (plan.shown)
        FillTrace(trace, data, plan);
}
