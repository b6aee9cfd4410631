// The calculations a trace performs on its displayed samples: chart function
// values, spectra, sweep averages, re-centring while recording, and the
// measurements of the analysis window between the cursors.
#include "channels/DisplayChannel.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>

#include <wx/intl.h>
#include <wx/log.h>

#include "analysis/KymFFT.h"
#include "analysis/MeasurementLists.h"
#include "analysis/SpectrumValues.h"
#include "analysis/RunningExtremes.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayState.h"
#include "channels/ValueFormatting.h"
#include "channels/Mark.h"
#include "channels/SweepAverage.h"
#include "foundation/CFormat.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/WorkerThreads.h"
#include "foundation/ResultCodes.h"
#include "foundation/TruncateToInt.h"
#include "foundation/VectorLanes.h"
#include "foundation/WavWriter.h"

namespace
{
// The value kinds are the positions of the chart-function list.
constexpr int FUNCTION_KINDS = CMeasurementLists::CHART_FUNCTION_COUNT;

// Samples of a store, 0 outside it (the online ring is read atomically).
float At(const CSampleStore& store, int64_t i)
{
    // Reads outside the store give 0 instead of failing, so callers may ask for a neighbour such
    // as c1 + 1 or c2 - 1 without testing the bounds first.
    return (i >= 0 && i < static_cast<int64_t>(store.size())) ? LoadRingSample(store[static_cast<size_t>(i)]) : 0.0f;
}

// A true entry means the sample takes part. An empty mask lets every sample through, but once
// there is a mask, a position beyond its end counts as masked: with three entries, sample 3 is
// left out.
bool IsMasked(const std::vector<bool>& mask, int64_t i)
{
    return !mask.empty() && !(i >= 0 && i < static_cast<int64_t>(mask.size()) && mask[static_cast<size_t>(i)]);
}

// Sums of the taken samples, their magnitudes and their squares, each over four
// lanes taken in turn: the additions do not wait on one another, and the lanes
// are added in one fixed order, so every scan of the same samples gives the same.
struct CLaneSums
{
    std::array<double, 4> values{};
    std::array<double, 4> magnitudes{};
    std::array<double, 4> squares{};

    // The lane follows the number of samples taken so far, not the position in the buffer, so
    // masked samples do not shift the lanes. The sixth taken sample has taken = 5 and goes to lane
    // 5 & 3 = 1.
    void Add(double v, int64_t taken)
    {
        const size_t lane = static_cast<size_t>(taken & 3);
        values[lane] += v;
        magnitudes[lane] += std::fabs(v);
        squares[lane] += v * v;
    }
    // The pairing must stay as it is: floating-point addition is not associative, so another order
    // could change the last digits.
    static double Total(const std::array<double, 4>& lanes) { return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]); }
};

// The statistics between the cursors a parameter list asks for.
struct CCursorNeeds
{
    bool extremes = false;
    bool magnitudes = false;
    bool squares = false;
    bool sequence = false;   // zero crossings or the derivative: the full sample-by-sample scan
};

