#include "analysis/AutoMarkCalculation.h"

#include "analysis/AutoMarkProgress.h"
#include "analysis/CompChannelSettings.h"
#include "analysis/BeatDetector.h"
#include "analysis/QrsDetector.h"
#include "foundation/ResultCodes.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// Starting value of the running maximum of a peak search.
constexpr float PEAK_FLOOR = -1000000000.0f;
// FindCycles never takes two marks closer than this.
constexpr int64_t MIN_CYCLE_SPACING = 5;

// Comparisons of the extremum searches: strictly better, and a number always beats a
// candidate that is not one (otherwise a leading NaN would win every search).
inline bool AboveCandidate(float v, float best)
{
    return v > best || (std::isnan(best) && !std::isnan(v));
}
inline bool BelowCandidate(float v, float best)
{
    return v < best || (std::isnan(best) && !std::isnan(v));
}

template <bool IsMax, typename Samples>
int32_t ExtremumIndex(const Samples& data, int64_t r, int64_t e)
{
    if (r >= e)
        return static_cast<int32_t>(r);
    int64_t index = r;
    float best = data[static_cast<size_t>(r)];
    for (int64_t k = r + 1; k < e; ++k)
    {
        const float v = data[static_cast<size_t>(k)];
        if (IsMax ? AboveCandidate(v, best) : BelowCandidate(v, best))
        {
            best = v;
            index = k;
        }
    }
    return static_cast<int32_t>(index);
}

// The eleven-tap kernel over j in [start + 7, n - 6), primed with in[start] five times
// and in[start + 1 .. start + 6]; then out[n - 6 .. n - 1] = out[n - 7]. The caller
// guarantees n >= 7 and that in[start .. n - 1] and out[0 .. n - 1] exist.
template <typename In, typename Out>
void DerivativeKernel(const In& in, Out& out, int64_t start, int64_t n)
{
    static constexpr double KERNEL[11] = {1, 2, 3, 0, -3, -6, -3, 0, 3, 2, 1};
    double w[11];
    for (int k = 0; k < 5; ++k)
        w[k] = in[static_cast<size_t>(start)];
    for (int k = 5; k < 11; ++k)
        w[k] = in[static_cast<size_t>(start + k - 4)];
    for (int64_t j = start + 7; j < n - 6; ++j)
    {
        double sum = 0.0;
        for (int k = 0; k < 11; ++k)
            sum += KERNEL[k] * w[k];
        out[static_cast<size_t>(j)] = static_cast<float>(sum);
        std::copy(w + 1, w + 11, w);
        w[10] = in[static_cast<size_t>(j + 6)];
    }
    const float tail = out[static_cast<size_t>(n - 7)];
    for (int64_t j = n - 6; j < n; ++j)
        out[static_cast<size_t>(j)] = tail;
}

// Running slope: difference of two 3-sample sums three samples apart times rate / 9,
// the samples before the first taken as `first` (and the earlier sums as 3 x first).
class CSlopeTracker
{
public:
    CSlopeTracker(float first, float rate)
        : m_prev2(first), m_prev1(first), m_s1(3.0f * first), m_s2(m_s1), m_s3(m_s1), m_k(rate / 9.0f)
    {
    }
    float Next(float x)
    {
        const float sum = m_prev2 + m_prev1 + x;
        const float slope = (sum - m_s3) * m_k;
        m_s3 = m_s2;
        m_s2 = m_s1;
        m_s1 = sum;
        m_prev2 = m_prev1;
        m_prev1 = x;
        return slope;
    }

private:
    float m_prev2, m_prev1, m_s1, m_s2, m_s3, m_k;
};