// The group and kind numbers are the case labels of the switch in GetCursorParameters. A new kind
// there that reads the extremes, A, Q, the crossings or the derivative must be entered here too,
// or the short scan leaves its statistic at the starting value. The plain sum has no flag because
// both scans always form it.
CCursorNeeds NeedsOf(const CAnalysisWindowParameterList& list)
{
    CCursorNeeds needs;
    for (const CAnalysisWindowParameter& entry : list)
    {
        const int k = entry.m_kind;
        if (entry.m_group == 0)
        {
            // Largest, smallest and their difference, then the times of both extremes and their
            // distances from the baseline and from cursor 1.
            needs.extremes |= k == 6 || k == 7 || k == 9 || (k >= 15 && k <= 20);
            // Root mean square and standard deviation, which both read the sum of squares.
            needs.squares |= k == 12 || k == 13;
            needs.sequence |= k == 14;
        }
        else if (entry.m_group == 1)
            needs.sequence |= k >= 2 && k <= 4;
        else if (entry.m_group == 2)
            needs.magnitudes |= k == 1 || k == 3 || k == 5;
    }
    return needs;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// The unmasked samples p[0..count) as the full scan takes them, with only the
// statistics asked for. Four samples at a time, sample k in lane k % 4 as in
// CLaneSums: each lane keeps its own sums, and its own extremes with the place each
// first occurs; merged with the earlier place winning a tie, the lanes' extremes
// are what one sample after another finds. Only the GUI thread writes a display
// buffer, so its samples are read plainly here.
template <bool EXTREMES, bool MAGNITUDES, bool SQUARES>
void ScanTaken(const float* p, int64_t count, CRunningExtremes<double>& extremes, CLaneSums& sums)
{
    // The lanes work in float while the running extremes are double. The four-lane loop is entered
    // only if both seeds survive the round trip through float; a seed of 0.1 held as a double does
    // not, and neither does a NaN, which is unequal to itself. The loop at the end then takes all
    // the samples.
    const float seedHi = static_cast<float>(extremes.largest);
    const float seedLo = static_cast<float>(extremes.smallest);
    // Ten samples give whole = 8: two rounds of four, and the last two samples are left to the
    // loop at the end.
    const int64_t whole = count / 4 * 4;
    int64_t k = 0;
    // Places are counted in the integer lanes, hence the limit on count. The seeds must stand at
    // place 0 because that is where the lanes' places start.
    if (whole > 0 && count <= INT32_MAX && static_cast<double>(seedHi) == extremes.largest &&
        static_cast<double>(seedLo) == extremes.smallest && extremes.largestAt == 0 && extremes.smallestAt == 0)
    {
        LaneF4 hi = LaneF4{} + seedHi, lo = LaneF4{} + seedLo;
        // A lane that never beats the seed keeps place 0, the seed's own. The positions in at
        // advance together with k, four at a time.
        LaneI4 hiAt = {}, loAt = {}, at = {0, 1, 2, 3};
        LaneD2 s01 = {sums.values[0], sums.values[1]}, s23 = {sums.values[2], sums.values[3]};
        LaneD2 a01 = {sums.magnitudes[0], sums.magnitudes[1]}, a23 = {sums.magnitudes[2], sums.magnitudes[3]};
        LaneD2 q01 = {sums.squares[0], sums.squares[1]}, q23 = {sums.squares[2], sums.squares[3]};
        for (; k < whole; k += 4, at += 4)
        {
            LaneF4 v;
            // The copy reads four floats from any address; cursor 1, where p starts, need not lie
            // on a vector boundary.
            std::memcpy(&v, p + k, sizeof v);
            if constexpr (EXTREMES)
            {
                // The comparisons are strict, so an equal later value does not move the place, and
                // a NaN sample fails both and leaves the extremes alone.
                const LaneI4 above = v > hi, below = v < lo;
                hi = above ? v : hi;
                hiAt = above ? at : hiAt;
                lo = below ? v : lo;
                loAt = below ? at : loAt;
            }
            // The samples are widened to double before they are added, as CLaneSums does it.
            // Adding them as floats would round differently from the sample-by-sample scan.
            const LaneD2 d01 = __builtin_convertvector(__builtin_shufflevector(v, v, 0, 1), LaneD2);
            const LaneD2 d23 = __builtin_convertvector(__builtin_shufflevector(v, v, 2, 3), LaneD2);
            s01 += d01;
            s23 += d23;
            if constexpr (MAGNITUDES)
            {
                a01 += d01 < 0.0 ? -d01 : d01;
                a23 += d23 < 0.0 ? -d23 : d23;
            }
            if constexpr (SQUARES)
            {
                q01 += d01 * d01;
                q23 += d23 * d23;
            }
        }
        // The sums go back in lane order, so that the loop below can go on adding to the same
        // lanes.
        sums.values = {s01[0], s01[1], s23[0], s23[1]};
        sums.magnitudes = {a01[0], a01[1], a23[0], a23[1]};
        sums.squares = {q01[0], q01[1], q23[0], q23[1]};
        if constexpr (EXTREMES)
            for (int lane = 0; lane < 4; ++lane)
            {
                // If the largest value 5.0 stands at places 2 and 5, lane 1 reports place 5 first
                // and lane 2 then wins the tie with place 2, the one a sequential scan would have
                // kept.
                if (hi[lane] > extremes.largest || (hi[lane] == extremes.largest && hiAt[lane] < extremes.largestAt))
                {
                    extremes.largest = hi[lane];
                    extremes.largestAt = hiAt[lane];
                }
                if (lo[lane] < extremes.smallest ||
                    (lo[lane] == extremes.smallest && loAt[lane] < extremes.smallestAt))
                {
                    extremes.smallest = lo[lane];
                    extremes.smallestAt = loAt[lane];
                }
            }
    }
    // Since whole is a multiple of four, k & 3 continues with lane 0 after the vector loop. If
    // that loop was passed over, k is still 0 and the whole range is summed here into the same
    // lanes.
    for (; k < count; ++k)
    {
        const double v = p[k];
        if constexpr (EXTREMES)
            extremes.Update(v, k);
        const size_t lane = static_cast<size_t>(k & 3);
        sums.values[lane] += v;
        if constexpr (MAGNITUDES)
            sums.magnitudes[lane] += std::fabs(v);
        if constexpr (SQUARES)
            sums.squares[lane] += v * v;
    }
}
#pragma GCC diagnostic pop

// Turns the run-time flags into template arguments once per scan, so that the inner loops carry no
// test for statistics nobody asked for. The caller picks EXTREMES itself.
template <bool EXTREMES>
void ScanTaken(const float* p, int64_t count, const CCursorNeeds& needs, CRunningExtremes<double>& extremes,
               CLaneSums& sums)
{
    if (needs.magnitudes && needs.squares)
        ScanTaken<EXTREMES, true, true>(p, count, extremes, sums);
    else if (needs.magnitudes)
        ScanTaken<EXTREMES, true, false>(p, count, extremes, sums);
    else if (needs.squares)
        ScanTaken<EXTREMES, false, true>(p, count, extremes, sums);
    else
        ScanTaken<EXTREMES, false, false>(p, count, extremes, sums);
}

// Largest, smallest, sum and count of the samples that take part.
struct CRunningStats
{
    double lo = 0.0;
    double hi = 0.0;
    double sum = 0.0;
    int64_t count = 0;
    bool seeded = false;

    // Samples without a value (a rate before its first interval) are left out; with
    // none that has one, there is no value either.
    explicit CRunningStats(double seed) { Seed(seed); }
    // The first real value fixes both extremes and later calls change nothing. The seed is neither
    // summed nor counted: seed 5 followed by Add(1) and Add(3) gives Max 5, Min 1 and Mean 2.
    void Seed(double v)
    {
        if (seeded || std::isnan(v))
            return;
        lo = hi = v;
        seeded = true;
    }
    void Add(double v)
    {
        if (std::isnan(v))
            return;
        // Takes effect only if the constructor was given a NaN; the first sample with a value then
        // becomes the seed.
        Seed(v);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
        ++count;
    }
    // Kinds 3 "Max", 4 "Min", 5 "Mean", 6 "Max-Min".
    double Of(int kind) const
    {
        if (!seeded)
            return std::numeric_limits<double>::quiet_NaN();
        switch (kind)
        {
        case 3: return hi;
        case 4: return lo;
        // With a seed but no added sample there is nothing to divide by, and the mean is given as
        // 0.
        case 5: return count > 0 ? sum / static_cast<double>(count) : 0.0;
        default: return hi - lo;
        }
    }
};

// A format of one floating conversion and nothing that would read a further
// argument; anything else falls back to three decimals.
bool IsSingleFloatFormat(const wxString& format)
{
    // The format is later handed to a printf-style call together with one double, so a conversion
    // such as %s or %d, or a second one, would read an argument that is not there or has another
    // type. "%.2f%%" passes with one conversion, as the doubled percent sign is only text.
    int conversions = 0;
    for (size_t i = 0; i < format.length(); ++i)
    {
        if (format[i] != '%')
            continue;
        if (i + 1 < format.length() && format[i + 1] == '%')
        {
            ++i;
            continue;
        }
        ++i;
        while (i < format.length() && wxString(wxS("-+ #0")).Find(format[i]) != wxNOT_FOUND)
            ++i;
        // Width and precision may only be digits and dots. A star would take a further argument;
        // like a length letter, it stops this loop and fails the test below.
        while (i < format.length() && (format[i] == '.' || (format[i] >= '0' && format[i] <= '9')))
            ++i;
        // Also refuses a format that ends in the middle of a conversion, such as a lone percent
        // sign at the end.
        if (i >= format.length() || wxString(wxS("fFgGeE")).Find(format[i]) == wxNOT_FOUND)
            return false;
        ++conversions;
    }
    // A format without a conversion is refused as well, since it would print text without the
    // value.
    return conversions == 1;
}
} // namespace

const wxString& CDisplayChannel::GetChartFunctionName(int kind)
{
    return CMeasurementLists::ChartFunction(kind);
}

wxString CDisplayChannel::FormatValue(double value)
{
    if (std::isnan(value))
        return wxS("-"); // no value (a rate before its first interval), which is not 0
    const wxString& format = DisplayState().m_value_format;
    // The display state's format serves directly as a format string, so it is checked on every
    // call before it gets to FormatCLocale.
    const wxString used = IsSingleFloatFormat(format) ? format : wxString(wxS("%.3f"));
    return WithoutNegativeZero(FormatCLocale(used.utf8_str().data(), value));
}

// Stopped, the cursor mode decides: the last sample, the sample at cursor 1, or the function
// between the two cursors. Online, the function covers the last seconds of the ring, and seconds
// is read only there. Wherever a single sample or the fallback 0 is returned early, the label
// mostly stays "Value = "; a function's name replaces it once a function is worked out.
float CDisplayChannel::CalculateFunctionValue(bool online, int kind, wxString& label, int seconds)
{
    CDisplayState& state = DisplayState();
    label = _("Value = ");
    if (!online)
    {
        const int64_t length = state.m_num_data_points;
        const CSampleStore& x = m_display_buffer.Samples();
        if (x.empty() || static_cast<int64_t>(x.size()) < length)
            return 0.0f;
        const int32_t c1 = state.m_cursor1;
        const int32_t c2 = state.m_cursor2;
        // A cursor may be unset or lie past the data, so each is tested before it is used as an
        // index.
        auto inside = [length](int32_t c) { return c >= 0 && c < length; };
        if (state.m_cursor_mode == 0)
            return length > 0 ? x[static_cast<size_t>(length - 1)] : 0.0f;
        if (state.m_cursor_mode == 1)
            return inside(c1) ? x[static_cast<size_t>(c1)] : 0.0f;
        if (state.m_cursor_mode != 2 || !inside(c1) || !inside(c2))
            return 0.0f;
        // A kind outside the list is treated as 0, the difference between the cursors.
        const int k = (kind >= 0 && kind < FUNCTION_KINDS) ? kind : 0;
        const float v1 = x[static_cast<size_t>(c1)];
        const float v2 = x[static_cast<size_t>(c2)];
        float result = 0.0f;
        if (k == 0)
            result = v2 - v1;
        else if (k == 1)
            result = v1;
        else if (k == 2)
            result = v2;
        else
        {
            // The value at cursor 1 seeds the extremes. If cursor 2 lies before cursor 1 the loop
            // does not run, and Max and Min are both v1.
            CRunningStats stats(v1);
            for (int64_t i = c1; i <= c2 && i < length; ++i)
                if (!IsMasked(m_sample_mask, i))
                    stats.Add(x[static_cast<size_t>(i)]);
            result = static_cast<float>(stats.Of(k));
        }
        label = GetChartFunctionName(k) + wxS("= ");
        return result;
    }

    // Start, count and size are taken together in one snapshot, so that the positions worked out
    // from them below belong to the same moment.
    const COnlineWindow window = state.GetOnlineWindow();
    const int64_t n = window.m_size;
    const int64_t w = window.m_count;
    if (n < w || m_online_buffer == nullptr)
        return 0.0f;
    const CDisplayRing& ring = *m_online_buffer;
    // last is the newest position counted on from the window's start without wrapping, so it can
    // pass the end of the ring. With n = 1000, m_start = 900 and w = 200 it is 1099, and the
    // sample itself is at 99.
    int64_t last = static_cast<int64_t>(window.m_start) - 1 + w;
    const int64_t newest = std::max<int64_t>(last >= n ? last - n : last, 0);
    const float result = At(ring, newest);
    // Kinds 0 to 2 compare cursors, which mean nothing online, so the newest sample stands in for
    // them, as it does when no time span is given.
    if (kind <= 2 || seconds <= 0)
        return result;

    // The span is in samples: 2 seconds at 1000 samples per second reach back 2000 positions from
    // the newest one.
    const float span = static_cast<float>(seconds) * state.m_sampling_rate;
    // Positions from a rate that is not a number or out of range saturate instead.
    int64_t d = std::max<int64_t>(TruncateToInt32(static_cast<double>(last) - span), 0);
    const int k = kind < FUNCTION_KINDS ? kind : 0;
    label = GetChartFunctionName(k) + wxS("= ");
    // Early in a run the ring still holds what was shown before it: only the
    // run's own samples count, from its first one on.
    const int64_t filled = window.m_filled;
    // The unwrapped position of the run's first sample: with last = 1099 and 50 samples filled it
    // is 1050.
    const int64_t first = last - filled + 1;
    const bool partial = filled < INT32_MAX && d < first;
    if (partial)
    {
        if (filled <= 0)
            return 0.0f;
        d = first;
    }
    // If the start has itself passed the end of the ring, both ends move back by one turn. With n
    // = 1000, last = 1099 and a span of 50, d = 1049 becomes 49 and last becomes 99.
    if (d >= n)
    {
        d -= n;
        last = partial ? last - n : TruncateToInt32(static_cast<double>(d) + span);
    }
    CRunningStats stats(At(ring, d));
    // Position d seeds the extremes only (a run's first sample counts in
    // full); the newest position is not visited unless it is all the run has.
    if (partial && filled == 1)
        stats.Add(At(ring, d));
    auto visit = [&](int64_t from, int64_t to) {
        for (int64_t i = from; i < to; ++i)
            stats.Add(At(ring, i));
    };
    // Otherwise position d has served as the seed and the samples that count begin after it.
    const int64_t from = partial ? d : d + 1;
    // With n = 1000, last = 1099 and d = 899 the range wraps: positions 900 to 999 are visited
    // first, then 0 to 98.
    if (last < n)
        visit(from, last);
    else
    {
        visit(from, n);
        visit(0, last - n);
    }
    return kind < FUNCTION_KINDS ? static_cast<float>(stats.Of(kind)) : result;
}