// Beat detection signal over [start, start + n); out[start - 2 ..] may be read.
template <typename In, typename Out>
void DetectionSignal(const In& in, Out& out, int64_t start, int64_t n, double amplitude)
{
    float d1 = 0.0f, d2 = 0.0f, d3 = 0.0f, d4 = 0.0f, previous = 0.0f;
    double maximum = -1000.0;
    for (int64_t i = start; i < start + n; ++i)
    {
        const size_t k = static_cast<size_t>(i);
        double v = 10000.0 * d1 * d2 * d3 * d4;
        if (i > 2)
            v += 0.5 * out[k - 1] + 0.25 * out[k - 2];
        out[k] = static_cast<float>(v);
        d4 = d3;
        d3 = d2;
        d2 = d1;
        d1 = std::fabs(in[k] - previous);
        previous = in[k];
        maximum = std::max(maximum, static_cast<double>(out[k]));
    }
    // A flat stretch (maximum 0) has nothing to scale up: amplitude / 0 would turn it
    // into infinities and NaN.
    if (n > 0 && maximum > 0.0 && amplitude > maximum)
    {
        const double factor = amplitude / maximum;
        for (int64_t i = start; i < start + n; ++i)
            out[static_cast<size_t>(i)] = static_cast<float>(out[static_cast<size_t>(i)] * factor);
    }
}

void ReportFound(IAutoMarkProgress* progress, int found)
{
    if (progress)
        progress->ShowFoundCycles(wxString::Format(_("Found cycle# %d"), found), found);
}

// The stretch a queue finder works on: data indices [start, stop), the detection
// queue read at index - offset. stop never lets a detection read pass its queue.
struct CFinderRange
{
    int64_t start = 0;
    int64_t stop = 0;
    int64_t offset = 0;
};

CFinderRange MakeRange(size_t dataSize, size_t detectionSize, int32_t start, int32_t count, int32_t end)
{
    CFinderRange r;
    r.start = std::max<int64_t>(start, 0);
    r.stop = std::min<int64_t>(r.start + count, static_cast<int64_t>(dataSize));
    if (end >= 0)
        r.stop = std::min<int64_t>(r.stop, end);
    r.offset = detectionSize < dataSize ? r.start : 0;
    r.stop = std::min<int64_t>(r.stop, r.offset + static_cast<int64_t>(detectionSize));
    return r;
}

void OrderThresholds(float t1, float t2, float& upper, float& lower)
{
    upper = t1 > t2 ? t1 : t2;
    lower = t1 > t2 ? t2 : t1;
}

int64_t StopWithoutCount(size_t size, int32_t end)
{
    const int64_t n = static_cast<int64_t>(size);
    return end < 0 ? n : std::min<int64_t>(end, n);
}

// The data and detection queues of a hysteresis finder over its stretch, with the
// ordered thresholds.
struct CQueueStretch
{
    CQueueStretch(const CAutoMarkQueue& data, const CAutoMarkQueue& detection, int32_t start, int32_t count,
                  int32_t end, float threshold1, float threshold2)
        : m_data(data), m_detection(detection), r(MakeRange(data.size(), detection.size(), start, count, end))
    {
        OrderThresholds(threshold1, threshold2, upper, lower);
    }
    float Det(int64_t i) const { return m_detection[static_cast<size_t>(i - r.offset)]; }
    float Value(int64_t i) const { return m_data[static_cast<size_t>(i)]; }
    // Past the samples not at or above the upper threshold.
    int64_t SkipBelowUpper(int64_t i) const
    {
        while (i < r.stop && !(Det(i) >= upper))
            ++i;
        return i;
    }
    // Whether the detection's last crossing before i rose to the upper threshold (a cycle
    // under way at i) rather than fell to the lower one; at or above the upper threshold
    // at i itself counts too. Without samples before i, no cycle is under way.
    bool InsideCycleAt(int64_t i) const
    {
        if (i < r.stop && Det(i) >= upper)
            return true;
        for (int64_t k = std::min(i, r.stop) - 1; k >= r.offset; --k)
        {
            if (Det(k) >= upper)
                return true;
            if (Det(k) < lower)
                return false;
        }
        return false;
    }
    // Past the samples not below the lower threshold.
    int64_t SkipNotBelowLower(int64_t i) const
    {
        while (i < r.stop && !(Det(i) < lower))
            ++i;
        return i;
    }