// Passes 0 seconds, so online this is always the newest sample. The number alone is kept in
// m_value_text, and m_function_text holds the whole line, such as "Value = 1.250 mV". Without
// settings there is no function to choose and the previous text is returned.
wxString CDisplayChannel::FormatFunctionValue(bool online)
{
    if (m_settings == nullptr)
        return m_function_text;
    wxString label;
    const float value = CalculateFunctionValue(online, m_settings->GetChartFunctionIndex(), label, 0);
    m_value_text = FormatValue(value);
    m_function_text = label + m_value_text + wxS(" ") + m_units;
    return m_function_text;
}

// Both pointers may be null. The position is a fraction of the channel's range, 0 at the bottom
// and 1 at the top, and is not clamped: in a range from -1 to 3, the value 1 gives 0.5 and the
// value 5 gives 1.5.
wxString CDisplayChannel::FormatFunctionValueScaled(float* value, float* position, int kind, int seconds, bool online)
{
    wxString label;
    const float v = CalculateFunctionValue(online, kind, label, seconds);
    if (value)
        *value = v;
    if (m_settings && position)
    {
        const double top = m_settings->GetTop();
        const double bottom = m_settings->GetBottom();
        *position = static_cast<float>((v - bottom) / (top - bottom));
    }
    return FormatValue(v);
}

wxString CDisplayChannel::GetFunctionLabel(int kind) const
{
    return GetTitle() + wxS(":") + GetChartFunctionName(kind) + wxS(" (") + m_units + wxS(")");
}