    const CAutoMarkQueue& m_data;
    const CAutoMarkQueue& m_detection;
    CFinderRange r;
    float upper = 0.0f, lower = 0.0f;
};
} // namespace

// ---------------------------------------------------------------------------------
// CFirDelayLine

CFirDelayLine::CFirDelayLine(const std::vector<double>& coefficients)
    : m_n(static_cast<int32_t>(coefficients.size())), m_p(m_n - 1), m_d(m_n / 2), m_coefficients(coefficients),
      m_line(2 * coefficients.size(), 0.0), m_history(2 * coefficients.size(), 0.0)
{
}

void CFirDelayLine::FilterQueue(const CAutoMarkQueue& in, CAutoMarkQueue& out)
{
    const int64_t total = static_cast<int64_t>(in.size());
    if (m_n <= 0 || total == 0)
        return;
    const int64_t outSize = static_cast<int64_t>(out.size());
    double last = 0.0;
    for (int64_t i = 0; i < total; ++i)
    {
        const double v = in[static_cast<size_t>(i)];
        m_line[m_p] = v;
        m_line[m_p + m_n] = v;
        double s = 0.0;
        for (int32_t k = 0; k < m_n; ++k)
            s += m_line[m_p + k] * m_coefficients[k];
        m_history[m_p] = s;
        m_history[m_p + m_n] = s;
        if (--m_p < 0)
            m_p += m_n;
        last = -s;
        const int64_t target = i - m_d - 1;
        if (i > m_d && target < outSize)
            out[static_cast<size_t>(target)] = static_cast<float>(last);
    }
    // The delay leaves the last d + 1 places without an output of their own (the one
    // at total - d - 1 included): they repeat the last one rather than keep stale data.
    for (int64_t k = std::max<int64_t>(total - m_d - 1, 0); k < std::min(total, outSize); ++k)
        out[static_cast<size_t>(k)] = static_cast<float>(last);
}

// ---------------------------------------------------------------------------------
// Sample primitives

int32_t CAutoMarkCalculation::CalculateDerivative(const CAutoMarkQueue& in, CAutoMarkQueue& out, int32_t count,
                                                  int32_t start)
{
    if (count < 10)
        return vgf::ERR_INSUFFICIENT_DATA;
    const int64_t s = std::max<int64_t>(start, 0);
    const int64_t size = static_cast<int64_t>(in.size());
    int64_t n = count;
    if (s + 1 + n >= size)
        n = size - s - 1;
    // Fewer samples than the kernel needs to prime (and no out[n - 7] to repeat).
    if (n < 7)
        return vgf::ERR_INSUFFICIENT_DATA;
    if (static_cast<int64_t>(out.size()) < n)
        return vgf::ERR_ARRAY_TOO_SMALL;
    DerivativeKernel(in, out, s, n);
    return vgf::RESULT_OK;
}

int32_t CAutoMarkCalculation::CalculateDerivative(const float* src, float* dst, int32_t count)
{
    if (count < 10)
        return vgf::ERR_INSUFFICIENT_DATA;
    DerivativeKernel(src, dst, 0, count);
    return vgf::RESULT_OK;
}

int32_t CAutoMarkCalculation::CalculateSlope(const CAutoMarkQueue& in, CAutoMarkQueue& out, int32_t count, float rate,
                                             int32_t start)
{
    if (count < 10)
        return vgf::ERR_INSUFFICIENT_DATA;
    const int64_t s = std::max<int64_t>(start, 0);
    const int64_t size = static_cast<int64_t>(in.size());
    int64_t n = count;
    if (s + n >= size)
        n = size - s;
    if (n <= 0)
        return vgf::RESULT_OK;
    if (static_cast<int64_t>(out.size()) < s + n)
        return vgf::ERR_ARRAY_TOO_SMALL;
    CSlopeTracker slope(in[0], rate);
    for (int64_t i = s; i < s + n; ++i)
        out[static_cast<size_t>(i)] = slope.Next(in[static_cast<size_t>(i)]);
    return vgf::RESULT_OK;
}