// Averages the spectra of segments of n samples taken between the cursors. The result is valid
// only when true is returned. Cursors outside the data are moved to its ends in the display state
// itself, so the change outlasts the call.
bool CDisplayChannel::CalculateFFT(std::vector<double>& spectrum, float seconds, bool warn, bool power, bool normalise,
                                   spectrum::CSegmentUse* use)
{
    CDisplayState& state = DisplayState();
    // The segment length in seconds sets the resolution: 0.5 seconds at 1000 samples per second
    // make n = 500 and 250 spectrum values.
    const int n = std::clamp(TruncateToInt32(seconds * state.m_sampling_rate), 0, 1 << 30);
    const int half = n / 2;
    spectrum.resize(static_cast<size_t>(half), 0.0);
    const int32_t length = state.m_num_data_points;
    if (state.m_cursor1 < 0 || state.m_cursor1 >= length)
        state.m_cursor1 = 0;
    if (state.m_cursor2 < 0 || state.m_cursor2 >= length)
        state.m_cursor2 = length - 1;
    const int64_t first = state.m_cursor1;
    const int64_t end = state.m_cursor2;
    // The sample at cursor 2 is not included: cursors at 100 and 600 select 500 samples. With no
    // data at all cursor 2 becomes -1, the selection is negative and the test below refuses it.
    const int64_t selected = end - first;
    // Cleared before the early return, so that a refused spectrum does not leave the figures of an
    // earlier one with the caller.
    if (use)
        *use = spectrum::CSegmentUse();
    // Fewer than two points make no spectrum; neither does a length the transform refuses.
    if (selected < 1 || length < n || n < 2 || !CKymFFT::IsTransformLength(n))
        return false;
    if (use)
        *use = spectrum::SegmentUse(selected, n);
    if (warn && selected < n)
        wxLogWarning(_("Warning!. Data in selection (%d) is less than the number of points required to calculate "
                       "spectrum at requested resolution (%d). Padding with Zeros."),
                     static_cast<int>(selected), n);
    return spectrum::SegmentAveraged([&](int64_t i) { return At(m_display_buffer.Samples(), first + i); }, selected,
                                     n, power, normalise, spectrum);
}

// Works on the newest samples in the ring instead of the cursor range, always as a power spectrum,
// and leaves the display state unchanged. Nothing is padded: with fewer than n samples shown it
// returns false and a spectrum of zeros.
bool CDisplayChannel::CalculateOnlineFFT(std::vector<double>& spectrum, float seconds, bool normalise) const
{
    const CDisplayState& state = DisplayState();
    const int n = std::clamp(TruncateToInt32(seconds * state.m_sampling_rate), 0, 1 << 30);
    spectrum.assign(static_cast<size_t>(n / 2), 0.0);
    // One snapshot of the window the worker moves.
    const COnlineWindow window = state.GetOnlineWindow();
    const int32_t shown = std::min({window.m_count, window.m_size, std::max(state.m_num_data_points, 0)});
    if (n < 2 || shown < n || window.m_size <= 0)
        return false;
    // Only whole segments are used: 2500 shown samples with n = 1000 give 2000.
    const int32_t whole = shown / n * n;
    std::vector<float> samples;
    // Starting at m_count - whole drops the oldest samples, not the newest. They are copied out
    // first, so the transform works on a fixed set while recording goes on.
    ReadOnlineValues(window.PositionOf(window.m_count - whole), whole, window.m_size, samples);
    return spectrum::SegmentAveraged([&](int64_t i) { return samples[static_cast<size_t>(i)]; }, whole, n, true,
                                     normalise, spectrum);
}

// Writes to nothing but this channel's own average buffer, which is what lets AverageSweeps run it
// for several channels at once. Keep it free of changes to the shared display state.
void CDisplayChannel::ComputeSweepAverage(const std::vector<int32_t>& ends, int32_t sweepCount, int32_t length)
{
    // Cleared before any return: an empty average buffer is how AverageSweeps recognises that
    // there is no average.
    m_average_buffer.clear();
    // Without a stored end the sweeps cannot be told apart: nothing is averaged.
    if (sweepCount < 2 || ends.empty() || length <= 0)
        return;
    CSweepAverage sums(length);
    // The sweep count and the list of ends may differ, and a sweep without a stored end is not
    // averaged. Ends of 100 and 210 make sweep 0 start at 0 and sweep 1 at 100.
    const size_t sweeps = std::min(static_cast<size_t>(sweepCount), ends.size());
    // Sweep by sweep through the buffer (sweep 0 from 0, sweep k from the end of
    // sweep k - 1), each sample added where it lies within its sweep.
    for (size_t k = 0; k < sweeps; ++k)
        sums.Add(m_display_buffer.Samples(), k == 0 ? 0 : static_cast<int64_t>(ends[k - 1]), ends[k]);
    sums.Finish(m_average_buffer);
}

// Fills the average from sums formed elsewhere. AverageSweeps can then adopt it when called with
// alreadyAveraged, which passes over the computation that would clear it.
void CDisplayChannel::TakeSweepAverage(const CSweepAverage& sums)
{
    sums.Finish(m_average_buffer);
}

void CDisplayChannel::AverageSweeps(bool apply)
{
    AverageSweeps(std::span<CDisplayChannel>(this, 1), apply);
}