int32_t CAutoMarkCalculation::CalculateDetectionSignal(const CAutoMarkQueue& in, CAutoMarkQueue& out, int32_t count,
                                                       double amplitude, int32_t start)
{
    const int64_t s = std::max<int64_t>(start, 0);
    const int64_t limit = static_cast<int64_t>(std::min(in.size(), out.size()));
    const int64_t n = std::min<int64_t>(count, limit - s);
    if (n > 0)
        DetectionSignal(in, out, s, n, amplitude);
    return vgf::RESULT_OK;
}

int32_t CAutoMarkCalculation::CalculateDetectionSignal(const float* in, float* out, int32_t count, double amplitude,
                                                       int32_t start)
{
    const int64_t s = std::max<int64_t>(start, 0);
    if (count > 0)
        DetectionSignal(in, out, s, count, amplitude);
    return vgf::RESULT_OK;
}

int32_t CAutoMarkCalculation::FindMaxIndex(int32_t from, int32_t to, const CAutoMarkQueue& data)
{
    return ExtremumIndex<true>(data, std::max(from, 0), std::min<int64_t>(to, static_cast<int64_t>(data.size())));
}

int32_t CAutoMarkCalculation::FindMaxIndex(int32_t from, int32_t to, const float* data)
{
    return ExtremumIndex<true>(data, std::max(from, 0), to);
}

int32_t CAutoMarkCalculation::FindMinIndex(int32_t from, int32_t to, const CAutoMarkQueue& data)
{
    return ExtremumIndex<false>(data, std::max(from, 0), std::min<int64_t>(to, static_cast<int64_t>(data.size())));
}

int32_t CAutoMarkCalculation::FindMinIndex(int32_t from, int32_t to, const float* data)
{
    return ExtremumIndex<false>(data, std::max(from, 0), to);
}

int32_t CAutoMarkCalculation::FindNextMinimum(const CAutoMarkQueue& x, int32_t from, int32_t to, bool forward)
{
    const int64_t size = static_cast<int64_t>(x.size());
    int64_t s = std::max(from, 0);
    int64_t e = std::min<int64_t>(to, size);
    if (std::llabs(e - s) < 6 || size == 0)
        return static_cast<int32_t>(s);
    auto at = [&x](int64_t i) { return x[static_cast<size_t>(i)]; };
    // Later triple less earlier triple: single-precision sums, double difference.
    auto difference = [](float later, float earlier)
    { return static_cast<float>(static_cast<double>(later) - static_cast<double>(earlier)); };
    if (forward)
    {
        auto sigma = [&](int64_t i)
        { return difference(at(i + 1) + at(i + 2) + at(i + 3), at(i - 2) + at(i - 1) + at(i)); };
        for (int64_t i = s + 3; i < e - 3; ++i)
            if (sigma(i) > 0.0f && sigma(i - 1) < 0.0f)
                return static_cast<int32_t>(i);
        return FindMinIndex(static_cast<int32_t>(s + 2), static_cast<int32_t>(e - 3), x);
    }
    // Backward: the scan reads x[e + 1 .. s]; keep both ends inside the queue.
    s = std::min(s, size - 1);
    e = std::max<int64_t>(e, 0);
    auto tau = [&](int64_t i)
    { return difference(at(i - 1) + at(i - 2) + at(i - 3), at(i) + at(i + 1) + at(i + 2)); };
    for (int64_t i = s - 3; i > e + 3; --i)
        if (tau(i) > 0.0f && tau(i + 1) < 0.0f)
            return static_cast<int32_t>(i + 1);
    return FindMinIndex(static_cast<int32_t>(e + 3), static_cast<int32_t>(s - 2), x);
}

// ---------------------------------------------------------------------------------
// Cycle finders. Phase loops test "not at or above the upper threshold" rather than
// "below it" (and so on), so that a detection value that is not a number keeps the
// current phase instead of counting as a crossing.

int32_t CAutoMarkCalculation::FindCycles(const CAutoMarkQueue& data, const CAutoMarkQueue& detection,
                                         CAutoMarkIndices& out, int32_t count, float threshold1, float threshold2,
                                         int32_t start, int32_t end, int32_t spacing, IAutoMarkProgress* progress)
{
    out.clear();
    const CQueueStretch q(data, detection, start, count, end, threshold1, threshold2);
    const CFinderRange& r = q.r;
    const int64_t minSpacing = std::max<int64_t>(spacing, MIN_CYCLE_SPACING);
    auto det = [&q](int64_t i) { return q.Det(i); };
    auto value = [&q](int64_t i) { return q.Value(i); };
    const float upper = q.upper, lower = q.lower;

    // A window holds one rise of the detection: a stretch that begins between cycles
    // opens its first window at the first rise, one that begins inside a cycle at its
    // start. Opening it at start whatever came before would let the samples before the
    // first rise hold a whole earlier cycle, and the window two peaks, of which the
    // first is taken and the second lost.
    const bool insideCycle = q.InsideCycleAt(r.start);
    int64_t i = insideCycle ? r.start : q.SkipBelowUpper(r.start);
    int64_t u = insideCycle ? r.start : i, w = r.start, barrier = r.start;
    int found = 0;
    float floor = PEAK_FLOOR;
    while (i < r.stop)
    {
        while (i < r.stop && !(det(i) < lower))
            floor = std::min(floor, value(i++));
        float best = floor;
        for (int64_t k = u; k <= i && k < r.stop; ++k)
            if (value(k) > best)
            {
                best = value(k);
                w = k;
            }
        if (w > barrier && i > barrier && w > r.start && w < r.stop)
        {
            out.push_back(static_cast<int32_t>(w));
            ReportFound(progress, ++found);
            barrier = w + minSpacing;
        }
        while (i < r.stop && !(det(i) >= upper))
            floor = std::min(floor, value(i++));
        u = i;
    }
    return vgf::RESULT_OK;
}

int32_t CAutoMarkCalculation::FindBeats(const CAutoMarkQueue& data, CAutoMarkIndices& out, float threshold1,
                                        float threshold2, int32_t start, int32_t end, int32_t spacing,
                                        IAutoMarkProgress* progress, int32_t secondaryWindow, int32_t lookBack)
{
    out.clear();
    const int64_t stop = StopWithoutCount(data.size(), end);
    const int64_t s = std::max<int64_t>(start, 0);
    float upperF, lowerF;
    OrderThresholds(threshold1, threshold2, upperF, lowerF);
    const double upper = upperF, lower = lowerF;
    auto value = [&](int64_t i) { return data[static_cast<size_t>(i)]; };

    CBeatDetector detector;
    auto detect = [&](int64_t i) { return UpdateBeatDetector(detector, value(i)); };

    const int64_t half = spacing / 2;
    int64_t i = s, peak = s, barrier = s, baseFrom = s;
    int found = 0;
    while (i < stop)
    {
        double v = detect(i);
        // Rise. Every pass of the outer loop moves i on: either this loop runs, or v is
        // at or above the upper threshold and the fall below runs.
        while (!(v >= upper))
        {
            v = detect(i);
            if (++i >= stop)
                break;
        }
        // The search ends at stop in every phase: a rise cut short by the end of the
        // stretch is no beat (else the look-back would mark the stretch's maximum).
        if (!(v >= upper))
            break;
        // Look back for the peak and the base level.
        double sum = 0.0;
        float best = PEAK_FLOOR;
        for (int64_t k = std::max<int64_t>(i - static_cast<int64_t>(lookBack), 0); k < i; ++k)
        {
            sum += value(k);
            if (value(k) > best)
            {
                best = value(k);
                peak = k;
            }
        }
        const int64_t lookedBackPeak = peak;
        const double base = i > baseFrom ? sum / static_cast<double>(i - baseFrom) : sum;
        if (peak > 0 && i > barrier)
        {
            for (int64_t k = peak + 1; k < std::min(peak + half, stop); ++k)
                if (value(k) > best)
                {
                    best = value(k);
                    peak = k;
                }
            if (secondaryWindow > 0)
            {
                // A later peak above a third of the height, once the signal has dropped
                // to a quarter of it, is the one to mark.
                const double height = static_cast<double>(best) - base;
                const double quarter = base + 0.25 * height;
                double level = base + height / 3.0;
                const int64_t z = std::min(peak + secondaryWindow, stop);
                int64_t q = peak + 1;
                while (q < z && value(q) > quarter)
                    ++q;
                for (++q; q < z; ++q)
                    if (value(q) > level)
                    {
                        level = value(q);
                        peak = q;
                    }
            }
            if (peak > s && peak < stop)
            {
                out.push_back(static_cast<int32_t>(peak));
                ReportFound(progress, ++found);
                barrier = peak + spacing;
                baseFrom = peak + half;
            }
        }
        peak = lookedBackPeak;
        while (i < stop && !(v < lower))
            v = detect(i++);
    }
    return vgf::RESULT_OK;
}