// Averages every channel and, with apply, replaces the displayed sweeps by the average. Without
// apply the averages stay in m_average_buffer beside the untouched samples.
void CDisplayChannel::AverageSweeps(std::span<CDisplayChannel> channels, bool apply, bool alreadyAveraged)
{
    CDisplayState& state = DisplayState();
    const int32_t length = state.m_num_data_points;
    if (!alreadyAveraged)
    {
        const int32_t sweepCount = state.m_num_sweeps;
        // The ends are fetched once, before the threads start, so all channels divide their
        // buffers at the same places.
        const std::vector<int32_t> ends = sweepCount >= 2 ? state.GetSweepEnds() : std::vector<int32_t>();
        // The channels' buffers are their own: each is averaged on a thread of its own.
        CWorkerThreads::Shared().ForEach(channels.size(),
                                         [&](size_t c) { channels[c].ComputeSweepAverage(ends, sweepCount, length); });
    }
    // The average alone: every channel's becomes its display buffer, one sweep.
    const bool averaged = !channels.empty() && !channels.front().m_average_buffer.empty();
    // The first channel answers for all, because they share the same sweep ends and length. If it
    // has no average, the buffers and the sweep list stay as they are.
    if (apply && averaged)
    {
        for (CDisplayChannel& channel : channels)
        {
            // The swap takes over the average without copying it; the former samples land in the
            // average buffer and are released from it by the clear.
            channel.m_display_buffer.Swap(channel.m_average_buffer);
            channel.m_average_buffer.clear();
        }
        // Buffers and sweep list have to change together: the display buffer now holds one sweep,
        // so the old ends would point into data that is gone.
        state.m_num_sweeps = 1;
        state.ClearSweepEnds();
        state.AddSweepEnd(length);
    }
    if (IsDiagnosticLogOn())
        for (const CDisplayChannel& channel : channels)
            WriteDiagnosticLog(wxString::Format(
                wxS("CDisplayChannel::AverageSweeps:ch_index = %d m_num_sweeps = %d, m_num_data_points = %d\n"),
                channel.ch_index, state.m_num_sweeps, length));
}

// Writes either all samples or those from cursor 1 up to, but not including, cursor 2. Cursors
// outside the data are first moved to its ends in the display state, even when the whole recording
// is exported.
int CDisplayChannel::ExportSound(const wxString& file, bool whole)
{
    CDisplayState& state = DisplayState();
    const int32_t length = state.m_num_data_points;
    if (state.m_cursor1 < 0 || state.m_cursor1 >= length)
        state.m_cursor1 = 0;
    if (state.m_cursor2 < 0 || state.m_cursor2 >= length)
        state.m_cursor2 = length - 1;
    const int64_t first = whole ? 0 : state.m_cursor1;
    const int64_t end = whole ? length : state.m_cursor2;
    if (end <= first)
        return vgf::ERR_INSUFFICIENT_DATA;
    // The positions count from the display start, so this offset is added for each read; At
    // supplies 0 for any that fall outside the store.
    const int64_t start = state.m_display_start_index;
    std::deque<float> samples;
    for (int64_t i = first; i < end; ++i)
        samples.push_back(At(m_display_buffer.Samples(), i + start));
    if (m_settings == nullptr)
        return vgf::ERR_INVALID_CHANNEL;
    return WriteWavFile(file, samples, TruncateToInt32(state.m_sampling_rate), static_cast<float>(m_settings->GetTop()),
                        static_cast<float>(m_settings->GetBottom()));
}

// Moves the channel's range so that the mean of the newer half of the online window lies in its
// middle; the height of the range is kept.
void CDisplayChannel::CentreOnRecentMean()
{
    const CDisplayState& state = DisplayState();
    if (m_online_buffer == nullptr || m_settings == nullptr || m_online_buffer->empty() ||
        state.m_num_buffer_points <= 0)
        return;
    const COnlineWindow window = state.GetOnlineWindow();
    // An empty window has no recent mean; the range stays.
    if (window.m_count <= 0)
        return;
    const int64_t end = static_cast<int64_t>(window.m_start) + window.m_count;
    // Positions run on past the ring's end and are wrapped only when read. With m_start = 900, 200
    // samples and a size of 1000, the newer half is 1000 to 1099, read from 0 to 99.
    const int64_t middle = (2 * static_cast<int64_t>(window.m_start) + window.m_count) / 2;
    double sum = 0.0;
    int64_t count = 0;
    for (int64_t p = middle; p < end; ++p, ++count)
        sum += At(*m_online_buffer, p >= window.m_size ? p - window.m_size : p);
    if (count == 0)
        return;
    const double mean = sum / static_cast<double>(count);
    // Worked out before either limit is set, since SetBottom changes what the difference is taken
    // from. A range from 1 to 5 with a mean of 10 becomes 8 to 12.
    const double half = static_cast<float>((m_settings->GetTop() - m_settings->GetBottom()) * 0.5);
    m_settings->SetBottom(mean - half);
    m_settings->SetTop(mean + half);
}

// A cursor outside the data is placed at one third or two thirds of it, for 900 samples at 300 and
// 600, and stored in the display state. Only the returned pair is sorted; the stored cursors keep
// their order. Either pointer may be null.
void CDisplayChannel::GetCursorPairOrDefault(int* first, int* second)
{
    CDisplayState& state = DisplayState();
    const int32_t length = state.m_num_data_points;
    if (state.m_cursor1 < 0 || state.m_cursor1 >= length)
        state.m_cursor1 = length / 3;
    if (state.m_cursor2 < 0 || state.m_cursor2 >= length)
        state.m_cursor2 = 2 * length / 3;
    int a = state.m_cursor1;
    int b = state.m_cursor2;
    if (b < a)
        std::swap(a, b);
    if (first)
        *first = a;
    if (second)
        *second = b;
}