int32_t CAutoMarkCalculation::FindQrsBeats(const CAutoMarkQueue& data, CAutoMarkIndices& out,
                                           const CQrsDetectorSettings& settings, int32_t start, int32_t end,
                                           int32_t spacing, IAutoMarkProgress* progress, bool inverted,
                                           std::vector<bool>* downward)
{
    out.clear();
    if (downward)
        downward->clear();
    const int64_t stop = StopWithoutCount(data.size(), end);
    const int64_t s = std::max<int64_t>(start, 0);
    if (s >= stop)
        return vgf::RESULT_OK;
    const float* x = data.data();
    CQrsDetector detector(settings);
    detector.Learn(x + s, static_cast<size_t>(stop - s));
    // The complexes first, then their R waves: each on the deflection that most
    // complexes around it point to, so that every beat's R lies on the same wave of
    // the lead whichever way the lead is turned, and turns with it. A complex is
    // located in the samples as the detector saw them (spikes taken out), once all of
    // its stretch has run through: the last seconds of them are kept in a ring.
    struct CFound
    {
        CQrsDetector::CComplex complex;
        int64_t refractory;
    };
    struct CWaiting
    {
        int64_t peak, from, to, refractory;
    };
    std::vector<CFound> complexes;
    std::vector<CWaiting> waiting;
    size_t located = 0;
    std::vector<double> leans, heights;
    int64_t span = 0, ignored = 0;
    detector.ComplexStretch(0, -(int64_t{1} << 40), int64_t{1} << 40, span, ignored);
    span = ignored - span;
    // A beat is taken at most a window and the longest wait for its QRS complex after
    // its energy's peak: well within two stretches and a second more.
    size_t ringLength = 1;
    while (ringLength < static_cast<size_t>(2 * span + static_cast<int64_t>(settings.rate) + 2))
        ringLength *= 2;
    std::vector<float> ring(ringLength), line;
    const size_t mask = ringLength - 1;
    int64_t kept = 0; // samples in the ring so far, counted like the beats
    const auto locate = [&](bool all)
    {
        for (; located < waiting.size() && (all || waiting[located].to <= kept); ++located)
        {
            const CWaiting& w = waiting[located];
            const int64_t from = std::max(w.from, kept - static_cast<int64_t>(ringLength));
            const int64_t to = std::min(w.to, kept);
            if (to <= from)
                continue;
            line.resize(static_cast<size_t>(to - from));
            for (int64_t k = from; k < to; ++k)
                line[static_cast<size_t>(k - from)] = ring[static_cast<size_t>(k) & mask];
            CQrsDetector::CComplex complex = detector.LocateComplex(line.data(), 0, to - from, w.peak - from);
            if (complex.centre < 0)
                continue;
            for (int64_t* at : {&complex.centre, &complex.top, &complex.bottom})
                if (*at >= 0)
                    *at += from + s;
            complexes.push_back({complex, w.refractory});
            leans.push_back(complex.lean);
            heights.push_back(complex.height);
        }
    };
    const auto take = [&]
    {
        if (detector.GetSampleCount() > kept)
            ring[static_cast<size_t>(kept++) & mask] = detector.LastSample();
        const int64_t beat = detector.AcceptedBeat();
        if (beat >= 0)
        {
            CWaiting w{beat, 0, 0, detector.GetRefractoryLength()};
            detector.ComplexStretch(beat, 0, stop - s, w.from, w.to);
            waiting.push_back(w);
        }
        locate(false);
    };
    for (int64_t i = s; i < stop; ++i)
    {
        detector.Step(x[i]);
        take();
    }
    while (detector.Drain())
        take();
    detector.Finish();
    take();
    locate(true);
    int64_t barrier = s;
    int found = 0;
    int direction = 0;
    const size_t stretch = std::min(CQrsDetector::POLARITY_BEATS, leans.size());
    for (size_t j = 0; j < complexes.size(); ++j)
    {
        const size_t from = std::min(j - std::min(j, stretch / 2), leans.size() - stretch);
        const bool down =
            CQrsDetector::PointsDownward(leans.data() + from, heights.data() + from, stretch, direction) || inverted;
        const int64_t r = down ? complexes[j].complex.bottom : complexes[j].complex.top;
        if (r <= s || r >= stop || (!out.empty() && r < barrier))
            continue;
        // R waves closer than the detector's refractory time are one noisy complex
        // placed twice.
        if (!out.empty() && r - out.back() < complexes[j].refractory)
            continue;
        out.push_back(static_cast<int32_t>(r));
        if (downward)
            downward->push_back(down);
        ReportFound(progress, ++found);
        barrier = r + std::max<int32_t>(spacing, 1);
    }
    return vgf::RESULT_OK;
}

int32_t CAutoMarkCalculation::FindSlopeCycles(const CAutoMarkQueue& data, CAutoMarkIndices& out, float threshold1,
                                              float threshold2, int32_t start, int32_t end, int32_t spacing,
                                              IAutoMarkProgress* progress, float rate)
{
    out.clear();
    if (data.size() < 6)
        return vgf::RESULT_OK;
    const int64_t stop = StopWithoutCount(data.size(), end);
    const int64_t s = std::max<int64_t>(start, 0);
    float upper, lower;
    OrderThresholds(threshold1, threshold2, upper, lower);
    auto value = [&](int64_t i) { return data[static_cast<size_t>(i)]; };

    CSlopeTracker tracker(data[0], rate);
    float slope = 0.0f;
    float floor = PEAK_FLOOR;
    int64_t i = s;
    // The slope tested is always that of the sample processed last.
    auto step = [&](bool lowerFloor)
    {
        if (lowerFloor)
            floor = std::min(floor, value(i));
        slope = tracker.Next(value(i++));
    };
    while (i < stop && !(slope >= upper))
        step(false);
    int64_t u = s, w = s, barrier = s;
    int64_t lastMark = -1;
    int found = 0;
    while (i < stop)
    {
        while (i < stop && !(slope < lower))
            step(true);
        float best = floor;
        for (int64_t k = std::max<int64_t>(u, 0); k < i; ++k)
            if (value(k) > best)
            {
                best = value(k);
                w = k;
            }
        // w may lie before the barrier, but a mark already taken is not taken again
        // (with a spacing of 0 or 1 the next window starts at the last mark).
        if (w > 0 && i > barrier && w > s && w < stop && w > lastMark)
        {
            out.push_back(static_cast<int32_t>(w));
            ReportFound(progress, ++found);
            lastMark = w;
            barrier = w + spacing;
            u = w + spacing / 2;
        }
        while (i < stop && !(slope >= upper))
            step(true);
    }
    return vgf::RESULT_OK;
}