// Appends to texts without clearing it, in the order of the parameter list. The return value is 0
// on every path, so the number of texts added is the only sign of whether anything was measured.
int CDisplayChannel::GetCursorParameters(double t1, double t2, int time_mode, const wxDateTime& recording_start,
                                         wxArrayString& texts)
{
    CDisplayState& state = DisplayState();
    const CAnalysisWindowParameterList* list = state.m_parameter_list;
    if (list == nullptr || list->empty())
        return 0;
    texts.reserve(texts.size() + list->size());
    const int64_t c1 = state.m_cursor1;
    const int64_t c2 = state.m_cursor2;
    const float r = state.m_sampling_rate;
    const int64_t length = state.m_num_data_points;
    const CSampleStore& x = m_display_buffer.Samples();

    // Enough decimals to tell neighbouring samples apart at these rates: at 10000 samples per
    // second they are 0.0001 seconds apart and five decimals are shown.
    const int decimals = r >= 10000.0f ? 5 : (r >= 1000.0f ? 4 : 3);
    auto timeText = [&](double t) { return FormatTimeValue(t, recording_start, time_mode, decimals); };
    const wxString T1 = timeText(static_cast<float>(t1));
    const wxString T2 = timeText(static_cast<float>(t2));

    wxString markText;
    {
        // The lock is held only for this block, while the marks are read, and not during the scan
        // and formatting below. A mark with a negative channel counts for every channel.
        CSweepMarkAccess access = state.LockSweepsAndMarks();
        if (const CMarkList* marks = access.Marks())
            for (const CMark& mark : *marks)
                if (mark.GetDisplayIndex() >= c1 && mark.GetDisplayIndex() <= c2 &&
                    (mark.GetChannel() < 0 || mark.GetChannel() == ch_index))
                    markText += mark.GetMarkValue();
    }

    // The store is indexed directly at cursor 1 below, so that cursor must lie inside it. Cursor 2
    // needs no such test, because the scans stop at the data's end and single reads go through At.
    if (c1 < 0 || c1 >= static_cast<int64_t>(x.size()))
        return 0;

    // Baseline: the mean of the baseline time before cursor 1, or the value at it.
    const int64_t baselineCount = std::max(TruncateToInt32(state.m_baseline_time * r), 0);
    // The baseline stops at the first sample: 0.1 seconds at 1000 samples per second ask for 100
    // samples, but with cursor 1 at 40 only those 40 are averaged.
    const int64_t s = std::max<int64_t>(c1 - baselineCount, 0);
    float m = x[static_cast<size_t>(c1)];
    if (s != c1)
    {
        float sum = 0.0f;
        for (int64_t i = s; i < c1; ++i)
            sum += x[static_cast<size_t>(i)];
        m = sum / static_cast<float>(c1 - s);
    }

    // Seeded with the baseline at place 0, so the largest value is never below the baseline nor
    // the smallest above it. With a baseline of 2 and samples of 1 and 0.5, the largest is 2, at
    // cursor 1.
    CRunningExtremes<double> extremes(m, m, 0);
    CLaneSums lanes;
    int64_t n = 0;
    int64_t crossings = 0;
    bool negative = false;
    double dmax = -FLT_MAX, dmin = FLT_MAX, dsum = 0.0;
    int64_t dn = 0;
    const CCursorNeeds needs = NeedsOf(*list);
    const int64_t last = std::min(c2, length - 1);
    // ScanTaken reads through a plain pointer with neither mask nor bounds test, so it may run
    // only where no mask is set and the last sample lies inside the store.
    if (!needs.sequence && m_sample_mask.empty() && last < static_cast<int64_t>(x.size()))
    {
        // Every sample between the cursors is taken: only what the list shows is
        // worked out, in the order the full scan below takes the samples.
        n = std::max<int64_t>(last - c1 + 1, 0);
        const float* first = x.data() + c1;
        if (needs.extremes)
            ScanTaken<true>(first, n, needs, extremes, lanes);
        else
            ScanTaken<false>(first, n, needs, extremes, lanes);
    }
    else
    {
        // The three newest taken samples and the three newest three-sample sums,
        // both seeded with the value at cursor 1.
        const double seed = x[static_cast<size_t>(c1)];
        std::array<double, 3> recent = {seed, seed, seed};
        std::array<double, 3> sums = {3 * seed, 3 * seed, 3 * seed};
        for (int64_t i = c1; i <= c2 && i < length; ++i)
        {
            if (IsMasked(m_sample_mask, i))
                continue;
            const double v = At(x, i);
            // The place is counted in buffer positions while the lane goes by samples taken.
            // Masked samples thus still count towards the time of an extreme.
            extremes.Update(v, i - c1);
            lanes.Add(v, n);
            // A crossing is an upward one: a positive sample after one at or below zero. The
            // samples -1, 2, 3, 0, 4 give two, and a start above zero gives none.
            if (v <= 0.0)
                negative = true;
            else if (negative)
            {
                ++crossings;
                negative = false;
            }
            recent = {recent[1], recent[2], v};
            const double p = recent[0] + recent[1] + recent[2];
            // The smoothed slope per second: sums[0] is the three-sample sum from three samples
            // back. Dividing by 3 turns the sums into means and by 3 again allows for the
            // distance. On a ramp rising by 1 per sample the sums differ by 9, which gives exactly
            // r.
            const double d = n == 0 ? 0.0 : (p - sums[0]) * r / 9.0;
            sums = {sums[1], sums[2], p};
            dmax = std::max(dmax, d);
            dmin = std::min(dmin, d);
            dsum += d;
            ++dn;
            ++n;
        }
    }
    const double S = CLaneSums::Total(lanes.values);
    const double A = CLaneSums::Total(lanes.magnitudes);
    const double Q = CLaneSums::Total(lanes.squares);

    const double hi = extremes.largest;
    const double lo = extremes.smallest;
    const int64_t kmax = extremes.largestAt;
    const int64_t kmin = extremes.smallestAt;
    const float v1 = At(x, c1);
    const float v2 = At(x, c2);
    const double mean = n < 1 ? 0.0 : S / static_cast<double>(n);
    const double rms = n < 1 ? 0.0 : std::sqrt(Q / static_cast<double>(n));
    // The variance with divisor n - 1, taken from the sums without a second pass: for 1, 2, 3, Q =
    // 14 and S = 6 give (14 - 12) / 2 = 1. Fewer than two samples show 0.
    const double sd = n < 2 ? 0.0 : std::sqrt((Q - S * S / static_cast<double>(n)) / static_cast<double>(n - 1));
    const double nd = static_cast<double>(n);
    const double absM = std::fabs(m);
    for (const CAnalysisWindowParameter& entry : *list)
    {
        wxString text;
        bool has = true;
        switch (entry.m_group)
        {
        case 0:
            switch (entry.m_kind)
            {
            case 0: text = FormatValue(v1); break;
            case 1: text = FormatValue(v2); break;
            case 2: text = T1; break;
            case 3: text = T2; break;
            case 4: text = FormatValue(v2 - v1); break;
            case 5: text = FormatValue(static_cast<float>(static_cast<float>(c2 - c1) / r)); break;
            case 6: text = FormatValue(hi); break;
            case 7: text = FormatValue(lo); break;
            case 8: text = FormatValue(mean); break;
            case 9: text = FormatValue(hi - lo); break;
            case 10: text = markText; break;
            case 11: text = m_units; break;
            case 12: text = FormatValue(rms); break;
            case 13: text = FormatValue(sd); break;
            // The sign tells where the trace ends: the count is negative if the last taken sample
            // is at or below zero. The samples -1, 2, -3 give -1.
            case 14: text = FormatValue(static_cast<double>(negative ? -crossings : crossings)); break;
            // Places count from cursor 1, hence the added t1: place 250 at 1000 samples per second
            // with t1 = 2 is shown as the time 2.25.
            case 15: text = timeText(static_cast<float>(t1 + kmax / r)); break;
            case 16: text = timeText(static_cast<float>(t1 + kmin / r)); break;
            case 17: text = FormatValue(hi - m); break;
            case 18: text = FormatValue(lo - m); break;
            case 19: text = FormatValue(kmax / r); break;
            case 20: text = FormatValue(kmin / r); break;
            case 21: text = FormatValue(m); break;
            default: has = false; break;
            }
            break;
        case 1:
            switch (entry.m_kind)
            {
            // The slope at cursor 1 looks forward to the next sample and the one at cursor 2 looks
            // back, so both use a neighbour on the side of the window.
            case 0: text = FormatValue((static_cast<double>(At(x, c1 + 1)) - At(x, c1)) * r); break;
            case 1: text = FormatValue((static_cast<double>(At(x, c2)) - At(x, c2 - 1)) * r); break;
            case 2: text = FormatValue(dmax); break;
            case 3: text = FormatValue(dmin); break;
            case 4: text = FormatValue(dn < 1 ? 0.0 : dsum / static_cast<double>(dn)); break;
            default: has = false; break;
            }
            break;
        case 2:
            switch (entry.m_kind)
            {
            // Area above the baseline: with S = 30, ten samples, a baseline of 1 and 1000 samples
            // per second it is (30 - 10) / 1000 = 0.02.
            case 0: text = FormatValue((S - nd * m) / r); break;
            case 1: text = FormatValue((A - nd * absM) / r); break;
            // Half of each end value is taken off, with the baseline standing for the first.
            // Without a baseline time m is the value at cursor 1 and this is the trapezoidal area:
            // 1, 2, 3 give (6 - 2) / r.
            case 2: text = FormatValue((S - (v2 + m) / 2.0) / r); break;
            case 3: text = FormatValue((A - (std::fabs(v2) + absM) / 2.0) / r); break;
            // Area against the straight line from the baseline to the value at cursor 2; the
            // samples 1, 2, 3 with a baseline of 1 lie on that line and give 0.
            case 4: text = FormatValue((S - nd * (v2 + m) / 2.0) / r); break;
            case 5: text = FormatValue((A - nd * (std::fabs(v2) + absM) / 2.0) / r); break;
            default: has = false; break;
            }
            break;
        case 3:
            switch (entry.m_kind)
            {
            case 0: text = FormatValue(v1); break;
            case 1: text = FormatValue(v2); break;
            // The value at cursor 2 plus half the step from cursor 1: 2 and 4 give 5.
            case 2: text = FormatValue((3.0 * v2 - v1) * 0.5); break;
            default: has = false; break;
            }
            break;
        default: text = wxS("-"); break;
        }
        // An unknown kind in a known group adds no text, so the texts after it move up by one,
        // whereas an unknown group keeps its place with a dash.
        if (has)
            texts.Add(text);
    }
    return 0;
}