int32_t CAutoMarkCalculation::FindMinimaBetweenCrossings(const CAutoMarkQueue& data, const CAutoMarkQueue& detection,
                                                         CAutoMarkIndices& out, int32_t count, float threshold1,
                                                         float threshold2, int32_t start, int32_t end)
{
    out.clear();
    const CQueueStretch q(data, detection, start, count, end, threshold1, threshold2);
    const CFinderRange& r = q.r;
    auto det = [&q](int64_t i) { return q.Det(i); };
    auto value = [&q](int64_t i) { return q.Value(i); };
    const float upper = q.upper, lower = q.lower;

    int64_t i = r.start;
    while (i < r.stop && !(det(i) > upper))
        ++i;
    int64_t h = r.start, g = r.start;
    while (i < r.stop)
    {
        float minimum = value(h);
        do
            ++i;
        while (i < r.stop && !(det(i) <= lower));
        for (int64_t k = h; k < i; ++k)
            if (BelowCandidate(value(k), minimum))
            {
                minimum = value(k);
                g = k;
            }
        if (g > 0 && g >= h && i < count)
        {
            if (g > r.start && g < r.stop)
                out.push_back(static_cast<int32_t>(g));
            h = i;
            g = i;
        }
        do
            ++i;
        while (i < r.stop && !(det(i) > upper));
    }
    return vgf::RESULT_OK;
}

int32_t CAutoMarkCalculation::FindMaximaBetweenCrossings(const float* data, const float* detection,
                                                         CAutoMarkIndices& out, int32_t count, float threshold1,
                                                         float threshold2, int32_t lowest, int32_t highest)
{
    out.clear();
    if (highest < 0)
        highest = count;
    float upper, lower;
    OrderThresholds(threshold1, threshold2, upper, lower);
    int64_t i = 0;
    while (i < count && !(detection[i] >= upper))
        ++i;
    int64_t windowStart = 0, candidate = 0;
    while (i < count)
    {
        while (i < count && !(detection[i] < lower))
            ++i;
        float maximum = data[windowStart];
        for (int64_t k = windowStart; k < i; ++k)
            if (AboveCandidate(data[k], maximum))
            {
                maximum = data[k];
                candidate = k;
            }
        if (candidate > 0 && candidate > windowStart)
        {
            if (lowest < candidate && candidate < highest)
                out.push_back(static_cast<int32_t>(candidate));
            windowStart = i;
        }
        while (i < count && !(detection[i] >= upper))
            ++i;
    }
    return vgf::RESULT_OK;
}

int32_t CAutoMarkCalculation::FindExtremaBetweenCrossings(const CAutoMarkQueue& data, const CAutoMarkQueue& detection,
                                                          CAutoMarkIndices& maxima, CAutoMarkIndices& minima,
                                                          int32_t count, float threshold1, float threshold2,
                                                          int32_t start, int32_t end)
{
    maxima.clear();
    minima.clear();
    const CQueueStretch q(data, detection, start, count, end, threshold1, threshold2);
    const CFinderRange& r = q.r;
    auto value = [&q](int64_t i) { return q.Value(i); };

    int64_t i = q.SkipBelowUpper(r.start);
    int64_t windowStart = 0, maxCandidate = 0, minCandidate = -1;
    while (i < r.stop)
    {
        i = q.SkipNotBelowLower(i);
        float maximum = value(windowStart), minimum = value(windowStart);
        for (int64_t k = windowStart; k < i; ++k)
        {
            if (AboveCandidate(value(k), maximum))
            {
                maximum = value(k);
                maxCandidate = k;
            }
            if (BelowCandidate(value(k), minimum))
            {
                minimum = value(k);
                minCandidate = k;
            }
        }
        if (minCandidate > 0 && minCandidate >= windowStart && i < count && maxCandidate > 0 &&
            maxCandidate > windowStart)
        {
            if (maxCandidate > r.start && maxCandidate < r.stop)
                maxima.push_back(static_cast<int32_t>(maxCandidate));
            if (minCandidate > r.start && minCandidate < r.stop)
                minima.push_back(static_cast<int32_t>(minCandidate));
            windowStart = i;
            minCandidate = i;
        }
        i = q.SkipBelowUpper(i);
    }
    return vgf::RESULT_OK;
}
